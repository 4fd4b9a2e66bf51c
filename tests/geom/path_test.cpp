// Entity paths and flattening: the path each curve kind yields, and point lists within their tolerance.
#include "geom/basics.hpp"
#include "geom/path.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zed::geom;
using namespace geomtest;
using zed::core::EntityKind;
namespace core = zed::core;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Path polyline(rt::List<Point2> vertices, rt::List<double> bulges = {}, bool closed = false,
              rt::List<double> widths = {}) {
    return entityPath(EntityKind::LWPOLYLINE,
                      payload(core::PolylineData{vertices, bulges, closed, 0.0, widths}));
}

Path arcEntity(double start, double end, double r = 2.0) {
    return entityPath(EntityKind::ARC, payload(core::ArcData{1, 1, r, start, end}));
}

Path ellipseEntity(double start, double end) {
    return entityPath(EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 2, 0, 0.5, start, end}));
}

core::SplineData splineData(rt::List<Point2> cps, rt::List<double> knots) {
    core::SplineData d;
    d.controlPoints = cps;
    d.knots = knots;
    return d;
}

// The largest distance from the curve, sampled densely, to the polyline.
double deviation(const Path& path, const rt::List<Point2>& poly, int samplesPerSegment = 400) {
    double worst = 0.0;
    for (const PathSegment& s : path.segments) {
        for (int i = 0; i <= samplesPerSegment; ++i) {
            Point2 p = segmentPointAt(s, static_cast<double>(i) / samplesPerSegment);
            double best = 1e300;
            const int64_t n = poly.size();
            for (int64_t k = 0; k < n; ++k) {
                Point2 a = poly[k], b = poly[(k + 1) % n];
                double cx = b.x - a.x, cy = b.y - a.y, l2 = cx * cx + cy * cy;
                double t = l2 > 0 ? std::clamp(((p.x - a.x) * cx + (p.y - a.y) * cy) / l2, 0.0, 1.0) : 0.0;
                best = std::min(best, std::hypot(p.x - a.x - t * cx, p.y - a.y - t * cy));
            }
            worst = std::max(worst, best);
        }
    }
    return worst;
}

TEST(EntityPath, LineRayAndConstructionLine) {
    Path l = entityPath(EntityKind::LINE, payload(core::LineData{1, 1, 4, 5}));
    EXPECT_EQ(l.shape, PathShape::Line);
    EXPECT_EQ(l.extent, PathExtent::Bounded);
    EXPECT_FALSE(l.closed);
    ASSERT_EQ(l.segments.size(), 1);
    EXPECT_EQ(l.length, 5.0);
    EXPECT_EQ((Box{l.minX, l.minY, l.maxX, l.maxY}), (Box{1, 1, 4, 5}));

    Path r = entityPath(EntityKind::RAY, payload(core::RayData{1, 2, 3, 4}));
    EXPECT_EQ(r.shape, PathShape::Ray);
    EXPECT_EQ(r.extent, PathExtent::UnboundedEnd);
    EXPECT_EQ(r.length, 0.0);
    EXPECT_EQ(r.segments[0].end, (Point2{1.6, 2.8}));
    EXPECT_EQ(r.segments[0].lineParamMin, 0.0);
    EXPECT_EQ(r.segments[0].lineParamMax, 1e300);
    EXPECT_NEAR(r.maxX, 1 + 0.6e15, 1.0);

    Path z = entityPath(EntityKind::RAY, payload(core::RayData{1, 2, 0, 0}));
    EXPECT_EQ(z.extent, PathExtent::UnboundedEnd);
    EXPECT_EQ(z.segments[0].start, z.segments[0].end);

    Path x = entityPath(EntityKind::XLINE, payload(core::RayData{0, 0, 0, -2}));
    EXPECT_EQ(x.shape, PathShape::ConstructionLine);
    EXPECT_EQ(x.extent, PathExtent::UnboundedBoth);
    EXPECT_EQ(x.segments[0].lineParamMin, -1e300);
    EXPECT_EQ(x.minY, -1e15);
    EXPECT_EQ(x.maxY, 1e15);
}

