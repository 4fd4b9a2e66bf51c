#include "edit/api.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

struct OverkillCase {
    const char* name;
    rt::List<core::Entity> entities;
    double tolerance;
    bool ignore, partial, end;
    rt::List<core::Handle> deleted;
    int64_t changed;
    const char* message;
};

core::Entity withWidths(core::Entity e, rt::List<double> widths) {
    core::payloadMut<core::PolylineData>(e).widths = widths;
    return e;
}

core::Entity insertWith(core::Handle h, const char* value, double spacing) {
    core::InsertData in;
    in.blockName = "B"_s;
    in.columnSpacing = spacing;
    core::AttributeRecord a;
    a.tag = "NO"_s;
    a.text.contents = rt::Str(value);
    in.attributes = {a};
    return entity(h, in);
}

core::Entity text(core::Handle h, const char* contents, const char* style) {
    core::TextData t;
    t.contents = rt::Str(contents);
    t.style = rt::Str(style);
    return entity(h, t);
}

TEST(Overkill, TableOfCases) {
    const char* none = "0 duplicate(s) deleted, 0 overlapping object(s) or segment(s) deleted";
    const char* oneDup = "1 duplicate(s) deleted, 0 overlapping object(s) or segment(s) deleted";
    const char* oneOver = "0 duplicate(s) deleted, 1 overlapping object(s) or segment(s) deleted";
    rt::List<geom::Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    rt::List<geom::Point2> squareRev = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    OverkillCase cases[] = {
        {"empty", {}, 1e-6, false, true, false, {}, 0, none},
        {"reversed line", {line(1, 0, 0, 10, 0), line(2, 10, 0, 0, 0)}, 1e-6, false, true, false, {2}, 0, oneDup},
        {"other layer", {line(1, 0, 0, 10, 0), line(2, 10, 0, 0, 0, "A")}, 1e-6, false, false, false, {}, 0, none},
        {"other layer ignored", {line(1, 0, 0, 10, 0), line(2, 10, 0, 0, 0, "A")}, 1e-6, true, false, false, {2}, 0, oneDup},
        {"tolerance 0 apart by 1e-9", {line(1, 0, 0, 10, 0), line(2, 0, 1e-9, 10, 0)}, 0, false, false, false, {}, 0, none},
        {"zero length", {line(1, 0, 0, 5e-7, 0)}, 1e-6, false, true, false, {1}, 0, oneDup},
        {"partial overlap", {line(1, 0, 0, 10, 0), line(2, 5, 0, 20, 0)}, 1e-6, false, true, false, {2}, 1, oneOver},
        {"partial off", {line(1, 0, 0, 10, 0), line(2, 5, 0, 20, 0)}, 1e-6, false, false, false, {}, 0, none},
        {"end to end, end off", {line(1, 0, 0, 10, 0), line(2, 10, 0, 20, 0)}, 1e-6, false, true, false, {}, 0, none},
        {"end to end, end on", {line(1, 0, 0, 10, 0), line(2, 10, 0, 20, 0)}, 1e-6, false, false, true, {2}, 1, oneOver},
        {"inside", {line(1, 0, 0, 10, 0), line(2, 2, 0, 8, 0)}, 1e-6, false, false, false, {2}, 0, oneOver},
        {"arcs partial", {arc(1, 0, 0, 5, 0, deg(90)), arc(2, 0, 0, 5, deg(45), deg(180))}, 1e-6, false, true, false, {2}, 1, oneOver},
        {"arcs inside, end on", {arc(1, 0, 0, 5, 0, deg(90)), arc(2, 0, 0, 5, deg(30), deg(60))}, 1e-6, false, false, true, {2}, 0, oneOver},
        {"arcs overlap, end on", {arc(1, 0, 0, 5, 0, deg(90)), arc(2, 0, 0, 5, deg(60), deg(120))}, 1e-6, false, false, true, {2}, 1, oneOver},
        {"polyline reversed", {polyline(1, square, {}, true), polyline(2, squareRev, {}, true)}, 1e-6, false, true, false, {2}, 0, oneDup},
        {"text style case", {text(1, "A", "Standard"), text(2, "A", "STANDARD")}, 1e-6, false, true, false, {2}, 0, oneDup},
        {"text case", {text(1, "A", "Standard"), text(2, "a", "Standard")}, 1e-6, false, true, false, {}, 0, none},
        {"spline", {entity(1, core::SplineData{}), entity(2, core::SplineData{})}, 1e-6, false, true, false, {}, 0, none},
        // Objects that differ only in what the old key left out are not repeats.
        {"attribute values", {insertWith(1, "1", 0), insertWith(2, "2", 0)}, 1e-6, false, true, false, {}, 0, none},
        {"same attribute values", {insertWith(1, "1", 0), insertWith(2, "1", 0)}, 1e-6, false, true, false, {2}, 0, oneDup},
        {"array spacing", {insertWith(1, "1", 0), insertWith(2, "1", 5)}, 1e-6, false, true, false, {}, 0, none},
        {"vertex widths",
         {withWidths(polyline(1, square, {}, false), {0, 0, 1, 1, 0, 0, 0, 0}),
          withWidths(polyline(2, square, {}, false), {0, 0, 2, 2, 0, 0, 0, 0})},
         1e-6, false, true, false, {}, 0, none},
    };
    for (const OverkillCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditResult r = overkill(core::Drawing{}, c.entities, c.tolerance, c.ignore, c.partial, c.end);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.deleted, c.deleted);
        EXPECT_EQ(r.changed.size(), c.changed);
        EXPECT_EQ(r.count, c.deleted.size());
        EXPECT_EQ(r.message, rt::Str(c.message));
    }
}

