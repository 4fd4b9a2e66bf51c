// The extent record of one entity (its primitive pieces, outlines, filled regions, snap points and
// bounding box) and the grid spatial index built from those records.
//
// Types only: this header includes nothing but the value layer and other types headers.
#pragma once

#include "core/drawing_types.hpp"
#include "rt/pmap.hpp"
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

// What the index keeps of each entity's extent record: what queries, selecting everything and the
// visible extents read. The pieces, outlines, regions and snaps are worked out again from the entity
// when a record is read, so the index holds a few dozen bytes per entity instead of every piece.
struct IndexEntry {
    int64_t handle = 0;
    int64_t index = 0; // the entity's draw-order key: its place key in the list
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    rt::Str layerKey = "0"_s;
    bool shown = true;
    bool unbounded = false;
    bool isHatch = false;
    bool sound = true;  // box and pieces are finite numbers
    bool filed = false; // the slot holds a record (a freed slot does not)
    bool operator==(const IndexEntry&) const = default;
};

// The extent records of an index by slot, with the drawing they were worked out from. An entry's
// `index` holds its entity's place key in the drawing's list: keys ascend with draw order and stay
// put when other entities come or go, so a deletion renumbers nothing. Reading a record by slot works
// its pieces out again from that drawing and gives its draw-order position in `index`, found from
// the key in one descent of the list. A record filed without its drawing reads back as its entry.
struct ExtentTable {
    rt::List<IndexEntry> entries;
    core::Drawing source;
    BlockPiecesCache cache;

    int64_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    const IndexEntry& entry(rt::Index slot) const { return entries[slot]; }
    // The whole record; its `index` is the draw-order key, which sorts as the positions do.
    EntityExtent record(rt::Index slot) const;
    // The whole record with its draw-order position.
    EntityExtent operator[](rt::Index slot) const;

    class iterator {
    public:
        using value_type = EntityExtent;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const ExtentTable* table, int64_t at) : table_(table), at_(at) {}
        EntityExtent operator*() const { return table_->record(at_); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        const ExtentTable* table_ = nullptr;
        int64_t at_ = 0;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }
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

// The cells of a grid: cell key to bucket number, in one open-addressed table of (key + 1, bucket)
// pairs (0 marks a free place), so a look-up reads one or two neighbouring words. Cells are never
// removed: a cell whose bucket empties keeps its number.
struct CellTable {
    rt::List<int64_t> pairs;
    int64_t count = 0;

    int64_t size() const { return count; }
    bool empty() const { return count == 0; }
    // The bucket number of the cell, or null; valid until the table next changes.
    const int64_t* find(int64_t key) const;
    std::optional<int64_t> get(int64_t key) const {
        if (const int64_t* b = find(key)) return *b;
        return std::nullopt;
    }
    void set(int64_t key, int64_t bucket);
    // Starts fetching the place where the cell's look-up begins.
    void prefetch(int64_t key) const;
    bool operator==(const CellTable&) const = default;
};

// Up to four slots of a bucket, and the next block of the same bucket (-1 for none). A bucket's
// blocks fill front to back.
struct BucketBlock {
    int32_t s0 = 0;
    int32_t s1 = 0;
    int32_t s2 = 0;
    int32_t s3 = 0;
    int32_t count = 0;
    int32_t next = -1;
    int32_t at(int32_t i) const { return i == 0 ? s0 : i == 1 ? s1 : i == 2 ? s2 : s3; }
    void put(int32_t i, int32_t v) { (i == 0 ? s0 : i == 1 ? s1 : i == 2 ? s2 : s3) = v; }
    bool operator==(const BucketBlock&) const = default;
};

// The buckets of a grid, each the slots whose boxes meet one cell: a first block per bucket and
// further blocks for full ones, 24 bytes per block instead of a list object per cell.
struct BucketStore {
    rt::List<BucketBlock> heads;    // bucket b's first block
    rt::List<BucketBlock> overflow; // further blocks, chained from the first

    int64_t size() const { return heads.size(); }
    bool empty() const { return heads.empty(); }
    // A new bucket holding one slot; returns its number.
    int64_t add(int64_t slot);
    void push(int64_t bucket, int64_t slot);
    void remove(int64_t bucket, int64_t slot);
    // f(slot) for every slot of the bucket.
    template <class F> void forEach(int64_t bucket, F&& f) const {
        const BucketBlock* b = &heads[bucket];
        for (;;) {
            for (int32_t i = 0; i < b->count; ++i)
                f(static_cast<int64_t>(b->at(i)));
            if (b->next < 0 || b->count < 4) return;
            b = &overflow[b->next];
        }
    }
    // The bucket's slots as a list.
    rt::List<int64_t> slots(int64_t bucket) const;
    // Gives back the room the lists grew beyond their blocks (after a build).
    void fit();

    class iterator {
    public:
        using value_type = rt::List<int64_t>;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const BucketStore* store, int64_t at) : store_(store), at_(at) {}
        rt::List<int64_t> operator*() const { return store_->slots(at_); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

    private:
        const BucketStore* store_ = nullptr;
        int64_t at_ = 0;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }
    bool operator==(const BucketStore&) const = default;
};

// A uniform grid over the extents of the entities of the current space. Boxes that would cover more
// than 256 of its cells go to coarser grids, each 4 times coarser than the one before, the first in
// which they cover at most 64 cells; only boxes too large for the coarsest are kept in a list that
// every query reads.
struct SpatialIndex {
    ExtentTable extents;                    // one slot per indexed entity; slots never move
    rt::PMap<int64_t, int64_t> slotByHandle; // handle to slot
    CellTable cellMap;                       // cell key to bucket number
    BucketStore buckets;                     // per occupied cell, the slots whose boxes meet it
    rt::List<int64_t> alwaysSlots;          // unbounded entities: every range query returns them
    rt::Set<int64_t> largeSlots;            // boxes covering more than 256 cells
    CellTable coarseCellMap;                     // coarse level and cell key to bucket number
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
