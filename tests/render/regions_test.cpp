// Region display: edges as lines and arcs with the region's properties, damaged loops bounded.
#include "fixture.hpp"
#include "render/regions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zed;
using namespace rtest;
using geom::Point2;

namespace {

constexpr double kPi = 3.14159265358979323846;

core::Entity regionOf(rt::List<core::PolylineData> loops, const char* layer = "Red") {
    core::RegionData r;
    r.outline = loops;
    return entityOf(r, layer);
}

} // namespace

TEST(RegionDisplay, EdgesAreLinesAndArcsInLoopOrder) {
    core::PolylineData square;
    square.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    square.bulges = {0, 1, 0, -1}; // a half circle out on the right, a half circle in on the left
    square.closed = true;
    core::Entity region = regionOf({square});
    region.transparency = 40;
    rt::List<core::Entity> edges = render::regionEdgeEntities(region);
    ASSERT_EQ(edges.size(), 4);
    EXPECT_EQ(edges[0].kind(), core::EntityKind::LINE);
    EXPECT_EQ(core::payloadOf<core::LineData>(edges[0]), (core::LineData{0, 0, 10, 0}));
    // Bulge 1 from (10, 0) to (10, 10): centre (10, 5), radius 5, from -90 to 90 degrees.
    ASSERT_EQ(edges[1].kind(), core::EntityKind::ARC);
    const core::ArcData& right = core::payloadOf<core::ArcData>(edges[1]);
    EXPECT_NEAR(right.centerX, 10, 1e-12);
    EXPECT_NEAR(right.centerY, 5, 1e-12);
    EXPECT_NEAR(right.radius, 5, 1e-12);
    EXPECT_NEAR(right.startAngle, 1.5 * kPi, 1e-12);
    EXPECT_NEAR(right.endAngle, 0.5 * kPi, 1e-12);
    // Bulge -1 from (0, 10) to (0, 0), clockwise: the counter-clockwise arc from (0, 0) to (0, 10).
    const core::ArcData& left = core::payloadOf<core::ArcData>(edges[3]);
    EXPECT_NEAR(left.centerX, 0, 1e-12);
    EXPECT_NEAR(left.centerY, 5, 1e-12);
    EXPECT_NEAR(left.startAngle, 1.5 * kPi, 1e-12);
    EXPECT_NEAR(left.endAngle, 0.5 * kPi, 1e-12);
    for (const core::Entity& e : edges) {
        EXPECT_EQ(e.layer, "Red"_s);
        EXPECT_EQ(e.transparency, 40);
    }

    // Drawn: red strokes, the right arc reaching x = 15.
    rt::List<render::DisplayItem> items = itemsOf(fixtureDrawing(), region);
    ASSERT_FALSE(items.empty());
    double maxX = -1e300;
    for (const render::DisplayItem& it : items) {
        EXPECT_EQ(it.color, 0xFF0000);
        for (int64_t k = 0; k + 1 < it.points.size(); k += 2)
            maxX = std::max(maxX, it.points[k]);
    }
    EXPECT_NEAR(maxX, 15, 1e-6);
    // On an off layer nothing is drawn.
    EXPECT_TRUE(itemsOf(fixtureDrawing(), regionOf({square}, "off")).empty());
}

TEST(RegionDisplay, DamagedLoopsDrawOnlyTheirSoundEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    core::PolylineData bad;
    bad.vertices = {{0, 0}, {0, 0}, {nan, 1}, {5, 5}, {6, 5}};
    bad.bulges = {0, 0, 0, std::numeric_limits<double>::infinity(), 0};
    bad.closed = false;
    // (0,0)-(0,0) has no length, the two edges at the NaN vertex are dropped, the infinite bulge too;
    // nothing is left but nothing fails.
    EXPECT_EQ(render::regionEdgeEntities(regionOf({bad})).size(), 0);
    bad.bulges = {};
    EXPECT_EQ(render::regionEdgeEntities(regionOf({bad})).size(), 1); // (5,5)-(6,5)
    EXPECT_TRUE(render::regionEdgeEntities(lineOn("0", 0, 0, 1, 1)).empty());
    core::PolylineData single;
    single.vertices = {{1, 1}};
    single.closed = true;
    EXPECT_TRUE(render::regionEdgeEntities(regionOf({single, {}})).empty());
}
