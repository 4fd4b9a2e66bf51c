// The projection drivers, the set-up, and the cylindrical, conic and meridian-arc methods
// (transverse Mercator, Mercator, web Mercator, equidistant cylindrical, Lambert conformal conic,
// Albers, cylindrical equal-area, Equal Earth, Cassini-Soldner, polyconic, Colombia urban).
#include "geodesy/projections.hpp"

#include "geodesy/geodesic.hpp"
#include "geodesy/rhumb.hpp"

#include <algorithm>
#include <cmath>

namespace geodesy {

namespace {

using namespace rt::literals;

constexpr double quarterPi = 0.7853981633974483;

double sq(double x) {
    return x * x;
}
double eOf(const Projection& p) {
    return std::sqrt(std::fabs(p.geodesic.e2));
}

double hypotScaled(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    double big = std::max(ax, ay), small = std::min(ax, ay);
    if (big == 0 || !std::isfinite(big)) return big;
    double r = small / big;
    return big * std::sqrt(1 + r * r);
}

// sqrt(1 + x²) without overflow for huge x.
double hyp1(double x) { return std::fabs(x) < 1e150 ? std::sqrt(1 + x * x) : std::fabs(x); }

double asinhSigned(double x) {
    return std::copysign(std::log(std::fabs(x) + std::sqrt(x * x + 1)), x);
}

enum Method {
    kLonglat,
    kTmerc,
    kMerc,
    kWebmerc,
    kLcc,
    kAea,
    kStere,
    kSterea,
    kLaea,
    kEqc,
    kCass,
    kOmerc,
    kSomerc,
    kKrovak,
    kColUrban,
    kPoly,
    kAeqd,
    kCea,
    kEqearth,
    kLabrd,
    kNzmg,
    kUnknown
};

Method methodOf(const rt::Str& m) {
    static constexpr std::string_view names[] = {"longlat", "tmerc",  "merc",      "webmerc", "lcc",  "aea",
                                                 "stere",   "sterea", "laea",      "eqc",     "cass", "omerc",
                                                 "somerc",  "krovak", "col_urban", "poly",    "aeqd", "cea",
                                                 "eqearth", "labrd",  "nzmg"};
    std::string_view v = m.view();
    for (int i = 0; i < 21; ++i)
        if (v == names[i]) return static_cast<Method>(i);
    return kUnknown;
}

// q of the authalic latitude, taking sin φ.
double qOf(double e, double e2, double s) {
    if (e < 1e-7) return 2 * s;
    return (1 - e2) * (s / (1 - sq(e * s)) - (0.5 / e) * std::log((1 - e * s) / (1 + e * s)));
}

double mOf(double e2, double phi) {
    return std::cos(phi) / std::sqrt(1 - e2 * sq(std::sin(phi)));
}

double tOf(double e, double phi) {
    double s = std::sin(phi);
    return std::tan((halfPi - phi) * 0.5) / std::pow((1 - e * s) / (1 + e * s), e / 2);
}

void setFlag(bool* converged, bool ok) {
    if (converged && !ok) *converged = false;
}

// Krüger's series of the transverse Mercator, α (forward) and β (inverse), to n⁶.
void setUpTmerc(Projection& p) {
    const double n = p.geodesic.n, n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    p.krugerAlpha = {0,
                     n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800,
                     13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360,
                     61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440,
                     49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600,
                     34729 * n5 / 80640 - 3418889 * n6 / 1995840,
                     212378941 * n6 / 319334400};
    p.krugerBeta = {0,
                    n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512 + 96199 * n6 / 604800,
                    n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105 - 1118711 * n6 / 3870720,
                    17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480 + 5569 * n6 / 90720,
                    4397 * n4 / 161280 - 11 * n5 / 504 - 830251 * n6 / 7257600,
                    4583 * n5 / 161280 - 108847 * n6 / 3991680,
                    20648693 * n6 / 638668800};
    double A = (p.geodesic.a / (1 + n)) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
    XY sc = sinCosDegrees(p.lat0);
    double chi0;
    if (sc.y == 0) {
        chi0 = std::copysign(halfPi, sc.x);
    } else {
        double e = eOf(p), tau = sc.x / sc.y;
        double sigma = std::sinh(e * std::atanh(e * tau / std::hypot(1.0, tau)));
        chi0 = std::atan(tau * std::hypot(1.0, sigma) - sigma * std::hypot(1.0, tau));
    }
    double xi0 = chi0;
    for (int j = 1; j <= 6; ++j)
        xi0 += p.krugerAlpha[j] * std::sin(2 * j * chi0);
    p.constants = {A, A * p.k0 * xi0};
}

} // namespace

rt::List<rt::Str> buildProjectionMethods() {
    rt::List<rt::Str> m = rt::List<rt::Str>::withCapacity(21);
    for (const char* name : {"longlat",   "tmerc", "merc", "webmerc", "lcc",     "aea",    "stere",
                             "sterea",    "laea",  "eqc",  "cass",    "omerc",   "somerc", "krovak",
                             "col_urban", "poly",  "aeqd", "cea",     "eqearth", "labrd",  "nzmg"})
        m.push(rt::Str(name));
    return m;
}

bool isProjectionMethod(const rt::Str& method) {
    return projectionMethods().contains(method);
}

XY axisSigns(const rt::Str& axis) {
    std::string_view a = axis.view();
    if (a == "enu") return {1, 1};
    std::string_view first = a.substr(0, std::min<size_t>(2, a.size()));
    return {first.find('w') != std::string_view::npos ? -1.0 : 1.0,
            first.find('s') != std::string_view::npos ? -1.0 : 1.0};
}

double conformalToGeodeticTan(const Projection& p, double taup, bool* converged) {
    const double e2 = p.geodesic.e2;
    if (e2 == 0) return taup;
    const double e = eOf(p), e2m = 1 - e2;
    double tau = std::fabs(taup) > 70 ? taup * std::exp(0.5 * e * std::log((1 + e) / (1 - e))) : taup / e2m;
    const double stol = 0.1 * std::sqrt(tol0) * std::max(1.0, std::fabs(taup));
    bool done = false;
    for (int i = 0; i < 10; ++i) {
        double h = hyp1(tau);
        double u = e * tau / h;
        double ev = std::exp(e * 0.5 * std::log((1 + u) / (1 - u)));
        double sigma = (ev - 1 / ev) / 2;
        double taupa = tau * hyp1(sigma) - sigma * h;
        double dtau = (taup - taupa) * (1 + e2m * sq(tau)) / (e2m * h * hyp1(taupa));
        tau += dtau;
        if (!(std::fabs(dtau) >= stol)) {
            done = !std::isnan(dtau);
            break;
        }
    }
    setFlag(converged, done);
    return tau;
}

double snyderT(const Projection& p, double phi) {
    return tOf(eOf(p), phi);
}
double snyderQ(const Projection& p, double sinphi) {
    return qOf(eOf(p), p.geodesic.e2, sinphi);
}

double conformalLatitude(const Projection& p, double phi) {
    double e = eOf(p), s = std::sin(phi);
    return 2 * std::atan(std::tan((phi + halfPi) * 0.5) * std::pow((1 - e * s) / (1 + e * s), e * 0.5)) -
           halfPi;
}

double latitudeFromQ(const Projection& p, double q, bool* converged) {
    double phi = std::asin(std::clamp(q / 2, -1.0, 1.0));
    const double e = eOf(p), e2 = p.geodesic.e2;
    if (e < 1e-7) return phi;
    double qh = q / (1 - e2);
    bool done = false;
    double d = 0;
    for (int i = 0; i < 30; ++i) {
        double s = std::sin(phi), w = 1 - sq(e * s);
        d = sq(w) / (2 * std::cos(phi)) * (qh - s / w + (1 / (2 * e)) * std::log((1 - e * s) / (1 + e * s)));
        phi += d;
        if (!(std::fabs(d) > 1e-15)) {
            done = !std::isnan(d);
            break;
        }
    }
    // Steps that keep hopping by a few units in the last place have converged as far as doubles allow.
    if (!done && std::fabs(d) < 1e-13) done = true;
    setFlag(converged, done);
    return phi;
}

Projection longlatProjection(const Geodesic& g) {
    Projection p;
    p.method = "longlat"_s;
    p.geodesic = g;
    return setUpProjection(std::move(p));
}

Projection setUpProjection(Projection p) {
    if (p.lat0 > 90) p.lat0 = 90;
    if (p.lat0 < -90) p.lat0 = -90;
    const double e = eOf(p), e2 = p.geodesic.e2;
    const double phi0 = p.lat0 * degree;
    p.constants = {};
    switch (methodOf(p.method)) {
    case kTmerc:
        setUpTmerc(p);
        break;
    case kMerc: {
        double k = p.k0;
        if (p.hasLatTs) {
            double pts = p.latTs * degree;
            k = std::cos(pts) / std::sqrt(1 - e2 * sq(std::sin(pts)));
        }
        p.constants = {k};
        break;
    }
    case kEqc:
        p.constants = {std::cos(p.latTs * degree)};
        break;
    case kLcc:
    case kAea: {
        double phi1 = p.lat1 * degree, phi2 = p.hasLat2 ? p.lat2 * degree : phi1;
        bool two = std::fabs(phi1 - phi2) >= 1e-10;
        double m1 = mOf(e2, phi1), m2 = mOf(e2, phi2);
        if (methodOf(p.method) == kLcc) {
            double t1 = tOf(e, phi1), t2 = tOf(e, phi2), t0 = tOf(e, phi0);
            double n = two ? std::log(m1 / m2) / std::log(t1 / t2) : std::sin(phi1);
            double F = m1 * std::pow(t1, -n) / n;
            double rho0 = std::fabs(std::fabs(phi0) - halfPi) < 1e-10 ? 0 : F * std::pow(t0, n);
            p.constants = {n, F, rho0};
        } else {
            double q1 = qOf(e, e2, std::sin(phi1)), q2 = qOf(e, e2, std::sin(phi2)),
                   q0 = qOf(e, e2, std::sin(phi0));
            double n = two ? (sq(m1) - sq(m2)) / (q2 - q1) : std::sin(phi1);
            double C = sq(m1) + n * q1;
            double rho0 = C - n * q0 < 0 ? kNaN : std::sqrt(C - n * q0) * (1 / n);
            p.constants = {n, C, rho0, 1 / n};
        }
        break;
    }
    case kCea: {
        double k = p.k0, s = 0;
        if (p.hasLatTs) {
            k = std::cos(p.latTs * degree);
            s = std::sin(p.latTs * degree);
        }
        if (e2 != 0) k /= std::sqrt(1 - e2 * s * s);
        double qp = e < 1e-7 ? 2 : (1 - e2) * (1 / (1 - e * e) - (1 / (2 * e)) * std::log((1 - e) / (1 + e)));
        p.constants = {k, qp};
        break;
    }
    case kEqearth: {
        if (e2 == 0) {
            p.constants = {1, 1};
        } else {
            double qp =
                e < 1e-7 ? 2 : (1 - e2) * (1 / (1 - e * e) - (1 / (2 * e)) * std::log((1 - e) / (1 + e)));
            p.constants = {qp, std::sqrt(qp / 2)};
        }
        break;
    }
    case kCass:
        p.constants = {meridianArc(p.geodesic, phi0) / p.geodesic.a};
        break;
    case kPoly:
        p.constants = {e2 != 0 ? meridianArc(p.geodesic, phi0) / p.geodesic.a : -phi0};
        break;
    case kColUrban: {
        double s0 = std::sin(phi0), w = 1 - e2 * s0 * s0;
        double nu0 = 1 / std::sqrt(w), rho0 = (1 - e2) / (w * std::sqrt(w));
        double h = p.h0 / p.geodesic.a;
        p.constants = {
            h, rho0, 1 + h / nu0, std::tan(phi0) / (2 * rho0 * nu0), 1 + h, rho0 * (1 + h / (1 - e2))};
        break;
    }
    case kNzmg:
        p.lat0 = -41;
        p.lon0 = 173;
        p.x0 = 2510000;
        p.y0 = 6023150;
        break;
    case kStere:
    case kSterea:
    case kLaea:
    case kOmerc:
    case kSomerc:
    case kKrovak:
    case kLabrd:
    case kAeqd:
        setUpAzimuthal(p);
        break;
    default:
        break;
    }
    return p;
}

rt::Result<void> checkProjection(const Projection& p) {
    auto fail = [&](const char* why) {
        return rt::Result<void>::fail(
            rt::interp("geodesy: the ", p.method, " projection can't be set up: ", rt::Str(why)));
    };
    Method m = methodOf(p.method);
    if (m == kOmerc && std::isnan(p.azimuth) && std::isnan(p.gamma) && p.lat1 == p.lat2 &&
        angleDifference(std::isnan(p.lon1) ? 0 : p.lon1, std::isnan(p.lon2) ? 0 : p.lon2).d == 0)
        return fail("the two points of the central line coincide");
    for (double v : {p.lat0, p.lon0, p.lat1, p.lat2, p.latTs, p.k0, p.x0, p.y0, p.lonc, p.h0, p.azi})
        if (!std::isfinite(v)) return fail("a parameter isn't a number");
    if (!(p.k0 > 0)) return fail("the scale factor must be above 0");
    if ((m == kLcc || m == kAea) && p.constants.size() > 0 && p.constants[0] == 0)
        return fail("the standard parallels lie symmetric about the equator");
    if (m == kLcc && std::fabs(std::fabs(p.lat1) - 90) < 1e-9 && !p.hasLat2)
        return fail("the standard parallel is a pole");
    if (m == kCea && p.constants.size() > 0 && std::fabs(p.constants[0]) < 1e-12)
        return fail("the standard parallel is a pole");
    if (m == kOmerc && std::fabs(std::fabs(p.lat0) - 90) < 1e-9)
        return fail("the projection centre is a pole");
    for (double v : p.constants)
        if (!std::isfinite(v)) return fail("its parameters give no finite constants");
    return {};
}

// ---- transverse Mercator ----

XY tmercForward(const Projection& p, double lam, double phi) {
    // Beyond 90° from the central meridian the series describes no point of the map.
    if (std::fabs(lam) >= halfPi) return {kNaN, kNaN};
    const double e = eOf(p);
    const rt::List<double>& al = p.krugerAlpha;
    double tau = std::tan(phi);
    double u = e * tau / std::hypot(1.0, tau);
    double sigma = std::sinh(0.5 * e * std::log((1 + u) / (1 - u)));
    double taup = tau * std::hypot(1.0, sigma) - sigma * std::hypot(1.0, tau);
    double cl = std::cos(lam);
    double xip = std::atan2(taup, cl);
    double etap = asinhSigned(std::sin(lam) / std::hypot(taup, cl));
    double xi = xip, eta = etap;
    double e2eta = std::exp(2 * etap), e2etaInv = 1 / e2eta;
    double ep = 1, em = 1;
    // The multiples of 2ξ′ by angle addition from one sine and cosine, the powers of e^(2η′) by
    // products: one transcendental call each instead of six keeps a point well under a microsecond.
    const double s2 = std::sin(2 * xip), c2 = std::cos(2 * xip);
    double s = s2, c = c2;
    for (int j = 1; j <= 6; ++j) {
        ep *= e2eta;
        em *= e2etaInv;
        xi += al[j] * s * (ep + em) / 2;
        eta += al[j] * c * (ep - em) / 2;
        double sn = s * c2 + c * s2;
        c = c * c2 - s * s2;
        s = sn;
    }
    double kA = p.constants[0] * p.k0;
    return {kA * eta + p.x0, (p.y0 + kA * xi) - p.constants[1]};
}

XY tmercInverse(const Projection& p, double x, double y, bool* converged) {
    const rt::List<double>& be = p.krugerBeta;
    double kA = p.constants[0] * p.k0;
    double eta = (x - p.x0) / kA, xi = (y - p.y0 + p.constants[1]) / kA;
    // Points beyond the reach of the series (a quarter turn from the central meridian) have no
    // preimage.
    if (std::fabs(eta) > 5 || std::fabs(xi) > 2 * halfPi) return {kNaN, kNaN};
    double xip = xi, etap = eta;
    double e2eta = std::exp(2 * eta), e2etaInv = 1 / e2eta;
    double ep = 1, em = 1;
    const double s2 = std::sin(2 * xi), c2 = std::cos(2 * xi);
    double sj = s2, cj = c2;
    for (int j = 1; j <= 6; ++j) {
        ep *= e2eta;
        em *= e2etaInv;
        xip -= be[j] * sj * (ep + em) / 2;
        etap -= be[j] * cj * (ep - em) / 2;
        double sn = sj * c2 + cj * s2;
        cj = cj * c2 - sj * s2;
        sj = sn;
    }
    double s = std::sinh(etap), c = std::cos(xip);
    double taup = std::sin(xip) / std::hypot(s, c);
    double lam = std::atan2(s, c);
    double tau = conformalToGeodeticTan(p, taup, converged);
    return {lam, std::atan(tau)};
}

// ---- Mercator, web Mercator, equidistant cylindrical ----

XY mercForward(const Projection& p, double lam, double phi) {
    if (std::fabs(phi) >= halfPi) return {kNaN, kNaN};
    const double e = eOf(p), a = p.geodesic.a, k = p.constants[0];
    double tau = std::tan(phi), s = std::sin(phi);
    double psi = asinhSigned(tau) - 0.5 * e * std::log((1 + e * s) / (1 - e * s));
    return {a * k * lam + p.x0, a * k * psi + p.y0};
}

XY mercInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, k = p.constants[0];
    double lam = (x - p.x0) / (a * k), psi = (y - p.y0) / (a * k);
    double taup = (std::exp(psi) - std::exp(-psi)) / 2;
    return {lam, std::atan(conformalToGeodeticTan(p, taup, converged))};
}

