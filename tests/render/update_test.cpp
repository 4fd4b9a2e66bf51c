// The culling grid, the build key and the incremental update of a display list.
#include "fixture.hpp"

#include <gtest/gtest.h>

using namespace rt::literals;
using namespace zed;
using rtest::lineOn;

namespace {

render::EntityDisplay boxEntry(double x0, double y0, double x1, double y1) {
    render::EntityDisplay e;
    e.items = {render::DisplayItem{}};
    e.minX = x0, e.minY = y0, e.maxX = x1, e.maxY = y1;
    return e;
}

} // namespace

TEST(CullGrid, CellSizeFollowsTheEntryCount) {
    render::DisplayList list;
    for (int i = 0; i < 2000; ++i) {
        double x = (i % 50) * 20.0, y = (i / 50) * 25.0;
        list.entities.push(boxEntry(x, y, x + 1, y + 1));
        list.drawOrder.push(i);
    }
    render::buildCullGrid(list, 0, 0, 1000, 1000);
    EXPECT_NEAR(list.gridCellSize, 44.72, 0.01);
    EXPECT_EQ(list.gridColumns, 23);
    EXPECT_EQ(list.gridRows, 23);
    EXPECT_TRUE(list.gridLoose.empty());
    EXPECT_EQ(list.drawRank[1999], 1999);
}

TEST(CullGrid, EmptyExtentsLooseEntriesAndPadding) {
    render::DisplayList list;
    list.entities = {boxEntry(0, 0, 1, 1), boxEntry(0, 0, 1, 1)};
    list.drawOrder = {1, 0};
    render::buildCullGrid(list, 1e300, 1e300, -1e300, -1e300);
    EXPECT_EQ(list.gridColumns, 0);
    EXPECT_EQ(list.gridLoose, (rt::List<int64_t>{1, 0}));

    render::DisplayList flat;
    flat.entities = {boxEntry(0, 0, 10, 0), boxEntry(90, 0, 100, 0)};
    flat.drawOrder = {0, 1};
    render::buildCullGrid(flat, 0, 0, 100, 0);
    EXPECT_EQ(flat.gridRows, 1);
    // Exactly eight cells wide still goes in a cell; wider is loose; no items is nowhere.
    double cell = flat.gridCellSize;
    render::EntityDisplay eight = boxEntry(0, 0, 8 * cell, 0);
    render::EntityDisplay wider = boxEntry(0, 0, 8 * cell * 1.0001, 0);
    EXPECT_GE(render::gridCellOf(flat, eight.minX, eight.minY, eight.maxX, eight.maxY, false), 0);
    EXPECT_EQ(render::gridCellOf(flat, wider.minX, wider.minY, wider.maxX, wider.maxY, false), -1);
    render::EntityDisplay none;
    int64_t loose = flat.gridLoose.size();
    render::gridInsert(flat, none, 10);
    EXPECT_EQ(flat.gridLoose.size(), loose);
    EXPECT_EQ(flat.drawRank.size(), 11);
    EXPECT_EQ(flat.drawRank[10], -1);
}

TEST(DisplayKey, FollowsTheHeaderSettings) {
    core::Drawing d = rtest::fixtureDrawing();
    render::DisplayOptions o;
    rt::Str key = render::displayKey(d, o);
    EXPECT_EQ(key, render::displayKey(d, o));
    EXPECT_TRUE(key.hasPrefix("1|"_s)) << key.str();
    EXPECT_TRUE(key.contains("|2|anno:"_s)) << key.str();
    d.header.ltScale = 2;
    EXPECT_TRUE(render::displayKey(d, o).hasPrefix("2|"_s));
    d.header.annoAllVisible = true;
    EXPECT_TRUE(render::displayKey(d, o).contains("anno:all"_s));
    o.annoMode = 0;
    o.annoScale = "1:50"_s;
    EXPECT_TRUE(render::displayKey(d, o).contains("anno:1:50"_s));
}

