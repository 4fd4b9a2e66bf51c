#include "cmd/document.hpp"
#include "core/drawing.hpp"
#include "query/index.hpp"
#include "query/pieces.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cmath>
#include <limits>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

Entity line(double x0, double y0, double x1, double y1) {
    Entity e;
    setPayload(e, LineData{x0, y0, x1, y1});
    return e;
}

Entity circle(double cx, double cy, double r) {
    Entity e;
    setPayload(e, CircleData{cx, cy, r});
    return e;
}

Entity ray(EntityKind kind, double x, double y) {
    Entity e;
    setPayload(e, kind, RayData{x, y, 1, 1});
    return e;
}

Entity box(double x0, double y0, double x1, double y1) {
    Entity e;
    PolylineData p;
    p.vertices = {Point2{x0, y0}, Point2{x1, y0}, Point2{x1, y1}, Point2{x0, y1}};
    p.closed = true;
    setPayload(e, p);
    return e;
}

rt::List<Handle> hits(const SpatialIndex& ix, double x0, double y0, double x1, double y1) {
    return handlesInDrawOrder(ix, indexRange(ix, x0, y0, x1, y1));
}

int64_t bucketsHolding(const SpatialIndex& ix, int64_t slot) {
    int64_t n = 0;
    for (const rt::List<int64_t>& b : ix.buckets)
        if (b.contains(slot)) ++n;
    return n;
}

struct Doc {
    Boxed<DocumentState> state{DocumentState{emptyDrawing()}};
    rt::Lens<DocumentState> lens = cmd::documentLens(state);
    DocumentState& operator()() { return lens(); }
};

} // namespace

TEST(Grid, CellCoordinatesNeverOverflow) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value, cellSize;
        int64_t cell;
    } cases[] = {{0.5, 1, 0},
                 {-0.5, 1, -1},
                 {25, 10, 2},
                 {1e30, 1, kCellLimit},
                 {-1e30, 1, -kCellLimit},
                 {kInf, 1, kCellLimit},
                 {-kInf, 1, -kCellLimit},
                 {NAN, 1, 0},
                 {5, 1e-300, kCellLimit},
                 {1048575.5, 1, 1048575},
                 {1048576.5, 1, 1048575}};
    for (const Case& c : cases)
        EXPECT_EQ(cellCoord(c.value, c.cellSize), c.cell) << c.value;
    EXPECT_EQ(cellKey(0, 0), 1048576 * (int64_t(1) << 22) + 1048576);
    EXPECT_EQ(cellKey(-kCellLimit, -kCellLimit), (int64_t(1) << 22) + 1);
    EXPECT_NE(cellKey(1, 2), cellKey(2, 1));
}

TEST(Grid, HugeAndNaNBoxesAreFiledWithoutFault) {
    Drawing d = emptyDrawing();
    addEntity(d, line(-1e300, -1e300, 1e300, 1e300));
    addEntity(d, line(NAN, 0, 1, 1));
    addEntity(d, line(0, 0, 1, 1));
    SpatialIndex ix = buildIndex(d);
    EXPECT_TRUE(ix.largeSlots.contains(0));
    EXPECT_EQ(hits(ix, 0.5, 0.5, 0.5, 0.5), (rt::List<Handle>{256, 258}));
}

TEST(Grid, CellSizeFollowsTheDrawing) {
    struct Case {
        const char* what;
        std::vector<Entity> entities;
        double cellSize;
    } cases[] = {
        {"no entities", {}, 1.0},
        {"only rays", {ray(EntityKind::RAY, 0, 0), ray(EntityKind::XLINE, 5, 5)}, 1.0},
        {"two circles", {circle(0, 0, 5), circle(1000, 0, 5)}, 1000.0 / (8 * std::sqrt(2.0))},
        {"one line", {line(0, 0, 5, 0)}, 10.0},
    };
    for (const Case& c : cases) {
        Drawing d = emptyDrawing();
        for (const Entity& e : c.entities)
            addEntity(d, e);
        SpatialIndex ix = buildIndex(d);
        EXPECT_NEAR(ix.cellSize, c.cellSize, 1e-9) << c.what;
    }
    Drawing d = emptyDrawing();
    addEntity(d, ray(EntityKind::RAY, 0, 0));
    addEntity(d, ray(EntityKind::XLINE, 5, 5));
    EXPECT_EQ(buildIndex(d).alwaysSlots, (rt::List<int64_t>{0, 1}));
}