XY webmercForward(const Projection& p, double lam, double phi) {
    if (std::fabs(phi) >= halfPi) return {kNaN, kNaN};
    const double a = p.geodesic.a;
    return {a * lam + p.x0, a * std::log(std::tan(phi / 2 + quarterPi)) + p.y0};
}

XY webmercInverse(const Projection& p, double x, double y) {
    const double a = p.geodesic.a;
    return {(x - p.x0) / a, halfPi - 2 * std::atan(std::exp(-(y - p.y0) / a))};
}

XY eqcForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, c = p.constants[0];
    return {lam * (c * a) + p.x0, a * (phi - p.lat0 * degree) + p.y0};
}

XY eqcInverse(const Projection& p, double x, double y) {
    const double a = p.geodesic.a, c = p.constants[0];
    return {(x - p.x0) / (c * a), (y - p.y0) / a + p.lat0 * degree};
}

// ---- conics ----

XY lccForward(const Projection& p, double lam, double phi) {
    const double n = p.constants[0], F = p.constants[1], rho0 = p.constants[2];
    const double a = p.geodesic.a, k0 = p.k0;
    double rho;
    if (std::fabs(std::fabs(phi) - halfPi) < 1e-10) {
        if (phi * n <= 0) return {kNaN, kNaN};
        rho = 0;
    } else {
        rho = F * std::pow(tOf(eOf(p), phi), n);
    }
    double theta = n * lam;
    return {p.x0 + a * k0 * rho * std::sin(theta), p.y0 + a * k0 * (rho0 - rho * std::cos(theta))};
}

