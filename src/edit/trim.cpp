#include "edit/trim.hpp"

#include "edit/blocks.hpp"
#include "edit/trim10.hpp"
#include "edit/xform.hpp"
#include "geom/cut.hpp"
#include "geom/intersect.hpp"
#include "geom/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zed::edit {

using namespace rt::literals;

namespace {

bool isTrimmableCurve(EntityKind k) {
    switch (k) {
    case EntityKind::LINE:
    case EntityKind::LWPOLYLINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::SPLINE: return true;
    default: return false;
    }
}

Entity asEntity(EntityKind kind, const core::EntityPayload& payload) {
    Entity e;
    core::setPayload(e, kind, payload);
    return e;
}

bool closedPath(EntityKind kind, const core::EntityPayload& payload) {
    return isClosedCurve(asEntity(kind, payload));
}

} // namespace

rt::List<double> distinctSorted(rt::List<double> values, double tol) {
    std::vector<double> v;
    for (double x : values)
        if (!std::isnan(x)) v.push_back(x);
    std::sort(v.begin(), v.end());
    rt::List<double> out;
    for (double x : v)
        if (out.empty() || !(std::fabs(x - out.back()) <= tol)) out.push(x);
    return out;
}

double trimTolerance(EntityKind kind, const core::EntityPayload& payload) {
    geom::Path path = geom::entityPath(kind, payload);
    double L = path.segments.empty() ? 0.0 : path.length;
    double S = coordinateScale(asEntity(kind, payload));
    double t = 10 * std::max(1e-9 * std::max(L, S), 1e-6);
    return std::isfinite(t) ? t : 1e-5;
}

rt::List<double> cutLengths(EntityKind kind, const core::EntityPayload& payload, const rt::List<CurvePiece>& edges,
                            bool extendEdges) {
    double tol = trimTolerance(kind, payload);
    geom::Path path = geom::entityPath(kind, payload);
    rt::List<double> cuts;
    for (const CurvePiece& edge : edges) {
        for (const geom::EntityHit& h : geom::intersectEntities(kind, payload, edge.kind, edge.payload, extendEdges)) {
            if (!extendEdges) {
                cuts.push(h.distance1);
                continue;
            }
            geom::PathNearest n = geom::nearestOnPath(path, h.x, h.y);
            if (!(n.distance <= tol)) continue;
            cuts.push(geom::distanceAtParam(path, n.index, n.u));
        }
    }
    return distinctSorted(cuts, tol);
}

TrimOutcome trimInfiniteLine(bool isRay, double bx, double by, double dx, double dy, rt::List<double> cuts,
                             double pick) {
    TrimOutcome out;
    if (isRay) {
        rt::List<double> kept;
        for (double c : cuts)
            if (c > 1e-6) kept.push(c);
        cuts = kept;
    }
    if (cuts.empty()) return out;
    std::optional<double> m, n;
    for (double c : cuts) {
        if (c < pick) m = c;
        if (c > pick && !n) n = c;
    }
    out.ok = true;
    if (m) {
        if (isRay)
            out.pieces.push({EntityKind::LINE, core::makePayload(core::LineData{bx, by, bx + *m * dx, by + *m * dy})});
        else
            out.pieces.push({EntityKind::RAY, core::makePayload(core::RayData{bx + *m * dx, by + *m * dy, -dx, -dy})});
    }
    if (n) out.pieces.push({EntityKind::RAY, core::makePayload(core::RayData{bx + *n * dx, by + *n * dy, dx, dy})});
    return out;
}

