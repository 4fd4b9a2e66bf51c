#include "edit/vertex.hpp"

#include "edit/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zed::edit {

using namespace rt::literals;

namespace {

// A polyline read as vertices, bulges brought to one per vertex, closed flag and widths.
struct Poly {
    rt::List<Point2> v;
    rt::List<double> b;
    bool closed = false;
    double constantWidth = 0.0;
    rt::List<double> widths;
    int64_t n() const { return v.size(); }
    int64_t segments() const { return n() < 2 ? 0 : (closed ? n() : n() - 1); }
};

std::optional<Poly> read(const Entity& e) {
    const auto* p = core::payloadIf<core::PolylineData>(e);
    if (!p) return std::nullopt;
    Poly out;
    out.v = p->vertices;
    out.b = rt::List<double>::withCapacity(p->vertices.size());
    for (int64_t i = 0; i < p->vertices.size(); ++i) out.b.push(bulgeAt(p->bulges, i));
    out.closed = p->closed;
    out.constantWidth = p->constantWidth;
    out.widths = p->widths;
    return out;
}

core::PolylineData payload(const rt::List<Point2>& v, const rt::List<double>& b, bool closed, double width,
                           const rt::List<double>& widths) {
    core::PolylineData d;
    d.vertices = v;
    d.closed = closed;
    d.constantWidth = width;
    d.widths = widths;
    for (int64_t i = 0; i < b.size(); ++i)
        if (std::fabs(b[i]) >= 1e-12) {
            d.bulges = b;
            break;
        }
    return d;
}

Entity with(const Entity& e, core::PolylineData d) {
    Entity out = e;
    core::setPayload(out, std::move(d));
    return out;
}

Entity with(const Entity& e, const Poly& p) {
    return with(e, payload(p.v, p.b, p.closed, p.constantWidth, p.widths));
}

double cross(Point2 a, Point2 b) {
    return a.x * b.y - a.y * b.x;
}
double dot(Point2 a, Point2 b) {
    return a.x * b.x + a.y * b.y;
}
Point2 sub(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}
Point2 unit(Point2 w) {
    double l = std::hypot(w.x, w.y);
    if (!(l >= 1e-9)) return {0, 0};
    return {w.x / l, w.y / l};
}

// How far along the arc of a bulged segment the point's direction from the centre lies, 0 at the
// start and 1 at the end, measured the way the segment runs.
double arcFraction(Point2 p, Point2 from, Point2 to, double bulge) {
    BulgeArc a = bulgeArc(from, to, bulge);
    double total = 4.0 * std::atan(std::fabs(bulge));
    if (!(total > 0)) return 0.0;
    double start = std::atan2(from.y - a.cy, from.x - a.cx);
    double at = std::atan2(p.y - a.cy, p.x - a.cx);
    double swept = bulge > 0 ? normAngle(at - start) : normAngle(start - at);
    // Directions beyond the end count from the nearer end.
    if (swept > total) swept = (swept - total < 2 * std::numbers::pi - swept) ? total : 0.0;
    return std::clamp(swept / total, 0.0, 1.0);
}

} // namespace

