// Path queries: distances along a path and back, points and tangents at distances, nearest points,
// the side of a path, and the area of a polyline with bulges.
#include "geom/basics.hpp"
#include "geom/path.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed::geom;
using namespace geomtest;
using zed::core::EntityKind;
namespace core = zed::core;

namespace {

core::EntityPayload polylinePayload(rt::List<Point2> v, rt::List<double> bulges = {}, bool closed = false) {
    return payload(core::PolylineData{v, bulges, closed, 0.0, {}});
}

Path polyline(rt::List<Point2> v, rt::List<double> bulges = {}, bool closed = false) {
    return entityPath(EntityKind::LWPOLYLINE, polylinePayload(v, bulges, closed));
}

core::EntityPayload linePayload(double x0, double y0, double x1, double y1) {
    return payload(core::LineData{x0, y0, x1, y1});
}

TEST(LocateDistance, PlacesAlongAPolyline) {
    // Segments of length 10, 5 and 0.
    const Path p = polyline({{0, 0}, {10, 0}, {10, 5}, {10, 5}});
    struct Case {
        double s;
        PathPlace place;
    };
    const Case cases[] = {
        {-1, {0, 0}}, {0, {0, 0}}, {4, {0, 0.4}}, {10, {1, 0}}, {12.5, {1, 0.5}}, {15, {1, 1}}, {99, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        PathPlace at = locateDistance(p, c.s);
        EXPECT_EQ(at.index, c.place.index);
        EXPECT_DOUBLE_EQ(at.u, c.place.u);
    }
    EXPECT_EQ(locateDistanceOutgoing(p, 15), (PathPlace{2, 0}));
    EXPECT_EQ(locateDistanceOutgoing(p, 10), (PathPlace{1, 0}));
    EXPECT_EQ(locateDistanceOutgoing(p, 12.5), (PathPlace{1, 0.5}));
    EXPECT_EQ(locateDistance(Path{}, 3), (PathPlace{0, 0}));

    // Every segment from index 1 on is empty: the end is on segment 0.
    EXPECT_EQ(locateDistance(polyline({{0, 0}, {10, 0}, {10, 0}, {10, 0}}), 20), (PathPlace{0, 1}));
    // A ray's local parameter is the distance itself, on either side.
    const Path ray = entityPath(EntityKind::RAY, payload(core::RayData{0, 0, 3, 4}));
    EXPECT_EQ(locateDistance(ray, -7), (PathPlace{0, -7}));
}

TEST(DistanceAtParam, RoundTripsWithLocateDistance) {
    core::SplineData sd;
    sd.controlPoints = {{10, 5}, {12, 9}, {15, 2}, {18, 6}, {20, 5}};
    const Path paths[] = {
        polyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {0, 0.7, -0.4}, false),
        entityPath(EntityKind::SPLINE, payload(sd)),
        entityPath(EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 2, 1, 0.4, 0.3, 4.0})),
    };
    for (const Path& p : paths) {
        for (int64_t i = 0; i < p.segments.size(); ++i) {
            const bool last = i + 1 == p.segments.size();
            for (double u : {0.0, 0.1, 0.5, 0.93, 1.0}) {
                if (u == 1.0 && !last) continue; // that place is also the start of the next segment
                SCOPED_TRACE(testing::Message() << "segment " << i << " u " << u);
                const double s = distanceAtParam(p, i, u);
                PathPlace at = locateDistance(p, s);
                EXPECT_EQ(at.index, i);
                EXPECT_NEAR(at.u, u, 1e-9);
            }
        }
    }
}

