// Region display: boundary loops turned into edge entities and drawn through the entity builder.
//
// Stand-in for the region module's boundary segments: the drawing store keeps a region's outline
// as polyline loops with bulges, so every edge here is a line or a circular arc. Elliptical and
// spline edges (and whole circles kept as one edge) come with the region module.
#include "render/regions.hpp"

#include "render/build.hpp"

#include <cmath>

namespace zed::render {

namespace {

constexpr double kTwoPi = 2 * M_PI;

double reduced(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    return r >= kTwoPi ? 0.0 : r;
}

// A region's outline read from a file can be large; its edges are drawn up to this many, so that
// one damaged region cannot make the display build unbounded work.
constexpr int64_t kMaxRegionEdges = 200000;

} // namespace

std::optional<core::EntityPayload> edgePayload(const core::PolylineData& loop, int64_t i) {
    int64_t n = loop.vertices.size();
    if (i < 0 || i >= n || (!loop.closed && i == n - 1)) return std::nullopt;
    geom::Point2 a = loop.vertices[i], b = loop.vertices[(i + 1) % n];
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return std::nullopt;
    if (a.x == b.x && a.y == b.y) return std::nullopt;
    double bulge = i < loop.bulges.size() ? loop.bulges[i] : 0.0;
    if (!std::isfinite(bulge)) return std::nullopt;
    if (std::fabs(bulge) < 1e-9) return core::makePayload(core::LineData{a.x, a.y, b.x, b.y});
    BulgeArc arc = bulgeArc(a.x, a.y, b.x, b.y, bulge);
    if (!std::isfinite(arc.r) || !std::isfinite(arc.cx) || !std::isfinite(arc.cy))
        return core::makePayload(core::LineData{a.x, a.y, b.x, b.y});
    // Arcs run counter-clockwise: a clockwise edge is the same arc from its far end.
    double start = arc.sweep >= 0 ? arc.start : arc.start + arc.sweep;
    double end = arc.sweep >= 0 ? arc.start + arc.sweep : arc.start;
    return core::makePayload(core::ArcData{arc.cx, arc.cy, arc.r, reduced(start), reduced(end)});
}

rt::List<core::Entity> regionEdgeEntities(const core::Entity& region) {
    rt::List<core::Entity> out;
    const core::RegionData* r = core::payloadIf<core::RegionData>(region);
    if (!r) return out;
    for (const core::PolylineData& loop : r->outline)
        for (int64_t i = 0; i < loop.vertices.size() && out.size() < kMaxRegionEdges; ++i)
            if (std::optional<core::EntityPayload> p = edgePayload(loop, i)) {
                core::Entity edge = region;
                edge.payload = *p;
                out.push(edge);
            }
    return out;
}

void regionItems(RenderContext& ctx, const core::Entity& region, const InheritedProps& inherited,
                 bool ignoreLayerState, rt::List<DisplayItem>& out) {
    for (const core::Entity& edge : regionEdgeEntities(region))
        entityItems(ctx, edge, inherited, ignoreLayerState, out);
}

} // namespace zed::render