EditResult breakPolylineAtVertex(const Entity& e, int64_t i) {
    std::optional<Poly> p = read(e);
    if (!p) return failedEdit("Object is not a polyline."_s);
    int64_t n = p->n();
    if (i < 0 || i >= n) return failedEdit("No such vertex."_s);
    EditResult r;
    if (p->closed) {
        rt::List<Point2> v;
        rt::List<double> b;
        for (int64_t k = 0; k <= n; ++k) {
            v.push(p->v[(i + k) % n]);
            b.push(k == n ? 0.0 : p->b[(i + k) % n]);
        }
        r.ok = true;
        r.changed.push(with(e, payload(v, b, false, p->constantWidth, {})));
        r.count = 1;
        return r;
    }
    if (i == 0 || i == n - 1) return failedEdit("Cannot break at an end vertex."_s);
    rt::List<Point2> v1, v2;
    rt::List<double> b1, b2, w1, w2;
    for (int64_t k = 0; k <= i; ++k) {
        v1.push(p->v[k]);
        b1.push(k == i ? 0.0 : p->b[k]);
    }
    for (int64_t k = i; k < n; ++k) {
        v2.push(p->v[k]);
        b2.push(p->b[k]);
    }
    if (!p->widths.empty()) {
        rt::List<double> w = padWidths(p->widths, p->constantWidth, n);
        for (int64_t k = 0; k <= 2 * i + 1; ++k) w1.push(w[k]);
        for (int64_t k = 2 * i; k < 2 * n; ++k) w2.push(w[k]);
    }
    r.ok = true;
    r.changed.push(with(e, payload(v1, b1, false, p->constantWidth, w1)));
    Entity second = with(e, payload(v2, b2, false, p->constantWidth, w2));
    second.handle = 0;
    r.added.push(std::move(second));
    r.count = 1;
    return r;
}

std::optional<Entity> insertVertex(const Entity& e, int64_t i, Point2 P) {
    std::optional<Poly> p = read(e);
    if (!p) return std::nullopt;
    int64_t n = p->n();
    if (i < 0 || i >= n) return std::nullopt;
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) return std::nullopt;
    if (p->closed || i < n - 1) {
        int64_t j = (i + 1) % n;
        double b = p->b[i];
        double first = 0.0, second = 0.0;
        if (std::fabs(b) > 1e-12) {
            BulgeArc a = bulgeArc(p->v[i], p->v[j], b);
            double tol = std::max(a.radius * 1e-9, 1e-6) * 1000;
            if (std::fabs(std::hypot(P.x - a.cx, P.y - a.cy) - a.radius) < tol) {
                double u = arcFraction(P, p->v[i], p->v[j], b);
                first = std::tan(u * std::atan(b));
                second = std::tan((1 - u) * std::atan(b));
            }
        }
        rt::List<Point2> v;
        rt::List<double> bs;
        for (int64_t k = 0; k < n; ++k) {
            v.push(p->v[k]);
            bs.push(k == i ? first : p->b[k]);
            if (k == i) {
                v.push(P);
                bs.push(second);
            }
        }
        p->v = v;
        p->b = bs;
        if (!p->widths.empty()) {
            rt::List<double> w = padWidths(p->widths, p->constantWidth, n);
            double s = w[2 * i], en = w[2 * i + 1], m = (s + en) / 2;
            rt::List<double> out;
            for (int64_t k = 0; k < w.size(); ++k) {
                out.push(k == 2 * i + 1 ? m : w[k]);
                if (k == 2 * i + 1) {
                    out.push(m);
                    out.push(en);
                }
            }
            p->widths = out;
        }
    } else {
        p->v.push(P);
        p->b.push(0.0);
        if (!p->widths.empty()) {
            rt::List<double> w = padWidths(p->widths, p->constantWidth, n);
            w.push(p->constantWidth);
            w.push(p->constantWidth);
            p->widths = w;
        }
    }
    return with(e, *p);
}

std::optional<Entity> moveVertex(const Entity& e, int64_t i, Point2 P) {
    std::optional<Poly> p = read(e);
    if (!p || i < 0 || i >= p->n()) return std::nullopt;
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) return std::nullopt;
    p->v.set(i, P);
    return with(e, *p);
}

std::optional<Entity> setSegmentWidths(const Entity& e, int64_t i, double startWidth, double endWidth) {
    std::optional<Poly> p = read(e);
    if (!p || i < 0 || i >= p->segments()) return std::nullopt;
    if (!std::isfinite(startWidth) || !std::isfinite(endWidth)) return std::nullopt;
    rt::List<double> w = padWidths(p->widths, p->constantWidth, p->n());
    w.set(2 * i, startWidth);
    w.set(2 * i + 1, endWidth);
    p->widths = w;
    return with(e, *p);
}

