// The azimuthal and oblique methods: stereographic (polar, oblique, equatorial) and double
// stereographic, Lambert azimuthal equal-area, Hotine oblique Mercator, Swiss oblique Mercator,
// Laborde, Krovak, New Zealand Map Grid and the azimuthal equidistant projection on the ellipsoid.
#include "geodesy/geodesic.hpp"
#include "geodesy/projections.hpp"
#include "geodesy/rhumb.hpp"

#include <algorithm>
#include <cmath>

namespace geodesy {

namespace {

using namespace rt::literals;

constexpr double quarterPi = 0.7853981633974483;
constexpr double pi = 3.141592653589793;

double sq(double x) {
    return x * x;
}
double eOf(const Projection& p) {
    return std::sqrt(std::fabs(p.geodesic.e2));
}
double S(double e, double phi) {
    double s = e * std::sin(phi);
    return (1 - s) / (1 + s);
}
double hypotScaled(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    double big = std::max(ax, ay), small = std::min(ax, ay);
    if (big == 0 || !std::isfinite(big)) return big;
    double r = small / big;
    return big * std::sqrt(1 + r * r);
}
void setFlag(bool* converged, bool ok) {
    if (converged && !ok) *converged = false;
}
double qOf(double e, double e2, double s) {
    if (e < 1e-7) return 2 * s;
    return (1 - e2) * (s / (1 - sq(e * s)) - (0.5 / e) * std::log((1 - e * s) / (1 + e * s)));
}
int64_t aspectOf(double phi0) {
    if (std::fabs(std::fabs(phi0) - halfPi) < 1e-10) return phi0 >= 0 ? 1 : 2;
    return std::fabs(phi0) > 1e-10 ? 3 : 4;
}

// Bessel 1841 and the cone of the Krovak projection.
constexpr double kKrA = 6377397.155, kKrE2 = 0.006674372230614, kKrE = 0.08169683121525584;
constexpr double kKrUQ = 1.04216856380474, kKrN = 0.9799247046208299, kKrTanS0 = 4.915157031071239;
constexpr double kKrTanHalf = 9.931008767325912;

constexpr double kNzR = 6378388, kNzToSec = 2.0626480624709638, kNzFromSec = 0.484813681109536;
constexpr double kNzC[] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                           -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
constexpr double kNzD[] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                           0.007317,     0.0122,       0.00394,     -0.0013};

void setUpStere(Projection& p) {
    const double e = eOf(p), phi0 = p.lat0 * degree;
    p.mode = aspectOf(phi0);
    if (p.mode <= 2) {
        double phic = p.hasLatTs ? std::fabs(p.latTs) * degree : halfPi;
        double c0;
        if (std::fabs(phic - halfPi) < 1e-10)
            c0 = 2 * p.k0 / std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e));
        else
            c0 = std::cos(phic) / (snyderT(p, phic) * std::sqrt(1 - sq(e * std::sin(phic))));
        p.constants = {c0, 0, 1};
    } else if (p.mode == 3) {
        double chi0 = conformalLatitude(p, phi0);
        p.constants = {2 * p.k0 * std::cos(phi0) / std::sqrt(1 - sq(e * std::sin(phi0))), std::sin(chi0),
                       std::cos(chi0)};
    } else {
        p.constants = {2 * p.k0, 0, 1};
    }
}

void setUpSterea(Projection& p) {
    const double e = eOf(p), e2 = p.geodesic.e2, phi0 = p.lat0 * degree;
    double n = std::sqrt(1 + e2 * std::pow(std::cos(phi0), 4) / (1 - e2));
    double chi0 = std::asin(std::sin(phi0) / n);
    double K = std::tan(chi0 / 2 + quarterPi) /
               (std::pow(std::tan(phi0 / 2 + quarterPi), n) * std::pow(S(e, phi0), n * e / 2));
    double R = std::sqrt(1 - e2) / (1 - e2 * sq(std::sin(phi0)));
    p.constants = {n, K, n * e / 2, chi0, R};
}

void setUpLaea(Projection& p) {
    const double e = eOf(p), e2 = p.geodesic.e2, phi0 = p.lat0 * degree;
    p.mode = aspectOf(phi0);
    double qp = e < 1e-7 ? 2 : (1 - e2) * (1 / (1 - e2) - (0.5 / e) * std::log((1 - e) / (1 + e)));
    double rq = std::sqrt(qp / 2);
    if (p.mode <= 2) {
        p.constants = {qp, rq, 0, 1, 1, 1, 1};
    } else if (p.mode == 3) {
        double sb = qOf(e, e2, std::sin(phi0)) / qp, cb = std::sqrt(1 - sb * sb);
        double D = std::cos(phi0) / (std::sqrt(1 - e2 * sq(std::sin(phi0))) * rq * cb);
        p.constants = {qp, rq, sb, cb, D, rq * D, rq / D};
    } else {
        p.constants = {qp, rq, 0, 1, 1 / rq, 1, qp / 2};
    }
}