TrimOutcome trimAtPoint(EntityKind kind, const core::EntityPayload& payload, const rt::List<CurvePiece>& edges,
                        double px, double py, bool extendEdges) {
    TrimOutcome out;
    if (kind == EntityKind::RAY || kind == EntityKind::XLINE) {
        const core::RayData* r = core::payloadIf<core::RayData>(payload);
        if (!r) return out;
        rt::List<double> cuts;
        for (const CurvePiece& edge : edges)
            for (const geom::EntityHit& h : geom::intersectEntities(kind, payload, edge.kind, edge.payload, extendEdges))
                cuts.push((h.x - r->baseX) * r->dirX + (h.y - r->baseY) * r->dirY);
        cuts = distinctSorted(cuts, 1e-6);
        double pick = (px - r->baseX) * r->dirX + (py - r->baseY) * r->dirY;
        if (kind == EntityKind::RAY) pick = std::max(pick, 0.0);
        return trimInfiniteLine(kind == EntityKind::RAY, r->baseX, r->baseY, r->dirX, r->dirY, cuts, pick);
    }
    if (!isTrimmableCurve(kind)) return out;
    geom::Path path = geom::entityPath(kind, payload);
    if (path.segments.empty() || !std::isfinite(path.length)) return out;
    rt::List<double> cuts = cutLengths(kind, payload, edges, extendEdges);
    geom::PathNearest near = geom::nearestOnPath(path, px, py);
    double p = near.distance < 1e300 ? geom::distanceAtParam(path, near.index, near.u) : 0.0;
    if (!std::isfinite(p)) p = 0.0;
    double L = path.length;
    double tol = trimTolerance(kind, payload);
    if (!closedPath(kind, payload)) {
        rt::List<double> kept;
        for (double c : cuts)
            if (tol < c && c < L - tol) kept.push(c);
        if (kept.empty()) return out;
        double a = 0, b = L;
        for (double c : kept) {
            if (c < p) a = c;
            if (c > p && b == L) b = c;
        }
        if (a > tol)
            if (auto s = geom::subCurve(kind, payload, 0, a)) out.pieces.push(*s);
        if (b < L - tol)
            if (auto s = geom::subCurve(kind, payload, b, L)) out.pieces.push(*s);
        out.ok = true;
        return out;
    }
    rt::List<double> seamed;
    for (double c : cuts) seamed.push(c >= L - tol || c < 0 ? 0.0 : c);
    seamed = distinctSorted(seamed, tol);
    if (seamed.size() < 2) return out;
    double a = seamed.back(), b = seamed.front();
    bool haveA = false, haveB = false;
    for (double c : seamed) {
        if (c <= p) a = c, haveA = true;
        if (c > p && !haveB) b = c, haveB = true;
    }
    (void)haveA;
    std::optional<geom::Primitive> piece = geom::subCurve(kind, payload, b, a);
    if (!piece) return out;
    out.ok = true;
    out.pieces.push(*piece);
    return out;
}

EditResult replaceByPieces(const Entity& entity, const rt::List<CurvePiece>& pieces) {
    EditResult r;
    r.ok = true;
    if (pieces.empty()) {
        r.deleted.push(entity.handle);
        return r;
    }
    for (int64_t i = 0; i < pieces.size(); ++i) {
        Entity e = entity;
        core::setPayload(e, pieces[i].kind, pieces[i].payload);
        if (i == 0) {
            r.changed.push(std::move(e));
        } else {
            e.handle = 0;
            r.added.push(std::move(e));
        }
    }
    return r;
}

rt::List<CurvePiece> trimEntityAt(const core::Drawing& drawing, const Entity& e, int64_t depth) {
    rt::List<CurvePiece> out;
    auto polyOf = [](rt::List<Point2> vs, rt::List<double> bs) {
        core::PolylineData p;
        p.vertices = vs;
        p.bulges = bs;
        p.closed = true;
        return CurvePiece{EntityKind::LWPOLYLINE, core::makePayload(p)};
    };
    switch (e.kind()) {
    case EntityKind::LINE:
    case EntityKind::RAY:
    case EntityKind::XLINE:
    case EntityKind::LWPOLYLINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::SPLINE: out.push({e.kind(), e.payload}); break;
    case EntityKind::INSERT:
        if (depth < 16)
            for (const Entity& part : explodeBlockReference(drawing, e, false))
                out.append(trimEntityAt(drawing, part, depth + 1));
        break;
    case EntityKind::HATCH:
        for (const core::HatchLoop& loop : core::payloadOf<core::HatchData>(e).loops)
            if (loop.vertices.size() > 1) out.push(polyOf(loop.vertices, loop.bulges));
        break;
    case EntityKind::WIPEOUT: {
        const auto& w = core::payloadOf<core::WipeoutData>(e);
        if (w.boundary.size() > 1) out.push(polyOf(w.boundary, {}));
        break;
    }
    case EntityKind::SOLID: {
        const auto& s = core::payloadOf<core::SolidData>(e);
        if (s.corners.size() == 3) out.push(polyOf(s.corners, {}));
        if (s.corners.size() == 4) out.push(polyOf({s.corners[0], s.corners[1], s.corners[3], s.corners[2]}, {}));
        break;
    }
    default:
        // Stand-in: dimensions, leaders and regions give their curves once their builders are
        // called from here; until then they cut nothing.
        break;
    }
    return out;
}

