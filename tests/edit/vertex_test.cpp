#include "edit/vertex.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;
using geom::Point2;

const core::PolylineData& pl(const core::Entity& e) {
    return core::payloadOf<core::PolylineData>(e);
}

core::Entity square(bool closed) {
    return polyline(7, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, closed);
}

TEST(VertexEdit, BreakAtAVertex) {
    EditResult c = breakPolylineAtVertex(square(true), 2);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.count, 1);
    EXPECT_TRUE(c.added.empty());
    EXPECT_EQ(c.changed[0].handle, 7);
    EXPECT_FALSE(pl(c.changed[0]).closed);
    EXPECT_EQ(pl(c.changed[0]).vertices, (rt::List<Point2>{{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}));

    core::Entity open = polyline(7, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}, {0.5, 0.25, 0, 0}, false);
    EditResult o = breakPolylineAtVertex(open, 1);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(pl(o.changed[0]).vertices, (rt::List<Point2>{{0, 0}, {1, 0}}));
    EXPECT_EQ(pl(o.changed[0]).bulges, (rt::List<double>{0.5, 0.0}));
    ASSERT_EQ(o.added.size(), 1);
    EXPECT_EQ(o.added[0].handle, 0);
    EXPECT_EQ(pl(o.added[0]).vertices, (rt::List<Point2>{{1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(pl(o.added[0]).bulges, (rt::List<double>{0.25, 0, 0}));

    // Widths split so that both halves keep the pair of the shared vertex's neighbours.
    core::PolylineData w = pl(open);
    w.widths = {1, 2, 3, 4, 5, 6, 7, 8};
    EditResult ow = breakPolylineAtVertex(entity(7, w), 2);
    EXPECT_EQ(pl(ow.changed[0]).widths, (rt::List<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pl(ow.added[0]).widths, (rt::List<double>{5, 6, 7, 8}));

    struct Fail {
        core::Entity e;
        int64_t i;
        const char* message;
    } fails[] = {
        {line(1, 0, 0, 1, 1), 0, "Object is not a polyline."},
        {square(true), 4, "No such vertex."},
        {square(false), -1, "No such vertex."},
        {square(false), 0, "Cannot break at an end vertex."},
        {square(false), 3, "Cannot break at an end vertex."},
    };
    for (const Fail& f : fails) {
        EditResult r = breakPolylineAtVertex(f.e, f.i);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.message, rt::Str(f.message));
    }
}

TEST(VertexEdit, InsertSplitsArcsOnlyWhenThePointIsOnThem) {
    // A half circle of radius 1 from (0,0) to (2,0), bulge 1, bulging below the chord (centre (1,0)).
    core::Entity half = polyline(7, {{0, 0}, {2, 0}, {3, 0}}, {1, 0, 0}, false);
    const double q = std::tan(std::atan(1.0) / 2); // tan(π/8), each quarter circle
    struct Case {
        Point2 p;
        double b0, b1;
    } cases[] = {
        {{1, -1}, q, q},                                    // midpoint of the arc
        {{1, -1.0005}, q, q},                               // 0.0005 off: within 0.001, still split
        {{1, -1.01}, 0, 0},                                 // 0.01 off: two straight segments
        {{1 - std::sqrt(0.5), -std::sqrt(0.5)}, std::tan(std::atan(1.0) / 4), std::tan(3 * std::atan(1.0) / 4)},
    };
    for (const Case& c : cases) {
        auto r = insertVertex(half, 0, c.p);
        ASSERT_TRUE(r);
        const auto& d = pl(*r);
        ASSERT_EQ(d.vertices.size(), 4);
        EXPECT_EQ(d.vertices[1], c.p);
        ASSERT_EQ(d.bulges.size() == 0 ? 0 : 4, c.b0 == 0 ? 0 : 4);
        if (c.b0 != 0) {
            EXPECT_NEAR(d.bulges[0], c.b0, 1e-12);
            EXPECT_NEAR(d.bulges[1], c.b1, 1e-12);
        }
    }
    // After the last vertex of an open polyline it extends it; of a closed one it lands in the closing side.
    EXPECT_EQ(pl(*insertVertex(square(false), 3, {-1, 2})).vertices,
              (rt::List<Point2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 2}}));
    EXPECT_EQ(pl(*insertVertex(square(true), 3, {0, 0.5})).vertices,
              (rt::List<Point2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}}));
    // Widths: the new vertex starts at the average and ends at the old end width.
    core::PolylineData w = pl(square(false));
    w.widths = {2, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(pl(*insertVertex(entity(7, w), 0, {0.5, 0})).widths, (rt::List<double>{2, 3, 3, 4, 0, 0, 0, 0, 0, 0}));
    w.constantWidth = 1.5;
    EXPECT_EQ(pl(*insertVertex(entity(7, w), 3, {0, 2})).widths,
              (rt::List<double>{2, 4, 0, 0, 0, 0, 0, 0, 1.5, 1.5}));
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(insertVertex(square(false), 4, {0, 0}));
    EXPECT_FALSE(insertVertex(square(false), 0, {nan, 0}));
    EXPECT_FALSE(insertVertex(line(1, 0, 0, 1, 0), 0, {0, 0}));
}