void setUpOmerc(Projection& p) {
    const double e2 = p.geodesic.e2, phi0 = p.lat0 * degree;
    double com = std::sqrt(1 - e2), A, B, D, E, F;
    if (std::fabs(phi0) > 1e-10) {
        double s = std::sin(phi0), c = std::cos(phi0);
        double con = 1 - e2 * s * s;
        B = std::sqrt(1 + e2 * std::pow(c, 4) / (1 - e2));
        A = p.k0 * B * com / con;
        D = B * com / (c * std::sqrt(con));
        F = D * D - 1;
        if (F <= 0)
            F = 0;
        else
            F = phi0 < 0 ? -std::sqrt(F) : std::sqrt(F);
        F += D;
        E = F * std::pow(snyderT(p, phi0), B);
    } else {
        B = 1 / com;
        A = p.k0;
        D = E = F = 1;
    }
    double gamma0, alphac, rot, lam0;
    if (std::isnan(p.azimuth) && std::isnan(p.gamma)) {
        double phi1 = p.lat1 * degree, phi2 = p.lat2 * degree;
        double lam1 = (std::isnan(p.lon1) ? 0 : p.lon1) * degree,
               lam2 = (std::isnan(p.lon2) ? 0 : p.lon2) * degree;
        double H = std::pow(snyderT(p, phi1), B), L = std::pow(snyderT(p, phi2), B);
        double F2 = E / H, P = (L - H) / (L + H), J = (E * E - H * L) / (E * E + H * L);
        if (lam1 - lam2 < -pi)
            lam2 -= 2 * pi;
        else if (lam1 - lam2 > pi)
            lam2 += 2 * pi;
        lam0 = 0.5 * (lam1 + lam2) - std::atan(J * std::tan(0.5 * B * (lam1 - lam2)) / P) / B;
        lam0 = angleNormalize(lam0 / degree) * degree;
        double delta = angleNormalize((lam1 - lam0) / degree) * degree;
        gamma0 = std::atan(2 * std::sin(B * delta) / (F2 - 1 / F2));
        alphac = std::asin(std::clamp(D * std::sin(gamma0), -1.0, 1.0));
        rot = alphac;
    } else {
        if (std::isnan(p.azimuth)) {
            gamma0 = p.gamma * degree;
            alphac = std::asin(std::clamp(D * std::sin(gamma0), -1.0, 1.0));
            rot = gamma0;
        } else {
            alphac = p.azimuth * degree;
            gamma0 = std::asin(std::clamp(std::sin(alphac) / D, -1.0, 1.0));
            rot = std::isnan(p.gamma) ? alphac : p.gamma * degree;
        }
        lam0 = p.lonc * degree - std::asin(std::clamp(0.5 * (F - 1 / F) * std::tan(gamma0), -1.0, 1.0)) / B;
    }
    p.lon0 = angleNormalize(lam0 / degree);
    double rB = 1 / B, ArB = A * rB, BrA = 1 / ArB;
    double u0 = 0;
    if (!p.noOff) {
        u0 = std::fabs(ArB * std::atan(std::sqrt(D * D - 1) / std::cos(alphac)));
        if (phi0 < 0) u0 = -u0;
    }
    p.constants = {A,
                   B,
                   E,
                   ArB,
                   BrA,
                   rB,
                   std::sin(gamma0),
                   std::cos(gamma0),
                   std::sin(rot),
                   std::cos(rot),
                   ArB * std::log(std::tan(quarterPi - 0.5 * gamma0)),
                   ArB * std::log(std::tan(quarterPi + 0.5 * gamma0)),
                   u0};
}

void setUpSomerc(Projection& p) {
    const double e = eOf(p), e2 = p.geodesic.e2, phi0 = p.lat0 * degree;
    double c = std::sqrt(1 + e2 * std::pow(std::cos(phi0), 4) / (1 - e2));
    double phip0 = std::asin(std::sin(phi0) / c);
    double s = e * std::sin(phi0);
    double K = std::log(std::tan(quarterPi + 0.5 * phip0)) -
               c * (std::log(std::tan(quarterPi + 0.5 * phi0)) - (e / 2) * std::log((1 + s) / (1 - s)));
    double kR = p.k0 * std::sqrt(1 - e2) / (1 - s * s);
    p.constants = {K, c, e / 2, kR, std::cos(phip0), std::sin(phip0)};
}

