#include "query/intersect.hpp"

#include "query/mathx.hpp"
#include "query/pieces.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

namespace {

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

rt::List<Point2> lineLine(const PieceForm& a, const PieceForm& b) {
    double l1 = std::hypot(a.dx, a.dy), l2 = std::hypot(b.dx, b.dy);
    if (l1 < 1e-300 || l2 < 1e-300) return {};
    double d = cross(a.dx, a.dy, b.dx, b.dy);
    if (std::fabs(d) <= 1e-12 * l1 * l2) return {};
    double wx = b.ox - a.ox, wy = b.oy - a.oy;
    double t1 = cross(wx, wy, b.dx, b.dy) / d;
    double t2 = cross(wx, wy, a.dx, a.dy) / d;
    Point2 p{a.ox + t1 * a.dx, a.oy + t1 * a.dy};
    if (onPieceRange(a, p, t1) && onPieceRange(b, p, t2)) return {p};
    return {};
}

rt::List<Point2> arcArc(const PieceForm& a, const PieceForm& b) {
    double r1 = a.radius, r2 = b.radius;
    double mx = b.ox - a.ox, my = b.oy - a.oy;
    double s = std::hypot(mx, my);
    double tol = 1e-9 * (r1 + r2);
    if (s < 1e-12 * std::max(r1, r2) || s > r1 + r2 + tol || s < std::fabs(r1 - r2) - tol) return {};
    if (!(s > 0)) return {};
    double along = (s * s + r1 * r1 - r2 * r2) / (2 * s);
    double h = std::sqrt(std::max(0.0, r1 * r1 - along * along));
    double nx = mx / s, ny = my / s;
    Point2 p{a.ox + along * nx, a.oy + along * ny};
    rt::List<Point2> cand;
    if (h <= 1e-12 * r1)
        cand.push(p);
    else {
        cand.push(Point2{p.x - h * ny, p.y + h * nx});
        cand.push(Point2{p.x + h * ny, p.y - h * nx});
    }
    rt::List<Point2> out;
    for (Point2 q : cand)
        if (onPieceRange(a, q, 0) && onPieceRange(b, q, 0)) out.push(q);
    return out;
}

// An arc as an elliptical arc; an extended ellipse is whole.
EntityPiece asEllipse(const EntityPiece& p, bool extended) {
    EntityPiece e = p;
    if (p.kind == PieceKind::Arc) {
        e.kind = PieceKind::EllipticalArc;
        e.x2 = p.radius, e.y2 = 0, e.x3 = 0, e.y3 = p.radius;
    }
    if (extended) e.start = 0, e.sweep = kTwoPi;
    return e;
}

// (u, v) with q - centre = u U + v V; false for a degenerate ellipse.
bool ellipseFrame(const EntityPiece& e, double qx, double qy, double& u, double& v) {
    double det = e.x2 * e.y3 - e.y2 * e.x3;
    if (std::fabs(det) < 1e-300) {
        u = qx, v = qy;
        return false;
    }
    u = (qx * e.y3 - qy * e.x3) / det;
    v = (e.x2 * qy - e.y2 * qx) / det;
    return true;
}

double ellipseParamOf(const EntityPiece& e, Point2 q) {
    double u, v;
    if (!ellipseFrame(e, q.x - e.x, q.y - e.y, u, v)) return e.start;
    return std::atan2(v, u);
}

rt::List<Point2> ellipseLine(const EntityPiece& e, const PieceForm& line) {
    double ou, ov, eu, ev;
    ellipseFrame(e, line.ox - e.x, line.oy - e.y, ou, ov);
    ellipseFrame(e, line.dx, line.dy, eu, ev);
    double a = eu * eu + ev * ev;
    if (a < 1e-300) return {};
    double b = ou * eu + ov * ev;
    double c = ou * ou + ov * ov - 1;
    double disc = b * b - a * c; // the quarter discriminant of a t^2 + 2 b t + c
    double oo = ou * ou + ov * ov;
    rt::List<double> roots;
    if (disc < 0 && disc >= -1e-10 * std::max(oo, 1.0) * a) disc = 0;
    if (disc < 0) return {};
    if (disc == 0)
        roots.push(-b / a);
    else {
        roots.push((-b - std::sqrt(disc)) / a);
        roots.push((-b + std::sqrt(disc)) / a);
    }
    rt::List<Point2> out;
    for (double t : roots) {
        Point2 p{line.ox + t * line.dx, line.oy + t * line.dy};
        if (onPieceRange(line, p, t) && onArcAngle(ellipseParamOf(e, p), e.start, e.sweep)) out.push(p);
    }
    return out;
}

Point2 ellipseDerivative(const EntityPiece& e, double t) {
    return Point2{-std::sin(t) * e.x2 + std::cos(t) * e.x3, -std::sin(t) * e.y2 + std::cos(t) * e.y3};
}

rt::List<Point2> ellipseEllipse(const EntityPiece& a, const EntityPiece& b) {
    double scale = std::max(
        {std::hypot(a.x2, a.y2), std::hypot(a.x3, a.y3), std::hypot(b.x2, b.y2), std::hypot(b.x3, b.y3)});
    double dupTol = 1e-9 * scale;
    rt::List<EntityPiece> la = ellipseToLines(a), lb = ellipseToLines(b);
    rt::List<Point2> out;
    for (const EntityPiece& sa : la) {
        Box ba = pieceBox(sa);
        for (const EntityPiece& sb : lb) {
            Box bb = pieceBox(sb);
            if (ba.maxX + dupTol < bb.minX || bb.maxX + dupTol < ba.minX || ba.maxY + dupTol < bb.minY ||
                bb.maxY + dupTol < ba.minY)
                continue;
            for (Point2 y : lineLine(pieceParamForm(sa, false), pieceParamForm(sb, false))) {
                double t1 = ellipseParamOf(a, y), t2 = ellipseParamOf(b, y);
                double i1 = t1, i2 = t2;
                auto residual = [&](double u1, double u2) {
                    Point2 p1 = ellipsePoint(a, u1), p2 = ellipsePoint(b, u2);
                    return Point2{p1.x - p2.x, p1.y - p2.y};
                };
                for (int k = 0; k < 20; ++k) {
                    Point2 f = residual(t1, t2);
                    if (std::hypot(f.x, f.y) <= 1e-13 * scale) break;
                    Point2 d1 = ellipseDerivative(a, t1), d2 = ellipseDerivative(b, t2);
                    // Jacobian columns: d1 and -d2.
                    double det = d1.x * -d2.y - (-d2.x) * d1.y;
                    if (std::fabs(det) < 1e-300) break;
                    double s1 = (f.x * -d2.y - (-d2.x) * f.y) / det;
                    double s2 = (d1.x * f.y - d1.y * f.x) / det;
                    t1 -= s1, t2 -= s2;
                }
                Point2 f = residual(t1, t2);
                if (!(std::hypot(f.x, f.y) <= 1e-7 * scale)) t1 = i1, t2 = i2;
                Point2 p = ellipsePoint(a, t1);
                if (!onArcAngle(t1, a.start, a.sweep) || !onArcAngle(t2, b.start, b.sweep)) continue;
                bool dup = false;
                for (Point2 q : out)
                    if (std::fabs(q.x - p.x) <= dupTol && std::fabs(q.y - p.y) <= dupTol) dup = true;
                if (!dup) out.push(p);
            }
        }
    }
    return out;
}

} // namespace

