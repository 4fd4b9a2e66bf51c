#include "edit/trim10.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;
using K = core::EntityKind;

TEST(Break, LineTable) {
    struct Case {
        const char* name;
        double x1, x2;
        bool ok;
        rt::List<core::LineData> changed, added;
        bool deleted;
        const char* message;
    } cases[] = {
        {"between two points", 3, 6, true, {{0, 0, 3, 0}}, {{6, 0, 10, 0}}, false, ""},
        {"from the start", 0, 6, true, {{6, 0, 10, 0}}, {}, false, ""},
        {"past both ends", -1, 11, true, {}, {}, true, ""},
        {"at one point", 5, 5, true, {{0, 0, 5, 0}}, {{5, 0, 10, 0}}, false, ""},
        {"at the end", 0, 0, false, {}, {}, false, "Cannot break at the end of the object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditResult r = breakEntity(core::Drawing{}, line(4, 0, 0, 10, 0), c.x1, 0, c.x2, 0);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, rt::Str(c.message));
        ASSERT_EQ(r.changed.size(), c.changed.size());
        ASSERT_EQ(r.added.size(), c.added.size());
        for (int64_t i = 0; i < c.changed.size(); ++i) {
            EXPECT_EQ(r.changed[i].handle, 4);
            EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[i]), c.changed[i]);
        }
        for (int64_t i = 0; i < c.added.size(); ++i) EXPECT_EQ(core::payloadOf<core::LineData>(r.added[i]), c.added[i]);
        EXPECT_EQ(r.deleted.size(), c.deleted ? 1 : 0);
    }
}

TEST(Break, ClosedCurves) {
    core::Entity circle = entity(4, core::CircleData{0, 0, 5});
    EXPECT_EQ(breakEntity(core::Drawing{}, circle, 5, 0, 5, 0).message, "Arc cannot be full 360 degrees."_s);
    EditResult r = breakEntity(core::Drawing{}, circle, 5, 0, 0, 5);
    ASSERT_TRUE(r.ok);
    const auto& a = core::payloadOf<core::ArcData>(r.changed[0]);
    // The counter-clockwise span from the first point to the second goes: 90° on round to 0°.
    EXPECT_NEAR(normAngle(a.startAngle), kPi / 2, 1e-9);
    EXPECT_NEAR(normAngle(a.endAngle), 0, 1e-9);

    core::Entity square = polyline(4, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}, true);
    r = breakEntity(core::Drawing{}, square, 2, 0, 2, 0);
    ASSERT_TRUE(r.ok) << r.message.view();
    const auto& p = core::payloadOf<core::PolylineData>(r.changed[0]);
    EXPECT_FALSE(p.closed);
    EXPECT_NEAR(p.vertices.front().x, 2, 1e-9);
    EXPECT_NEAR(p.vertices.back().x, 2, 1e-9);
    EXPECT_NEAR(p.vertices.back().y, 0, 1e-9);
}

TEST(Break, RaysConstructionLinesAndOthers) {
    EditResult r = breakEntity(core::Drawing{}, entity(4, core::RayData{0, 0, 1, 0}), -5, 0, 3, 0);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_TRUE(r.added.empty());
    EXPECT_EQ(core::payloadOf<core::RayData>(r.changed[0]), (core::RayData{3, 0, 1, 0}));
    r = breakEntity(core::Drawing{}, entity(4, core::XLineData{{0, 0, 1, 0}}), 2, 0, 2, 0);
    ASSERT_EQ(r.changed.size(), 1);
    ASSERT_EQ(r.added.size(), 1);
    EXPECT_EQ(core::payloadOf<core::RayData>(r.changed[0]), (core::RayData{2, 0, -1, -0.0}));
    EXPECT_EQ(core::payloadOf<core::RayData>(r.added[0]), (core::RayData{2, 0, 1, 0}));
    EXPECT_EQ(breakEntity(core::Drawing{}, entity(4, core::TextData{}), 0, 0, 1, 0).message,
              "Cannot break this object."_s);
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(breakEntity(core::Drawing{}, line(4, 0, 0, 0, 0), 0, 0, 1, 0).ok);
    EXPECT_FALSE(breakEntity(core::Drawing{}, entity(4, core::RayData{0, 0, 1, 0}), nan, 0, 1, 0).ok);
    breakEntity(core::Drawing{}, line(4, nan, 0, 1, 0), 0, 0, 1, 0); // no crash
}

} // namespace
} // namespace zed::edit
