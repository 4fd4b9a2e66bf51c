// Pieces of the annotation kinds: dimensions, leaders, multileaders and feature control frames are
// decomposed through the entities that draw them, one nesting level deeper, with plain fallbacks
// when they cannot be drawn. Definition points of dimensions become node snaps.
//
//     if (query::addAnnotationPieces(out, drawing, entity, cache, depth)) return;   // handled
#pragma once

#include "core/drawing_types.hpp"
#include "query/types.hpp"

namespace zed::query {

// Appends the pieces of a DIMENSION, LEADER, MULTILEADER or TOLERANCE; false for other kinds.
bool addAnnotationPieces(EntityExtent& out, const core::Drawing& drawing, const core::Entity& entity,
                         BlockPiecesCache& cache, int64_t depth);

// A dimension's definition points by subtype, in the order listing and snapping use.
rt::List<Point2> dimensionDefinitionPoints(const core::DimensionData& dim);

} // namespace zed::query