TEST(Grid, LargeBoxesGoToTheSideList) {
    Drawing d = emptyDrawing();
    addEntity(d, line(0, 0, 1, 1));
    addEntity(d, box(0.5, 0.5, 31.5, 31.5));
    addEntity(d, box(0.5, 0.5, 31.5, 33.5));
    // File the records at cell size 2 by hand so that the cell counts are exact.
    SpatialIndex grid;
    grid.cellSize = 2.0;
    BlockPiecesCache cache;
    for (const Entity& e : d.entities)
        addExtent(grid, entityPiecesFull(d, e, cache));
    EXPECT_EQ(bucketsHolding(grid, 1), 256); // 16 x 16 cells
    EXPECT_FALSE(grid.largeSlots.contains(1));
    EXPECT_EQ(bucketsHolding(grid, 2), 0); // 16 x 17 cells
    EXPECT_TRUE(grid.largeSlots.contains(2));
    EXPECT_EQ(grid.cellMap.size(), grid.buckets.size());
}

TEST(Queries, PointRaysEmptyBoxesAndDuplicates) {
    Drawing d = emptyDrawing();
    Handle a = addEntity(d, line(0, 0, 100, 0)); // spans many cells
    Handle b = addEntity(d, circle(50, 0, 2));
    Handle r = addEntity(d, ray(EntityKind::RAY, -500, -500));
    Handle c = addEntity(d, line(0, 10, 1, 11));
    SpatialIndex ix = buildIndex(d);
    EXPECT_EQ(hits(ix, 50, 0, 50, 0), (rt::List<Handle>{a, b, r})); // a point query
    EXPECT_EQ(hits(ix, 60, 0, 60, 0), (rt::List<Handle>{a, r}));
    EXPECT_EQ(hits(ix, 48, -2, 52, 2), (rt::List<Handle>{a, b, r}));        // touching counts
    EXPECT_EQ(hits(ix, 1e6, 1e6, 1e6 + 1, 1e6 + 1), (rt::List<Handle>{r})); // far away: only the ray
    EXPECT_TRUE(hits(ix, 5, 5, 4, 6).empty());                              // an empty box gives nothing
    EXPECT_EQ(hits(ix, -10, -10, 200, 20), (rt::List<Handle>{a, b, r, c})); // each once
}

TEST(Queries, ScanAndCellWalkAgree) {
    Drawing d = emptyDrawing();
    for (int i = 0; i < 50; ++i)
        addEntity(d, line(i, i, i + 0.5, i + 0.5));
    addEntity(d, ray(EntityKind::XLINE, 3, 3));
    SpatialIndex ix = buildIndex(d);
    ASSERT_LT(ix.cellSize, 2.0);
    // A window so large it holds more cells than max(4096, occupied cells): the records are scanned.
    rt::List<int64_t> scanned = indexRange(ix, -1e4, -1e4, 1e4, 1e4);
    for (int64_t i = 1; i < scanned.size(); ++i)
        EXPECT_LT(scanned[i - 1], scanned[i]);
    rt::List<int64_t> walked = indexRange(ix, -1, -1, 60, 60);
    EXPECT_EQ(scanned.size(), 51);
    EXPECT_EQ(handlesInDrawOrder(ix, scanned), handlesInDrawOrder(ix, walked));

    // A deleted entity's blank slot is never returned by a scan.
    removeEntityFromIndex(ix, 256);
    rt::List<int64_t> after = indexRange(ix, -1e4, -1e4, 1e4, 1e4);
    EXPECT_EQ(after.size(), 50);
    EXPECT_FALSE(after.contains(0));
}

TEST(Queries, DrawOrderPutsTheFirstDrawnFirst) {
    Drawing d = emptyDrawing();
    addEntity(d, box(0, 0, 10, 10));
    addEntity(d, box(2, 2, 8, 8));
    addEntity(d, box(-100, -100, 100, 100));
    SpatialIndex ix = buildIndex(d);
    EXPECT_EQ(hits(ix, 5, 5, 5, 5), (rt::List<Handle>{256, 257, 258}));
    EXPECT_EQ(handlesInDrawOrder(ix, {2, 0, 1}), (rt::List<Handle>{256, 257, 258}));
}

TEST(Queries, VisibleExtents) {
    Drawing d = emptyDrawing();
    addEntity(d, line(0, 0, 10, 5));
    Entity hidden = line(-50, -50, -40, -40);
    hidden.layer = "Hidden"_s;
    addEntity(d, hidden);
    Entity invisible = line(100, 100, 200, 200);
    invisible.visible = false;
    addEntity(d, invisible);
    addEntity(d, ray(EntityKind::RAY, 1000, 1000));
    addEntity(d, line(0, 0, 1e99, 1));
    Entity annotative = line(0, 0, 0, 300);
    annotative.annotative = true;
    annotative.annoScales = {"1:50"_s};
    addEntity(d, annotative);
    d.header.annoAllVisible = false;
    SpatialIndex ix = buildIndex(d);
    EXPECT_EQ(visibleExtents(ix, {"hidden"_s}), (Box{0, 0, 10, 5}));
    EXPECT_EQ(visibleExtents(ix, {}), (Box{-50, -50, 10, 5}));
    EXPECT_EQ(visibleExtents(SpatialIndex{}, {}), Box{});
}