TEST(VertexEdit, MoveWidthsStraightenCloseOpen) {
    EXPECT_EQ(pl(*moveVertex(square(false), 2, {5, 5})).vertices, (rt::List<Point2>{{0, 0}, {1, 0}, {5, 5}, {0, 1}}));
    EXPECT_FALSE(moveVertex(square(false), 4, {5, 5}));

    EXPECT_EQ(pl(*setSegmentWidths(square(true), 3, 1, 2)).widths, (rt::List<double>{0, 0, 0, 0, 0, 0, 1, 2}));
    EXPECT_FALSE(setSegmentWidths(square(false), 3, 1, 2)); // open: only three segments

    core::Entity arcs = polyline(7, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {0.5, 0.5, 0.5, 0.5}, false);
    EXPECT_EQ(pl(*straightenBetween(arcs, 1, 1)).bulges, (rt::List<double>{0.5, 0, 0.5, 0.5}));
    auto s = straightenBetween(arcs, 3, 0);
    EXPECT_EQ(pl(*s).vertices, (rt::List<Point2>{{0, 0}, {3, 0}}));
    EXPECT_EQ(pl(*s).bulges, (rt::List<double>{0, 0.5}));
    EXPECT_FALSE(straightenBetween(arcs, 0, 4));

    core::Entity repeat = polyline(7, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {0, 0, 0.3, 0}, false);
    EXPECT_EQ(pl(*closeOrOpenPolyline(repeat, "C"_s)).vertices, (rt::List<Point2>{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(pl(*closeOrOpenPolyline(repeat, "C"_s)).closed);
    core::Entity closed = polyline(7, {{0, 0}, {1, 0}, {1, 1}}, {0, 0, 0.3}, true);
    auto opened = closeOrOpenPolyline(closed, "O"_s);
    EXPECT_FALSE(pl(*opened).closed);
    EXPECT_EQ(pl(*opened).vertices.size(), 3);
    EXPECT_TRUE(pl(*opened).bulges.empty()); // the closing arc is gone, so nothing is curved
    EXPECT_FALSE(closeOrOpenPolyline(polyline(7, {{0, 0}}, {}, false), "C"_s));
}

TEST(Smoothing, FitBuildsBiarcs) {
    // Collinear vertices stay straight: no joints.
    auto straight = fitPolyline(polyline(7, {{0, 0}, {1, 0}, {2, 0}}, {}, false));
    ASSERT_TRUE(straight);
    EXPECT_EQ(pl(*straight).vertices, (rt::List<Point2>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_TRUE(pl(*straight).bulges.empty());

    // A real corner: v0, joint, v1, joint, v2.
    auto corner = fitPolyline(polyline(7, {{0, 0}, {1, 0}, {1, 1}}, {}, false));
    ASSERT_TRUE(corner);
    EXPECT_EQ(pl(*corner).vertices.size(), 5);
    EXPECT_EQ(pl(*corner).vertices[2], (Point2{1, 0}));

    // The closed unit square: a corner tangent is the diagonal through its neighbours, so each
    // side bows outwards with its joint at (0.5, -(√2 - 1)/2) for the first side.
    auto sq = fitPolyline(square(true));
    ASSERT_TRUE(sq);
    const auto& d = pl(*sq);
    ASSERT_EQ(d.vertices.size(), 8);
    EXPECT_TRUE(d.closed);
    EXPECT_NEAR(d.vertices[1].x, 0.5, 1e-12);
    EXPECT_NEAR(d.vertices[1].y, -(std::sqrt(2.0) - 1) / 2, 1e-12);
    // Symmetry: the two arcs of a side turn the same way by the same amount.
    EXPECT_NEAR(d.bulges[0], d.bulges[1], 1e-12);
    EXPECT_GT(d.bulges[0], 0.0);
    // The tangent at (0,0) points along (1,-1)/√2, so the first arc turns by 45° before the joint.
    EXPECT_NEAR(d.bulges[0], std::tan(std::numbers::pi / 16), 1e-12);

    EXPECT_FALSE(fitPolyline(polyline(7, {{0, 0}, {1, 0}}, {}, false)));
    EXPECT_FALSE(fitPolyline(line(1, 0, 0, 1, 0)));
    // Zero-length segments give straight pieces, not NaN.
    auto dup = fitPolyline(polyline(7, {{0, 0}, {0, 0}, {1, 0}, {1, 1}}, {}, false));
    ASSERT_TRUE(dup);
    for (const Point2& p : pl(*dup).vertices) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    for (double b : pl(*dup).bulges) EXPECT_TRUE(std::isfinite(b));
}

TEST(Smoothing, SplineSamplesEightPerSpan) {
    auto open = splinePolyline(polyline(7, {{0, 0}, {6, 6}, {12, 0}}, {}, false));
    ASSERT_TRUE(open);
    const auto& d = pl(*open);
    EXPECT_EQ(d.vertices.size(), 33);
    EXPECT_EQ(d.vertices[0], (Point2{0, 0}));
    EXPECT_EQ(d.vertices[32], (Point2{12, 0}));
    // Span 0 at u = 0: (v0 + 4·v0 + v1) / 6 with the held first vertex.
    EXPECT_EQ(d.vertices[8], (Point2{1, 1}));
    // Span 1 at u = 0: (v0 + 4·v1 + v2) / 6 = (6, 4).
    EXPECT_EQ(d.vertices[16], (Point2{6, 4}));
    EXPECT_TRUE(d.bulges.empty());

    core::PolylineData c = pl(square(true));
    c.constantWidth = 0.5;
    c.widths = {1, 1, 1, 1, 1, 1, 1, 1};
    auto closed = splinePolyline(entity(7, c));
    ASSERT_TRUE(closed);
    EXPECT_EQ(pl(*closed).vertices.size(), 32);
    EXPECT_TRUE(pl(*closed).closed);
    EXPECT_EQ(pl(*closed).constantWidth, 0.5);
    EXPECT_TRUE(pl(*closed).widths.empty());
    // Span 0 at u = 0 of the closed square: (v3 + 4·v0 + v1) / 6 = (1/6, 1/6).
    EXPECT_NEAR(pl(*closed).vertices[0].x, 1.0 / 6, 1e-15);
    EXPECT_NEAR(pl(*closed).vertices[0].y, 1.0 / 6, 1e-15);

    // All vertices on one spot: one point kept.
    auto same = splinePolyline(polyline(7, {{2, 2}, {2, 2}, {2, 2}}, {}, false));
    ASSERT_TRUE(same);
    EXPECT_EQ(pl(*same).vertices, (rt::List<Point2>{{2, 2}}));

    struct Control {
        bool closed;
        int64_t k;
        Point2 expected;
    } controls[] = {{true, -1, {0, 1}}, {true, 5, {1, 0}}, {false, -2, {0, 0}}, {false, 9, {0, 1}}};
    rt::List<Point2> v = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Control& c2 : controls) EXPECT_EQ(splineControlPoint(c2.closed, 4, v, c2.k), c2.expected);
}

} // namespace
} // namespace zed::edit