std::optional<Entity> straightenBetween(const Entity& e, int64_t a, int64_t b) {
    std::optional<Poly> p = read(e);
    if (!p) return std::nullopt;
    int64_t lo = std::min(a, b), hi = std::max(a, b), n = p->n();
    if (lo < 0 || hi >= n) return std::nullopt;
    if (lo == hi) {
        if (lo < p->segments()) p->b.set(lo, 0.0);
        return with(e, *p);
    }
    rt::List<double> w = p->widths.empty() ? rt::List<double>{} : padWidths(p->widths, p->constantWidth, n);
    rt::List<Point2> v;
    rt::List<double> bs, ws;
    for (int64_t k = 0; k < n; ++k) {
        if (k > lo && k < hi) continue;
        v.push(p->v[k]);
        bs.push(k == lo ? 0.0 : p->b[k]);
        if (!w.empty()) {
            ws.push(w[2 * k]);
            ws.push(w[2 * k + 1]);
        }
    }
    p->v = v;
    p->b = bs;
    p->widths = ws;
    return with(e, *p);
}

std::optional<Entity> closeOrOpenPolyline(const Entity& e, const rt::Str& option) {
    std::optional<Poly> p = read(e);
    if (!p || p->n() < 2) return std::nullopt;
    int64_t n = p->n();
    if (option == "C"_s) {
        p->closed = true;
        Point2 f = p->v[0], l = p->v[n - 1];
        if (n > 2 && std::hypot(l.x - f.x, l.y - f.y) <= 1e-9) {
            rt::List<Point2> v;
            rt::List<double> b;
            for (int64_t k = 0; k + 1 < n; ++k) {
                v.push(p->v[k]);
                b.push(p->b[k]);
            }
            p->v = v;
            p->b = b;
            if (p->widths.size() > 1) {
                rt::List<double> w;
                for (int64_t k = 0; k + 2 < p->widths.size(); ++k) w.push(p->widths[k]);
                p->widths = w;
            }
        }
    } else {
        p->closed = false;
        p->b.set(n - 1, 0.0);
    }
    return with(e, *p);
}

