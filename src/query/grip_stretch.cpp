#include "query/grips.hpp"

#include "annot/table.hpp"
#include "annot/table_edit.hpp"
#include "query/mathx.hpp"
#include "query/pieces.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

using namespace core;

namespace {

Point2 normalizeVector(double x, double y) {
    double l = std::hypot(x, y);
    if (!(l >= qEpsilon())) return Point2{0, 0};
    return Point2{x / l, y / l};
}

double sweepOf(double x) {
    double s = norm2pi(x);
    return s < 1e-12 ? kTwoPi : s;
}

bool differs(Point2 a, Point2 b) {
    double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy > 0;
}

void setVertex(rt::List<Point2>& list, int64_t i, Point2 p) {
    if (i >= 0 && i < list.size()) list.set(i, p);
}

PolylineData stretchPolyline(PolylineData pl, int64_t i, Point2 p) {
    int64_t n = pl.vertices.size();
    if (i < n) {
        pl.vertices.set(i, p);
        return pl;
    }
    int64_t s = i - n;
    int64_t segments = n < 2 ? 0 : (pl.closed ? n : n - 1);
    if (s >= segments) return pl;
    Point2 a = pl.vertices[s], b = pl.vertices[(s + 1) % n];
    if (s < pl.bulges.size() && std::fabs(pl.bulges[s]) > 1e-12) {
        while (pl.bulges.size() < n)
            pl.bulges.push(0.0);
        pl.bulges.set(s, bulgeThrough(a, p, b));
        return pl;
    }
    double dx = p.x - (a.x + b.x) / 2, dy = p.y - (a.y + b.y) / 2;
    pl.vertices.set(s, Point2{a.x + dx, a.y + dy});
    pl.vertices.set((s + 1) % n, Point2{b.x + dx, b.y + dy});
    return pl;
}

ArcData stretchArc(ArcData a, int64_t i, Point2 p) {
    if (i == 0) {
        a.centerX = p.x, a.centerY = p.y;
        return a;
    }
    if (i > 3) return a;
    double s = sweepOf(a.endAngle - a.startAngle);
    auto at = [&](double t) {
        return Point2{a.centerX + a.radius * std::cos(t), a.centerY + a.radius * std::sin(t)};
    };
    Point2 st = at(a.startAngle), en = at(a.startAngle + s), mid = at(a.startAngle + s / 2);
    if (i == 1) st = p;
    if (i == 2) en = p;
    if (i == 3) mid = p;
    ArcFit f = arcThrough3(st, mid, en);
    if (!f.ok) return a;
    a.centerX = f.center.x, a.centerY = f.center.y, a.radius = f.radius;
    a.startAngle = f.start;
    a.endAngle = norm2pi(f.start + f.sweep);
    return a;
}

EllipseData stretchEllipse(EllipseData e, int64_t i, Point2 p) {
    if (i == 0) {
        e.centerX = p.x, e.centerY = p.y;
        return e;
    }
    if (i > 4) return e;
    double len = std::hypot(e.majorX, e.majorY);
    double d = std::hypot(p.x - e.centerX, p.y - e.centerY);
    if (len == 0 || d == 0) return e;
    double minor = len * e.ratio;
    Point2 perp = normalizeVector(-e.majorY, e.majorX);
    auto swapTo = [&](double majorLength, double ratio) {
        e.majorX = perp.x * majorLength, e.majorY = perp.y * majorLength;
        e.ratio = ratio;
        e.startParam -= kTwoPi / 4;
        e.endParam -= kTwoPi / 4;
    };
    if (i == 1 || i == 3) {
        if (d >= minor) {
            e.majorX = e.majorX / len * d, e.majorY = e.majorY / len * d;
            e.ratio = minor / d;
        } else {
            swapTo(minor, d / minor);
        }
    } else {
        if (d <= len)
            e.ratio = d / len;
        else
            swapTo(d, len / d);
    }
    return e;
}

HatchData stretchHatch(HatchData h, int64_t i, Point2 p) {
    h.associative = false;
    if (i == 0) {
        Box b;
        for (const HatchLoop& loop : h.loops)
            for (Point2 v : loop.vertices) {
                b.minX = std::min(b.minX, v.x), b.minY = std::min(b.minY, v.y);
                b.maxX = std::max(b.maxX, v.x), b.maxY = std::max(b.maxY, v.y);
            }
        // Stand-in: the hatch record keeps no reference point yet; its pattern origin stands for it.
        Point2 from = b.minX <= b.maxX ? Point2{(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2}
                                       : Point2{h.originX, h.originY};
        double dx = p.x - from.x, dy = p.y - from.y;
        rt::List<HatchLoop> loops;
        for (HatchLoop loop : h.loops) {
            loop.vertices = loop.vertices.map([&](Point2 v) { return Point2{v.x + dx, v.y + dy}; });
            loops.push(loop);
        }
        h.loops = loops;
        h.originX += dx, h.originY += dy;
        return h;
    }
    int64_t k = i - 1;
    for (int64_t l = 0; l < h.loops.size(); ++l) {
        int64_t n = h.loops[l].vertices.size();
        if (k < n) {
            HatchLoop loop = h.loops[l];
            loop.vertices.set(k, p);
            h.loops.set(l, loop);
            return h;
        }
        k -= n;
    }
    return h;
}

} // namespace

CircleFit circleThrough3(Point2 a, Point2 b, Point2 c) {
    double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    double side = 0;
    for (double l : {std::hypot(a.x - b.x, a.y - b.y), std::hypot(b.x - c.x, b.y - c.y),
                     std::hypot(c.x - a.x, c.y - a.y)})
        if (!std::isnan(l)) side = std::max(side, l);
    if (!(std::fabs(d) > 1e-12 * side * side)) return {};
    double aa = a.x * a.x + a.y * a.y, bb = b.x * b.x + b.y * b.y, cc = c.x * c.x + c.y * c.y;
    Point2 m{(aa * (b.y - c.y) + bb * (c.y - a.y) + cc * (a.y - b.y)) / d,
             (aa * (c.x - b.x) + bb * (a.x - c.x) + cc * (b.x - a.x)) / d};
    return CircleFit{true, m, std::hypot(a.x - m.x, a.y - m.y)};
}

ArcFit arcThrough3(Point2 a, Point2 b, Point2 c) {
    CircleFit f = circleThrough3(a, b, c);
    if (!f.ok) return {};
    double a1 = std::atan2(a.y - f.center.y, a.x - f.center.x);
    double a3 = std::atan2(c.y - f.center.y, c.x - f.center.x);
    bool ccw = (b.x - a.x) * (c.y - a.y) > (b.y - a.y) * (c.x - a.x);
    double start = ccw ? a1 : a3;
    double sweep = sweepOf(ccw ? a3 - a1 : a1 - a3);
    return ArcFit{true, f.center, f.radius, start, sweep};
}

double bulgeThrough(Point2 a, Point2 p, Point2 b) {
    CircleFit f = circleThrough3(a, p, b);
    if (!f.ok) return 0.0;
    double a1 = std::atan2(a.y - f.center.y, a.x - f.center.x);
    double a2 = std::atan2(b.y - f.center.y, b.x - f.center.x);
    // The orientation test of the arc from a through p to b.
    bool ccw = (p.x - a.x) * (b.y - a.y) > (p.y - a.y) * (b.x - a.x);
    double h = norm2pi(ccw ? a2 - a1 : a1 - a2);
    double magnitude = h < 1e-12 ? std::tan(kTwoPi / 4) : std::tan(h / 4);
    return ccw ? magnitude : -magnitude;
}

Entity stretchGrip(const Entity& entity, int64_t i, Point2 p) {
    // A cursor that is not a number never reaches the geometry.
    if (i < 0 || !std::isfinite(p.x) || !std::isfinite(p.y)) return entity;
    Entity e = entity;
    switch (e.kind()) {
    case EntityKind::LINE: {
        LineData l = payloadOf<LineData>(e);
        if (i == 0)
            l.startX = p.x, l.startY = p.y;
        else if (i == 1)
            l.endX = p.x, l.endY = p.y;
        else if (i == 2) {
            double dx = p.x - (l.startX + l.endX) / 2, dy = p.y - (l.startY + l.endY) / 2;
            l.startX += dx, l.startY += dy, l.endX += dx, l.endY += dy;
        } else
            return entity;
        setPayload(e, l);
        break;
    }
    case EntityKind::RAY:
    case EntityKind::XLINE: {
        RayData r = payloadOf<RayData>(e);
        Point2 base{r.baseX, r.baseY};
        bool xline = e.kind() == EntityKind::XLINE;
        if (i == 0) {
            r.baseX = p.x, r.baseY = p.y;
        } else if ((i == 1 || (i == 2 && xline)) && differs(p, base)) {
            Point2 u = i == 1 ? normalizeVector(p.x - base.x, p.y - base.y)
                              : normalizeVector(base.x - p.x, base.y - p.y);
            r.dirX = u.x, r.dirY = u.y;
        } else {
            return entity;
        }
        setPayload(e, e.kind(), r);
        break;
    }
    case EntityKind::LWPOLYLINE:
        setPayload(e, stretchPolyline(payloadOf<PolylineData>(e), i, p));
        break;
    case EntityKind::CIRCLE: {
        CircleData c = payloadOf<CircleData>(e);
        if (i == 0)
            c.centerX = p.x, c.centerY = p.y;
        else if (i <= 4 && differs(p, Point2{c.centerX, c.centerY}))
            c.radius = std::hypot(p.x - c.centerX, p.y - c.centerY);
        else
            return entity;
        setPayload(e, c);
        break;
    }
    case EntityKind::ARC:
        setPayload(e, stretchArc(payloadOf<ArcData>(e), i, p));
        break;
    case EntityKind::ELLIPSE:
        setPayload(e, stretchEllipse(payloadOf<EllipseData>(e), i, p));
        break;
    case EntityKind::POINT: {
        if (i != 0) return entity;
        PointData pt = payloadOf<PointData>(e);
        pt.x = p.x, pt.y = p.y;
        setPayload(e, pt);
        break;
    }
    case EntityKind::SPLINE: {
        SplineData s = payloadOf<SplineData>(e);
        // Stand-in: refitting through moved fit points belongs to the spline editing module, which is
        // not built yet; a spline defined by fit points keeps its shape until then.
        if (!s.fitPoints.empty() || i >= s.controlPoints.size()) return entity;
        s.controlPoints.set(i, p);
        setPayload(e, s);
        break;
    }
    case EntityKind::SOLID: {
        SolidData s = payloadOf<SolidData>(e);
        if (i >= s.corners.size()) return entity;
        bool triangle = s.corners.size() >= 4 && std::fabs(s.corners[2].x - s.corners[3].x) <= 1e-12 &&
                        std::fabs(s.corners[2].y - s.corners[3].y) <= 1e-12;
        s.corners.set(i, p);
        if (i == 2 && triangle) s.corners.set(3, p);
        setPayload(e, s);
        break;
    }
    case EntityKind::HATCH:
        setPayload(e, stretchHatch(payloadOf<HatchData>(e), i, p));
        break;
    case EntityKind::WIPEOUT: {
        WipeoutData w = payloadOf<WipeoutData>(e);
        setVertex(w.boundary, i, p);
        setPayload(e, w);
        break;
    }
    case EntityKind::LEADER: {
        LeaderData l = payloadOf<LeaderData>(e);
        setVertex(l.vertices, i, p);
        setPayload(e, l);
        break;
    }
    case EntityKind::MLINE: {
        MLineData m = payloadOf<MLineData>(e);
        setVertex(m.vertices, i, p);
        setPayload(e, m);
        break;
    }
    case EntityKind::TABLE:
        setPayload(e, annot::tablePayload(annot::stretchTableGrip(annot::tableFromPayload(payloadOf<core::TableData>(e)), i, p),
                                          payloadOf<core::TableData>(e)));
        break;
    default:
        // Stand-in: regions move through the region builder, which comes with its module.
        if (!stretchAnnotationGrip(e, i, p)) return entity;
        break;
    }
    return e;
}

} // namespace zed::query
