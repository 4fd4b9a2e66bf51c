// The Edit actions: undo and redo with a running command, the shared clipboard between two
// documents with the block definitions that travel with it, and the selection check.
#include "shell/app_edit.hpp"

#include "cmd/undo.hpp"
#include "shell_support.hpp"

using namespace shelltest;
using namespace zed;

namespace {

core::Entity entityOf(core::EntityPayload payload) {
    core::Entity e;
    e.payload = std::move(payload);
    return e;
}
core::Entity line() {
    return entityOf(core::makePayload(core::LineData{0, 0, 10, 0}));
}
core::Entity insert(const char* block) {
    core::InsertData d;
    d.blockName = rt::Str(block);
    return entityOf(core::makePayload(d));
}
core::Entity dimension(const char* block) {
    core::DimensionData d;
    d.blockName = rt::Str(block);
    return entityOf(core::makePayload(d));
}
core::Entity mleader(const char* block) {
    core::MLeaderData d;
    d.blockName = rt::Str(block);
    return entityOf(core::makePayload(d));
}
core::Block block(const char* name) {
    core::Block b;
    b.name = rt::Str(name);
    return b;
}

bool logHas(const cmd::EditorState& st, const char* line) {
    for (const rt::Str& l : st.log)
        if (l.contains(rt::Str(line))) return true;
    return false;
}

class EditActions : public ShellTest {
protected:
    void SetUp() override {
        addDocument("A.dwg");
        addDocument("B.dwg");
        app.currentDocument = 0;
    }
    // One recorded change in document i: a line added under an undo step.
    void change(int64_t i) {
        shell::DocRoute r{binding(), i};
        cmd::recordUndoWithLabel(shell::docAccess(r), "Line"_s);
        core::Drawing d = doc(i).drawing;
        core::addEntity(d, line());
        doc(i).drawing = d;
    }
    // What COPYCLIP leaves in document i, taken over by the action runner.
    void copyIn(int64_t i, rt::List<core::Entity> entities) {
        doc(i).clipboardEntities = entities;
        doc(i).clipboardBase = cmd::Point2{5, 6};
        shell::runDocumentActions(binding(), i, doc(i).drawing, false);
    }
};

TEST_F(EditActions, BlocksTravelOnlyWithBlockUsersIntoAnotherDocument) {
    struct Case {
        const char* what;
        rt::List<core::Entity> entities;
        bool fromOther;
        bool blocksTravel;
    };
    const Case cases[] = {
        {"lines into another document", {line(), line()}, true, false},
        {"block reference into another document", {line(), insert("Tree")}, true, true},
        {"block reference into its own document", {insert("Tree")}, false, false},
        {"dimension with its block", {dimension("*D1")}, true, true},
        {"dimension without a block name", {dimension("")}, true, false},
        {"multileader with block content", {mleader("Arrow")}, true, true},
        {"multileader without block content", {mleader("")}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.clipboardEntities = c.entities;
        app.clipboardSource = app.documents[0].id;
        app.clipboardDefinitions = rt::List<core::Block>{block("Tree"), block("*D1")};
        const rt::List<core::Block> got = shell::clipboardBlocksFor(app, c.fromOther ? 1 : 0);
        EXPECT_EQ(got.size(), c.blocksTravel ? 2 : 0);
    }
}

TEST_F(EditActions, CopyInOneDocumentPastesInAnother) {
    core::Drawing withBlock = doc(0).drawing;
    withBlock.blocks.push(block("Tree"));
    doc(0).drawing = withBlock;
    copyIn(0, {insert("Tree"), line()});
    EXPECT_EQ(app.clipboardEntities.size(), 2);
    EXPECT_EQ(app.clipboardSource, app.documents[0].id);
    EXPECT_EQ(app.clipboardBasePoint.x, 5);
    EXPECT_EQ(app.clipboardDefinitions.size(), withBlock.blocks.size());

    app.currentDocument = 1;
    const int64_t blocksBefore = doc(1).drawing.blocks.size();
    app.commandInput = "typed"_s;
    shell::pasteClip(binding());
    EXPECT_TRUE(app.commandInput.empty());
    EXPECT_EQ(doc(1).clipboardEntities.size(), 2);
    EXPECT_EQ(doc(1).clipboardBase.y, 6);
    EXPECT_EQ(doc(1).drawing.blocks.size(), blocksBefore + 1) << "the block definition came along";
    // The paste is not taken for a new copy from B.
    EXPECT_EQ(app.clipboardSource, app.documents[0].id);
    EXPECT_EQ(app.documents[1].shellClipboard, doc(1).clipboardEntities);
}

TEST_F(EditActions, PasteWithEmptyClipboardOrNoDocumentDoesNothing) {
    const cmd::EditorState before = doc(0);
    shell::pasteClip(binding());
    EXPECT_EQ(doc(0).log, before.log);
    app.clipboardEntities = rt::List<core::Entity>{line()};
    app.currentDocument = -1;
    shell::pasteClip(binding());
    shell::editUndo(binding());
    shell::editRedo(binding());
    shell::copyClip(binding());
    EXPECT_EQ(doc(0).log, before.log);
    EXPECT_EQ(doc(1).log.size(), 0);
}

TEST_F(EditActions, UndoCancelsARunningCommandThenUndoes) {
    change(0);
    const int64_t entitiesAfterChange = doc(0).drawing.entities.size();
    shell::runMenuCommand(binding(), "LINE"_s);
    ASSERT_EQ(doc(0).commandName, "LINE"_s);
    shell::editUndo(binding());
    EXPECT_TRUE(doc(0).commandName.empty());
    EXPECT_TRUE(logHas(doc(0), "*Cancel*"));
    EXPECT_EQ(doc(0).drawing.entities.size(), entitiesAfterChange - 1);
    // An undo is a change of its own: the document still has unsaved changes.
    EXPECT_EQ(app.windowTitle, "Zedarez \u2014 A.dwg*"_s);
    shell::editRedo(binding());
    EXPECT_EQ(doc(0).drawing.entities.size(), entitiesAfterChange);
    EXPECT_EQ(app.windowTitle, "Zedarez \u2014 A.dwg*"_s);
}

TEST_F(EditActions, RedoWithNothingToRedoSaysSoAndStillRetitles) {
    app.windowTitle = "stale"_s;
    shell::editRedo(binding());
    EXPECT_TRUE(logHas(doc(0), "Nothing to redo"));
    EXPECT_EQ(app.windowTitle, "Zedarez \u2014 A.dwg"_s);
}

TEST_F(EditActions, HasSelectionNeedsACurrentDocumentWithASelection) {
    EXPECT_FALSE(shell::hasSelection(app));
    doc(0).selection = rt::List<core::Handle>{42};
    EXPECT_TRUE(shell::hasSelection(app));
    app.currentDocument = -1;
    EXPECT_FALSE(shell::hasSelection(app));
    app.currentDocument = 5;
    EXPECT_FALSE(shell::hasSelection(app));
    app = AppState{};
    EXPECT_FALSE(shell::hasSelection(app));
}

} // namespace