TEST(DistanceAtParam, RunsOnPastTheEnds) {
    const Path e = entityPath(EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 2, 0, 0.5, 0, kPi}));
    // Minus the length of the quarter of the sweep before the start: the arc from -pi/4 to 0.
    const double before = ellipse({0, 0}, {2, 0}, 0.5, -kPi / 4, kPi / 4).length;
    EXPECT_NEAR(distanceAtParam(e, 0, -0.25), -before, 1e-9);
    const double after = ellipse({0, 0}, {2, 0}, 0.5, kPi, kPi / 2).length;
    EXPECT_NEAR(distanceAtParam(e, 0, 1.5), e.length + after, 1e-9);

    const Path l = polyline({{0, 0}, {10, 0}, {10, 5}});
    EXPECT_DOUBLE_EQ(distanceAtParam(l, 1, 2.0), 20.0);
    EXPECT_DOUBLE_EQ(distanceAtParam(l, 0, -0.5), -5.0);

    core::SplineData sd;
    sd.controlPoints = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
    const Path s = entityPath(EntityKind::SPLINE, payload(sd));
    EXPECT_EQ(distanceAtParam(s, 0, -0.5), 0.0);
    EXPECT_EQ(distanceAtParam(s, 0, 1.5), s.length);

    const Path ray = entityPath(EntityKind::RAY, payload(core::RayData{5, 5, 0, 2}));
    EXPECT_DOUBLE_EQ(distanceAtParam(ray, 0, 7.5), 7.5);
}

