#include "query/index.hpp"

#include "core/drawing.hpp"
#include "geom/basics.hpp"
#include "query/mathx.hpp"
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

template <class R> bool recordBoxEmpty(const R& r) {
    return geom::boxIsEmpty(Box{r.minX, r.minY, r.maxX, r.maxY});
}

template <class R> bool meets(const R& r, double minX, double minY, double maxX, double maxY) {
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

double chooseCellSize(const rt::List<IndexEntry>& records) {
    std::vector<double> sizes, xs, ys;
    for (const IndexEntry& r : records) {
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

Filing filingOf(const SpatialIndex& index, const IndexEntry& r) {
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

// A small query reads one cell at each level, and each read waits on memory: the cells' table
// places, then their buckets, then what the buckets hold are fetched for every level at once, so
// that the waits overlap instead of following one another.
void prefetchOneCellPerLevel(const SpatialIndex& index, const CellRange& range, double minX, double minY,
                             double maxX, double maxY) {
    constexpr int kMost = kCoarseLevels + 1;
    int64_t keys[kMost];
    const CellTable* tables[kMost];
    int n = 0;
    keys[n] = cellKey(range.cx0, range.cy0);
    tables[n++] = &index.cellMap;
    for (int level = 1; level < index.coarseLevelCounts.size() && n < kMost; ++level) {
        if (index.coarseLevelCounts[level] <= 0) continue;
        CellRange walked = levelRange(index, level, minX, minY, maxX, maxY);
        if (cellCount(walked) != 1) continue;
        keys[n] = coarseKey(level, walked.cx0, walked.cy0);
        tables[n++] = &index.coarseCellMap;
    }
    for (int i = 0; i < n; ++i)
        tables[i]->prefetch(keys[i]);
    const int64_t* buckets[kMost];
    for (int i = 0; i < n; ++i)
        buckets[i] = tables[i]->find(keys[i]);
    if (buckets[0]) __builtin_prefetch(&index.buckets.heads[*buckets[0]]);
    for (int i = 1; i < n; ++i)
        if (buckets[i]) __builtin_prefetch(&index.coarseBuckets[*buckets[i]]);
    const rt::ListObject* lists[kMost] = {};
    for (int i = 1; i < n; ++i) {
        lists[i] = buckets[i] ? index.coarseBuckets[*buckets[i]].raw() : nullptr;
        if (lists[i]) __builtin_prefetch(lists[i]);
    }
    if (buckets[0])
        index.buckets.forEach(*buckets[0], [&](int64_t slot) { __builtin_prefetch(&index.extents.entries[slot]); });
    for (int i = 1; i < n; ++i)
        if (lists[i] && lists[i]->buffer) {
            __builtin_prefetch(lists[i]->buffer);
            __builtin_prefetch(lists[i]->buffer + 64);
        }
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

// What the index keeps of a record.
IndexEntry entryOf(const EntityExtent& r) {
    IndexEntry e;
    e.handle = r.handle;
    e.index = r.index;
    e.minX = r.minX;
    e.minY = r.minY;
    e.maxX = r.maxX;
    e.maxY = r.maxY;
    e.layerKey = r.layerKey;
    e.shown = r.shown;
    e.unbounded = r.unbounded;
    e.isHatch = r.isHatch;
    e.sound = extentSound(r);
    e.filed = true;
    return e;
}

// The record an entry stands for when its entity cannot be read: its box and flags, no pieces.
EntityExtent recordOfEntry(const IndexEntry& e) {
    EntityExtent r = newEntityExtent();
    if (!e.filed) return r;
    r.handle = e.handle;
    r.index = e.index;
    r.minX = e.minX;
    r.minY = e.minY;
    r.maxX = e.maxX;
    r.maxY = e.maxY;
    r.layerKey = e.layerKey;
    r.shown = e.shown;
    r.unbounded = e.unbounded;
    r.isHatch = e.isHatch;
    return r;
}

int64_t fileEntry(SpatialIndex& index, IndexEntry entry) {
    int64_t slot;
    core::Handle handle = entry.handle;
    if (!index.freeSlots.empty()) {
        slot = index.freeSlots.pop();
        index.extents.entries.set(slot, std::move(entry));
    } else {
        slot = index.extents.entries.size();
        index.extents.entries.push(std::move(entry));
    }
    index.slotByHandle.set(handle, slot);
    insertIntoGrid(index, slot);
    return slot;
}

} // namespace

EntityExtent ExtentTable::record(rt::Index slot) const {
    const IndexEntry& e = entries[slot];
    if (e.filed && e.handle != 0) {
        if (const core::Entity* entity = source.entities.findHandle(e.handle)) {
            BlockPiecesCache scratch = cache; // shared; copied only if a block is new to it
            EntityExtent r = entityPiecesFull(source, *entity, scratch);
            r.index = e.index;
            return r;
        }
    }
    return recordOfEntry(e);
}

EntityExtent ExtentTable::operator[](rt::Index slot) const {
    EntityExtent r = record(slot);
    if (entries[slot].filed && r.handle != 0 && source.entities.placeKeyOfHandle(r.handle))
        r.index = source.entities.positionOfPlaceKey(r.index);
    return r;
}

// ---- cell tables and bucket stores ----

namespace {

uint64_t cellHash(int64_t key) {
    uint64_t h = static_cast<uint64_t>(key) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 31);
}

} // namespace

const int64_t* CellTable::find(int64_t key) const {
    int64_t places = pairs.size() / 2;
    if (places == 0) return nullptr;
    const int64_t* p = &pairs[0];
    uint64_t mask = static_cast<uint64_t>(places) - 1;
    for (uint64_t i = cellHash(key) & mask;; i = (i + 1) & mask) {
        int64_t k = p[2 * i];
        if (k == 0) return nullptr;
        if (k == key + 1) return p + 2 * i + 1;
    }
}

void CellTable::prefetch(int64_t key) const {
    int64_t places = pairs.size() / 2;
    if (places == 0) return;
    uint64_t mask = static_cast<uint64_t>(places) - 1;
    __builtin_prefetch(&pairs[0] + 2 * (cellHash(key) & mask));
}

void CellTable::set(int64_t key, int64_t bucket) {
    int64_t places = pairs.size() / 2;
    // Kept at most three quarters full, so that a miss ends after a few places.
    if ((count + 1) * 4 > places * 3) {
        int64_t grown = places == 0 ? 16 : places * 2;
        rt::List<int64_t> fresh = rt::List<int64_t>::withCapacity(grown * 2);
        for (int64_t i = 0; i < grown * 2; ++i)
            fresh.push(0);
        uint64_t mask = static_cast<uint64_t>(grown) - 1;
        for (int64_t i = 0; i < places; ++i) {
            int64_t k = pairs[2 * i];
            if (k == 0) continue;
            uint64_t at = cellHash(k - 1) & mask;
            while (fresh[static_cast<int64_t>(2 * at)] != 0)
                at = (at + 1) & mask;
            fresh.set(static_cast<int64_t>(2 * at), k);
            fresh.set(static_cast<int64_t>(2 * at + 1), pairs[2 * i + 1]);
        }
        pairs = std::move(fresh);
        places = grown;
    }
    uint64_t mask = static_cast<uint64_t>(places) - 1;
    for (uint64_t i = cellHash(key) & mask;; i = (i + 1) & mask) {
        int64_t k = pairs[static_cast<int64_t>(2 * i)];
        if (k == key + 1) {
            pairs.set(static_cast<int64_t>(2 * i + 1), bucket);
            return;
        }
        if (k == 0) {
            pairs.set(static_cast<int64_t>(2 * i), key + 1);
            pairs.set(static_cast<int64_t>(2 * i + 1), bucket);
            ++count;
            return;
        }
    }
}

int64_t BucketStore::add(int64_t slot) {
    BucketBlock b;
    b.s0 = static_cast<int32_t>(slot);
    b.count = 1;
    heads.push(b);
    return heads.size() - 1;
}

void BucketStore::push(int64_t bucket, int64_t slot) {
    // The first block with room; a full last block gets a new one chained after it.
    BucketBlock* b = &heads.mut(bucket);
    while (b->count == 4) {
        if (b->next < 0) {
            b->next = static_cast<int32_t>(overflow.size());
            BucketBlock fresh;
            fresh.s0 = static_cast<int32_t>(slot);
            fresh.count = 1;
            overflow.push(fresh);
            return;
        }
        b = &overflow.mut(b->next);
    }
    b->put(b->count, static_cast<int32_t>(slot));
    b->count += 1;
}

void BucketStore::remove(int64_t bucket, int64_t slot) {
    // The slot's place takes the bucket's last slot, so blocks stay filled front to back.
    BucketBlock* found = nullptr;
    int32_t foundAt = -1;
    BucketBlock* last = &heads.mut(bucket);
    for (BucketBlock* b = last;;) {
        for (int32_t i = 0; i < b->count && !found; ++i)
            if (b->at(i) == slot) {
                found = b;
                foundAt = i;
            }
        if (b->count > 0) last = b;
        if (b->next < 0 || b->count < 4) break;
        b = &overflow.mut(b->next);
    }
    if (!found) return;
    found->put(foundAt, last->at(last->count - 1));
    last->count -= 1;
}

namespace {

rt::List<BucketBlock> fitted(const rt::List<BucketBlock>& blocks) {
    rt::List<BucketBlock> out = rt::List<BucketBlock>::withCapacity(blocks.size());
    for (const BucketBlock& b : blocks)
        out.push(b);
    return out;
}

} // namespace

void BucketStore::fit() {
    heads = fitted(heads);
    overflow = fitted(overflow);
}

rt::List<int64_t> BucketStore::slots(int64_t bucket) const {
    rt::List<int64_t> out;
    forEach(bucket, [&](int64_t slot) { out.push(slot); });
    return out;
}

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
    return fileEntry(index, entryOf(record));
}

void insertIntoGrid(SpatialIndex& index, int64_t slot) {
    const IndexEntry& r = index.extents.entry(slot);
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
                if (const int64_t* bucket = index.cellMap.find(cellKey(x, y)))
                    index.buckets.push(*bucket, slot);
                else
                    index.cellMap.set(cellKey(x, y), index.buckets.add(slot));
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
    const IndexEntry& r = index.extents.entry(slot);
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
                if (const int64_t* bucket = index.cellMap.find(cellKey(x, y))) index.buckets.remove(*bucket, slot);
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
    rt::List<IndexEntry> entries = rt::List<IndexEntry>::withCapacity(n);
    drawing.entities.forEachWithPlaceKey([&](int64_t key, const core::Entity& e) {
        EntityExtent r = entityPiecesFull(drawing, e, index.pieceCache);
        r.index = key;
        entries.push(entryOf(r));
    });
    index.cellSize = chooseCellSize(entries);
    index.orderCount = n;
    index.extents.source = drawing;
    index.extents.cache = index.pieceCache;
    index.orderEpoch = drawing.entities.placeKeyEpoch();
    index.extents.entries = rt::List<IndexEntry>::withCapacity(n);
    for (const IndexEntry& e : entries)
        fileEntry(index, e);
    index.buckets.fit();
    return index;
}

void removeEntityFromIndex(SpatialIndex& index, core::Handle handle) {
    auto slot = index.slotByHandle.get(handle);
    if (!slot) return;
    removeFromGrid(index, *slot);
    index.extents.entries.set(*slot, IndexEntry{});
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
            if (index.extents.entry(*slot).index != key) index.extents.entries.mut(*slot).index = key;
    });
}

} // namespace

