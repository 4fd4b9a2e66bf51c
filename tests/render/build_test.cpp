// Display building: the display list lookups, property resolution, curve flattening counts, the
// per-kind builders, and damaged geometry that must draw nothing or a bounded approximation.
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace rt::literals;
using namespace zed;
using render::DisplayItem;
using rtest::entityOf;
using rtest::itemsOf;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;
} // namespace

// ---- display list lookups ----

TEST(DisplayList, LookupsOnAnEmptyListGiveEmptyResults) {
    render::DisplayList list = render::newDisplayList();
    EXPECT_EQ(render::itemCount(list), 0);
    EXPECT_TRUE(render::itemsOfHandle(list, 0).empty());
    EXPECT_TRUE(render::itemsOfHandle(list, 1234).empty());
    auto b = render::entityBounds(list, 1234);
    EXPECT_GT(b[0], b[2]);
    EXPECT_EQ(list.gridCellSize, 1.0);
    EXPECT_EQ(list.options.maxDashCycles, 20000);
}

TEST(DisplayList, ItemWithoutAPairTakesItsAnchorBox) {
    DisplayItem none;
    none.x = 3;
    none.y = 4;
    DisplayItem one = none;
    one.points = {7.0};
    for (const DisplayItem& it : {none, one}) {
        auto b = render::itemBox(it);
        EXPECT_EQ(b, (std::array<double, 4>{3, 4, 3, 4}));
    }
}

TEST(DisplayList, FreeSlotsOutsideTheDrawOrderAreNotCounted) {
    render::DisplayList list;
    render::EntityDisplay a;
    a.handle = 5;
    a.items = {DisplayItem{}, DisplayItem{}};
    list.entities = {a, a};
    list.drawOrder = {0};
    list.freeSlots = {1};
    list.handleIndex.set(5, 0);
    EXPECT_EQ(render::itemCount(list), 2);
    EXPECT_EQ(render::itemsOfHandle(list, 5).size(), 2);
}

TEST(DisplayList, FullBuildIndexesEveryEntityByHandle) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Handle h1 = core::addEntity(d, rtest::lineOn("Red", 0, 0, 10, 0));
    core::Handle h2 = core::addEntity(d, entityOf(core::CircleData{5, 5, 2}, "green"));
    render::DisplayList list = render::buildDisplayList(d, {});
    ASSERT_EQ(list.entities.size(), 2);
    EXPECT_EQ(render::itemsOfHandle(list, h1).size(), 1);
    EXPECT_EQ(render::itemsOfHandle(list, h1)[0].color, 0xFF0000);
    auto b = render::entityBounds(list, h2);
    EXPECT_NEAR(b[0], 3, 1e-9);
    EXPECT_NEAR(b[3], 7, 1e-9);
    EXPECT_NEAR(list.extMinX, 0, 1e-9);
    EXPECT_NEAR(list.extMaxX, 10, 1e-9);
    EXPECT_EQ(list.drawOrder, (rt::List<int64_t>{0, 1}));
}

// ---- render context and properties ----

TEST(RenderContext, ToleranceAndRayLengthFollowTheDrawingSize) {
    core::Drawing d = rtest::fixtureDrawing();
    render::RenderContext empty = render::buildRenderContext(d, {});
    EXPECT_DOUBLE_EQ(empty.tolerance, 0.002);
    EXPECT_DOUBLE_EQ(empty.rayLength, 1000000);
    core::addEntity(d, rtest::lineOn("0", 0, 0, 6000, 8000));
    render::RenderContext big = render::buildRenderContext(d, {});
    EXPECT_DOUBLE_EQ(big.tolerance, 0.02);
    EXPECT_DOUBLE_EQ(big.rayLength, 1e7);
    // A damaged coordinate does not spoil the tolerance of the rest of the drawing.
    core::addEntity(d, rtest::lineOn("0", kNaN, 0, kInf, 0));
    EXPECT_DOUBLE_EQ(render::buildRenderContext(d, {}).tolerance, 0.02);
}

TEST(RenderContext, LayerVisibilityAndDefpointsWhenPlotting) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Layer def;
    def.name = "DefPoints"_s;
    d.layers.push(def);
    render::DisplayOptions plot;
    plot.plotting = true;
    EXPECT_TRUE(render::layerDisplay(render::buildRenderContext(d, {}), "defpoints"_s)->visible);
    EXPECT_FALSE(render::layerDisplay(render::buildRenderContext(d, plot), "DefPoints"_s)->visible);
    render::DisplayOptions frozen;
    frozen.frozenLayers.insert("red"_s);
    EXPECT_FALSE(render::layerDisplay(render::buildRenderContext(d, frozen), "Red"_s)->visible);
    EXPECT_FALSE(render::layerDisplay(render::buildRenderContext(d, {}), "off"_s)->visible);
}

