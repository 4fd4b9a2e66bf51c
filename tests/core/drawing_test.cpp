#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace zed::core;
using namespace rt::literals;

namespace {

Entity line(double x0, double y0, double x1, double y1, Handle handle = 0) {
    Entity e;
    e.handle = handle;
    setPayload(e, LineData{x0, y0, x1, y1});
    return e;
}

Entity text(const char* contents) {
    Entity e;
    TextData t;
    t.contents = rt::Str(contents);
    setPayload(e, t);
    return e;
}

Layout layoutWith(const char* name, std::initializer_list<Handle> paperHandles) {
    Layout l;
    l.name = rt::Str(name);
    for (Handle h : paperHandles)
        l.entities.push(line(0, 0, 1, 1, h));
    return l;
}

rt::List<Handle> handlesOf(const EntityList& list) {
    return list.map([](const Entity& e) { return e.handle; });
}

} // namespace

TEST(Drawing, HandlesFromAnEmptyDrawing) {
    Drawing d = emptyDrawing();
    EXPECT_EQ(addEntity(d, line(0, 0, 1, 0)), 256);
    EXPECT_EQ(addEntity(d, line(0, 0, 1, 0)), 257);
    EXPECT_EQ(d.nextHandle, 258);
    EXPECT_EQ(d.entityRevision, 2);
    EXPECT_EQ(d.entities[1].handle, 257);
}

TEST(Drawing, GivenHandlesMoveTheCounterOnlyUpwards) {
    Drawing d = emptyDrawing();
    EXPECT_EQ(addEntity(d, line(0, 0, 1, 0, 1000)), 1000);
    EXPECT_EQ(d.nextHandle, 1001);
    EXPECT_EQ(addEntity(d, line(0, 0, 1, 0, 300)), 300);
    EXPECT_EQ(d.nextHandle, 1001);
    EXPECT_EQ(addEntity(d, line(0, 0, 1, 0, 1001)), 1001);
    EXPECT_EQ(d.nextHandle, 1002);
}

TEST(DrawingDeath, CountersAtTheLargestValueRaiseIntegerOverflow) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    EXPECT_EXIT(
        {
            Drawing d = emptyDrawing();
            d.nextHandle = kMax;
            addEntity(d, line(0, 0, 1, 0));
        },
        testing::ExitedWithCode(101), "integer overflow");
    EXPECT_EXIT(
        {
            Drawing d = emptyDrawing();
            addEntity(d, line(0, 0, 1, 0, kMax));
        },
        testing::ExitedWithCode(101), "integer overflow");
    EXPECT_EXIT(
        {
            Drawing d = emptyDrawing();
            d.entityRevision = kMax;
            deleteEntities(d, {});
        },
        testing::ExitedWithCode(101), "integer overflow");
    EXPECT_EXIT(
        {
            Drawing d = emptyDrawing();
            d.tableRevision = kMax;
            bumpRevisions(d);
        },
        testing::ExitedWithCode(101), "integer overflow");
}

TEST(Drawing, ReplaceTouchesOnlyTheFirstEntityWithTheHandle) {
    Drawing d = emptyDrawing();
    addEntity(d, line(0, 0, 1, 0, 300));
    addEntity(d, line(0, 0, 2, 0, 300));
    int64_t rev = d.entityRevision;
    EXPECT_TRUE(replaceEntity(d, line(5, 5, 6, 6, 300)));
    EXPECT_EQ(payloadOf<LineData>(d.entities[0]).startX, 5);
    EXPECT_EQ(payloadOf<LineData>(d.entities[1]).endX, 2);
    EXPECT_EQ(d.entityRevision, rev + 1);

    EXPECT_FALSE(replaceEntity(d, line(0, 0, 1, 1, 999)));
    EXPECT_EQ(d.entityRevision, rev + 1);
    EXPECT_EQ(d.entities.size(), 2);
}

TEST(Drawing, DeleteRemovesEntitiesAndGroupMembers) {
    Drawing d = emptyDrawing();
    Handle a = addEntity(d, line(0, 0, 1, 0));
    Handle b = addEntity(d, line(0, 0, 2, 0));
    Handle c = addEntity(d, line(0, 0, 3, 0));
    d.groups.push(Group{1, "G1"_s, {}, true, false, {a, b, c}});
    d.groups.push(Group{2, "G2"_s, {}, true, false, {b}});
    int64_t rev = d.entityRevision;

    EXPECT_EQ(deleteEntities(d, {b, 12345}), 1);
    EXPECT_EQ(handlesOf(d.entities), (rt::List<Handle>{a, c}));
    EXPECT_EQ(d.groups[0].members, (rt::List<Handle>{a, c}));
    EXPECT_EQ(d.groups.size(), 2); // a group left without members stays
    EXPECT_TRUE(d.groups[1].members.empty());
    EXPECT_EQ(d.entityRevision, rev + 1);

    EXPECT_EQ(deleteEntities(d, {}), 0);
    EXPECT_EQ(d.entityRevision, rev + 2);
}

TEST(Drawing, HandleIndexes) {
    Drawing d = emptyDrawing();
    addEntity(d, line(0, 0, 1, 0, 400));
    addEntity(d, line(0, 0, 1, 0, 401));
    addEntity(d, line(0, 0, 1, 0, 400));
    rt::Map<Handle, int64_t> index = entityIndexByHandle(d);
    EXPECT_EQ(index.get(400), 2); // the later position wins
    EXPECT_EQ(index.get(401), 1);
    EXPECT_EQ(entityIndexOfHandle(d, 400), 0); // the first from the front
    EXPECT_EQ(entityIndexOfHandle(d, 402), std::nullopt);

    d.groups.push(Group{1, "A"_s, {}, true, false, {401}});
    d.groups.push(Group{2, "B"_s, {}, true, false, {400}});
    d.groups.push(Group{3, "C"_s, {}, true, false, {400, 401}});
    EXPECT_EQ(groupsContaining(d, 400), (rt::List<int64_t>{1, 2}));
    EXPECT_TRUE(groupsContaining(d, 9).empty());
}