XY lccInverse(const Projection& p, double x, double y, bool* converged) {
    const double n = p.constants[0], F = p.constants[1], rho0 = p.constants[2];
    const double a = p.geodesic.a, k0 = p.k0;
    double xp = (x - p.x0) / (a * k0), yp = rho0 - (y - p.y0) / (a * k0);
    double rho = hypotScaled(xp, yp);
    if (rho == 0) return {0, n > 0 ? halfPi : -halfPi};
    if (n < 0) {
        rho = -rho;
        xp = -xp;
        yp = -yp;
    }
    double t = std::pow(rho / F, 1 / n);
    double taup = (1 / t - t) / 2;
    double phi = std::atan(conformalToGeodeticTan(p, taup, converged));
    return {std::atan2(xp, yp) / n, phi};
}

XY aeaForward(const Projection& p, double lam, double phi) {
    const double n = p.constants[0], C = p.constants[1], rho0 = p.constants[2], ninv = p.constants[3];
    const double a = p.geodesic.a;
    double q = qOf(eOf(p), p.geodesic.e2, std::sin(phi));
    if (C - n * q < 0) return {kNaN, kNaN};
    double rho = std::sqrt(C - n * q) * ninv;
    double theta = n * lam;
    return {p.x0 + a * rho * std::sin(theta), p.y0 + a * (rho0 - rho * std::cos(theta))};
}

