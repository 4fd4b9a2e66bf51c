// The extent record of one entity (its primitive pieces, outlines, filled regions, snap points and
// bounding box) and the grid spatial index built from those records.
//
// Types only: this header includes nothing but the value layer and other types headers.
#pragma once

#include "core/entity_list.hpp"
#include "geom/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>

namespace zed::query {

using namespace rt::literals;

using geom::Box;
using geom::Point2;

// What an EntityPiece is.
enum class PieceKind : int64_t {
    Segment = 0,          // (x, y) to (x2, y2)
    Arc = 1,              // centre (x, y), radius, start angle, sweep
    Ray = 2,              // base (x, y), unit direction (x2, y2)
    ConstructionLine = 3, // base (x, y), unit direction (x2, y2)
    Point = 4,            // (x, y)
    EllipticalArc = 5,    // centre (x, y), major (x2, y2), minor (x3, y3), start parameter, sweep
};

// One primitive piece of an entity's geometry. A field a kind does not use is 0.
struct EntityPiece {
    PieceKind kind = PieceKind::Segment;
    double x = 0.0;
    double y = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double x3 = 0.0;
    double y3 = 0.0;
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0; // arcs: in (0, 2 pi]
    double halfWidth = 0.0;
    bool geometry = true; // false for the edges of a text box
    bool operator==(const EntityPiece&) const = default;
};

// Object-snap kinds, in the order of the drafting settings' snap switches.
enum class SnapKind : int32_t {
    Endpoint = 0,
    Midpoint = 1,
    Center = 2,
    GeometricCenter = 3,
    Node = 4,
    Quadrant = 5,
    Intersection = 6,
    ApparentIntersection = 7,
    Extension = 8,
    Insertion = 9,
    Perpendicular = 10,
    Tangent = 11,
    Nearest = 12,
    Parallel = 13,
};

struct SnapPoint {
    double x = 0.0;
    double y = 0.0;
    SnapKind kind = SnapKind::Endpoint;
    bool geoCenter = false;
    bool operator==(const SnapPoint&) const = default;
};

// The extent record of one entity. A fresh record has the empty box and layer key "0".
struct EntityExtent {
    int64_t handle = 0;
    int64_t index = 0; // draw order: the entity's position in the list it was indexed from
    rt::Str layerKey = "0"_s;
    bool shown = true;
    bool unbounded = false; // a ray or construction line is among the pieces
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    rt::List<EntityPiece> pieces;
    rt::List<rt::List<Point2>> outlines;          // closed text boxes
    rt::List<rt::List<rt::List<Point2>>> regions; // filled areas: each a list of loops
    rt::List<SnapPoint> snaps;
    rt::List<SnapPoint> centerSnaps;
    rt::List<Box> pieceChunkBoxes; // one per run of 64 pieces when there are more than 64
    rt::List<Box> snapChunkBoxes;  // one per run of 64 snaps when there are more than 64
    bool isHatch = false;
    rt::Str kindName;
    bool operator==(const EntityExtent&) const = default;
};

// What a pass over the drawing works out once instead of once per entity: block definitions
// decomposed (by lower-cased block name) and the lower-cased key of each layer or block name as
// written.
struct BlockPiecesCache {
    rt::Map<rt::Str, EntityExtent> blocks;
    rt::Map<rt::Str, rt::Str> keys;
    bool operator==(const BlockPiecesCache&) const = default;
};

// The extent records of an index by slot, with the entity list the index follows. A stored record's
// `index` holds its entity's place key in that list: keys ascend with draw order and stay put when
// other entities come or go, so a deletion renumbers nothing. Reading a record by slot gives its
// draw-order position in `index`, found from the key in one descent of the list.
struct ExtentTable {
    rt::List<EntityExtent> records;
    core::EntityList order;

    int64_t size() const { return records.size(); }
    bool empty() const { return records.empty(); }
    // The record with its draw-order position; a record filed without a list keeps its own number.
    EntityExtent operator[](rt::Index slot) const {
        EntityExtent r = records[slot];
        if (!order.empty() && r.handle != 0) r.index = order.positionOfPlaceKey(r.index);
        return r;
    }
    // The record as stored: `index` is its draw-order key, which sorts as the positions do.
    const EntityExtent& stored(rt::Index slot) const { return records[slot]; }
    auto begin() const { return records.begin(); }
    auto end() const { return records.end(); }
    bool operator==(const ExtentTable&) const = default;
};

// One box filed in a coarse cell, with its slot: a query tests the boxes of a coarse cell, which
// hold many large entities, without reading their records.
struct CellEntry {
    int64_t slot = 0;
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    bool unbounded = false;
    bool operator==(const CellEntry&) const = default;
};

// A uniform grid over the extents of the entities of the current space. Boxes that would cover more
// than 256 of its cells go to coarser grids, each 4 times coarser than the one before, the first in
// which they cover at most 64 cells; only boxes too large for the coarsest are kept in a list that
// every query reads.
struct SpatialIndex {
    ExtentTable extents;                    // one slot per indexed entity; slots never move
    rt::Map<int64_t, int64_t> slotByHandle; // handle to slot
    rt::Map<int64_t, int64_t> cellMap;      // cell key to bucket number
    rt::List<rt::List<int64_t>> buckets;    // per occupied cell, the slots whose boxes meet it
    rt::List<int64_t> alwaysSlots;          // unbounded entities: every range query returns them
    rt::Set<int64_t> largeSlots;            // boxes covering more than 256 cells
    rt::Map<int64_t, int64_t> coarseCellMap;   // coarse level and cell key to bucket number
    rt::List<rt::List<CellEntry>> coarseBuckets; // per occupied coarse cell, the boxes filed there
    rt::List<int64_t> coarseLevelCounts;         // boxes filed at each coarse level (from level 1)
    rt::List<int64_t> hugeSlots;               // boxes too large even for the coarsest grid
    rt::List<int64_t> freeSlots;               // reused last in, first out
    double cellSize = 1.0;
    int64_t orderCount = 0;
    int64_t orderEpoch = 0; // the place-key epoch of the list the stored keys come from
    int64_t tableRevision = 0;
    rt::Str scaleKey;
    BlockPiecesCache pieceCache;
    bool operator==(const SpatialIndex&) const = default;
};

} // namespace zed::query