void setUpLabrd(Projection& p) {
    const double e = eOf(p), e2 = p.geodesic.e2, phi0 = p.lat0 * degree;
    double s = std::sin(phi0), w = 1 - e2 * s * s, N = 1 / std::sqrt(w), R = (1 - e2) * N / w;
    double kRg = p.k0 * std::sqrt(N * R);
    double p0s = std::atan(std::sqrt(R / N) * std::tan(phi0));
    double A = s / std::sin(p0s);
    double C = 0.5 * e * A * std::log((1 + e * s) / (1 - e * s)) -
               A * std::log(std::tan(quarterPi + 0.5 * phi0)) + std::log(std::tan(quarterPi + 0.5 * p0s));
    double alpha = p.azi * degree;
    double Ca = (1 - std::cos(2 * alpha)) / (12 * kRg * kRg), Cb = std::sin(2 * alpha) / (12 * kRg * kRg);
    p.constants = {kRg, p0s, A, C, Ca, Cb, 3 * (Ca * Ca - Cb * Cb), 6 * Ca * Cb};
}

void setUpKrovak(Projection& p) {
    const double phi0 = p.lat0 * degree;
    double alpha = std::sqrt(1 + kKrE2 * std::pow(std::cos(phi0), 4) / (1 - kKrE2));
    double u0 = std::asin(std::sin(phi0) / alpha);
    double s = kKrE * std::sin(phi0);
    double k = std::pow((1 + s) / (1 - s), alpha * kKrE / 2) * std::tan(u0 / 2 + quarterPi) /
               std::pow(std::tan(phi0 / 2 + quarterPi), alpha);
    double rho0 = p.k0 * std::sqrt(1 - kKrE2) / (1 - kKrE2 * sq(std::sin(phi0))) / kKrTanS0;
    p.constants = {alpha, k, kKrN, rho0, halfPi - kKrUQ, p.czech ? 1.0 : -1.0, kKrE};
}

void setUpAeqd(Projection& p) {
    const double phi0 = p.lat0 * degree;
    if (std::fabs(std::fabs(phi0) - halfPi) < 1e-10)
        p.mode = phi0 > 0 ? 1 : 2;
    else
        p.mode = std::fabs(phi0) < 1e-10 ? 4 : 3;
    double C = 0;
    if (p.guam)
        C = meridianArc(p.geodesic, phi0) / p.geodesic.a;
    else if (p.mode == 1)
        C = meridianArc(p.geodesic, halfPi) / p.geodesic.a;
    else if (p.mode == 2)
        C = meridianArc(p.geodesic, -halfPi) / p.geodesic.a;
    p.constants = {C};
}

} // namespace

void setUpAzimuthal(Projection& p) {
    std::string_view m = p.method.view();
    if (m == "stere")
        setUpStere(p);
    else if (m == "sterea")
        setUpSterea(p);
    else if (m == "laea")
        setUpLaea(p);
    else if (m == "omerc")
        setUpOmerc(p);
    else if (m == "somerc")
        setUpSomerc(p);
    else if (m == "labrd")
        setUpLabrd(p);
    else if (m == "krovak")
        setUpKrovak(p);
    else if (m == "aeqd")
        setUpAeqd(p);
}

// ---- stereographic ----

XY stereForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e = eOf(p);
    const rt::List<double>& c = p.constants;
    double sl = std::sin(lam), cl = std::cos(lam);
    if (p.mode == 1 || p.mode == 2) {
        if (p.mode == 2) {
            cl = -cl;
            phi = -phi;
        }
        if (std::fabs(phi + halfPi) < 1e-15) return {kNaN, kNaN};
        double t = std::tan((halfPi - phi) * 0.5) / std::pow(S(e, phi), e / 2);
        double rho = a * c[0] * t;
        return {p.x0 + rho * sl, p.y0 - rho * cl};
    }
    double chi = 2 * std::atan(std::tan((phi + halfPi) * 0.5) * std::pow(S(e, phi), e / 2)) - halfPi;
    if (p.mode == 3) {
        double A = c[0] / (c[2] * (1 + c[1] * std::sin(chi) + c[2] * std::cos(chi) * cl));
        return {p.x0 + a * A * std::cos(chi) * sl,
                p.y0 + a * A * (c[2] * std::sin(chi) - c[1] * std::cos(chi) * cl)};
    }
    double A = c[0] / (1 + std::cos(chi) * cl);
    return {p.x0 + a * A * std::cos(chi) * sl, p.y0 + a * A * std::sin(chi)};
}

XY stereInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a;
    const rt::List<double>& c = p.constants;
    double xp = (x - p.x0) / a, yp = (y - p.y0) / a;
    double rho = hypotScaled(xp, yp);
    if (p.mode == 1 || p.mode == 2) {
        if (p.mode == 1) yp = -yp;
        if (rho == 0) return {0, p.mode == 1 ? halfPi : -halfPi};
        double f = std::log(rho / c[0]);
        double taup = (std::exp(-f) - std::exp(f)) * 0.5;
        double phi = std::atan(conformalToGeodeticTan(p, taup, converged));
        return {std::atan2(xp, yp), p.mode == 2 ? -phi : phi};
    }
    double s = p.mode == 3 ? c[1] : 0, cc = p.mode == 3 ? c[2] : 1;
    double ce = 2 * std::atan2(cc * rho, c[0]);
    double chi, lam;
    if (rho == 0) {
        chi = std::asin(s);
        lam = 0;
    } else {
        chi = std::asin(yp * std::sin(ce) * cc / rho + std::cos(ce) * s);
        lam = std::atan2(xp * std::sin(ce), rho * cc * std::cos(ce) - yp * s * std::sin(ce));
    }
    return {lam, std::atan(conformalToGeodeticTan(p, std::tan(chi), converged))};
}

