// Block references: inherited properties, layer rules, arrays, the block cache, clipping, and the
// bounds on self-inserting blocks and huge arrays.
#include "fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace rt::literals;
using namespace zed;
using render::DisplayItem;
using rtest::entityOf;
using rtest::itemsOf;

namespace {

core::Block blockOf(const char* name, std::initializer_list<core::Entity> entities, double bx = 0, double by = 0) {
    core::Block b;
    b.name = rt::Str(name);
    b.baseX = bx;
    b.baseY = by;
    for (const core::Entity& e : entities) b.entities.push(e);
    return b;
}

core::Entity insertOf(const char* block, const char* layer, double x = 0, double y = 0) {
    core::InsertData ins;
    ins.blockName = rt::Str(block);
    ins.x = x;
    ins.y = y;
    return entityOf(ins, layer);
}

core::InsertData& insertData(core::Entity& e) {
    return core::payloadMut<core::InsertData>(e);
}

// A drawing with block "B": a ByLayer line on layer 0 and a circle on its own green layer.
core::Drawing withBlockB() {
    core::Drawing d = rtest::fixtureDrawing();
    d.blocks.push(blockOf("B", {rtest::lineOn("0", 0, 0, 1, 0), entityOf(core::CircleData{0, 0, 1}, "green")}));
    return d;
}

} // namespace

TEST(BlockReference, LayerZeroContentsTakeTheReferencesLayer) {
    core::Drawing d = withBlockB();
    auto items = itemsOf(d, insertOf("B", "Red"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].color, 0xFF0000);
    EXPECT_EQ(items[1].color, 0x00FF00);
}

TEST(BlockReference, OffLayerKeepsOwnLayerContentsAndFrozenLayerDrawsNothing) {
    core::Drawing d = withBlockB();
    auto off = itemsOf(d, insertOf("B", "off"));
    ASSERT_EQ(off.size(), 1);
    EXPECT_EQ(off[0].color, 0x00FF00);
    d.layers.update(d.layers.size() - 1, [](core::Layer& l) { l.frozen = true; });
    EXPECT_TRUE(itemsOf(d, insertOf("B", "off")).empty());
    EXPECT_TRUE(itemsOf(d, insertOf("Missing", "0")).empty());
}

TEST(BlockReference, PlacesContentsByScaleRotationAndBasePoint) {
    core::Drawing d = rtest::fixtureDrawing();
    d.blocks.push(blockOf("P", {entityOf(core::PointData{10, 5})}, 10, 5));
    core::Entity ins = insertOf("P", "0", 100, 200);
    auto items = itemsOf(d, ins);
    ASSERT_EQ(items.size(), 1);
    EXPECT_NEAR(items[0].x, 100, 1e-12);
    EXPECT_NEAR(items[0].y, 200, 1e-12);

    core::Drawing lineBlock = withBlockB();
    core::Entity r = insertOf("B", "0", 5, 5);
    insertData(r).rotation = std::numbers::pi / 2;
    insertData(r).scaleX = 2;
    auto placed = itemsOf(lineBlock, r);
    EXPECT_NEAR(placed[0].points[2], 5, 1e-12);
    EXPECT_NEAR(placed[0].points[3], 7, 1e-12);
}

TEST(BlockReference, ArrayCellsAndDegenerateCounts) {
    core::Drawing d = withBlockB();
    struct Case {
        int64_t cols, rows;
        int64_t items;
    };
    const Case cases[] = {{3, 2, 12}, {0, 1, 2}, {1, 0, 2}, {-5, -7, 2}, {1, 4, 8}};
    for (const Case& c : cases) {
        core::Entity e = insertOf("B", "0");
        insertData(e).columnCount = c.cols;
        insertData(e).rowCount = c.rows;
        insertData(e).columnSpacing = 10;
        insertData(e).rowSpacing = 20;
        EXPECT_EQ(itemsOf(d, e).size(), c.items) << c.cols << "x" << c.rows;
    }
    core::Entity e = insertOf("B", "0");
    insertData(e).columnCount = 3;
    insertData(e).rowCount = 2;
    insertData(e).columnSpacing = 10;
    insertData(e).rowSpacing = 20;
    auto items = itemsOf(d, e);
    // The last cell: row 1, column 2.
    EXPECT_NEAR(items[10].points[0], 20, 1e-12);
    EXPECT_NEAR(items[10].points[1], 20, 1e-12);
}

