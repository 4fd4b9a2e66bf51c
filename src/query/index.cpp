#include "query/index.hpp"

#include "core/drawing.hpp"
#include "geom/basics.hpp"
#include "query/pieces.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::query {

namespace {

constexpr int64_t kMaxCellsPerRecord = 256;
// Coarse grids: level k has cells 4^k times the base cell, and a box goes to the first level where it
// covers at most 64 cells. Steps of 4 keep a coarse cell close to the size of the boxes filed in it,
// so a query tests few boxes beyond those it returns; eleven levels reach past the coordinates the
// base grid can place. Boxes larger still (huge or infinite coordinates) are listed apart.
constexpr int kCoarseLevels = 11;
constexpr double kLevelFactor = 4.0;
constexpr int64_t kMaxCoarseCellsPerRecord = 64;

bool recordBoxEmpty(const EntityExtent& r) {
    return geom::boxIsEmpty(Box{r.minX, r.minY, r.maxX, r.maxY});
}

bool meets(const EntityExtent& r, double minX, double minY, double maxX, double maxY) {
    return r.maxX >= minX && r.minX <= maxX && r.maxY >= minY && r.minY <= maxY;
}

bool tame(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e99;
}

// The number of cells of a range; ranges whose ends cross hold none.
int64_t cellCount(const CellRange& r) {
    if (r.cx1 < r.cx0 || r.cy1 < r.cy0) return 0;
    return (r.cx1 - r.cx0 + 1) * (r.cy1 - r.cy0 + 1);
}

rt::Str scaleKeyOf(const core::Drawing& drawing) {
    return drawing.header.annoAllVisible ? "all"_s : drawing.header.annoScale.lowercased();
}

double chooseCellSize(const rt::List<EntityExtent>& records) {
    std::vector<double> sizes, xs, ys;
    for (const EntityExtent& r : records) {
        if (r.unbounded || recordBoxEmpty(r)) continue;
        sizes.push_back(std::max(r.maxX - r.minX, r.maxY - r.minY));
        if (tame(r.minX) && tame(r.minY) && tame(r.maxX) && tame(r.maxY)) {
            xs.push_back((r.minX + r.maxX) / 2);
            ys.push_back((r.minY + r.maxY) / 2);
        }
    }
    if (sizes.empty()) return 1.0;
    std::sort(sizes.begin(), sizes.end());
    double median = sizes[sizes.size() / 2];
    double spread = 0.0;
    int64_t n = static_cast<int64_t>(xs.size());
    if (n > 0) {
        // The outer 2 % of centres on each axis are left out, so a few far-away entities do not
        // make the cells huge.
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
        int64_t lo = n / 50, hi = n - 1 - n / 50;
        spread = std::max(xs[hi] - xs[lo], ys[hi] - ys[lo]);
    }
    double c =
        std::max({spread / 4096.0, spread / (8.0 * std::sqrt(static_cast<double>(std::max<int64_t>(n, 1)))),
                  2.0 * median});
    if (spread > 0) c = std::min(c, spread);
    if (c > 0 && std::isfinite(c)) return c;
    if (spread > 0 && std::isfinite(spread)) return spread;
    return 1.0;
}

template <class Visit> void forEachCell(const CellRange& r, Visit&& visit) {
    for (int64_t x = r.cx0; x <= r.cx1; ++x)
        for (int64_t y = r.cy0; y <= r.cy1; ++y)
            visit(cellKey(x, y));
}

void dropSlot(rt::List<int64_t>& list, int64_t slot) {
    if (list.contains(slot)) list = list.filter([slot](int64_t s) { return s != slot; });
}

double levelCellSize(const SpatialIndex& index, int level) {
    double size = index.cellSize;
    for (int k = 0; k < level; ++k)
        size *= kLevelFactor;
    return size;
}

CellRange levelRange(const SpatialIndex& index, int level, double minX, double minY, double maxX, double maxY) {
    double size = levelCellSize(index, level);
    return CellRange{cellCoord(minX, size), cellCoord(minY, size), cellCoord(maxX, size), cellCoord(maxY, size)};
}

// Where a record is filed: nowhere (an empty box), in the base grid (level 0), in a coarse grid
// (levels 1 to kCoarseLevels), or in the list of huge boxes (level kCoarseLevels + 1).
struct Filing {
    int level = -1;
    CellRange range;
};
constexpr int kHugeLevel = kCoarseLevels + 1;

Filing filingOf(const SpatialIndex& index, const EntityExtent& r) {
    if (recordBoxEmpty(r)) return {};
    for (int level = 0; level <= kCoarseLevels; ++level) {
        CellRange range = levelRange(index, level, r.minX, r.minY, r.maxX, r.maxY);
        if (cellCount(range) <= (level == 0 ? kMaxCellsPerRecord : kMaxCoarseCellsPerRecord))
            return Filing{level, range};
    }
    return Filing{kHugeLevel, {}};
}

// The key of a coarse cell: the level above the 44 bits of the cell key.
int64_t coarseKey(int level, int64_t cx, int64_t cy) {
    return (static_cast<int64_t>(level) << 44) | cellKey(cx, cy);
}

// The slots a query gathers: the first few on the stack, so that most queries allocate only their
// result.
struct Gathered {
    int64_t local[96];
    std::vector<int64_t> more;
    size_t n = 0;
    void push(int64_t slot) {
        if (n < std::size(local))
            local[n] = slot;
        else
            more.push_back(slot);
        ++n;
    }
    rt::List<int64_t> toList() const {
        rt::List<int64_t> out = rt::List<int64_t>::withCapacity(static_cast<int64_t>(n));
        for (size_t i = 0; i < n && i < std::size(local); ++i)
            out.push(local[i]);
        for (int64_t slot : more)
            out.push(slot);
        return out;
    }
};

} // namespace