XY stereaForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e = eOf(p);
    const rt::List<double>& c = p.constants;
    double n = c[0], K = c[1], chi0 = c[3], R = c[4];
    double chi =
        2 * std::atan(K * std::pow(std::tan(0.5 * phi + quarterPi), n) * std::pow(S(e, phi), c[2])) - halfPi;
    double L = n * lam;
    double k = p.k0 * 2 * R /
               (1 + std::sin(chi) * std::sin(chi0) + std::cos(chi) * std::cos(chi0) * std::cos(L)) * a;
    return {p.x0 + k * std::cos(chi) * std::sin(L),
            p.y0 + k * (std::sin(chi) * std::cos(chi0) - std::sin(chi0) * std::cos(chi) * std::cos(L))};
}

XY stereaInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, e = eOf(p);
    const rt::List<double>& c = p.constants;
    double n = c[0], K = c[1], chi0 = c[3], R = c[4];
    double xp = (x - p.x0) / (a * p.k0), yp = (y - p.y0) / (a * p.k0);
    double rho = hypotScaled(xp, yp);
    double chi, L;
    if (rho == 0) {
        chi = chi0;
        L = 0;
    } else {
        double ce = 2 * std::atan2(rho, 2 * R);
        chi = std::asin(yp * std::sin(ce) * std::cos(chi0) / rho + std::sin(chi0) * std::cos(ce));
        L = std::atan2(xp * std::sin(ce),
                       rho * std::cos(chi0) * std::cos(ce) - yp * std::sin(chi0) * std::sin(ce));
    }
    double m = std::pow(std::tan(0.5 * chi + quarterPi) / K, 1 / n);
    double phi = chi, next = chi;
    bool done = false;
    for (int i = 0; i < 30; ++i) {
        next = 2 * std::atan(m * std::pow(S(e, phi), -e / 2)) - halfPi;
        if (std::fabs(next - phi) < 1e-15) {
            done = true;
            break;
        }
        phi = next;
    }
    setFlag(converged, done);
    return {L / n, next};
}

// ---- Lambert azimuthal equal-area ----

XY laeaForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a;
    const rt::List<double>& c = p.constants;
    double qp = c[0];
    double sl = std::sin(lam), cl = std::cos(lam);
    double q = qOf(eOf(p), p.geodesic.e2, std::sin(phi));
    if (p.mode == 1 || p.mode == 2) {
        double r2 = p.mode == 1 ? qp - q : qp + q;
        if (r2 < 1e-15) return {p.x0, p.y0};
        double r = std::sqrt(r2);
        return {p.x0 + a * r * sl, p.mode == 1 ? p.y0 - a * r * cl : p.y0 + a * r * cl};
    }
    double sb = q / qp, cb = std::sqrt(std::max(1 - sb * sb, 0.0));
    if (p.mode == 3) {
        double B = std::sqrt(2 / (1 + c[2] * sb + c[3] * cb * cl));
        return {p.x0 + a * c[5] * B * cb * sl, p.y0 + a * c[6] * B * (c[3] * sb - c[2] * cb * cl)};
    }
    double B = std::sqrt(2 / (1 + cb * cl));
    return {p.x0 + a * c[5] * B * cb * sl, p.y0 + a * c[6] * B * sb};
}

