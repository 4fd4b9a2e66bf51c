#include "query/mathx.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

namespace {

bool sane(double v) {
    return std::isfinite(v) && std::fabs(v) <= kHugeCoordinate;
}

double dist(Point2 a, Point2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

Point2 ellipseTangent(const EntityPiece& e, double t) {
    return Point2{-std::sin(t) * e.x2 + std::cos(t) * e.x3, -std::sin(t) * e.y2 + std::cos(t) * e.y3};
}

bool fullSweep(double sweep) {
    return sweep >= kTwoPi - 1e-12;
}

Point2 nearestOnEllipse(const EntityPiece& e, Point2 q) {
    bool full = fullSweep(e.sweep);
    rt::List<double> ts = ellipseParams(e.start, e.sweep, 48);
    double t0 = ts[0];
    double best = 1e308;
    for (double t : ts) {
        double d = dist(ellipsePoint(e, t), q);
        if (d < best) best = d, t0 = t;
    }
    double t = t0;
    for (int step = 0; step < 12; ++step) {
        Point2 p = ellipsePoint(e, t);
        Point2 dp = ellipseTangent(e, t);
        double rx = p.x - q.x, ry = p.y - q.y;
        double g = dp.x * rx + dp.y * ry;
        double gp = dp.x * dp.x + dp.y * dp.y - (rx * (p.x - e.x) + ry * (p.y - e.y));
        if (std::fabs(gp) < 1e-300) break;
        double next = t - g / gp;
        if (!full) {
            double phi = norm2pi(next - e.start);
            if (phi > e.sweep) next = (phi - e.sweep < kTwoPi - phi) ? e.start + e.sweep : e.start;
        }
        double moved = std::fabs(next - t);
        t = next;
        if (moved < 1e-14) break;
    }
    Point2 result = ellipsePoint(e, t);
    if (dist(result, q) > best) result = ellipsePoint(e, t0);
    if (!full) {
        Point2 s = ellipsePoint(e, e.start);
        if (dist(s, q) < dist(result, q)) result = s;
        Point2 en = ellipsePoint(e, e.start + e.sweep);
        if (dist(en, q) < dist(result, q)) result = en;
    }
    return result;
}

} // namespace

double norm2pi(double a) {
    double r = a - kTwoPi * std::floor(a / kTwoPi);
    if (r >= kTwoPi) r -= kTwoPi;
    if (r < 0 || std::isnan(r)) r = 0;
    return r;
}

bool onArcAngle(double angle, double start, double sweep, double tol) {
    if (fullSweep(sweep)) return true;
    double phi = norm2pi(angle - start);
    return phi <= sweep + tol || phi >= kTwoPi - tol;
}

bool pieceValid(const EntityPiece& p) {
    if (!sane(p.x) || !sane(p.y) || !sane(p.halfWidth)) return false;
    switch (p.kind) {
    case PieceKind::Segment:
    case PieceKind::Ray:
    case PieceKind::ConstructionLine:
        return sane(p.x2) && sane(p.y2);
    case PieceKind::Arc:
        return sane(p.radius) && p.radius >= 0 && std::isfinite(p.start) && std::isfinite(p.sweep) &&
               std::fabs(p.start) < 1e6;
    case PieceKind::EllipticalArc:
        return sane(p.x2) && sane(p.y2) && sane(p.x3) && sane(p.y3) && std::isfinite(p.start) &&
               std::isfinite(p.sweep) && std::fabs(p.start) < 1e6;
    case PieceKind::Point:
        return true;
    }
    return false;
}

bool extentSound(const EntityExtent& x) {
    bool boxEmpty = x.minX > x.maxX || x.minY > x.maxY;
    if (!boxEmpty && !(sane(x.minX) && sane(x.minY) && sane(x.maxX) && sane(x.maxY))) return false;
    if (std::isnan(x.minX) || std::isnan(x.minY) || std::isnan(x.maxX) || std::isnan(x.maxY)) return false;
    for (const EntityPiece& p : x.pieces)
        if (!pieceValid(p)) return false;
    for (const rt::List<Point2>& loop : x.outlines)
        for (Point2 q : loop)
            if (!sane(q.x) || !sane(q.y)) return false;
    return true;
}

Point2 ellipsePoint(const EntityPiece& e, double t) {
    double c = std::cos(t), s = std::sin(t);
    return Point2{e.x + c * e.x2 + s * e.x3, e.y + c * e.y2 + s * e.y3};
}

Point2 nearestOnPiece(const EntityPiece& p, Point2 q) {
    switch (p.kind) {
    case PieceKind::Segment: {
        double dx = p.x2 - p.x, dy = p.y2 - p.y;
        double l2 = dx * dx + dy * dy;
        if (l2 < 1e-300) return Point2{p.x, p.y};
        double t = std::clamp(((q.x - p.x) * dx + (q.y - p.y) * dy) / l2, 0.0, 1.0);
        return Point2{p.x + t * dx, p.y + t * dy};
    }
    case PieceKind::Ray: {
        double t = std::max(0.0, (q.x - p.x) * p.x2 + (q.y - p.y) * p.y2);
        return Point2{p.x + t * p.x2, p.y + t * p.y2};
    }
    case PieceKind::ConstructionLine: {
        double t = (q.x - p.x) * p.x2 + (q.y - p.y) * p.y2;
        return Point2{p.x + t * p.x2, p.y + t * p.y2};
    }
    case PieceKind::Arc: {
        double dx = q.x - p.x, dy = q.y - p.y;
        double d = std::hypot(dx, dy);
        Point2 s{p.x + p.radius * std::cos(p.start), p.y + p.radius * std::sin(p.start)};
        if (d < 1e-300) return s;
        Point2 radial{p.x + p.radius * dx / d, p.y + p.radius * dy / d};
        if (fullSweep(p.sweep)) return radial;
        double phi = norm2pi(std::atan2(dy, dx)) - p.start;
        phi = norm2pi(phi);
        if (phi <= p.sweep) return radial;
        Point2 e{p.x + p.radius * std::cos(p.start + p.sweep), p.y + p.radius * std::sin(p.start + p.sweep)};
        return dist(e, q) < dist(s, q) ? e : s;
    }
    case PieceKind::EllipticalArc:
        return nearestOnEllipse(p, q);
    case PieceKind::Point:
        break;
    }
    return Point2{p.x, p.y};
}

double distanceToPiece(const EntityPiece& piece, Point2 q) {
    double d = dist(nearestOnPiece(piece, q), q);
    if (piece.halfWidth > 0) d = std::max(d - piece.halfWidth, 0.0);
    return d;
}

rt::List<double> ellipseParams(double start, double sweep, int64_t n) {
    n = std::max<int64_t>(n, 1);
    bool full = fullSweep(sweep);
    int64_t count = full ? n : n + 1;
    rt::List<double> out;
    for (int64_t i = 0; i < count; ++i)
        out.push(start + static_cast<double>(i) * sweep / static_cast<double>(n));
    return out;
}

rt::List<EntityPiece> ellipseToLines(const EntityPiece& e) {
    rt::List<double> ts = ellipseParams(e.start, e.sweep, 96);
    rt::List<EntityPiece> out;
    auto segment = [&](Point2 a, Point2 b) {
        EntityPiece s;
        s.kind = PieceKind::Segment;
        s.x = a.x, s.y = a.y, s.x2 = b.x, s.y2 = b.y;
        out.push(s);
    };
    for (int64_t i = 0; i + 1 < ts.size(); ++i)
        segment(ellipsePoint(e, ts[i]), ellipsePoint(e, ts[i + 1]));
    if (fullSweep(e.sweep)) segment(ellipsePoint(e, ts[ts.size() - 1]), ellipsePoint(e, ts[0]));
    return out;
}

rt::List<Point2> pieceToPoints(const EntityPiece& p) {
    switch (p.kind) {
    case PieceKind::Segment:
        return {Point2{p.x, p.y}, Point2{p.x2, p.y2}};
    case PieceKind::Arc: {
        double k = std::max(2.0, std::ceil(p.sweep / (kTwoPi / 32)));
        if (!(k <= 4096)) k = 4096; // a damaged sweep must not ask for millions of points
        rt::List<Point2> out;
        int64_t n = static_cast<int64_t>(k);
        for (int64_t i = 0; i <= n; ++i) {
            double a = p.start + static_cast<double>(i) * p.sweep / k;
            out.push(Point2{p.x + p.radius * std::cos(a), p.y + p.radius * std::sin(a)});
        }
        return out;
    }
    case PieceKind::EllipticalArc: {
        rt::List<Point2> out;
        for (double t : ellipseParams(p.start, p.sweep, 32))
            out.push(ellipsePoint(p, t));
        return out;
    }
    case PieceKind::Ray:
        return {Point2{p.x, p.y}, Point2{p.x + 1e7 * p.x2, p.y + 1e7 * p.y2}};
    case PieceKind::ConstructionLine:
        return {Point2{p.x - 1e7 * p.x2, p.y - 1e7 * p.y2}, Point2{p.x + 1e7 * p.x2, p.y + 1e7 * p.y2}};
    case PieceKind::Point:
        break;
    }
    return {Point2{p.x, p.y}};
}

double polylineLength(const rt::List<Point2>& pts, bool closed) {
    int64_t n = pts.size();
    if (n < 2) return 0.0;
    double sum = 0.0;
    for (int64_t i = 0; i + 1 < n; ++i)
        sum += dist(pts[i], pts[i + 1]);
    if (closed) sum += dist(pts[n - 1], pts[0]);
    return sum;
}

double polygonArea(const rt::List<Point2>& pts) {
    int64_t n = pts.size();
    if (n == 0) return 0.0;
    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        Point2 a = pts[i], b = pts[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

Point2 polygonCentroid(const rt::List<Point2>& pts) {
    int64_t n = pts.size();
    if (n == 0) return Point2{0, 0};
    double a2 = 0, cx = 0, cy = 0, sx = 0, sy = 0;
    for (int64_t i = 0; i < n; ++i) {
        Point2 a = pts[i], b = pts[(i + 1) % n];
        double c = a.x * b.y - b.x * a.y;
        a2 += c;
        cx += c * (a.x + b.x);
        cy += c * (a.y + b.y);
        sx += a.x;
        sy += a.y;
    }
    if (std::fabs(a2) < 1e-300) return Point2{sx / static_cast<double>(n), sy / static_cast<double>(n)};
    return Point2{cx / (3 * a2), cy / (3 * a2)};
}

bool pointInPolygon(double x, double y, const rt::List<Point2>& pts) {
    int64_t n = pts.size();
    if (n <= 2) return false;
    bool inside = false;
    for (int64_t i = 0, j = n - 1; i < n; j = i++) {
        Point2 pi = pts[i], pj = pts[j];
        if ((y < pi.y) != (y < pj.y) && x < (y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

bool pointInLoops(double x, double y, const rt::List<rt::List<Point2>>& loops) {
    bool inside = false;
    for (const rt::List<Point2>& loop : loops)
        if (pointInPolygon(x, y, loop)) inside = !inside;
    return inside;
}

rt::List<Point2> flattenBulgeLoop(const rt::List<Point2>& pts, const rt::List<double>& bulges,
                                  double maxStep) {
    int64_t n = pts.size();
    if (n < 2) return pts;
    if (!(maxStep > 1e-6)) maxStep = 1e-6; // a zero or damaged step must not loop for ever
    rt::List<Point2> out;
    for (int64_t i = 0; i < n; ++i) {
        Point2 a = pts[i], b = pts[(i + 1) % n];
        out.push(a);
        double bulge = i < bulges.size() ? bulges[i] : 0.0;
        double wx = b.x - a.x, wy = b.y - a.y;
        double len = std::hypot(wx, wy);
        if (!(std::fabs(bulge) > 1e-12) || !(len > 0) || !std::isfinite(bulge)) continue;
        double included = 4 * std::atan(std::fabs(bulge));
        double radius = (bulge * bulge + 1) * len / (4 * std::fabs(bulge));
        double f = (1 - bulge * bulge) / (4 * bulge);
        double cx = (a.x + b.x) / 2 - f * wy, cy = (a.y + b.y) / 2 + f * wx;
        double k = std::max(2.0, std::ceil(included / maxStep));
        int64_t steps = static_cast<int64_t>(std::min(k, 1e5));
        double a0 = std::atan2(a.y - cy, a.x - cx);
        double dir = bulge > 0 ? 1.0 : -1.0;
        for (int64_t s = 1; s < steps; ++s) {
            double phi = a0 + dir * included * static_cast<double>(s) / static_cast<double>(steps);
            out.push(Point2{cx + radius * std::cos(phi), cy + radius * std::sin(phi)});
        }
    }
    return out;
}

} // namespace zed::query