int64_t cellCoord(double value, double cellSize) {
    double q = std::floor(value / cellSize);
    // Clamped as a real first, so that huge and infinite values never overflow the integer.
    if (std::isnan(q)) return 0;
    if (q < -static_cast<double>(kCellLimit)) return -kCellLimit;
    if (q > static_cast<double>(kCellLimit)) return kCellLimit;
    return static_cast<int64_t>(q);
}

int64_t cellKey(int64_t cx, int64_t cy) {
    return (cx + 1048576) * (int64_t(1) << 22) + (cy + 1048576);
}

CellRange cellRange(const SpatialIndex& index, const Box& box) {
    return CellRange{cellCoord(box.minX, index.cellSize), cellCoord(box.minY, index.cellSize),
                     cellCoord(box.maxX, index.cellSize), cellCoord(box.maxY, index.cellSize)};
}

int64_t addExtent(SpatialIndex& index, EntityExtent record) {
    int64_t slot;
    core::Handle handle = record.handle;
    if (!index.freeSlots.empty()) {
        slot = index.freeSlots.pop();
        index.extents.records.set(slot, std::move(record));
    } else {
        slot = index.extents.records.size();
        index.extents.records.push(std::move(record));
    }
    index.slotByHandle.set(handle, slot);
    insertIntoGrid(index, slot);
    return slot;
}