XY laeaInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, e = eOf(p), e2 = p.geodesic.e2;
    const rt::List<double>& c = p.constants;
    double qp = c[0], rq = c[1];
    double xp = (x - p.x0) / a, yp = (y - p.y0) / a;
    double lam, q;
    if (p.mode == 1 || p.mode == 2) {
        if (p.mode == 1) yp = -yp;
        double r2 = xp * xp + yp * yp;
        if (r2 == 0) return {0, p.mode == 1 ? halfPi : -halfPi};
        // Beyond the boundary circle (the opposite pole) there is no point.
        if (r2 > 2 * qp * (1 + 1e-12)) return {kNaN, kNaN};
        lam = std::atan2(xp, yp);
        q = (p.mode == 1 ? 1 : -1) * qp * (1 - r2 / qp);
    } else {
        double x2 = xp / c[4], y2 = yp * c[4];
        double rho = hypotScaled(x2, y2);
        if (rho > 2 * rq * (1 + 1e-12)) return {kNaN, kNaN};
        if (rho < 1e-15) {
            lam = 0;
            q = qp * c[2];
        } else {
            double ce = 2 * std::asin(std::clamp(rho / (2 * rq), -1.0, 1.0));
            double sb;
            if (p.mode == 3) {
                sb = y2 * std::sin(ce) * c[3] / rho + std::cos(ce) * c[2];
                lam = std::atan2(x2 * std::sin(ce), rho * c[3] * std::cos(ce) - y2 * c[2] * std::sin(ce));
            } else {
                sb = y2 * std::sin(ce) / rho;
                lam = std::atan2(x2 * std::sin(ce), rho * std::cos(ce));
            }
            q = qp * sb;
        }
    }
    double phi = std::asin(std::clamp(q / 2, -1.0, 1.0));
    if (e < 1e-7) return {lam, phi};
    bool done = false;
    for (int i = 0; i < 30; ++i) {
        double s = std::sin(phi), w = 1 - sq(e * s);
        double d = w * w / (2 * std::cos(phi)) *
                   (q / (1 - e2) - s / w + (0.5 / e) * std::log((1 - e * s) / (1 + e * s)));
        phi += d;
        if (!(std::fabs(d) > 1e-15)) {
            done = !std::isnan(d);
            break;
        }
    }
    // Near the poles the step is limited by rounding of q; a latitude within a nanoradian of the pole
    // is as good as the iteration can do.
    if (!done && std::fabs(std::fabs(phi) - halfPi) < 1e-6) done = true;
    setFlag(converged, done);
    return {lam, phi};
}

// ---- oblique Mercator family ----

XY omercForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e = eOf(p);
    const rt::List<double>& c = p.constants;
    double A = c[0], B = c[1], E = c[2], ArB = c[3], sg0 = c[6], cg0 = c[7], sg = c[8], cg = c[9], u0 = c[12];
    double u, v;
    if (std::fabs(std::fabs(phi) - halfPi) > 1e-10) {
        double W = E / std::pow(std::tan((halfPi - phi) * 0.5) / std::pow(S(e, phi), e / 2), B);
        double Sv = (W - 1 / W) / 2, T = (W + 1 / W) / 2, V = std::sin(B * lam);
        double U = (Sv * sg0 - V * cg0) / T;
        if (std::fabs(std::fabs(U) - 1) < 1e-10) return {kNaN, kNaN};
        v = 0.5 * ArB * std::log((1 - U) / (1 + U));
        double cbl = std::cos(B * lam);
        u = std::fabs(cbl) < 1e-7 ? A * lam : ArB * std::atan2(Sv * cg0 + V * sg0, cbl);
    } else {
        v = phi > 0 ? c[10] : c[11];
        u = ArB * phi;
    }
    if (p.noRot) return {p.x0 + a * u, p.y0 + a * v};
    u -= u0;
    return {p.x0 + a * (v * cg + u * sg), p.y0 + a * (u * cg - v * sg)};
}

XY omercInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a;
    const rt::List<double>& c = p.constants;
    double B = c[1], E = c[2], BrA = c[4], rB = c[5], sg0 = c[6], cg0 = c[7], sg = c[8], cg = c[9],
           u0 = c[12];
    double xp = (x - p.x0) / a, yp = (y - p.y0) / a, u, v;
    if (p.noRot) {
        u = xp;
        v = yp;
    } else {
        u = xp * sg + yp * cg + u0;
        v = xp * cg - yp * sg;
    }
    double Q = std::exp(-BrA * v);
    double Sp = (Q - 1 / Q) / 2, Tp = (Q + 1 / Q) / 2, Vp = std::sin(BrA * u);
    double Up = (Sp * sg0 + Vp * cg0) / Tp;
    if (std::fabs(std::fabs(Up) - 1) < 1e-10) return {0, Up >= 0 ? halfPi : -halfPi};
    double w = std::log(std::pow(E / std::sqrt((1 + Up) / (1 - Up)), 1 / B));
    double taup = (std::exp(-w) - std::exp(w)) / 2;
    double phi = std::atan(conformalToGeodeticTan(p, taup, converged));
    return {-rB * std::atan2(Sp * cg0 - Vp * sg0, std::cos(BrA * u)), phi};
}

XY somercForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e = eOf(p);
    const rt::List<double>& c = p.constants;
    double K = c[0], cc = c[1], he = c[2], kR = c[3], cp0 = c[4], sp0 = c[5];
    double s = e * std::sin(phi);
    double phip =
        2 * std::atan(std::exp(
                cc * (std::log(std::tan(0.5 * phi + quarterPi)) - he * std::log((1 + s) / (1 - s))) + K)) -
        halfPi;
    double lamp = cc * lam;
    double phipp =
        std::asin(std::clamp(cp0 * std::sin(phip) - sp0 * std::cos(phip) * std::cos(lamp), -1.0, 1.0));
    double lampp = std::asin(std::clamp(std::cos(phip) * std::sin(lamp) / std::cos(phipp), -1.0, 1.0));
    return {p.x0 + a * kR * lampp, p.y0 + a * kR * std::log(std::tan(0.5 * phipp + quarterPi))};
}