TEST(Refresh, FollowsChangedHandles) {
    Doc doc;
    Handle a = addEntity(doc().drawing, line(0, 0, 1, 1));
    Handle b = addEntity(doc().drawing, line(5, 5, 6, 6));
    refreshIndex(doc.lens); // first refresh builds
    EXPECT_EQ(doc().spatialIndex.extents.size(), 2);

    // Delete a, add c: c reuses a's slot and the renumbering gives it its list position.
    deleteEntities(doc().drawing, {a});
    Handle c = addEntity(doc().drawing, line(20, 20, 21, 21));
    doc().changedHandles = {a, c};
    refreshIndex(doc.lens);
    const SpatialIndex& ix = doc().spatialIndex;
    EXPECT_EQ(ix.extents.size(), 2);
    EXPECT_EQ(ix.slotByHandle.get(c), 0);
    EXPECT_EQ(ix.extents[0].index, 1);
    EXPECT_EQ(ix.extents[1].index, 0);
    EXPECT_TRUE(doc().changedHandles.empty());
    EXPECT_EQ(hits(ix, -10, -10, 30, 30), (rt::List<Handle>{b, c}));
    EXPECT_TRUE(hits(ix, 0, 0, 1, 1).empty());

    // A changed handle never indexed but present is added; one gone is removed.
    Entity moved = doc().drawing.entities[0];
    setPayload(moved, LineData{40, 40, 41, 41});
    replaceEntity(doc().drawing, moved);
    doc().changedHandles = {b, 4242};
    refreshIndex(doc.lens);
    EXPECT_EQ(hits(doc().spatialIndex, 39, 39, 42, 42), (rt::List<Handle>{b}));
    EXPECT_TRUE(hits(doc().spatialIndex, 5, 5, 6, 6).empty());
}

TEST(Refresh, ManyChangedHandlesUseThePositionMap) {
    Doc doc;
    for (int i = 0; i < 100; ++i)
        addEntity(doc().drawing, line(i, 0, i + 0.5, 0.5));
    refreshIndex(doc.lens);
    for (int64_t i = 0; i < 100; ++i) {
        Entity e = doc().drawing.entities[i];
        setPayload(e, LineData{static_cast<double>(i), 100, i + 0.5, 100.5});
        replaceEntity(doc().drawing, e);
        doc().changedHandles.insert(e.handle);
    }
    refreshIndex(doc.lens);
    EXPECT_EQ(indexRange(doc().spatialIndex, -1, 99, 200, 101).size(), 100);
    EXPECT_TRUE(indexRange(doc().spatialIndex, -1, -1, 200, 1).empty());
}

// Draw order follows the entity list whether the change kept every entity in place (an edit) or
// moved one (brought to the front by removing and inserting it), so both refresh paths agree.
TEST(Refresh, DrawOrderFollowsTheListAfterEditsAndMoves) {
    Doc doc;
    std::vector<Handle> hs;
    for (int i = 0; i < 5; ++i)
        hs.push_back(addEntity(doc().drawing, line(0, 0, 10, 10)));
    refreshIndex(doc.lens);
    auto order = [&] { return hits(doc().spatialIndex, 4, 4, 6, 6); };
    EXPECT_EQ(order(), (rt::List<Handle>{hs[0], hs[1], hs[2], hs[3], hs[4]}));

    Entity edited = doc().drawing.entities[2];
    edited.thickness = 2.0;
    replaceEntity(doc().drawing, edited);
    doc().changedHandles = {hs[2]};
    refreshIndex(doc.lens);
    EXPECT_EQ(order(), (rt::List<Handle>{hs[0], hs[1], hs[2], hs[3], hs[4]}));

    Entity last = doc().drawing.entities.removeAt(4);
    doc().drawing.entities.insert(0, last);
    doc().changedHandles = {hs[4]};
    refreshIndex(doc.lens);
    EXPECT_EQ(order(), (rt::List<Handle>{hs[4], hs[0], hs[1], hs[2], hs[3]}));
    for (int64_t t = 0; t < 5; ++t) {
        auto slot = doc().spatialIndex.slotByHandle.get(doc().drawing.entities[t].handle);
        ASSERT_TRUE(slot);
        EXPECT_EQ(doc().spatialIndex.extents[*slot].index, t);
    }
}