TEST(EntityPath, CircleAndArcSweeps) {
    Path c = entityPath(EntityKind::CIRCLE, payload(core::CircleData{1, 2, 3}));
    EXPECT_EQ(c.shape, PathShape::Circle);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.segments[0].paramSpan, kTwoPi);
    EXPECT_EQ(c.segments[0].start, (Point2{4, 2}));
    EXPECT_DOUBLE_EQ(c.length, 6 * kPi);
    EXPECT_EQ((Box{c.minX, c.minY, c.maxX, c.maxY}), (Box{-2, -1, 4, 5}));

    const double d = kPi / 180;
    struct Case {
        double start, end, sweep;
    };
    const Case cases[] = {
        {1.0, 1.0, kTwoPi},  {350 * d, 10 * d, 20 * d}, {0, -kPi / 2, 1.5 * kPi},     {0, 5 * kPi, kPi},
        {0, kTwoPi, kTwoPi}, {0, 1e-13, kTwoPi},        {-kPi / 4, kPi / 4, kPi / 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.end);
        Path a = arcEntity(k.start, k.end);
        EXPECT_EQ(a.shape, PathShape::Arc);
        EXPECT_FALSE(a.closed);
        EXPECT_EQ(a.segments[0].paramStart, k.start);
        EXPECT_NEAR(a.segments[0].paramSpan, k.sweep, 1e-12);
        EXPECT_NEAR(a.length, 2 * k.sweep, 1e-12);
        EXPECT_NEAR(a.segments[0].end.x, 1 + 2 * std::cos(k.start + k.sweep), 1e-12);
    }
}

TEST(EntityPath, EllipseSweepsAndTables) {
    struct Case {
        double start, end, sweep;
        bool closed;
        int64_t table;
    };
    const Case cases[] = {
        {0, kTwoPi, kTwoPi, true, 65},         {1.0, 1.0, kTwoPi, true, 65},
        {0, kTwoPi + 1e-10, kTwoPi, true, 65}, {0, kPi, kPi, false, 33},
        {0, -kPi / 2, 1.5 * kPi, false, 49},   {0.5, 0.5 + 1e-13, kTwoPi, true, 65},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.end);
        Path e = ellipseEntity(k.start, k.end);
        EXPECT_EQ(e.shape, PathShape::Ellipse);
        EXPECT_EQ(e.closed, k.closed);
        EXPECT_NEAR(e.segments[0].paramSpan, k.sweep, 1e-12);
        EXPECT_EQ(e.segments[0].lengthTable.size(), k.table);
        EXPECT_EQ(e.length, e.segments[0].length);
    }
    EXPECT_NEAR(ellipseEntity(0, kTwoPi).length, 9.688448220547675, 1e-9);
}

