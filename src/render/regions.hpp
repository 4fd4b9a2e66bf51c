// The display of a REGION: each edge of each boundary loop becomes an ordinary curve entity (a line
// or an arc) that carries the region's own display properties, and is drawn as that entity.
//
//     rt::List<core::Entity> edges = render::regionEdgeEntities(regionEntity);
//     // a square loop gives four LINE entities on the region's layer, in loop order
#pragma once

#include "render/display_types.hpp"

#include <optional>

namespace zed::render {

// The curve of edge i of a boundary loop (the segment from vertex i to the next): a LINE for a
// straight segment, an ARC for a curved one; none for a segment that is not finite or has no length.
std::optional<core::EntityPayload> edgePayload(const core::PolylineData& loop, int64_t i);
// Copies of the region entity, one per edge, loop by loop, each with its edge's kind and payload.
rt::List<core::Entity> regionEdgeEntities(const core::Entity& region);
// Appends the items of a region's edges, built with the region's own inherited properties.
void regionItems(RenderContext& ctx, const core::Entity& region, const InheritedProps& inherited,
                 bool ignoreLayerState, rt::List<DisplayItem>& out);

} // namespace zed::render