XY somercInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, e = eOf(p), e2 = p.geodesic.e2;
    const rt::List<double>& c = p.constants;
    double K = c[0], cc = c[1], he = c[2], kR = c[3], cp0 = c[4], sp0 = c[5];
    double phipp = 2 * (std::atan(std::exp((y - p.y0) / a / kR)) - quarterPi);
    double lampp = (x - p.x0) / a / kR;
    double phip =
        std::asin(std::clamp(sp0 * std::cos(phipp) * std::cos(lampp) + std::sin(phipp) * cp0, -1.0, 1.0));
    double lamp = std::asin(std::clamp(std::cos(phipp) * std::sin(lampp) / std::cos(phip), -1.0, 1.0));
    double con = (K - std::log(std::tan(0.5 * phip + quarterPi))) / cc;
    double phi = phip;
    bool done = false;
    for (int i = 0; i < 30; ++i) {
        double s = e * std::sin(phi);
        double d = (std::log(std::tan(0.5 * phi + quarterPi)) + con - he * std::log((1 + s) / (1 - s))) *
                   (1 - s * s) * std::cos(phi) / (1 - e2);
        phi -= d;
        if (std::fabs(d) < 1e-15) {
            done = true;
            break;
        }
    }
    setFlag(converged, done);
    return {lamp / cc, phi};
}

namespace {
double labrdSphereLat(const rt::List<double>& c, double e, double phi) {
    double A = c[2], C = c[3], s = e * std::sin(phi);
    return 2 * (std::atan(std::exp(A * std::log(std::tan(0.5 * phi + quarterPi)) -
                                   0.5 * e * A * std::log((1 + s) / (1 - s)) + C)) -
                quarterPi);
}
} // namespace

XY labrdForward(const Projection& p, double lam, double phi) {
    const double a = p.geodesic.a, e = eOf(p);
    const rt::List<double>& c = p.constants;
    double kRg = c[0], p0s = c[1], A = c[2], Ca = c[4], Cb = c[5];
    double ps = labrdSphereLat(c, e, phi);
    double cs = std::cos(ps), sn = std::sin(ps);
    double I1 = ps - p0s, I4 = A * cs, I2 = 0.5 * A * I4 * sn;
    double I3 = I2 * A * A * (5 * cs * cs - sn * sn) / 12;
    double I5 = I4 * A * A * (cs * cs - sn * sn) / 6;
    double I6 = I4 * A * A * A * A * (5 * std::pow(cs, 4) + sn * sn * (sn * sn - 18 * cs * cs)) / 120;
    double L = lam * lam;
    double X = kRg * lam * (I4 + L * (I5 + L * I6)), Y = kRg * (I1 + L * (I2 + L * I3));
    double V1 = 3 * X * Y * Y - X * X * X, V2 = Y * Y * Y - 3 * X * X * Y;
    return {p.x0 + a * (X + Ca * V1 + Cb * V2), p.y0 + a * (Y + Ca * V2 - Cb * V1)};
}

