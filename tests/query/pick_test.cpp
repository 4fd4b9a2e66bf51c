#include "cmd/layer_flags.hpp"
#include "core/drawing.hpp"
#include "query/index.hpp"
#include "query/mathx.hpp"
#include "query/pick.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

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

Entity arc(double cx, double cy, double r, double a0, double a1) {
    Entity e;
    setPayload(e, ArcData{cx, cy, r, a0, a1});
    return e;
}

Entity xline(double x, double y, double dx, double dy) {
    Entity e;
    setPayload(e, EntityKind::XLINE, RayData{x, y, dx, dy});
    return e;
}

Entity point(double x, double y) {
    Entity e;
    setPayload(e, PointData{x, y, 0});
    return e;
}

rt::List<Point2> square(double x0, double y0, double x1, double y1) {
    return {Point2{x0, y0}, Point2{x1, y0}, Point2{x1, y1}, Point2{x0, y1}};
}

Entity hatch(rt::List<rt::List<Point2>> loops) {
    HatchData h;
    for (const rt::List<Point2>& l : loops)
        h.loops.push(HatchLoop{l, {}, true, {}});
    Entity e;
    setPayload(e, h);
    return e;
}

Entity solid(double x0, double y0, double x1, double y1) {
    Entity e;
    setPayload(e, SolidData{{Point2{x0, y0}, Point2{x1, y0}, Point2{x0, y1}, Point2{x1, y1}}});
    return e;
}

using Handles = rt::List<Handle>;

// The shared scene of the rectangle, fence and polygon cases.
struct Scene {
    Drawing d = emptyDrawing();
    Handle ln, upperArc, ring, xl;
    SpatialIndex ix;
    Scene() {
        ln = addEntity(d, line(0, 0, 10, 0));
        upperArc = addEntity(d, arc(0, 20, 5, 0, kPi)); // its bulge tops out at (0, 25)
        ring = addEntity(d, circle(30, 0, 10));
        xl = addEntity(d, xline(50, 50, 0, 1));
        ix = buildIndex(d);
    }
};

} // namespace

TEST(PickPrimitives, PieceBoundsAndEdges) {
    EntityPiece arcPiece;
    arcPiece.kind = PieceKind::Arc;
    arcPiece.radius = 1;
    arcPiece.sweep = 2 * kPi - 1e-13;
    EXPECT_EQ(pieceBounds(arcPiece), (Box{-1, -1, 1, 1}));
    EntityPiece wide;
    wide.x2 = 10;
    wide.halfWidth = 0.5;
    EXPECT_EQ(pieceBounds(wide), (Box{-0.5, -0.5, 10.5, 0.5}));
    EXPECT_NEAR(distanceToPiece(wide, Point2{5, 0.7}), 0.2, 1e-12);
    rt::List<Point2> two{Point2{0, 0}, Point2{1, 0}};
    EXPECT_EQ(polygonEdges(two, false).size(), 1);
    EXPECT_EQ(polygonEdges(two, true).size(), 2);
    EXPECT_EQ(polygonEdges({Point2{0, 0}}, true).size(), 0);
}

TEST(PickPrimitives, SelectableFollowsLayerStates) {
    Drawing d = emptyDrawing();
    Handle h = addEntity(d, line(0, 0, 1, 0, "Walls"));
    SpatialIndex ix = buildIndex(d);
    auto ext = lookupExtent(ix, h);
    ASSERT_TRUE(ext);
    struct Case {
        const char* what;
        cmd::LayerFlagSets flags;
        bool locked, unlocked;
    } cases[] = {
        {"no flags", {}, true, true},
        {"locked", {{}, {}, {"walls"_s}}, true, false},
        {"off", {{"walls"_s}, {}, {}}, false, false},
        {"frozen", {{}, {"walls"_s}, {}}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSelectable(*ext, c.flags, true), c.locked) << c.what;
        EXPECT_EQ(isSelectable(*ext, c.flags, false), c.unlocked) << c.what;
    }
    EntityExtent hidden = *ext;
    hidden.shown = false;
    EXPECT_FALSE(isSelectable(hidden, {}, true));
}