TEST(UpdateDisplayList, ChangedEntityIsRebuiltInItsSlot) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Handle a = core::addEntity(d, lineOn("Red", 0, 0, 10, 0));
    core::Handle b = core::addEntity(d, lineOn("Red", 0, 5, 10, 5));
    render::DisplayList list = render::buildDisplayList(d, {});
    // Nothing changed: the entries stay.
    render::DisplayList same = render::updateDisplayList(list, d, {});
    EXPECT_EQ(same.entities, list.entities);
    EXPECT_EQ(same.gridCells, list.gridCells);

    d.entities.update(*d.entities.indexOfHandle(b), [](core::Entity& e) {
        core::payloadMut<core::LineData>(e).endX = 20;
        e.layer = "green"_s;
    });
    render::DisplayList updated = render::updateDisplayList(list, d, {b});
    EXPECT_EQ(render::itemsOfHandle(updated, b)[0].color, 0x00FF00);
    EXPECT_EQ(render::itemsOfHandle(updated, a), render::itemsOfHandle(list, a));
    EXPECT_EQ(*updated.handleIndex.find(b), 1);
    EXPECT_DOUBLE_EQ(updated.extMaxX, 20);
    EXPECT_EQ(render::entityBounds(updated, b)[2], 20);
}

TEST(UpdateDisplayList, DeletedSlotIsReusedAndMovesOnlyReorder) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Handle a = core::addEntity(d, lineOn("0", 0, 0, 1, 0));
    core::Handle b = core::addEntity(d, lineOn("0", 0, 1, 1, 1));
    core::Handle c = core::addEntity(d, lineOn("0", 0, 2, 1, 2));
    render::DisplayList list = render::buildDisplayList(d, {});
    core::deleteEntities(d, {b});
    render::DisplayList deleted = render::updateDisplayList(list, d, {});
    EXPECT_EQ(deleted.freeSlots, (rt::List<int64_t>{1}));
    EXPECT_FALSE(deleted.handleIndex.contains(b));
    EXPECT_EQ(deleted.drawOrder, (rt::List<int64_t>{0, 2}));
    EXPECT_EQ(render::itemCount(deleted), 2);

    core::Handle e = core::addEntity(d, lineOn("0", 0, 3, 1, 3));
    render::DisplayList added = render::updateDisplayList(deleted, d, {e});
    EXPECT_EQ(*added.handleIndex.find(e), 1);
    EXPECT_TRUE(added.freeSlots.empty());
    EXPECT_EQ(added.drawOrder, (rt::List<int64_t>{0, 2, 1}));

    // Moving the first entity to the end keeps its slot and record.
    core::Entity first = d.entities[0];
    core::deleteEntities(d, {a});
    d.entities.push(first);
    render::DisplayList moved = render::updateDisplayList(added, d, {});
    EXPECT_EQ(moved.drawOrder, (rt::List<int64_t>{2, 1, 0}));
    EXPECT_EQ(moved.entities[0], added.entities[0]);
    (void)c;
}

TEST(UpdateDisplayList, TableOrKeyChangeBuildsWhole) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Handle a = core::addEntity(d, lineOn("0", 0, 0, 1, 0));
    render::DisplayOptions o;
    o.showWipeoutFrame = false;
    render::DisplayList list = render::buildDisplayList(d, o);
    core::ensureLayer(d, "new"_s);
    d.header.ltScale = 3;
    render::DisplayList rebuilt = render::updateDisplayList(list, d, {});
    EXPECT_EQ(rebuilt.tableChangeCount, d.tableRevision);
    EXPECT_EQ(rebuilt.buildKey, render::displayKey(d, o));
    EXPECT_FALSE(rebuilt.options.showWipeoutFrame);
    EXPECT_EQ(render::itemsOfHandle(rebuilt, a).size(), 1);
}

namespace {

// The items of one handle in a list brought up to date and in a list built afresh.
void expectSameAsFullBuild(const render::DisplayList& updated, const core::Drawing& d, core::Handle h) {
    render::DisplayList fresh = render::buildDisplayList(d, {});
    EXPECT_EQ(render::itemsOfHandle(updated, h), render::itemsOfHandle(fresh, h));
}

} // namespace

