#include "edit/trim10.hpp"

#include "edit/trim.hpp"
#include "geom/cut.hpp"
#include "geom/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace zed::edit {

using namespace rt::literals;

namespace {

bool arcPickNearerEnd(double start, double end, double angle) {
    double sweep = sweepOf(start, end);
    double offset = normAngle(angle - start);
    if (offset <= sweep) return offset > sweep / 2;
    return offset - sweep < 2 * std::numbers::pi - offset;
}

} // namespace

bool nearerToEnd(const Entity& e, double x, double y) {
    if (const auto* l = core::payloadIf<core::LineData>(e)) {
        double dx = l->endX - l->startX, dy = l->endY - l->startY, len = std::hypot(dx, dy);
        if (!(len >= 1e-9)) return false;
        return ((x - l->startX) * dx + (y - l->startY) * dy) / len > len / 2;
    }
    if (core::payloadIf<core::PolylineData>(e)) {
        geom::Path path = geom::entityPath(e);
        if (path.segments.empty()) return false;
        geom::PathNearest n = geom::nearestOnPath(path, x, y);
        return geom::distanceAtParam(path, n.index, n.u) > path.length / 2;
    }
    if (const auto* a = core::payloadIf<core::ArcData>(e))
        return arcPickNearerEnd(a->startAngle, a->endAngle, std::atan2(y - a->centerY, x - a->centerX));
    if (const auto* el = core::payloadIf<core::EllipseData>(e))
        return arcPickNearerEnd(el->startParam, el->endParam, ellipseParamAt(*el, x, y));
    return false;
}

double bulgeFromCentre(Point2 c, Point2 from, Point2 to, bool ccw) {
    double a1 = std::atan2(from.y - c.y, from.x - c.x), a2 = std::atan2(to.y - c.y, to.x - c.x);
    double sweep = ccw ? normAngle(a2 - a1) : normAngle(a1 - a2);
    double b = std::tan(sweep / 4);
    return ccw ? b : -b;
}

EditResult lengthenToPoint(const core::Drawing&, const Entity& e, double px, double py, double nx, double ny) {
    const rt::Str nothing = "Nothing would be left."_s;
    bool atEnd = nearerToEnd(e, px, py);
    Entity out = e;
    switch (e.kind()) {
    case EntityKind::LINE: {
        const auto& l = core::payloadOf<core::LineData>(e);
        double dx = l.endX - l.startX, dy = l.endY - l.startY, len = std::hypot(dx, dy);
        double ux = len >= 1e-9 ? dx / len : 0, uy = len >= 1e-9 ? dy / len : 0;
        double t = (nx - l.startX) * ux + (ny - l.startY) * uy;
        Point2 P{l.startX + ux * t, l.startY + uy * t};
        if (atEnd) {
            if (!((P.x - l.startX) * ux + (P.y - l.startY) * uy > 0)) return failedEdit(nothing);
            core::setPayload(out, core::LineData{l.startX, l.startY, P.x, P.y});
        } else {
            if (!((l.endX - P.x) * ux + (l.endY - P.y) * uy > 0)) return failedEdit(nothing);
            core::setPayload(out, core::LineData{P.x, P.y, l.endX, l.endY});
        }
        break;
    }
    case EntityKind::LWPOLYLINE: {
        core::PolylineData p = core::payloadOf<core::PolylineData>(e);
        int64_t n = p.vertices.size();
        if (p.closed || n < 2) return failedEdit("Cannot lengthen a closed object."_s);
        int64_t w = atEnd ? n - 2 : 0;
        rt::List<double> bulges = padBulges(p.bulges, n);
        double bulge = bulges[w];
        Point2 a = p.vertices[w], b = p.vertices[w + 1];
        if (std::fabs(bulge) < 1e-12) {
            double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            double ux = len >= 1e-9 ? dx / len : 0, uy = len >= 1e-9 ? dy / len : 0;
            double t = (nx - a.x) * ux + (ny - a.y) * uy;
            p.vertices.set(atEnd ? n - 1 : 0, Point2{a.x + ux * t, a.y + uy * t});
        } else {
            BulgeArc arc = bulgeArc(a, b, bulge);
            double th = std::atan2(ny - arc.cy, nx - arc.cx);
            Point2 v{arc.cx + arc.radius * std::cos(th), arc.cy + arc.radius * std::sin(th)};
            Point2 c{arc.cx, arc.cy};
            if (atEnd) {
                p.vertices.set(n - 1, v);
                bulges.set(w, bulgeFromCentre(c, a, v, bulge > 0));
            } else {
                p.vertices.set(0, v);
                bulges.set(w, bulgeFromCentre(c, v, b, bulge > 0));
            }
        }
        p.bulges = bulges;
        p.closed = false;
        core::setPayload(out, std::move(p));
        break;
    }
    case EntityKind::ARC: {
        core::ArcData a = core::payloadOf<core::ArcData>(e);
        double th = normAngle(std::atan2(ny - a.centerY, nx - a.centerX));
        (atEnd ? a.endAngle : a.startAngle) = th;
        core::setPayload(out, a);
        break;
    }
    case EntityKind::ELLIPSE: {
        core::EllipseData el = core::payloadOf<core::EllipseData>(e);
        double t = ellipseParamAt(el, nx, ny);
        (atEnd ? el.endParam : el.startParam) = t;
        core::setPayload(out, el);
        break;
    }
    default: return failedEdit("Cannot lengthen this object."_s);
    }
    EditResult r;
    r.ok = true;
    r.changed.push(std::move(out));
    r.count = 1;
    return r;
}

