// Selection through the spatial index: by point (nearest first), window, crossing, fence, polygon
// and all. Everything works on the extent records of the index, never on the entities; results are
// handles. Entities with damaged geometry (numbers that are not numbers, or of absurd size) are
// never selected.
//
//     cmd::LayerFlagSets flags = cmd::collectLayerFlags(drawing);
//     rt::List<core::Handle> hit = query::pickAtPoint(index, 10, 5, 0.25, flags, false);
//     rt::List<core::Handle> inside = query::pickByWindow(index, 0, 0, 100, 50, flags, false);
#pragma once

#include "cmd/layer_flags.hpp"
#include "core/basic_types.hpp"
#include "query/types.hpp"

namespace zed::query {

// ---- primitives ---------------------------------------------------------------------------------

// The bounding box of a piece (rays and construction lines reach 1e7), grown by its half width.
Box pieceBounds(const EntityPiece& piece);
// Line pieces from point to point, and back to the first when closed; none for fewer than 2 points.
rt::List<EntityPiece> polygonEdges(const rt::List<Point2>& points, bool closed);
// Whether the piece meets any of the edges (touching counts).
bool pieceCrossesEdges(const EntityPiece& piece, const rt::List<EntityPiece>& edges);
// One past the last piece of chunk j (runs of 64 pieces when the extent has chunk boxes).
int64_t chunkEnd(const EntityExtent& extent, int64_t j);
// The number of chunks of an extent's pieces.
int64_t chunkCount(const EntityExtent& extent);
// Shown, on a layer neither off nor frozen, not locked unless allowed, and of sound geometry.
bool isSelectable(const EntityExtent& extent, const cmd::LayerFlagSets& flags, bool allowLocked);
// The distance from (x, y) to the entity: 0 inside a filled outline, at most half the tolerance
// inside a hatched area, 1e300 for an entity without pieces. limit only prunes the search.
double distanceToEntity(const EntityExtent& extent, double x, double y, double tolerance, double limit);

// ---- selection ----------------------------------------------------------------------------------

// Every selectable entity within the tolerance of the point, nearest first; ties (within a
// millionth of the tolerance) go to the entity drawn last.
rt::List<core::Handle> pickAtPoint(const SpatialIndex& index, double x, double y, double tolerance,
                                   const cmd::LayerFlagSets& flags, bool allowLocked);
// Entities wholly inside the rectangle (closed comparisons), in draw order.
rt::List<core::Handle> pickByWindow(const SpatialIndex& index, double x1, double y1, double x2, double y2,
                                    const cmd::LayerFlagSets& flags, bool allowLocked);
// Entities inside, touching or crossing the rectangle, in draw order.
rt::List<core::Handle> pickCrossing(const SpatialIndex& index, double x1, double y1, double x2, double y2,
                                    const cmd::LayerFlagSets& flags, bool allowLocked);
// Entities crossed or touched by the open polyline through the points.
rt::List<core::Handle> pickByFence(const SpatialIndex& index, const rt::List<Point2>& points,
                                   const cmd::LayerFlagSets& flags, bool allowLocked);
// Window polygon (crossing false) or crossing polygon (crossing true).
rt::List<core::Handle> pickByPolygon(const SpatialIndex& index, const rt::List<Point2>& points, bool crossing,
                                     const cmd::LayerFlagSets& flags, bool allowLocked);
rt::List<core::Handle> pickAll(const SpatialIndex& index, const cmd::LayerFlagSets& flags, bool allowLocked);

// A copy of the entity's extent record, or none for a handle that is not indexed.
std::optional<EntityExtent> lookupExtent(const SpatialIndex& index, core::Handle handle);

} // namespace zed::query