namespace {

// Files the entity's record again (or for the first time); the caller points the records at the drawing.
void fileEntity(SpatialIndex& index, const core::Drawing& drawing, const core::Entity& entity) {
    EntityExtent r = entityPiecesFull(drawing, entity, index.pieceCache);
    r.index = orderKeyOf(drawing, entity.handle);
    if (auto slot = index.slotByHandle.get(entity.handle)) {
        removeFromGrid(index, *slot);
        index.extents.entries.set(*slot, entryOf(r));
        insertIntoGrid(index, *slot);
        return;
    }
    index.orderCount = rt::addChecked(index.orderCount, 1);
    fileEntry(index, entryOf(r));
}

// Records are read back from the drawing their entries were made from.
void followDrawing(SpatialIndex& index, const core::Drawing& drawing) {
    index.extents.source = drawing;
    index.extents.cache = index.pieceCache;
}

} // namespace

void updateEntityInIndex(SpatialIndex& index, const core::Drawing& drawing, const core::Entity& entity) {
    fileEntity(index, drawing, entity);
    followDrawing(index, drawing);
}

bool indexIsStale(const SpatialIndex& index, const core::Drawing& drawing) {
    return index.tableRevision != drawing.tableRevision || index.scaleKey != scaleKeyOf(drawing);
}