EditResult breakEntity(const core::Drawing&, const Entity& e, double x1, double y1, double x2, double y2) {
    const rt::Str cannot = "Cannot break this object."_s;
    const EntityKind kind = e.kind();
    rt::List<CurvePiece> pieces;
    if (kind == EntityKind::RAY || kind == EntityKind::XLINE) {
        const auto& r = core::payloadOf<core::RayData>(e);
        double t1 = (x1 - r.baseX) * r.dirX + (y1 - r.baseY) * r.dirY;
        double t2 = (x2 - r.baseX) * r.dirX + (y2 - r.baseY) * r.dirY;
        if (!std::isfinite(t1) || !std::isfinite(t2)) return failedEdit(cannot);
        if (kind == EntityKind::RAY) t1 = std::max(t1, 0.0), t2 = std::max(t2, 0.0);
        double lo = std::min(t1, t2), hi = std::max(t1, t2);
        auto at = [&](double t) { return Point2{r.baseX + t * r.dirX, r.baseY + t * r.dirY}; };
        if (kind == EntityKind::RAY) {
            if (lo > 1e-6) pieces.push({EntityKind::LINE, core::makePayload(core::LineData{r.baseX, r.baseY, at(lo).x, at(lo).y})});
        } else {
            pieces.push({EntityKind::RAY, core::makePayload(core::RayData{at(lo).x, at(lo).y, -r.dirX, -r.dirY})});
        }
        pieces.push({EntityKind::RAY, core::makePayload(core::RayData{at(hi).x, at(hi).y, r.dirX, r.dirY})});
        return replaceByPieces(e, pieces);
    }
    switch (kind) {
    case EntityKind::LINE:
    case EntityKind::LWPOLYLINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::SPLINE: break;
    default: return failedEdit(cannot);
    }
    geom::Path path = geom::entityPath(e);
    double L = path.segments.empty() ? 0.0 : path.length;
    if (!(L > 0) || !std::isfinite(L)) return failedEdit(cannot);
    double tol = trimTolerance(kind, e.payload);
    auto along = [&](double x, double y) {
        geom::PathNearest n = geom::nearestOnPath(path, x, y);
        double s = n.distance < 1e300 ? geom::distanceAtParam(path, n.index, n.u) : 0.0;
        return std::isfinite(s) ? s : 0.0;
    };
    double s1 = along(x1, y1), s2 = along(x2, y2);
    bool onePoint = std::fabs(s1 - s2) <= tol || std::hypot(x2 - x1, y2 - y1) <= tol;
    if (isClosedCurve(e)) {
        if (!onePoint) {
            auto piece = geom::subCurve(kind, e.payload, s2, s1);
            if (!piece) return failedEdit(cannot);
            pieces.push(*piece);
            return replaceByPieces(e, pieces);
        }
        if (kind == EntityKind::CIRCLE) return failedEdit("Arc cannot be full 360 degrees."_s);
        rt::List<geom::Primitive> split = geom::splitAtDistances(kind, e.payload, {s1});
        if (split.empty()) return failedEdit(cannot);
        pieces.push(split[0]);
        return replaceByPieces(e, pieces);
    }
    double lo = std::min(s1, s2), hi = std::max(s1, s2);
    if (onePoint) {
        if (lo <= tol || lo >= L - tol) return failedEdit("Cannot break at the end of the object."_s);
        hi = lo;
    }
    if (onePoint || lo > tol)
        if (auto p = geom::subCurve(kind, e.payload, 0, lo)) pieces.push(*p);
    if (onePoint || hi < L - tol)
        if (auto p = geom::subCurve(kind, e.payload, hi, L)) pieces.push(*p);
    return replaceByPieces(e, pieces);
}