TEST(ResolveProps, TableOfCases) {
    core::Drawing d = rtest::fixtureDrawing();
    d.header.ltScale = 2;
    render::RenderContext ctx = render::buildRenderContext(d, {});
    struct Case {
        const char* name;
        const char* layer;
        core::Color color;
        const char* linetype;
        int64_t lineweight;
        double ltscale;
        int64_t transparency;
        int64_t wantColor;
        const char* wantLinetype;
        int64_t wantLineweight;
        double wantOpacity;
        double wantLtscale;
    };
    const Case cases[] = {
        {"bylayer on red", "Red", core::Color::byLayer(), "ByLayer", -1, 1, -1, 0xFF0000, "continuous", 25, 1, 2},
        {"byblock at top level", "Red", core::Color::byBlock(), "ByBlock", -2, 1, -1, -1, "continuous", 25, 1, 2},
        {"index 7 is the foreground", "green", core::Color::index(7), "CONTINUOUS", 30, 1, 0, -1, "continuous", 30, 1, 2},
        {"true colour masked", "green", core::Color::rgb(0x12345678), "Dashed", -3, 0.5, 50, 0x345678, "dashed", 25,
         0.5, 1},
        {"transparency 95 is 0.1", "0", core::Color::index(1), "bylayer", 0, -1, 95, 0xFF0000, "continuous", 0, 0.1, 2},
        {"missing layer", "nowhere", core::Color::byLayer(), "ByLayer", -1, 1, -1, -1, "continuous", 25, 1, 2},
    };
    for (const Case& c : cases) {
        render::ResolvedProps p = render::resolvePropsOf(ctx, rt::Str(c.layer), c.color, rt::Str(c.linetype),
                                                         c.lineweight, c.ltscale, c.transparency, true,
                                                         render::InheritedProps{}, false);
        EXPECT_TRUE(p.visible) << c.name;
        EXPECT_EQ(p.color, c.wantColor) << c.name;
        EXPECT_EQ(p.linetype, rt::Str(c.wantLinetype)) << c.name;
        EXPECT_EQ(p.lineweight, c.wantLineweight) << c.name;
        EXPECT_NEAR(p.opacity, c.wantOpacity, 1e-12) << c.name;
        EXPECT_NEAR(p.ltscale, c.wantLtscale, 1e-12) << c.name;
    }
}

TEST(ResolveProps, LayerZeroInsideABlockTakesTheContainersLayer) {
    core::Drawing d = rtest::fixtureDrawing();
    render::RenderContext ctx = render::buildRenderContext(d, {});
    render::InheritedProps in;
    in.topLevel = false;
    in.layer = "red"_s;
    in.visible = false; // the reference sits on an off layer
    auto onZero = render::resolvePropsOf(ctx, "0"_s, core::Color::byLayer(), "ByLayer"_s, -1, 1, -1, true, in, false);
    EXPECT_FALSE(onZero.visible);
    EXPECT_EQ(onZero.color, 0xFF0000);
    auto own = render::resolvePropsOf(ctx, "green"_s, core::Color::byLayer(), "ByLayer"_s, -1, 1, -1, true, in, false);
    EXPECT_TRUE(own.visible);
    EXPECT_EQ(own.color, 0x00FF00);
    auto ignored = render::resolvePropsOf(ctx, "off"_s, core::Color::byLayer(), "ByLayer"_s, -1, 1, -1, true,
                                          render::InheritedProps{}, true);
    EXPECT_TRUE(ignored.visible);
}

// ---- curve flattening ----

TEST(CurveFlattening, CircleChordCounts) {
    core::Drawing d;
    render::RenderContext ctx = render::buildRenderContext(d, {});
    ctx.tolerance = 0.001;
    const std::pair<double, int64_t> cases[] = {{1, 100}, {10, 223}, {100, 703}, {1000, 994}};
    for (auto [r, n] : cases)
        EXPECT_EQ(render::arcSegmentCount(r, 2 * kPi, render::chordTolerance(ctx, r)), n) << r;
    ctx.options.relTolerance = 0;
    EXPECT_EQ(render::arcSegmentCount(1, 2 * kPi, render::chordTolerance(ctx, 1)), 994);
    EXPECT_EQ(render::arcSegmentCount(1, 2 * kPi, 5), 8);
}

