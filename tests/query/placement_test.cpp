#include "core/drawing.hpp"
#include "query/index.hpp"
#include "query/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

template <class T> Entity make(T data, Handle h, const char* layer = "0") {
    Entity e;
    setPayload(e, std::move(data));
    e.handle = h;
    e.layer = rt::Str(layer);
    return e;
}

rt::List<PlacementSegment> inBox(const Drawing& d, double x0, double y0, double x1, double y1) {
    SpatialIndex ix = buildIndex(d);
    return segmentsInBox(ix, x0, y0, x1, y1, {}, cmd::collectLayerFlags(d));
}

PlacementSegment seg(double x0, double y0, double x1, double y1, bool a = true, bool b = true) {
    return PlacementSegment{Point2{x0, y0}, Point2{x1, y1}, a, b, 1};
}

} // namespace

TEST(PlacementGeometry, SegmentsOfArcsRaysTextAndLayers) {
    Drawing d = emptyDrawing();
    d.entities.push(make(ArcData{0, 0, 10, 0, kPi / 2}, 10));
    rt::List<PlacementSegment> quarter = inBox(d, -20, -20, 20, 20);
    ASSERT_EQ(quarter.size(), 7);
    EXPECT_TRUE(quarter[0].startIsEnd);
    EXPECT_FALSE(quarter[0].endIsEnd);
    EXPECT_TRUE(quarter[6].endIsEnd);
    EXPECT_FALSE(quarter[3].startIsEnd || quarter[3].endIsEnd);
    EXPECT_NEAR(quarter[6].end.y, 10, 1e-9);

    Drawing c = emptyDrawing();
    c.entities.push(make(CircleData{0, 0, 5}, 11));
    rt::List<PlacementSegment> circle = inBox(c, -20, -20, 20, 20);
    ASSERT_EQ(circle.size(), 25);
    for (const PlacementSegment& s : circle)
        EXPECT_FALSE(s.startIsEnd || s.endIsEnd);

    Drawing r = emptyDrawing();
    Entity ray;
    setPayload(ray, EntityKind::RAY, RayData{0, 0, 1, 0});
    ray.handle = 12;
    r.entities.push(ray);
    rt::List<PlacementSegment> rays = inBox(r, 0, 0, 10, 4);
    ASSERT_EQ(rays.size(), 1);
    EXPECT_DOUBLE_EQ(rays[0].end.x, 21);
    EXPECT_TRUE(rays[0].startIsEnd);
    EXPECT_FALSE(rays[0].endIsEnd);
    EXPECT_EQ(rays[0].source, 12);

    Drawing t = emptyDrawing();
    TextData text;
    text.contents = "A"_s;
    t.entities.push(make(text, 13));
    HatchData hatch;
    hatch.loops = {HatchLoop{{Point2{0, 0}, Point2{1, 0}, Point2{1, 1}}, {}, true, {}}};
    t.entities.push(make(hatch, 14));
    Layer locked;
    locked.name = "Locked"_s;
    locked.locked = true;
    Layer off;
    off.name = "Off"_s;
    off.on = false;
    t.layers.push(locked);
    t.layers.push(off);
    t.entities.push(make(LineData{0, 0, 1, 0}, 15, "LOCKED"));
    t.entities.push(make(LineData{0, 0, 1, 0}, 16, "Off"));
    rt::List<PlacementSegment> only = inBox(t, -5, -5, 5, 5);
    ASSERT_EQ(only.size(), 1);
    EXPECT_EQ(only[0].source, 15);
}

