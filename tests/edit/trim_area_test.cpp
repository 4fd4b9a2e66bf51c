#include "edit/trim10.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;
using K = core::EntityKind;

CurvePiece vertical(double x) {
    return {K::LINE, core::makePayload(core::LineData{x, -20, x, 20})};
}

TEST(TrimByArea, LineWindows) {
    struct Case {
        const char* name;
        double x0, x1;
        rt::List<core::LineData> changed, added;
        bool deleted;
    } cases[] = {
        {"window round the middle span", 4.5, 5.5, {{0, 0, 3, 0}}, {{7, 0, 10, 0}}, false},
        {"window over the first two spans", 1, 5, {{7, 0, 10, 0}}, {}, false},
        {"window over every span", -1, 11, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditResult r = trimByArea(core::Drawing{}, {line(5, 0, 0, 10, 0)}, {vertical(3), vertical(7)}, true, c.x0, -1,
                                  c.x1, 1, {}, false);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.count, 1);
        ASSERT_EQ(r.changed.size(), c.changed.size());
        ASSERT_EQ(r.added.size(), c.added.size());
        for (int64_t i = 0; i < c.changed.size(); ++i) {
            EXPECT_EQ(r.changed[i].handle, 5);
            const auto& l = core::payloadOf<core::LineData>(r.changed[i]);
            EXPECT_NEAR(l.startX, c.changed[i].startX, 1e-9);
            EXPECT_NEAR(l.endX, c.changed[i].endX, 1e-9);
        }
        for (int64_t i = 0; i < c.added.size(); ++i) {
            const auto& l = core::payloadOf<core::LineData>(r.added[i]);
            EXPECT_NEAR(l.startX, c.added[i].startX, 1e-9);
            EXPECT_NEAR(l.endX, c.added[i].endX, 1e-9);
        }
        EXPECT_EQ(r.deleted.size(), c.deleted ? 1 : 0);
    }
}

TEST(TrimByArea, CircleSpansMergeThroughTheSeam) {
    // Axes cut the circle at 0°, 90°, 180° and 270°; a polygon over the second quadrant removes it,
    // leaving one arc from 180° round through the seam to 90°.
    rt::List<CurvePiece> axes = {{K::LINE, core::makePayload(core::LineData{-10, 0, 10, 0})},
                                 {K::LINE, core::makePayload(core::LineData{0, -10, 0, 10})}};
    rt::List<geom::Point2> poly = {{-4, 3}, {-3, 3}, {-3, 4}, {-4, 4}};
    EditResult r = trimByArea(core::Drawing{}, {entity(5, core::CircleData{0, 0, 5})}, axes, false, 0, 0, 0, 0, poly, false);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_TRUE(r.added.empty());
    const auto& a = core::payloadOf<core::ArcData>(r.changed[0]);
    EXPECT_NEAR(normAngle(a.startAngle), kPi, 1e-6);
    EXPECT_NEAR(normAngle(a.endAngle), kPi / 2, 1e-6);
}

TEST(TrimByArea, PassedOver) {
    // A circle cut once, a line without inner cuts, a ray and a polygon of two points.
    rt::List<core::Entity> objects = {entity(1, core::CircleData{0, 0, 5}), line(2, 0, 20, 10, 20),
                                      entity(3, core::RayData{0, 0, 1, 0})};
    rt::List<CurvePiece> edges = {{K::LINE, core::makePayload(core::LineData{0, 0, 10, 0})}};
    EditResult r = trimByArea(core::Drawing{}, objects, edges, true, -100, -100, 100, 100, {}, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "No objects trimmed."_s);
    r = trimByArea(core::Drawing{}, {line(2, 0, 0, 10, 0)}, {vertical(5)}, false, 0, 0, 0, 0, {{0, 0}, {10, 0}}, false);
    EXPECT_EQ(r.message, "No objects trimmed."_s);
}

TEST(TrimByArea, PolygonTests) {
    rt::List<geom::Point2> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_TRUE(pointInPolygon(2, 2, square));
    EXPECT_FALSE(pointInPolygon(5, 2, square));
    EXPECT_FALSE(pointInPolygon(2, 2, {{0, 0}, {4, 4}}));
    EXPECT_TRUE(polylineTouchesPolygon({{-1, 2}, {5, 2}}, square));   // passes through
    EXPECT_TRUE(polylineTouchesPolygon({{-1, 4}, {5, 4}}, square));   // along an edge
    EXPECT_FALSE(polylineTouchesPolygon({{-1, 6}, {5, 6}}, square));
    EXPECT_FALSE(polylineTouchesPolygon({}, square));
}

} // namespace
} // namespace zed::edit