TEST(UpdateDisplayList, DimensionIsRedrawnWhenItsBreakingObjectMovesOrGoes) {
    core::Drawing d = rtest::fixtureDrawing();
    core::Handle cutter = core::addEntity(d, lineOn("0", 50, 0, 50, 40));
    core::DimensionData dim;
    dim.p2X = 100, dim.defX = 50, dim.defY = 20;
    dim.breakObjects = {cutter};
    core::Handle h = core::addEntity(d, rtest::entityOf(dim, "Red"));
    render::DisplayList list = render::buildDisplayList(d, {});
    rt::List<render::DisplayItem> broken = render::itemsOfHandle(list, h);

    // Only the cutter is named: the dimension follows through the dependency map.
    d.entities.update(*d.entities.indexOfHandle(cutter), [](core::Entity& e) {
        core::payloadMut<core::LineData>(e) = core::LineData{500, 0, 500, 40};
    });
    render::DisplayList moved = render::updateDisplayList(list, d, {cutter});
    EXPECT_NE(render::itemsOfHandle(moved, h), broken);
    expectSameAsFullBuild(moved, d, h);

    // Back across the dimension line, then deleted without being named.
    d.entities.update(*d.entities.indexOfHandle(cutter), [](core::Entity& e) {
        core::payloadMut<core::LineData>(e) = core::LineData{50, 0, 50, 40};
    });
    render::DisplayList back = render::updateDisplayList(moved, d, {cutter});
    EXPECT_EQ(render::itemsOfHandle(back, h), broken);
    core::deleteEntities(d, {cutter});
    render::DisplayList gone = render::updateDisplayList(back, d, {});
    EXPECT_NE(render::itemsOfHandle(gone, h), broken);
    expectSameAsFullBuild(gone, d, h);
}

TEST(UpdateDisplayList, LeaderIsRedrawnWhenItsAnnotationMoves) {
    core::Drawing d = rtest::fixtureDrawing();
    core::MTextData note;
    note.contents = "NOTE"_s;
    note.x = 20, note.y = 5, note.height = 2.5;
    core::Handle text = core::addEntity(d, rtest::entityOf(note, "0"));
    core::LeaderData l;
    l.vertices = {{0, 0}, {10, 0}, {15, 5}};
    l.annotation = text;
    core::Handle h = core::addEntity(d, rtest::entityOf(l, "Red"));
    render::DisplayList list = render::buildDisplayList(d, {});
    rt::List<render::DisplayItem> before = render::itemsOfHandle(list, h);

    d.entities.update(*d.entities.indexOfHandle(text),
                      [](core::Entity& e) { core::payloadMut<core::MTextData>(e).x = -40; });
    render::DisplayList moved = render::updateDisplayList(list, d, {text});
    expectSameAsFullBuild(moved, d, h);
    EXPECT_NE(render::itemsOfHandle(moved, h), before);
}

TEST(UpdateDisplayList, InPlaceUpdateMatchesAFullBuild) {
    // A table of one-entity changes: each updated list must show what a full build shows, with the
    // extents following a grown, shrunk and untouched outline.
    struct Case {
        int at;
        core::LineData to;
        std::array<double, 4> ext;
    };
    const Case cases[] = {
        {1, {2, 2, 3, 3}, {0, 0, 10, 10}},     // inside: extents stay
        {1, {0, 0, 30, 5}, {0, 0, 30, 10}},    // grows them
        {0, {2, 2, 3, 3}, {2, 2, 10, 10}},     // the corner entity shrinks inward
        {2, {-5, -5, -4, -4}, {-5, -5, 5, 5}}, // the far corner moves beyond the near one
    };
    for (const Case& c : cases) {
        core::Drawing d = rtest::fixtureDrawing();
        rt::List<core::Handle> hs;
        hs.push(core::addEntity(d, lineOn("Red", 0, 0, 1, 1)));
        hs.push(core::addEntity(d, lineOn("Red", 4, 4, 5, 5)));
        hs.push(core::addEntity(d, lineOn("Red", 9, 9, 10, 10)));
        render::DisplayList list = render::buildDisplayList(d, {});
        d.entities.update(c.at, [&](core::Entity& e) { core::setPayload(e, c.to); });
        render::DisplayList updated = render::updateDisplayList(list, d, {hs[c.at]});
        render::DisplayList fresh = render::buildDisplayList(d, {});
        for (core::Handle h : hs)
            EXPECT_EQ(render::itemsOfHandle(updated, h), render::itemsOfHandle(fresh, h));
        EXPECT_EQ((std::array{updated.extMinX, updated.extMinY, updated.extMaxX, updated.extMaxY}), c.ext)
            << "case " << c.at;
        EXPECT_EQ(updated.tolerance, list.tolerance); // kept, not worked out again
    }
}
