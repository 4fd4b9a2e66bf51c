#include "edit/trim10.hpp"

#include "edit/trim.hpp"
#include "geom/cut.hpp"
#include "geom/path.hpp"

#include <algorithm>
#include <cmath>

namespace zed::edit {

using namespace rt::literals;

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

} // namespace zed::edit