TEST(PickPrimitives, LookupIsACopyAndMissesUnknownHandles) {
    Scene s;
    EXPECT_FALSE(lookupExtent(s.ix, 0));
    EXPECT_FALSE(lookupExtent(s.ix, 99999));
    auto x = lookupExtent(s.ix, s.ln);
    ASSERT_TRUE(x);
    x->shown = false;
    EXPECT_TRUE(lookupExtent(s.ix, s.ln)->shown);
}

TEST(PickPrimitives, DistanceInsideHatchedAreaIsHalfTheTolerance) {
    Drawing d = emptyDrawing();
    Handle h = addEntity(d, hatch({square(0, 0, 10, 10)}));
    SpatialIndex ix = buildIndex(d);
    EntityExtent x = *lookupExtent(ix, h);
    EXPECT_NEAR(distanceToEntity(x, 5, 0.3, 1.0, 1.0), 0.3, 1e-12);
    EXPECT_NEAR(distanceToEntity(x, 5, 0.8, 1.0, 1.0), 0.5, 1e-12);
    EXPECT_NEAR(distanceToEntity(x, 5, -0.8, 1.0, 1.0), 0.8, 1e-12);
}

TEST(PickAtPoint, OrdersNearestFirstWithTiesToTheLastDrawn) {
    struct Case {
        const char* what;
        double circleGap; // distance of the circle from the click
        bool circleFirstDrawn;
        bool circleWins;
    } cases[] = {
        {"same bucket, circle drawn later", 0.4000005, false, true},
        {"same bucket, line drawn later", 0.4000005, true, false},
        {"next bucket, circle drawn later", 0.4000015, false, false},
        {"circle nearer, drawn first", 0.3, true, true},
    };
    for (const Case& c : cases) {
        Drawing d = emptyDrawing();
        Entity l = line(-5, 0.4, 5, 0.4);
        Entity ci = circle(0, -10 - c.circleGap, 10);
        Handle hl, hc;
        if (c.circleFirstDrawn)
            hc = addEntity(d, ci), hl = addEntity(d, l);
        else
            hl = addEntity(d, l), hc = addEntity(d, ci);
        SpatialIndex ix = buildIndex(d);
        Handles want = c.circleWins ? Handles{hc, hl} : Handles{hl, hc};
        EXPECT_EQ(pickAtPoint(ix, 0, 0, 1.0, {}, false), want) << c.what;
    }
}

TEST(PickAtPoint, CrossingLinesFilledAreasAndUnboundedLines) {
    Drawing d = emptyDrawing();
    Handle a = addEntity(d, line(-1, -1, 1, 1));
    Handle b = addEntity(d, line(-1, 1, 1, -1));
    SpatialIndex ix = buildIndex(d);
    EXPECT_EQ(pickAtPoint(ix, 0, 0, 0.1, {}, false), (Handles{b, a}));
    EXPECT_EQ(pickAtPoint(ix, 0, 0, 0.0, {}, false), (Handles{b, a})); // tolerance 0 still hits
    EXPECT_EQ(pickAtPoint(ix, 0.5, 0, 0.1, {}, false), Handles{});

    Drawing d2 = emptyDrawing();
    Handle near = addEntity(d2, line(0, 5.2, 20, 5.2));
    Handle area = addEntity(d2, hatch({square(0, 0, 10, 10), square(3, 3, 7, 7)}));
    Handle far = addEntity(d2, xline(1000, -1000, 0, 1)); // passes the click at x = 1000
    SpatialIndex ix2 = buildIndex(d2);
    // The hatch, 2 units from its own edges, counts half the tolerance and loses to the line 0.2 away.
    EXPECT_EQ(pickAtPoint(ix2, 1, 5, 1.0, {}, false), (Handles{near, area}));
    // In the island the hatch is not hit.
    EXPECT_EQ(pickAtPoint(ix2, 5, 4.5, 0.5, {}, false), Handles{});
    EXPECT_EQ(pickAtPoint(ix2, 1000.3, 7, 0.5, {}, false), Handles{far});
}

