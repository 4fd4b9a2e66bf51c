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

CellRange recordRange(const SpatialIndex& index, const EntityExtent& r) {
    return cellRange(index, Box{r.minX, r.minY, r.maxX, r.maxY});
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
        index.extents.set(slot, std::move(record));
    } else {
        slot = index.extents.size();
        index.extents.push(std::move(record));
    }
    index.slotByHandle.set(handle, slot);
    insertIntoGrid(index, slot);
    return slot;
}

void insertIntoGrid(SpatialIndex& index, int64_t slot) {
    const EntityExtent& r = index.extents[slot];
    bool unbounded = r.unbounded;
    if (unbounded) index.alwaysSlots.push(slot);
    if (recordBoxEmpty(r)) return;
    CellRange range = recordRange(index, r);
    if (cellCount(range) > kMaxCellsPerRecord) {
        if (!unbounded) index.largeSlots.push(slot);
        return;
    }
    forEachCell(range, [&](int64_t key) {
        if (auto bucket = index.cellMap.get(key)) {
            index.buckets.update(*bucket, [slot](rt::List<int64_t>& b) { b.push(slot); });
        } else {
            index.cellMap.set(key, index.buckets.size());
            index.buckets.push(rt::List<int64_t>{slot});
        }
    });
}

void removeFromGrid(SpatialIndex& index, int64_t slot) {
    const EntityExtent& r = index.extents[slot];
    if (r.unbounded) dropSlot(index.alwaysSlots, slot);
    if (recordBoxEmpty(r)) return;
    CellRange range = recordRange(index, r);
    if (cellCount(range) > kMaxCellsPerRecord) {
        dropSlot(index.largeSlots, slot);
        return;
    }
    forEachCell(range, [&](int64_t key) {
        if (auto bucket = index.cellMap.get(key))
            index.buckets.update(*bucket, [slot](rt::List<int64_t>& b) { dropSlot(b, slot); });
    });
}

SpatialIndex buildIndex(const core::Drawing& drawing) {
    SpatialIndex index;
    index.cellSize = 1.0;
    index.tableRevision = drawing.tableRevision;
    index.scaleKey = scaleKeyOf(drawing);
    int64_t n = drawing.entities.size();
    rt::List<EntityExtent> records = rt::List<EntityExtent>::withCapacity(n);
    int64_t i = 0;
    for (const core::Entity& e : drawing.entities) {
        EntityExtent r = entityPiecesFull(drawing, e, index.pieceCache);
        r.index = i++;
        records.push(std::move(r));
    }
    index.cellSize = chooseCellSize(records);
    index.orderCount = n;
    index.extents = rt::List<EntityExtent>::withCapacity(n);
    for (const EntityExtent& r : records)
        addExtent(index, r);
    return index;
}

void removeEntityFromIndex(SpatialIndex& index, core::Handle handle) {
    auto slot = index.slotByHandle.get(handle);
    if (!slot) return;
    removeFromGrid(index, *slot);
    index.extents.set(*slot, newEntityExtent());
    index.slotByHandle.remove(handle);
    index.freeSlots.push(*slot);
}