void insertIntoGrid(SpatialIndex& index, int64_t slot) {
    const EntityExtent& r = index.extents.stored(slot);
    if (r.unbounded) index.alwaysSlots.push(slot);
    Filing f = filingOf(index, r);
    if (f.level < 0) return;
    if (f.level > 0) index.largeSlots.insert(slot);
    if (f.level == kHugeLevel) {
        index.hugeSlots.push(slot);
        return;
    }
    if (f.level > 0) {
        while (index.coarseLevelCounts.size() <= f.level)
            index.coarseLevelCounts.push(0);
        index.coarseLevelCounts.set(f.level, index.coarseLevelCounts[f.level] + 1);
    }
    for (int64_t x = f.range.cx0; x <= f.range.cx1; ++x)
        for (int64_t y = f.range.cy0; y <= f.range.cy1; ++y) {
            if (f.level == 0) {
                if (const int64_t* bucket = index.cellMap.find(cellKey(x, y))) {
                    index.buckets.update(*bucket, [slot](rt::List<int64_t>& b) { b.push(slot); });
                } else {
                    index.cellMap.set(cellKey(x, y), index.buckets.size());
                    index.buckets.push(rt::List<int64_t>{slot});
                }
                continue;
            }
            CellEntry entry{slot, r.minX, r.minY, r.maxX, r.maxY, r.unbounded};
            int64_t key = coarseKey(f.level, x, y);
            if (const int64_t* bucket = index.coarseCellMap.find(key)) {
                index.coarseBuckets.update(*bucket, [&](rt::List<CellEntry>& b) { b.push(entry); });
            } else {
                index.coarseCellMap.set(key, index.coarseBuckets.size());
                index.coarseBuckets.push(rt::List<CellEntry>{entry});
            }
        }
}

void removeFromGrid(SpatialIndex& index, int64_t slot) {
    const EntityExtent& r = index.extents.stored(slot);
    if (r.unbounded) dropSlot(index.alwaysSlots, slot);
    Filing f = filingOf(index, r);
    if (f.level < 0) return;
    if (f.level > 0) index.largeSlots.remove(slot);
    if (f.level == kHugeLevel) {
        dropSlot(index.hugeSlots, slot);
        return;
    }
    if (f.level > 0 && f.level < index.coarseLevelCounts.size())
        index.coarseLevelCounts.set(f.level, index.coarseLevelCounts[f.level] - 1);
    for (int64_t x = f.range.cx0; x <= f.range.cx1; ++x)
        for (int64_t y = f.range.cy0; y <= f.range.cy1; ++y) {
            if (f.level == 0) {
                if (const int64_t* bucket = index.cellMap.find(cellKey(x, y)))
                    index.buckets.update(*bucket, [slot](rt::List<int64_t>& b) { dropSlot(b, slot); });
                continue;
            }
            if (const int64_t* bucket = index.coarseCellMap.find(coarseKey(f.level, x, y)))
                index.coarseBuckets.update(*bucket, [slot](rt::List<CellEntry>& b) {
                    b = b.filter([slot](const CellEntry& c) { return c.slot != slot; });
                });
        }
}

SpatialIndex buildIndex(const core::Drawing& drawing) {
    SpatialIndex index;
    index.cellSize = 1.0;
    index.tableRevision = drawing.tableRevision;
    index.scaleKey = scaleKeyOf(drawing);
    int64_t n = drawing.entities.size();
    rt::List<EntityExtent> records = rt::List<EntityExtent>::withCapacity(n);
    drawing.entities.forEachWithPlaceKey([&](int64_t key, const core::Entity& e) {
        EntityExtent r = entityPiecesFull(drawing, e, index.pieceCache);
        r.index = key;
        records.push(std::move(r));
    });
    index.cellSize = chooseCellSize(records);
    index.orderCount = n;
    index.extents.order = drawing.entities;
    index.orderEpoch = drawing.entities.placeKeyEpoch();
    index.extents.records = rt::List<EntityExtent>::withCapacity(n);
    for (const EntityExtent& r : records)
        addExtent(index, r);
    return index;
}

void removeEntityFromIndex(SpatialIndex& index, core::Handle handle) {
    auto slot = index.slotByHandle.get(handle);
    if (!slot) return;
    removeFromGrid(index, *slot);
    index.extents.records.set(*slot, newEntityExtent());
    index.slotByHandle.remove(handle);
    index.freeSlots.push(*slot);
}