TEST(Drawing, SwitchingSpacesSwapsListsWithoutCopying) {
    Drawing d = emptyDrawing();
    addEntity(d, line(0, 0, 1, 0, 500));
    d.layouts.push(layoutWith("Layout1", {600}));
    d.layouts.push(layoutWith("Layout2", {700}));
    const void* model = d.entities.raw();
    const void* paper0 = d.layouts[0].entities.raw();
    const void* paper1 = d.layouts[1].entities.raw();

    int64_t rev = d.entityRevision;
    setCurrentLayout(d, -1); // model space is already current
    EXPECT_EQ(d.entityRevision, rev);

    setCurrentLayout(d, 0);
    EXPECT_EQ(d.currentLayout, 0);
    EXPECT_EQ(d.entities.raw(), paper0);
    EXPECT_EQ(d.layouts[0].entities.raw(), model);
    EXPECT_EQ(modelSpaceEntities(d).raw(), model);
    EXPECT_EQ(d.entityRevision, rev + 1);

    setCurrentLayout(d, 1); // layout 0 gets its paper space back, model space moves to layout 1
    EXPECT_EQ(d.layouts[0].entities.raw(), paper0);
    EXPECT_EQ(d.layouts[1].entities.raw(), model);
    EXPECT_EQ(d.entities.raw(), paper1);
    EXPECT_EQ(d.entityRevision, rev + 2);

    setCurrentLayout(d, 2); // beyond the layouts: back to model space
    EXPECT_EQ(d.currentLayout, -1);
    EXPECT_EQ(d.entities.raw(), model);
    EXPECT_EQ(d.layouts[1].entities.raw(), paper1);
    EXPECT_EQ(d.entityRevision, rev + 3);
}

TEST(Drawing, AnUndoSnapshotNeverSeesLaterChanges) {
    Drawing d = emptyDrawing();
    Handle a = addEntity(d, line(0, 0, 1, 0));
    Handle t = addEntity(d, text("before"));
    d.layouts.push(layoutWith("Layout1", {900}));
    const Drawing snapshot = d;

    // Change through every kind of operation.
    replaceEntity(d, line(7, 7, 8, 8, a));
    d.entities.update(1, [](Entity& e) { payloadMut<TextData>(e).contents = "after"_s; });
    addEntity(d, line(1, 1, 2, 2));
    setCurrentLayout(d, 0);
    d.header.currentLayer = "Walls"_s;
    deleteEntities(d, {t});

    EXPECT_EQ(snapshot.entities.size(), 2);
    EXPECT_EQ(payloadOf<LineData>(snapshot.entities[0]).startX, 0);
    EXPECT_EQ(payloadOf<TextData>(snapshot.entities[1]).contents, "before"_s);
    EXPECT_EQ(snapshot.currentLayout, -1);
    EXPECT_EQ(snapshot.layouts[0].entities[0].handle, 900);
    EXPECT_EQ(snapshot.header.currentLayer, "0"_s);
    EXPECT_EQ(snapshot.nextHandle, 258);
}

TEST(Drawing, SnapshotsShareUnchangedEntitiesAndPayloads) {
    Drawing d = emptyDrawing();
    addEntity(d, text("shared"));
    addEntity(d, text("changed"));
    Drawing snapshot = d;
    d.entities.update(1, [](Entity& e) { payloadMut<TextData>(e).contents = "new"_s; });
    // The copied list holds the first entity's payload box by reference, not by a copy.
    EXPECT_TRUE(std::get<Boxed<TextData>>(d.entities[0].payload) ==
                std::get<Boxed<TextData>>(snapshot.entities[0].payload));
    EXPECT_NE(d.entities.raw(), snapshot.entities.raw());
    EXPECT_EQ(payloadOf<TextData>(snapshot.entities[1]).contents, "changed"_s);
}

TEST(Entity, DefaultsAndPayloadAccess) {
    Entity e = line(0, 0, 1, 1, 1234);
    e.xdata.set("_src"_s, "x"_s);
    e.annoScales.push("1:50"_s);
    e.arrayLink = Boxed<ArrayLink>(ArrayLink{});
    e.normal = Point3{0, 0, -1};
    Entity keep = e;
    entityDefaults(e);
    entityDefaultsKeepHandle(keep);
    EXPECT_EQ(e.handle, 0);
    EXPECT_EQ(keep.handle, 1234);
    for (const Entity& x : {e, keep}) {
        EXPECT_TRUE(x.xdata.empty());
        EXPECT_TRUE(x.annoScales.empty());
        EXPECT_FALSE(x.arrayLink.has());
        EXPECT_EQ(x.normal, (Point3{0, 0, 1}));
        EXPECT_EQ(x.kind(), EntityKind::LINE); // the kind and payload are left alone
        EXPECT_EQ(payloadOf<LineData>(x).endX, 1);
    }
    EXPECT_EQ(payloadIf<CircleData>(e), nullptr);
    EXPECT_EQ(payloadIf<TextData>(e), nullptr);
    EXPECT_LE(sizeof(Entity), 216u);
}

TEST(EntityDeath, ReadingTheWrongPayloadIsAFault) {
    EXPECT_EXIT(
        {
            Entity e = line(0, 0, 1, 1);
            (void)payloadOf<ArcData>(e);
        },
        testing::ExitedWithCode(101), "the entity's payload is not of the type asked for");
}