std::optional<Entity> fitPolyline(const Entity& e) {
    std::optional<Poly> p = read(e);
    if (!p || p->n() <= 2) return std::nullopt;
    const int64_t n = p->n();
    const rt::List<Point2>& v = p->v;
    for (const Point2& q : v)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return std::nullopt;
    std::vector<Point2> T(n);
    T[0] = p->closed ? unit(sub(v[1], v[n - 1])) : unit(sub(v[1], v[0]));
    for (int64_t k = 1; k < n; ++k) {
        int64_t q = k + 1 < n ? k + 1 : (p->closed ? 0 : k);
        T[k] = unit(sub(v[q], v[k - 1]));
    }
    if (!p->closed) {
        // Mirror the neighbouring tangent about the end chord, so that the end arcs are not
        // straighter than their neighbours.
        Point2 c = unit(sub(v[1], v[0]));
        double s = dot(T[1], c);
        T[0] = unit({2 * s * c.x - T[1].x, 2 * s * c.y - T[1].y});
        Point2 c2 = unit(sub(v[n - 1], v[n - 2]));
        double s2 = dot(T[n - 2], c2);
        T[n - 1] = unit({2 * s2 * c2.x - T[n - 2].x, 2 * s2 * c2.y - T[n - 2].y});
    }
    rt::List<Point2> out;
    rt::List<double> bulges;
    const int64_t segs = p->closed ? n : n - 1;
    for (int64_t i = 0; i < segs; ++i) {
        int64_t j = (i + 1) % n;
        Point2 F = v[i], H = v[j], G = T[i], I = T[j];
        double a = 2 * (1 - dot(G, I));
        Point2 J = sub(H, F);
        double K = dot(J, J);
        double d = 0.0;
        if (std::fabs(a) > 1e-9) {
            double L = dot(J, {G.x + I.x, G.y + I.y});
            d = (std::sqrt(std::max(0.0, a * K + L * L)) - L) / a;
        } else {
            double L = dot(G, J);
            d = std::fabs(L) > 1e-9 ? K / (4 * L) : 0.0;
        }
        Point2 M = {(d * (G.x - I.x) + F.x + H.x) / 2, (d * (G.y - I.y) + F.y + H.y) / 2};
        Point2 Fp = sub(M, F);
        double x = 0.0;
        if (std::hypot(Fp.x, Fp.y) >= 1e-12 && std::hypot(G.x, G.y) >= 1e-12) {
            double alpha = std::atan2(cross(G, Fp), dot(G, Fp));
            x = std::fabs(std::fabs(alpha) - std::numbers::pi) < 1e-9 ? 0.0 : std::tan(alpha / 2);
        }
        Point2 u = unit(Fp);
        double turn = 2 * std::atan(x);
        Point2 E = {u.x * std::cos(turn) - u.y * std::sin(turn), u.x * std::sin(turn) + u.y * std::cos(turn)};
        Point2 Hp = sub(H, M);
        double y = 0.0;
        if (std::hypot(Hp.x, Hp.y) >= 1e-12 && std::hypot(E.x, E.y) >= 1e-12) {
            double beta = std::atan2(cross(E, Hp), dot(E, Hp));
            y = std::fabs(std::fabs(beta) - std::numbers::pi) < 1e-9 ? 0.0 : std::tan(beta / 2);
        }
        out.push(F);
        if (std::fabs(x) < 1e-9 && std::fabs(y) < 1e-9) {
            bulges.push(0.0);
        } else {
            bulges.push(x);
            out.push(M);
            bulges.push(y);
        }
    }
    if (!p->closed) {
        out.push(v[n - 1]);
        bulges.push(0.0);
    }
    return with(e, payload(out, bulges, p->closed, p->constantWidth, {}));
}

Point2 splineControlPoint(bool closed, int64_t n, const rt::List<Point2>& vertices, int64_t k) {
    if (n <= 0) return {0, 0};
    if (closed) return vertices[((k % n) + n) % n];
    return vertices[std::min(std::max(k, int64_t{0}), n - 1)];
}

Point2 bsplinePoint(const rt::List<Point2>& controls, bool closed, int64_t a, double u) {
    int64_t n = controls.size();
    Point2 p0 = splineControlPoint(closed, n, controls, a - 1), p1 = splineControlPoint(closed, n, controls, a);
    Point2 p2 = splineControlPoint(closed, n, controls, a + 1), p3 = splineControlPoint(closed, n, controls, a + 2);
    double w0 = (1 - u) * (1 - u) * (1 - u);
    double w1 = 3 * u * u * u - 6 * u * u + 4;
    double w2 = -3 * u * u * u + 3 * u * u + 3 * u + 1;
    double w3 = u * u * u;
    return {(p0.x * w0 + p1.x * w1 + p2.x * w2 + p3.x * w3) / 6, (p0.y * w0 + p1.y * w1 + p2.y * w2 + p3.y * w3) / 6};
}

std::optional<Entity> splinePolyline(const Entity& e) {
    std::optional<Poly> p = read(e);
    if (!p || p->n() <= 2) return std::nullopt;
    const int64_t n = p->n();
    rt::List<Point2> out;
    auto keep = [&](Point2 q) {
        if (!out.empty()) {
            Point2 l = out[out.size() - 1];
            if (std::hypot(q.x - l.x, q.y - l.y) < 1e-12) return;
        }
        out.push(q);
    };
    for (int64_t a = p->closed ? 0 : -1; a <= n - 1; ++a)
        for (int i = 0; i < 8; ++i) keep(bsplinePoint(p->v, p->closed, a, i / 8.0));
    if (!p->closed) keep(bsplinePoint(p->v, false, n - 1, 1.0));
    return with(e, payload(out, {}, p->closed, p->constantWidth, {}));
}

} // namespace zed::edit