XY labrdInverse(const Projection& p, double x, double y, bool* converged) {
    const double a = p.geodesic.a, e = eOf(p), e2 = p.geodesic.e2;
    const rt::List<double>& c = p.constants;
    double kRg = c[0], p0s = c[1], A = c[2], Ca = c[4], Cb = c[5], Cc = c[6], Cd = c[7];
    double X = (x - p.x0) / a, Y = (y - p.y0) / a;
    double V1 = 3 * X * Y * Y - X * X * X, V2 = Y * Y * Y - 3 * X * X * Y;
    double V3 = X * (5 * std::pow(Y, 4) + X * X * (X * X - 10 * Y * Y));
    double V4 = Y * (5 * std::pow(X, 4) + Y * Y * (Y * Y - 10 * X * X));
    double Xp = X - Ca * V1 - Cb * V2 + Cc * V3 + Cd * V4;
    double Yp = Y + Cb * V1 - Ca * V2 - Cd * V3 + Cc * V4;
    double ps = p0s + Yp / kRg;
    double pe = p.lat0 * degree + ps - p0s;
    bool done = false;
    for (int i = 0; i < 40; ++i) {
        double d = ps - labrdSphereLat(c, e, pe);
        pe += d;
        if (std::fabs(d) < 1e-15) {
            done = true;
            break;
        }
    }
    setFlag(converged, done);
    double t = std::tan(ps), w = 1 - sq(e * std::sin(pe));
    double Re = (1 - e2) / (w * std::sqrt(w)), s = kRg * kRg, d = Re * p.k0 * kRg;
    double I7 = t / (2 * d), I8 = t * (5 + 3 * t * t) / (24 * d * s);
    double g = std::cos(ps) * kRg * A;
    double I9 = 1 / g, I10 = (1 + 2 * t * t) / (6 * g * s),
           I11 = (5 + t * t * (28 + 24 * t * t)) / (120 * g * s * s);
    double X2 = Xp * Xp;
    double lam = Xp * (I9 + X2 * (-I10 + X2 * I11)), phi = pe + X2 * (-I7 + I8 * X2);
    // The series leaves errors that grow with the square of the distance from the central meridian
    // (metres at a degree); Newton's method on the forward takes the point the rest of the way.
    for (int i = 0; i < 10; ++i) {
        XY f = labrdForward(p, lam, phi);
        double rx = (f.x - x) / a, ry = (f.y - y) / a;
        if (std::fabs(rx) + std::fabs(ry) < 1e-15) break;
        XY fl = labrdForward(p, lam + 1e-7, phi), fp = labrdForward(p, lam, phi + 1e-7);
        double xl = (fl.x - f.x) / (1e-7 * a), yl = (fl.y - f.y) / (1e-7 * a);
        double xph = (fp.x - f.x) / (1e-7 * a), yph = (fp.y - f.y) / (1e-7 * a);
        double det = xl * yph - xph * yl;
        if (!(det != 0)) break;
        lam -= (yph * rx - xph * ry) / det;
        phi -= (xl * ry - yl * rx) / det;
    }
    XY f = labrdForward(p, lam, phi);
    setFlag(converged, std::fabs(f.x - x) + std::fabs(f.y - y) < 1e-6);
    return {lam, phi};
}

// ---- Krovak ----

XY krovakForward(const Projection& p, double lam, double phi) {
    const rt::List<double>& c = p.constants;
    double alpha = c[0], k = c[1], n = c[2], rho0 = c[3], ad = c[4], orient = c[5], e = c[6];
    double s = e * std::sin(phi);
    double g = std::pow((1 + s) / (1 - s), alpha * e / 2);
    double U = 2 * (std::atan(std::pow(std::tan(phi / 2 + quarterPi), alpha) * k / g) - quarterPi);
    double V = -alpha * lam;
    double Sl = std::asin(std::cos(V) * std::sin(ad) * std::cos(U) + std::cos(ad) * std::sin(U));
    if (std::cos(Sl) < 1e-12) return {p.x0, p.y0};
    double D = std::asin(std::sin(V) * std::cos(U) / std::cos(Sl));
    double eps = n * D;
    double rho = std::pow(kKrTanHalf, n) * rho0 / std::pow(std::tan(Sl / 2 + quarterPi), n) * (orient * kKrA);
    return {p.x0 + rho * std::sin(eps), p.y0 + rho * std::cos(eps)};
}

XY krovakInverse(const Projection& p, double x, double y, bool* converged) {
    const rt::List<double>& c = p.constants;
    double alpha = c[0], k = c[1], n = c[2], rho0 = c[3], ad = c[4], orient = c[5], e = c[6];
    double xp = orient * (x - p.x0) / kKrA, yp = orient * (y - p.y0) / kKrA;
    double D = std::atan2(xp, yp) / kKrN;
    double r2 = xp * xp + yp * yp;
    double Sl =
        r2 != 0 ? 2 * (std::atan(std::pow(rho0 / std::sqrt(r2), 1 / n) * kKrTanHalf) - quarterPi) : halfPi;
    double U = std::asin(std::sin(Sl) * std::cos(ad) - std::sin(ad) * std::cos(Sl) * std::cos(D));
    double V = std::asin(std::cos(Sl) * std::sin(D) / std::cos(U));
    double phi = U, next = U;
    bool done = false;
    for (int i = 0; i < 100; ++i) {
        double s = e * std::sin(phi);
        next = 2 * (std::atan(std::pow(k, -1 / alpha) * std::pow(std::tan(U / 2 + quarterPi), 1 / alpha) *
                              std::pow((1 + s) / (1 - s), e / 2)) -
                    quarterPi);
        if (std::fabs(phi - next) < 1e-15) {
            done = true;
            break;
        }
        phi = next;
    }
    setFlag(converged, done);
    return {-V / alpha, next};
}

// ---- New Zealand Map Grid ----

rt::List<double> buildNzmgB() {
    return {0.7557853228, 0,          0.249204646, 0.003371507, -0.001541739, 0.04105856,
            -0.10162907,  0.01727609, -0.26623489, -0.36249218, -0.6870983,   -1.1651967};
}

XY nzmgSeries(double a, double b) {
    const rt::List<double>& B = nzmgB();
    double re = B[10], im = B[11];
    for (int k = 5; k >= 1; --k) {
        double r = re * a - im * b, i = im * a + re * b;
        re = B[2 * (k - 1)] + r;
        im = B[2 * (k - 1) + 1] + i;
    }
    return {re * a - im * b, im * a + re * b};
}

