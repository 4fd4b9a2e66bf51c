// The meridian arc from the equator to a latitude, by 20-point Gauss–Legendre quadrature on one
// panel per started 10° of latitude, and its inverse by Newton's method.
//
//     double m = geodesy::meridianArc(geodesy::wgs84(), geodesy::halfPi);   // 10001965.729... m
//     double phi = geodesy::footpointLatitude(geodesy::wgs84(), m);          // π/2
#pragma once

#include "geodesy/types.hpp"
#include "rt/module_const.hpp"

namespace geodesy {

rt::List<double> buildGlNodes();
rt::List<double> buildGlWeights();
// The positive nodes of the 20-point rule in ascending order, and their weights.
inline constinit rt::ModuleConst<rt::List<double>> glNodes{"geodesy.glNodes", &buildGlNodes};
inline constinit rt::ModuleConst<rt::List<double>> glWeights{"geodesy.glWeights", &buildGlWeights};

// The signed meridian distance in metres from the equator to latitude phi (radians). A latitude
// that is not finite, or beyond the poles, gives NaN: the panel count must stay bounded.
double meridianArc(const Geodesic& g, double phi);

// The latitude (radians) whose meridian arc is m metres. `converged` (when given) is set false
// when the iteration stopped at its cap of 30 steps.
double footpointLatitude(const Geodesic& g, double m, bool* converged = nullptr);

} // namespace geodesy
