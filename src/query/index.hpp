// The grid spatial index over the extents of the entities of the current space, how it follows the
// document's changes, and the queries that picking, snapping, selection and zoom ask of it.
//
//     query::SpatialIndex ix = query::buildIndex(drawing);
//     rt::List<int64_t> slots = query::indexRange(ix, 0, 0, 100, 50);      // records meeting the box
//     rt::List<core::Handle> hits = query::handlesInDrawOrder(ix, slots);  // first drawn first
//     query::refreshIndex(documentLens);     // after a committed change: update or rebuild
#pragma once

#include "query/document_types.hpp"

namespace zed::query {

// A cell coordinate range: the cells of (minX, minY) to those of (maxX, maxY), both inclusive.
struct CellRange {
    int64_t cx0 = 0;
    int64_t cy0 = 0;
    int64_t cx1 = 0;
    int64_t cy1 = 0;
    bool operator==(const CellRange&) const = default;
};

// Cell coordinates stay within -kCellLimit..kCellLimit, whatever the value (NaN gives 0).
inline constexpr int64_t kCellLimit = 1048575;

// The cell coordinate of a value.
int64_t cellCoord(double value, double cellSize);
// The unique positive key of cell (cx, cy).
int64_t cellKey(int64_t cx, int64_t cy);
CellRange cellRange(const SpatialIndex& index, const Box& box);

// A new index of the drawing's current entity list.
SpatialIndex buildIndex(const core::Drawing& drawing);
// Brings the open document's index up to date: rebuilt when the tables or the annotation-scale key
// changed, otherwise updated entity by entity from the changed handles, which are then cleared.
void refreshIndex(rt::Lens<DocumentState> document);
// True when the index no longer fits the drawing's tables or annotation-scale key and must be
// built again.
bool indexIsStale(const SpatialIndex& index, const core::Drawing& drawing);
// Files the changed entities again (or drops those that are gone), in proportion to the change.
void refreshIndexEntities(SpatialIndex& index, const core::Drawing& drawing, const rt::List<core::Handle>& changed);

// Stores a record in a free slot (the last freed first) or a new one, files it, returns the slot.
int64_t addExtent(SpatialIndex& index, EntityExtent record);
void insertIntoGrid(SpatialIndex& index, int64_t slot);
void removeFromGrid(SpatialIndex& index, int64_t slot);
// Recomputes one entity's record and files it again (a new entity goes to the end of draw order).
void updateEntityInIndex(SpatialIndex& index, const core::Drawing& drawing, const core::Entity& entity);
// Drops one entity; its slot is blanked and freed.
void removeEntityFromIndex(SpatialIndex& index, core::Handle handle);

// The slots whose records meet the box (touching counts), plus every unbounded entity's slot.
rt::List<int64_t> indexRange(const SpatialIndex& index, double minX, double minY, double maxX, double maxY);
// The handles of the slots, first drawn first.
rt::List<core::Handle> handlesInDrawOrder(const SpatialIndex& index, const rt::List<int64_t>& slots);
// The union of the boxes of the shown, bounded entities on layers not hidden (lower-case names).
Box visibleExtents(const SpatialIndex& index, const rt::Set<rt::Str>& hiddenLayers);

} // namespace zed::query