TEST(CurveFlattening, SegmentCountIsBoundedForAnyInput) {
    const double values[] = {kNaN, kInf, -kInf, 0, -1, 1e-300, 1e300};
    for (double r : values)
        for (double s : values)
            for (double t : values) {
                int64_t n = render::arcSegmentCount(r, s, t);
                EXPECT_GE(n, 1);
                EXPECT_LE(n, 65536);
            }
    EXPECT_EQ(render::arcSegmentCount(1, 1e9, 1e-12), 65536);
}

TEST(CurveFlattening, BulgeOfOneIsAHalfCircleBelowTheChord) {
    auto a = render::bulgeArc(0, 0, 2, 0, 1);
    EXPECT_NEAR(a.cx, 1, 1e-12);
    EXPECT_NEAR(a.cy, 0, 1e-12);
    EXPECT_NEAR(a.r, 1, 1e-12);
    EXPECT_NEAR(a.cx + a.r * std::cos(a.start + a.sweep / 2), 1, 1e-12);
    EXPECT_NEAR(a.cy + a.r * std::sin(a.start + a.sweep / 2), -1, 1e-12);
    auto b = render::bulgeArc(0, 0, 2, 0, -1);
    EXPECT_NEAR(b.cy + b.r * std::sin(b.start + b.sweep / 2), 1, 1e-12);
}

TEST(CurveFlattening, ClosedPolylineDoesNotRepeatItsFirstVertex) {
    core::Drawing d;
    render::RenderContext ctx = render::buildRenderContext(d, {});
    auto pts = render::polylinePoints(ctx, {{0, 0}, {1, 0}, {1, 1}}, {}, true);
    EXPECT_EQ(pts, (rt::List<double>{0, 0, 1, 0, 1, 1}));
}

// ---- per-kind builders ----

TEST(EntityItems, CurveKinds) {
    core::Drawing d = rtest::fixtureDrawing();
    core::PolylineData square;
    square.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    square.closed = true;
    core::PolylineData bulged;
    bulged.vertices = {{0, 0}, {2, 0}};
    bulged.bulges = {1, 0};
    core::SplineData spline;
    spline.controlPoints = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    core::EllipseData ellipse;
    ellipse.centerX = 5;
    ellipse.majorX = 4;
    ellipse.ratio = 0.5;
    core::EllipseData almostFull = ellipse;
    almostFull.endParam = 2 * kPi - 1e-8;
    struct Case {
        const char* name;
        core::Entity entity;
        int64_t items;
        int32_t kind;
        bool closed;
    };
    const Case cases[] = {
        {"line", rtest::lineOn("Red", 0, 0, 10, 0), 1, render::Stroke, false},
        {"circle", entityOf(core::CircleData{0, 0, 5}, "Red"), 1, render::Stroke, true},
        {"arc", entityOf(core::ArcData{0, 0, 5, 0, kPi / 2}, "Red"), 1, render::Stroke, false},
        {"ellipse", entityOf(ellipse, "Red"), 1, render::Stroke, true},
        {"almost full ellipse", entityOf(almostFull, "Red"), 1, render::Stroke, true},
        {"closed polyline", entityOf(square, "Red"), 1, render::Stroke, true},
        {"bulged polyline", entityOf(bulged, "Red"), 1, render::Stroke, false},
        {"spline", entityOf(spline, "Red"), 1, render::Stroke, false},
        {"point", entityOf(core::PointData{3, 4}, "Red"), 1, render::Point, false},
        {"solid", entityOf(core::SolidData{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, "Red"), 1, render::Fill, true},
        {"ray", entityOf(core::RayData{0, 0, 3, 4}, "Red"), 1, render::Stroke, false},
    };
    for (const Case& c : cases) {
        auto items = itemsOf(d, c.entity);
        ASSERT_EQ(items.size(), c.items) << c.name;
        EXPECT_EQ(items[0].kind, c.kind) << c.name;
        EXPECT_EQ(items[0].closed, c.closed) << c.name;
        EXPECT_EQ(items[0].color, 0xFF0000) << c.name;
    }
}

TEST(EntityItems, ArcEndsAndSolidCornerOrder) {
    core::Drawing d = rtest::fixtureDrawing();
    auto arc = itemsOf(d, entityOf(core::ArcData{0, 0, 1, 350 * kPi / 180, 10 * kPi / 180}));
    const auto& p = arc[0].points;
    EXPECT_NEAR(std::atan2(p[1], p[0]), -10 * kPi / 180, 1e-12);
    EXPECT_NEAR(std::atan2(p[p.size() - 1], p[p.size() - 2]), 10 * kPi / 180, 1e-12);
    auto solid = itemsOf(d, entityOf(core::SolidData{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}));
    EXPECT_EQ(solid[0].points, (rt::List<double>{0, 0, 1, 0, 1, 1, 0, 1}));
    auto triangle = itemsOf(d, entityOf(core::SolidData{{{0, 0}, {1, 0}, {1, 1}, {1, 1}}}));
    EXPECT_EQ(triangle[0].points.size(), 6);
}

TEST(EntityItems, RayIgnoresItsLinetypeAndFollowsTheRayLength) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Entity ray = entityOf(core::RayData{1, 1, 0, 2});
    ray.linetype = "Dashed"_s;
    auto items = itemsOf(d, ray);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].breaks.empty());
    EXPECT_NEAR(items[0].points[3], 1 + 1000000, 1e-6);
}

