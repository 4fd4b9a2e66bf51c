#include "edit/join.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

TEST(Join, CollinearLinesSpanTheirGaps) {
    EditResult r = joinEntities(core::Drawing{}, line(1, 0, 0, 10, 0), {line(2, 12, 0, 20, 0), line(3, -5, 0, -1, 0)});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_EQ(r.changed[0].handle, 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), (core::LineData{-5, 0, 20, 0}));
    EXPECT_EQ(r.deleted, (rt::List<core::Handle>{2, 3}));
    EXPECT_EQ(r.message, "2 lines joined to source"_s);
    EXPECT_EQ(joinReport(r, 2), (rt::List<rt::Str>{"2 lines joined to source"_s}));
}

TEST(Join, ArcsOfOneCircle) {
    struct Case {
        double a0, a1, b0, b1;
        bool circle;
        double end;
        const char* message;
    } cases[] = {
        {0, 90, 180, 270, false, 270, "1 arc joined to source"},
        {0, 180, 170, 360, true, 0, "1 arc joined to source; the result is a circle"},
        // Before the source's start: measured counter-clockwise, it reaches round to the start.
        {0, 90, 350, 355, false, 355, "1 arc joined to source"},
        {0, 90, 359, 0, true, 0, "1 arc joined to source; the result is a circle"},
    };
    for (const Case& c : cases) {
        EditResult r = joinEntities(core::Drawing{}, arc(1, 1, 1, 5, deg(c.a0), deg(c.a1)),
                                    {arc(2, 1, 1, 5, deg(c.b0), deg(c.b1))});
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.message, rt::Str(c.message));
        if (c.circle) {
            EXPECT_EQ(core::payloadOf<core::CircleData>(r.changed[0]), (core::CircleData{1, 1, 5}));
        } else {
            EXPECT_NEAR(core::payloadOf<core::ArcData>(r.changed[0]).endAngle, deg(c.end), 1e-9);
        }
    }
}

TEST(Join, OppositeEllipseAxesJoin) {
    core::EllipseData a{0, 0, 10, 0, 0.5, 0, kPi / 2};
    core::EllipseData b{0, 0, -10, 0, 0.5, 0, kPi / 2}; // the quarter from 180° to 270° of the first
    EditResult r = joinEntities(core::Drawing{}, entity(1, a), {entity(2, b)});
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(core::payloadOf<core::EllipseData>(r.changed[0]).endParam, 1.5 * kPi, 1e-12);
    EXPECT_EQ(joinReport(r, 1), (rt::List<rt::Str>{"2 objects joined into 1 ellipse"_s}));
}

TEST(Join, RectangleBecomesClosedPolyline) {
    EditResult r = joinEntities(core::Drawing{}, line(1, 0, 0, 10, 0),
                                {line(2, 0, 5, 0, 0), line(3, 10, 5, 0, 5), line(4, 10, 0, 10, 5)});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.message, "3 objects joined into 1 polyline"_s);
    const auto& p = core::payloadOf<core::PolylineData>(r.changed[0]);
    EXPECT_TRUE(p.closed);
    // 2 and 3 are prepended at the path's start in selection order, 4 closes it at the end.
    EXPECT_EQ(p.vertices, (rt::List<geom::Point2>{{10, 5}, {0, 5}, {0, 0}, {10, 0}}));
    EXPECT_EQ(r.deleted, (rt::List<core::Handle>{2, 3, 4}));
}

TEST(Join, ReversedArcFlipsItsBulge) {
    // Source line ends at (10,0); the arc runs from (20,0) back to (10,0) counter-clockwise about (15,0).
    EditResult r = joinEntities(core::Drawing{}, line(1, 0, 0, 10, 0), {arc(2, 15, 0, 5, 0, kPi)});
    ASSERT_TRUE(r.ok);
    const auto& p = core::payloadOf<core::PolylineData>(r.changed[0]);
    ASSERT_EQ(p.vertices.size(), 3);
    EXPECT_NEAR(p.vertices[2].x, 20, 1e-12);
    ASSERT_EQ(p.bulges.size(), 3);
    EXPECT_EQ(p.bulges[0], 0.0);
    EXPECT_NEAR(p.bulges[1], -1.0, 1e-12); // clockwise half circle
    EXPECT_EQ(p.bulges[2], 0.0);
}

