#include "geom/nurbs.hpp"

#include "core/entity_types.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::geom {

namespace {

rt::List<Point2> toList(const std::vector<Point2>& v) {
    rt::List<Point2> out = rt::List<Point2>::withCapacity(static_cast<int64_t>(v.size()));
    for (const Point2& p : v)
        out.push(p);
    return out;
}

rt::List<double> toList(const std::vector<double>& v) {
    rt::List<double> out = rt::List<double>::withCapacity(static_cast<int64_t>(v.size()));
    for (double x : v)
        out.push(x);
    return out;
}

// The outcome of interpolating fit points, before it is dressed as a SPLINE payload.
struct Fitted {
    std::vector<Point2> controlPoints;
    std::vector<double> knots;
    bool closed = false;
    bool periodic = false;
    bool fittedOpen = false; // the open fit ran: the given tangents belong to the result
};

Fitted fitClosed(const std::vector<Point2>& P) {
    const int64_t r = static_cast<int64_t>(P.size());
    double L = 0.0;
    std::vector<double> chord(r);
    for (int64_t i = 0; i < r; ++i) {
        const Point2& a = P[i];
        const Point2& b = P[(i + 1) % r];
        chord[i] = norm(b.x - a.x, b.y - a.y);
        L += chord[i];
    }
    std::vector<double> t(r + 1);
    t[0] = 0.0;
    double run = 0.0;
    for (int64_t i = 0; i < r; ++i) {
        run += chord[i];
        t[i + 1] = run / L;
    }
    t[r] = 1.0;

    std::vector<double> knots(r + 7);
    for (int64_t k = 0; k < r + 7; ++k) {
        int64_t h = k - 3;
        double shift = 0.0;
        while (h < 0) {
            h += r;
            shift -= 1.0;
        }
        while (h >= r) {
            h -= r;
            shift += 1.0;
        }
        knots[k] = t[h] + shift;
    }
    rt::List<double> knotList = toList(knots);

    rt::List<double> a, b, c;
    for (int64_t k = 0; k < r; ++k) {
        std::array<double, 4> N = cubicBasis(knotList, k + 3, knots[k + 3]);
        a.push(N[0]);
        b.push(N[1]);
        c.push(N[2]);
    }
    // Cyclic system: a Sherman-Morrison correction for the two corner entries.
    const double b0 = b[0];
    const double gamma = -b0;
    b.set(0, b0 - gamma);
    b.set(r - 1, b[r - 1] + c[r - 1] * a[0] / b0);
    rt::List<Point2> x = solveTridiagonal(a, b, c, toList(P));
    rt::List<Point2> u;
    for (int64_t i = 0; i < r; ++i)
        u.push({});
    u.set(0, {gamma, gamma});
    u.set(r - 1, {c[r - 1], c[r - 1]});
    rt::List<Point2> z = solveTridiagonal(a, b, c, u);
    const double a0 = a[0];
    Point2 fact{(x[0].x - a0 * x[r - 1].x / b0) / (1.0 + z[0].x - a0 * z[r - 1].x / b0),
                (x[0].y - a0 * x[r - 1].y / b0) / (1.0 + z[0].y - a0 * z[r - 1].y / b0)};
    std::vector<Point2> y(r);
    for (int64_t i = 0; i < r; ++i)
        y[i] = {x[i].x - fact.x * z[i].x, x[i].y - fact.y * z[i].y};

    Fitted out;
    out.controlPoints.reserve(r + 3);
    for (int64_t k = 0; k < r; ++k)
        out.controlPoints.push_back(y[(k - 1 + r) % r]);
    for (int64_t k = 0; k < 3; ++k)
        out.controlPoints.push_back(out.controlPoints[k]);
    out.knots = std::move(knots);
    out.closed = true;
    out.periodic = true;
    return out;
}

Fitted fitOpen(const std::vector<Point2>& P, Point2 startTangent, Point2 endTangent) {
    const int64_t n = static_cast<int64_t>(P.size());
    double L = 0.0;
    std::vector<double> t(n);
    t[0] = 0.0;
    std::vector<double> cum(n, 0.0);
    for (int64_t i = 0; i + 1 < n; ++i) {
        L += norm(P[i + 1].x - P[i].x, P[i + 1].y - P[i].y);
        cum[i + 1] = L;
    }
    for (int64_t i = 1; i < n; ++i)
        t[i] = cum[i] / L;
    t[n - 1] = 1.0;

    Point2 D0, D1;
    if (n == 2) {
        D0 = {(P[1].x - P[0].x) / t[1], (P[1].y - P[0].y) / t[1]};
        D1 = D0;
    } else {
        // Derivatives of the parabolas through the first and the last three points.
        const double t1 = t[1], t2 = t[2];
        const double c0 = -(t1 + t2) / (t1 * t2), c1 = t2 / (t1 * (t2 - t1)), c2 = -t1 / (t2 * (t2 - t1));
        D0 = {c0 * P[0].x + c1 * P[1].x + c2 * P[2].x, c0 * P[0].y + c1 * P[1].y + c2 * P[2].y};
        const double s1 = 1.0 - t[n - 2], s2 = 1.0 - t[n - 3];
        const double e0 = -(s1 + s2) / (s1 * s2), e1 = s2 / (s1 * (s2 - s1)), e2 = -s1 / (s2 * (s2 - s1));
        D1 = {-(e0 * P[n - 1].x + e1 * P[n - 2].x + e2 * P[n - 3].x),
              -(e0 * P[n - 1].y + e1 * P[n - 2].y + e2 * P[n - 3].y)};
    }
    // A given tangent sets only the direction; the derivative's length is the total chord length.
    if (norm(startTangent.x, startTangent.y) > 1e-300) {
        Point2 u = unitOrZero(startTangent);
        D0 = {L * u.x, L * u.y};
    }
    if (norm(endTangent.x, endTangent.y) > 1e-300) {
        Point2 u = unitOrZero(endTangent);
        D1 = {L * u.x, L * u.y};
    }

    std::vector<double> knots;
    knots.reserve(n + 6);
    for (int i = 0; i < 4; ++i)
        knots.push_back(0.0);
    for (int64_t i = 1; i <= n - 2; ++i)
        knots.push_back(t[i]);
    for (int i = 0; i < 4; ++i)
        knots.push_back(1.0);

    std::vector<Point2> Q(n + 2);
    Q[0] = P[0];
    Q[1] = {P[0].x + D0.x * t[1] / 3.0, P[0].y + D0.y * t[1] / 3.0};
    Q[n] = {P[n - 1].x - D1.x * (1.0 - t[n - 2]) / 3.0, P[n - 1].y - D1.y * (1.0 - t[n - 2]) / 3.0};
    Q[n + 1] = P[n - 1];
    if (n >= 3) {
        rt::List<double> knotList = toList(knots);
        rt::List<double> a, b, c;
        rt::List<Point2> d;
        for (int64_t k = 0; k <= n - 3; ++k) {
            std::array<double, 4> N = cubicBasis(knotList, k + 4, t[k + 1]);
            a.push(k == 0 ? 0.0 : N[0]);
            b.push(N[1]);
            c.push(k == n - 3 ? 0.0 : N[2]);
            Point2 rhs = P[k + 1];
            if (k == 0) rhs = {rhs.x - N[0] * Q[1].x, rhs.y - N[0] * Q[1].y};
            if (k == n - 3) rhs = {rhs.x - N[2] * Q[n].x, rhs.y - N[2] * Q[n].y};
            d.push(rhs);
        }
        rt::List<Point2> sol = solveTridiagonal(a, b, c, d);
        for (int64_t k = 0; k <= n - 3; ++k)
            Q[k + 2] = sol[k];
    }

    Fitted out;
    out.controlPoints = std::move(Q);
    out.knots = std::move(knots);
    out.fittedOpen = true;
    return out;
}

Fitted fitCore(const rt::List<Point2>& fitPoints, Point2 startTangent, Point2 endTangent, bool closed) {
    double M = 0.0;
    for (const Point2& p : fitPoints)
        M = std::max({M, std::fabs(p.x), std::fabs(p.y)});
    const double tol = std::max(M * 1e-9, 1e-12);

    std::vector<Point2> P;
    for (const Point2& p : fitPoints) {
        if (P.empty() || norm(p.x - P.back().x, p.y - P.back().y) > tol) P.push_back(p);
    }
    if (closed && P.size() >= 3 && norm(P.front().x - P.back().x, P.front().y - P.back().y) <= tol)
        P.pop_back();

    if (P.size() < 2) {
        Fitted out;
        out.controlPoints = P;
        out.closed = closed;
        return out;
    }
    if (closed && P.size() >= 3) return fitClosed(P);
    return fitOpen(P, startTangent, endTangent);
}

// Control points in homogeneous form for knot insertion.
struct Homog {
    double x, y, w;
};

bool clampedAtStart(const rt::List<double>& knots, int64_t p) {
    if (knots.size() < p + 1) return false;
    for (int64_t i = 1; i <= p; ++i)
        if (knots[i] != knots[0]) return false;
    return true;
}

bool clampedAtEnd(const rt::List<double>& knots, int64_t p) {
    const int64_t m = knots.size();
    if (m < p + 1) return false;
    for (int64_t i = m - p - 1; i < m; ++i)
        if (knots[i] != knots[m - 1]) return false;
    return true;
}

} // namespace