TEST(Overkill, MergedGeometry) {
    EditResult r = overkill(core::Drawing{}, {line(1, 0, 0, 10, 0), line(2, 5, 0, 20, 0)}, 1e-6, false, true, false);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_EQ(r.changed[0].handle, 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), (core::LineData{0, 0, 20, 0}));
    // The line that starts lowest along the group keeps its handle and its own direction.
    r = overkill(core::Drawing{}, {line(1, 0, 0, 10, 0), line(2, 8, 0, -5, 0)}, 1e-6, false, true, false);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_EQ(r.changed[0].handle, 2);
    EXPECT_EQ(r.deleted, (rt::List<core::Handle>{1}));
    EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), (core::LineData{10, 0, -5, 0}));

    r = overkill(core::Drawing{}, {arc(1, 0, 0, 5, 0, deg(180)), arc(2, 0, 0, 5, deg(180), deg(360))}, 1e-6, false,
                 false, true);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_EQ(core::payloadOf<core::CircleData>(r.changed[0]), (core::CircleData{0, 0, 5}));

    r = overkill(core::Drawing{}, {arc(1, 0, 0, 5, 0, deg(90)), arc(2, 0, 0, 5, deg(45), deg(180))}, 1e-6, false, true,
                 false);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_NEAR(core::payloadOf<core::ArcData>(r.changed[0]).endAngle, kPi, 1e-12);
}

TEST(Overkill, NotANumberAndHugeInputDoNotCrash) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    rt::List<core::Entity> es = {line(1, nan, 0, 10, 0), line(2, 0, nan, nan, 5), line(3, 1e308, 0, -1e308, 0),
                                 line(4, 1e308, 0, -1e308, 0), arc(5, nan, 0, 1, 0, 1), arc(6, 0, 0, 1e300, 0, 1)};
    EditResult r = overkill(core::Drawing{}, es, 1e-6, false, true, true);
    EXPECT_TRUE(r.ok);
    // The two equal huge lines are one repeat; nothing that is not a number is thrown away.
    EXPECT_EQ(r.deleted, (rt::List<core::Handle>{4}));
}

TEST(Overkill, GridKeyRoundsHalfAwayFromZero) {
    EXPECT_EQ(gridKey(0.5, -0.5, 1.0), "1,-1"_s);
    EXPECT_EQ(gridKey(std::nan(""), 1e300, 1.0), "0,9223372036854775807"_s);
}

} // namespace
} // namespace zed::edit