PieceForm pieceParamForm(const EntityPiece& p, bool extended) {
    PieceForm f;
    switch (p.kind) {
    case PieceKind::Segment:
        f.ox = p.x, f.oy = p.y, f.dx = p.x2 - p.x, f.dy = p.y2 - p.y;
        f.tMin = extended ? -1e300 : 0.0;
        f.tMax = extended ? 1e300 : 1.0;
        return f;
    case PieceKind::Ray:
        f.ox = p.x, f.oy = p.y, f.dx = p.x2, f.dy = p.y2;
        f.tMin = extended ? -1e300 : 0.0;
        f.tMax = 1e300;
        return f;
    case PieceKind::ConstructionLine:
        f.ox = p.x, f.oy = p.y, f.dx = p.x2, f.dy = p.y2;
        f.tMin = -1e300;
        f.tMax = 1e300;
        return f;
    case PieceKind::Arc:
        f.isLine = false;
        f.ox = p.x, f.oy = p.y, f.radius = p.radius, f.start = p.start;
        f.sweep = extended ? kTwoPi : p.sweep;
        return f;
    default:
        return f;
    }
}

bool onPieceRange(const PieceForm& f, Point2 q, double t) {
    if (f.isLine) {
        double len = std::hypot(f.dx, f.dy);
        double tol = len > 0 ? 1e-9 / len + 1e-9 : 1e-9;
        return f.tMin - tol <= t && t <= f.tMax + tol;
    }
    if (f.sweep >= kTwoPi - 1e-12) return true;
    double phi = norm2pi(std::atan2(q.y - f.oy, q.x - f.ox) - f.start);
    double tol = 1e-9 / std::max(f.radius, 1e-300) + 1e-9;
    return phi <= f.sweep + tol || phi >= kTwoPi - tol;
}

rt::List<Point2> lineCircleRoots(const PieceForm& line, const PieceForm& arc) {
    double g = line.dx * line.dx + line.dy * line.dy;
    if (g < 1e-300) return {};
    double wx = line.ox - arc.ox, wy = line.oy - arc.oy;
    double i = 2 * (line.dx * wx + line.dy * wy);
    double h = wx * wx + wy * wy;
    double j = arc.radius * arc.radius;
    double k = i * i - 4 * g * (h - j);
    if (k < 0 && k >= -1e-10 * std::max(h, j) * g) k = 0;
    if (k < 0 || std::isnan(k)) return {};
    rt::List<double> roots;
    if (k == 0)
        roots.push(-i / (2 * g));
    else {
        roots.push((-i - std::sqrt(k)) / (2 * g));
        roots.push((std::sqrt(k) - i) / (2 * g));
    }
    rt::List<Point2> out;
    for (double t : roots) {
        Point2 p{line.ox + t * line.dx, line.oy + t * line.dy};
        if (onPieceRange(line, p, t) && onPieceRange(arc, p, 0)) out.push(p);
    }
    return out;
}

rt::List<Point2> intersectPieces(const EntityPiece& a, const EntityPiece& b, bool extended) {
    if (a.kind == PieceKind::Point || b.kind == PieceKind::Point) return {};
    bool ea = a.kind == PieceKind::EllipticalArc, eb = b.kind == PieceKind::EllipticalArc;
    if (ea || eb) {
        bool la = a.kind != PieceKind::Arc && !ea, lb = b.kind != PieceKind::Arc && !eb;
        if (la) return ellipseLine(asEllipse(b, extended), pieceParamForm(a, extended));
        if (lb) return ellipseLine(asEllipse(a, extended), pieceParamForm(b, extended));
        return ellipseEllipse(asEllipse(a, extended), asEllipse(b, extended));
    }
    PieceForm fa = pieceParamForm(a, extended), fb = pieceParamForm(b, extended);
    if (fa.isLine && fb.isLine) return lineLine(fa, fb);
    if (fa.isLine) return lineCircleRoots(fa, fb);
    if (fb.isLine) return lineCircleRoots(fb, fa);
    return arcArc(fa, fb);
}

} // namespace zed::query
