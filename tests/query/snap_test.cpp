#include "cmd/layer_flags.hpp"
#include "core/drawing.hpp"
#include "query/index.hpp"
#include "query/snap.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

Entity line(double x0, double y0, double x1, double y1, const char* layer = "0") {
    Entity e;
    setPayload(e, LineData{x0, y0, x1, y1});
    e.layer = rt::Str(layer);
    return e;
}

Entity circle(double cx, double cy, double r) {
    Entity e;
    setPayload(e, CircleData{cx, cy, r});
    return e;
}

Entity point(double x, double y) {
    Entity e;
    setPayload(e, PointData{x, y, 0});
    return e;
}

using K = SnapKind;

struct Scene {
    Drawing d = emptyDrawing();
    Handle l1, l2, ring, node, cross, shortLine, l6, l7;
    SpatialIndex ix;
    Scene() {
        l1 = addEntity(d, line(0, 0, 10, 0));
        l2 = addEntity(d, line(10, 0, 10, 10)); // shares l1's end at (10, 0)
        ring = addEntity(d, circle(30, 0, 5));
        node = addEntity(d, point(50, 50));
        cross = addEntity(d, line(2, -2, 4, 2)); // crosses l1 at (3, 0)
        shortLine = addEntity(d, line(0, 10, 1, 10));
        l6 = addEntity(d, line(60, 0, 65, 0));
        l7 = addEntity(d, line(70, -5, 70, -1)); // extended, meets l6 at (70, 0)
        ix = buildIndex(d);
    }
};

rt::List<SnapResult> snap(const Scene& s, double cx, double cy, double a, std::initializer_list<K> kinds,
                          std::optional<Point2> base = std::nullopt, rt::List<AcquiredPoint> acquired = {}) {
    return objectSnap(s.ix, cx, cy, a, snapFlags(kinds), base.has_value(), base ? base->x : 0,
                      base ? base->y : 0, acquired, {}, false, {}, {});
}

} // namespace

TEST(SnapKinds, ListAndPriorities) {
    ASSERT_EQ(allSnapKinds().size(), 14);
    for (int32_t i = 0; i < 14; ++i)
        EXPECT_EQ(static_cast<int32_t>(allSnapKinds()[i]), i);
    int64_t want[] = {0, 0, 0, 0, 0, 0, 1, 1, 4, 0, 3, 3, 5, 4};
    for (int32_t i = 0; i < 14; ++i)
        EXPECT_EQ(snapPriority(static_cast<K>(i)), want[i]) << i;
}