TEST(Refresh, TableChangesRebuildTheWholeIndex) {
    Doc doc;
    addEntity(doc().drawing, line(0, 0, 1, 1));
    refreshIndex(doc.lens);
    // A change the index was not told about shows only after a rebuild.
    Entity e = doc().drawing.entities[0];
    setPayload(e, LineData{50, 50, 51, 51});
    replaceEntity(doc().drawing, e);
    refreshIndex(doc.lens);
    EXPECT_TRUE(hits(doc().spatialIndex, 49, 49, 52, 52).empty());
    bumpRevisions(doc().drawing);
    refreshIndex(doc.lens);
    EXPECT_EQ(hits(doc().spatialIndex, 49, 49, 52, 52).size(), 1);
    EXPECT_EQ(doc().spatialIndex.tableRevision, doc().drawing.tableRevision);

    // So does a change of the annotation-scale key.
    doc().drawing.header.annoAllVisible = false;
    doc().drawing.header.annoScale = "1:50"_s;
    refreshIndex(doc.lens);
    EXPECT_EQ(doc().spatialIndex.scaleKey, "1:50"_s);
}

TEST(Queries, AReferenceWithARayIsAlwaysFoundAndFoundOnce) {
    Drawing d = emptyDrawing();
    Block b;
    b.name = "Mark"_s;
    b.entities = {ray(EntityKind::RAY, 0, 0), line(0, 0, 4, 0)};
    d.blocks.push(b);
    Entity ref;
    InsertData ins;
    ins.blockName = "Mark"_s;
    ins.x = 100;
    ins.y = 100;
    setPayload(ref, ins);
    Handle h = addEntity(d, ref);
    addEntity(d, line(0, 0, 1, 1));
    SpatialIndex ix = buildIndex(d);
    const EntityExtent& x = ix.extents[0];
    EXPECT_TRUE(x.unbounded);
    EXPECT_EQ(x.minX, 100); // the box covers the line only
    EXPECT_EQ(x.maxX, 104);
    EXPECT_TRUE(ix.alwaysSlots.contains(0));
    EXPECT_GT(bucketsHolding(ix, 0), 0);
    EXPECT_EQ(hits(ix, 101, 99, 102, 101), (rt::List<Handle>{h})); // met in its cells, once
    EXPECT_EQ(hits(ix, 101, 50, 102, 51), (rt::List<Handle>{h}));  // not met: still returned
    EXPECT_EQ(hits(ix, -1, -1, 2, 2), (rt::List<Handle>{h, 257}));
}

// Every query agrees with a check of every entity's box, whichever grid level an entity is filed
// in: short lines in the base grid, long ones in the coarse grids, huge ones in the side list; and it
// keeps agreeing after deletions, moves to the front and edits that change an entity's level.
TEST(Queries, EveryLevelAgreesWithACheckOfEveryBox) {
    Doc doc;
    std::vector<Handle> hs;
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 400; ++i) {
        double x = next() * 1000, y = next() * 1000;
        double len = i % 25 == 0 ? 300 + next() * 600 : 1 + next() * 5; // 4 % long
        hs.push_back(addEntity(doc().drawing, line(x, y, x + len, y + len * (next() - 0.5))));
    }
    hs.push_back(addEntity(doc().drawing, line(-1e200, 5, 1e200, 6))); // too large for any grid
    refreshIndex(doc.lens);
    EXPECT_FALSE(doc().spatialIndex.coarseCellMap.empty());
    EXPECT_EQ(doc().spatialIndex.hugeSlots.size(), 1);

    auto expectAgree = [&](const char* when) {
        const SpatialIndex& ix = doc().spatialIndex;
        for (int q = 0; q < 60; ++q) {
            double x = next() * 1100 - 50, y = next() * 1100 - 50, w = q % 3 == 0 ? 0 : next() * 80;
            rt::List<Handle> want;
            for (const Entity& e : doc().drawing.entities) {
                const LineData& l = payloadOf<LineData>(e);
                double x0 = std::min(l.startX, l.endX), x1 = std::max(l.startX, l.endX);
                double y0 = std::min(l.startY, l.endY), y1 = std::max(l.startY, l.endY);
                if (x1 >= x && x0 <= x + w && y1 >= y && y0 <= y + w) want.push(e.handle);
            }
            ASSERT_EQ(hits(ix, x, y, x + w, y + w), want) << when << " query " << q;
        }
    };
    expectAgree("built");

    // Delete every seventh, bring some to the front, stretch some short lines long and back.
    rt::Set<Handle> gone;
    for (size_t i = 0; i < hs.size(); i += 7)
        gone.insert(hs[i]);
    deleteEntities(doc().drawing, gone);
    for (Handle h : gone)
        doc().changedHandles.insert(h);
    for (int k = 0; k < 5; ++k) {
        int64_t at = doc().drawing.entities.size() - 1 - k * 11;
        Entity e = doc().drawing.entities.removeAt(at);
        doc().drawing.entities.insert(0, e);
        doc().changedHandles.insert(e.handle);
    }
    for (int64_t i = 10; i < 200; i += 19) {
        Entity e = doc().drawing.entities[i];
        const LineData& l = payloadOf<LineData>(e);
        setPayload(e, LineData{l.startX, l.startY, l.startX + (i % 2 ? 700 : 2), l.startY + 3});
        replaceEntity(doc().drawing, e);
        doc().changedHandles.insert(e.handle);
    }
    refreshIndex(doc.lens);
    expectAgree("after changes");
    for (int64_t t = 0; t < doc().drawing.entities.size(); ++t) {
        auto slot = doc().spatialIndex.slotByHandle.get(doc().drawing.entities[t].handle);
        ASSERT_TRUE(slot);
        ASSERT_EQ(doc().spatialIndex.extents[*slot].index, t);
    }
}