TEST(PlacementGeometry, ClippingIntoABlockFrame) {
    // A frame at (10, 0) turned a quarter and scaled 2: world (10, 2) is frame (1, 0).
    rt::List<PlacementSegment> one = clipToFrame({seg(10, 2, 10, 4)}, 10, 0, kPi / 2, 2, 2, -10, -10, 10, 10);
    ASSERT_EQ(one.size(), 1);
    EXPECT_NEAR(one[0].start.x, 1, 1e-12);
    EXPECT_NEAR(one[0].start.y, 0, 1e-12);
    EXPECT_NEAR(one[0].end.x, 2, 1e-12);

    rt::List<PlacementSegment> wall = clipToFrame({seg(-10, 0.5, 10, 0.5)}, 0, 0, 0, 1, 1, 0, 0, 1, 1);
    ASSERT_EQ(wall.size(), 1);
    EXPECT_FALSE(wall[0].startIsEnd || wall[0].endIsEnd);
    EXPECT_EQ(wall[0].start.x, 0);
    EXPECT_EQ(wall[0].end.x, 1);
    rt::List<PlacementSegment> ending = clipToFrame({seg(0.5, 0.5, 10, 0.5)}, 0, 0, 0, 1, 1, 0, 0, 1, 1);
    ASSERT_EQ(ending.size(), 1);
    EXPECT_TRUE(ending[0].startIsEnd);
    EXPECT_FALSE(ending[0].endIsEnd);
    EXPECT_TRUE(clipToFrame({seg(1, 1, 2, 2)}, 0, 0, 0, 1, 1, 0, 0, 1, 1).empty()); // touches a corner
    EXPECT_TRUE(clipToFrame({seg(NAN, 0, 1, 1)}, 0, 0, 0, 1, 1, 0, 0, 1, 1).empty());
}

TEST(PlacementGeometry, CoverageAndExistingPlacements) {
    rt::List<PlacementSegment> b = {seg(0, 0, 10, 0)};
    EXPECT_DOUBLE_EQ(coverage({seg(0, 0, 10, 0)}, b, 0.1, 1), 1);
    EXPECT_DOUBLE_EQ(coverage({seg(5, -5, 5, 5)}, b, 0.1, 1), 0);
    EXPECT_DOUBLE_EQ(coverage({seg(5, 0, 15, 0)}, b, 0.1, 1), 0.5);
    EXPECT_DOUBLE_EQ(coverage({}, b, 0.1, 1), 0);
    EXPECT_TRUE(parallelNear(3, 0.05, 1, 0.1, b, 0.1)); // about 6 degrees off
    EXPECT_FALSE(parallelNear(3, 0.05, 1, 0.2, b, 0.1));

    rt::List<PlacementCandidate> at = {PlacementCandidate{1, 1, 0.01, 1, 1}};
    EXPECT_TRUE(placementExists(at, 1.05, 1, 2 * kPi - 0.005, 2, 3, 0.1));
    EXPECT_FALSE(placementExists(at, 1.05, 1, 0.05, 1, 1, 0.1));
    EXPECT_FALSE(placementExists(at, 1.05, 1, 0.01, -1, 1, 0.1));
    EXPECT_FALSE(placementExists(at, 1.2, 1, 0.01, 1, 1, 0.1));
}

namespace {

// A unit-square block placed once between two long walls at y = -0.25 and y = 1.25, and a second
// pair of walls 20 units higher.
Drawing corridor() {
    Drawing d = emptyDrawing();
    Block b;
    b.name = "Door"_s;
    PolylineData sq;
    sq.vertices = {Point2{0, 0}, Point2{1, 0}, Point2{1, 1}, Point2{0, 1}};
    sq.closed = true;
    b.entities.push(make(sq, 900));
    d.blocks.push(b);
    d.entities.push(make(LineData{-100, -0.25, 100, -0.25}, 20));
    d.entities.push(make(LineData{-100, 1.25, 100, 1.25}, 21));
    d.entities.push(make(LineData{-100, 19.75, 100, 19.75}, 22));
    d.entities.push(make(LineData{-100, 21.25, 100, 21.25}, 23));
    InsertData ins;
    ins.blockName = "DOOR"_s;
    d.entities.push(make(ins, 30));
    return d;
}

} // namespace

