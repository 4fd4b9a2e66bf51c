#include "query/pieces_dim.hpp"

#include "annot/annotation_geometry.hpp"
#include "annot/dimbreak.hpp"
#include "annot/dimvars.hpp"
#include "geom/vec.hpp"
#include "query/pieces.hpp"

#include <cmath>

namespace zed::query {

using core::Entity;
using core::EntityKind;
using namespace rt::literals;

namespace {

void addNested(EntityExtent& out, const core::Drawing& drawing, const rt::List<Entity>& parts,
               BlockPiecesCache& cache, int64_t depth) {
    for (const Entity& part : parts)
        addEntityPieces(out, drawing, part, cache, depth + 1);
}

void addDimension(EntityExtent& out, const core::Drawing& drawing, const Entity& e, BlockPiecesCache& cache,
                  int64_t depth) {
    const std::optional<core::DimensionData> scaled = annot::annoScaledDimension(drawing, e);
    if (!scaled) return;
    const core::DimensionData& d = *scaled;
    const rt::List<Point2> defs = dimensionDefinitionPoints(d);
    const annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, e.handle);
    if (!g.entities.empty()) {
        // The definition points are snapped to below, once each, not as points of their own.
        rt::List<Entity> drawn;
        for (const Entity& part : g.entities)
            if (!(part.kind() == EntityKind::POINT && part.layer.lowercased() == "defpoints"_s))
                drawn.push(part);
        addNested(out, drawing, drawn, cache, depth);
    } else {
        // A dimension that cannot be drawn: its lines from the definition points and a text box.
        if (d.dimType >= 2) {
            addPolylinePieces(out, defs, false, true);
        } else {
            const Point2 D{d.defX, d.defY}, E1{d.p1X, d.p1Y}, E2{d.p2X, d.p2Y};
            const Point2 u = d.dimType == 1 ? geom::unitOrZero({E2.x - E1.x, E2.y - E1.y})
                                            : Point2{std::cos(d.angle), std::sin(d.angle)};
            auto project = [&](Point2 p) {
                const double t = (p.x - D.x) * u.x + (p.y - D.y) * u.y;
                return Point2{D.x + t * u.x, D.y + t * u.y};
            };
            const Point2 A = project(E1), B = project(E2);
            addSegmentPiece(out, E1.x, E1.y, A.x, A.y, true, 0.0);
            addSegmentPiece(out, E2.x, E2.y, B.x, B.y, true, 0.0);
            addSegmentPiece(out, A.x, A.y, B.x, B.y, true, 0.0);
        }
        const double h = std::max(annot::dimVar(drawing, d.dimStyle, d.overrides, "DIMSCALE"_s), 1e-9) *
                         annot::dimVar(drawing, d.dimStyle, d.overrides, "DIMTXT"_s);
        const double w = std::max(h, 1e-9);
        addTextBoxPieces(
            out, {Point2{d.textX - 3 * w, d.textY - h / 2}, Point2{d.textX + 3 * w, d.textY - h / 2},
                  Point2{d.textX + 3 * w, d.textY + h / 2}, Point2{d.textX - 3 * w, d.textY + h / 2}});
    }
    for (Point2 p : defs)
        addSnapPoint(out, p.x, p.y, SnapKind::Node, false);
}

} // namespace

rt::List<Point2> dimensionDefinitionPoints(const core::DimensionData& d) {
    const Point2 D{d.defX, d.defY}, E1{d.p1X, d.p1Y}, E2{d.p2X, d.p2Y}, P15{d.p3X, d.p3Y}, P16{d.p4X, d.p4Y};
    switch (d.dimType) {
    case 2:
        return {E1, E2, P15, D, P16};
    case 3:
        return {P15, E1, E2, D};
    case 4:
    case 5:
        return {D, P15};
    case 6:
        return {D, E1, E2};
    case 7:
        return {E1, E2, P15, P16};
    case 8:
        return {E1, E2, P15};
    default:
        return {E1, E2, D};
    }
}

bool addAnnotationPieces(EntityExtent& out, const core::Drawing& drawing, const Entity& e,
                         BlockPiecesCache& cache, int64_t depth) {
    switch (e.kind()) {
    case EntityKind::DIMENSION:
        addDimension(out, drawing, e, cache, depth);
        return true;
    case EntityKind::LEADER: {
        const rt::List<Entity> parts = annot::leaderGeometry(drawing, e);
        if (!parts.empty()) {
            addNested(out, drawing, parts, cache, depth);
        } else if (const core::LeaderData* l = core::payloadIf<core::LeaderData>(e)) {
            addPolylinePieces(out, l->vertices, false, true);
            for (Point2 p : l->vertices)
                addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
        }
        return true;
    }
    case EntityKind::MULTILEADER: {
        const rt::List<Entity> parts = annot::mleaderGeometry(drawing, e);
        if (!parts.empty()) {
            addNested(out, drawing, parts, cache, depth);
        } else if (const core::MLeaderData* m = core::payloadIf<core::MLeaderData>(e)) {
            for (const rt::List<Point2>& line : m->leaders) {
                addPolylinePieces(out, line, false, true);
                for (Point2 p : line)
                    addSnapPoint(out, p.x, p.y, SnapKind::Endpoint, false);
            }
        }
        return true;
    }
    case EntityKind::TOLERANCE: {
        const core::ToleranceData* t = core::payloadIf<core::ToleranceData>(e);
        if (!t) return true;
        rt::List<Entity> lines;
        for (const Entity& part : annot::toleranceGeometry(drawing, e))
            if (part.kind() == EntityKind::LINE) lines.push(part);
        addNested(out, drawing, lines, cache, depth);
        const rt::List<Point2> frame = annot::toleranceOutline(drawing, *t);
        if (frame.size() == 4) out.regions.push({frame});
        addSnapPoint(out, t->x, t->y, SnapKind::Insertion, false);
        return true;
    }
    default:
        return false;
    }
}

} // namespace zed::query