TEST(ObjectSnap, FirstResultTable) {
    Scene s;
    const double tanX = 30 - 5 * std::sqrt(8.0) / 3; // tangent from (30, 15) to the circle r 5 at (30, 0)
    struct Case {
        const char* what;
        double cx, cy, a;
        std::initializer_list<K> kinds;
        std::optional<Point2> base;
        rt::List<AcquiredPoint> acquired;
        K kind;
        double x, y, distance;
        Handle handle;
    } cases[] = {
        {"endpoint exactly", 10, 0, 0.5, {K::Endpoint}, {}, {}, K::Endpoint, 10, 0, 0, s.l1},
        {"endpoint beats a nearer nearest",
         9.5,
         0.1,
         1,
         {K::Endpoint, K::Nearest},
         {},
         {},
         K::Endpoint,
         10,
         0,
         std::hypot(0.5, 0.1),
         s.l1},
        {"midpoint", 5, 0.2, 0.5, {K::Midpoint}, {}, {}, K::Midpoint, 5, 0, 0.2, s.l1},
        {"midpoint nearer than the endpoint",
         0.7,
         10,
         1,
         {K::Endpoint, K::Midpoint},
         {},
         {},
         K::Midpoint,
         0.5,
         10,
         0.2,
         s.shortLine},
        {"centre stored",
         30.3,
         0.3,
         0.5,
         {K::Center},
         {},
         {},
         K::Center,
         30,
         0,
         std::hypot(30.3 - 30, 0.3),
         s.ring},
        {"centre from the curve", 35.1, 0, 0.5, {K::Center}, {}, {}, K::Center, 30, 0, 0.1, s.ring},
        {"node", 50.2, 50, 0.5, {K::Node}, {}, {}, K::Node, 50, 50, 0.2, s.node},
        {"quadrant", 35, 0.3, 0.5, {K::Quadrant}, {}, {}, K::Quadrant, 35, 0, 0.3, s.ring},
        {"perpendicular",
         5.2,
         0,
         0.5,
         {K::Perpendicular},
         Point2{5, 5},
         {},
         K::Perpendicular,
         5,
         0,
         0.2,
         s.l1},
        {"tangent from a point",
         25.3,
         1.7,
         0.5,
         {K::Tangent},
         Point2{30, 15},
         {},
         K::Tangent,
         tanX,
         5.0 / 3,
         std::hypot(25.3 - tanX, 1.7 - 5.0 / 3),
         s.ring},
        {"nearest", 6, 0.3, 0.5, {K::Nearest}, {}, {}, K::Nearest, 6, 0, 0.3, s.l1},
        {"extension",
         13,
         0.2,
         0.5,
         {K::Extension},
         {},
         {AcquiredPoint{10, 0, 0, s.l1}},
         K::Extension,
         13,
         0,
         0.2,
         s.l1},
        {"apparent from acquired lines",
         70.1,
         0.1,
         0.5,
         {K::Intersection},
         {},
         {AcquiredPoint{65, 0, 0, s.l6}, AcquiredPoint{70, -1, 0, s.l7}},
         K::ApparentIntersection,
         70,
         0,
         std::hypot(0.1, 0.1),
         s.l6},
    };
    for (const Case& c : cases) {
        rt::List<SnapResult> r = snap(s, c.cx, c.cy, c.a, c.kinds, c.base, c.acquired);
        ASSERT_FALSE(r.empty()) << c.what;
        EXPECT_EQ(static_cast<K>(r[0].kind), c.kind) << c.what;
        EXPECT_NEAR(r[0].x, c.x, 1e-12) << c.what;
        EXPECT_NEAR(r[0].y, c.y, 1e-12) << c.what;
        EXPECT_NEAR(r[0].distance, c.distance, 1e-12) << c.what;
        EXPECT_EQ(r[0].handle, c.handle) << c.what;
    }
}

TEST(ObjectSnap, IntersectionCarriesBothHandles) {
    Scene s;
    rt::List<SnapResult> r = snap(s, 3.2, 0.1, 0.5, {K::Intersection});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(static_cast<K>(r[0].kind), K::Intersection);
    EXPECT_NEAR(r[0].x, 3, 1e-12);
    EXPECT_NEAR(r[0].y, 0, 1e-12);
    EXPECT_EQ(std::min(r[0].handle, r[0].handle2), s.l1);
    EXPECT_EQ(std::max(r[0].handle, r[0].handle2), s.cross);
    // Near pieces of two entities give no apparent intersection where they really cross.
    r = snap(s, 3.2, 0.1, 0.5, {K::ApparentIntersection});
    EXPECT_TRUE(r.empty());
}

