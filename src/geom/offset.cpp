#include "geom/offset.hpp"

#include "geom/basics.hpp"
#include "geom/cut.hpp"
#include "geom/intersect.hpp"
#include "geom/nurbs.hpp"
#include "geom/path.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace zed::geom {

namespace {

using core::EntityKind;

// The unit vector, or (0, 0) for a vector shorter than 1e-9.
Point2 unit(Point2 v) {
    const double l = norm(v);
    return l < 1e-9 ? Point2{0, 0} : mul(v, 1.0 / l);
}

double scaleTolerance(double scale) {
    return 10 * std::max(1e-9 * std::fabs(scale), 1e-12);
}

// An angle reduced to (-pi, pi].
double normAngle(double x) {
    double w = reduceAngle(x);
    if (w > kPi) w -= kTwoPi;
    return w;
}

template <class T> Primitive wrap(EntityKind kind, T data) {
    return Primitive{kind, core::makePayload(std::move(data))};
}

// ---- Polyline offset pieces ----------------------------------------------------------------------

Point2 onCircle(Point2 c, double r, double a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

void moveEnd(OffsetPiece& p, Point2 X) {
    if (p.isArc)
        p.sweep += normAngle(std::atan2(X.y - p.centre.y, X.x - p.centre.x) - (p.startAngle + p.sweep));
    p.end = X;
}

void moveStart(OffsetPiece& p, Point2 X) {
    if (p.isArc) {
        const double delta = normAngle(std::atan2(X.y - p.centre.y, X.x - p.centre.x) - p.startAngle);
        p.startAngle += delta;
        p.sweep -= delta;
    }
    p.start = X;
}

// Where the carriers of two pieces meet: a straight piece's infinite line, an arc piece's circle.
std::vector<Point2> carrierMeetings(const OffsetPiece& A, const OffsetPiece& B, double tol) {
    std::vector<Point2> out;
    if (!A.isArc && !B.isArc) {
        const Point2 dA = sub(A.end, A.start), dB = sub(B.end, B.start);
        const double c = cross(dA, dB);
        if (std::fabs(c) <= norm(dA) * norm(dB) * 1e-12) return out;
        const double t = (dB.y * (B.start.x - A.start.x) - dB.x * (B.start.y - A.start.y)) / c;
        out.push_back(add(A.start, mul(dA, t)));
        return out;
    }
    if (A.isArc && B.isArc) {
        const double D = dist(A.centre, B.centre), rA = A.radius, rB = B.radius;
        if (!(D > tol) || D > rA + rB + tol || D < std::fabs(rA - rB) - tol) return out;
        const double a = (D * D + rA * rA - rB * rB) / (2 * D);
        const double h = std::sqrt(std::max(rA * rA - a * a, 0.0));
        const Point2 u = mul(sub(B.centre, A.centre), 1.0 / D);
        const Point2 F = add(A.centre, mul(u, a));
        if (h <= tol) {
            out.push_back(F);
        } else {
            const Point2 n{-u.y, u.x};
            out.push_back(add(F, mul(n, h)));
            out.push_back(sub(F, mul(n, h)));
        }
        return out;
    }
    const OffsetPiece& straight = A.isArc ? B : A;
    const OffsetPiece& round = A.isArc ? A : B;
    for (Point2 p : lineCircleIntersections(straight.start, straight.end, round.centre, round.radius, tol))
        out.push_back(p);
    return out;
}

// ---- Clean-up helpers ----------------------------------------------------------------------------

struct Accepted {
    Primitive primitive;
    Path path;
    PolylineEnds ends;
};

Point2 pointAtLength(const Path& path, double s) {
    const PathPlace place = locateDistance(path, s);
    return segmentPointAt(path.segments[place.index], place.u);
}

struct Chain {
    rt::List<Point2> vertices;
    rt::List<double> bulges;
    double constantWidth = 0.0;
    bool closed = false;
};

// Removes vertices where the chain runs straight on between two straight segments.
void dropCollinear(Chain& c) {
    const int64_t n = c.vertices.size();
    if (n <= 2) return;
    double M = 0.0;
    for (const Point2& v : c.vertices) {
        if (!std::isnan(v.x)) M = std::max(M, std::fabs(v.x));
        if (!std::isnan(v.y)) M = std::max(M, std::fabs(v.y));
    }
    const double tol2 = 100 * std::max(1e-9 * M, 1e-12);
    std::vector<bool> remove(static_cast<size_t>(n), false);
    int64_t removed = 0;
    for (int64_t k = 0; k < n; ++k) {
        if (!c.closed && (k == 0 || k == n - 1)) continue;
        const int64_t prev = (k + n - 1) % n, next = (k + 1) % n;
        if (c.bulges[prev] != 0.0 || c.bulges[k] != 0.0) continue;
        const Point2 a = sub(c.vertices[k], c.vertices[prev]), b = sub(c.vertices[next], c.vertices[k]);
        if (std::fabs(cross(a, b)) <= std::max(norm(a), norm(b)) * tol2 && dot(a, b) > 0) {
            remove[static_cast<size_t>(k)] = true;
            ++removed;
        }
    }
    if (removed == 0 || n - removed < 2) return;
    rt::List<Point2> v;
    rt::List<double> b;
    for (int64_t k = 0; k < n; ++k) {
        if (remove[static_cast<size_t>(k)]) continue;
        v.push(c.vertices[k]);
        b.push(c.bulges[k]);
    }
    c.vertices = std::move(v);
    c.bulges = std::move(b);
}

} // namespace

// ---- Offset clean-up -----------------------------------------------------------------------------

rt::List<Primitive> cleanOffset(EntityKind kind, const core::EntityPayload& payload, bool closed,
                                const Path& sourcePath, double d, double tol, double extra) {
    const Path path = entityPath(kind, payload);
    const int64_t n = path.segments.size();
    if (n == 0) return {};

    // Split the curve where it crosses itself.
    std::vector<Box> boxes;
    for (const PathSegment& s : path.segments) {
        const Box b = segmentBounds(s);
        boxes.push_back({b.minX - 4 * tol, b.minY - 4 * tol, b.maxX + 4 * tol, b.maxY + 4 * tol});
    }
    rt::List<double> splits;
    for (const IndexPair& pr : selfOverlappingBoxPairs(boxes)) {
        const PathSegment& si = path.segments[pr.i];
        const PathSegment& sj = path.segments[pr.j];
        const bool wrapAdjacent = closed && pr.i == 0 && n >= 2 && pr.j == n - 1;
        const double Li = toleranceLength(si), Lj = toleranceLength(sj);
        const double ei = Li > 1e-300 ? 4 * tol / Li : 0.0, ej = Lj > 1e-300 ? 4 * tol / Lj : 0.0;
        for (const SegmentHit& h : intersectSegments(si, sj, tol)) {
            if (pr.j == pr.i + 1 && h.u1 >= 1 - ei && h.u2 <= ej) continue;
            if (wrapAdjacent && h.u1 <= ei && h.u2 >= 1 - ej) continue;
            splits.push(distanceAtParam(path, pr.i, h.u1));
            splits.push(distanceAtParam(path, pr.j, h.u2));
        }
    }
    const Primitive whole{kind, payload};
    const rt::List<Primitive> pieces =
        splits.empty() ? rt::List<Primitive>{whole} : splitAtDistances(kind, payload, splits);

    // Keep the pieces that stay at the full distance, once each.
    const double keepDist = 0.999999 * d - 10 * tol - extra;
    const double dupTol = 100 * tol;
    std::vector<Accepted> accepted;
    for (const Primitive& piece : pieces) {
        Path p = entityPath(piece.kind, piece.payload);
        if (!(p.length > 10 * tol)) continue;
        bool nearSource = false;
        for (double f : {0.25, 0.5, 0.75}) {
            const Point2 q = pointAtLength(p, f * p.length);
            if (!(nearestOnPath(sourcePath, q.x, q.y).distance >= keepDist)) nearSource = true;
        }
        if (nearSource) continue;
        const PolylineEnds ends = polylineEndPoints(piece.kind, piece.payload);
        const Point2 mid = pointAtLength(p, 0.5 * p.length);
        bool duplicate = false;
        for (const Accepted& a : accepted) {
            if (std::hypot(a.ends.startX - ends.startX, a.ends.startY - ends.startY) <= dupTol &&
                std::hypot(a.ends.endX - ends.endX, a.ends.endY - ends.endY) <= dupTol &&
                nearestOnPath(a.path, mid.x, mid.y).distance <= dupTol) {
                duplicate = true;
                break;
            }
        }
        if (!duplicate) accepted.push_back({piece, std::move(p), ends});
    }
    if (accepted.empty()) return {};
    if (splits.empty()) return {accepted.front().primitive};

    // Chain the pieces end to start.
    const double chainTol = 1000 * tol;
    const size_t count = accepted.size();
    std::vector<bool> used(count, false);
    rt::List<Primitive> out;
    for (size_t i = 0; i < count; ++i) {
        if (used[i]) continue;
        used[i] = true;
        std::vector<size_t> chain{i};
        const Point2 S{accepted[i].ends.startX, accepted[i].ends.startY};
        Point2 E{accepted[i].ends.endX, accepted[i].ends.endY};
        bool chainClosed = false;
        while (true) {
            if (dist(E, S) <= chainTol) {
                chainClosed = true;
                break;
            }
            bool found = false;
            for (size_t m = 0; m < count; ++m) {
                const size_t k = (i + 1 + m) % count;
                if (used[k]) continue;
                if (std::hypot(accepted[k].ends.startX - E.x, accepted[k].ends.startY - E.y) <= chainTol) {
                    used[k] = true;
                    chain.push_back(k);
                    E = {accepted[k].ends.endX, accepted[k].ends.endY};
                    found = true;
                    break;
                }
            }
            if (!found) break;
        }

        Chain merged;
        merged.closed = chainClosed;
        for (size_t k : chain) {
            if (accepted[k].primitive.kind != EntityKind::LWPOLYLINE) continue;
            const core::PolylineData* poly =
                core::payloadIf<core::PolylineData>(accepted[k].primitive.payload);
            if (!poly) continue;
            if (!merged.vertices.empty()) {
                merged.vertices.pop();
                merged.bulges.pop();
            }
            for (int64_t v = 0; v < poly->vertices.size(); ++v) {
                merged.vertices.push(poly->vertices[v]);
                merged.bulges.push(v < poly->bulges.size() ? poly->bulges[v] : 0.0);
            }
            merged.constantWidth = poly->constantWidth;
        }
        if (merged.closed && merged.vertices.size() > 2) {
            merged.vertices.pop();
            merged.bulges.pop();
        }
        dropCollinear(merged);
        core::PolylineData result;
        result.vertices = merged.vertices;
        result.bulges = merged.bulges;
        result.closed = merged.closed && merged.vertices.size() >= 3;
        result.constantWidth = merged.constantWidth;
        out.push(wrap(EntityKind::LWPOLYLINE, std::move(result)));
    }
    return out;
}

// ---- Polyline offset -----------------------------------------------------------------------------

rt::List<Primitive> offsetPolyline(const core::PolylineData& polyline, double d, double px, double py) {
    const Path full = polylinePath(polyline.vertices, polyline.bulges, polyline.closed,
                                   polyline.constantWidth, polyline.widths);
    const double tol = scaleTolerance(pathScale(full));

    Path source = full;
    source.segments = {};
    for (const PathSegment& s : full.segments)
        if (s.length > tol) source.segments.push(s);
    if (source.segments.empty()) return {};
    source = finishPath(std::move(source));

    const double s = sideOfPath(source, px, py) * d;
    std::vector<OffsetPiece> pieces;
    for (const PathSegment& seg : source.segments) {
        OffsetPiece p;
        p.sourceStart = seg.start;
        p.sourceEnd = seg.end;
        if (seg.kind == SegmentKind::Line) {
            const Point2 n = unit({-(seg.end.y - seg.start.y), seg.end.x - seg.start.x});
            p.start = add(seg.start, mul(n, s));
            p.end = add(seg.end, mul(n, s));
        } else {
            const double r = seg.paramSpan > 0 ? seg.radius - s : seg.radius + s;
            if (!(r > tol)) continue;
            p.isArc = true;
            p.centre = seg.center;
            p.radius = r;
            p.startAngle = seg.paramStart;
            p.sweep = seg.paramSpan;
            p.start = onCircle(p.centre, r, p.startAngle);
            p.end = onCircle(p.centre, r, p.startAngle + p.sweep);
        }
        pieces.push_back(p);
    }
    if (pieces.empty()) return {};

    const size_t count = pieces.size();
    const size_t joints = source.closed ? count : count - 1;
    std::vector<std::optional<OffsetPiece>> joins(count);
    for (size_t i = 0; i < joints; ++i) {
        OffsetPiece& A = pieces[i];
        OffsetPiece& B = pieces[(i + 1) % count];
        const Point2 V = A.sourceEnd;
        if (dist(A.end, B.start) <= tol) {
            const Point2 mid = mul(add(A.end, B.start), 0.5);
            moveEnd(A, mid);
            moveStart(B, mid);
            continue;
        }
        std::optional<Point2> X;
        for (Point2 c : carrierMeetings(A, B, tol))
            if (!X || dist(c, V) < dist(*X, V)) X = c;
        if (X && dist(*X, V) <= 50 * d) {
            moveEnd(A, *X);
            moveStart(B, *X);
            continue;
        }
        OffsetPiece join;
        join.isArc = true;
        join.centre = V;
        join.radius = dist(A.end, V);
        join.startAngle = std::atan2(A.end.y - V.y, A.end.x - V.x);
        join.sweep = normAngle(std::atan2(B.start.y - V.y, B.start.x - V.x) - join.startAngle);
        if (std::fabs(std::fabs(join.sweep) - kPi) < 1e-9) join.sweep = s > 0 ? -kPi : kPi;
        join.start = A.end;
        join.end = B.start;
        join.sourceStart = join.sourceEnd = V;
        joins[i] = join;
    }

    core::PolylineData out;
    const OffsetPiece* last = nullptr;
    for (size_t i = 0; i < count; ++i) {
        for (const OffsetPiece* p : {&pieces[i], joins[i] ? &*joins[i] : nullptr}) {
            if (!p) continue;
            out.vertices.push(p->start);
            out.bulges.push(p->isArc ? std::tan(p->sweep / 4) : 0.0);
            last = p;
        }
    }
    if (!source.closed) {
        out.vertices.push(last->end);
        out.bulges.push(0.0);
    }
    out.closed = source.closed;
    out.constantWidth = source.constantWidth;
    const core::EntityPayload raw = core::makePayload(std::move(out));
    return cleanOffset(EntityKind::LWPOLYLINE, raw, source.closed, source, d, tol, 0.0);
}

// ---- Sampled curve offset ------------------------------------------------------------------------

rt::List<Primitive> offsetCurveSampled(const Path& path, double d, double px, double py) {
    const double D = std::fabs(d);
    const double side = sideOfPath(path, px, py);
    const double L = std::max(path.length, 1e-6);
    const double step = 2e-5 * L;
    const double tol = scaleTolerance(pathScale(path));

    rt::List<Point2> samples;
    for (const PathSegment& seg : path.segments) {
        rt::List<double> params = flattenParams(seg, step);
        if (params.size() < 65) {
            params = rt::List<double>::withCapacity(65);
            for (int k = 0; k <= 64; ++k)
                params.push(k / 64.0);
        }
        for (int64_t k = 0; k < params.size(); ++k) {
            if (k == 0 && !samples.empty()) continue;
            const double t = params[k];
            const Point2 p = segmentPointAt(seg, t);
            Point2 T = unit(segmentDerivative(seg, t));
            if (norm(segmentDerivative(seg, t)) < 1e-9)
                T = unit(sub(segmentPointAt(seg, std::min(t + 1e-6, 1.0)),
                             segmentPointAt(seg, std::max(t - 1e-6, 0.0))));
            samples.push(add(p, mul(Point2{-T.y, T.x}, side * D)));
        }
    }
    if (path.closed && samples.size() >= 3 && dist(samples[samples.size() - 1], samples[0]) <= 100 * tol)
        samples.pop();
    if (samples.size() < 2) return {};

    core::PolylineData raw;
    raw.vertices = samples;
    raw.closed = path.closed;
    const rt::List<Primitive> pieces = cleanOffset(EntityKind::LWPOLYLINE, core::makePayload(std::move(raw)),
                                                   path.closed, path, D, tol, 4 * step);

    rt::List<Primitive> out;
    for (const Primitive& piece : pieces) {
        if (piece.kind != EntityKind::LWPOLYLINE) continue;
        const core::PolylineData* poly = core::payloadIf<core::PolylineData>(piece.payload);
        if (!poly) continue;
        const rt::List<Point2>& v = poly->vertices;
        const int64_t n = v.size();
        if (n == 0) continue;
        int64_t stride = std::max<int64_t>(n / 48, 1);
        core::SplineData data;
        while (true) {
            rt::List<Point2> fit;
            for (int64_t i = 0; i < n; i += stride)
                fit.push(v[i]);
            if (!poly->closed && !(fit[fit.size() - 1] == v[n - 1])) fit.push(v[n - 1]);
            Point2 startTangent{0, 0}, endTangent{0, 0};
            if (!poly->closed) {
                startTangent = unit(sub(v[std::min<int64_t>(1, n - 1)], v[0]));
                endTangent = unit(sub(v[n - 1], v[std::max<int64_t>(n - 2, 0)]));
            }
            data = fitSpline(fit, startTangent, endTangent, poly->closed);
            const std::optional<SplineCurve> curve =
                prepareSpline(data.degree, data.closed, data.periodic, data.rational, data.controlPoints,
                              data.knots, data.weights, data.fitPoints,
                              {data.startTangentX, data.startTangentY}, {data.endTangentX, data.endTangentY});
            if (!curve || stride == 1) break;
            const int64_t m = fit.size();
            const int64_t deg = curve->degree;
            const double k0 = curve->knots[deg], k1 = curve->knots[curve->controlPoints.size()];
            double dev = 0.0;
            for (int64_t k = 0; k <= 4 * m; ++k) {
                const double u = k0 + static_cast<double>(k) * (k1 - k0) / static_cast<double>(4 * m);
                const PointDerivative pd = splinePointDerivative(*curve, u);
                dev = std::max(dev, std::fabs(nearestOnPath(path, pd.x, pd.y).distance - D));
            }
            if (dev <= step) break;
            stride = std::max<int64_t>(stride / 2, 1);
        }
        data.fitPoints = {};
        data.startTangentX = data.startTangentY = data.endTangentX = data.endTangentY = 0.0;
        data.fitTolerance = 0.0;
        out.push(wrap(EntityKind::SPLINE, std::move(data)));
    }
    return out;
}

// ---- Entity offset -------------------------------------------------------------------------------

rt::List<core::Entity> offsetEntity(const core::Entity& entity, double d, double px, double py) {
    // An infinite distance has no curve at it, and a curve that is not all numbers has no offset.
    if (!(d > 0) || !std::isfinite(d) || !finiteCurve(entity.kind(), entity.payload)) return {};
    rt::List<Primitive> shapes;
    const core::EntityPayload& payload = entity.payload;
    switch (entity.kind()) {
    case EntityKind::LINE: {
        const core::LineData* l = core::payloadIf<core::LineData>(payload);
        if (!l) break;
        const Point2 u = unit({l->endX - l->startX, l->endY - l->startY});
        if (norm(u) < 0.5) break;
        const double c = (py - l->startY) * u.x - (px - l->startX) * u.y;
        const double s = c >= 0 ? d : -d;
        const Point2 n{-u.y * s, u.x * s};
        shapes.push(wrap(EntityKind::LINE,
                         core::LineData{l->startX + n.x, l->startY + n.y, l->endX + n.x, l->endY + n.y}));
        break;
    }
    case EntityKind::RAY:
    case EntityKind::XLINE: {
        const core::RayData* r = core::payloadIf<core::RayData>(payload);
        if (!r) break;
        const double c = (py - r->baseY) * r->dirX - (px - r->baseX) * r->dirY;
        const double s = c >= 0 ? d : -d;
        shapes.push(wrap(entity.kind(),
                         core::RayData{r->baseX - s * r->dirY, r->baseY + s * r->dirX, r->dirX, r->dirY}));
        break;
    }
    case EntityKind::CIRCLE: {
        const core::CircleData* c = core::payloadIf<core::CircleData>(payload);
        if (!c) break;
        const double r =
            c->radius < std::hypot(px - c->centerX, py - c->centerY) ? c->radius + d : c->radius - d;
        if (r <= 1e-12) break;
        shapes.push(wrap(EntityKind::CIRCLE, core::CircleData{c->centerX, c->centerY, r}));
        break;
    }
    case EntityKind::ARC: {
        const core::ArcData* a = core::payloadIf<core::ArcData>(payload);
        if (!a) break;
        const double r =
            a->radius < std::hypot(px - a->centerX, py - a->centerY) ? a->radius + d : a->radius - d;
        if (r <= 1e-12) break;
        shapes.push(
            wrap(EntityKind::ARC, core::ArcData{a->centerX, a->centerY, r, a->startAngle, a->endAngle}));
        break;
    }
    case EntityKind::LWPOLYLINE: {
        if (const core::PolylineData* p = core::payloadIf<core::PolylineData>(payload))
            shapes = offsetPolyline(*p, d, px, py);
        break;
    }
    case EntityKind::ELLIPSE:
    case EntityKind::SPLINE: {
        const Path path = entityPath(entity.kind(), payload);
        if (path.extent == PathExtent::None || path.segments.empty()) break;
        shapes = offsetCurveSampled(path, d, px, py);
        break;
    }
    default:
        break;
    }
    rt::List<core::Entity> out;
    for (const Primitive& p : shapes) {
        // A huge distance from a huge curve can overflow: what is not in the plane is left out.
        if (!finiteCurve(p.kind, p.payload)) continue;
        core::Entity e = entity;
        e.handle = 0;
        core::setPayload(e, p.kind, p.payload);
        out.push(std::move(e));
    }
    return out;
}

} // namespace zed::geom