TEST(EntityItems, DashedCircleIsOneOpenItemWithBreaks) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Entity c = entityOf(core::CircleData{0, 0, 10});
    c.linetype = "DASHED"_s;
    auto items = itemsOf(d, c);
    ASSERT_EQ(items.size(), 1);
    EXPECT_FALSE(items[0].closed);
    EXPECT_GT(items[0].breaks.size(), 50);
    // A short line is drawn continuous: 0.3 is less than half a pattern of 0.75.
    core::Entity shortLine = rtest::lineOn("0", 0, 0, 0.3, 0);
    shortLine.linetype = "dashed"_s;
    EXPECT_TRUE(itemsOf(d, shortLine)[0].breaks.empty());
    core::Entity longLine = rtest::lineOn("0", 0, 0, 3, 0);
    longLine.linetype = "dashed"_s;
    EXPECT_FALSE(itemsOf(d, longLine)[0].breaks.empty());
}

TEST(EntityItems, PointModeOneDrawsNothingUnlessItHasAShape) {
    core::Drawing d = rtest::fixtureDrawing();
    const std::pair<int64_t, size_t> cases[] = {{0, 1}, {1, 0}, {3, 1}, {33, 1}, {65, 1}};
    for (auto [mode, n] : cases) {
        d.header.pointMode = mode;
        EXPECT_EQ(itemsOf(d, entityOf(core::PointData{1, 2})).size(), n) << mode;
    }
}

TEST(EntityItems, WideClosedSquareIsOneFillWithTwoMitredRings) {
    core::Drawing d = rtest::fixtureDrawing();
    core::PolylineData sq;
    sq.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    sq.closed = true;
    sq.constantWidth = 1;
    auto items = itemsOf(d, entityOf(sq));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, render::Fill);
    EXPECT_EQ(items[0].breaks, (rt::List<int64_t>{4}));
    EXPECT_NEAR(items[0].points[0], 0.5, 1e-12); // the left side of a CCW square lies inside
    EXPECT_NEAR(items[0].points[1], 0.5, 1e-12);
    EXPECT_NEAR(items[0].points[8], -0.5, 1e-12);
    d.header.fillMode = false;
    auto outlines = itemsOf(d, entityOf(sq));
    ASSERT_EQ(outlines.size(), 2);
    EXPECT_EQ(outlines[0].kind, render::Stroke);
    EXPECT_TRUE(outlines[1].closed);
}

TEST(EntityItems, TaperedSegmentAndSharpTurnFallBackToQuads) {
    core::Drawing d = rtest::fixtureDrawing();
    core::PolylineData taper;
    taper.vertices = {{0, 0}, {10, 0}};
    taper.widths = {0, 2, 0, 0};
    auto t = itemsOf(d, entityOf(taper));
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].points, (rt::List<double>{0, 0, 10, 1, 10, -1, 0, 0}));
    core::PolylineData hairpin;
    hairpin.vertices = {{0, 0}, {10, 0}, {0, 0.5}};
    hairpin.constantWidth = 1;
    EXPECT_EQ(itemsOf(d, entityOf(hairpin)).size(), 2);
}

TEST(EntityItems, InvisibleAndOffLayerEntitiesDrawNothing) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Entity hidden = rtest::lineOn("0", 0, 0, 1, 1);
    hidden.visible = false;
    EXPECT_TRUE(itemsOf(d, hidden).empty());
    EXPECT_TRUE(itemsOf(d, rtest::lineOn("off", 0, 0, 1, 1)).empty());
}

// ---- damaged geometry ----