bool knotsValid(const rt::List<double>& knots) {
    if (knots.size() < 2) return false;
    for (int64_t i = 1; i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1])) return false;
    return knots[knots.size() - 1] > knots[0];
}

std::optional<SplineCurve> prepareSpline(int64_t degree, bool closed, bool /*periodic*/, bool /*rational*/,
                                         const rt::List<Point2>& controlPoints, const rt::List<double>& knots,
                                         const rt::List<double>& weights, const rt::List<Point2>& fitPoints,
                                         Point2 startTangent, Point2 endTangent) {
    rt::List<Point2> cps;
    rt::List<double> kn;
    rt::List<double> ws;
    int64_t deg = degree;
    bool isClosed = closed;
    if (controlPoints.empty() && fitPoints.size() >= 2) {
        Fitted f = fitCore(fitPoints, startTangent, endTangent, closed);
        cps = toList(f.controlPoints);
        kn = toList(f.knots);
        isClosed = f.closed;
        deg = 3;
    } else {
        cps = controlPoints;
        kn = knots;
        ws = weights;
    }

    const int64_t m = cps.size();
    if (m < 2) return std::nullopt;

    bool rational = false;
    if (ws.size() == m) {
        for (double w : ws)
            if (!(w > 0.0) || std::fabs(w - 1.0) > 1e-12) rational = true;
        for (int64_t i = 0; i < m; ++i)
            if (!(ws[i] > 0.0)) ws.set(i, 1.0);
    } else {
        ws = rt::List<double>::withCapacity(m);
        for (int64_t i = 0; i < m; ++i)
            ws.push(1.0);
    }

    int64_t p;
    if (deg < 2)
        p = 1;
    else if (deg <= m - 1)
        p = deg;
    else
        p = m - 1;

    if (kn.size() == m + p + 1 && knotsValid(kn)) {
        // The given knots fit.
    } else if (isClosed) {
        for (int64_t i = 0; i < p; ++i) {
            cps.push(cps[i]);
            ws.push(ws[i]);
        }
        if (!(kn.size() == m + 2 * p + 1 && knotsValid(kn))) {
            kn = rt::List<double>::withCapacity(m + 2 * p + 1);
            for (int64_t i = 0; i <= m + 2 * p; ++i)
                kn.push(static_cast<double>(i));
        }
    } else {
        kn = rt::List<double>::withCapacity(m + p + 1);
        for (int64_t i = 0; i <= p; ++i)
            kn.push(0.0);
        for (int64_t i = 1; i <= m - p - 1; ++i)
            kn.push(static_cast<double>(i) / static_cast<double>(m - p));
        for (int64_t i = 0; i <= p; ++i)
            kn.push(1.0);
    }

    const int64_t n = cps.size();
    if (!(kn[n] > kn[p])) return std::nullopt;
    return SplineCurve{p, cps, ws, kn, rational};
}

