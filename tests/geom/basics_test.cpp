// Single path segments: points and derivatives, arc parameters, lengths and arc-length tables,
// parameters at distances, boxes, and finishing a path.
#include "geom/basics.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zed::geom;
using namespace geomtest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

PathSegment splineSpan(rt::List<Point2> cps, rt::List<double> knots, int64_t degree, double start,
                       double span) {
    PathSegment s;
    s.kind = SegmentKind::Spline;
    s.spline.degree = degree;
    s.spline.controlPoints = cps;
    s.spline.knots = knots;
    for (int64_t i = 0; i < cps.size(); ++i)
        s.spline.weights.push(1.0);
    s.paramStart = start;
    s.paramSpan = span;
    s.start = segmentPointAt(s, 0.0);
    s.end = segmentPointAt(s, 1.0);
    return measureSegment(s);
}

struct PointCase {
    const char* name;
    PathSegment seg;
    double u;
    Point2 point;
    Point2 derivative;
};

TEST(SegmentPoint, PointAndDerivativeMatchTheClosedForms) {
    const double h = std::sqrt(2.0) / 2.0;
    const PointCase cases[] = {
        {"line inside", line({1, 2}, {5, 5}), 0.25, {2, 2.75}, {4, 3}},
        {"line beyond its end", line({1, 2}, {5, 5}), 1.5, {7, 6.5}, {4, 3}},
        {"ccw arc", arc({1, 1}, 2, 0, kPi / 2), 0.5, {1 + 2 * h, 1 + 2 * h}, {-kPi * h, kPi * h}},
        {"cw arc", arc({1, 1}, 2, 0, -kPi), 0.5, {1, -1}, {-2 * kPi, 0}},
        {"ellipse on the x axis", ellipse({0, 0}, {2, 0}, 0.5, 0, kTwoPi), 0.25, {0, 1}, {-4 * kPi, 0}},
        {"ellipse with a vertical major axis",
         ellipse({0, 0}, {0, 3}, 1.0 / 3.0, 0, kPi),
         0.5,
         {-1, 0},
         {0, -3 * kPi}},
        {"bezier spline",
         splineSpan({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3, 0, 1),
         0.5,
         {2, 1.5},
         {4.5, 0}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        Point2 p = segmentPointAt(c.seg, c.u);
        EXPECT_NEAR(p.x, c.point.x, 1e-12);
        EXPECT_NEAR(p.y, c.point.y, 1e-12);
        Point2 d = segmentDerivative(c.seg, c.u);
        EXPECT_NEAR(d.x, c.derivative.x, 1e-12);
        EXPECT_NEAR(d.y, c.derivative.y, 1e-12);
    }
}

TEST(SegmentPoint, ZeroLengthLineHasZeroDerivativeAndParameterZero) {
    PathSegment s = measureSegment(line({3, 4}, {3, 4}));
    EXPECT_EQ(s.length, 0.0);
    EXPECT_EQ(segmentDerivative(s, 0.3), (Point2{0, 0}));
    EXPECT_EQ(segmentParamAtDistance(s, 5.0), 0.0);
}

struct AngleCase {
    const char* name;
    double start, span, angle;
    bool extendStart, extendEnd;
    double expected;
};

TEST(ArcParamOfAngle, InsideOutsideAndTheReachRule) {
    const AngleCase cases[] = {
        {"inside", 0, kPi / 2, kPi / 4, false, false, 0.5},
        {"inside after whole turns", 0, kPi / 2, -kTwoPi + kPi / 4, false, false, 0.5},
        {"nearer the end", 0, kPi / 2, kPi, false, false, 2.0},
        {"nearer the start", 0, kPi / 2, 1.5 * kPi, false, false, -1.0},
        {"only extendEnd goes past the end", 0, kPi / 2, 1.5 * kPi, false, true, 3.0},
        {"only extendStart goes before the start", 0, kPi / 2, kPi, true, false, -2.0},
        {"both flags fall back to the nearer end", 0, kPi / 2, 1.5 * kPi, true, true, -1.0},
        {"a tie goes past the end", 0, kPi, 1.5 * kPi, false, false, 1.5},
        {"clockwise inside", 0, -kPi / 2, -kPi / 4, false, false, 0.5},
        {"clockwise outside", kPi, -kPi / 2, kPi / 4, false, false, 1.5},
        {"no sweep", 1.0, 0.0, 2.0, false, false, 0.0},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(arcParamOfAngle(c.start, c.span, c.angle, c.extendStart, c.extendEnd), c.expected, 1e-12);
    }
}

TEST(MeasureSegment, EllipseTablesFollowTheSweep) {
    struct Case {
        double span;
        int64_t entries;
    };
    const Case cases[] = {{kTwoPi, 65}, {kPi / 2, 17}, {0.1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        PathSegment s = ellipse({0, 0}, {2, 0}, 0.5, 0.3, c.span);
        ASSERT_EQ(s.lengthParams.size(), c.entries);
        ASSERT_EQ(s.lengthTable.size(), c.entries);
        EXPECT_EQ(s.lengthParams[0], 0.0);
        EXPECT_EQ(s.lengthTable[0], 0.0);
        EXPECT_DOUBLE_EQ(s.lengthParams.back(), 1.0);
        EXPECT_EQ(s.lengthTable.back(), s.length);
    }
}

TEST(MeasureSegment, LengthsMatchExactValues) {
    // The perimeter of the ellipse with semi-axes 2 and 1 is 8 E(3/4) = 9.688448220547675...
    EXPECT_NEAR(ellipse({5, -3}, {2, 0}, 0.5, 0, kTwoPi).length, 9.688448220547675, 1e-9);
    EXPECT_NEAR(ellipse({0, 0}, {0, 2}, 1.0, 1.0, kTwoPi).length, 4 * kPi, 1e-12);
    EXPECT_NEAR(ellipse({0, 0}, {2, 0}, 1.0, 0.0, -kPi / 3).length, 2 * kPi / 3, 1e-12);
    EXPECT_NEAR(measureSegment(line({0, 0}, {3, 4})).length, 5.0, 0.0);
    EXPECT_NEAR(measureSegment(arc({0, 0}, 2, 1, -kPi)).length, 2 * kPi, 0.0);
    // A straight cubic with evenly spread control points has constant speed.
    PathSegment straight = splineSpan({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3, 0, 1);
    EXPECT_NEAR(straight.length, 3 * std::sqrt(2.0), 1e-12);
    EXPECT_EQ(straight.lengthParams.size(), 17);
}

TEST(MeasureSegment, LengthBetweenIsOnePanelAndSigned) {
    PathSegment e = ellipse({0, 0}, {2, 0}, 0.5, 0, kTwoPi);
    // Each table step is one quadrature panel.
    EXPECT_NEAR(segmentLengthBetween(e, e.lengthParams[3], e.lengthParams[4]),
                e.lengthTable[4] - e.lengthTable[3], 1e-15);
    EXPECT_EQ(segmentLengthBetween(e, 0.25, 0.0), -segmentLengthBetween(e, 0.0, 0.25));
    EXPECT_NEAR(segmentLengthBetween(line({0, 0}, {3, 4}), 0.5, 0.1), -2.0, 1e-15);
    EXPECT_NEAR(segmentLengthBetween(arc({0, 0}, 2, 0, -kPi), 0.0, 0.5), kPi, 1e-15);
}

TEST(SegmentBreakpoints, InteriorKnotsInOrderWithRepeatsPassedOver) {
    rt::List<Point2> cps = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}};
    PathSegment s = splineSpan(cps, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 3, 0, 3);
    rt::List<double> b = segmentBreakpoints(s);
    ASSERT_EQ(b.size(), 4);
    EXPECT_NEAR(b[1], 1.0 / 3, 1e-15);
    EXPECT_NEAR(b[2], 2.0 / 3, 1e-15);
    EXPECT_EQ(s.lengthParams.size(), 3 * 8 + 1); // 8 pieces per interval once there are 4 breakpoints

    s.paramStart = 3;
    s.paramSpan = -3;
    b = segmentBreakpoints(s);
    ASSERT_EQ(b.size(), 4);
    EXPECT_NEAR(b[1], 1.0 / 3, 1e-15);
    EXPECT_NEAR(b[2], 2.0 / 3, 1e-15);

    PathSegment twice =
        splineSpan({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 3, 0, 2);
    EXPECT_EQ(segmentBreakpoints(twice), (rt::List<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(segmentBreakpoints(line({0, 0}, {1, 1})), (rt::List<double>{0.0, 1.0}));
}

TEST(SegmentParamAtDistance, LinesRunOnAndCurvesClamp) {
    PathSegment l = line({0, 0}, {3, 4});
    EXPECT_DOUBLE_EQ(segmentParamAtDistance(l, 7.5), 1.5);
    EXPECT_DOUBLE_EQ(segmentParamAtDistance(l, -1.0), -0.2);
    PathSegment a = arc({0, 0}, 2, 0, kPi);
    EXPECT_DOUBLE_EQ(segmentParamAtDistance(a, kPi), 0.5);

    PathSegment circle = ellipse({0, 0}, {2, 0}, 1.0, 0, kTwoPi);
    EXPECT_NEAR(segmentParamAtDistance(circle, circle.length / 4), 0.25, 1e-12);
    EXPECT_EQ(segmentParamAtDistance(circle, -1.0), 0.0);
    EXPECT_EQ(segmentParamAtDistance(circle, 100.0), 1.0);

    PathSegment e = ellipse({0, 0}, {2, 0}, 0.5, 0, kTwoPi);
    EXPECT_NEAR(segmentParamAtDistance(e, e.length / 4), 0.25, 1e-12);
    for (double d : {0.1, 1.3, 4.0, 9.5}) {
        SCOPED_TRACE(d);
        const double u = segmentParamAtDistance(e, d);
        // The arc length up to u, integrated independently in many small panels.
        double len = 0.0;
        for (int k = 0; k < 4000; ++k)
            len += segmentLengthBetween(e, u * k / 4000, u * (k + 1) / 4000);
        EXPECT_NEAR(len, d, 1e-9);
    }
}

struct BoundsCase {
    const char* name;
    PathSegment seg;
    Box box;
};

TEST(SegmentBounds, BoxesOfEveryKind) {
    const double d = kPi / 180;
    PathSegment ray = line({1, 2}, {2, 2});
    ray.lineParamMax = 1e300;
    PathSegment xline = ray;
    xline.lineParamMin = -1e300;
    PathSegment extendedArc = arc({1, 1}, 2, 0, 0.1);
    extendedArc.extendEnd = true;
    const double r2 = std::sqrt(2.0);
    PathSegment extendedEllipse = ellipse({0, 0}, {r2, r2}, 0.5, 0, 0.2);
    extendedEllipse.extendStart = true;
    PathSegment nanLine = line({kNaN, 0}, {2, 3});
    const BoundsCase cases[] = {
        {"line", line({3, -1}, {-2, 4}), {-2, -1, 3, 4}},
        {"arc over the top",
         arc({0, 0}, 1, 80 * d, 20 * d),
         {std::cos(100 * d), std::sin(80 * d), std::cos(80 * d), 1}},
        {"clockwise arc over the top",
         arc({0, 0}, 1, 100 * d, -20 * d),
         {std::cos(100 * d), std::sin(80 * d), std::cos(80 * d), 1}},
        {"arc within a quadrant",
         arc({0, 0}, 1, 10 * d, 70 * d),
         {std::cos(80 * d), std::sin(10 * d), std::cos(10 * d), std::sin(80 * d)}},
        {"ray", ray, {1, 2, 1 + 1e15, 2}},
        {"construction line", xline, {1 - 1e15, 2, 1 + 1e15, 2}},
        {"extended arc", extendedArc, {-1, -1, 3, 3}},
        {"extended ellipse",
         extendedEllipse,
         {-std::sqrt(2.5), -std::sqrt(2.5), std::sqrt(2.5), std::sqrt(2.5)}},
        {"quarter ellipse", ellipse({0, 0}, {2, 0}, 0.5, 0, kPi / 2), {0, 0, 2, 1}},
        {"line with a NaN coordinate", nanLine, {2, 0, 2, 3}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Box b = segmentBounds(c.seg);
        EXPECT_NEAR(b.minX, c.box.minX, 1e-12 * std::max(1.0, std::fabs(c.box.minX)));
        EXPECT_NEAR(b.minY, c.box.minY, 1e-12 * std::max(1.0, std::fabs(c.box.minY)));
        EXPECT_NEAR(b.maxX, c.box.maxX, 1e-12 * std::max(1.0, std::fabs(c.box.maxX)));
        EXPECT_NEAR(b.maxY, c.box.maxY, 1e-12 * std::max(1.0, std::fabs(c.box.maxY)));
    }
}

TEST(SegmentBounds, SplineBoxHoldsTheCurve) {
    rt::List<Point2> cps = {{0, 0}, {1, 3}, {2, -2}, {3, 4}, {5, 0}, {6, 1}};
    rt::List<double> knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    const double maxX[3] = {3, 5, 6};
    for (int k = 0; k < 3; ++k) {
        PathSegment s = splineSpan(cps, knots, 3, k, 1);
        Box b = segmentBounds(s);
        for (int i = 0; i <= 100; ++i) {
            Point2 p = segmentPointAt(s, i / 100.0);
            EXPECT_GE(p.x, b.minX - 1e-12);
            EXPECT_LE(p.x, b.maxX + 1e-12);
            EXPECT_GE(p.y, b.minY - 1e-12);
            EXPECT_LE(p.y, b.maxY + 1e-12);
        }
        // One knot span needs only the degree + 1 control points that act on it.
        EXPECT_EQ(b.minX, k);
        EXPECT_EQ(b.maxX, maxX[k]);
    }
}

TEST(FinishPath, StartsLengthAndBox) {
    Path p;
    p.segments.push(line({0, 0}, {3, 4}));
    p.segments.push(arc({3, 6}, 2, -kPi / 2, kPi));
    p.segments.push(line({3, 8}, {3, 8}));
    p = finishPath(p);
    ASSERT_EQ(p.segmentStarts.size(), 3);
    EXPECT_EQ(p.segmentStarts[0], 0.0);
    EXPECT_EQ(p.segmentStarts[1], 5.0);
    EXPECT_DOUBLE_EQ(p.segmentStarts[2], 5.0 + 2 * kPi);
    EXPECT_DOUBLE_EQ(p.length, 5.0 + 2 * kPi);
    EXPECT_EQ(p.minX, 0.0);
    EXPECT_EQ(p.minY, 0.0);
    EXPECT_DOUBLE_EQ(p.maxX, 5.0);
    EXPECT_DOUBLE_EQ(p.maxY, 8.0);
}

TEST(FinishPath, EmptySegmentBoxesKeepTheEmptyBox) {
    Path p;
    p.segments.push(line({kNaN, kNaN}, {kNaN, kNaN}));
    p = finishPath(p);
    EXPECT_EQ(p.minX, 1e300);
    EXPECT_EQ(p.minY, 1e300);
    EXPECT_EQ(p.maxX, -1e300);
    EXPECT_EQ(p.maxY, -1e300);

    Path ray;
    PathSegment s = line({0, 0}, {1, 0});
    s.length = 0.0;
    s.lineParamMax = 1e300;
    ray.segments.push(s);
    ray = finishPath(ray);
    EXPECT_EQ(ray.length, 0.0);
    EXPECT_EQ(ray.segmentStarts, (rt::List<double>{0.0}));
}

TEST(PathScale, ExtentPlusReach) {
    EXPECT_EQ(pathScale(Path{}), 1.0);
    Path l;
    l.segments.push(line({0, 0}, {10, 0}));
    EXPECT_EQ(pathScale(l), 20.0);
    Path a;
    a.segments.push(arc({100, 0}, 5, 0, 0.1));
    EXPECT_DOUBLE_EQ(pathScale(a), 115.0);
    Path e;
    e.segments.push(ellipse({0, -50}, {3, 4}, 0.5, 0, 0.1));
    EXPECT_DOUBLE_EQ(pathScale(e), 10.0 + 55.0);
}

} // namespace
