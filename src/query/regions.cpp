#include "query/regions.hpp"
#include "geom/path.hpp"
#include "query/mathx.hpp"
#include "query/pieces.hpp"

namespace zed::query {

using namespace core;

Entity regionEdgeEntity(const geom::PathSegment& edge) {
    // Stand-in for the regions module's edge conversion: a region here keeps its boundary as bulged
    // loops, so an edge is a line or a circular arc; elliptical and spline edges come with that
    // module.
    Entity e;
    if (edge.kind != geom::SegmentKind::Arc) {
        setPayload(e, LineData{edge.start.x, edge.start.y, edge.end.x, edge.end.y});
        return e;
    }
    // Arcs run counter-clockwise: a clockwise edge is the same arc from its other end.
    double a = edge.paramStart, b = edge.paramStart + edge.paramSpan;
    if (edge.paramSpan < 0) std::swap(a, b);
    setPayload(e, ArcData{edge.center.x, edge.center.y, edge.radius, norm2pi(a), norm2pi(b)});
    return e;
}

void regionPieces(EntityExtent& out, const Drawing& drawing, const rt::List<PolylineData>& loops,
                  BlockPiecesCache& cache, int64_t depth) {
    for (const PolylineData& loop : loops)
        for (const geom::PathSegment& edge :
             geom::polylinePath(loop.vertices, loop.bulges, true, 0.0, {}).segments)
            addEntityPieces(out, drawing, regionEdgeEntity(edge), cache, depth + 1);
}

} // namespace zed::query