namespace {

// The draw-order key of an entity of the drawing: its place key, or for one the list does not hold,
// a key after every entity.
int64_t orderKeyOf(const core::Drawing& drawing, core::Handle handle) {
    if (auto key = drawing.entities.placeKeyOfHandle(handle)) return *key;
    return drawing.entities.placeKeyEnd();
}

// Gives every record the key its entity has now, after the list gave out its keys afresh.
void rekeyAll(SpatialIndex& index, const core::Drawing& drawing) {
    drawing.entities.forEachWithPlaceKey([&](int64_t key, const core::Entity& e) {
        if (auto slot = index.slotByHandle.get(e.handle))
            if (index.extents.stored(*slot).index != key) index.extents.records.mut(*slot).index = key;
    });
}

} // namespace

void updateEntityInIndex(SpatialIndex& index, const core::Drawing& drawing, const core::Entity& entity) {
    EntityExtent r = entityPiecesFull(drawing, entity, index.pieceCache);
    r.index = orderKeyOf(drawing, entity.handle);
    if (index.extents.order.placeKeyEpoch() != drawing.entities.placeKeyEpoch() ||
        index.extents.order.empty())
        index.extents.order = drawing.entities;
    if (auto slot = index.slotByHandle.get(entity.handle)) {
        removeFromGrid(index, *slot);
        index.extents.records.set(*slot, std::move(r));
        insertIntoGrid(index, *slot);
        return;
    }
    index.orderCount = rt::addChecked(index.orderCount, 1);
    addExtent(index, std::move(r));
}

void refreshIndex(rt::Lens<DocumentState> document) {
    DocumentState& doc = document();
    const core::Drawing& drawing = doc.drawing;
    SpatialIndex& index = doc.spatialIndex;
    if (index.tableRevision != drawing.tableRevision || index.scaleKey != scaleKeyOf(drawing)) {
        index = buildIndex(drawing);
    } else {
        if (doc.changedHandles.empty()) return;
        // Records file their entity's place key as its draw order, so only the changed entities are
        // touched: one that came, went or moved brings its new key, and no other key changes. Only
        // when the list gave out its keys afresh are all records keyed again.
        for (core::Handle h : doc.changedHandles) {
            if (const core::Entity* e = drawing.entities.findHandle(h))
                updateEntityInIndex(index, drawing, *e);
            else
                removeEntityFromIndex(index, h);
        }
        if (index.orderEpoch != drawing.entities.placeKeyEpoch()) {
            rekeyAll(index, drawing);
            index.orderEpoch = drawing.entities.placeKeyEpoch();
        }
        index.extents.order = drawing.entities;
        index.orderCount = std::max(index.orderCount, drawing.entities.size());
    }
    doc.changedHandles = {};
}

