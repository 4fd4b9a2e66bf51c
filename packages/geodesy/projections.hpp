// Map projections: the set-up that turns a projection's parameters into its derived constants once,
// the two drivers that project points through a coordinate reference system, and the forward and
// inverse functions of each method. Method functions take λ (from the central meridian) and φ in
// radians and give metres with the false origin included, and back.
//
//     geodesy::Crs crs = *geodesy::crsByCode(3123);          // PRS92 / Philippines zone 3
//     geodesy::XY en = geodesy::forward(crs, 121.05, 14.6);  // easting, northing in metres
//     geodesy::XY ll = geodesy::inverse(crs, en.x, en.y);    // longitude, latitude in degrees
#pragma once

#include "geodesy/types.hpp"
#include "rt/error.hpp"
#include "rt/module_const.hpp"

namespace geodesy {

rt::List<rt::Str> buildProjectionMethods();
// The 21 method names, "longlat" first.
inline constinit rt::ModuleConst<rt::List<rt::Str>> projectionMethods{"geodesy.projectionMethods",
                                                                      &buildProjectionMethods};
bool isProjectionMethod(const rt::Str& method);

// Clamps lat0 to [-90, 90] and computes the method's constants (and, for omerc and nzmg, its
// rewritten origin).
Projection setUpProjection(Projection p);

// A set-up projection whose constants make no projection (two standard parallels symmetric about
// the equator, a scale factor that is not above 0, a parameter that is not a finite number) is
// refused with a message beginning "geodesy: ".
rt::Result<void> checkProjection(const Projection& p);

// The projection of method "longlat" on an ellipsoid, set up.
Projection longlatProjection(const Geodesic& g);

// Geographic longitude and latitude (degrees, longitude from Greenwich, on the system's own datum)
// to the system's coordinates, in its units and axis directions. A latitude beyond the poles, a
// coordinate that is not finite, and a point outside the method's domain give (NaN, NaN).
XY forward(const Crs& crs, double lon, double lat);
// The system's coordinates back to longitude (normalised into [-180, 180]) and latitude. NaN for
// non-finite input or a point that the method cannot invert. `converged`, when given, is set false
// when an iteration of the method stopped at its cap without meeting its tolerance.
XY inverse(const Crs& crs, double x, double y, bool* converged = nullptr);

// The signs of the two coordinates for an axis text ("enu" gives (1, 1), "wsu" (-1, -1)).
XY axisSigns(const rt::Str& axis);

// Latitude helpers of the conformal and equal-area methods (radians).
double conformalToGeodeticTan(const Projection& p, double taup, bool* converged = nullptr);
double snyderT(const Projection& p, double phi);
double snyderQ(const Projection& p, double sinphi);
double conformalLatitude(const Projection& p, double phi);
// The latitude whose authalic q is q (at most 30 steps).
double latitudeFromQ(const Projection& p, double q, bool* converged = nullptr);

// The method functions.
XY tmercForward(const Projection& p, double lam, double phi);
XY tmercInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY mercForward(const Projection& p, double lam, double phi);
XY mercInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY webmercForward(const Projection& p, double lam, double phi);
XY webmercInverse(const Projection& p, double x, double y);
XY eqcForward(const Projection& p, double lam, double phi);
XY eqcInverse(const Projection& p, double x, double y);
XY lccForward(const Projection& p, double lam, double phi);
XY lccInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY aeaForward(const Projection& p, double lam, double phi);
XY aeaInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY ceaForward(const Projection& p, double lam, double phi);
XY ceaInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY eqearthForward(const Projection& p, double lam, double phi);
XY eqearthInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY cassForward(const Projection& p, double lam, double phi);
XY cassInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY polyForward(const Projection& p, double lam, double phi);
XY polyInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY colUrbanForward(const Projection& p, double lam, double phi);
XY colUrbanInverse(const Projection& p, double x, double y);
XY stereForward(const Projection& p, double lam, double phi);
XY stereInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY stereaForward(const Projection& p, double lam, double phi);
XY stereaInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY laeaForward(const Projection& p, double lam, double phi);
XY laeaInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY omercForward(const Projection& p, double lam, double phi);
XY omercInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY somercForward(const Projection& p, double lam, double phi);
XY somercInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY labrdForward(const Projection& p, double lam, double phi);
XY labrdInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY krovakForward(const Projection& p, double lam, double phi);
XY krovakInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY nzmgForward(const Projection& p, double lam, double phi);
XY nzmgInverse(const Projection& p, double x, double y, bool* converged = nullptr);
XY aeqdForward(const Projection& p, double lam, double phi);
XY aeqdInverse(const Projection& p, double x, double y, bool* converged = nullptr);

// Set-up of the methods in the second source file.
void setUpAzimuthal(Projection& p);

// The New Zealand Map Grid's complex series Σ Bk·z^k at z = a + i·b.
rt::List<double> buildNzmgB();
inline constinit rt::ModuleConst<rt::List<double>> nzmgB{"geodesy.nzmgB", &buildNzmgB};
XY nzmgSeries(double a, double b);

} // namespace geodesy