XY aeaInverse(const Projection& p, double x, double y, bool* converged) {
    const double n = p.constants[0], C = p.constants[1], rho0 = p.constants[2], ninv = p.constants[3];
    const double a = p.geodesic.a;
    double xp = (x - p.x0) / a, yp = rho0 - (y - p.y0) / a;
    double rho = hypotScaled(xp, yp);
    if (rho == 0) return {0, n > 0 ? halfPi : -halfPi};
    if (n < 0) {
        rho = -rho;
        xp = -xp;
        yp = -yp;
    }
    double q = (C - sq(rho / ninv)) / n;
    // A q beyond the pole's value lies outside the map.
    double qp = qOf(eOf(p), p.geodesic.e2, 1);
    if (std::fabs(q) > qp * (1 + 1e-12)) return {kNaN, kNaN};
    return {std::atan2(xp, yp) / n, latitudeFromQ(p, std::clamp(q, -qp, qp), converged)};
}

// ---- cylindrical equal-area and Equal Earth ----

namespace {
constexpr double A1 = 1.340264, A2 = -0.081106, A3 = 0.000893, A4 = 0.003796, M = 0.8660254037844386;
constexpr double A23 = -0.24331799999999998, A37 = 0.0062510000000000005, A49 = 0.034164;
double pOf(double t) {
    double t2 = t * t, t6 = t2 * t2 * t2;
    return A1 + A2 * t2 + t6 * (A3 + A4 * t2);
}
double dpOf(double t) {
    double t2 = t * t, t6 = t2 * t2 * t2;
    return A1 + A23 * t2 + t6 * (A37 + A49 * t2);
}
} // namespace

