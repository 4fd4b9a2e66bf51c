// Dashed wide polylines: filled dashes of the interpolated width, the pattern restarting at each
// vertex or running across them.
#include "fixture.hpp"
#include "geom/dash.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed;
using namespace rtest;

namespace {

core::Entity dashedWide(rt::List<Point2> vertices, double w0, double w1, bool generation) {
    core::PolylineData pl;
    pl.vertices = vertices;
    for (int64_t i = 0; i < vertices.size(); ++i) {
        pl.widths.push(w0);
        pl.widths.push(w1);
    }
    core::Entity e = entityOf(pl, "Red");
    e.linetype = "Dashed"_s; // dash 0.5, gap 0.25
    e.linetypeGeneration = generation;
    return e;
}

} // namespace

TEST(DashedWidePolyline, FilledDashesOfTheInterpolatedWidth) {
    rt::List<render::DisplayItem> items =
        itemsOf(fixtureDrawing(), dashedWide({{0, 0}, {10, 0}}, 0, 2, false));
    // As many dashes as the pattern lays on the centre line.
    int64_t dashes = geom::dashPolyline({0.0, 0.0, 10.0, 0.0}, false, {0.5, -0.25}, 1.0).size();
    ASSERT_GT(dashes, 5);
    ASSERT_EQ(items.size(), dashes);
    for (const render::DisplayItem& it : items) {
        EXPECT_EQ(it.kind, render::Fill);
        EXPECT_TRUE(it.closed);
        ASSERT_EQ(it.points.size(), 8);
        // The width grows from 0 to 2 along x: every corner lies at |y| = x / 10, left side first.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(std::fabs(it.points[2 * k + 1]), it.points[2 * k] / 10, 1e-12);
        EXPECT_GT(it.points[1], 0.0 - 1e-12);
        EXPECT_LT(it.points[7], 0.0 + 1e-12);
        EXPECT_EQ(it.color, 0xFF0000);
    }
}

TEST(DashedWidePolyline, PatternRestartsAtVerticesUnlessGenerated) {
    rt::List<Point2> corner = {{0, 0}, {10, 0}, {10, 10}};
    rt::List<render::DisplayItem> apart = itemsOf(fixtureDrawing(), dashedWide(corner, 1, 1, false));
    int64_t perLeg = geom::dashPolyline({0.0, 0.0, 10.0, 0.0}, false, {0.5, -0.25}, 1.0).size();
    EXPECT_EQ(apart.size(), 2 * perLeg);
    // Restarting, each leg begins and ends with a dash, so no dash turns the corner.
    for (const render::DisplayItem& it : apart)
        EXPECT_EQ(it.points.size(), 8);

    rt::List<render::DisplayItem> flowing = itemsOf(fixtureDrawing(), dashedWide(corner, 1, 1, true));
    int64_t whole = geom::dashPolyline({0.0, 0.0, 20.0, 0.0}, false, {0.5, -0.25}, 1.0).size();
    EXPECT_EQ(flowing.size(), whole);
    for (const render::DisplayItem& it : flowing) {
        EXPECT_EQ(it.kind, render::Fill);
        // Every corner of every dash lies within the half width of the centre line.
        for (int64_t k = 0; k + 1 < it.points.size(); k += 2) {
            double x = it.points[k], y = it.points[k + 1];
            double d = std::min(std::fabs(y), std::fabs(x - 10));
            EXPECT_LE(d, 0.5 + 1e-9);
        }
    }

    // Zero width with a linetype stays a thin dashed path.
    rt::List<render::DisplayItem> thin = itemsOf(fixtureDrawing(), dashedWide(corner, 0, 0, false));
    for (const render::DisplayItem& it : thin)
        EXPECT_EQ(it.kind, render::Stroke);
}
