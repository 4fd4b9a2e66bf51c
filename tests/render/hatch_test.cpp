// Hatch display: fills, outlines, pattern lines and their cache, the density guard, and the
// gradient geometry the painter fills with.
#include "fixture.hpp"
#include "render/hatch.hpp"
#include "render/paint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace rt::literals;
using namespace zed;
using render::DisplayItem;
using rtest::entityOf;
using rtest::itemsOf;
using geom::Point2;

namespace {

core::HatchData squareHatch(const char* pattern, double side = 10) {
    core::HatchData h;
    h.patternName = rt::Str(pattern);
    h.solidFill = false;
    h.loops = {core::HatchLoop{{Point2{0, 0}, Point2{side, 0}, Point2{side, side}, Point2{0, side}}, {}, true, {}}};
    return h;
}

} // namespace

TEST(HatchDisplay, SolidFillsAndOutlines) {
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("solid");
    rt::List<DisplayItem> items = itemsOf(d, entityOf(h, "Red"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, render::Fill);
    EXPECT_EQ(items[0].color, 0xFF0000);
    EXPECT_EQ(items[0].points.size(), 8);
    d.header.fillMode = false;
    items = itemsOf(d, entityOf(h, "Red"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, render::Stroke);
    EXPECT_TRUE(items[0].closed);
    // A loop of two vertices draws nothing; an unknown pattern shows nothing, not even the boundary.
    core::HatchData two = h;
    two.loops = {core::HatchLoop{{Point2{0, 0}, Point2{1, 0}}, {}, true, {}}};
    EXPECT_TRUE(itemsOf(d, entityOf(two)).empty());
    EXPECT_TRUE(itemsOf(d, entityOf(squareHatch("NO_SUCH_PATTERN"))).empty());
}

TEST(HatchDisplay, OuterStyleUsesTheFirstLoopOnly) {
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("SOLID");
    h.loops.push(core::HatchLoop{{Point2{2, 2}, Point2{4, 2}, Point2{4, 4}}, {}, true, {}});
    EXPECT_EQ(itemsOf(d, entityOf(h))[0].breaks.size(), 1);
    h.hatchStyle = 2;
    EXPECT_TRUE(itemsOf(d, entityOf(h))[0].breaks.empty());
}

TEST(HatchDisplay, PatternLinesAreOneStrokeOfSeparateSegments) {
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("_USER");
    h.patternSpacing = 1.0;
    rt::List<DisplayItem> items = itemsOf(d, entityOf(h));
    ASSERT_EQ(items.size(), 1);
    const DisplayItem& s = items[0];
    EXPECT_EQ(s.kind, render::Stroke);
    EXPECT_EQ(s.points.size() % 4, 0);
    EXPECT_EQ(s.breaks.size(), s.points.size() / 4 - 1);
    EXPECT_GE(s.points.size() / 4, 9); // about one line per unit across a 10 x 10 square
    for (int64_t i = 0; i < s.breaks.size(); ++i) EXPECT_EQ(s.breaks[i], 2 * (i + 1));
}

TEST(HatchDisplay, DensityGuardGivesATranslucentFill) {
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("USER");
    h.patternSpacing = 0; // taken as 1e-9
    rt::List<DisplayItem> items = itemsOf(d, entityOf(h));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, render::Fill);
    EXPECT_NEAR(items[0].opacity, 0.35, 1e-12);
    d.header.fillMode = false;
    EXPECT_EQ(itemsOf(d, entityOf(h))[0].kind, render::Stroke);
    // The estimate: a family with spacing 1 over a diagonal of 10 gives 11 lines.
    rt::List<geom::HatchFamily> fam = {geom::HatchFamily{0, 0, 0, 0, 1.0, {}}};
    EXPECT_DOUBLE_EQ(render::hatchDensity(fam, 1.0, 10.0), 11.0);
    fam = {geom::HatchFamily{0, 0, 0, 0, 1.0, {1.0, -1.0}}};
    EXPECT_DOUBLE_EQ(render::hatchDensity(fam, 1.0, 10.0), 11.0 * 5.0);
    EXPECT_EQ(render::hatchDensity(fam, 0.0, 10.0), 0.0);
}

TEST(HatchDisplay, LineCacheNeverServesAMovedVertex) {
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("_USER");
    render::RenderContext ctx = render::buildRenderContext(d, {});
    render::ResolvedProps props;
    rt::List<DisplayItem> first, second, moved;
    render::hatchItems(ctx, first, h, props);
    EXPECT_EQ(ctx.hatchLineCache.size(), 1);
    render::hatchItems(ctx, second, h, props);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ctx.hatchLineCache.size(), 1);
    // A moved boundary whose position-weighted checksum (weight i mod 7 + 1 for coordinate i) is
    // the same as the square's: x of vertex 1 (weight 3) grows by 2, y of vertex 2 (weight 6) drops
    // by 1. Its lines must be its own.
    core::HatchData m = h;
    m.loops.update(0, [](core::HatchLoop& l) {
        l.vertices.set(1, Point2{12, 0});
        l.vertices.set(2, Point2{10, 9});
    });
    render::hatchItems(ctx, moved, m, props);
    rt::List<DisplayItem> fresh;
    render::RenderContext clean = render::buildRenderContext(d, {});
    render::hatchItems(clean, fresh, m, props);
    EXPECT_NE(moved, first);
    EXPECT_EQ(moved, fresh);
    EXPECT_EQ(ctx.hatchLineCache.size(), 2);
    // The key names the pattern, spacing, double flag, scale, angle, origin, style and sizes.
    rt::Str key;
    for (auto [k, v] : ctx.hatchLineCache) {
        key = k;
        break;
    }
    EXPECT_TRUE(key.hasPrefix("_USER|1|false|1|0|0,0|0|8|[]|"_s));
}