XY ceaForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, k = p.constants[0];
    double x = p.x0 + lam * a * k;
    if (p.geodesic.e2 == 0) return {x, p.y0 + a * std::sin(phi) / k};
    return {x, p.y0 + 0.5 * a * qOf(eOf(p), p.geodesic.e2, std::sin(phi)) / k};
}

XY ceaInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, k = p.constants[0];
    double yp = (y - p.y0) / a, lam = ((x - p.x0) / a) / k;
    if (p.geodesic.e2 == 0) return {lam, std::asin(std::clamp(yp * k, -1.0, 1.0))};
    double qp = p.constants[1];
    return {lam, latitudeFromQ(p, std::clamp(2 * k * yp, -qp, qp), converged)};
}

XY eqearthForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a;
    double s = p.geodesic.e2 == 0
                   ? std::sin(phi)
                   : std::clamp(qOf(eOf(p), p.geodesic.e2, std::sin(phi)) / p.constants[0], -1.0, 1.0);
    double th = std::asin(M * s);
    double R = a * p.constants[1];
    return {p.x0 + R * lam * std::cos(th) / (M * dpOf(th)), p.y0 + R * th * pOf(th)};
}

XY eqearthInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, r = p.constants[1];
    double yp = std::clamp(((y - p.y0) / a) / r, -1.3173627591574, 1.3173627591574);
    double th = yp;
    bool done = false;
    double d = 0;
    for (int i = 0; i < 20; ++i) {
        d = (th * pOf(th) - yp) / dpOf(th);
        th -= d;
        if (std::fabs(d) < 1e-15) {
            done = true;
            break;
        }
    }
    if (!done && std::fabs(d) < 1e-13) done = true;
    setFlag(converged, done);
    double s = std::clamp(std::sin(th) / M, -1.0, 1.0);
    double phi = p.geodesic.e2 == 0 ? std::asin(s) : latitudeFromQ(p, s * p.constants[0], converged);
    double lam = dpOf(th) * M * (((x - p.x0) / a) / r) / std::cos(th);
    // Beyond the outline of the map there is no point.
    if (std::fabs(lam) > M_PI * (1 + 1e-12)) return {kNaN, kNaN};
    return {lam, phi};
}