TEST(EntityPath, PolylineSegmentsAndBulges) {
    Path none = polyline({});
    EXPECT_EQ(none.shape, PathShape::Polyline);
    EXPECT_EQ(none.extent, PathExtent::Bounded);
    EXPECT_TRUE(none.segments.empty());
    EXPECT_EQ(none.length, 0.0);
    EXPECT_EQ(none.minX, 1e300);

    Path one = polyline({{2, 3}}, {}, true);
    ASSERT_EQ(one.segments.size(), 1);
    EXPECT_EQ(one.length, 0.0);
    EXPECT_FALSE(one.closed);
    EXPECT_EQ(one.minX, 2.0);

    const rt::List<Point2> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    Path closed = polyline(square, {0, 0, 0, 1}, true);
    ASSERT_EQ(closed.segments.size(), 4);
    EXPECT_TRUE(closed.closed);
    const PathSegment& last = closed.segments[3];
    EXPECT_EQ(last.kind, SegmentKind::Arc);
    EXPECT_EQ(last.start, (Point2{0, 2}));
    EXPECT_EQ(last.end, (Point2{0, 0}));
    EXPECT_EQ(last.sourceIndex, 3);
    EXPECT_DOUBLE_EQ(closed.length, 6 + kPi);

    Path open = polyline(square, {0, 0, 0, 1});
    ASSERT_EQ(open.segments.size(), 3);
    EXPECT_DOUBLE_EQ(open.length, 6.0);

    struct BulgeCase {
        double bulge;
        double paramStart, paramSpan;
    };
    for (BulgeCase b : {BulgeCase{1, kPi, kPi}, {-1, kPi, -kPi}}) {
        Path p = polyline({{0, 0}, {2, 0}}, {b.bulge});
        const PathSegment& s = p.segments[0];
        EXPECT_EQ(s.kind, SegmentKind::Arc);
        EXPECT_NEAR(s.center.x, 1.0, 1e-15);
        EXPECT_NEAR(s.center.y, 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(s.radius, 1.0);
        EXPECT_DOUBLE_EQ(s.paramStart, b.paramStart);
        EXPECT_DOUBLE_EQ(s.paramSpan, b.paramSpan);
        EXPECT_DOUBLE_EQ(p.length, kPi);
        // The counter-clockwise half circle runs below the chord, the clockwise one above.
        EXPECT_NEAR(b.bulge > 0 ? p.minY : p.maxY, b.bulge > 0 ? -1.0 : 1.0, 1e-15);
    }
    // A quarter-circle bulge: tan(pi/8).
    Path q = polyline({{1, 0}, {0, 1}}, {std::tan(kPi / 8)});
    EXPECT_NEAR(q.segments[0].radius, 1.0, 1e-15);
    EXPECT_NEAR(q.segments[0].center.x, 0.0, 1e-15);
    EXPECT_NEAR(q.segments[0].center.y, 0.0, 1e-15);

    EXPECT_EQ(polyline({{0, 0}, {2, 0}}, {1e-13}).segments[0].kind, SegmentKind::Line);
    EXPECT_EQ(polyline({{0, 0}, {0, 0}}, {1}).segments[0].kind, SegmentKind::Line);
    EXPECT_EQ(polyline({{0, 0}, {2, 0}}, {kNaN}).segments[0].kind, SegmentKind::Line);
}

TEST(EntityPath, PolylineWidths) {
    Path w = polyline({{0, 0}, {1, 0}, {2, 0}}, {}, false, {1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(w.hasVertexWidths);
    EXPECT_EQ(w.segments[1].startWidth, 3.0);
    EXPECT_EQ(w.segments[1].endWidth, 4.0);
    Path few = polyline({{0, 0}, {1, 0}, {2, 0}}, {}, false, {1, 2, 3, 4});
    EXPECT_FALSE(few.hasVertexWidths);
    EXPECT_EQ(few.segments[1].startWidth, 0.0);
}

TEST(EntityPath, SplineSpansAndTheirJoints) {
    Path twoSpans = entityPath(EntityKind::SPLINE,
                               payload(splineData({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}},
                                                  {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2})));
    EXPECT_EQ(twoSpans.shape, PathShape::Spline);
    EXPECT_TRUE(twoSpans.hasSpline);
    ASSERT_EQ(twoSpans.segments.size(), 2);
    EXPECT_EQ(twoSpans.segments[1].paramStart, 1.0);
    EXPECT_EQ(twoSpans.segments[0].end, (Point2{3, 0}));

    core::SplineData threeData =
        splineData({{0, 0}, {1, 3}, {2, -2}, {3, 4}, {5, 0}, {6, 1}}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    threeData.periodic = true;
    threeData.closed = true;
    Path three = entityPath(EntityKind::SPLINE, payload(threeData));
    ASSERT_EQ(three.segments.size(), 3);
    EXPECT_TRUE(three.splinePeriodic);
    EXPECT_TRUE(three.closed);
    EXPECT_EQ(three.spline.knots, threeData.knots);
    for (int i = 0; i + 1 < 3; ++i)
        EXPECT_EQ(three.segments[i].end, three.segments[i + 1].start);
    double sum = 0;
    for (const PathSegment& s : three.segments)
        sum += s.length;
    EXPECT_DOUBLE_EQ(three.length, sum);

    // A straight cubic measures its chord.
    Path straight =
        entityPath(EntityKind::SPLINE, payload(splineData({{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}}, {})));
    EXPECT_NEAR(straight.length, std::hypot(4, 8), 1e-9);

    Path unusable = entityPath(EntityKind::SPLINE, payload(splineData({{1, 1}}, {})));
    EXPECT_EQ(unusable.extent, PathExtent::None);
    EXPECT_EQ(unusable.shape, PathShape::Spline);
    EXPECT_TRUE(unusable.segments.empty());
}

TEST(EntityPath, KindsWithoutGeometry) {
    struct Case {
        EntityKind kind;
        core::EntityPayload payload;
    };
    const Case cases[] = {
        {EntityKind::TEXT, payload(core::TextData{})},
        {EntityKind::INSERT, payload(core::InsertData{})},
        {EntityKind::HATCH, payload(core::HatchData{})},
        {EntityKind::DIMENSION, payload(core::DimensionData{})},
        {EntityKind::POINT, payload(core::PointData{})},
        // A kind whose payload is of another type has no geometry either.
        {EntityKind::LINE, payload(core::CircleData{0, 0, 1})},
    };
    for (const Case& c : cases) {
        Path p = entityPath(c.kind, c.payload);
        EXPECT_EQ(p.extent, PathExtent::None);
        EXPECT_TRUE(p.segments.empty());
        EXPECT_EQ(p.minX, 1e300);
        EXPECT_EQ(p.maxY, -1e300);
        EXPECT_TRUE(flattenEntity(c.kind, c.payload, 0.0).empty());
    }
    EXPECT_EQ(entityPath(EntityKind::TEXT, payload(core::TextData{})).shape, PathShape::None);
}

TEST(ArcPieceCount, SharedRule) {
    struct Case {
        double r, sweep, tol;
        int64_t pieces;
    };
    const Case cases[] = {
        {10, kTwoPi, 0, 71},                           // automatic tolerance 0.01
        {10, kTwoPi, 0.01, 71},                        //
        {0.005, kTwoPi, 0.01, 4},                      // radius within the tolerance: quarter turns
        {0.005, kPi / 3, 0.01, 1},                     //
        {1e-301, kTwoPi, 0, 1},                        //
        {1, kTwoPi, 1e-20, 100000}, {1, -kPi, 0.1, 4}, // acos(0.9) = 0.451: pi / 0.902 = 3.48
        {kNaN, kTwoPi, 0, 1},       {1, 1e300, 0.1, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(arcPieceCount(c.r, c.sweep, c.tol), c.pieces);
    }
}

TEST(Flatten, CirclesWithinTheirTolerance) {
    auto circle = [](double r) { return payload(core::CircleData{3, -4, r}); };
    rt::List<rt::List<Point2>> out = flattenEntity(EntityKind::CIRCLE, circle(10), 0.0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].size(), 71);
    EXPECT_LE(deviation(entityPath(EntityKind::CIRCLE, circle(10)), out[0]), 0.01 + 1e-12);
    EXPECT_EQ(flattenEntity(EntityKind::CIRCLE, circle(0.005), 0.01)[0].size(), 4);
}

TEST(Flatten, EllipseParams) {
    PathSegment quarter = ellipse({0, 0}, {2, 0}, 0.5, 0, kPi / 2);
    EXPECT_EQ(flattenParams(quarter, 1e-20).size(), 100001);
    PathSegment full = ellipse({0, 0}, {2, 0}, 0.5, 0, kTwoPi);
    rt::List<double> coarse = flattenParams(full, 1e6);
    EXPECT_EQ(coarse.size(), 9);
    EXPECT_EQ(coarse[0], 0.0);
    EXPECT_EQ(coarse.back(), 1.0);

    Path e = entityPath(EntityKind::ELLIPSE, payload(core::EllipseData{1, 1, 3, 1, 0.3, 0.2, 5.0}));
    for (double tol : {0.1, 0.01, 0.0}) {
        SCOPED_TRACE(tol);
        rt::List<Point2> pts =
            flattenEntity(EntityKind::ELLIPSE, payload(core::EllipseData{1, 1, 3, 1, 0.3, 0.2, 5.0}), tol)[0];
        const double e0 = tol > 0 ? tol : 0.001 * std::hypot(3, 1);
        // An open arc: measured against the open polyline (no closing edge).
        double worst = 0;
        for (int i = 0; i <= 2000; ++i) {
            Point2 p = segmentPointAt(e.segments[0], i / 2000.0);
            double best = 1e300;
            for (int64_t k = 0; k + 1 < pts.size(); ++k) {
                Point2 a = pts[k], b = pts[k + 1];
                double cx = b.x - a.x, cy = b.y - a.y, l2 = cx * cx + cy * cy;
                double t = std::clamp(((p.x - a.x) * cx + (p.y - a.y) * cy) / l2, 0.0, 1.0);
                best = std::min(best, std::hypot(p.x - a.x - t * cx, p.y - a.y - t * cy));
            }
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, e0 * 1.0001);
        EXPECT_EQ(pts[0], e.segments[0].start);
        EXPECT_EQ(pts.back(), e.segments[0].end);
    }
}

TEST(Flatten, SplinesAdaptToTheirCurvature) {
    // Collinear control points: each quarter of each knot interval is accepted at once.
    core::SplineData straight =
        splineData({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, {0, 0, 0, 0, 1, 2, 2, 2, 2});
    Path sp = entityPath(EntityKind::SPLINE, payload(straight));
    ASSERT_EQ(sp.segments.size(), 2);
    EXPECT_EQ(flattenParams(sp.segments[0], 0.0), (rt::List<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(flattenEntity(EntityKind::SPLINE, payload(straight), 0.0)[0].size(), 9);

    core::SplineData wavy =
        splineData({{0, 0}, {1, 3}, {2, -2}, {3, 4}, {5, 0}, {6, 1}}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    Path wp = entityPath(EntityKind::SPLINE, payload(wavy));
    for (double tol : {0.05, 1e-3, 1e-5}) {
        SCOPED_TRACE(tol);
        rt::List<Point2> pts = flattenEntity(EntityKind::SPLINE, payload(wavy), tol)[0];
        double worst = 0;
        for (const PathSegment& s : wp.segments) {
            for (int i = 0; i <= 500; ++i) {
                Point2 p = segmentPointAt(s, i / 500.0);
                double best = 1e300;
                for (int64_t k = 0; k + 1 < pts.size(); ++k) {
                    Point2 a = pts[k], b = pts[k + 1];
                    double cx = b.x - a.x, cy = b.y - a.y, l2 = cx * cx + cy * cy;
                    double t =
                        l2 > 0 ? std::clamp(((p.x - a.x) * cx + (p.y - a.y) * cy) / l2, 0.0, 1.0) : 0.0;
                    best = std::min(best, std::hypot(p.x - a.x - t * cx, p.y - a.y - t * cy));
                }
                worst = std::max(worst, best);
            }
        }
        EXPECT_LE(worst, tol * 1.05);
        rt::List<double> params = flattenParams(wp.segments[1], tol);
        for (int64_t i = 1; i < params.size(); ++i)
            EXPECT_LT(params[i - 1], params[i]);
    }
}

TEST(Flatten, UnboundedLinesAreCut) {
    rt::List<Point2> ray = flattenEntity(EntityKind::RAY, payload(core::RayData{1, 2, 0, 5}), 0.0)[0];
    EXPECT_EQ(ray, (rt::List<Point2>{{1, 2}, {1, 2 + 1e6}}));
    rt::List<Point2> xline = flattenEntity(EntityKind::XLINE, payload(core::RayData{1, 2, 3, 0}), 0.0)[0];
    EXPECT_EQ(xline, (rt::List<Point2>{{1 - 5e5, 2}, {1 + 5e5, 2}}));

    Path backwards;
    PathSegment s = line({0, 0}, {0, 1});
    s.lineParamMin = -1e300;
    backwards.segments.push(s);
    backwards = finishPath(backwards);
    EXPECT_EQ(flattenPath(backwards, 0.0), (rt::List<Point2>{{0, 1 - 1e6}, {0, 1}}));
}

TEST(Flatten, PolylinesKeepTheirVertices) {
    const rt::List<Point2> v = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    auto pl = [&](bool closed) { return payload(core::PolylineData{v, {}, closed, 0.0, {}}); };
    EXPECT_EQ(flattenEntity(EntityKind::LWPOLYLINE, pl(false), 0.0)[0], v);
    EXPECT_EQ(flattenEntity(EntityKind::LWPOLYLINE, pl(true), 0.0)[0], v);
    // A closed polyline whose last vertex repeats the first has an empty closing segment; only the
    // one point that closes the loop is dropped, the user's repeated vertex stays.
    rt::List<Point2> repeated = v + rt::List<Point2>{{0, 0}};
    EXPECT_EQ(flattenEntity(EntityKind::LWPOLYLINE, payload(core::PolylineData{repeated, {}, true, 0.0, {}}),
                            0.0)[0],
              repeated);

    // Bulged edges within tolerance, vertices kept exactly.
    const rt::List<double> bulges = {0.5, 0, -0.3, 1};
    Path p = polyline(v, bulges, true);
    rt::List<Point2> pts = flattenEntity(EntityKind::LWPOLYLINE,
                                         payload(core::PolylineData{v, bulges, true, 0.0, {}}), 0.001)[0];
    EXPECT_LE(deviation(p, pts), 0.001 * 1.0001);
    for (const Point2& vertex : v)
        EXPECT_TRUE(pts.contains(vertex));
}

TEST(FlattenBulgePolyline, EdgesVerticesAndTheClosingEdge) {
    EXPECT_EQ(flattenBulgePolyline({{1, 1}}, {5}, true, 0.0), (rt::List<Point2>{{1, 1}}));
    EXPECT_EQ(flattenBulgePolyline({{0, 0}, {1, 0}}, {0.01}, false, 1.0), (rt::List<Point2>{{0, 0}, {1, 0}}));

    // A half circle: n pieces by the arc rule, the interior points on the circle.
    rt::List<Point2> half = flattenBulgePolyline({{0, 0}, {2, 0}}, {1}, false, 0.01);
    EXPECT_EQ(half.size(), arcPieceCount(1.0, kPi, 0.01) + 1);
    EXPECT_EQ(half.front(), (Point2{0, 0}));
    EXPECT_EQ(half.back(), (Point2{2, 0}));
    for (const Point2& p : half)
        EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1.0, 1e-15);
    for (int64_t i = 1; i + 1 < half.size(); ++i)
        EXPECT_LT(half[i].y, 0.0);

    // Closed: the closing edge's interior points come last and the first vertex is not repeated.
    rt::List<Point2> closed = flattenBulgePolyline({{0, 0}, {2, 0}}, {0, 1}, true, 0.01);
    EXPECT_EQ(closed.size(), arcPieceCount(1.0, kPi, 0.01) + 1);
    EXPECT_EQ(closed[1], (Point2{2, 0}));
    EXPECT_GT(closed.back().y, 0.0);
}

} // namespace