TEST(PickAtPoint, LockedLayersOnlyWhenAllowed) {
    Drawing d = emptyDrawing();
    Handle h = addEntity(d, line(0, 0, 10, 0, "Fixed"));
    SpatialIndex ix = buildIndex(d);
    cmd::LayerFlagSets flags{{}, {}, {"fixed"_s}};
    EXPECT_EQ(pickAtPoint(ix, 5, 0, 0.1, flags, false), Handles{});
    EXPECT_EQ(pickAtPoint(ix, 5, 0, 0.1, flags, true), Handles{h});
}

TEST(PickRectangle, WindowAndCrossingCases) {
    Scene s;
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        Handles window, crossing;
    } cases[] = {
        {"line exactly framed", 0, -1, 10, 1, {s.ln}, {s.ln}},
        {"corners given backwards", 10, 1, 0, -1, {s.ln}, {s.ln}},
        {"touches but does not contain", 0, -1, 9.999, 1, {}, {s.ln}},
        {"one end inside, circle touched", 5, -1, 20, 1, {}, {s.ln, s.ring}},
        {"line crosses both sides", 2, -1, 3, 1, {}, {s.ln}},
        {"through the arc's bulge", -1, 24, 1, 26, {}, {s.upperArc}},
        {"under the bulge, inside the arc's box", -1, 21, 1, 23, {}, {}},
        {"arc box one short of its top", -5, 20, 5, 24.9, {}, {s.upperArc}},
        {"inside the circle", 29, -1, 31, 1, {}, {}},
        {"around the circle", 19, -11, 41, 11, {s.ring}, {s.ring}},
        {"construction line", 40, 40, 60, 60, {}, {s.xl}},
        {"nothing", 100, 100, 110, 110, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pickByWindow(s.ix, c.x1, c.y1, c.x2, c.y2, {}, false), c.window) << c.what;
        EXPECT_EQ(pickCrossing(s.ix, c.x1, c.y1, c.x2, c.y2, {}, false), c.crossing) << c.what;
    }
}

TEST(PickRectangle, FilledAreasAndDrawOrder) {
    Drawing d = emptyDrawing();
    Handle ring = addEntity(d, circle(0, 0, 10));
    Handle fill = addEntity(d, solid(-10, -10, 10, 10));
    Handle h = addEntity(d, hatch({square(100, 0, 110, 10), square(103, 3, 107, 7)}));
    SpatialIndex ix = buildIndex(d);
    // Inside the circle: only the solid, whose fill holds the window.
    EXPECT_EQ(pickCrossing(ix, -1, -1, 1, 1, {}, false), Handles{fill});
    EXPECT_EQ(pickCrossing(ix, 104, 4, 106, 6, {}, false), Handles{});
    EXPECT_EQ(pickCrossing(ix, 101, 1, 102, 2, {}, false), Handles{h});
    EXPECT_EQ(pickCrossing(ix, -20, -20, 120, 20, {}, false), (Handles{ring, fill, h}));
}