// ---- Cassini-Soldner ----

XY cassForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e2 = p.geodesic.e2;
    if (e2 == 0)
        return {p.x0 + a * std::asin(std::cos(phi) * std::sin(lam)),
                p.y0 + a * (std::atan2(std::tan(phi), std::cos(lam)) - p.lat0 * degree)};
    double A = lam * std::cos(phi), T = sq(std::tan(phi)), C = e2 * sq(std::cos(phi)) / (1 - e2);
    double w = 1 / (1 - e2 * sq(std::sin(phi))), nu = std::sqrt(w);
    double A2 = A * A;
    double xp = nu * A * (1 - T * A2 * (0.16666666666666666 + (8 - T + 8 * C) * A2 / 120));
    double X = (meridianArc(p.geodesic, phi) / a - p.constants[0]) +
               nu * std::tan(phi) * A2 * (0.5 + (5 - T + 6 * C) * A2 / 24);
    if (p.hyperbolic) X -= X * X * X / (6 * (1 - e2) * w * w);
    return {p.x0 + a * xp, p.y0 + a * X};
}

XY cassInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, e2 = p.geodesic.e2;
    if (e2 == 0) {
        double xp = (x - p.x0) / a, D = (y - p.y0) / a + p.lat0 * degree;
        return {std::atan2(std::tan(xp), std::cos(D)), std::asin(std::cos(xp) * std::sin(D))};
    }
    double xp = (x - p.x0) / a;
    double m1 = ((y - p.y0) / a + p.constants[0]) * a;
    bool ok = true;
    double phi1 = footpointLatitude(p.geodesic, m1, &ok);
    double T1 = sq(std::tan(phi1)), w = 1 / (1 - e2 * sq(std::sin(phi1))), nu = std::sqrt(w);
    double rho = (1 - e2) * w * nu, D = xp / nu, D2 = D * D;
    double phi = phi1 - (std::tan(phi1) * nu / rho) * D2 * (0.5 - (1 + 3 * T1) * D2 / 24);
    double lam = D * (1 - T1 * D2 * (0.3333333333333333 - (1 + 3 * T1) * D2 / 15)) / std::cos(phi1);
    bool done = false;
    for (int i = 0; i < 15; ++i) {
        XY f = cassForward(p, lam, phi);
        double rx = (f.x - x) / a, ry = (f.y - y) / a;
        if (std::fabs(rx) + std::fabs(ry) < 1e-15) {
            done = true;
            break;
        }
        XY fl = cassForward(p, lam + 1e-8, phi), fp = cassForward(p, lam, phi + 1e-8);
        double xl = (fl.x - f.x) / (1e-8 * a), yl = (fl.y - f.y) / (1e-8 * a);
        double xph = (fp.x - f.x) / (1e-8 * a), yph = (fp.y - f.y) / (1e-8 * a);
        double det = xl * yph - xph * yl;
        if (det == 0) break;
        lam -= (yph * rx - xph * ry) / det;
        phi -= (xl * ry - yl * rx) / det;
    }
    // A residual at the level of rounding counts as met: the forward differences limit the last step.
    XY f = cassForward(p, lam, phi);
    if (!done && std::fabs(f.x - x) + std::fabs(f.y - y) < 1e-6) done = true;
    setFlag(converged, done && ok);
    return {lam, phi};
}