XY nzmgForward(const Projection& p, double lam, double phi) {
    double dphi = (phi - p.lat0 * degree) * kNzToSec;
    double dpsi = kNzC[9];
    for (int k = 8; k >= 0; --k)
        dpsi = kNzC[k] + dphi * dpsi;
    dpsi *= dphi;
    XY z = nzmgSeries(dpsi, lam);
    return {p.x0 + kNzR * z.y, p.y0 + kNzR * z.x};
}

XY nzmgInverse(const Projection& p, double x, double y, bool* converged) {
    const rt::List<double>& B = nzmgB();
    double wr = (y - p.y0) / kNzR, wi = (x - p.x0) / kNzR;
    double pr = wr, pi_ = wi;
    bool done = false;
    for (int it = 0; it < 40; ++it) {
        XY f = nzmgSeries(pr, pi_);
        double Fr = f.x - wr, Fi = f.y - wi;
        double hr = 6 * B[10], hi = 6 * B[11];
        for (int k = 5; k >= 1; --k) {
            double r = hr * pr - hi * pi_, i = hi * pr + hr * pi_;
            hr = k * B[2 * (k - 1)] + r;
            hi = k * B[2 * (k - 1) + 1] + i;
        }
        double den = hr * hr + hi * hi;
        double dr = -(Fr * hr + Fi * hi) / den, di = -(Fi * hr - Fr * hi) / den;
        pr += dr;
        pi_ += di;
        if (std::fabs(dr) + std::fabs(di) <= 1e-15) {
            done = true;
            break;
        }
    }
    setFlag(converged, done);
    double s = kNzD[8];
    for (int k = 7; k >= 0; --k)
        s = kNzD[k] + pr * s;
    return {pi_, p.lat0 * degree + kNzFromSec * pr * s};
}

// ---- azimuthal equidistant ----

XY aeqdForward(const Projection& p, double lam, double phi) {
    const Geodesic& g = p.geodesic;
    const double a = g.a, e2 = g.e2, C = p.constants[0];
    if (p.guam) {
        double s = std::sin(phi), c = std::cos(phi), t = 1 / std::sqrt(1 - e2 * s * s);
        return {p.x0 + t * (lam * a * c),
                p.y0 + a * (0.5 * lam * lam * c * s * t + meridianArc(g, phi) / a - C)};
    }
    if (p.mode == 1 || p.mode == 2) {
        double rho = a * std::fabs(C - meridianArc(g, phi) / a);
        return {p.x0 + rho * std::sin(lam),
                p.mode == 1 ? p.y0 - rho * std::cos(lam) : p.y0 + rho * std::cos(lam)};
    }
    if (std::fabs(lam) < 1e-10 && std::fabs(phi - p.lat0 * degree) < 1e-10) return {p.x0, p.y0};
    auto r = geodesicInverse(g, p.lat0, 0, phi / degree, lam / degree);
    if (!r.ok()) return {kNaN, kNaN};
    XY sc = sinCosDegrees(r->azi1);
    return {p.x0 + r->s12 * sc.x, p.y0 + r->s12 * sc.y};
}

XY aeqdInverse(const Projection& p, double x, double y, bool* converged) {
    const Geodesic& g = p.geodesic;
    const double a = g.a, e2 = g.e2, C = p.constants[0];
    double xp = x - p.x0, yp = y - p.y0;
    if (p.guam) {
        double X = xp / a, Y = yp / a, h = 0.5 * X * X, phi = p.lat0 * degree, t = 1;
        for (int i = 0; i < 3; ++i) {
            t = std::sqrt(1 - sq(std::sin(phi) * std::sqrt(std::fabs(e2))));
            phi = footpointLatitude(g, a * (C + Y - std::tan(phi) * h * t));
        }
        return {X * t / std::cos(phi), phi};
    }
    double rho = hypotScaled(xp, yp);
    if (rho < 1e-10 * a) return {0, p.lat0 * degree};
    if (p.mode == 1 || p.mode == 2) {
        double arc = p.mode == 1 ? C - rho / a : rho / a + C;
        double lam = p.mode == 1 ? std::atan2(xp, -yp) : std::atan2(xp, yp);
        // Farther than the opposite pole there is no point.
        if (std::fabs(arc * a) > meridianArc(g, halfPi) * (1 + 1e-12)) return {kNaN, kNaN};
        bool ok = true;
        double phi = footpointLatitude(g, a * arc, &ok);
        setFlag(converged, ok);
        return {lam, phi};
    }
    auto line = geodesicLine(g, p.lat0, 0, std::atan2(xp, yp) / degree);
    if (!line.ok()) return {kNaN, kNaN};
    LinePoint q = linePosition(*line, rho);
    return {q.lon2 * degree, q.lat2 * degree};
}

} // namespace geodesy