rt::List<Point2> fencePoints(EntityKind kind, const core::EntityPayload& payload, const rt::List<Point2>& fence) {
    rt::List<Point2> out;
    for (int64_t i = 0; i + 1 < fence.size(); ++i) {
        core::EntityPayload seg =
            core::makePayload(core::LineData{fence[i].x, fence[i].y, fence[i + 1].x, fence[i + 1].y});
        for (const geom::EntityHit& h : geom::intersectEntities(EntityKind::LINE, seg, kind, payload, false))
            out.push({h.x, h.y});
    }
    return out;
}

EditResult fenceTrim(const core::Drawing& drawing, const rt::List<Entity>& objects,
                     const rt::List<Entity>& edgeEntities, const rt::List<Point2>& fence, bool extendEdges) {
    EditResult r;
    if (fence.size() < 2) return failedEdit("No objects trimmed."_s);
    rt::List<CurvePiece> edges;
    for (const Entity& e : edgeEntities) edges.append(trimEntityAt(drawing, e));
    for (const Entity& object : objects) {
        EntityKind k = object.kind();
        if (!(isTrimmableCurve(k) || k == EntityKind::RAY || k == EntityKind::XLINE)) continue;
        rt::List<Point2> crossings = fencePoints(k, object.payload, fence);
        std::vector<Entity> pieces{object};
        double reach = 1000 * std::max(1e-9 * coordinateScale(object), 1e-6);
        bool trimmed = false;
        for (const Point2& x : crossings) {
            int64_t best = -1;
            double bestDistance = 1e300;
            for (size_t i = 0; i < pieces.size(); ++i) {
                geom::PathNearest n = geom::nearestOnPath(geom::entityPath(pieces[i]), x.x, x.y);
                if (n.distance < bestDistance) bestDistance = n.distance, best = int64_t(i);
            }
            if (best < 0 || !(bestDistance <= reach)) continue;
            const Entity replaced = pieces[size_t(best)];
            TrimOutcome t = trimAtPoint(replaced.kind(), replaced.payload, edges, x.x, x.y, extendEdges);
            if (!t.ok) continue;
            std::vector<Entity> made;
            for (int64_t i = 0; i < t.pieces.size(); ++i) {
                Entity e = replaced;
                core::setPayload(e, t.pieces[i].kind, t.pieces[i].payload);
                if (i > 0) e.handle = 0;
                made.push_back(std::move(e));
            }
            pieces.erase(pieces.begin() + best);
            pieces.insert(pieces.begin() + best, made.begin(), made.end());
            trimmed = true;
        }
        if (!trimmed) continue;
        bool kept = false;
        for (Entity& p : pieces) {
            if (!kept && object.handle != 0 && p.handle == object.handle) {
                r.changed.push(p);
                kept = true;
            } else {
                p.handle = 0;
                r.added.push(p);
            }
        }
        if (!kept) r.deleted.push(object.handle);
        ++r.count;
    }
    if (r.count == 0) return failedEdit("No objects trimmed."_s);
    r.ok = true;
    return r;
}