// An unbounded entity whose cells the query walks but whose box the query misses is still returned,
// once.
TEST(Queries, AnUnboundedEntityInWalkedCellsIsReturned) {
    Drawing d = emptyDrawing();
    Block b;
    b.name = "Mark"_s;
    b.entities = {ray(EntityKind::RAY, 0, 0), line(0, 0, 4, 0)};
    d.blocks.push(b);
    Entity ref;
    InsertData ins;
    ins.blockName = "Mark"_s;
    ins.x = 100;
    ins.y = 100;
    setPayload(ref, ins);
    Handle h = addEntity(d, ref);
    for (int i = 0; i < 20; ++i)
        addEntity(d, line(i * 10.0, 0, i * 10.0 + 40, 0)); // cells of about 80
    SpatialIndex ix = buildIndex(d);
    ASSERT_GT(ix.cellSize, 2.0);
    // Inside the reference's cell, outside its box (100..104 by 100).
    double cellEnd = (std::floor(104 / ix.cellSize) + 1) * ix.cellSize;
    ASSERT_GT(cellEnd, 105);
    double x = (104 + cellEnd) / 2;
    EXPECT_EQ(hits(ix, x, 100, x, 100), (rt::List<Handle>{h}));
    EXPECT_EQ(hits(ix, x, 100, x + 0.5, 100.5), (rt::List<Handle>{h}));
}

// A bucket keeps every slot pushed and not removed, through chains of blocks, whatever the order of
// removal; a cell table finds every key set, through growth.
TEST(Grid, BucketsAndCellTablesKeepWhatTheyAreGiven) {
    BucketStore store;
    int64_t b = store.add(100);
    int64_t other = store.add(7);
    std::vector<int64_t> want{100};
    for (int64_t s = 101; s < 114; ++s) {
        store.push(b, s);
        want.push_back(s);
    }
    for (int64_t gone : {100, 107, 113, 104, 999}) {
        store.remove(b, gone);
        want.erase(std::remove(want.begin(), want.end(), gone), want.end());
    }
    store.push(b, 200);
    want.push_back(200);
    auto sorted = [](rt::List<int64_t> xs) {
        std::vector<int64_t> v(xs.begin(), xs.end());
        std::sort(v.begin(), v.end());
        return v;
    };
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted(store.slots(b)), want);
    EXPECT_EQ(store.slots(other), (rt::List<int64_t>{7}));
    for (int64_t s : want)
        store.remove(b, s);
    EXPECT_TRUE(store.slots(b).empty());
    store.push(b, 5);
    EXPECT_EQ(store.slots(b), (rt::List<int64_t>{5}));

    CellTable cells;
    for (int64_t k = 0; k < 1000; ++k)
        cells.set(cellKey(k % 37, k / 37), k);
    cells.set(cellKey(0, 0), -5); // an existing key takes the new bucket
    EXPECT_EQ(cells.size(), 1000);
    EXPECT_EQ(cells.get(cellKey(0, 0)), -5);
    for (int64_t k = 1; k < 1000; ++k)
        ASSERT_EQ(cells.get(cellKey(k % 37, k / 37)), k);
    EXPECT_FALSE(cells.get(cellKey(500, 500)));
}