TEST(BlockReference, HugeArrayDrawsOnlyItsFrame) {
    core::Drawing d = withBlockB();
    core::Entity e = insertOf("B", "Red");
    insertData(e).columnCount = 1000000000;
    insertData(e).rowCount = 1000000000;
    insertData(e).columnSpacing = 10;
    insertData(e).rowSpacing = 10;
    auto items = itemsOf(d, e);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].closed);
    EXPECT_EQ(items[0].color, 0xFF0000);
    auto box = render::itemBox(items[0]);
    EXPECT_NEAR(box[0], -1, 1e-9);
    EXPECT_NEAR(box[2], 10.0 * 999999999 + 1, 1e-3);
}

TEST(BlockReference, SelfInsertStopsAfterSixteenLevels) {
    core::Drawing d = rtest::fixtureDrawing();
    d.blocks.push(blockOf("S", {rtest::lineOn("0", 0, 0, 1, 0), insertOf("s", "0", 1, 0)}));
    EXPECT_EQ(itemsOf(d, insertOf("S", "0")).size(), 16);
}

TEST(BlockReference, ManySelfInsertsStayWithinTheItemBudget) {
    core::Drawing d = rtest::fixtureDrawing();
    // Four self-references per level would make 4^16 items without a budget.
    d.blocks.push(blockOf("S", {rtest::lineOn("0", 0, 0, 1, 0), insertOf("S", "0", 1, 0), insertOf("S", "0", 0, 1),
                                insertOf("S", "0", -1, 0), insertOf("S", "0", 0, -1)}));
    core::Handle h1 = core::addEntity(d, insertOf("S", "0"));
    core::Handle h2 = core::addEntity(d, insertOf("S", "0", 50, 50));
    render::DisplayList list = render::buildDisplayList(d, {});
    for (core::Handle h : {h1, h2}) {
        int64_t n = render::itemsOfHandle(list, h).size();
        EXPECT_GT(n, 1000);
        EXPECT_LE(n, render::kBlockItemBudget);
    }
}

TEST(BlockReference, CacheIsSharedByNameCaseAndSplitByInheritedColour) {
    core::Drawing d = withBlockB();
    d.blocks.update(0, [](core::Block&) {}); // keep the list shared as a file would load it
    core::addEntity(d, insertOf("B", "Red"));
    core::addEntity(d, insertOf("b", "Red", 5, 5));
    render::DisplayList same = render::buildDisplayList(d, {});
    EXPECT_EQ(same.blockCache.size(), 1);
    core::addEntity(d, insertOf("B", "green"));
    EXPECT_EQ(render::buildDisplayList(d, {}).blockCache.size(), 2);
}

TEST(BlockReference, ClipBoundaryOfTwoPointsCutsCrossingLines) {
    core::Drawing d = rtest::fixtureDrawing();
    d.blocks.push(blockOf("L", {rtest::lineOn("0", -10, 0, 10, 0)}));
    core::Entity e = insertOf("L", "0");
    insertData(e).clipBoundary = {{-2, -2}, {2, 2}};
    auto items = itemsOf(d, e);
    ASSERT_EQ(items.size(), 2); // the cut line and the clip frame
    EXPECT_EQ(items[0].points, (rt::List<double>{-2, 0, 2, 0}));
    EXPECT_TRUE(items[1].closed);

    insertData(e).clipInverted = true;
    d.headerVars.set("$XCLIPFRAME"_s, " 0 "_s);
    auto outside = itemsOf(d, e);
    ASSERT_EQ(outside.size(), 1);
    EXPECT_EQ(outside[0].breaks.size(), 1); // two outer parts, one item
}

TEST(BlockReference, TransformKeepsTextUprightOrMirrored) {
    DisplayItem t;
    t.kind = render::Text;
    t.height = 2;
    auto rotated = render::transformItem(t, {0, 1, -1, 0, 0, 0});
    EXPECT_NEAR(rotated.rotation, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(rotated.height, 2, 1e-12);
    EXPECT_NEAR(rotated.widthFactor, 1, 1e-12);
    auto mirrored = render::transformItem(t, {-1, 0, 0, 1, 0, 0});
    EXPECT_EQ(mirrored.mirrorY, -1.0);
    EXPECT_NEAR(std::fabs(mirrored.rotation), std::numbers::pi, 1e-12);
    auto stretched = render::transformItem(t, {2, 0, 0, 1, 0, 0});
    EXPECT_NEAR(stretched.widthFactor, 2, 1e-12);
    EXPECT_EQ(render::transformItem(t, {0, 0, 0, 0, 0, 0}).height, 0);
}