namespace {

double crossOf(Point2 o, Point2 a, Point2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The two ends of each segment strictly on opposite sides of the other's line.
bool properlyCross(Point2 a, Point2 b, Point2 c, Point2 d) {
    double d1 = crossOf(c, d, a), d2 = crossOf(c, d, b), d3 = crossOf(a, b, c), d4 = crossOf(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double pointSegmentDistance(Point2 p, Point2 a, Point2 b) {
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool touchesWindow(const rt::List<Point2>& line, double x0, double y0, double x1, double y1) {
    for (const Point2& p : line)
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) return true;
    Point2 c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int64_t i = 0; i + 1 < line.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (properlyCross(line[i], line[i + 1], c[k], c[(k + 1) % 4])) return true;
    return false;
}

} // namespace

bool pointInPolygon(double x, double y, const rt::List<Point2>& q) {
    int64_t n = q.size();
    if (n < 3) return false;
    bool inside = false;
    for (int64_t j = 0; j < n; ++j) {
        Point2 a = q[(j + n - 1) % n], b = q[j];
        if ((y < a.y) != (y < b.y)) {
            double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < xi) inside = !inside;
        }
    }
    return inside;
}

bool polylineTouchesPolygon(const rt::List<Point2>& p, const rt::List<Point2>& q) {
    int64_t n = q.size(), k = p.size();
    if (n < 3 || k == 0) return false;
    double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
    for (const Point2& v : q) bx0 = std::min(bx0, v.x), by0 = std::min(by0, v.y), bx1 = std::max(bx1, v.x), by1 = std::max(by1, v.y);
    double m = 1e-9 * std::max(bx1 - bx0, by1 - by0);
    for (const Point2& v : p) {
        if (!(v.x >= bx0 - m && v.x <= bx1 + m && v.y >= by0 - m && v.y <= by1 + m)) continue;
        if (pointInPolygon(v.x, v.y, q)) return true;
        for (int64_t j = 0; j < n; ++j)
            if (pointSegmentDistance(v, q[j], q[(j + 1) % n]) <= m) return true;
    }
    for (int64_t i = 0; i + 1 < k; ++i) {
        Point2 a = p[i], b = p[i + 1];
        if (std::max(a.x, b.x) + m < bx0 || std::min(a.x, b.x) - m > bx1 || std::max(a.y, b.y) + m < by0 ||
            std::min(a.y, b.y) - m > by1)
            continue;
        for (int64_t j = 0; j < n; ++j) {
            if (properlyCross(a, b, q[j], q[(j + 1) % n])) return true;
            if (pointSegmentDistance(q[j], a, b) <= m) return true;
        }
    }
    return false;
}

EditResult trimByArea(const core::Drawing&, const rt::List<Entity>& objects, const rt::List<CurvePiece>& edges,
                      bool windowMode, double xmin, double ymin, double xmax, double ymax,
                      const rt::List<Point2>& polygon, bool extendEdges) {
    EditResult out;
    for (const Entity& e : objects) {
        EntityKind kind = e.kind();
        switch (kind) {
        case EntityKind::LINE:
        case EntityKind::LWPOLYLINE:
        case EntityKind::CIRCLE:
        case EntityKind::ARC:
        case EntityKind::ELLIPSE:
        case EntityKind::SPLINE: break;
        default: continue;
        }
        geom::Path path = geom::entityPath(e);
        double L = path.segments.empty() ? 0.0 : path.length;
        if (!(L > 0) || !std::isfinite(L)) continue;
        double tol = trimTolerance(kind, e.payload);
        bool closed = isClosedCurve(e);
        std::vector<double> cuts;
        for (double c : cutLengths(kind, e.payload, edges, extendEdges))
            if (tol < c && c < L - tol) cuts.push_back(c);
        if (cuts.size() < (closed ? 2u : 1u)) continue;
        std::vector<std::pair<double, double>> spans;
        if (closed) {
            for (size_t i = 0; i < cuts.size(); ++i) spans.push_back({cuts[i], cuts[(i + 1) % cuts.size()]});
        } else {
            std::vector<double> ends{0.0};
            ends.insert(ends.end(), cuts.begin(), cuts.end());
            ends.push_back(L);
            for (size_t i = 0; i + 1 < ends.size(); ++i) spans.push_back({ends[i], ends[i + 1]});
        }
        double chord = std::max(tol, 0.0005 * L);
        std::vector<char> touched(spans.size(), 0);
        bool any = false;
        for (size_t i = 0; i < spans.size(); ++i) {
            auto sub = geom::subCurve(kind, e.payload, spans[i].first, spans[i].second);
            if (!sub) continue;
            for (const rt::List<Point2>& line : geom::flattenEntity(sub->kind, sub->payload, chord)) {
                bool hit = windowMode ? touchesWindow(line, xmin, ymin, xmax, ymax) : polylineTouchesPolygon(line, polygon);
                if (hit) {
                    touched[i] = 1;
                    any = true;
                    break;
                }
            }
        }
        if (!any) continue;
        rt::List<CurvePiece> pieces;
        size_t n = spans.size();
        size_t first = 0;
        if (closed) {
            size_t last = 0;
            for (size_t i = 0; i < n; ++i)
                if (touched[i]) last = i;
            first = (last + 1) % n;
        }
        std::optional<double> runStart;
        double runEnd = 0;
        auto flush = [&] {
            if (runStart)
                if (auto sub = geom::subCurve(kind, e.payload, *runStart, runEnd)) pieces.push(*sub);
            runStart.reset();
        };
        for (size_t step = 0; step < n; ++step) {
            size_t i = (first + step) % n;
            if (touched[i]) {
                flush();
                continue;
            }
            if (!runStart) runStart = spans[i].first;
            runEnd = spans[i].second;
        }
        flush();
        EditResult one = replaceByPieces(e, pieces);
        out.changed.append(one.changed);
        out.added.append(one.added);
        out.deleted.append(one.deleted);
        ++out.count;
    }
    if (out.count == 0) return failedEdit("No objects trimmed."_s);
    out.ok = true;
    return out;
}

} // namespace zed::edit
