#include "edit/pedit.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

EditResult fillet(const core::Entity& pl, Point2 p1, Point2 p2, double radius, bool trim = true) {
    const auto& p = core::payloadOf<core::PolylineData>(pl);
    return filletPolylineSegments(pl, p.vertices, p.bulges, p.closed, p1, p2, radius, trim, false, 0, 0, 0, 0, false);
}

TEST(PolylineFillet, CornerArcInserted) {
    core::Entity pl = polyline(4, {{0, 0}, {10, 0}, {10, 10}}, {}, false);
    EditResult r = fillet(pl, {5, 0}, {10, 5}, 2);
    ASSERT_TRUE(r.ok) << r.message.view();
    const auto& p = core::payloadOf<core::PolylineData>(r.changed[0]);
    ASSERT_EQ(p.vertices.size(), 4);
    EXPECT_EQ(p.vertices[0], (Point2{0, 0}));
    EXPECT_NEAR(p.vertices[1].x, 8, 1e-9);
    EXPECT_NEAR(p.vertices[2].x, 10, 1e-9);
    EXPECT_NEAR(p.vertices[2].y, 2, 1e-9);
    EXPECT_EQ(p.vertices[3], (Point2{10, 10}));
    ASSERT_EQ(p.bulges.size(), 4);
    EXPECT_EQ(p.bulges[0], 0);
    EXPECT_NEAR(p.bulges[1], std::tan(kPi / 8), 1e-9);
    EXPECT_EQ(p.bulges[2], 0);

    // Filleted again with radius 3, picking the straight segments: the old arc is replaced.
    EditResult again = fillet(r.changed[0], {4, 0}, {10, 6}, 3);
    ASSERT_TRUE(again.ok) << again.message.view();
    const auto& q = core::payloadOf<core::PolylineData>(again.changed[0]);
    ASSERT_EQ(q.vertices.size(), 4);
    EXPECT_NEAR(q.vertices[1].x, 7, 1e-9);
    EXPECT_NEAR(q.vertices[2].y, 3, 1e-9);
}

TEST(PolylineFillet, ClosedSquareLastAndFirstSegments) {
    core::Entity sq = polyline(4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, true);
    EditResult r = fillet(sq, {0, 5}, {5, 0}, 0);
    ASSERT_TRUE(r.ok) << r.message.view();
    const auto& p = core::payloadOf<core::PolylineData>(r.changed[0]);
    // Vertex 0 is dropped and the corner written after the old last vertex.
    EXPECT_EQ(p.vertices, (rt::List<Point2>{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_TRUE(p.closed);
}

TEST(PolylineFillet, FailuresAndNoTrim) {
    core::Entity pl = polyline(4, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {30, 20}}, {}, false);
    EXPECT_EQ(fillet(pl, {5, 0}, {6, 0}, 1).message, "Pick two different segments."_s);
    EXPECT_EQ(fillet(pl, {5, 0}, {20, 15}, 1).message, "Cannot fillet segments that are not adjacent."_s);
    EditResult none = fillet(pl, {5, 0}, {10, 5}, 0, false);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.added.empty() && none.changed.empty());
    EditResult arcAdded = fillet(pl, {5, 0}, {10, 5}, 2, false);
    ASSERT_EQ(arcAdded.added.size(), 1);
    EXPECT_EQ(arcAdded.added[0].kind(), core::EntityKind::ARC);
    EXPECT_EQ(arcAdded.added[0].handle, 0);
    const auto& p = core::payloadOf<core::PolylineData>(pl);
    EditResult ch = filletPolylineSegments(pl, p.vertices, p.bulges, false, {5, 0}, {10, 5}, 0, false, true, 2, 3, 0, 0, false);
    ASSERT_EQ(ch.added.size(), 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(ch.added[0]), (core::LineData{8, 0, 10, 3}));
}

TEST(PolylineSegments, NearestAndCut) {
    rt::List<Point2> vs = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(nearestSegment(vs, {}, false, {10, 0}), 0); // a tie keeps the lower index
    EXPECT_EQ(nearestSegment(vs, {}, false, {9, 5}), 1);
    EXPECT_EQ(nearestSegment(vs, {1e-13, 0}, false, {5, 0}), 0);
    EXPECT_FALSE(segmentCurve({{0, 0}, {0, 0}}, {}, 0).has_value());
    EXPECT_EQ(segmentCurve(vs, {1e-13}, 0)->kind, FilletKind::Line);
}

} // namespace
} // namespace zed::edit