void refreshIndexEntities(SpatialIndex& index, const core::Drawing& drawing, const rt::List<core::Handle>& changed) {
    if (changed.empty()) return;
    // Records file their entity's place key as its draw order, so only the changed entities are
    // touched: one that came, went or moved brings its new key, and no other key changes. Only
    // when the list gave out its keys afresh are all records keyed again.
    for (core::Handle h : changed) {
        if (const core::Entity* e = drawing.entities.findHandle(h))
            fileEntity(index, drawing, *e);
        else
            removeEntityFromIndex(index, h);
    }
    if (index.orderEpoch != drawing.entities.placeKeyEpoch()) {
        rekeyAll(index, drawing);
        index.orderEpoch = drawing.entities.placeKeyEpoch();
    }
    followDrawing(index, drawing);
    index.orderCount = std::max(index.orderCount, drawing.entities.size());
}

void refreshIndex(rt::Lens<DocumentState> document) {
    DocumentState& doc = document();
    const core::Drawing& drawing = doc.drawing;
    SpatialIndex& index = doc.spatialIndex;
    if (indexIsStale(index, drawing)) {
        index = buildIndex(drawing);
    } else {
        if (doc.changedHandles.empty()) return;
        rt::List<core::Handle> changed;
        for (core::Handle h : doc.changedHandles) changed.push(h);
        refreshIndexEntities(index, drawing, changed);
    }
    doc.changedHandles = {};
}