TEST(AutoPlacement, LearnsFromAnInstanceAndSlidesAlongSimilarWalls) {
    Drawing d = corridor();
    SpatialIndex ix = buildIndex(d);
    AutoPlaceState st;
    st.blockName = "door"_s;
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, Point2{10, 20.2}});
    ASSERT_EQ(st.patterns.size(), 1);
    EXPECT_EQ(st.patterns[0].segments.size(), 2);
    EXPECT_DOUBLE_EQ(st.blockSize, 1);
    ASSERT_EQ(st.suggestions.size(), 2);
    const PlacementCandidate& best = st.suggestions[0];
    EXPECT_NEAR(best.x, 10, 1e-9);
    EXPECT_NEAR(best.y, 20, 1e-9);
    EXPECT_NEAR(best.rotation, 0, 1e-9);
    EXPECT_NEAR(best.score, 0.98, 1e-9);
    EXPECT_EQ(best.matched, (rt::List<Handle>{22, 23}));
    // Turned half round, the block fits the same walls from the other side.
    EXPECT_NEAR(st.suggestions[1].y, 21, 1e-9);
    EXPECT_NEAR(st.suggestions[1].rotation, kPi, 1e-9);
    EXPECT_EQ(st.selected, 0);

    // The choice of the second suggestion survives a slight move.
    st.selected = 1;
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, Point2{10, 20.25}});
    EXPECT_EQ(st.selected, 1);

    // Where an instance already sits nothing is proposed.
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, Point2{0, 0.2}});
    EXPECT_TRUE(st.suggestions.empty());
}

TEST(AutoPlacement, GateMissingBlocksAndBadCursors) {
    Drawing d = corridor();
    SpatialIndex ix = buildIndex(d);
    AutoPlaceState st;
    st.blockName = "Door"_s;
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, Point2{10, 20.2}});
    ASSERT_FALSE(st.suggestions.empty());
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, false, "INSERT"_s, Point2{10, 20.2}});
    EXPECT_TRUE(st.suggestions.empty());
    EXPECT_EQ(st.blockName, "Door"_s);
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, false, ""_s, Point2{10, 20.2}});
    EXPECT_TRUE(st.blockName.empty());

    for (Point2 cursor : {Point2{NAN, 0}, Point2{1e300, 1e300}}) {
        AutoPlaceState s;
        s.blockName = "Door"_s;
        autoPlaceUpdate(s, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, cursor});
        EXPECT_TRUE(s.suggestions.empty());
    }
    AutoPlaceState missing;
    missing.blockName = "Window"_s;
    autoPlaceUpdate(missing, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, Point2{10, 20.2}});
    EXPECT_TRUE(missing.patterns.empty());
    EXPECT_TRUE(missing.suggestions.empty());

    // No instance placed yet: nothing to learn from.
    Drawing fresh = corridor();
    fresh.entities.removeHandles(rt::Set<Handle>{30});
    SpatialIndex fx = buildIndex(fresh);
    AutoPlaceState none;
    none.blockName = "Door"_s;
    autoPlaceUpdate(none, AutoPlaceInput{fresh, fx, 1, true, "INSERT"_s, Point2{10, 20.2}});
    EXPECT_TRUE(none.suggestions.empty());
    // The first instance placed by hand changes the drawing, and the next move learns from it.
    InsertData first;
    first.blockName = "Door"_s;
    addEntity(fresh, make(first, 0));
    fx = buildIndex(fresh);
    autoPlaceUpdate(none, AutoPlaceInput{fresh, fx, 1, true, "INSERT"_s, Point2{10, 20.2}});
    EXPECT_EQ(none.suggestions.size(), 2);
}

TEST(AutoPlacement, TheChoiceFallsBackToTheBestWhenItsPlaceIsGone) {
    Drawing d = corridor();
    SpatialIndex ix = buildIndex(d);
    AutoPlaceState st;
    st.blockName = "Door"_s;
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, Point2{10, 20.2}});
    ASSERT_EQ(st.suggestions.size(), 2);
    st.selected = 1;
    autoPlaceUpdate(st, AutoPlaceInput{d, ix, 1, true, "INSERT"_s, Point2{40, 20.2}});
    ASSERT_FALSE(st.suggestions.empty());
    EXPECT_EQ(st.selected, 0);
    EXPECT_NEAR(st.suggestions[0].x, 40, 1e-9);
}
