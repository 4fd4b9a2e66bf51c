#include "tin/predicates.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace zed::tin {

namespace {

constexpr double kSplitter = 134217729.0; // 2^27 + 1

inline void twoSum(double a, double b, double& x, double& y) {
    x = a + b;
    double bv = x - a;
    double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void split(double a, double& hi, double& lo) {
    double c = kSplitter * a;
    hi = c - (c - a);
    lo = a - hi;
}

inline void twoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    double ahi, alo, bhi, blo;
    split(a, ahi, alo);
    split(b, bhi, blo);
    double err1 = x - ahi * bhi;
    double err2 = err1 - alo * bhi;
    double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

// Fixed-capacity expansions for the predicates' exact stage: no allocation on the hot path.
struct Fixed {
    double c[160];
    int n = 0;
};

// out = e + b, with zero components dropped (zero itself is the single component 0).
void grow(const double* e, int en, double b, Fixed& out) {
    double q = b;
    int n = 0;
    for (int i = 0; i < en; ++i) {
        double x, h;
        twoSum(q, e[i], x, h);
        q = x;
        if (h != 0.0) out.c[n++] = h;
    }
    if (q != 0.0 || n == 0) out.c[n++] = q;
    out.n = n;
}

void assign(Fixed& out, const Fixed& in) {
    for (int i = 0; i < in.n; ++i)
        out.c[i] = in.c[i];
    out.n = in.n;
}

void sum(const Fixed& e, const Fixed& f, Fixed& out) {
    Fixed a, b;
    assign(a, e);
    Fixed* cur = &a;
    Fixed* next = &b;
    for (int j = 0; j < f.n; ++j) {
        grow(cur->c, cur->n, f.c[j], *next);
        std::swap(cur, next);
    }
    assign(out, *cur);
}

void scale(const Fixed& e, double b, Fixed& out) {
    Fixed a, c;
    a.c[0] = 0.0;
    a.n = 1;
    Fixed* cur = &a;
    Fixed* next = &c;
    for (int i = 0; i < e.n; ++i) {
        double p, t;
        twoProduct(e.c[i], b, p, t);
        grow(cur->c, cur->n, t, *next);
        std::swap(cur, next);
        grow(cur->c, cur->n, p, *next);
        std::swap(cur, next);
    }
    assign(out, *cur);
}

void product(const Fixed& e, const Fixed& f, Fixed& out) {
    Fixed acc, part, tmp;
    acc.c[0] = 0.0;
    acc.n = 1;
    for (int j = 0; j < f.n; ++j) {
        scale(e, f.c[j], part);
        sum(acc, part, tmp);
        assign(acc, tmp);
    }
    assign(out, acc);
}

double sign(const Fixed& e) {
    for (int i = e.n - 1; i >= 0; --i) {
        if (e.c[i] > 0.0) return 1.0;
        if (e.c[i] < 0.0) return -1.0;
    }
    return 0.0;
}

void cross(double a, double b, double c, double d, Fixed& out) {
    double ad, adt, bc, bct;
    twoProduct(a, d, ad, adt);
    twoProduct(b, c, bc, bct);
    double start[2] = {adt, ad};
    Fixed t;
    grow(start, 2, -bct, t);
    grow(t.c, t.n, -bc, out);
}

Fixed toFixed(const Expansion& e) {
    Fixed f;
    for (double v : e) {
        if (f.n == static_cast<int>(sizeof(f.c) / sizeof(f.c[0]))) break;
        f.c[f.n++] = v;
    }
    return f;
}

Expansion toList(const Fixed& f) {
    return Expansion(f.c, f.c + f.n);
}

} // namespace

Expansion growExpansion(const Expansion& e, double b) {
    Expansion out;
    double q = b;
    for (double c : e) {
        double x, h;
        twoSum(q, c, x, h);
        q = x;
        if (h != 0.0) out.push_back(h);
    }
    if (q != 0.0 || out.empty()) out.push_back(q);
    return out;
}

Expansion expansionSum(const Expansion& e, const Expansion& f) {
    Expansion out = e;
    for (double c : f)
        out = growExpansion(out, c);
    return out;
}

Expansion scaleExpansion(const Expansion& e, double b) {
    Expansion out{0.0};
    for (double c : e) {
        double p, t;
        twoProduct(c, b, p, t);
        out = growExpansion(growExpansion(out, t), p);
    }
    return out;
}

Expansion expansionProduct(const Expansion& e, const Expansion& f) {
    Expansion out{0.0};
    for (double c : f)
        out = expansionSum(out, scaleExpansion(e, c));
    return out;
}

double expansionSign(const Expansion& e) {
    return sign(toFixed(e));
}

Expansion crossDifference(double a, double b, double c, double d) {
    Fixed f;
    cross(a, b, c, d, f);
    return toList(f);
}

namespace {

// Small integers (every coordinate difference of the mesh is one) are decided in 128-bit integer
// arithmetic, which is exact and far cheaper than expansions.
constexpr double kSmallOrient = 0x1p60;
constexpr double kSmallInCircle = 0x1p30;

bool allIntegers(std::initializer_list<double> vs, double limit) {
    for (double v : vs)
        if (!(std::fabs(v) < limit) || v != std::trunc(v)) return false;
    return true;
}

int sign128(__int128 v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

double orientExact(double adx, double ady, double bdx, double bdy) {
    if (allIntegers({adx, ady, bdx, bdy}, kSmallOrient)) {
        __int128 det = static_cast<__int128>(static_cast<int64_t>(adx)) * static_cast<int64_t>(bdy) -
                       static_cast<__int128>(static_cast<int64_t>(bdx)) * static_cast<int64_t>(ady);
        return sign128(det);
    }
    Fixed f;
    cross(adx, ady, bdx, bdy, f);
    return sign(f);
}

double inCircleExact(double adx, double ady, double bdx, double bdy, double cdx, double cdy) {
    if (allIntegers({adx, ady, bdx, bdy, cdx, cdy}, kSmallInCircle)) {
        auto I = [](double v) { return static_cast<__int128>(static_cast<int64_t>(v)); };
        __int128 ax = I(adx), ay = I(ady), bx = I(bdx), by = I(bdy), cx = I(cdx), cy = I(cdy);
        __int128 det = (ax * ax + ay * ay) * (bx * cy - cx * by) + (bx * bx + by * by) * (cx * ay - ax * cy) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
        return sign128(det);
    }
    Fixed bc, ca, ab;
    cross(bdx, bdy, cdx, cdy, bc);
    cross(cdx, cdy, adx, ady, ca);
    cross(adx, ady, bdx, bdy, ab);
    auto lift = [](double u, double v, Fixed& out) {
        Fixed uu, vv, su, sv;
        su.c[0] = u;
        su.n = 1;
        sv.c[0] = v;
        sv.n = 1;
        scale(su, u, uu);
        scale(sv, v, vv);
        sum(uu, vv, out);
    };
    Fixed al, bl, cl;
    lift(adx, ady, al);
    lift(bdx, bdy, bl);
    lift(cdx, cdy, cl);
    Fixed pa, pb, pc, s1, s2;
    product(al, bc, pa);
    product(bl, ca, pb);
    product(cl, ab, pc);
    sum(pa, pb, s1);
    sum(s1, pc, s2);
    return sign(s2);
}

int sumOfProductsSign(double a, double b, double c, double d) {
    double p = a * b, q = c * d;
    double s = p + q;
    double bound = kOrientBound * (std::fabs(p) + std::fabs(q));
    if (s > bound) return 1;
    if (-s > bound) return -1;
    // a*b + c*d = a*b - (-c)*d
    Fixed f;
    cross(a, -c, d, b, f);
    double r = sign(f);
    return r > 0 ? 1 : (r < 0 ? -1 : 0);
}

} // namespace zed::tin