TEST(PointAtDistance, BoundsWithTolerance) {
    struct Case {
        EntityKind kind;
        core::EntityPayload payload;
        double s;
        std::optional<Point2> point;
    };
    const core::EntityPayload line = linePayload(0, 0, 10, 0);
    const core::EntityPayload ray = payload(core::RayData{1, 1, 0, 3});
    const core::EntityPayload xline = payload(core::RayData{1, 1, 0, 3});
    const Case cases[] = {
        {EntityKind::LINE, line, 4, Point2{4, 0}},
        {EntityKind::LINE, line, 10 + 1e-12, Point2{10, 0}},
        {EntityKind::LINE, line, 10.1, std::nullopt},
        {EntityKind::LINE, line, -1e-12, Point2{0, 0}},
        {EntityKind::LINE, line, -0.5, std::nullopt},
        {EntityKind::RAY, ray, -1e-12, Point2{1, 1}},
        {EntityKind::RAY, ray, -1, std::nullopt},
        {EntityKind::RAY, ray, 1e6, Point2{1, 1 + 1e6}},
        {EntityKind::XLINE, xline, -4, Point2{1, -3}},
        {EntityKind::CIRCLE, payload(core::CircleData{0, 0, 2}), 2 * kPi, Point2{-2, 0}},
        {EntityKind::TEXT, payload(core::TextData{}), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        std::optional<Point2> p = pointAtDistance(c.kind, c.payload, c.s);
        ASSERT_EQ(p.has_value(), c.point.has_value());
        if (p) {
            EXPECT_NEAR(p->x, c.point->x, 1e-12);
            EXPECT_NEAR(p->y, c.point->y, 1e-12);
        }
    }
}

TEST(TangentAtDistance, OutgoingDirectionAndFallbacks) {
    const core::EntityPayload corner = polylinePayload({{0, 0}, {10, 0}, {10, 5}});
    struct Case {
        EntityKind kind;
        core::EntityPayload payload;
        double s;
        Point2 tangent;
    };
    core::SplineData cusp;
    cusp.controlPoints = {{0, 0}, {0, 0}, {1, 0}, {2, 0}};
    const Case cases[] = {
        {EntityKind::LWPOLYLINE, corner, 5, {1, 0}},
        {EntityKind::LWPOLYLINE, corner, 10, {0, 1}},  // at the vertex: the outgoing segment
        {EntityKind::LWPOLYLINE, corner, 100, {0, 1}}, //
        {EntityKind::LINE, linePayload(2, 2, 2, 2), 0, {1, 0}},
        {EntityKind::CIRCLE, payload(core::CircleData{0, 0, 2}), 0, {0, 1}},
        {EntityKind::ARC, payload(core::ArcData{0, 0, 1, kPi / 2, kPi}), kPi / 2, {0, -1}},
        {EntityKind::RAY, payload(core::RayData{0, 0, 3, 4}), 50, {0.6, 0.8}},
        {EntityKind::SPLINE, payload(cusp), 0, {1, 0}}, // zero derivative at the start: a chord instead
        {EntityKind::HATCH, payload(core::HatchData{}), 0, {1, 0}},
        // A bulge running clockwise turns the direction of travel.
        {EntityKind::LWPOLYLINE, polylinePayload({{0, 0}, {2, 0}}, {-1}), 0, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Point2 t = tangentAtDistance(c.kind, c.payload, c.s);
        EXPECT_NEAR(t.x, c.tangent.x, 1e-9);
        EXPECT_NEAR(t.y, c.tangent.y, 1e-9);
    }
}

TEST(NearestOnSegment, LinesArcsAndCurves) {
    // A point at an arc's centre: the start, at the radius.
    SegmentNearest c = nearestOnSegment(arc({1, 1}, 2, 0.3, 1.0), 1, 1);
    EXPECT_EQ(c.u, 0.0);
    EXPECT_NEAR(c.distance, 2.0, 1e-15);
    // Beyond the end angle of a quarter arc: the end point.
    SegmentNearest e = nearestOnSegment(arc({0, 0}, 1, 0, kPi / 2), -1, 0.2);
    EXPECT_EQ(e.u, 1.0);
    EXPECT_NEAR(e.x, 0.0, 1e-15);
    EXPECT_NEAR(e.y, 1.0, 1e-15);
    // Within the sweep: the radial projection.
    SegmentNearest in = nearestOnSegment(arc({0, 0}, 1, 0, kPi / 2), 3, 3);
    EXPECT_NEAR(in.u, 0.5, 1e-15);
    EXPECT_NEAR(in.distance, std::hypot(3, 3) - 1, 1e-14);

    // Lines clamp to their carrier's range; a ray projects on without limit.
    EXPECT_EQ(nearestOnSegment(line({0, 0}, {10, 0}), 15, 2), (SegmentNearest{1, 10, 0, std::hypot(5, 2)}));
    PathSegment ray = line({0, 0}, {1, 0});
    ray.lineParamMax = 1e300;
    EXPECT_EQ(nearestOnSegment(ray, 15, 2), (SegmentNearest{15, 15, 0, 2}));
    EXPECT_EQ(nearestOnSegment(line({1, 1}, {1, 1}), 4, 5), (SegmentNearest{0, 1, 1, 5}));

    // Ellipse: on the axes and at a general point, where the offset is normal to the curve.
    PathSegment el = ellipse({0, 0}, {2, 0}, 0.5, 0, kTwoPi);
    SegmentNearest ax = nearestOnSegment(el, 3, 0);
    EXPECT_NEAR(ax.distance, 1.0, 1e-12);
    SegmentNearest ay = nearestOnSegment(el, 0, 4);
    EXPECT_NEAR(ay.x, 0.0, 1e-9);
    EXPECT_NEAR(ay.distance, 3.0, 1e-12);
    for (Point2 q : {Point2{2.5, 1.5}, Point2{-1, -2}, Point2{0.3, 0.1}}) {
        SegmentNearest n = nearestOnSegment(el, q.x, q.y);
        Point2 d = segmentDerivative(el, n.u);
        EXPECT_NEAR(((n.x - q.x) * d.x + (n.y - q.y) * d.y) / (std::hypot(d.x, d.y) * n.distance), 0.0, 1e-9);
        // No sampled point is nearer.
        for (int k = 0; k <= 1000; ++k)
            EXPECT_GE(dist(segmentPointAt(el, k / 1000.0), q), n.distance - 1e-12);
    }
}

TEST(NearestOnSegment, PointsAtAnArcsCentreGiveTheStart) {
    // Every point of the arc is equally near to its centre, so the answer is the start at the radius,
    // also for a point a hair off the centre in a direction the arc sweeps through, and for arcs
    // turning either way.
    struct Case {
        PathSegment arc;
        Point2 q;
    } cases[] = {
        {arc({1, 1}, 2, 0.3, 1.0), {1, 1}},
        {arc({1, 1}, 2, 0.3, 1.0), {1 + 1e-12 * std::cos(0.8), 1 + 1e-12 * std::sin(0.8)}},
        {arc({1, 1}, 2, 0.3, 1.0), {1 + 5e-10 * std::cos(0.5), 1 + 5e-10 * std::sin(0.5)}},
        {arc({1, 1}, 2, 0.3, 1.0), {1 + 1e-10 * std::cos(3.0), 1 + 1e-10 * std::sin(3.0)}},
        {arc({-4, 2}, 3, 2.0, -1.5), {-4 + 1e-11 * std::cos(1.0), 2 + 1e-11 * std::sin(1.0)}},
    };
    for (const Case& c : cases) {
        const SegmentNearest n = nearestOnSegment(c.arc, c.q.x, c.q.y);
        EXPECT_EQ(n.u, 0.0) << c.q.x << ", " << c.q.y;
        EXPECT_EQ(n.x, c.arc.start.x);
        EXPECT_EQ(n.y, c.arc.start.y);
        EXPECT_NEAR(n.distance, c.arc.radius, 1e-9);
    }
    // Just beyond 1e-9 from the centre the point has a direction again: the radial projection.
    const SegmentNearest r =
        nearestOnSegment(arc({1, 1}, 2, 0.3, 1.0), 1 + 2e-9 * std::cos(0.8), 1 + 2e-9 * std::sin(0.8));
    EXPECT_NEAR(r.u, 0.5, 1e-6); // the direction of a 2e-9 offset from (1, 1) is only good to about 1e-7
    EXPECT_NEAR(r.distance, 2.0 - 2e-9, 1e-12);
}

TEST(NearestOnPath, BestSegmentAndTies) {
    const Path p = polyline({{0, 0}, {10, 0}, {10, 10}}, {0, 0.5});
    PathNearest n = nearestOnPath(p, 4, 1);
    EXPECT_EQ(n.index, 0);
    EXPECT_DOUBLE_EQ(n.u, 0.4);
    // The shared vertex is as near on both segments: the earlier one wins.
    PathNearest v = nearestOnPath(polyline({{0, 0}, {10, 0}, {10, 10}}), 11, -1);
    EXPECT_EQ(v.index, 0);
    EXPECT_EQ(v.u, 1.0);
    PathNearest none = nearestOnPath(Path{}, 1, 1);
    EXPECT_EQ(none.distance, 1e300);
    PathNearest b = nearestOnPath(p, 20, 5);
    EXPECT_EQ(b.index, 1);
}

TEST(SideOfPath, LeftRightAndCorners) {
    const Path straight = polyline({{0, 0}, {10, 0}});
    EXPECT_EQ(sideOfPath(straight, 5, 1), 1.0);
    EXPECT_EQ(sideOfPath(straight, 5, -1), -1.0);
    EXPECT_EQ(sideOfPath(straight, 5, 0), 1.0);

    // Off the convex corner of a left turn both segments vote for the right side.
    const Path left = polyline({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(sideOfPath(left, 11, -1), -1.0);
    EXPECT_EQ(sideOfPath(left, 9, 1), 1.0);
    // Off the convex corner of a right turn both vote for the left side.
    const Path right = polyline({{0, 0}, {10, 0}, {10, -10}});
    EXPECT_EQ(sideOfPath(right, 10.5, 2), 1.0);
    // A closed square counter-clockwise: outside is right, also at the closing corner.
    const Path square = polyline({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}, true);
    EXPECT_EQ(sideOfPath(square, -1, -1), -1.0);
    EXPECT_EQ(sideOfPath(square, 2, 2), 1.0);
    const Path circle = entityPath(EntityKind::CIRCLE, payload(core::CircleData{0, 0, 1}));
    EXPECT_EQ(sideOfPath(circle, 0.5, 0.1), 1.0);
    EXPECT_EQ(sideOfPath(circle, 2, 2), -1.0);
    EXPECT_EQ(sideOfPath(Path{}, 2, 2), 1.0);
}

TEST(BulgePolygonArea, SquaresAndBulges) {
    const rt::List<Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        rt::List<Point2> vertices;
        rt::List<double> bulges;
        double area;
    };
    const Case cases[] = {
        {square, {}, 1.0},
        {square, {1}, 1.0 + kPi / 8},
        {square, {-1}, 1.0 - kPi / 8},
        {square.reversed(), {}, -1.0},
        {{{0, 0}, {2, 0}}, {1, 1}, kPi},
        {{{3, 3}}, {1}, 0.0},
        {{{0, 0}, {0, 0}, {1, 0}}, {5, 0, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(bulgePolygonArea(c.vertices, c.bulges), c.area, 1e-15);
}

} // namespace