rt::List<int64_t> indexRange(const SpatialIndex& index, double minX, double minY, double maxX, double maxY) {
    rt::List<int64_t> out;
    if (geom::boxIsEmpty(Box{minX, minY, maxX, maxY})) return out;
    CellRange range = cellRange(index, Box{minX, minY, maxX, maxY});
    int64_t cells = cellCount(range);
    const rt::List<IndexEntry>& records = index.extents.entries;
    if (cells > std::max<int64_t>(4096, index.cellMap.size())) {
        int64_t slot = 0;
        for (const IndexEntry& r : records) {
            if (r.filed && (r.unbounded || meets(r, minX, minY, maxX, maxY))) out.push(slot);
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
    if (cells == 1) prefetchOneCellPerLevel(index, range, minX, minY, maxX, maxY);
    for (int64_t x = range.cx0; x <= range.cx1; ++x)
        for (int64_t y = range.cy0; y <= range.cy1; ++y) {
            const int64_t* bucket = index.cellMap.find(cellKey(x, y));
            if (!bucket) continue;
            index.buckets.forEach(*bucket, [&](int64_t slot) {
                const IndexEntry& r = records[slot];
                if ((x != range.cx0 && cellCoord(r.minX, index.cellSize) != x) ||
                    (y != range.cy0 && cellCoord(r.minY, index.cellSize) != y))
                    return;
                if (r.unbounded || meets(r, minX, minY, maxX, maxY)) taken.push(slot);
            });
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
        const IndexEntry& r = records[slot];
        if (r.unbounded || meets(r, minX, minY, maxX, maxY)) taken.push(slot);
    }
    // Unbounded records are returned once: here unless the walk met them in their cells.
    for (int64_t slot : index.alwaysSlots) {
        const IndexEntry& r = records[slot];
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
    const rt::List<IndexEntry>& records = index.extents.entries;
    rt::List<int64_t> sorted =
        slots.sortedBy([&](int64_t a, int64_t b) { return records[a].index < records[b].index; });
    return sorted.map([&](int64_t slot) { return records[slot].handle; });
}

Box visibleExtents(const SpatialIndex& index, const rt::Set<rt::Str>& hiddenLayers) {
    Box box;
    bool any = false;
    for (int64_t slot = 0; slot < index.extents.size(); ++slot) {
        const IndexEntry& r = index.extents.entry(slot);
        if (!r.filed || index.slotByHandle.getOr(r.handle, -1) != slot) continue;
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
