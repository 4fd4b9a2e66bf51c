// The geodesic problems on an ellipsoid of revolution. The geodesic is mapped to a great circle on
// an auxiliary sphere; distance and longitude integrals are order-6 series in eps. The inverse
// problem solves for the first azimuth by Newton's method, started from a spherical estimate or,
// for nearly antipodal points, from the root of an astroid equation, and falls back on bisection.
#include "geodesy/geodesic.hpp"

#include <algorithm>
#include <cmath>

namespace geodesy {

namespace {

constexpr double pi = 3.141592653589793;
constexpr int kNewtonLimit = 20;
constexpr int kTotalLimit = 83;

double sq(double x) {
    return x * x;
}

void normalise(double& s, double& c) {
    double h = std::hypot(s, c);
    s /= h;
    c /= h;
}

double roundSmall(double x) {
    const double z = 1.0 / 16;
    volatile double w = z - std::fabs(x);
    double y = w > 0 ? z - w : std::fabs(x);
    return std::copysign(y, x);
}

double fixLat(double x) {
    return std::fabs(x) > 90 ? kNaN : x;
}

double atan2d(double y, double x) {
    int q = 0;
    if (std::fabs(y) > std::fabs(x)) {
        std::swap(x, y);
        q = 2;
    }
    if (std::signbit(x)) {
        x = -x;
        ++q;
    }
    double ang = std::atan2(y, x) / degree;
    switch (q) {
    case 1:
        return std::copysign(180.0, y) - ang;
    case 2:
        return 90 - ang;
    case 3:
        return -90 + ang;
    default:
        return ang;
    }
}

double epsOf(double k2) {
    return k2 / (2 * (1 + std::sqrt(1 + k2)) + k2);
}

// Rotates (s, c) of the reduced angle r by the quarter turns q.
XY quarterTurns(double s, double c, double q, double x) {
    int iq = static_cast<int>(std::fmod(q, 4.0));
    if (iq < 0) iq += 4;
    XY out;
    switch (iq) {
    case 0:
        out = {s, c};
        break;
    case 1:
        out = {c, -s};
        break;
    case 2:
        out = {-s, -c};
        break;
    default:
        out = {-c, s};
        break;
    }
    if (out.x == 0) out.x = std::copysign(out.x, x);
    out.y = 0 + out.y;
    return out;
}

XY sinCosWithError(double x, double t) {
    double q = std::nearbyint(x / 90);
    double r = roundSmall((x - 90 * q) + t) * degree;
    return quarterTurns(std::sin(r), std::cos(r), q, x);
}

struct Sum {
    double s;
    double t;
};
Sum twoSum(double u, double v) {
    volatile double s = u + v;
    volatile double up = s - v;
    volatile double vpp = s - up;
    double du = up - u;
    double dv = vpp - v;
    double t = s != 0 ? 0.0 - (du + dv) : s;
    return {s, t};
}

double reduce360(double v) {
    return v - 360 * std::nearbyint(v / 360);
}

double sig(double ssigA, double csigA, double ssigB, double csigB) {
    return std::atan2(std::max(0.0, csigA * ssigB - ssigA * csigB), csigA * csigB + ssigA * ssigB);
}

// The coefficient tables of the series, each polynomial written highest power first and followed by
// its denominator.
// clang-format off
constexpr double kA1[] = {1, 4, 64, 0, 256};
constexpr double kA2[] = {-11, -28, -192, 0, 256};
constexpr double kC1[] = {-1, 6, -16, 32, -9, 64, -128, 2048, 9, -16, 768, 3, -5, 512, -7, 1280, -7, 2048};
constexpr double kC1p[] = {205, -432, 768, 1536, 4005, -4736, 3840, 12288, -225, 116, 384,
                           -7173, 2695, 7680, 3467, 7680, 38081, 61440};
constexpr double kC2[] = {1, 2, 16, 32, 35, 64, 384, 2048, 15, 80, 768, 7, 35, 512, 63, 1280, 77, 2048};
constexpr double kA3[] = {-3, 128, -2, -3, 64, -1, -3, -1, 16, 3, -1, -2, 8, 1, -1, 2, 1, 1};
constexpr double kC3[] = {
    3, 128, 2, 5, 128, -1, 3, 3, 64, -1, 0, 1, 8, -1, 1, 4,
    5, 256, 1, 3, 128, -3, -2, 3, 64, 1, -3, 2, 32,
    7, 512, -10, 9, 384, 5, -9, 5, 192,
    7, 512, -14, 7, 512,
    21, 2560};
constexpr double kC4[] = {
    97, 15015, 1088, 156, 45045, -224, -4784, 1573, 45045, -10656, 14144, -4576, -858, 45045,
    64, 624, -4576, 6864, -3003, 15015, 100, 208, 572, 3432, -12012, 30030, 45045,
    1, 9009, -2944, 468, 135135, 5792, 1040, -1287, 135135, 5952, -11648, 9152, -2574, 135135,
    -64, -624, 4576, -6864, 3003, 135135,
    8, 10725, 1856, -936, 225225, -8448, 4992, -1144, 225225, -1440, 4160, -4576, 1716, 225225,
    -136, 63063, 1024, -208, 105105, 3584, -3328, 1144, 315315,
    -128, 135135, -2560, 832, 405405,
    128, 99099};
// clang-format on

double polyval(int n, const double* p, double x) {
    double y = n < 0 ? 0 : *p++;
    while (--n >= 0)
        y = y * x + *p++;
    return y;
}

rt::List<double> fourier(double eps, const double* table) {
    rt::List<double> c = rt::List<double>::withCapacity(7);
    c.push(0);
    double eps2 = eps * eps, d = eps;
    int o = 0;
    for (int l = 1; l <= 6; ++l) {
        int m = (6 - l) / 2;
        c.push(d * polyval(m, table + o, eps2) / table[o + m + 1]);
        o += m + 2;
        d *= eps;
    }
    return c;
}

struct Lengths {
    double s12b = 0;
    double m12b = 0;
    double m0 = 0;
};

Lengths lengths(double eps, double sig12, double ssig1, double csig1, double dn1, double ssig2, double csig2,
                double dn2, bool distance) {
    rt::List<double> c1 = c1Coefficients(eps);
    rt::List<double> c2 = c2Coefficients(eps);
    double a1 = a1Minus1(eps), a2 = a2Minus1(eps);
    Lengths out;
    out.m0 = a1 - a2;
    a1 += 1;
    a2 += 1;
    double j12;
    if (distance) {
        double b1 = sinCosSeries(true, ssig2, csig2, c1, 6) - sinCosSeries(true, ssig1, csig1, c1, 6);
        out.s12b = a1 * (sig12 + b1);
        double b2 = sinCosSeries(true, ssig2, csig2, c2, 6) - sinCosSeries(true, ssig1, csig1, c2, 6);
        j12 = out.m0 * sig12 + (a1 * b1 - a2 * b2);
    } else {
        for (int64_t l = 1; l <= 6; ++l)
            c2.set(l, a1 * c1[l] - a2 * c2[l]);
        j12 = out.m0 * sig12 +
              (sinCosSeries(true, ssig2, csig2, c2, 6) - sinCosSeries(true, ssig1, csig1, c2, 6));
    }
    out.m12b = dn2 * (csig1 * ssig2) - dn1 * (ssig1 * csig2) - csig1 * csig2 * j12;
    return out;
}

double astroid(double x, double y) {
    double p = sq(x), q = sq(y), r = (p + q - 1) / 6;
    if (q == 0 && r <= 0) return 0;
    double S = p * q / 4, r2 = sq(r), r3 = r * r2, disc = S * (S + 2 * r3), u = r;
    if (disc >= 0) {
        double t3 = S + r3;
        t3 += t3 < 0 ? -std::sqrt(disc) : std::sqrt(disc);
        double t = std::copysign(std::pow(std::fabs(t3), 0.3333333333333333), t3);
        u += t + (t != 0 ? r2 / t : 0);
    } else {
        double ang = std::atan2(std::sqrt(-disc), -(S + r3));
        u += 2 * r * std::cos(ang / 3);
    }
    double v = std::sqrt(sq(u) + q);
    double uv = u < 0 ? q / (v - u) : u + v;
    double w = (uv - q) / (2 * v);
    return uv / (std::sqrt(uv + sq(w)) + w);
}

double a3f(const Geodesic& g, double eps) {
    return evaluatePolynomial(5, g.a3Series, 0, eps);
}

struct Start {
    double sig12 = -1;
    double salp1 = 0, calp1 = 0, salp2 = 0, calp2 = 0, dnm = 0;
};

Start inverseStart(const Geodesic& g, double sbet1, double cbet1, double dn1, double sbet2, double cbet2,
                   double dn2, double lam12, double slam12, double clam12) {
    Start st;
    const double f = g.f, f1 = g.oneMinusF, ep2 = g.ep2, n = g.n;
    double sbet12 = sbet2 * cbet1 - cbet2 * sbet1, cbet12 = cbet2 * cbet1 + sbet2 * sbet1;
    double sbet12a = sbet2 * cbet1 + cbet2 * sbet1;
    bool shortline = cbet12 >= 0 && sbet12 < 0.5 && cbet2 * lam12 < 0.5;
    double somg12, comg12;
    if (shortline) {
        double sbetm2 = sq(sbet1 + sbet2);
        sbetm2 /= sbetm2 + sq(cbet1 + cbet2);
        st.dnm = std::sqrt(1 + ep2 * sbetm2);
        double omg12 = lam12 / (f1 * st.dnm);
        somg12 = std::sin(omg12);
        comg12 = std::cos(omg12);
    } else {
        somg12 = slam12;
        comg12 = clam12;
    }
    st.salp1 = cbet2 * somg12;
    st.calp1 = comg12 >= 0 ? sbet12 + cbet2 * sbet1 * sq(somg12) / (1 + comg12)
                           : sbet12a - cbet2 * sbet1 * sq(somg12) / (1 - comg12);
    double ssig12 = std::hypot(st.salp1, st.calp1), csig12 = sbet1 * sbet2 + cbet1 * cbet2 * comg12;
    if (shortline && ssig12 < g.inverseTolerance) {
        st.salp2 = cbet1 * somg12;
        st.calp2 = sbet12 - cbet1 * sbet2 * (comg12 >= 0 ? sq(somg12) / (1 + comg12) : 1 - comg12);
        normalise(st.salp2, st.calp2);
        st.sig12 = std::atan2(ssig12, csig12);
    } else if (std::fabs(n) > 0.1 || csig12 >= 0 || ssig12 >= 6 * std::fabs(n) * pi * sq(cbet1)) {
        // The spherical estimate stands.
    } else {
        double lam12x = std::atan2(-slam12, -clam12);
        double x, y, lamscale, betscale;
        if (f >= 0) {
            double k2 = sq(sbet1) * ep2, eps = epsOf(k2);
            lamscale = f * cbet1 * a3f(g, eps) * pi;
            betscale = lamscale * cbet1;
            x = lam12x / lamscale;
            y = sbet12a / betscale;
        } else {
            double cbet12a = cbet2 * cbet1 - sbet2 * sbet1, bet12a = std::atan2(sbet12a, cbet12a);
            Lengths l = lengths(n, pi + bet12a, sbet1, -cbet1, dn1, sbet2, cbet2, dn2, false);
            x = -1 + l.m12b / (cbet1 * cbet2 * l.m0 * pi);
            betscale = x < -0.01 ? sbet12a / x : -f * sq(cbet1) * pi;
            lamscale = betscale / cbet1;
            y = lam12x / lamscale;
        }
        if (y > -tol1 && x > -1 - xthresh) {
            if (f >= 0) {
                st.salp1 = std::min(1.0, -x);
                st.calp1 = -std::sqrt(1 - sq(st.salp1));
            } else {
                st.calp1 = std::max(x > -tol1 ? 0.0 : -1.0, x);
                st.salp1 = std::sqrt(1 - sq(st.calp1));
            }
        } else {
            double k = astroid(x, y);
            double omg12a = lamscale * (f >= 0 ? -x * k / (1 + k) : -y * (1 + k) / k);
            somg12 = std::sin(omg12a);
            comg12 = -std::cos(omg12a);
            st.salp1 = cbet2 * somg12;
            st.calp1 = sbet12a - cbet2 * sbet1 * sq(somg12) / (1 - comg12);
        }
    }
    if (!(st.salp1 <= 0)) {
        normalise(st.salp1, st.calp1);
    } else {
        st.salp1 = 1;
        st.calp1 = 0;
    }
    return st;
}

struct Lambda {
    double v = 0, dv = 0;
    double salp2 = 0, calp2 = 0, sig12 = 0, ssig1 = 0, csig1 = 0, ssig2 = 0, csig2 = 0, eps = 0;
};

Lambda lambda12(const Geodesic& g, double sbet1, double cbet1, double dn1, double sbet2, double cbet2,
                double dn2, double salp1, double calp1, double slam12, double clam12, bool diffp) {
    Lambda r;
    const double f1 = g.oneMinusF;
    if (sbet1 == 0 && calp1 == 0) calp1 = -tiny;
    double salp0 = salp1 * cbet1, calp0 = std::hypot(calp1, salp1 * sbet1);
    r.ssig1 = sbet1;
    double somg1 = salp0 * sbet1;
    r.csig1 = calp1 * cbet1;
    double comg1 = r.csig1;
    normalise(r.ssig1, r.csig1);
    r.salp2 = cbet2 != cbet1 ? salp0 / cbet2 : salp1;
    if (cbet2 != cbet1 || std::fabs(sbet2) != -sbet1) {
        double d = cbet1 < -sbet1 ? (cbet2 - cbet1) * (cbet1 + cbet2) : (sbet1 - sbet2) * (sbet1 + sbet2);
        r.calp2 = std::sqrt(sq(calp1 * cbet1) + d) / cbet2;
    } else {
        r.calp2 = std::fabs(calp1);
    }
    r.ssig2 = sbet2;
    double somg2 = salp0 * sbet2;
    r.csig2 = r.calp2 * cbet2;
    double comg2 = r.csig2;
    normalise(r.ssig2, r.csig2);
    r.sig12 = sig(r.ssig1, r.csig1, r.ssig2, r.csig2);
    double somg12 = std::max(0.0, comg1 * somg2 - somg1 * comg2), comg12 = comg1 * comg2 + somg1 * somg2;
    double eta = std::atan2(somg12 * clam12 - comg12 * slam12, comg12 * clam12 + somg12 * slam12);
    double k2 = sq(calp0) * g.ep2;
    r.eps = epsOf(k2);
    rt::List<double> c3 = c3Coefficients(g, r.eps);
    double b312 = sinCosSeries(true, r.ssig2, r.csig2, c3, 5) - sinCosSeries(true, r.ssig1, r.csig1, c3, 5);
    double domg12 = -g.f * a3f(g, r.eps) * salp0 * (r.sig12 + b312);
    r.v = eta + domg12;
    if (diffp) {
        if (r.calp2 == 0) {
            r.dv = -2 * f1 * dn1 / sbet1;
        } else {
            Lengths l = lengths(r.eps, r.sig12, r.ssig1, r.csig1, dn1, r.ssig2, r.csig2, dn2, false);
            r.dv = l.m12b * f1 / (r.calp2 * cbet2);
        }
    }
    return r;
}

} // namespace

rt::Result<Geodesic> newGeodesic(double a, double f, const rt::Str& ellipsoidName) {
    if (!(std::isfinite(a) && a > 0 && std::isfinite(f) && f < 1))
        return rt::Result<Geodesic>::fail(rt::interp(
            "geodesy: ellipsoid: the radius must be above 0 and the flattening below 1, not a = ", a,
            ", f = ", f));
    Geodesic g;
    g.a = a;
    g.f = f;
    g.ellipsoidName = ellipsoidName;
    g.oneMinusF = 1 - f;
    g.b = a * g.oneMinusF;
    g.e2 = f * (2 - f);
    g.ep2 = g.e2 / sq(g.oneMinusF);
    g.n = f / (2 - f);
    double e = std::sqrt(std::fabs(g.e2));
    double E = g.e2 == 0 ? 1 : g.e2 > 0 ? std::atanh(e) / e : std::atan(e) / e;
    g.c2 = (sq(a) + sq(g.b) * E) / 2;
    g.inverseTolerance = 0.1 * tol2 / std::sqrt(std::max(0.001, std::fabs(f)) * std::min(1.0, 1 - f / 2) / 2);
    g.a3Series = rt::List<double>::withCapacity(6);
    int o = 0;
    for (int j = 5; j >= 0; --j) {
        int m = std::min(5 - j, j);
        g.a3Series.push(polyval(m, kA3 + o, g.n) / kA3[o + m + 1]);
        o += m + 2;
    }
    g.c3Series = rt::List<double>::withCapacity(15);
    o = 0;
    for (int l = 1; l < 6; ++l)
        for (int j = 5; j >= l; --j) {
            int m = std::min(5 - j, j);
            g.c3Series.push(polyval(m, kC3 + o, g.n) / kC3[o + m + 1]);
            o += m + 2;
        }
    g.c4Series = rt::List<double>::withCapacity(21);
    o = 0;
    for (int l = 0; l < 6; ++l)
        for (int j = 5; j >= l; --j) {
            int m = 5 - j;
            g.c4Series.push(polyval(m, kC4 + o, g.n) / kC4[o + m + 1]);
            o += m + 2;
        }
    return g;
}

const Geodesic& wgs84() {
    static const Geodesic g = [] {
        Geodesic made = newGeodesic(6378137, 1 / 298.257223563, rt::Str("WGS84")).value();
        made.ellipsoidName.makeImmortal();
        made.a3Series.makeImmortal();
        made.c3Series.makeImmortal();
        made.c4Series.makeImmortal();
        return made;
    }();
    return g;
}

std::optional<rt::Str> checkPosition(std::string_view operation, double lat, double lon) {
    if (std::fabs(lat) <= 90 && std::isfinite(lon)) return std::nullopt;
    return rt::interp("geodesy: ", rt::Str(operation),
                      ": a latitude must be from -90 to 90 and a longitude an ordinary number, not (", lat,
                      ", ", lon, ")");
}

XY sinCosDegrees(double x) {
    if (!std::isfinite(x)) return {kNaN, kNaN};
    double q = std::nearbyint(x / 90);
    double r = (x - 90 * q) * degree;
    return quarterTurns(std::sin(r), std::cos(r), q, x);
}

AngleDiff angleDifference(double x, double y) {
    Sum d = twoSum(reduce360(-x), reduce360(y));
    Sum e = twoSum(reduce360(d.s), d.t);
    double out = e.s;
    if (out == 0 || std::fabs(out) == 180) out = std::copysign(std::fabs(out), e.t == 0 ? y - x : -e.t);
    return {out, e.t};
}

double angleNormalize(double v) {
    double r = reduce360(v);
    return std::fabs(r) == 180 ? std::copysign(180.0, v) : r;
}

double evaluatePolynomial(int64_t n, const rt::List<double>& coefficients, int64_t offset, double x) {
    if (n < 0) return 0;
    double y = coefficients[offset];
    for (int64_t i = 1; i <= n; ++i)
        y = y * x + coefficients[offset + i];
    return y;
}

double sinCosSeries(bool sine, double sinx, double cosx, const rt::List<double>& c, int64_t n) {
    int64_t k = sine ? n + 1 : n;
    double ar = 2 * (cosx - sinx) * (cosx + sinx);
    double y0 = 0, y1 = 0;
    if (n & 1) y0 = c[--k];
    for (int64_t i = n / 2; i > 0; --i) {
        y1 = ar * y0 - y1 + c[--k];
        y0 = ar * y1 - y0 + c[--k];
    }
    return sine ? 2 * sinx * cosx * y0 : cosx * (y0 - y1);
}

double a1Minus1(double eps) {
    double t = polyval(3, kA1, sq(eps)) / kA1[4];
    return (t + eps) / (1 - eps);
}

double a2Minus1(double eps) {
    double t = polyval(3, kA2, sq(eps)) / kA2[4];
    return (t - eps) / (1 + eps);
}

rt::List<double> c1Coefficients(double eps) {
    return fourier(eps, kC1);
}
rt::List<double> c1pCoefficients(double eps) {
    return fourier(eps, kC1p);
}
rt::List<double> c2Coefficients(double eps) {
    return fourier(eps, kC2);
}

rt::List<double> c3Coefficients(const Geodesic& g, double eps) {
    rt::List<double> c = rt::List<double>::withCapacity(6);
    c.push(0);
    double mult = 1;
    int64_t o = 0;
    for (int l = 1; l < 6; ++l) {
        int m = 5 - l;
        mult *= eps;
        c.push(mult * evaluatePolynomial(m, g.c3Series, o, eps));
        o += m + 1;
    }
    return c;
}

rt::List<double> c4Coefficients(const Geodesic& g, double eps) {
    rt::List<double> c = rt::List<double>::withCapacity(6);
    double mult = 1;
    int64_t o = 0;
    for (int l = 0; l < 6; ++l) {
        int m = 5 - l;
        c.push(mult * evaluatePolynomial(m, g.c4Series, o, eps));
        o += m + 1;
        mult *= eps;
    }
    return c;
}

rt::Result<GeodesicInverseResult> geodesicInverse(const Geodesic& g, double lat1, double lon1, double lat2,
                                                  double lon2) {
    if (auto m = checkPosition("inverse", lat1, lon1)) return rt::Result<GeodesicInverseResult>::fail(*m);
    if (auto m = checkPosition("inverse", lat2, lon2)) return rt::Result<GeodesicInverseResult>::fail(*m);
    const double f = g.f, f1 = g.oneMinusF, ep2 = g.ep2;
    AngleDiff ad = angleDifference(lon1, lon2);
    double lon12 = ad.d, e = ad.error;
    double lonsign = std::signbit(lon12) ? -1 : 1;
    lon12 *= lonsign;
    e *= lonsign;
    double lam12 = lon12 * degree;
    XY sl = sinCosWithError(lon12, e);
    double slam12 = sl.x, clam12 = sl.y;
    double lon12s = (180 - lon12) - e;
    lat1 = roundSmall(fixLat(lat1));
    lat2 = roundSmall(fixLat(lat2));
    double swapp = 1;
    if (std::fabs(lat1) < std::fabs(lat2) || std::isnan(lat2)) {
        swapp = -1;
        lonsign = -lonsign;
        std::swap(lat1, lat2);
    }
    double latsign = std::signbit(lat1) ? 1 : -1;
    lat1 *= latsign;
    lat2 *= latsign;
    XY b1 = sinCosDegrees(lat1);
    double sbet1 = f1 * b1.x, cbet1 = b1.y;
    normalise(sbet1, cbet1);
    cbet1 = std::max(tiny, cbet1);
    XY b2 = sinCosDegrees(lat2);
    double sbet2 = f1 * b2.x, cbet2 = b2.y;
    normalise(sbet2, cbet2);
    cbet2 = std::max(tiny, cbet2);
    if (cbet1 < -sbet1) {
        if (cbet2 == cbet1) sbet2 = std::copysign(sbet1, sbet2);
    } else if (std::fabs(sbet2) == -sbet1) {
        cbet2 = cbet1;
    }
    double dn1 = std::sqrt(1 + ep2 * sq(sbet1)), dn2 = std::sqrt(1 + ep2 * sq(sbet2));
    double salp1 = 0, calp1 = 0, salp2 = 0, calp2 = 0, s12x = 0, sig12 = 0;
    bool converged = true;
    bool meridian = lat1 == -90 || slam12 == 0;
    if (meridian) {
        calp1 = clam12;
        salp1 = slam12;
        calp2 = 1;
        salp2 = 0;
        double ssig1 = sbet1, csig1 = calp1 * cbet1, ssig2 = sbet2, csig2 = calp2 * cbet2;
        sig12 = sig(ssig1, csig1, ssig2, csig2);
        Lengths l = lengths(g.n, sig12, ssig1, csig1, dn1, ssig2, csig2, dn2, true);
        if (sig12 < 1 || l.m12b >= 0) {
            if (sig12 < 3 * tiny || (sig12 < tol0 && (l.s12b < 0 || l.m12b < 0)))
                s12x = 0;
            else
                s12x = g.b * l.s12b;
        } else {
            meridian = false;
        }
    }
    if (!meridian && sbet1 == 0 && (f <= 0 || lon12s >= f * 180)) {
        calp1 = calp2 = 0;
        salp1 = salp2 = 1;
        s12x = g.a * lam12;
    } else if (!meridian) {
        Start st = inverseStart(g, sbet1, cbet1, dn1, sbet2, cbet2, dn2, lam12, slam12, clam12);
        salp1 = st.salp1;
        calp1 = st.calp1;
        if (st.sig12 >= 0) {
            salp2 = st.salp2;
            calp2 = st.calp2;
            s12x = st.sig12 * g.b * st.dnm;
        } else {
            double salp1a = tiny, calp1a = 1, salp1b = tiny, calp1b = -1;
            bool tripn = false, tripb = false;
            int numit = 0;
            Lambda lam;
            for (;; ++numit) {
                lam = lambda12(g, sbet1, cbet1, dn1, sbet2, cbet2, dn2, salp1, calp1, slam12, clam12,
                               numit < kNewtonLimit);
                if (tripb || !(std::fabs(lam.v) >= (tripn ? 8 : 1) * tol0)) break;
                if (numit == kTotalLimit) {
                    converged = false;
                    break;
                }
                if (lam.v > 0 && (numit > kNewtonLimit || calp1 / salp1 > calp1b / salp1b)) {
                    salp1b = salp1;
                    calp1b = calp1;
                } else if (lam.v < 0 && (numit > kNewtonLimit || calp1 / salp1 < calp1a / salp1a)) {
                    salp1a = salp1;
                    calp1a = calp1;
                }
                if (numit < kNewtonLimit && lam.dv > 0) {
                    double dalp1 = -lam.v / lam.dv;
                    if (std::fabs(dalp1) < pi) {
                        double sdalp1 = std::sin(dalp1), cdalp1 = std::cos(dalp1);
                        double nsalp1 = salp1 * cdalp1 + calp1 * sdalp1;
                        if (nsalp1 > 0) {
                            calp1 = calp1 * cdalp1 - salp1 * sdalp1;
                            salp1 = nsalp1;
                            normalise(salp1, calp1);
                            tripn = std::fabs(lam.v) <= 16 * tol0;
                            continue;
                        }
                    }
                }
                salp1 = (salp1a + salp1b) / 2;
                calp1 = (calp1a + calp1b) / 2;
                normalise(salp1, calp1);
                tripn = false;
                tripb = (std::fabs(salp1a - salp1) + (calp1a - calp1) < tolb) ||
                        (std::fabs(salp1 - salp1b) + (calp1 - calp1b) < tolb);
            }
            salp2 = lam.salp2;
            calp2 = lam.calp2;
            Lengths l =
                lengths(lam.eps, lam.sig12, lam.ssig1, lam.csig1, dn1, lam.ssig2, lam.csig2, dn2, true);
            s12x = g.b * l.s12b;
        }
    }
    GeodesicInverseResult out;
    out.s12 = 0 + s12x;
    out.converged = converged;
    if (swapp < 0) {
        std::swap(salp1, salp2);
        std::swap(calp1, calp2);
    }
    salp1 *= swapp * lonsign;
    calp1 *= swapp * latsign;
    salp2 *= swapp * lonsign;
    calp2 *= swapp * latsign;
    out.azi1 = atan2d(salp1, calp1);
    out.azi2 = atan2d(salp2, calp2);
    return out;
}

rt::Result<GeodesicLine> geodesicLine(const Geodesic& g, double lat1, double lon1, double azi1) {
    if (auto m = checkPosition("line", lat1, lon1)) return rt::Result<GeodesicLine>::fail(*m);
    GeodesicLine ln;
    double given = azi1;
    azi1 = reduce360(azi1);
    if (std::fabs(azi1) == 180) azi1 = std::copysign(180.0, given);
    XY sa = sinCosDegrees(roundSmall(azi1));
    ln.lat1 = fixLat(lat1);
    ln.lon1 = lon1;
    ln.azi1 = azi1;
    ln.geodesic = g;
    ln.salp1 = sa.x;
    ln.calp1 = sa.y;
    XY sb = sinCosDegrees(roundSmall(lat1));
    double sbet1 = g.oneMinusF * sb.x, cbet1 = sb.y;
    normalise(sbet1, cbet1);
    cbet1 = std::max(tiny, cbet1);
    ln.dn1 = std::sqrt(1 + g.ep2 * sq(sbet1));
    ln.salp0 = ln.salp1 * cbet1;
    ln.calp0 = std::hypot(ln.calp1, ln.salp1 * sbet1);
    ln.ssig1 = sbet1;
    ln.somg1 = ln.salp0 * sbet1;
    ln.csig1 = ln.comg1 = sbet1 != 0 || ln.calp1 != 0 ? cbet1 * ln.calp1 : 1;
    normalise(ln.ssig1, ln.csig1);
    ln.k2 = sq(ln.calp0) * g.ep2;
    double eps = epsOf(ln.k2);
    ln.a1m1 = a1Minus1(eps);
    ln.c1a = c1Coefficients(eps);
    ln.b11 = sinCosSeries(true, ln.ssig1, ln.csig1, ln.c1a, 6);
    double s = std::sin(ln.b11), c = std::cos(ln.b11);
    ln.stau1 = ln.ssig1 * c + ln.csig1 * s;
    ln.ctau1 = ln.csig1 * c - ln.ssig1 * s;
    ln.c1pa = c1pCoefficients(eps);
    ln.a2m1 = a2Minus1(eps);
    ln.c2a = c2Coefficients(eps);
    ln.b21 = sinCosSeries(true, ln.ssig1, ln.csig1, ln.c2a, 6);
    ln.c3a = c3Coefficients(g, eps);
    ln.a3c = -g.f * ln.salp0 * a3f(g, eps);
    ln.b31 = sinCosSeries(true, ln.ssig1, ln.csig1, ln.c3a, 5);
    ln.c4a = c4Coefficients(g, eps);
    ln.a4 = g.e2 * sq(g.a) * ln.calp0 * ln.salp0;
    ln.b41 = sinCosSeries(false, ln.ssig1, ln.csig1, ln.c4a, 6);
    return ln;
}

LinePoint linePosition(const GeodesicLine& ln, double s12) {
    const Geodesic& g = ln.geodesic;
    double tau12 = s12 / (g.b * (1 + ln.a1m1));
    double s = std::sin(tau12), c = std::cos(tau12);
    double b12 = -sinCosSeries(true, ln.stau1 * c + ln.ctau1 * s, ln.ctau1 * c - ln.stau1 * s, ln.c1pa, 6);
    double sig12 = tau12 - (b12 - ln.b11);
    double ssig12 = std::sin(sig12), csig12 = std::cos(sig12);
    if (std::fabs(g.f) > 0.01) {
        double ssig2 = ln.ssig1 * csig12 + ln.csig1 * ssig12;
        double csig2 = ln.csig1 * csig12 - ln.ssig1 * ssig12;
        b12 = sinCosSeries(true, ssig2, csig2, ln.c1a, 6);
        double serr = (1 + ln.a1m1) * (sig12 + (b12 - ln.b11)) - s12 / g.b;
        sig12 = sig12 - serr / std::sqrt(1 + ln.k2 * sq(ssig2));
        ssig12 = std::sin(sig12);
        csig12 = std::cos(sig12);
    }
    double ssig2 = ln.ssig1 * csig12 + ln.csig1 * ssig12;
    double csig2 = ln.csig1 * csig12 - ln.ssig1 * ssig12;
    double sbet2 = ln.calp0 * ssig2;
    double cbet2 = std::hypot(ln.salp0, ln.calp0 * csig2);
    if (cbet2 == 0) cbet2 = csig2 = tiny;
    double salp2 = ln.salp0, calp2 = ln.calp0 * csig2;
    double E = std::copysign(1.0, ln.salp0);
    double somg2 = ln.salp0 * ssig2, comg2 = csig2;
    double omg12 = E * (sig12 - (std::atan2(ssig2, csig2) - std::atan2(ln.ssig1, ln.csig1)) +
                        (std::atan2(E * somg2, comg2) - std::atan2(E * ln.somg1, ln.comg1)));
    double lam12 = omg12 + ln.a3c * (sig12 + (sinCosSeries(true, ssig2, csig2, ln.c3a, 5) - ln.b31));
    LinePoint p;
    p.lon2 = ln.lon1 + lam12 / degree;
    p.lat2 = atan2d(sbet2, g.oneMinusF * cbet2);
    p.azi2 = atan2d(salp2, calp2);
    return p;
}

rt::Result<LinePoint> geodesicDirect(const Geodesic& g, double lat1, double lon1, double azi1, double s12) {
    rt::Result<GeodesicLine> ln = geodesicLine(g, lat1, lon1, azi1);
    if (!ln.ok()) return rt::Result<LinePoint>::fail(ln.error());
    return linePosition(*ln, s12);
}

} // namespace geodesy