TEST(ObjectSnap, RankingDeduplicationAndTheOrderOfEqualPoints) {
    Scene s;
    rt::List<SnapResult> r = snap(s, 9.5, 0.1, 1, {K::Endpoint, K::Nearest});
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(static_cast<K>(r[0].kind), K::Endpoint); // one result for the two ends at (10, 0)
    EXPECT_EQ(static_cast<K>(r[1].kind), K::Nearest);
    EXPECT_NEAR(r[1].x, 9.5, 1e-12);
    EXPECT_EQ(r[1].handle, s.l1);
    EXPECT_EQ(static_cast<K>(r[2].kind), K::Nearest);
    EXPECT_NEAR(r[2].y, 0.1, 1e-12);
    EXPECT_EQ(r[2].handle, s.l2);
    // The extension guide starts at the acquired end and runs along the line.
    r = snap(s, 13, 0.2, 0.5, {K::Extension}, std::nullopt, {AcquiredPoint{10, 0, 0, s.l1}});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].fromX, 10);
    EXPECT_EQ(r[0].dirX, 1);
    // Behind the end, nothing.
    EXPECT_TRUE(snap(s, 9, 0.2, 0.5, {K::Extension}, std::nullopt, {AcquiredPoint{10, 0, 0, s.l1}}).empty());
}

TEST(ObjectSnap, FiltersAndDisabledKinds) {
    Drawing d = emptyDrawing();
    Handle off = addEntity(d, line(0, 0, 10, 0, "Off"));
    Handle locked = addEntity(d, line(0, 0, 0, 10, "Locked"));
    Handle ignored = addEntity(d, line(0, 0, -10, 0));
    SpatialIndex ix = buildIndex(d);
    cmd::LayerFlagSets flags{{"off"_s}, {}, {"locked"_s}};
    rt::List<SnapResult> r =
        objectSnap(ix, 0, 0, 0.5, snapFlags({K::Endpoint}), false, 0, 0, {}, {}, false, {ignored}, flags);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].handle, locked);
    (void)off;
    r = objectSnap(ix, 0, 0, 0.5, snapFlags({K::Midpoint, K::Quadrant}), false, 0, 0, {}, {}, false, {}, {});
    EXPECT_TRUE(r.empty());
}

TEST(ObjectSnap, PerpendicularAndTangentEdges) {
    Scene s;
    // A base on the line itself: its own foot is never offered.
    EXPECT_TRUE(snap(s, 5, 0.1, 0.5, {K::Perpendicular}, Point2{5, 0}).empty());
    // A base inside the circle gives no tangent.
    EXPECT_TRUE(snap(s, 35, 0.1, 0.5, {K::Tangent}, Point2{31, 0}).empty());
    // Both tangent points from (30, 15) when the aperture holds them.
    rt::List<SnapResult> r = snap(s, 30, 2, 5, {K::Tangent}, Point2{30, 15});
    ASSERT_EQ(r.size(), 2);
    EXPECT_NEAR(std::fabs(r[0].x - 30), 5 * std::sqrt(8.0) / 3, 1e-12);
    EXPECT_NEAR(r[0].y, 5.0 / 3, 1e-12);
    EXPECT_NEAR(r[0].x + r[1].x, 60, 1e-12);
}

TEST(ObjectSnap, CapsAtSixtyFourResults) {
    Drawing d = emptyDrawing();
    for (int i = 0; i < 100; ++i)
        addEntity(d, point(i * 0.01, 0));
    SpatialIndex ix = buildIndex(d);
    rt::List<SnapResult> r =
        objectSnap(ix, 0, 0, 2, snapFlags({K::Node}), false, 0, 0, {}, {}, false, {}, {});
    ASSERT_EQ(r.size(), 64);
    EXPECT_EQ(r[0].x, 0);
    EXPECT_NEAR(r[63].x, 0.63, 1e-12);
}

TEST(ObjectSnap, PendingGeometrySnapsWithHandleZero) {
    SpatialIndex ix = buildIndex(emptyDrawing());
    EntityPiece seg;
    seg.x = 100, seg.y = 100, seg.x2 = 110, seg.y2 = 100;
    rt::List<SnapResult> r = objectSnap(ix, 105.1, 100.1, 0.5, snapFlags({K::Endpoint, K::Midpoint}), false,
                                        0, 0, {}, {seg}, false, {}, {});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(static_cast<K>(r[0].kind), K::Midpoint);
    EXPECT_EQ(r[0].x, 105);
    EXPECT_EQ(r[0].handle, 0);
}