// ---- polyconic and Colombia urban ----

XY polyForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e2 = p.geodesic.e2, c0 = p.constants[0];
    if (e2 == 0) {
        if (std::fabs(phi) <= 1e-10) return {p.x0 + a * lam, p.y0 + a * c0};
        double cot = 1 / std::tan(phi), E = lam * std::sin(phi);
        return {p.x0 + a * cot * std::sin(E), p.y0 + a * (phi - p.lat0 * degree + cot * (1 - std::cos(E)))};
    }
    if (std::fabs(phi) <= 1e-10) return {p.x0 + a * lam, p.y0 - a * c0};
    double s = std::sin(phi), c = std::cos(phi);
    double N = std::fabs(c) > 1e-10 ? c / (std::sqrt(1 - e2 * s * s) * s) : 0;
    double E = lam * s;
    return {p.x0 + a * N * std::sin(E),
            p.y0 + a * ((1 - std::cos(E)) * N + meridianArc(p.geodesic, phi) / a - c0)};
}

XY polyInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, e2 = p.geodesic.e2, c0 = p.constants[0];
    double xp = (x - p.x0) / a;
    bool done = false;
    if (e2 == 0) {
        double A = (y - p.y0) / a + p.lat0 * degree;
        if (std::fabs(A) <= 1e-10) return {xp, 0};
        double B = xp * xp + A * A, phi = A;
        for (int i = 0; i < 30; ++i) {
            double t = std::tan(phi);
            double d = (A * (phi * t + 1) - phi - 0.5 * (phi * phi + B) * t) / ((phi - A) / t - 1);
            phi -= d;
            if (!(std::fabs(d) > 1e-15)) {
                done = !std::isnan(d);
                break;
            }
        }
        setFlag(converged, done);
        return {std::asin(xp * std::tan(phi)) / std::sin(phi), phi};
    }
    double A = (y - p.y0) / a + c0;
    if (std::fabs(A) <= 1e-10) return {xp, 0};
    double B = xp * xp + A * A, phi = A;
    for (int i = 0; i < 40; ++i) {
        double s = std::sin(phi), cs = std::cos(phi);
        double ma = meridianArc(p.geodesic, phi) / a;
        double w = 1 - e2 * s * s;
        double mp = (1 - e2) / (w * std::sqrt(w));
        double C = std::sqrt(w) * std::tan(phi);
        double sc = s * cs;
        double d = (A * (C * ma + 1) - ma - 0.5 * (ma * ma + B) * C) /
                   (e2 * 2 * sc * (ma * ma + B - 2 * A * ma) / (4 * C) + (A - ma) * (C * mp - 1 / sc) - mp);
        phi -= d;
        if (std::fabs(d) <= 1e-15) {
            done = true;
            break;
        }
    }
    setFlag(converged, done);
    double s = std::sin(phi);
    return {std::asin(xp * std::tan(phi) * std::sqrt(1 - e2 * s * s)) / s, phi};
}

XY colUrbanForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e2 = p.geodesic.e2;
    const rt::List<double>& c = p.constants;
    double phi0 = p.lat0 * degree;
    double sm = std::sin((phi0 + phi) / 2), wm = 1 - e2 * sm * sm;
    double rhom = (1 - e2) / (wm * std::sqrt(wm));
    double G = 1 + c[0] / rhom;
    double nu = 1 / std::sqrt(1 - e2 * sq(std::sin(phi)));
    double u = nu * std::cos(phi) * lam;
    return {p.x0 + c[2] * a * u, p.y0 + c[1] * a * G * (phi - phi0 + c[3] * u * u)};
}

XY colUrbanInverse(const Projection& p, double x, double y) {
    const double a = p.geodesic.a, e2 = p.geodesic.e2;
    const rt::List<double>& c = p.constants;
    double xp = (x - p.x0) / a, yp = (y - p.y0) / a;
    double phi = p.lat0 * degree + yp / c[5] - c[3] * sq(xp / c[4]);
    double nu = 1 / std::sqrt(1 - e2 * sq(std::sin(phi)));
    return {xp / (nu * c[4] * std::cos(phi)), phi};
}

// ---- the drivers ----

