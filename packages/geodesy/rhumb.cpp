// Meridian arcs by quadrature. The rule is exact for polynomials up to degree 39 on each panel, so a
// panel of 10° integrates the meridian radius to rounding on any Earth-like ellipsoid.
#include "geodesy/rhumb.hpp"

#include "geodesy/geodesic.hpp"

#include <cmath>

namespace geodesy {

rt::List<double> buildGlNodes() {
    return {0.07652652113349734, 0.22778585114164507, 0.37370608871541955, 0.5108670019508271,
            0.636053680726515,   0.7463319064601508,  0.8391169718222188,  0.912234428251326,
            0.9639719272779138,  0.9931285991850949};
}

rt::List<double> buildGlWeights() {
    return {0.15275338713072584, 0.14917298647260374, 0.14209610931838204, 0.13168863844917664,
            0.11819453196151841, 0.10193011981724044, 0.08327674157670475, 0.06267204833410907,
            0.04060142980038694, 0.017614007139152118};
}

double meridianArc(const Geodesic& g, double phi) {
    if (phi == 0) return 0;
    // A latitude beyond the poles has no meridian arc, and an unbounded one would need unbounded
    // panels; both are answered with NaN.
    if (!(std::fabs(phi) <= halfPi + 1e-12)) return kNaN;
    const rt::List<double>& nodes = glNodes();
    const rt::List<double>& weights = glWeights();
    const double scale = g.a * (1 - g.e2);
    auto radius = [&](double t) {
        double s = std::sin(t);
        double w = 1 - g.e2 * s * s;
        return scale / (w * std::sqrt(w));
    };
    int64_t panels = static_cast<int64_t>(std::ceil(std::fabs(phi) / (10 * degree)));
    if (panels < 1) panels = 1;
    double h = phi / static_cast<double>(panels), t = h / 2;
    double total = 0;
    for (int64_t i = 0; i < panels; ++i) {
        double w = (static_cast<double>(i) + 0.5) * h, sum = 0;
        for (int64_t j = 0; j < 10; ++j)
            sum += weights[j] * (radius(w + nodes[j] * t) + radius(w - nodes[j] * t));
        total += t * sum;
    }
    return total;
}

double footpointLatitude(const Geodesic& g, double m, bool* converged) {
    double phi = m / (g.a * (1 - g.e2 / 4));
    if (!std::isfinite(phi)) {
        if (converged) *converged = false;
        return kNaN;
    }
    // Beyond a quarter meridian there is no latitude; start from the pole so that the arc stays
    // defined, and let the caller see the miss.
    if (std::fabs(phi) > halfPi) phi = std::copysign(halfPi, phi);
    bool done = false;
    for (int step = 0; step < 30; ++step) {
        double s = std::sin(phi);
        double w = 1 - g.e2 * s * s;
        double d = (meridianArc(g, phi) - m) / (g.a * (1 - g.e2) / (w * std::sqrt(w)));
        phi -= d;
        if (std::fabs(phi) > halfPi) phi = std::copysign(halfPi, phi);
        if (std::fabs(d) < 1e-15) {
            done = true;
            break;
        }
    }
    if (converged) *converged = done;
    return phi;
}

} // namespace geodesy