TEST(PickFence, Cases) {
    Scene s;
    struct Case {
        const char* what;
        rt::List<Point2> points;
        Handles want;
    } cases[] = {
        {"one point", {Point2{5, 0}}, {}},
        {"crosses the circle", {Point2{15, 0}, Point2{25, 0}}, {s.ring}},
        {"ends on the line's end", {Point2{10, -5}, Point2{10, 0}}, {s.ln}},
        {"between all", {Point2{12, -5}, Point2{15, 5}}, {}},
        {"two legs", {Point2{5, -5}, Point2{5, 5}, Point2{0, 30}, Point2{60, 40}}, {s.ln, s.upperArc, s.xl}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickByFence(s.ix, c.points, {}, false), c.want) << c.what;
}

TEST(PickPolygon, WindowAndCrossingPolygons) {
    Scene s;
    struct Case {
        const char* what;
        rt::List<Point2> points;
        Handles window, crossing;
    } cases[] = {
        {"two points", {Point2{0, 0}, Point2{1, 1}}, {}, {}},
        {"triangle around the circle",
         {Point2{5, -20}, Point2{55, -20}, Point2{30, 30}},
         {s.ring},
         {s.ring, s.xl}},
        {"line half in, circle touched", square(5, -5, 20, 5), {}, {s.ln, s.ring}},
        {"around line and arc", square(-6, -1, 11, 26), {s.ln, s.upperArc}, {s.ln, s.upperArc}},
        {"construction line crossing", square(45, 0, 55, 10), {}, {s.xl}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pickByPolygon(s.ix, c.points, false, {}, false), c.window) << c.what;
        EXPECT_EQ(pickByPolygon(s.ix, c.points, true, {}, false), c.crossing) << c.what;
    }
    Drawing d = emptyDrawing();
    Handle p = addEntity(d, point(1, 1));
    Handle f = addEntity(d, solid(-10, -10, 10, 10));
    SpatialIndex ix = buildIndex(d);
    EXPECT_EQ(pickByFence(ix, {Point2{0, 0}, Point2{2, 2}}, {}, false), Handles{});
    rt::List<Point2> tri{Point2{0, 0}, Point2{3, 0}, Point2{0, 3}};
    EXPECT_EQ(pickByPolygon(ix, tri, false, {}, false), Handles{p});
    EXPECT_EQ(pickByPolygon(ix, tri, true, {}, false), (Handles{p, f}));
}

TEST(PickAll, SkipsHiddenAndLocked) {
    Drawing d = emptyDrawing();
    Handle a = addEntity(d, line(0, 0, 1, 0));
    addEntity(d, line(0, 0, 1, 0, "Off"));
    Handle c = addEntity(d, line(0, 0, 1, 0, "Locked"));
    SpatialIndex ix = buildIndex(d);
    cmd::LayerFlagSets flags{{"off"_s}, {}, {"locked"_s}};
    EXPECT_EQ(pickAll(ix, flags, false), Handles{a});
    EXPECT_EQ(pickAll(ix, flags, true), (Handles{a, c}));
}

TEST(PickDamaged, NeverPicksDamagedGeometryAndNeverFaults) {
    Drawing d = emptyDrawing();
    addEntity(d, line(NAN, 0, 1, 1));
    addEntity(d, line(-1e300, -1e300, 1e300, 1e300));
    addEntity(d, circle(0.5, 0.5, INFINITY));
    Handle ok = addEntity(d, line(0, 0, 1, 1));
    Handle zero = addEntity(d, line(3, 3, 3, 3));
    SpatialIndex ix = buildIndex(d);
    EXPECT_EQ(pickAtPoint(ix, 0.5, 0.5, 1, {}, false), Handles{ok});
    EXPECT_EQ(pickByWindow(ix, -10, -10, 10, 10, {}, false), (Handles{ok, zero}));
    EXPECT_EQ(pickCrossing(ix, -10, -10, 10, 10, {}, false), (Handles{ok, zero}));
    EXPECT_EQ(pickByFence(ix, {Point2{0, 1}, Point2{1, 0}}, {}, false), Handles{ok});
    EXPECT_EQ(pickAll(ix, {}, false), (Handles{ok, zero}));
    EXPECT_EQ(pickAtPoint(ix, 3, 3, 0.1, {}, false), Handles{zero});
    // Bad query input gives nothing.
    EXPECT_EQ(pickAtPoint(ix, NAN, 0, 1, {}, false), Handles{});
    EXPECT_EQ(pickAtPoint(ix, 0, 0, NAN, {}, false), Handles{});
    EXPECT_EQ(pickAtPoint(ix, 1e300, 0, 1, {}, false), Handles{});
    EXPECT_EQ(pickCrossing(ix, NAN, 0, 1, 1, {}, false), Handles{});
    EXPECT_EQ(pickByPolygon(ix, {Point2{0, 0}, Point2{NAN, 1}, Point2{1, 0}}, true, {}, false), Handles{});
    SpatialIndex empty = buildIndex(emptyDrawing());
    EXPECT_EQ(pickAtPoint(empty, 0, 0, 1, {}, false), Handles{});
    EXPECT_EQ(pickAll(empty, {}, false), Handles{});
}