namespace {

XY forwardMethod(const Projection& p, Method m, double lam, double phi) {
    switch (m) {
    case kTmerc:
        return tmercForward(p, lam, phi);
    case kMerc:
        return mercForward(p, lam, phi);
    case kWebmerc:
        return webmercForward(p, lam, phi);
    case kLcc:
        return lccForward(p, lam, phi);
    case kAea:
        return aeaForward(p, lam, phi);
    case kStere:
        return stereForward(p, lam, phi);
    case kSterea:
        return stereaForward(p, lam, phi);
    case kLaea:
        return laeaForward(p, lam, phi);
    case kEqc:
        return eqcForward(p, lam, phi);
    case kCass:
        return cassForward(p, lam, phi);
    case kOmerc:
        return omercForward(p, lam, phi);
    case kSomerc:
        return somercForward(p, lam, phi);
    case kKrovak:
        return krovakForward(p, lam, phi);
    case kColUrban:
        return colUrbanForward(p, lam, phi);
    case kPoly:
        return polyForward(p, lam, phi);
    case kAeqd:
        return aeqdForward(p, lam, phi);
    case kCea:
        return ceaForward(p, lam, phi);
    case kEqearth:
        return eqearthForward(p, lam, phi);
    case kLabrd:
        return labrdForward(p, lam, phi);
    case kNzmg:
        return nzmgForward(p, lam, phi);
    default:
        return {kNaN, kNaN};
    }
}

XY inverseMethod(const Projection& p, Method m, double x, double y, bool* c) {
    switch (m) {
    case kTmerc:
        return tmercInverse(p, x, y, c);
    case kMerc:
        return mercInverse(p, x, y, c);
    case kWebmerc:
        return webmercInverse(p, x, y);
    case kLcc:
        return lccInverse(p, x, y, c);
    case kAea:
        return aeaInverse(p, x, y, c);
    case kStere:
        return stereInverse(p, x, y, c);
    case kSterea:
        return stereaInverse(p, x, y, c);
    case kLaea:
        return laeaInverse(p, x, y, c);
    case kEqc:
        return eqcInverse(p, x, y);
    case kCass:
        return cassInverse(p, x, y, c);
    case kOmerc:
        return omercInverse(p, x, y, c);
    case kSomerc:
        return somercInverse(p, x, y, c);
    case kKrovak:
        return krovakInverse(p, x, y, c);
    case kColUrban:
        return colUrbanInverse(p, x, y);
    case kPoly:
        return polyInverse(p, x, y, c);
    case kAeqd:
        return aeqdInverse(p, x, y, c);
    case kCea:
        return ceaInverse(p, x, y, c);
    case kEqearth:
        return eqearthInverse(p, x, y, c);
    case kLabrd:
        return labrdInverse(p, x, y, c);
    case kNzmg:
        return nzmgInverse(p, x, y, c);
    default:
        return {kNaN, kNaN};
    }
}

} // namespace

XY forward(const Crs& crs, double lon, double lat) {
    // Latitudes beyond the poles and coordinates that are not numbers describe no point.
    if (!(std::fabs(lat) <= 90) || !std::isfinite(lon)) return {kNaN, kNaN};
    const Projection& p = crs.projection;
    XY signs = axisSigns(crs.axis);
    double dlon = angleDifference(crs.primeMeridian, lon).d;
    Method m = methodOf(p.method);
    if (m == kLonglat) return {dlon / crs.angularUnit * signs.x, lat / crs.angularUnit * signs.y};
    double lam = angleDifference(p.lon0, dlon).d * degree, phi = lat * degree;
    XY r = forwardMethod(p, m, lam, phi);
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) return {kNaN, kNaN};
    return {r.x / crs.toMeter * signs.x, r.y / crs.toMeter * signs.y};
}

XY inverse(const Crs& crs, double x, double y, bool* converged) {
    if (converged) *converged = true;
    if (!std::isfinite(x) || !std::isfinite(y)) return {kNaN, kNaN};
    const Projection& p = crs.projection;
    XY signs = axisSigns(crs.axis);
    double xs = signs.x * x, ys = signs.y * y;
    Method m = methodOf(p.method);
    if (m == kLonglat) {
        double lat = ys * crs.angularUnit;
        if (!(std::fabs(lat) <= 90)) return {kNaN, kNaN};
        return {angleNormalize(xs * crs.angularUnit + crs.primeMeridian), lat};
    }
    XY r = inverseMethod(p, m, xs * crs.toMeter, ys * crs.toMeter, converged);
    double lat = r.y / degree;
    if (!std::isfinite(r.x) || !(std::fabs(lat) <= 90 + 1e-9)) return {kNaN, kNaN};
    lat = std::clamp(lat, -90.0, 90.0);
    double lon1 = angleNormalize(p.lon0 + r.x / degree);
    return {angleNormalize(lon1 + crs.primeMeridian), lat};
}

} // namespace geodesy