TEST(HatchDisplay, OneColourGradientTints) {
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("SOLID");
    h.gradientName = "cylinder"_s;
    h.gradientColor1 = 0x204080;
    h.gradientOneColor = true;
    struct Case {
        double tint;
        int64_t color2;
    } cases[] = {{0.5, 0x204080}, {1.0, 0xFFFFFF}, {0.0, 0x000000}, {0.75, 0x90A0C0}};
    for (const Case& c : cases) {
        h.gradientTint = c.tint;
        DisplayItem it = itemsOf(d, entityOf(h))[0];
        EXPECT_EQ(it.gradientName, "CYLINDER"_s);
        EXPECT_EQ(it.color2, c.color2) << c.tint;
    }
}

TEST(Gradient, NamesProfilesAndGeometry) {
    EXPECT_EQ(render::normalizeGradientName("invcurved"_s), "INVCURVED"_s);
    EXPECT_EQ(render::normalizeGradientName("Spiral"_s), "LINEAR"_s);
    rt::List<double> pos, mix;
    render::gradientProfile(0.5, pos, mix);
    ASSERT_EQ(pos.size(), 17);
    EXPECT_DOUBLE_EQ(pos[8], 0.5);
    EXPECT_DOUBLE_EQ(mix[8], 1.0);
    EXPECT_DOUBLE_EQ(mix[0], 0.0);
    EXPECT_DOUBLE_EQ(mix[16], 0.0);
    EXPECT_DOUBLE_EQ(mix[4], 0.75); // 1 - ((0.5 - 0.25) / 0.5)^2

    DisplayItem it;
    it.kind = render::Fill;
    it.points = {0, 0, 10, 0, 10, 4, 0, 4};
    it.gradientName = "LINEAR"_s;
    render::GradientSpec g = render::gradientSpec(it);
    EXPECT_FALSE(g.radial);
    EXPECT_DOUBLE_EQ(g.startX, 0);
    EXPECT_DOUBLE_EQ(g.startY, 2);
    EXPECT_DOUBLE_EQ(g.endX, 10);
    EXPECT_EQ(g.positions, (rt::List<double>{0.0, 0.5, 1.0}));
    it.gradientShift = 1;
    EXPECT_DOUBLE_EQ(render::gradientSpec(it).positions[1], 0.25);
    // At 90 degrees a linear gradient runs upwards.
    it.gradientShift = 0;
    it.gradientAngle = std::numbers::pi / 2;
    g = render::gradientSpec(it);
    EXPECT_NEAR(g.startY, 0, 1e-12);
    EXPECT_NEAR(g.endY, 4, 1e-12);
    EXPECT_NEAR(g.startX, 5, 1e-12);
    // Spherical: second colour at the centre, radius to the farthest corner.
    it.gradientAngle = 0;
    it.gradientName = "INVSPHERICAL"_s;
    g = render::gradientSpec(it);
    EXPECT_TRUE(g.radial);
    EXPECT_DOUBLE_EQ(g.radius, std::hypot(5.0, 2.0));
    EXPECT_EQ(g.mix, (rt::List<double>{0.0, 1.0}));
    // Coincident points: a zero box, radius 1e-12.
    it.points = {3, 3, 3, 3, 3, 3};
    it.gradientName = "SPHERICAL"_s;
    EXPECT_DOUBLE_EQ(render::gradientSpec(it).radius, 1e-12);
    EXPECT_EQ(render::gradientMix(0x000000, 0xFFFFFF, 0.5), 0x808080);
}

TEST(Gradient, PaintsTwoColoursAcrossTheFill) {
    // A black-to-white linear gradient across a 100-unit square: dark on the left, light on the right.
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("SOLID", 100);
    h.gradientName = "LINEAR"_s;
    h.gradientColor1 = 0x000000;
    h.gradientColor2 = 0xFFFFFF;
    d.entities.push(entityOf(h));
    render::DisplayList list = render::buildDisplayList(d, {});
    render::PaintArgs a;
    a.centerX = 50, a.centerY = 50, a.scale = 1, a.width = 100, a.height = 100;
    a.background = 0xFF0000;
    rt::Bytes px = render::paintToRgba(list, a);
    ASSERT_EQ(px.size(), 100 * 100 * 4);
    auto red = [&](int x, int y) { return px.data()[4 * (y * 100 + x)]; };
    auto green = [&](int x, int y) { return px.data()[4 * (y * 100 + x) + 1]; };
    EXPECT_LT(red(5, 50), 40);
    EXPECT_GT(red(95, 50), 215);
    EXPECT_NEAR(green(50, 50), 128, 20);
}

TEST(Gradient, FastModePaintsTheBlendedColour) {
    core::Drawing d = rtest::fixtureDrawing();
    core::HatchData h = squareHatch("SOLID", 100);
    h.gradientName = "LINEAR"_s;
    h.gradientColor1 = 0x000000;
    h.gradientColor2 = 0xFFFFFF;
    d.entities.push(entityOf(h));
    render::DisplayList list = render::buildDisplayList(d, {});
    render::PaintArgs a;
    a.centerX = 50, a.centerY = 50, a.scale = 1, a.width = 100, a.height = 100;
    a.fastMode = true;
    rt::Bytes px = render::paintToRgba(list, a);
    ASSERT_EQ(px.size(), 100 * 100 * 4);
    for (int x : {5, 50, 95}) {
        const unsigned char* p = px.data() + 4 * (50 * 100 + x);
        EXPECT_EQ(p[0], 128) << x;
        EXPECT_EQ(p[1], 128) << x;
        EXPECT_EQ(p[2], 128) << x;
    }
}