TEST(DamagedGeometry, DrawsNothingOrABoundedApproximation) {
    core::Drawing d = rtest::fixtureDrawing();
    core::PolylineData nanPoly;
    nanPoly.vertices = {{0, 0}, {kNaN, 1}, {2, 2}};
    nanPoly.bulges = {kNaN, kInf};
    core::PolylineData hugeWide;
    hugeWide.vertices = {{0, 0}, {1e300, 1e300}, {-1e300, 1e300}};
    hugeWide.constantWidth = 1e300;
    hugeWide.bulges = {1e300, -1e-300};
    core::SplineData nanSpline;
    nanSpline.controlPoints = {{0, 0}, {kNaN, 1}, {2, kInf}, {3, 0}};
    nanSpline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    core::SplineData noKnots;
    noKnots.controlPoints = {{0, 0}, {1, 1}};
    noKnots.knots = {kNaN};
    core::EllipseData zeroAxis;
    zeroAxis.majorX = 0;
    zeroAxis.majorY = 0;
    core::EllipseData nanEllipse;
    nanEllipse.ratio = kNaN;
    nanEllipse.startParam = kInf;
    struct Case {
        const char* name;
        core::Entity entity;
    };
    const Case cases[] = {
        {"line with NaN", rtest::lineOn("0", kNaN, 0, 1, 1)},
        {"line with infinity", rtest::lineOn("0", 0, 0, kInf, 1)},
        {"zero-length line", rtest::lineOn("0", 1, 1, 1, 1)},
        {"huge line", rtest::lineOn("0", -1e308, -1e308, 1e308, 1e308)},
        {"circle of NaN radius", entityOf(core::CircleData{0, 0, kNaN})},
        {"circle of infinite radius", entityOf(core::CircleData{0, 0, kInf})},
        {"circle of huge radius", entityOf(core::CircleData{0, 0, 1e300})},
        {"circle at NaN centre", entityOf(core::CircleData{kNaN, 0, 1})},
        {"arc of NaN angles", entityOf(core::ArcData{0, 0, 1, kNaN, kInf})},
        {"ray of zero direction", entityOf(core::RayData{0, 0, 0, 0})},
        {"ray of NaN direction", entityOf(core::RayData{0, 0, kNaN, 1})},
        {"polyline with NaN", entityOf(nanPoly)},
        {"huge wide polyline", entityOf(hugeWide)},
        {"spline with NaN", entityOf(nanSpline)},
        {"spline without knots", entityOf(noKnots)},
        {"ellipse of zero axis", entityOf(zeroAxis)},
        {"ellipse of NaN ratio", entityOf(nanEllipse)},
        {"solid of two corners", entityOf(core::SolidData{{{0, 0}, {1, 1}}})},
        {"point at NaN", entityOf(core::PointData{kNaN, kNaN})},
    };
    for (const Case& c : cases) {
        core::Drawing one = d;
        core::Handle h = core::addEntity(one, c.entity);
        render::DisplayList list = render::buildDisplayList(one, {});
        auto items = render::itemsOfHandle(list, h);
        int64_t points = 0;
        for (const DisplayItem& it : items) {
            points += it.points.size();
            for (double v : it.points) EXPECT_TRUE(std::isfinite(v)) << c.name;
        }
        EXPECT_LE(points, 2 * 70000) << c.name;
    }
}

TEST(EntityItems, WipeoutFrameAndViewportFrame) {
    core::Drawing d = rtest::fixtureDrawing();
    core::WipeoutData w;
    w.boundary = {{0, 0}, {4, 0}, {4, 3}};
    auto framed = itemsOf(d, entityOf(w));
    ASSERT_EQ(framed.size(), 2);
    EXPECT_EQ(framed[0].kind, render::BackgroundFill);
    EXPECT_EQ(framed[1].kind, render::Stroke);
    render::DisplayOptions noFrame;
    noFrame.showWipeoutFrame = false;
    EXPECT_EQ(itemsOf(d, entityOf(w), noFrame).size(), 1);
    w.boundary = {{0, 0}, {4, 0}};
    EXPECT_TRUE(itemsOf(d, entityOf(w)).empty());

    core::ViewportData v;
    v.centerX = 10;
    v.centerY = 10;
    v.width = 4;
    v.height = 2;
    auto frame = itemsOf(d, entityOf(v));
    ASSERT_EQ(frame.size(), 1);
    EXPECT_EQ(frame[0].points, (rt::List<double>{8, 9, 12, 9, 12, 11, 8, 11}));
    EXPECT_TRUE(frame[0].closed);
    core::ViewportData sheet = v;
    sheet.id = 1;
    core::ViewportData flat = v;
    flat.width = 0;
    core::ViewportData clipped = v;
    clipped.clipBoundary = 99;
    for (const core::ViewportData& none : {sheet, flat, clipped}) EXPECT_TRUE(itemsOf(d, entityOf(none)).empty());
}
