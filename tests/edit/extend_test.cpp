#include "edit/trim.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;
using K = core::EntityKind;

CurvePiece segment(double x1, double y1, double x2, double y2) {
    return {K::LINE, core::makePayload(core::LineData{x1, y1, x2, y2})};
}

TEST(Extend, LineTable) {
    struct Case {
        const char* name;
        rt::List<CurvePiece> edges;
        double pick;
        bool extendEdges;
        bool ok;
        core::LineData result;
    } cases[] = {
        {"edge ahead of the end", {segment(15, -5, 15, 5)}, 8, false, true, {0, 0, 15, 0}},
        {"edge beyond the other end", {segment(15, -5, 15, 5)}, 2, false, false, {}},
        {"nearer of two edges", {segment(20, -5, 20, 5), segment(15, -5, 15, 5)}, 8, false, true, {0, 0, 15, 0}},
        {"edge at the end does not count", {segment(10, -5, 10, 5), segment(20, -5, 20, 5)}, 8, false, true, {0, 0, 20, 0}},
        {"edge short of the line", {segment(15, 5, 15, 8)}, 8, false, false, {}},
        {"edge short of the line, extended", {segment(15, 5, 15, 8)}, 8, true, true, {0, 0, 15, 0}},
        {"start towards an edge behind", {segment(-3, -5, -3, 5)}, 2, false, true, {-3, 0, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditResult r = extendAtPoint(core::Drawing{}, line(6, 0, 0, 10, 0), c.edges, c.pick, 0, c.extendEdges);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            ASSERT_EQ(r.changed.size(), 1);
            const auto& l = core::payloadOf<core::LineData>(r.changed[0]);
            EXPECT_NEAR(l.startX, c.result.startX, 1e-9);
            EXPECT_NEAR(l.endX, c.result.endX, 1e-9);
            EXPECT_EQ(r.count, 1);
        } else {
            EXPECT_EQ(r.message, "No edge in that direction."_s);
        }
    }
}

TEST(Extend, ArcMovesOnlyItsEnd) {
    // A quarter arc of radius 5 from 0° to 90°; the line x = -3 meets the circle at about 126.87°
    // (ahead of the end) and 233.13°.
    EditResult r = extendAtPoint(core::Drawing{}, arc(6, 0, 0, 5, 0, kPi / 2), {segment(-3, -10, -3, 10)}, 0.5, 5, false);
    ASSERT_TRUE(r.ok);
    const auto& a = core::payloadOf<core::ArcData>(r.changed[0]);
    EXPECT_NEAR(a.startAngle, 0, 1e-12);
    EXPECT_NEAR(a.endAngle, std::atan2(4.0, -3.0), 1e-9);
    // A boundary on the arc itself is reachable only by sweeping through its own start: it does not count.
    EXPECT_FALSE(extendAtPoint(core::Drawing{}, arc(6, 0, 0, 5, 0, kPi / 2), {segment(3, 1, 3, 10)}, 0.5, 5, false).ok);
}

TEST(Extend, PolylineEndArcSlidesAlongItsCircle) {
    // Last segment: counter-clockwise half circle from (0,0) to (2,0) about (1,0) passing below.
    core::Entity p = polyline(6, {{-4, 0}, {0, 0}, {2, 0}}, {0, 1, 0}, false);
    EditResult r = extendAtPoint(core::Drawing{}, p, {segment(1, 0.5, 1, 5)}, 1.9, -0.3, true);
    ASSERT_TRUE(r.ok) << r.message.view();
    const auto& q = core::payloadOf<core::PolylineData>(r.changed[0]);
    EXPECT_NEAR(q.vertices[2].x, 1, 1e-9);
    EXPECT_NEAR(q.vertices[2].y, 1, 1e-9);
    EXPECT_NEAR(q.bulges[1], std::tan(1.5 * kPi / 4), 1e-9); // three quarters of a turn
}

TEST(Extend, Refusals) {
    EXPECT_EQ(extendAtPoint(core::Drawing{}, entity(6, core::CircleData{0, 0, 1}), {}, 0, 0, false).message,
              "Cannot extend this object."_s);
    EXPECT_EQ(extendAtPoint(core::Drawing{}, polyline(6, {{0, 0}, {1, 0}, {1, 1}}, {}, true), {}, 0, 0, false).message,
              "No edge in that direction."_s);
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(extendAtPoint(core::Drawing{}, line(6, nan, 0, 10, 0), {segment(15, -5, 15, 5)}, 8, 0, false).ok);
}

TEST(FenceExtend, OneOfThreeLinesHasAnEdgeAhead) {
    rt::List<core::Entity> lines = {line(1, 0, 0, 10, 0), line(2, 0, 5, 10, 5), line(3, 0, 10, 10, 10)};
    EditResult r = fenceExtend(core::Drawing{}, lines, {line(9, 15, -1, 15, 1)}, {{8, -1}, {8, 11}}, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), (core::LineData{0, 0, 15, 0}));
    EXPECT_EQ(fenceExtend(core::Drawing{}, lines, {}, {{8, -1}, {8, 11}}, false).message, "No objects extended."_s);
}

} // namespace
} // namespace zed::edit
