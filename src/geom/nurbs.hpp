// Splines: preparing a SPLINE entity's data for evaluation, evaluating a point and its first
// derivative, fitting a cubic through fit points, and cutting and joining splines exactly.
//
//     auto curve = geom::prepareSpline(3, false, false, false, controlPoints, {}, {}, {}, {}, {});
//     if (curve) {
//         geom::PointDerivative pd = geom::splinePointDerivative(*curve, 0.5);
//         geom::SplineCurve left = geom::subSpline(*curve, 0.0, 0.5);
//     }
#pragma once

#include "geom/types.hpp"

#include <array>
#include <optional>

namespace zed::core {
struct SplineData;
}

namespace zed::geom {

// A point of a spline and the first derivative there with respect to the spline parameter.
struct PointDerivative {
    double x = 0.0;
    double y = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    bool operator==(const PointDerivative&) const = default;
};

// The two pieces of a spline cut at one parameter.
struct SplineSplit {
    SplineCurve left;
    SplineCurve right;
    bool operator==(const SplineSplit&) const = default;
};

// A SPLINE entity's data made into a curve that can be evaluated: fit points fitted when there are
// no control points, degree, weights and knots repaired. Nothing when the spline is unusable (fewer
// than 2 control points or an empty domain); the caller then draws nothing for it. `periodic` and
// `rational` are accepted for the callers' convenience and not read.
std::optional<SplineCurve> prepareSpline(int64_t degree, bool closed, bool periodic, bool rational,
                                         const rt::List<Point2>& controlPoints, const rt::List<double>& knots,
                                         const rt::List<double>& weights, const rt::List<Point2>& fitPoints,
                                         Point2 startTangent, Point2 endTangent);

// At least 2 values, non-decreasing (NaN fails), and the last greater than the first.
bool knotsValid(const rt::List<double>& knots);

// The index s (degree <= s <= n - 1) of the knot interval used for u; values at or beyond either end
// of the domain land in the first or last non-empty interval. The knot list must hold more than n
// values (n = number of control points): a shorter one is a fault of the caller and ends the process.
int64_t findKnotSpan(int64_t degree, const rt::List<Point2>& controlPoints, const rt::List<double>& knots,
                     double u);

// The point C(u) and the derivative C'(u), u clamped to the domain (one-sided at its ends).
PointDerivative splinePointDerivative(const SplineCurve& curve, double u);
// The same over the separate fields of a curve, without building a SplineCurve; allocation-free for
// the usual degrees. A weight list shorter than the control points counts the missing weights as 1.
PointDerivative splinePointDerivative(int64_t degree, const rt::List<Point2>& controlPoints,
                                      const rt::List<double>& weights, const rt::List<double>& knots,
                                      double u);

// A cubic B-spline through the fit points (chord-length parameters): clamped with end conditions
// from the tangents (or end parabolas) when open, periodic when closed with at least 3 points.
core::SplineData fitSpline(const rt::List<Point2>& fitPoints, Point2 startTangent, Point2 endTangent,
                           bool closed);

// The four cubic basis functions non-zero on [knots[span], knots[span + 1]), at u.
std::array<double, 4> cubicBasis(const rt::List<double>& knots, int64_t span, double u);

// Solves a[i] x[i-1] + b[i] x[i] + c[i] x[i+1] = d[i] (Thomas algorithm, near-zero pivots replaced
// by 1e-300). All lists have the length of d; a[0] is not read.
rt::List<Point2> solveTridiagonal(const rt::List<double>& a, const rt::List<double>& b,
                                  const rt::List<double>& c, const rt::List<Point2>& d);

double splineDomainStart(const SplineCurve& curve);
double splineDomainEnd(const SplineCurve& curve);

// Cuts the curve at u by knot insertion; both pieces are clamped at the cut and share its control
// point. u is expected inside the domain; it is clamped into it (a NaN to its start), and a cut at
// the start of a curve clamped there gives an empty left piece and the whole curve on the right.
SplineSplit splitSpline(const SplineCurve& curve, double u);

// The piece from u0 to u1, clamped at both ends. An empty or reversed range gives a curve without
// control points.
SplineCurve subSpline(const SplineCurve& curve, double u0, double u1);

// Two clamped curves of the same degree joined end to start (the first's last control point equal to
// the second's first), with position continuity at the join.
SplineCurve joinSplines(const SplineCurve& first, const SplineCurve& second);

} // namespace zed::geom