TEST(ObjectSnap, DamagedGeometryAndBadInputGiveNothing) {
    Drawing d = emptyDrawing();
    addEntity(d, line(NAN, 0, 1, 1));
    addEntity(d, line(-1e300, -1e300, 1e300, 1e300));
    addEntity(d, circle(0, 0, INFINITY));
    addEntity(d, line(0.5, 0.5, 0.5, 0.5)); // zero length: its ends still snap
    SpatialIndex ix = buildIndex(d);
    rt::List<bool> all =
        snapFlags({K::Endpoint, K::Midpoint, K::Center, K::Node, K::Quadrant, K::Intersection,
                   K::ApparentIntersection, K::Nearest, K::Perpendicular, K::Tangent});
    rt::List<SnapResult> r = objectSnap(ix, 0, 0, 1, all, true, 3, 3, {}, {}, true, {}, {});
    for (const SnapResult& x : r) {
        EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
        EXPECT_EQ(x.handle, 259); // only the zero-length line
    }
    EXPECT_TRUE(objectSnap(ix, NAN, 0, 1, all, false, 0, 0, {}, {}, true, {}, {}).empty());
    EXPECT_TRUE(objectSnap(ix, 0, 0, NAN, all, false, 0, 0, {}, {}, true, {}, {}).empty());
    EXPECT_TRUE(objectSnap(ix, 1e300, 0, 1, all, false, 0, 0, {}, {}, true, {}, {}).empty());
    SpatialIndex empty = buildIndex(emptyDrawing());
    EXPECT_TRUE(objectSnap(empty, 0, 0, 1, all, false, 0, 0, {}, {}, true, {}, {}).empty());
}

TEST(ObjectSnap, CurvePointsAreOfferedFromTheCurveAndHatchesOnlyWhenAsked) {
    Drawing d = emptyDrawing();
    PolylineData sq;
    sq.vertices = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}, Point2{0, 10}};
    sq.closed = true;
    Entity e;
    setPayload(e, sq);
    Handle box = addEntity(d, e);
    HatchData h;
    h.loops.push(HatchLoop{{Point2{100, 0}, Point2{110, 0}, Point2{110, 10}}, {}, true, {}});
    Entity he;
    setPayload(he, h);
    Handle hatch = addEntity(d, he);
    SpatialIndex ix = buildIndex(d);
    rt::List<bool> gce = snapFlags({K::GeometricCenter});
    rt::List<SnapResult> r = objectSnap(ix, 10.2, 5, 0.5, gce, false, 0, 0, {}, {}, false, {}, {});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(static_cast<K>(r[0].kind), K::GeometricCenter);
    EXPECT_NEAR(r[0].x, 5, 1e-9);
    EXPECT_NEAR(r[0].y, 5, 1e-9);
    EXPECT_NEAR(r[0].distance, 0.2, 1e-12);
    EXPECT_EQ(r[0].handle, box);
    EXPECT_TRUE(objectSnap(ix, 20, 5, 0.5, gce, false, 0, 0, {}, {}, false, {}, {}).empty());
    // The curve point has priority class 2, so an endpoint within the aperture comes first.
    r = objectSnap(ix, 10, 0.3, 0.5, snapFlags({K::GeometricCenter, K::Endpoint}), false, 0, 0, {}, {}, false,
                   {}, {});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(static_cast<K>(r[0].kind), K::Endpoint);
    EXPECT_EQ(static_cast<K>(r[1].kind), K::GeometricCenter);

    rt::List<bool> end = snapFlags({K::Endpoint});
    EXPECT_TRUE(objectSnap(ix, 110, 0, 0.5, end, false, 0, 0, {}, {}, false, {}, {}).empty());
    r = objectSnap(ix, 110, 0, 0.5, end, false, 0, 0, {}, {}, true, {}, {});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].handle, hatch);
}
