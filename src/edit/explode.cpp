#include "edit/explode.hpp"

#include "core/tables.hpp"
#include "edit/annot_parts.hpp"
#include "edit/blocks.hpp"
#include "geom/hatch.hpp"
#include "geom/path.hpp"
#include "render/hatch.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::edit {

using namespace rt::literals;

namespace {

rt::List<Entity> polylinePieces(const Entity& e) {
    rt::List<Entity> out;
    const auto& p = core::payloadOf<core::PolylineData>(e);
    int64_t n = p.vertices.size();
    if (n < 2) return out;
    int64_t segments = p.closed ? n : n - 1;
    for (int64_t i = 0; i < segments; ++i) {
        Point2 a = p.vertices[i], b = p.vertices[(i + 1) % n];
        double bulge = i < p.bulges.size() ? p.bulges[i] : 0.0;
        double len = std::hypot(b.x - a.x, b.y - a.y);
        if (std::fabs(bulge) >= 1e-12 && len >= 1e-12) {
            BulgeArc arc = bulgeArc(a, b, bulge);
            out.push(pieceLike(e, core::ArcData{arc.cx, arc.cy, arc.radius, arc.startAngle, arc.endAngle}));
        } else if (len >= 1e-12) {
            out.push(pieceLike(e, core::LineData{a.x, a.y, b.x, b.y}));
        }
    }
    return out;
}

rt::List<Entity> solidPieces(const Entity& e) {
    rt::List<Entity> out;
    const auto& s = core::payloadOf<core::SolidData>(e);
    if (s.corners.size() < 3) return out;
    rt::List<Point2> outline = {s.corners[0], s.corners[1]};
    if (s.corners.size() == 3) {
        outline.push(s.corners[2]);
    } else {
        outline.push(s.corners[3]);
        Point2 c3 = s.corners[2], c4 = s.corners[3];
        if (!(std::fabs(c3.x - c4.x) <= 1e-9 && std::fabs(c3.y - c4.y) <= 1e-9)) outline.push(c3);
    }
    int64_t m = outline.size();
    for (int64_t k = 0; k < m; ++k) {
        Point2 a = outline[k], b = outline[(k + 1) % m];
        if (std::hypot(b.x - a.x, b.y - a.y) > 1e-12) out.push(pieceLike(e, core::LineData{a.x, a.y, b.x, b.y}));
    }
    return out;
}

// The refusal message when the hatch is too dense to explode, or nothing.
std::optional<rt::Str> tooDense(const rt::List<geom::HatchFamily>& families, double scale,
                                const rt::List<rt::List<Point2>>& polygons) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& poly : polygons)
        for (const Point2& p : poly) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    double diagonal = x1 >= x0 ? std::hypot(x1 - x0, y1 - y0) : 0.0;
    const rt::Str message = "The hatch pattern is too dense to explode."_s;
    if (!std::isfinite(diagonal)) return message;
    // A family with no spacing would lay its lines on top of each other without end: the display
    // leaves it out, exploding refuses it.
    for (const geom::HatchFamily& f : families) {
        double off = f.deltaY * scale;
        if (!(std::fabs(off) > 0) || !std::isfinite(off)) return message;
    }
    if (!(render::hatchDensity(families, scale, diagonal) <= render::kHatchLineLimit)) return message;
    return std::nullopt;
}

// Pieces of a hatch, or a refusal message.
rt::Result<rt::List<Entity>> hatchPieces(const core::Drawing& drawing, const Entity& e) {
    rt::List<Entity> out;
    const auto& h = core::payloadOf<core::HatchData>(e);
    double big = 0;
    bool any = false;
    for (const core::HatchLoop& loop : h.loops)
        for (const Point2& p : loop.vertices) big = std::max({big, std::fabs(p.x), std::fabs(p.y)}), any = true;
    double t = any ? std::max(1e-6, 1e-5 * big) : 1e-6;
    if (!std::isfinite(t)) t = 1e-6;
    rt::List<rt::List<Point2>> polygons;
    for (const core::HatchLoop& loop : h.loops)
        if (loop.vertices.size() >= 2) polygons.push(flattenLoop(loop.vertices, loop.bulges, t));

    rt::Str name = h.patternName.uppercased();
    bool solid = h.solidFill || name == "SOLID"_s || !h.gradientName.empty();
    if (!solid) {
        std::optional<geom::HatchPattern> pattern;
        double scale = h.patternScale;
        if (name == "_USER"_s) {
            geom::HatchPattern user;
            user.name = name;
            user.families.push(geom::HatchFamily{0.0, 0.0, 0.0, 0.0, h.patternSpacing, {}});
            if (h.patternDouble) user.families.push(geom::HatchFamily{90.0, 0.0, 0.0, 0.0, h.patternSpacing, {}});
            pattern = user;
            scale = 1.0;
        } else {
            pattern = geom::findHatchPattern(h.patternName, drawing.header.measurement == 1);
        }
        if (!pattern) return out;
        if (auto refusal = tooDense(pattern->families, scale, polygons))
            return rt::Result<rt::List<Entity>>::fail(*refusal);
        rt::List<double> xy =
            geom::hatchLines(polygons, *pattern, scale, h.patternAngle, h.originX, h.originY, h.hatchStyle);
        for (int64_t k = 0; k + 3 < xy.size(); k += 4) {
            double x1 = xy[k], y1 = xy[k + 1], x2 = xy[k + 2], y2 = xy[k + 3];
            if (std::hypot(x2 - x1, y2 - y1) > 1e-12) out.push(pieceLike(e, core::LineData{x1, y1, x2, y2}));
            else out.push(pieceLike(e, core::PointData{x1, y1, 0.0}));
        }
    }
    for (const core::HatchLoop& loop : h.loops) {
        if (loop.vertices.size() < 2) continue;
        core::PolylineData p;
        p.vertices = loop.vertices;
        p.bulges = padBulges(loop.bulges, loop.vertices.size());
        p.closed = true;
        out.push(pieceLike(e, std::move(p)));
    }
    return out;
}

} // namespace