TEST(Join, FailuresAndDiscards) {
    EXPECT_EQ(joinEntities(core::Drawing{}, line(1, 0, 0, 1, 0), {}).message, "Select objects to join."_s);
    EXPECT_EQ(joinEntities(core::Drawing{}, entity(1, core::SplineData{}), {line(2, 0, 0, 1, 0)}).message,
              "Splines can only join splines; not supported yet."_s);
    EXPECT_EQ(joinEntities(core::Drawing{}, entity(1, core::CircleData{0, 0, 1}), {line(2, 0, 0, 1, 0)}).message,
              "Cannot join this object."_s);
    EditResult none = joinEntities(core::Drawing{}, line(1, 0, 0, 1, 0), {line(2, 5, 5, 6, 7)});
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.message, "0 objects joined."_s);
    // Two of three given join; the third lies apart.
    EditResult r = joinEntities(core::Drawing{}, line(1, 0, 0, 1, 0),
                                {line(2, 1, 0, 1, 1), line(3, 1, 1, 0, 1), line(4, 50, 50, 60, 60)});
    EXPECT_EQ(joinReport(r, 3), (rt::List<rt::Str>{"2 objects joined into 1 polyline"_s,
                                                  "1 object discarded from the operation"_s}));
    EXPECT_EQ(joinReport(failedEdit({}), 5), (rt::List<rt::Str>{"5 objects discarded from the operation"_s}));
}

TEST(Join, PassesPickUpPiecesTouchingLaterOnes) {
    // Candidate 2 touches only candidate 3, which is joined after it in the first pass.
    EditResult r = joinToPolyline(core::Drawing{}, line(1, 0, 0, 1, 0), {line(2, 2, 1, 3, 1), line(3, 1, 0, 2, 1)}, 1e-6,
                                  false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.deleted, (rt::List<core::Handle>{3, 2}));
    EXPECT_EQ(core::payloadOf<core::PolylineData>(r.changed[0]).vertices.size(), 4);
}

TEST(Join, BridgingClosesAGapWithAStraightSegment) {
    rt::List<core::Entity> others = {line(2, 1.001, 0, 2, 0)};
    auto bridged = joinToPolyline(core::Drawing{}, line(1, 0, 0, 1, 0), others, 0.01, true);
    EXPECT_EQ(core::payloadOf<core::PolylineData>(bridged.changed[0]).vertices.size(), 4);
    auto moved = joinToPolyline(core::Drawing{}, line(1, 0, 0, 1, 0), others, 0.01, false);
    EXPECT_EQ(core::payloadOf<core::PolylineData>(moved.changed[0]).vertices,
              (rt::List<geom::Point2>{{0, 0}, {1, 0}, {2, 0}}));
}

TEST(Join, NearbyEndsJustOutOfReachAreSteppedPast) {
    // Tolerance 0.01: every end below sits in the same neighbourhood of the source's ends, and
    // the crowd of pieces 0.015 to 0.02 away must neither join nor hide the ones within reach.
    rt::List<core::Entity> others;
    others.push(line(2, 1.02, 0, 2, 0));
    for (int i = 0; i < 30; ++i) others.push(line(100 + i, 1.015, 0, 5, 5 + i));
    others.push(line(3, 1.005, 0, 1.005, 1));
    for (int i = 0; i < 30; ++i) others.push(line(200 + i, -0.015, 0, -5, 5 + i));
    others.push(line(4, -0.004, 0.003, -1, 0));
    EditResult r = joinToPolyline(core::Drawing{}, line(1, 0, 0, 1, 0), others, 0.01, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.deleted, (rt::List<core::Handle>{3, 4}));
    EXPECT_EQ(core::payloadOf<core::PolylineData>(r.changed[0]).vertices,
              (rt::List<geom::Point2>{{-1, 0}, {0, 0}, {1, 0}, {1.005, 1}}));
    EXPECT_EQ(joinReport(r, others.size()), (rt::List<rt::Str>{"2 objects joined into 1 polyline"_s,
                                                              "61 objects discarded from the operation"_s}));
}

TEST(Join, NotANumberAndCoincidentInputEnd) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    EditResult r = joinEntities(core::Drawing{}, line(1, 0, 0, nan, 0), {line(2, nan, 0, 5, 0)});
    EXPECT_FALSE(r.ok);
    // Many pieces on one spot: each joins once, and joining ends.
    rt::List<core::Entity> same;
    for (int i = 0; i < 50; ++i) same.push(line(10 + i, 1, 0, 1, 0));
    r = joinEntities(core::Drawing{}, line(1, 0, 0, 1, 0), same);
    EXPECT_TRUE(r.ok);
}

} // namespace
} // namespace zed::edit
