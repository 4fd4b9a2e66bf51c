// The pieces of a REGION: every boundary edge becomes the line or arc it stands for, so a region
// picks and snaps exactly like its boundary.
//
//     query::regionPieces(extent, drawing, core::payloadOf<core::RegionData>(e).outline, cache, depth);
#pragma once

#include "core/drawing_types.hpp"
#include "geom/types.hpp"
#include "query/types.hpp"

namespace zed::query {

// The entity one edge of a boundary loop stands for: a LINE, or an ARC for a bulged edge.
core::Entity regionEdgeEntity(const geom::PathSegment& edge);
// Adds the pieces and snap points of every edge of every loop.
void regionPieces(EntityExtent& out, const core::Drawing& drawing, const rt::List<core::PolylineData>& loops,
                  BlockPiecesCache& cache, int64_t depth);

} // namespace zed::query
