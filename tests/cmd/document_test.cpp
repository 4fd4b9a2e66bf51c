#include "cmd/document.hpp"
#include "core/drawing.hpp"
#include "core/site.hpp"

#include <gtest/gtest.h>

using namespace zed;
using namespace zed::core;
using namespace zed::cmd;
using namespace rt::literals;

namespace {

struct Doc {
    Boxed<DocumentState> box{DocumentState{newDrawing(true)}};
    rt::Lens<DocumentState> lens = documentLens(box);
    DocumentState& operator()() { return lens(); }
};

Layer layer(const char* name) {
    Layer l;
    l.name = rt::Str(name);
    return l;
}

} // namespace

TEST(Commit, EachSiteCommitOutsideACommandIsOneUndoStep) {
    Doc doc;
    Site site = doc().drawing.site;
    site.nextId = 2;
    DocumentState a = commitSite(doc.lens, site);
    DocumentState b = commitSite(doc.lens, site);
    EXPECT_EQ(doc().drawing.entityRevision, 2);
    EXPECT_EQ(doc().undoStack.size(), 2);
    EXPECT_EQ(doc().undoStack[0].site.nextId, 1); // the snapshot holds the drawing before
    EXPECT_EQ(doc().drawing.site.nextId, 2);
    EXPECT_TRUE(doc().modified);
    EXPECT_EQ(a.drawing.entityRevision, 1);
    EXPECT_EQ(b.drawing.entityRevision, 2);
}

TEST(Commit, InstalledDrawingStaysAheadOfTheOldRevision) {
    Doc doc;
    doc().drawing.entityRevision = 40;
    Drawing older = newDrawing(true);
    older.entityRevision = 3;
    commitDocument(doc.lens, older);
    EXPECT_EQ(doc().drawing.entityRevision, 41);
}

TEST(Commit, CommitFromInsideARunningCommandRecordsNoSecondStep) {
    Doc doc;
    doc().commandName = "SURFACE"_s;
    beginUndoStep(doc.lens); // the command's own first change
    ASSERT_EQ(doc().undoStack.size(), 1);
    Site site = doc().drawing.site;
    site.nextId = 5;
    commitSiteFrom(doc.lens, "Create Surface"_s, site);
    EXPECT_EQ(doc().undoStack.size(), 1);
    EXPECT_EQ(doc().undoLabels[0], "SURFACE"_s);
    EXPECT_TRUE(doc().undoStepOpen);
    EXPECT_EQ(doc().drawing.site.nextId, 5);
}

TEST(Commit, CommitFromOutsideACommandNamesItsStepAndRefreshesTheIndex) {
    Doc doc;
    Entity e;
    setPayload(e, LineData{0, 0, 10, 0});
    addEntity(doc().drawing, e);
    commitSiteFrom(doc.lens, "Create Surface"_s, doc().drawing.site);
    EXPECT_EQ(doc().undoStack.size(), 1);
    EXPECT_EQ(doc().undoLabels[0], "Create Surface"_s);
    EXPECT_FALSE(doc().undoStepOpen);
    EXPECT_EQ(doc().spatialIndex.extents.size(), 1); // built on the first refresh
    commitSiteFrom(doc.lens, ""_s, doc().drawing.site);
    EXPECT_EQ(doc().undoStack.size(), 2);
    EXPECT_EQ(doc().undoLabels[1], ""_s);
}

TEST(Commit, TouchOperations) {
    Doc doc;
    touchTables(doc.lens);
    EXPECT_EQ(doc().drawing.entityRevision, 1);
    EXPECT_EQ(doc().drawing.tableRevision, 1);
    EXPECT_TRUE(doc().modified);
    touchEntities(doc.lens);
    EXPECT_EQ(doc().drawing.entityRevision, 2);
    EXPECT_EQ(doc().drawing.tableRevision, 1);
}

TEST(Purge, RemovesEveryRecordOfTheNameInTheTable) {
    Doc doc;
    doc().drawing.layers = {layer("0"), layer("MyLayer"), layer("Other"), layer("MYLAYER")};
    const Drawing before = doc().drawing;
    purgeRecord(doc.lens, "LA"_s, "mylayer"_s);
    ASSERT_EQ(doc().drawing.layers.size(), 2);
    EXPECT_EQ(doc().drawing.layers[1].name, "Other"_s);
    EXPECT_EQ(before.layers.size(), 4);
    EXPECT_EQ(doc().undoStack.size(), 1);
    EXPECT_EQ(doc().undoStack[0].layers.size(), 4);
    EXPECT_EQ(doc().drawing.entityRevision, 1);
    EXPECT_EQ(doc().drawing.tableRevision, 1);
}

TEST(Purge, NothingMatchingStillCountsAsAChange) {
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {{"LA", "nothing"}, {"XX", "0"}, {"la", "0"}};
    for (const Case& c : cases) {
        Doc doc;
        rt::ListObject* layers = doc().drawing.layers.raw();
        purgeRecord(doc.lens, rt::Str(c.code), rt::Str(c.name));
        EXPECT_EQ(doc().drawing.layers.raw(), layers) << c.code; // untouched, not even copied
        EXPECT_EQ(doc().undoStack.size(), 1);
        EXPECT_EQ(doc().drawing.entityRevision, 1);
        EXPECT_EQ(doc().drawing.tableRevision, 1);
        EXPECT_TRUE(doc().modified);
    }
}

TEST(Purge, GroupsAndOtherTables) {
    Doc doc;
    doc().drawing.groups.push(Group{500, "Doors"_s, "keep me"_s, true, false, {}});
    doc().drawing.groups.push(Group{501, "keep me"_s, "Doors"_s, true, false, {}});
    purgeRecord(doc.lens, "G"_s, "DOORS"_s);
    ASSERT_EQ(doc().drawing.groups.size(), 1);
    EXPECT_EQ(doc().drawing.groups[0].handle, 501);

    purgeRecord(doc.lens, "LT"_s, "dashed"_s);
    purgeRecord(doc.lens, "D"_s, "iso-25"_s);
    purgeRecord(doc.lens, "ST"_s, "standard"_s);
    purgeRecord(doc.lens, "MU"_s, "STANDARD"_s);
    EXPECT_EQ(doc().drawing.linetypes.size(), 10);
    EXPECT_EQ(doc().drawing.dimStyles.size(), 1);
    EXPECT_TRUE(doc().drawing.textStyles.empty());
    EXPECT_TRUE(doc().drawing.mleaderStyles.empty());
    EXPECT_EQ(doc().undoStack.size(), 5);
}