rt::List<int64_t> indexRange(const SpatialIndex& index, double minX, double minY, double maxX, double maxY) {
    rt::List<int64_t> out;
    if (geom::boxIsEmpty(Box{minX, minY, maxX, maxY})) return out;
    CellRange range = cellRange(index, Box{minX, minY, maxX, maxY});
    int64_t cells = cellCount(range);
    const rt::List<EntityExtent>& records = index.extents.records;
    if (cells > std::max<int64_t>(4096, index.cellMap.size())) {
        int64_t slot = 0;
        for (const EntityExtent& r : records) {
            bool inUse = r.handle != 0 || !r.pieces.empty();
            if (inUse && (r.unbounded || meets(r, minX, minY, maxX, maxY))) out.push(slot);
            ++slot;
        }
        return out;
    }
    // Each level's cells are walked over the query's range at that level. A slot filed in cells lies
    // in a rectangle of them; the walk meets it first in the rectangle's lowest cell within the range,
    // so it is taken there and skipped in the others (a slot met in the range's first column or row
    // is in its lowest cell there, so only the others need its cell worked out). An unbounded record
    // met in its cells is taken whether or not its box meets the query (it meets every query). The
    // slots are gathered first and the result made once, at its size.
    Gathered taken;
    for (int64_t x = range.cx0; x <= range.cx1; ++x)
        for (int64_t y = range.cy0; y <= range.cy1; ++y) {
            const int64_t* bucket = index.cellMap.find(cellKey(x, y));
            if (!bucket) continue;
            for (int64_t slot : index.buckets[*bucket]) {
                const EntityExtent& r = records[slot];
                if ((x != range.cx0 && cellCoord(r.minX, index.cellSize) != x) ||
                    (y != range.cy0 && cellCoord(r.minY, index.cellSize) != y))
                    continue;
                if (r.unbounded || meets(r, minX, minY, maxX, maxY)) taken.push(slot);
            }
        }
    // Only the coarse levels that hold boxes are walked.
    for (int level = 1; level < index.coarseLevelCounts.size(); ++level) {
        if (index.coarseLevelCounts[level] <= 0) continue;
        double size = levelCellSize(index, level);
        CellRange walked = levelRange(index, level, minX, minY, maxX, maxY);
        for (int64_t x = walked.cx0; x <= walked.cx1; ++x)
            for (int64_t y = walked.cy0; y <= walked.cy1; ++y) {
                const int64_t* bucket = index.coarseCellMap.find(coarseKey(level, x, y));
                if (!bucket) continue;
                bool firstCellOnly = x == walked.cx0 && y == walked.cy0;
                for (const CellEntry& c : index.coarseBuckets[*bucket]) {
                    bool take = ((c.maxX >= minX) & (c.minX <= maxX) & (c.maxY >= minY) & (c.minY <= maxY)) |
                                c.unbounded;
                    if (!firstCellOnly && take)
                        take = (x == walked.cx0 || cellCoord(c.minX, size) == x) &&
                               (y == walked.cy0 || cellCoord(c.minY, size) == y);
                    if (take) taken.push(c.slot);
                }
            }
    }
    for (int64_t slot : index.hugeSlots) {
        const EntityExtent& r = records[slot];
        if (r.unbounded || meets(r, minX, minY, maxX, maxY)) taken.push(slot);
    }
    // Unbounded records are returned once: here unless the walk met them in their cells.
    for (int64_t slot : index.alwaysSlots) {
        const EntityExtent& r = records[slot];
        Filing f = filingOf(index, r);
        bool walked = false;
        if (f.level >= 0 && f.level <= kCoarseLevels) {
            CellRange q = levelRange(index, f.level, minX, minY, maxX, maxY);
            walked = f.range.cx1 >= q.cx0 && f.range.cx0 <= q.cx1 && f.range.cy1 >= q.cy0 && f.range.cy0 <= q.cy1;
        } else if (f.level == kHugeLevel) {
            walked = true;
        }
        if (!walked) taken.push(slot);
    }
    return taken.toList();
}

rt::List<core::Handle> handlesInDrawOrder(const SpatialIndex& index, const rt::List<int64_t>& slots) {
    const rt::List<EntityExtent>& records = index.extents.records;
    rt::List<int64_t> sorted =
        slots.sortedBy([&](int64_t a, int64_t b) { return records[a].index < records[b].index; });
    return sorted.map([&](int64_t slot) { return records[slot].handle; });
}

Box visibleExtents(const SpatialIndex& index, const rt::Set<rt::Str>& hiddenLayers) {
    Box box;
    bool any = false;
    for (auto [handle, slot] : index.slotByHandle) {
        const EntityExtent& r = index.extents.stored(slot);
        if (!r.shown || r.unbounded || hiddenLayers.contains(r.layerKey)) continue;
        if (!tame(r.minX) || !tame(r.minY) || !tame(r.maxX) || !tame(r.maxY) || recordBoxEmpty(r)) continue;
        if (!any) {
            box = Box{r.minX, r.minY, r.maxX, r.maxY};
            any = true;
            continue;
        }
        box.minX = std::min(box.minX, r.minX);
        box.minY = std::min(box.minY, r.minY);
        box.maxX = std::max(box.maxX, r.maxX);
        box.maxY = std::max(box.maxY, r.maxY);
    }
    return box;
}

} // namespace zed::query