int64_t findKnotSpan(int64_t degree, const rt::List<Point2>& controlPoints, const rt::List<double>& knots,
                     double u) {
    const int64_t p = degree;
    const int64_t n = controlPoints.size();
    if (u >= knots[n]) {
        int64_t s = n - 1;
        while (s > p && knots[s + 1] <= knots[s])
            --s;
        return s;
    }
    if (u <= knots[p]) {
        int64_t s = p;
        while (s < n - 1 && knots[s + 1] <= knots[s])
            ++s;
        return s;
    }
    int64_t low = p, high = n;
    while (high - low > 1) {
        int64_t mid = (low + high) / 2;
        if (knots[mid] <= u)
            low = mid;
        else
            high = mid;
    }
    return low;
}

PointDerivative splinePointDerivative(int64_t degree, const rt::List<Point2>& controlPoints,
                                      const rt::List<double>& weights, const rt::List<double>& knots,
                                      double u) {
    const int64_t n = controlPoints.size();
    if (n == 0) return {0.0, 0.0, 1.0, 0.0};
    const int64_t p = degree;
    if (n == 1 || p < 1) return {controlPoints[0].x, controlPoints[0].y, 0.0, 0.0};

    const double lo = knots[p];
    const double hi = knots[n];
    double uc = u;
    if (uc < lo)
        uc = lo;
    else if (uc > hi)
        uc = hi;
    const int64_t s = findKnotSpan(p, controlPoints, knots, uc);

    // de Boor in homogeneous coordinates; the usual degrees need no allocation.
    constexpr int64_t kSmall = 16;
    double sx[kSmall], sy[kSmall], sw[kSmall];
    std::vector<double> big;
    double* X = sx;
    double* Y = sy;
    double* W = sw;
    if (p + 1 > kSmall) {
        big.resize(static_cast<size_t>(3 * (p + 1)));
        X = big.data();
        Y = X + (p + 1);
        W = Y + (p + 1);
    }
    const int64_t nw = weights.size();
    for (int64_t j = 0; j <= p; ++j) {
        const int64_t i = s - p + j;
        const Point2& P = controlPoints[i];
        const double w = i < nw ? weights[i] : 1.0;
        X[j] = P.x * w;
        Y[j] = P.y * w;
        W[j] = w;
    }
    double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0, W0 = 0, W1 = 0;
    for (int64_t r = 1; r <= p; ++r) {
        if (r == p) {
            X0 = X[p - 1];
            X1 = X[p];
            Y0 = Y[p - 1];
            Y1 = Y[p];
            W0 = W[p - 1];
            W1 = W[p];
        }
        for (int64_t j = p; j >= r; --j) {
            const double a = knots[s - p + j];
            const double b = knots[s + 1 + j - r];
            const double alpha = std::fabs(b - a) < 1e-300 ? 0.0 : (uc - a) / (b - a);
            X[j] = (1.0 - alpha) * X[j - 1] + alpha * X[j];
            Y[j] = (1.0 - alpha) * Y[j - 1] + alpha * Y[j];
            W[j] = (1.0 - alpha) * W[j - 1] + alpha * W[j];
        }
    }
    const double span = knots[s + 1] - knots[s];
    const double f = span > 1e-300 ? static_cast<double>(p) / span : 0.0;
    const double w = W[p];
    if (std::fabs(w) >= 1e-300) {
        const double cx = X[p] / w, cy = Y[p] / w;
        const double dw = f * (W1 - W0);
        return {cx, cy, (f * (X1 - X0) - dw * cx) / w, (f * (Y1 - Y0) - dw * cy) / w};
    }
    return {X[p], Y[p], f * (X1 - X0), f * (Y1 - Y0)};
}

