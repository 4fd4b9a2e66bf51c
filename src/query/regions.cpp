#include "query/regions.hpp"
#include "query/mathx.hpp"
#include "query/pieces.hpp"
#include "query/viewport.hpp"

#include <cmath>

namespace zed::query {

using namespace core;

Entity regionEdgeEntity(Point2 a, Point2 b, double bulge) {
    // Stand-in for the regions module's edge conversion: a region here keeps its boundary as bulged
    // loops, so an edge is a line or a circular arc; elliptical and spline edges come with that
    // module.
    Entity e;
    double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
    if (!(std::fabs(bulge) > 1e-12) || !(chord > 0) || !std::isfinite(bulge)) {
        setPayload(e, LineData{a.x, a.y, b.x, b.y});
        return e;
    }
    double r = chord * (bulge * bulge + 1) / (4 * std::fabs(bulge));
    double k = (1 - bulge * bulge) / (4 * bulge);
    double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
    // The arc runs counter-clockwise: from a to b for a positive bulge, from b to a otherwise.
    Point2 s = bulge > 0 ? a : b, t = bulge > 0 ? b : a;
    ArcData arc{cx, cy, r, norm2pi(std::atan2(s.y - cy, s.x - cx)), norm2pi(std::atan2(t.y - cy, t.x - cx))};
    setPayload(e, arc);
    return e;
}

void regionPieces(EntityExtent& out, const Drawing& drawing, const rt::List<PolylineData>& loops,
                  BlockPiecesCache& cache, int64_t depth) {
    if (depth >= kMaxPieceDepth) return;
    for (const PolylineData& loop : loops) {
        int64_t n = loop.vertices.size();
        if (n < 2) continue;
        for (int64_t i = 0; i < n; ++i) {
            // Region loops are closed: the last edge runs back to the first vertex.
            Point2 a = loop.vertices[i], b = loop.vertices[(i + 1) % n];
            if (i == n - 1 && a == b) continue;
            double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
            addEntityPieces(out, drawing, regionEdgeEntity(a, b, bulge), cache, depth + 1);
        }
    }
}

} // namespace zed::query