rt::List<Point2> flattenLoop(const rt::List<Point2>& vertices, const rt::List<double>& bulges, double tolerance) {
    rt::List<Point2> out;
    int64_t n = vertices.size();
    for (int64_t i = 0; i < n; ++i) {
        Point2 a = vertices[i], b = vertices[(i + 1) % n];
        out.push(a);
        double bulge = i < bulges.size() ? bulges[i] : 0.0;
        if (std::fabs(bulge) < 1e-12) continue;
        BulgeArc arc = bulgeArc(a, b, bulge);
        double sweep = 4 * std::atan(std::fabs(bulge));
        double ratio = arc.radius > 0 && tolerance > 0 ? std::clamp(1 - tolerance / arc.radius, -1.0, 1.0) : -1.0;
        double step = 2 * std::acos(ratio);
        double chords = step > 0 ? std::ceil(sweep / step) : 512.0;
        int64_t count = std::isfinite(chords) ? std::clamp<int64_t>(int64_t(chords), 2, 512) : 2;
        double a0 = std::atan2(a.y - arc.cy, a.x - arc.cx);
        double dir = bulge > 0 ? 1.0 : -1.0;
        for (int64_t k = 1; k < count; ++k) {
            double th = a0 + dir * sweep * double(k) / double(count);
            out.push({arc.cx + arc.radius * std::cos(th), arc.cy + arc.radius * std::sin(th)});
        }
    }
    return out;
}

EditResult explodeEntities(const core::Drawing& drawing, const Entity& e, bool attributesAsText) {
    const rt::Str cannot = "Cannot explode this object."_s;
    rt::List<Entity> pieces;
    switch (e.kind()) {
    case EntityKind::LWPOLYLINE: pieces = polylinePieces(e); break;
    case EntityKind::SOLID: pieces = solidPieces(e); break;
    case EntityKind::WIPEOUT: {
        const auto& w = core::payloadOf<core::WipeoutData>(e);
        if (w.boundary.size() >= 3) {
            core::PolylineData p;
            p.vertices = w.boundary;
            p.closed = true;
            pieces.push(pieceLike(e, std::move(p)));
        }
        break;
    }
    case EntityKind::HATCH: {
        rt::Result<rt::List<Entity>> r = hatchPieces(drawing, e);
        if (!r.ok()) return failedEdit(r.error());
        pieces = r.value();
        break;
    }
    case EntityKind::INSERT: {
        const auto& in = core::payloadOf<core::InsertData>(e);
        if (!core::getBlock(drawing, in.blockName)) return failedEdit("Block "_s + in.blockName + " not found."_s);
        if (in.columnCount >= 2 || in.rowCount >= 2) return failedEdit("Cannot explode a MINSERT."_s);
        if (blockContainsItself(drawing, in.blockName))
            return failedEdit("Block "_s + in.blockName + " contains a reference to itself."_s);
        pieces = explodeBlockReference(drawing, e, attributesAsText);
        break;
    }
    case EntityKind::SPLINE: {
        const auto& s = core::payloadOf<core::SplineData>(e);
        const rt::List<Point2>& pts = s.controlPoints.empty() ? s.fitPoints : s.controlPoints;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Point2& p : pts) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        double tol = pts.empty() ? 1e-4 : 1e-4 * std::max({1.0, x1 - x0, y1 - y0});
        if (!std::isfinite(tol)) tol = 1e-4;
        for (const rt::List<Point2>& line : geom::flattenEntity(e.kind(), e.payload, tol)) {
            if (line.size() < 2) continue;
            core::PolylineData p;
            p.vertices = line;
            p.bulges = padBulges({}, line.size());
            p.closed = isClosedCurve(e);
            pieces.push(pieceLike(e, std::move(p)));
        }
        break;
    }
    case EntityKind::DIMENSION:
    case EntityKind::LEADER:
    case EntityKind::MULTILEADER:
    case EntityKind::TABLE:
    case EntityKind::MLINE:
    case EntityKind::TOLERANCE:
        pieces = annotationParts(drawing, e);
        break;
    case EntityKind::MTEXT:
    case EntityKind::REGION:
        // Stand-in: the decomposition of multiline text and regions belongs to their own
        // builders, which this module does not call yet; such objects are left as they are.
        return failedEdit(cannot);
    default: return failedEdit(cannot);
    }
    if (pieces.empty()) return failedEdit("Nothing to explode."_s);
    EditResult r;
    r.ok = true;
    for (Entity p : pieces) {
        p.handle = 0;
        r.added.push(std::move(p));
    }
    r.deleted.push(e.handle);
    r.count = r.added.size();
    r.message = "1 object exploded into "_s + rt::Str::of(r.count);
    return r;
}

} // namespace zed::edit