rt::List<Point2> extensionHits(EntityKind kind, const core::EntityPayload& payload, const rt::List<CurvePiece>& edges,
                               bool extendEdges) {
    rt::List<Point2> out;
    EntityKind wholeKind = kind;
    core::EntityPayload whole = payload;
    if (const auto* l = core::payloadIf<core::LineData>(payload)) {
        double dx = l->endX - l->startX, dy = l->endY - l->startY, len = std::hypot(dx, dy);
        if (!(len >= 1e-12)) return out;
        wholeKind = EntityKind::XLINE;
        whole = core::makePayload(core::XLineData{{l->startX, l->startY, dx / len, dy / len}});
    } else if (const auto* a = core::payloadIf<core::ArcData>(payload)) {
        wholeKind = EntityKind::CIRCLE;
        whole = core::makePayload(core::CircleData{a->centerX, a->centerY, a->radius});
    } else if (const auto* el = core::payloadIf<core::EllipseData>(payload)) {
        core::EllipseData full = *el;
        full.startParam = 0;
        full.endParam = 2 * std::numbers::pi;
        whole = core::makePayload(full);
    }
    for (const CurvePiece& edge : edges)
        for (const geom::EntityHit& h : geom::intersectEntities(wholeKind, whole, edge.kind, edge.payload, extendEdges))
            out.push({h.x, h.y});
    return out;
}

std::optional<Point2> lineExtensionPoint(Point2 a, Point2 b, bool towardsEnd, const rt::List<Point2>& points) {
    double dx = b.x - a.x, dy = b.y - a.y, h = std::hypot(dx, dy);
    if (!(h >= 1e-12)) return std::nullopt;
    double ux = dx / h, uy = dy / h;
    double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
    double tol = std::max(1e-9 * std::max(h, scale), 1e-6);
    std::optional<double> best;
    for (const Point2& p : points) {
        double t = (p.x - a.x) * ux + (p.y - a.y) * uy;
        if (!std::isfinite(t)) continue;
        if (towardsEnd ? (t > h + tol && (!best || t < *best)) : (t < -tol && (!best || t > *best))) best = t;
    }
    if (!best) return std::nullopt;
    return Point2{a.x + *best * ux, a.y + *best * uy};
}

std::optional<double> arcExtensionAngle(double start, double end, bool towardsEnd, const rt::List<double>& angles) {
    double sweep = sweepOf(start, end);
    std::optional<double> best;
    for (double angle : angles) {
        double gap = normAngle(towardsEnd ? angle - end : start - angle);
        if (gap > 1e-9 && gap < 2 * std::numbers::pi - sweep - 1e-9 && (!best || gap < *best)) best = gap;
    }
    return best;
}

