#include "edit/trim10.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

TEST(Lengthen, Lines) {
    struct Case {
        double px, nx, ny;
        bool ok;
        core::LineData result;
    } cases[] = {
        {9, 15, 3, true, {0, 0, 15, 0}},
        {9, -2, 1, false, {}},
        {1, 4, 5, true, {4, 0, 10, 0}},
        {1, 12, 5, false, {}},
    };
    for (const Case& c : cases) {
        EditResult r = lengthenToPoint(core::Drawing{}, line(3, 0, 0, 10, 0), c.px, 0, c.nx, c.ny);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.count, 1);
            EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), c.result);
        } else {
            EXPECT_EQ(r.message, "Nothing would be left."_s);
        }
    }
}

TEST(Lengthen, ArcsAndPolylines) {
    EditResult r = lengthenToPoint(core::Drawing{}, arc(3, 0, 0, 5, 0, kPi / 2), 0, 5, -5, -0.0);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(core::payloadOf<core::ArcData>(r.changed[0]).endAngle, kPi, 1e-12);

    // Last segment straight: the end moves to the projection, even behind the segment's start.
    r = lengthenToPoint(core::Drawing{}, polyline(3, {{0, 0}, {5, 0}, {5, 5}}, {}, false), 5, 4, 9, -3);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(core::payloadOf<core::PolylineData>(r.changed[0]).vertices.back(), (geom::Point2{5, -3}));

    // First segment a counter-clockwise half circle from (0,0) to (2,0) about (1,0): moving the start
    // to the angle of (1,-5), straight below the centre, leaves a quarter circle with bulge tan(π/8).
    r = lengthenToPoint(core::Drawing{}, polyline(3, {{0, 0}, {2, 0}, {4, 0}}, {1, 0, 0}, false), 0.1, -0.3, 1, -5);
    ASSERT_TRUE(r.ok);
    const auto& p = core::payloadOf<core::PolylineData>(r.changed[0]);
    EXPECT_NEAR(p.vertices[0].x, 1, 1e-12);
    EXPECT_NEAR(p.vertices[0].y, -1, 1e-12);
    EXPECT_NEAR(p.bulges[0], std::tan(kPi / 8), 1e-12);

    EXPECT_EQ(lengthenToPoint(core::Drawing{}, polyline(3, {{0, 0}, {5, 0}, {5, 5}}, {}, true), 5, 4, 9, -3).message,
              "Cannot lengthen a closed object."_s);
    EXPECT_EQ(lengthenToPoint(core::Drawing{}, entity(3, core::CircleData{0, 0, 1}), 1, 0, 2, 0).message,
              "Cannot lengthen this object."_s);
}

} // namespace
} // namespace zed::edit