PointDerivative splinePointDerivative(const SplineCurve& curve, double u) {
    return splinePointDerivative(curve.degree, curve.controlPoints, curve.weights, curve.knots, u);
}

core::SplineData fitSpline(const rt::List<Point2>& fitPoints, Point2 startTangent, Point2 endTangent,
                           bool closed) {
    Fitted f = fitCore(fitPoints, startTangent, endTangent, closed);
    core::SplineData out;
    out.degree = 3;
    out.closed = f.closed;
    out.periodic = f.periodic;
    out.rational = false;
    out.controlPoints = toList(f.controlPoints);
    out.knots = toList(f.knots);
    out.weights = {};
    out.fitPoints = fitPoints;
    if (f.fittedOpen) {
        out.startTangentX = startTangent.x;
        out.startTangentY = startTangent.y;
        out.endTangentX = endTangent.x;
        out.endTangentY = endTangent.y;
    } else {
        out.startTangentX = out.startTangentY = out.endTangentX = out.endTangentY = 0.0;
    }
    out.fitTolerance = 0.0;
    return out;
}

std::array<double, 4> cubicBasis(const rt::List<double>& knots, int64_t span, double u) {
    std::array<double, 4> N{1.0, 0.0, 0.0, 0.0};
    double left[4] = {0, 0, 0, 0};
    double right[4] = {0, 0, 0, 0};
    for (int j = 1; j <= 3; ++j) {
        left[j] = u - knots[span + 1 - j];
        right[j] = knots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double temp = std::fabs(den) < 1e-300 ? 0.0 : N[r] / den;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    return N;
}

rt::List<Point2> solveTridiagonal(const rt::List<double>& a, const rt::List<double>& b,
                                  const rt::List<double>& c, const rt::List<Point2>& d) {
    const int64_t n = d.size();
    if (n == 0) return {};
    std::vector<double> cp(n);
    std::vector<Point2> dp(n);
    double piv = b[0];
    if (std::fabs(piv) < 1e-300) piv = 1e-300;
    cp[0] = c[0] / piv;
    dp[0] = {d[0].x / piv, d[0].y / piv};
    for (int64_t i = 1; i < n; ++i) {
        piv = b[i] - a[i] * cp[i - 1];
        if (std::fabs(piv) < 1e-300) piv = 1e-300;
        cp[i] = c[i] / piv;
        dp[i] = {(d[i].x - a[i] * dp[i - 1].x) / piv, (d[i].y - a[i] * dp[i - 1].y) / piv};
    }
    std::vector<Point2> x(n);
    x[n - 1] = dp[n - 1];
    for (int64_t i = n - 2; i >= 0; --i)
        x[i] = {dp[i].x - cp[i] * x[i + 1].x, dp[i].y - cp[i] * x[i + 1].y};
    return toList(x);
}

double splineDomainStart(const SplineCurve& curve) {
    return curve.knots[curve.degree];
}

double splineDomainEnd(const SplineCurve& curve) {
    return curve.knots[curve.controlPoints.size()];
}

SplineSplit splitSpline(const SplineCurve& curve, double u) {
    const int64_t p = curve.degree;
    int64_t n = curve.controlPoints.size();
    const double lo = curve.knots[p];
    const double hi = curve.knots[n];
    const double tolD = (hi - lo) * 1e-12;
    // Outside the domain there is nothing to cut; keep the cut inside it.
    if (!(u >= lo)) u = lo;
    if (u > hi) u = hi;
    for (double k : curve.knots)
        if (std::fabs(k - u) <= tolD) u = k;

    std::vector<double> K(curve.knots.begin(), curve.knots.end());
    std::vector<Point2> P(curve.controlPoints.begin(), curve.controlPoints.end());
    std::vector<double> W(n, 1.0);
    for (int64_t i = 0; i < n && i < curve.weights.size(); ++i)
        W[i] = curve.weights[i];

    int64_t s = 0;
    for (double k : K)
        if (k == u) ++s;
    std::vector<Homog> Pw;
    std::vector<Homog> Q;
    for (int64_t ins = 0; ins < p - s; ++ins) {
        int64_t l = p;
        while (l < n - 1 && u >= K[l + 1])
            ++l;
        const int64_t k = l >= n - 1 ? std::max(n - 1, p) : l;
        Pw.resize(n);
        for (int64_t i = 0; i < n; ++i)
            Pw[i] = {P[i].x * W[i], P[i].y * W[i], W[i]};
        Q.assign(n + 1, Homog{0, 0, 0});
        for (int64_t i = 0; i <= n; ++i) {
            if (i <= k - p) {
                Q[i] = Pw[i];
            } else if (i > k) {
                Q[i] = Pw[i - 1];
            } else {
                const double den = K[i + p] - K[i];
                const double alpha = std::fabs(den) < 1e-300 ? 0.0 : (u - K[i]) / den;
                Q[i] = {(1.0 - alpha) * Pw[i - 1].x + alpha * Pw[i].x,
                        (1.0 - alpha) * Pw[i - 1].y + alpha * Pw[i].y,
                        (1.0 - alpha) * Pw[i - 1].w + alpha * Pw[i].w};
            }
        }
        P.resize(n + 1);
        W.resize(n + 1);
        for (int64_t i = 0; i <= n; ++i) {
            P[i] = {Q[i].x / Q[i].w, Q[i].y / Q[i].w};
            W[i] = Q[i].w;
        }
        K.insert(K.begin() + (k + 1), u);
        ++n;
    }

    const int64_t m = static_cast<int64_t>(K.size());
    int64_t f = m;
    for (int64_t i = 0; i < m; ++i)
        if (K[i] == u) {
            f = i;
            break;
        }

    SplineSplit out;
    out.left.degree = out.right.degree = p;
    out.left.rational = out.right.rational = curve.rational;
    if (f == 0) {
        // A cut at the clamped start: nothing lies before it.
        out.right.controlPoints = toList(P);
        out.right.weights = toList(W);
        out.right.knots = toList(K);
        return out;
    }
    const int64_t leftCount = std::min(f, n);
    for (int64_t i = 0; i < leftCount; ++i) {
        out.left.controlPoints.push(P[i]);
        out.left.weights.push(W[i]);
    }
    for (int64_t i = 0; i < std::min(f + p, m); ++i)
        out.left.knots.push(K[i]);
    out.left.knots.push(u);
    for (int64_t i = std::min(f - 1, n); i < n; ++i) {
        out.right.controlPoints.push(P[i]);
        out.right.weights.push(W[i]);
    }
    out.right.knots.push(u);
    for (int64_t i = f; i < m; ++i)
        out.right.knots.push(K[i]);
    return out;
}

SplineCurve subSpline(const SplineCurve& curve, double u0, double u1) {
    const int64_t p = curve.degree;
    const int64_t n = curve.controlPoints.size();
    if (n == 0) return curve;
    const double lo = curve.knots[p];
    const double hi = curve.knots[n];
    const double tolD = (hi - lo) * 1e-12;

    SplineCurve cur = curve;
    if (u0 > lo + tolD || !clampedAtStart(curve.knots, p)) {
        cur = splitSpline(cur, std::isnan(u0) ? lo : std::max(lo, u0)).right;
    }
    const int64_t n2 = cur.controlPoints.size();
    if (n2 == 0) return cur;
    const double L = cur.knots[n2];
    if (u1 < L - tolD || !clampedAtEnd(cur.knots, p)) {
        cur = splitSpline(cur, std::isnan(u1) ? L : std::min(u1, L)).left;
    }
    return cur;
}

SplineCurve joinSplines(const SplineCurve& first, const SplineCurve& second) {
    const int64_t a = first.controlPoints.size();
    const int64_t b = second.controlPoints.size();
    if (a == 0) return second;
    if (b == 0) return first;
    const int64_t p = first.degree;
    const int64_t q = second.degree;
    const rt::List<double>& KA = first.knots;
    const rt::List<double>& KB = second.knots;

    SplineCurve out;
    out.degree = p;
    out.rational = first.rational || second.rational;
    for (int64_t i = 0; i < a; ++i)
        out.knots.push(KA[i]);
    const double joint = KA[a];
    for (int64_t i = 0; i < p; ++i)
        out.knots.push(joint);
    const double shift = joint - KB[q];
    for (int64_t j = p + 1; j < KB.size(); ++j)
        out.knots.push(shift + KB[j]);

    auto weightAt = [](const SplineCurve& c, int64_t i) {
        return c.weights.size() == c.controlPoints.size() ? c.weights[i] : 1.0;
    };
    for (int64_t i = 0; i < a; ++i) {
        out.controlPoints.push(first.controlPoints[i]);
        out.weights.push(weightAt(first, i));
    }
    for (int64_t i = 1; i < b; ++i) {
        out.controlPoints.push(second.controlPoints[i]);
        out.weights.push(weightAt(second, i));
    }
    return out;
}

} // namespace zed::geom
