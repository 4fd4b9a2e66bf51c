#include "geom/xform.hpp"

#include "geom/path.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>

namespace zed::geom {

using core::EntityKind;
using core::makePayload;

namespace {

Point2 mapPoint(const AffineTransform& t, Point2 p) {
    return {t.a * p.x + t.c * p.y + t.e, t.b * p.x + t.d * p.y + t.f};
}

Point2 mapVector(const AffineTransform& t, Point2 v) {
    return {t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y};
}

rt::List<Point2> mapPoints(const AffineTransform& t, const rt::List<Point2>& points) {
    rt::List<Point2> out = rt::List<Point2>::withCapacity(points.size());
    for (const Point2& p : points)
        out.push(mapPoint(t, p));
    return out;
}

// A counter-clockwise sweep in (0, 2pi], an empty one counting as a full turn.
double ccwSweep(double d) {
    d = reduceAngle(d);
    if (d < 1e-12) d = kTwoPi;
    return d;
}

// What the linear part of a map does to shapes.
struct MapTraits {
    double scale = 1.0; // square root of |det|
    bool mirrored = false;
    bool similar = false; // a rotation times a uniform scale, possibly with a reflection
    double rot = 0.0;     // direction of the image of the x axis
};

MapTraits traitsOf(const AffineTransform& t) {
    MapTraits m;
    const double det = t.a * t.d - t.b * t.c;
    m.scale = std::sqrt(std::fabs(det));
    const double tolA = std::max(m.scale, 1.0) * 1e-9;
    m.mirrored = t.a * t.d < t.b * t.c;
    if (std::fabs(t.a - t.d) <= tolA) {
        if (std::fabs(t.a + t.d) > tolA || std::fabs(t.b + t.c) <= tolA)
            m.similar = std::fabs(t.b + t.c) <= tolA;
        else
            m.similar = std::fabs(t.b - t.c) <= tolA;
    } else if (std::fabs(t.a + t.d) <= tolA) {
        m.similar = std::fabs(t.b - t.c) <= tolA;
    } else {
        m.similar = false;
    }
    m.rot = std::atan2(t.b, t.a);
    return m;
}

core::PolylineData transformPolyline(const core::PolylineData& pl, const AffineTransform& t,
                                     const MapTraits& m) {
    bool hasArcs = false;
    for (double b : pl.bulges)
        if (std::fabs(b) > 1e-12) hasArcs = true;
    core::PolylineData out;
    out.closed = pl.closed;
    out.constantWidth = pl.constantWidth;
    const int64_t n = pl.vertices.size();
    if (hasArcs && !m.similar) {
        // The arcs cannot stay circular: flatten finely enough for the larger of the coordinates'
        // precision and a ten-thousandth of the largest radius, then map the points.
        double V = 0.0;
        for (const Point2& p : pl.vertices)
            V = std::max({V, std::fabs(p.x), std::fabs(p.y)});
        double R = 0.0;
        for (int64_t i = 0; i < pl.bulges.size() && n > 0; ++i) {
            const double b = pl.bulges[i];
            const Point2 a = pl.vertices[i % n];
            const Point2 c = pl.vertices[(i + 1) % n];
            const double chord = std::hypot(c.x - a.x, c.y - a.y);
            double r = 0.0;
            if (!(chord < 1e-300 || std::fabs(b) < 1e-300)) r = (b * b + 1.0) * chord / (4.0 * std::fabs(b));
            if (!std::isnan(r)) R = std::max(R, r);
        }
        const double tol = std::max(std::max(V * 1e-9, 1e-12), R * 1e-4);
        out.vertices = mapPoints(t, flattenBulgePolyline(pl.vertices, pl.bulges, pl.closed, tol));
        return out;
    }
    out.vertices = mapPoints(t, pl.vertices);
    if (m.mirrored) {
        rt::List<double> bulges = rt::List<double>::withCapacity(pl.bulges.size());
        for (double b : pl.bulges)
            bulges.push(-b);
        out.bulges = bulges;
    } else {
        out.bulges = pl.bulges;
    }
    if (m.similar) {
        out.constantWidth = pl.constantWidth * m.scale;
        rt::List<double> widths = rt::List<double>::withCapacity(pl.widths.size());
        for (double w : pl.widths)
            widths.push(w * m.scale);
        out.widths = widths;
    } else {
        out.widths = pl.widths;
    }
    return out;
}

core::SplineData transformSpline(const core::SplineData& s, const AffineTransform& t) {
    core::SplineData out = s;
    out.controlPoints = mapPoints(t, s.controlPoints);
    out.fitPoints = mapPoints(t, s.fitPoints);
    auto tangent = [&](double& x, double& y) {
        if (x * x + y * y > 0.0) {
            const Point2 u = unitOrZero(mapVector(t, {x, y}));
            x = u.x;
            y = u.y;
        }
    };
    tangent(out.startTangentX, out.startTangentY);
    tangent(out.endTangentX, out.endTangentY);
    return out;
}

} // namespace

AffineTransform insertCellTransform(const core::InsertData& insert, double baseX, double baseY, int64_t row,
                                    int64_t column) {
    const double r = insert.rotation;
    const double cr = std::cos(r), sr = std::sin(r);
    const double colOff = static_cast<double>(column) * insert.columnSpacing;
    const double rowOff = static_cast<double>(row) * insert.rowSpacing;
    const double ox = insert.x + cr * colOff - sr * rowOff;
    const double oy = insert.y + sr * colOff + cr * rowOff;
    AffineTransform t;
    t.a = insert.scaleX * cr;
    t.b = insert.scaleX * sr;
    t.c = -insert.scaleY * sr;
    t.d = insert.scaleY * cr;
    t.e = ox - (t.a * baseX + t.c * baseY);
    t.f = oy - (t.b * baseX + t.d * baseY);
    return t;
}

core::EllipseData transformEllipse(double centerX, double centerY, double majorX, double majorY, double ratio,
                                   double startParam, double endParam, const AffineTransform& t) {
    const Point2 M{majorX, majorY};
    const Point2 minor{ratio * -M.y, ratio * M.x};
    const Point2 Mi = mapVector(t, M);
    const Point2 mi = mapVector(t, minor);
    double phi = 0.5 * std::atan2(2.0 * (Mi.x * mi.x + Mi.y * mi.y),
                                  (Mi.x * Mi.x + Mi.y * Mi.y) - (mi.x * mi.x + mi.y * mi.y));
    const double cp = std::cos(phi), sp = std::sin(phi);
    Point2 A1{cp * Mi.x + sp * mi.x, cp * Mi.y + sp * mi.y};
    Point2 A2{cp * mi.x - sp * Mi.x, cp * mi.y - sp * Mi.y};
    if (norm(A2) > norm(A1)) {
        phi += kPi / 2.0;
        const Point2 old = A1;
        A1 = A2;
        A2 = {-old.x, -old.y};
    }
    core::EllipseData out;
    out.majorX = A1.x;
    out.majorY = A1.y;
    const double l1 = norm(A1);
    out.ratio = l1 > 1e-300 ? std::min(norm(A2) / l1, 1.0) : 1.0;
    const double diff = endParam - startParam;
    if (std::fabs(std::fabs(diff) - kTwoPi) < 1e-9 || std::fabs(diff) < 1e-12) {
        out.startParam = 0.0;
        out.endParam = kTwoPi;
    } else {
        const bool flipped = A1.x * A2.y - A1.y * A2.x < 0;
        if (flipped) {
            out.startParam = reduceAngle(phi - endParam);
            out.endParam = reduceAngle(phi - startParam);
        } else {
            out.startParam = reduceAngle(startParam - phi);
            out.endParam = reduceAngle(endParam - phi);
        }
    }
    const Point2 c = mapPoint(t, {centerX, centerY});
    out.centerX = c.x;
    out.centerY = c.y;
    return out;
}

Primitive transformPrimitive(core::EntityKind kind, const core::EntityPayload& payload,
                             const AffineTransform& t) {
    const MapTraits m = traitsOf(t);
    switch (kind) {
    case EntityKind::LINE:
        if (const auto* d = core::payloadIf<core::LineData>(payload)) {
            const Point2 a = mapPoint(t, {d->startX, d->startY});
            const Point2 b = mapPoint(t, {d->endX, d->endY});
            return {kind, makePayload(core::LineData{a.x, a.y, b.x, b.y})};
        }
        break;
    case EntityKind::RAY:
    case EntityKind::XLINE:
        if (const auto* d = core::payloadIf<core::RayData>(payload)) {
            const Point2 base = mapPoint(t, {d->baseX, d->baseY});
            const Point2 dir = unitOrZero(mapVector(t, {d->dirX, d->dirY}));
            return {kind, makePayload(core::RayData{base.x, base.y, dir.x, dir.y})};
        }
        break;
    case EntityKind::LWPOLYLINE:
        if (const auto* d = core::payloadIf<core::PolylineData>(payload))
            return {kind, makePayload(transformPolyline(*d, t, m))};
        break;
    case EntityKind::CIRCLE:
        if (const auto* d = core::payloadIf<core::CircleData>(payload)) {
            if (m.similar) {
                const Point2 c = mapPoint(t, {d->centerX, d->centerY});
                return {kind, makePayload(core::CircleData{c.x, c.y, d->radius * m.scale})};
            }
            return {EntityKind::ELLIPSE, makePayload(transformEllipse(d->centerX, d->centerY, d->radius, 0.0,
                                                                      1.0, 0.0, kTwoPi, t))};
        }
        break;
    case EntityKind::ARC:
        if (const auto* d = core::payloadIf<core::ArcData>(payload)) {
            if (m.similar) {
                const Point2 c = mapPoint(t, {d->centerX, d->centerY});
                core::ArcData out{c.x, c.y, d->radius * m.scale, 0.0, 0.0};
                if (m.mirrored) {
                    out.startAngle = reduceAngle(m.rot - d->endAngle);
                    out.endAngle = reduceAngle(m.rot - d->startAngle);
                } else {
                    out.startAngle = reduceAngle(d->startAngle + m.rot);
                    out.endAngle = reduceAngle(d->endAngle + m.rot);
                }
                return {kind, makePayload(out)};
            }
            const double sweep = ccwSweep(d->endAngle - d->startAngle);
            return {EntityKind::ELLIPSE,
                    makePayload(transformEllipse(d->centerX, d->centerY, d->radius, 0.0, 1.0, d->startAngle,
                                                 d->startAngle + sweep, t))};
        }
        break;
    case EntityKind::ELLIPSE:
        if (const auto* d = core::payloadIf<core::EllipseData>(payload)) {
            double endParam = d->endParam;
            const double diff = d->endParam - d->startParam;
            // A partial arc is made to run counter-clockwise first.
            if (std::fabs(diff) >= 1e-12 && std::fabs(std::fabs(diff) - kTwoPi) >= 1e-9)
                endParam = d->startParam + ccwSweep(diff);
            return {kind, makePayload(transformEllipse(d->centerX, d->centerY, d->majorX, d->majorY, d->ratio,
                                                       d->startParam, endParam, t))};
        }
        break;
    case EntityKind::POINT:
        if (const auto* d = core::payloadIf<core::PointData>(payload)) {
            const Point2 p = mapPoint(t, {d->x, d->y});
            const double ca = std::cos(d->angle), sa = std::sin(d->angle);
            const double angle = reduceAngle(std::atan2(t.b * ca + t.d * sa, t.a * ca + t.c * sa));
            return {kind, makePayload(core::PointData{p.x, p.y, angle})};
        }
        break;
    case EntityKind::SPLINE:
        if (const auto* d = core::payloadIf<core::SplineData>(payload))
            return {kind, makePayload(transformSpline(*d, t))};
        break;
    default:
        break;
    }
    return {kind, payload};
}

rt::List<Primitive> closedOutline(const rt::List<Point2>& corners) {
    if (corners.size() <= 2) return {};
    core::PolylineData outline;
    outline.vertices = corners;
    outline.closed = true;
    return {Primitive{EntityKind::LWPOLYLINE, core::makePayload(std::move(outline))}};
}

} // namespace zed::geom
