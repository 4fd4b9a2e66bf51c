// Ellipsoids and the geodesic problems on them: the inverse problem (distance and azimuth between
// two points) and the direct problem along a geodesic line, by order-6 series in the geodesic's
// parameter eps, Newton's method on the first azimuth and a bisection safeguard. Also the small
// angle helpers that the projections share (exact sines of multiples of 90°, error-free longitude
// differences).
//
//     geodesy::Geodesic wgs = *geodesy::newGeodesic(6378137, 1 / 298.257223563, "WGS84");
//     auto r = geodesy::geodesicInverse(wgs, 40.64, -73.78, 1.36, 103.99);   // r->s12, r->azi1
//     auto line = geodesy::geodesicLine(wgs, 40, 0, 30);
//     geodesy::LinePoint p = geodesy::linePosition(*line, 10e6);             // p.lat2, p.lon2
#pragma once

#include "geodesy/types.hpp"
#include "rt/error.hpp"

#include <optional>
#include <string_view>

namespace geodesy {

inline constexpr double degree = 0.017453292519943295; // π/180
inline constexpr double halfPi = 1.5707963267948966;   // π/2
inline constexpr double tol0 = 2.220446049250313e-16;  // 2^-52
inline constexpr double tol1 = 200 * tol0;             // cut test of the astroid start
inline constexpr double tol2 = 1.4901161193847656e-08; // 2^-26
inline constexpr double tolb = tol0 * tol2;            // 2^-78, bisection end
inline constexpr double xthresh = 1000 * tol2;
inline constexpr double tiny = 1.4916681462400413e-154; // 2^-511

// An ellipsoid of equatorial radius a and flattening f. Refuses a radius that is not a finite
// number above 0 and a flattening that is not a finite number below 1.
rt::Result<Geodesic> newGeodesic(double a, double f, const rt::Str& ellipsoidName);

// WGS 84 (a = 6378137, f = 1/298.257223563), named "WGS84".
const Geodesic& wgs84();

// Nothing when abs(lat) <= 90 and lon is finite; otherwise the message "geodesy: <operation>: a
// latitude must be from -90 to 90 and a longitude an ordinary number, not (lat, lon)".
std::optional<rt::Str> checkPosition(std::string_view operation, double lat, double lon);

// Sine and cosine of an angle in degrees; multiples of 90° give exact 0 and ±1.
XY sinCosDegrees(double x);
// y - x reduced into [-180, 180] without losing precision; `error` is its rounding error.
struct AngleDiff {
    double d = 0;
    double error = 0;
};
AngleDiff angleDifference(double x, double y);
// v reduced into [-180, 180]; ±180 keeps the sign of v. NaN stays NaN.
double angleNormalize(double v);

// Horner's value of the n + 1 coefficients from `offset` on, highest power first; 0 when n < 0.
double evaluatePolynomial(int64_t n, const rt::List<double>& coefficients, int64_t offset, double x);

// The Clenshaw sum of c[i]·sin(2i·x), i = 1…n (sine kind), or of c[i]·cos((2i+1)·x), i = 0…n-1.
double sinCosSeries(bool sine, double sinx, double cosx, const rt::List<double>& c, int64_t n);

double a1Minus1(double eps);
double a2Minus1(double eps);
rt::List<double> c1Coefficients(double eps);
rt::List<double> c1pCoefficients(double eps);
rt::List<double> c2Coefficients(double eps);
rt::List<double> c3Coefficients(const Geodesic& g, double eps);
rt::List<double> c4Coefficients(const Geodesic& g, double eps);

struct GeodesicInverseResult {
    double s12 = 0;        // metres, never -0
    double azi1 = 0;       // degrees clockwise from north at the first point
    double azi2 = 0;       // degrees, the forward azimuth at the second point
    bool converged = true; // false when the iteration stopped at its cap
};

// The shortest geodesic from (lat1, lon1) to (lat2, lon2), degrees. Positions are checked first
// under the operation name "inverse".
rt::Result<GeodesicInverseResult> geodesicInverse(const Geodesic& g, double lat1, double lon1, double lat2,
                                                  double lon2);

// The state of one geodesic line from a start point and azimuth.
struct GeodesicLine {
    double lat1 = 0, lon1 = 0, azi1 = 0;
    Geodesic geodesic;
    double salp1 = 0, calp1 = 0, dn1 = 0, salp0 = 0, calp0 = 0;
    double ssig1 = 0, csig1 = 0, somg1 = 0, comg1 = 0, k2 = 0;
    double a1m1 = 0;
    rt::List<double> c1a;
    double b11 = 0, stau1 = 0, ctau1 = 0;
    rt::List<double> c1pa;
    double a2m1 = 0;
    rt::List<double> c2a;
    double b21 = 0;
    rt::List<double> c3a;
    double a3c = 0, b31 = 0;
    rt::List<double> c4a;
    double a4 = 0, b41 = 0;
};

// A line from (lat1, lon1) with azimuth azi1, degrees; the start is checked under the name "line".
rt::Result<GeodesicLine> geodesicLine(const Geodesic& g, double lat1, double lon1, double azi1);

struct LinePoint {
    double lat2 = 0;
    double lon2 = 0; // lon1 plus the longitude travelled, not reduced
    double azi2 = 0;
};
// The point at distance s12 (metres, any sign) along the line.
LinePoint linePosition(const GeodesicLine& line, double s12);

// The direct problem in one call: from (lat1, lon1) with azimuth azi1 over s12 metres.
rt::Result<LinePoint> geodesicDirect(const Geodesic& g, double lat1, double lon1, double azi1, double s12);

} // namespace geodesy