void updateEntityInIndex(SpatialIndex& index, const core::Drawing& drawing, const core::Entity& entity) {
    EntityExtent r = entityPiecesFull(drawing, entity, index.pieceCache);
    if (auto slot = index.slotByHandle.get(entity.handle)) {
        r.index = index.extents[*slot].index;
        removeFromGrid(index, *slot);
        index.extents.set(*slot, std::move(r));
        insertIntoGrid(index, *slot);
        return;
    }
    r.index = index.orderCount;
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
        bool useMap = doc.changedHandles.size() >= 65;
        rt::Map<core::Handle, int64_t> positions;
        if (useMap) positions = core::entityIndexByHandle(drawing);
        // Entities keep their draw-order numbers unless a changed one came, went or moved: every
        // change names its entity, so when each changed entity is still where its number says, no
        // other entity moved either, and the walk over the whole drawing is not needed.
        bool orderKept = true;
        for (core::Handle h : doc.changedHandles) {
            std::optional<int64_t> at = useMap ? positions.get(h) : core::entityIndexOfHandle(drawing, h);
            std::optional<int64_t> slot = index.slotByHandle.get(h);
            if (!at || !slot || index.extents[*slot].index != *at) orderKept = false;
            if (at)
                updateEntityInIndex(index, drawing, drawing.entities[*at]);
            else
                removeEntityFromIndex(index, h);
        }
        if (!orderKept) {
            int64_t t = 0;
            for (const core::Entity& e : drawing.entities) {
                if (auto slot = index.slotByHandle.get(e.handle))
                    if (index.extents[*slot].index != t) index.extents.mut(*slot).index = t;
                ++t;
            }
        }
        index.orderCount = std::max(index.orderCount, drawing.entities.size());
    }
    doc.changedHandles = {};
}

rt::List<int64_t> indexRange(const SpatialIndex& index, double minX, double minY, double maxX, double maxY) {
    rt::List<int64_t> out;
    if (geom::boxIsEmpty(Box{minX, minY, maxX, maxY})) return out;
    CellRange range = cellRange(index, Box{minX, minY, maxX, maxY});
    int64_t cells = cellCount(range);
    if (cells > std::max<int64_t>(4096, index.cellMap.size())) {
        int64_t slot = 0;
        for (const EntityExtent& r : index.extents) {
            bool inUse = r.handle != 0 || !r.pieces.empty();
            if (inUse && (r.unbounded || meets(r, minX, minY, maxX, maxY))) out.push(slot);
            ++slot;
        }
        return out;
    }
    // A slot filed in cells lies in a rectangle of them; the walk meets it first in the rectangle's
    // lowest cell within the range, so it is taken there and skipped in the others.
    auto firstCell = [&](const EntityExtent& r, int64_t x, int64_t y) {
        return std::max(cellCoord(r.minX, index.cellSize), range.cx0) == x &&
               std::max(cellCoord(r.minY, index.cellSize), range.cy0) == y;
    };
    auto filedInWalkedCells = [&](const EntityExtent& r) {
        if (recordBoxEmpty(r)) return false;
        CellRange own = recordRange(index, r);
        if (cellCount(own) > kMaxCellsPerRecord) return false;
        return own.cx1 >= range.cx0 && own.cx0 <= range.cx1 && own.cy1 >= range.cy0 && own.cy0 <= range.cy1;
    };
    for (int64_t x = range.cx0; x <= range.cx1; ++x)
        for (int64_t y = range.cy0; y <= range.cy1; ++y) {
            auto bucket = index.cellMap.get(cellKey(x, y));
            if (!bucket) continue;
            for (int64_t slot : index.buckets[*bucket]) {
                const EntityExtent& r = index.extents[slot];
                if (firstCell(r, x, y) && meets(r, minX, minY, maxX, maxY)) out.push(slot);
            }
        }
    // Large slots are in no cell; unbounded ones may also be filed in cells the walk has seen.
    for (int64_t slot : index.largeSlots)
        if (meets(index.extents[slot], minX, minY, maxX, maxY)) out.push(slot);
    for (int64_t slot : index.alwaysSlots)
        if (!filedInWalkedCells(index.extents[slot])) out.push(slot);
    return out;
}

rt::List<core::Handle> handlesInDrawOrder(const SpatialIndex& index, const rt::List<int64_t>& slots) {
    rt::List<int64_t> sorted =
        slots.sortedBy([&](int64_t a, int64_t b) { return index.extents[a].index < index.extents[b].index; });
    return sorted.map([&](int64_t slot) { return index.extents[slot].handle; });
}

Box visibleExtents(const SpatialIndex& index, const rt::Set<rt::Str>& hiddenLayers) {
    Box box;
    bool any = false;
    for (auto [handle, slot] : index.slotByHandle) {
        const EntityExtent& r = index.extents[slot];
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
