// Splines: preparation and repair, evaluation, fitting through points, and exact splitting and joining.
#include "geom/nurbs.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zed::geom;
using namespace geomtest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SplineCurve curveOf(int64_t degree, rt::List<Point2> cps, rt::List<double> knots,
                    rt::List<double> weights = {}) {
    if (weights.empty())
        for (int64_t i = 0; i < cps.size(); ++i)
            weights.push(1.0);
    return SplineCurve{degree, cps, weights, knots, false};
}

Point2 at(const SplineCurve& c, double u) {
    PointDerivative pd = splinePointDerivative(c, u);
    return {pd.x, pd.y};
}

SplineCurve bezier() {
    return curveOf(3, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
}

// The quarter of the unit circle as a rational quadratic.
SplineCurve quarterCircle() {
    return curveOf(2, {{1, 0}, {1, 1}, {0, 1}}, {0, 0, 0, 1, 1, 1}, {1, std::sqrt(2.0) / 2, 1});
}

std::optional<SplineCurve> prepare(int64_t degree, bool closed, rt::List<Point2> cps,
                                   rt::List<double> knots = {}, rt::List<double> weights = {},
                                   rt::List<Point2> fit = {}) {
    return prepareSpline(degree, closed, false, false, cps, knots, weights, fit, {}, {});
}

void expectPointNear(Point2 a, Point2 b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(KnotsValid, RejectsShortDecreasingNaNAndFlatVectors) {
    struct Case {
        rt::List<double> knots;
        bool valid;
    };
    const Case cases[] = {
        {{}, false},        {{1}, false},         {{0, 1}, true},
        {{0, 0}, false},    {{0, 1, 0.5}, false}, {{0, kNaN, 1}, false},
        {{kNaN, 1}, false}, {{0, 0, 1, 1}, true}, {{0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(knotsValid(c.knots), c.valid) << ::testing::PrintToString(c.knots.size());
}

TEST(PrepareSpline, RepairsDegreeKnotsAndWeights) {
    // Two control points with degree 3: a straight line of degree 1 with knots 0, 0, 1, 1.
    auto two = prepare(3, false, {{0, 0}, {4, 2}}, {0, 0, 0, 1, 1, 1, 1});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->degree, 1);
    EXPECT_EQ(two->knots, (rt::List<double>{0, 0, 1, 1}));
    expectPointNear(at(*two, 0.5), {2, 1}, 1e-15);

    // An open spline of 5 control points without knots gets a clamped uniform vector.
    auto open = prepare(3, false, {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    ASSERT_TRUE(open);
    EXPECT_EQ(open->knots, (rt::List<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));

    // A knot vector of the right count that is not valid is replaced.
    auto flat = prepare(3, false, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->knots, (rt::List<double>{0, 0, 0, 0, 1, 1, 1, 1}));

    struct DegreeCase {
        int64_t given, prepared;
    };
    for (DegreeCase c : {DegreeCase{-4, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {99, 3}}) {
        auto s = prepare(c.given, false, {{0, 0}, {1, 1}, {2, 0}, {3, 1}});
        ASSERT_TRUE(s);
        EXPECT_EQ(s->degree, c.prepared) << c.given;
        EXPECT_EQ(s->knots.size(), 4 + c.prepared + 1);
    }
}

TEST(PrepareSpline, WeightsAndTheRationalFlag) {
    struct Case {
        rt::List<double> weights;
        rt::List<double> prepared;
        bool rational;
    };
    const Case cases[] = {
        {{1, 0, 1}, {1, 1, 1}, true},     {{1, kNaN, 1}, {1, 1, 1}, true},
        {{1, 1, 1}, {1, 1, 1}, false},    {{1, 1 + 1e-13, 1}, {1, 1 + 1e-13, 1}, false},
        {{1, 1.5, 1}, {1, 1.5, 1}, true}, {{1, 1}, {1, 1, 1}, false},
        {{}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        auto s = prepare(2, false, {{0, 0}, {1, 1}, {2, 0}}, {}, c.weights);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->weights, c.prepared);
        EXPECT_EQ(s->rational, c.rational);
    }
}

TEST(PrepareSpline, ClosedSplineWrapsItsControlPoints) {
    auto s = prepare(3, true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->controlPoints.size(), 7);
    EXPECT_EQ(s->controlPoints[4], (Point2{0, 0}));
    EXPECT_EQ(s->controlPoints[6], (Point2{4, 4}));
    ASSERT_EQ(s->knots.size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(s->knots[i], i);
    EXPECT_EQ(splineDomainStart(*s), 3.0);
    EXPECT_EQ(splineDomainEnd(*s), 7.0);
    expectPointNear(at(*s, 3.0), at(*s, 7.0), 1e-12);

    // A closed spline whose knots already cover the wrapped control points keeps them.
    auto kept = prepare(2, true, {{0, 0}, {4, 0}, {4, 4}}, {0, 1, 2, 4, 5, 6, 7, 8});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->knots, (rt::List<double>{0, 1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(kept->controlPoints.size(), 5);
}

TEST(PrepareSpline, UnusableSplinesAreRefused) {
    EXPECT_FALSE(prepare(3, false, {}));
    EXPECT_FALSE(prepare(3, false, {{1, 1}}));
    EXPECT_FALSE(prepare(3, false, {}, {}, {}, {{1, 1}}));
    EXPECT_FALSE(prepare(3, false, {}, {}, {}, {{1, 1}, {1, 1}, {1, 1}}));
    // Valid-looking knots whose domain is empty.
    EXPECT_FALSE(prepare(1, false, {{0, 0}, {1, 1}}, {0, 1, 1, 1}));
}

TEST(PrepareSpline, FitPointsAreFittedWithDegreeThree) {
    auto s = prepareSpline(1, false, false, false, {}, {}, {}, {{0, 0}, {1, 1}, {3, 0}}, {}, {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->degree, 3);
    EXPECT_EQ(s->controlPoints.size(), 5);
    expectPointNear(at(*s, 0.0), {0, 0}, 1e-15);
    expectPointNear(at(*s, 1.0), {3, 0}, 1e-15);
}

TEST(SplinePointDerivative, BezierMatchesBernsteinForm) {
    const SplineCurve c = bezier();
    const Point2 P[4] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0}) {
        SCOPED_TRACE(t);
        const double s = 1 - t;
        const double b[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
        const double db[3] = {3 * s * s, 6 * t * s, 3 * t * t};
        Point2 p{}, d{};
        for (int i = 0; i < 4; ++i)
            p = {p.x + b[i] * P[i].x, p.y + b[i] * P[i].y};
        for (int i = 0; i < 3; ++i)
            d = {d.x + db[i] * (P[i + 1].x - P[i].x), d.y + db[i] * (P[i + 1].y - P[i].y)};
        PointDerivative pd = splinePointDerivative(c, t);
        EXPECT_NEAR(pd.x, p.x, 1e-14);
        EXPECT_NEAR(pd.y, p.y, 1e-14);
        EXPECT_NEAR(pd.dx, d.x, 1e-13);
        EXPECT_NEAR(pd.dy, d.y, 1e-13);
    }
}

TEST(SplinePointDerivative, RationalQuarterCircleIsExact) {
    const SplineCurve c = quarterCircle();
    const double h = std::sqrt(2.0) / 2;
    expectPointNear(at(c, 0.5), {h, h}, 1e-15);
    for (double u : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        SCOPED_TRACE(u);
        PointDerivative pd = splinePointDerivative(c, u);
        EXPECT_NEAR(std::hypot(pd.x, pd.y), 1.0, 1e-15);
        // The derivative is tangent to the circle and matches a central difference.
        EXPECT_NEAR(pd.x * pd.dx + pd.y * pd.dy, 0.0, 1e-14);
        if (u > 0 && u < 1) {
            Point2 a = at(c, u + 1e-6), b = at(c, u - 1e-6);
            EXPECT_NEAR(pd.dx, (a.x - b.x) / 2e-6, 1e-7);
            EXPECT_NEAR(pd.dy, (a.y - b.y) / 2e-6, 1e-7);
        }
    }
}

TEST(SplinePointDerivative, ClampsAndDegenerateCurves) {
    const SplineCurve c = bezier();
    EXPECT_EQ(at(c, -5.0), (Point2{0, 0}));
    EXPECT_EQ(at(c, 7.0), (Point2{4, 0}));
    EXPECT_EQ(splinePointDerivative(SplineCurve{}, 0.3), (PointDerivative{0, 0, 1, 0}));
    EXPECT_EQ(splinePointDerivative(curveOf(3, {{2, 5}}, {0, 1}), 0.3), (PointDerivative{2, 5, 0, 0}));
    PointDerivative nan = splinePointDerivative(c, kNaN);
    EXPECT_TRUE(std::isnan(nan.x));

    // A knot of multiplicity p passes through its control point; the last knot uses the last span.
    const SplineCurve two = curveOf(3, {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}},
                                    {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2});
    expectPointNear(at(two, 1.0), {3, 0}, 1e-15);
    expectPointNear(at(two, 2.0), {6, 0}, 1e-15);
}

TEST(FindKnotSpan, SpansOfTheDomainAndItsEnds) {
    const rt::List<Point2> cps = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    const rt::List<double> knots = {0, 0, 0, 0, 1, 2, 2, 3, 3, 3, 3};
    struct Case {
        double u;
        int64_t span;
    };
    for (Case c : {Case{-1, 3}, {0, 3}, {0.5, 3}, {1, 4}, {1.5, 4}, {2, 6}, {2.5, 6}, {3, 6}, {5, 6}})
        EXPECT_EQ(findKnotSpan(3, cps, knots, c.u), c.span) << c.u;
}

TEST(FindKnotSpanDeathTest, KnotListTooShortIsAFault) {
    EXPECT_EXIT(findKnotSpan(1, {{0, 0}, {1, 1}}, {0, 1}, 0.5), ::testing::ExitedWithCode(101),
                "error: index 2 is out of range for a list of 2 items");
}

TEST(CubicBasis, UniformAndClampedValues) {
    const rt::List<double> uniform = {0, 1, 2, 3, 4, 5, 6, 7};
    std::array<double, 4> n = cubicBasis(uniform, 3, 3.0);
    EXPECT_NEAR(n[0], 1.0 / 6, 1e-15);
    EXPECT_NEAR(n[1], 4.0 / 6, 1e-15);
    EXPECT_NEAR(n[2], 1.0 / 6, 1e-15);
    EXPECT_NEAR(n[3], 0.0, 1e-15);
    n = cubicBasis(uniform, 3, 3.5);
    EXPECT_NEAR(n[0], 1.0 / 48, 1e-15);
    EXPECT_NEAR(n[1], 23.0 / 48, 1e-15);
    EXPECT_NEAR(n[2], 23.0 / 48, 1e-15);
    EXPECT_NEAR(n[3], 1.0 / 48, 1e-15);
    n = cubicBasis({0, 0, 0, 0, 1, 1, 1, 1}, 3, 0.5);
    EXPECT_NEAR(n[0], 0.125, 1e-15);
    EXPECT_NEAR(n[1], 0.375, 1e-15);
    EXPECT_NEAR(n[2], 0.375, 1e-15);
    EXPECT_NEAR(n[3], 0.125, 1e-15);
}

TEST(SolveTridiagonal, SolvesAndGuardsZeroPivots) {
    rt::List<Point2> x = solveTridiagonal({0, 1, 1}, {4, 4, 4}, {1, 1, 0}, {{6, 12}, {12, 24}, {14, 28}});
    ASSERT_EQ(x.size(), 3);
    for (int i = 0; i < 3; ++i)
        expectPointNear(x[i], {i + 1.0, 2.0 * (i + 1)}, 1e-14);
    EXPECT_TRUE(solveTridiagonal({}, {}, {}, {}).empty());
    rt::List<Point2> z = solveTridiagonal({0}, {0}, {0}, {{1, 1}});
    EXPECT_GT(z[0].x, 1e299);
}

TEST(FitSpline, TwoPointsGiveAStraightCubic) {
    zed::core::SplineData d = fitSpline({{0, 0}, {3, 6}}, {}, {}, false);
    EXPECT_EQ(d.degree, 3);
    EXPECT_FALSE(d.closed);
    EXPECT_FALSE(d.periodic);
    EXPECT_FALSE(d.rational);
    EXPECT_TRUE(d.weights.empty());
    EXPECT_EQ(d.fitTolerance, 0.0);
    EXPECT_EQ(d.knots, (rt::List<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    ASSERT_EQ(d.controlPoints.size(), 4);
    expectPointNear(d.controlPoints[1], {1, 2}, 1e-15);
    expectPointNear(d.controlPoints[2], {2, 4}, 1e-15);
    EXPECT_EQ(d.controlPoints[3], (Point2{3, 6}));
}

TEST(FitSpline, ThreeCollinearPointsStayStraight) {
    zed::core::SplineData d = fitSpline({{0, 0}, {1, 0}, {2, 0}}, {}, {}, false);
    EXPECT_EQ(d.knots, (rt::List<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    for (const Point2& p : d.controlPoints)
        EXPECT_EQ(p.y, 0.0);
    SplineCurve c = curveOf(3, d.controlPoints, d.knots);
    expectPointNear(at(c, 0.5), {1, 0}, 1e-15);
}

TEST(FitSpline, NearDuplicatesAreDroppedButKept) {
    zed::core::SplineData d = fitSpline({{0, 0}, {0, 0}, {1, 0}}, {}, {}, false);
    EXPECT_EQ(d.fitPoints.size(), 3);
    EXPECT_EQ(d.controlPoints.size(), 4);
    // Near 1e6 the merge distance is 1e-3.
    zed::core::SplineData far = fitSpline({{1e6, 0}, {1e6 + 5e-4, 0}, {1e6 + 10, 0}}, {}, {}, false);
    EXPECT_EQ(far.controlPoints.size(), 4);
    zed::core::SplineData kept = fitSpline({{1e6, 0}, {1e6 + 2e-3, 0}, {1e6 + 10, 0}}, {}, {}, false);
    EXPECT_EQ(kept.controlPoints.size(), 5);
    // Fewer than two distinct points: no knots, which preparation refuses.
    zed::core::SplineData one = fitSpline({{2, 2}, {2, 2}}, {1, 0}, {}, true);
    EXPECT_EQ(one.controlPoints.size(), 1);
    EXPECT_TRUE(one.knots.empty());
    EXPECT_TRUE(one.closed);
    EXPECT_FALSE(one.periodic);
    EXPECT_EQ(one.startTangentX, 0.0);
}

TEST(FitSpline, OpenFitInterpolatesAtChordParameters) {
    const rt::List<Point2> pts = {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {7, 2}, {8, -1}};
    for (Point2 tangent : {Point2{0, 0}, Point2{0, 5}}) {
        zed::core::SplineData d = fitSpline(pts, tangent, {1, -1}, false);
        EXPECT_EQ(d.startTangentX, tangent.x);
        EXPECT_EQ(d.startTangentY, tangent.y);
        EXPECT_EQ(d.endTangentX, 1.0);
        ASSERT_EQ(d.controlPoints.size(), 8);
        SplineCurve c = curveOf(3, d.controlPoints, d.knots);
        double total = 0;
        for (int i = 0; i + 1 < 6; ++i)
            total += dist(pts[i], pts[i + 1]);
        double run = 0;
        for (int i = 0; i < 6; ++i) {
            if (i > 0) run += dist(pts[i - 1], pts[i]);
            expectPointNear(at(c, i == 5 ? 1.0 : run / total), pts[i], 1e-12);
        }
        if (tangent.y != 0) {
            // The derivative at the start is the total chord length along the given direction.
            PointDerivative pd = splinePointDerivative(c, 0.0);
            EXPECT_NEAR(pd.dx, 0.0, 1e-12);
            EXPECT_NEAR(pd.dy, total, 1e-12);
        }
    }
}

TEST(FitSpline, TangentsSetDirectionOnly) {
    zed::core::SplineData a = fitSpline({{0, 0}, {1, 1}, {2, 0}}, {1, 0}, {}, false);
    zed::core::SplineData b = fitSpline({{0, 0}, {1, 1}, {2, 0}}, {10, 0}, {}, false);
    EXPECT_EQ(a.controlPoints, b.controlPoints);
    // A tangent too short to normalise counts as given but gives a zero derivative.
    zed::core::SplineData tiny = fitSpline({{0, 0}, {1, 1}, {2, 0}}, {1e-12, 0}, {}, false);
    EXPECT_EQ(tiny.controlPoints[1], (Point2{0, 0}));
}

TEST(FitSpline, ClosedSquareIsPeriodic) {
    const rt::List<Point2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const rt::List<Point2>& pts : {square, square + rt::List<Point2>{{0, 0}}}) {
        zed::core::SplineData d = fitSpline(pts, {1, 0}, {0, 1}, true);
        EXPECT_TRUE(d.closed);
        EXPECT_TRUE(d.periodic);
        EXPECT_EQ(d.startTangentX, 0.0);
        EXPECT_EQ(d.endTangentY, 0.0);
        ASSERT_EQ(d.controlPoints.size(), 7);
        ASSERT_EQ(d.knots.size(), 11);
        for (int k = 0; k < 11; ++k)
            EXPECT_DOUBLE_EQ(d.knots[k], -0.75 + 0.25 * k);
        SplineCurve c = curveOf(3, d.controlPoints, d.knots);
        for (int i = 0; i < 4; ++i)
            expectPointNear(at(c, 0.25 * i), square[i], 1e-14);
        expectPointNear(at(c, 1.0), square[0], 1e-14);
        // The loop closes smoothly: the same derivative at both ends of the domain.
        PointDerivative s = splinePointDerivative(c, 0.0), e = splinePointDerivative(c, 1.0);
        EXPECT_NEAR(s.dx, e.dx, 1e-12);
        EXPECT_NEAR(s.dy, e.dy, 1e-12);
    }
}

TEST(FitSpline, ClosedIrregularLoopInterpolates) {
    const rt::List<Point2> pts = {{0, 0}, {5, 1}, {6, 4}, {2, 6}, {-1, 3}};
    zed::core::SplineData d = fitSpline(pts, {}, {}, true);
    ASSERT_EQ(d.controlPoints.size(), 8);
    SplineCurve c = curveOf(3, d.controlPoints, d.knots);
    double total = 0;
    for (int i = 0; i < 5; ++i)
        total += dist(pts[i], pts[(i + 1) % 5]);
    double run = 0;
    for (int i = 0; i < 5; ++i) {
        expectPointNear(at(c, run / total), pts[i], 1e-12);
        run += dist(pts[i], pts[(i + 1) % 5]);
    }
}

TEST(FitSpline, ClosedWithTwoPointsFitsOpen) {
    zed::core::SplineData d = fitSpline({{0, 0}, {2, 0}, {0, 0}}, {}, {}, true);
    EXPECT_FALSE(d.closed);
    EXPECT_FALSE(d.periodic);
    EXPECT_EQ(d.controlPoints.size(), 4);
}

TEST(SplitSpline, BezierSplitsIntoItsTwoHalves) {
    SplineSplit s = splitSpline(bezier(), 0.5);
    EXPECT_EQ(s.left.knots, (rt::List<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(s.right.knots, (rt::List<double>{0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    const Point2 left[4] = {{0, 0}, {0.5, 1}, {1.25, 1.5}, {2, 1.5}};
    const Point2 right[4] = {{2, 1.5}, {2.75, 1.5}, {3.5, 1}, {4, 0}};
    ASSERT_EQ(s.left.controlPoints.size(), 4);
    ASSERT_EQ(s.right.controlPoints.size(), 4);
    for (int i = 0; i < 4; ++i) {
        expectPointNear(s.left.controlPoints[i], left[i], 1e-15);
        expectPointNear(s.right.controlPoints[i], right[i], 1e-15);
    }
    EXPECT_EQ(s.left.degree, 3);
    EXPECT_EQ(s.right.weights.size(), 4);
}

TEST(SplitSpline, ExistingKnotOfFullMultiplicityInsertsNothing) {
    SplineCurve c = curveOf(3, {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}},
                            {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2});
    SplineSplit s = splitSpline(c, 1.0);
    EXPECT_EQ(s.left.controlPoints, c.controlPoints.slice(0, 4));
    EXPECT_EQ(s.right.controlPoints, c.controlPoints.slice(3, 7));
    EXPECT_EQ(s.left.knots, (rt::List<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(s.right.knots, (rt::List<double>{1, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(SplitSpline, NearKnotParametersSnapOnlyWithinTheTolerance) {
    SplineSplit fresh = splitSpline(bezier(), 0.5 + 1e-14);
    EXPECT_EQ(fresh.left.knots.back(), 0.5 + 1e-14);
    SplineCurve once = curveOf(3, {{0, 0}, {1, 2}, {2, 2}, {3, 2}, {4, 0}}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
    SplineSplit snapped = splitSpline(once, 0.5 + 1e-14);
    EXPECT_EQ(snapped.left.knots.back(), 0.5);
    EXPECT_EQ(snapped.left.knots.size(), 8);
}

TEST(SplitSpline, RationalPiecesStayOnTheCircle) {
    SplineSplit s = splitSpline(quarterCircle(), 0.3);
    const Point2 cut = at(quarterCircle(), 0.3);
    expectPointNear(at(s.left, 0.3), cut, 1e-15);
    expectPointNear(at(s.right, 0.3), cut, 1e-15);
    for (double u = 0; u <= 1.0; u += 0.05) {
        const SplineCurve& piece = u <= 0.3 ? s.left : s.right;
        Point2 p = at(piece, u);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-15);
        expectPointNear(p, at(quarterCircle(), u), 1e-15);
    }
}

TEST(SubSpline, PiecesTraceTheCurve) {
    const SplineCurve c =
        curveOf(3, {{0, 0}, {1, 3}, {2, -2}, {3, 4}, {5, 0}, {6, 1}}, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
    SplineCurve mid = subSpline(c, 0.4, 2.3);
    EXPECT_EQ(splineDomainStart(mid), 0.4);
    EXPECT_EQ(splineDomainEnd(mid), 2.3);
    expectPointNear(mid.controlPoints.front(), at(c, 0.4), 1e-14);
    expectPointNear(mid.controlPoints.back(), at(c, 2.3), 1e-14);
    for (double u = 0.4; u <= 2.3; u += 0.1)
        expectPointNear(at(mid, u), at(c, u), 1e-13);

    // A request covering a clamped curve's whole domain returns it unchanged.
    EXPECT_EQ(subSpline(c, -1.0, 10.0), c);
    EXPECT_EQ(subSpline(c, kNaN, kNaN), c);
}

TEST(SubSpline, ClosedUniformCurveComesBackClamped) {
    auto closed = prepare(3, true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    ASSERT_TRUE(closed);
    SplineCurve whole = subSpline(*closed, 3.0, 7.0);
    const rt::List<double>& k = whole.knots;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(k[i], k[0]);
        EXPECT_EQ(k[k.size() - 1 - i], k.back());
    }
    EXPECT_EQ(whole.controlPoints.size() + 4, k.size());
    for (double u = 3.0; u <= 7.0; u += 0.25)
        expectPointNear(at(whole, u), at(*closed, u), 1e-13);
}

TEST(SubSpline, EmptyAndReversedRangesDoNotFail) {
    const SplineCurve c = bezier();
    EXPECT_TRUE(subSpline(c, 0.0, 0.0).controlPoints.empty());
    EXPECT_TRUE(subSpline(c, 0.7, 0.2).controlPoints.empty());
    SplineCurve tail = subSpline(c, 1.0, 1.0);
    EXPECT_LE(tail.controlPoints.size(), 1);
    EXPECT_TRUE(subSpline(SplineCurve{}, 0.0, 1.0).controlPoints.empty());
}

TEST(JoinSplines, TwoBeziersMakeOneCurve) {
    const SplineCurve a = bezier();
    const SplineCurve b = curveOf(3, {{4, 0}, {5, -2}, {7, -1}, {8, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    SplineCurve j = joinSplines(a, b);
    EXPECT_EQ(j.controlPoints.size(), 7);
    EXPECT_EQ(j.knots, (rt::List<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_FALSE(j.rational);
    for (double u = 0; u <= 1.0; u += 0.125) {
        expectPointNear(at(j, u), at(a, u), 1e-14);
        expectPointNear(at(j, 1 + u), at(b, u), 1e-14);
    }
    SplineCurve r = b;
    r.rational = true;
    EXPECT_TRUE(joinSplines(a, r).rational);
    EXPECT_TRUE(joinSplines(r, a).rational);
}

TEST(JoinSplines, SplitThenJoinRestoresTheCurve) {
    const SplineCurve c = quarterCircle();
    SplineSplit s = splitSpline(c, 0.4);
    SplineCurve j = joinSplines(s.left, s.right);
    for (double u = 0; u <= 1.0; u += 0.1)
        expectPointNear(at(j, u), at(c, u), 1e-15);
}

} // namespace