EditResult extendAtPoint(const core::Drawing&, const Entity& e, const rt::List<CurvePiece>& edges, double px,
                         double py, bool extendEdges) {
    const rt::Str none = "No edge in that direction."_s;
    const bool atEnd = nearerToEnd(e, px, py);
    Entity out = e;
    auto angleList = [](const rt::List<Point2>& hits, double cx, double cy) {
        rt::List<double> as;
        for (const Point2& h : hits) as.push(std::atan2(h.y - cy, h.x - cx));
        return as;
    };
    switch (e.kind()) {
    case EntityKind::LINE: {
        const auto& l = core::payloadOf<core::LineData>(e);
        auto p = lineExtensionPoint({l.startX, l.startY}, {l.endX, l.endY}, atEnd,
                                    extensionHits(EntityKind::LINE, e.payload, edges, extendEdges));
        if (!p) return failedEdit(none);
        core::setPayload(out, atEnd ? core::LineData{l.startX, l.startY, p->x, p->y}
                                    : core::LineData{p->x, p->y, l.endX, l.endY});
        break;
    }
    case EntityKind::ARC: {
        core::ArcData a = core::payloadOf<core::ArcData>(e);
        auto d = arcExtensionAngle(a.startAngle, a.endAngle, atEnd,
                                   angleList(extensionHits(EntityKind::ARC, e.payload, edges, extendEdges), a.centerX,
                                             a.centerY));
        if (!d) return failedEdit(none);
        if (atEnd) a.endAngle = normAngle(a.endAngle + *d);
        else a.startAngle = normAngle(a.startAngle - *d);
        core::setPayload(out, a);
        break;
    }
    case EntityKind::ELLIPSE: {
        core::EllipseData el = core::payloadOf<core::EllipseData>(e);
        if (isClosedCurve(e)) return failedEdit(none);
        rt::List<double> ts;
        for (const Point2& h : extensionHits(EntityKind::ELLIPSE, e.payload, edges, extendEdges))
            ts.push(ellipseParamAt(el, h.x, h.y));
        auto d = arcExtensionAngle(el.startParam, el.endParam, atEnd, ts);
        if (!d) return failedEdit(none);
        if (atEnd) el.endParam = normAngle(el.endParam + *d);
        else el.startParam = normAngle(el.startParam - *d);
        core::setPayload(out, el);
        break;
    }
    case EntityKind::LWPOLYLINE: {
        core::PolylineData p = core::payloadOf<core::PolylineData>(e);
        int64_t n = p.vertices.size();
        if (p.closed || n < 2) return failedEdit(none);
        int64_t w = atEnd ? n - 2 : 0;
        rt::List<double> bulges = padBulges(p.bulges, n);
        double bulge = bulges[w];
        Point2 va = p.vertices[w], vb = p.vertices[w + 1];
        int64_t moved = atEnd ? n - 1 : 0;
        if (std::fabs(bulge) < 1e-12 || std::hypot(vb.x - va.x, vb.y - va.y) < 1e-12) {
            core::EntityPayload seg = core::makePayload(core::LineData{va.x, va.y, vb.x, vb.y});
            auto q = lineExtensionPoint(va, vb, atEnd, extensionHits(EntityKind::LINE, seg, edges, extendEdges));
            if (!q) return failedEdit(none);
            p.vertices.set(moved, *q);
        } else {
            BulgeArc arc = bulgeArc(va, vb, bulge);
            core::EntityPayload seg =
                core::makePayload(core::ArcData{arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle});
            bool extendArcEnd = (atEnd && bulge > 0) || (!atEnd && bulge < 0);
            auto d = arcExtensionAngle(arc.startAngle, arc.endAngle, extendArcEnd,
                                       angleList(extensionHits(EntityKind::ARC, seg, edges, extendEdges), arc.cx, arc.cy));
            if (!d) return failedEdit(none);
            double angle = extendArcEnd ? arc.endAngle + *d : arc.startAngle - *d;
            p.vertices.set(moved, Point2{arc.cx + arc.radius * std::cos(angle), arc.cy + arc.radius * std::sin(angle)});
            double mag = std::tan((*d + sweepOf(arc.startAngle, arc.endAngle)) / 4);
            bulges.set(w, bulge > 0 ? mag : -mag);
        }
        p.bulges = bulges;
        p.closed = false;
        core::setPayload(out, std::move(p));
        break;
    }
    default: return failedEdit("Cannot extend this object."_s);
    }
    EditResult r;
    r.ok = true;
    r.changed.push(std::move(out));
    r.count = 1;
    return r;
}

EditResult fenceExtend(const core::Drawing& drawing, const rt::List<Entity>& objects,
                       const rt::List<Entity>& edgeEntities, const rt::List<Point2>& fence, bool extendEdges) {
    if (fence.size() < 2) return failedEdit("No objects extended."_s);
    rt::List<CurvePiece> edges;
    for (const Entity& e : edgeEntities) edges.append(trimEntityAt(drawing, e));
    EditResult r;
    for (const Entity& object : objects) {
        rt::List<Point2> crossings = fencePoints(object.kind(), object.payload, fence);
        if (crossings.empty()) continue;
        EditResult one = extendAtPoint(drawing, object, edges, crossings[0].x, crossings[0].y, extendEdges);
        if (!one.ok) continue;
        r.changed.append(one.changed);
        ++r.count;
    }
    if (r.count == 0) return failedEdit("No objects extended."_s);
    r.ok = true;
    return r;
}

} // namespace zed::edit
