// Undo and redo: the step limit with its marks, labels, UNDO Mark and Back, MREDO, what comes back
// with a snapshot, and the comparison of two versions of a drawing.

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/layer_flags.hpp"
#include "cmd/undo.hpp"
#include "query/index.hpp"
#include "query/pick.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

namespace zed::cmd {
namespace {

using testing::Session;

void drawLine(Session& s, double x) {
    s.run({"L", std::to_string(x) + ",0", std::to_string(x) + ",5", "<Enter>"});
}

TEST(Undo, TwoChangesInOneCommandAreOneStep) {
    Session s;
    s.run({"L", "0,0", "1,0", "2,0", "3,0", "<Enter>"});
    EXPECT_EQ(s.st.drawing.entities.size(), 3);
    EXPECT_EQ(s.st.undoStack.size(), 1);
    s.act("U");
    EXPECT_EQ(s.st.drawing.entities.size(), 0);
}

TEST(Undo, LabelsOfUnknownCommandsCapitaliseTheirWords) {
    EXPECT_EQ(undoLabelFor("FOO_BAR"_s).str(), "FOO_BAR");
    EXPECT_EQ(undoLabelFor("foo bar"_s).str(), "Foo Bar");
    EXPECT_EQ(undoLabelFor(""_s).str(), "Properties");
    EXPECT_EQ(undoLabelFor("_GRIP"_s).str(), "Grip Edit");
    EXPECT_EQ(undoLabelFor("SETVAR"_s).str(), "Setvar");
    EXPECT_EQ(undoLabelFor("LINE"_s).str(), "Line");
}

TEST(Undo, LimitDropsTheOldestStepAndMovesTheMarks) {
    Session s;
    for (int i = 0; i < 5; ++i) {
        startCommand(s.state(), "LINE"_s);
        beginUndoStep(s.state());
        endCommand(s.state());
    }
    s.st.undoMarks = rt::List<int64_t>{0, 5};
    for (int i = 5; i < 201; ++i) {
        startCommand(s.state(), "LINE"_s);
        beginUndoStep(s.state());
        endCommand(s.state());
    }
    EXPECT_EQ(s.st.undoStack.size(), kUndoLimit);
    EXPECT_EQ(s.st.undoMarks, (rt::List<int64_t>{4}));
    EXPECT_EQ(s.st.undoCount, 201);
}

TEST(Undo, SeveralStepsEchoTheirLabelsInOrder) {
    Session s;
    drawLine(s, 0);
    s.act("RAY");
    s.act("0,0");
    s.act("1,1");
    s.act("<Enter>");
    s.clearLog();
    s.run({"UNDO", "5"});
    EXPECT_EQ(s.log().back(), "RAY LINE");
    s.clearLog();
    s.run({"UNDO", "<Enter>"});
    EXPECT_EQ(s.log().back(), "Everything has been undone");
}

TEST(Undo, MarkAndBack) {
    Session s;
    drawLine(s, 0);
    s.run({"UNDO", "M"});
    EXPECT_EQ(s.st.undoMarks, (rt::List<int64_t>{1}));
    drawLine(s, 1);
    drawLine(s, 2);
    s.clearLog();
    s.run({"UNDO", "B"});
    EXPECT_EQ(s.log().back(), "Mark encountered");
    EXPECT_EQ(s.st.drawing.entities.size(), 1);
    // Back without marks asks first, and Enter undoes everything.
    s.run({"UNDO", "B"});
    EXPECT_EQ(s.st.promptText.str(), "This will undo everything. OK?");
    s.act("<Enter>");
    EXPECT_EQ(s.st.drawing.entities.size(), 0);
    EXPECT_TRUE(s.st.undoStack.empty());
}

TEST(Redo, MredoLastRedoesEverythingWithoutTheClosingLine) {
    Session s;
    for (int i = 0; i < 3; ++i)
        drawLine(s, i);
    s.run({"UNDO", "3"});
    s.clearLog();
    s.run({"MREDO", "L"});
    EXPECT_EQ(s.log(), (std::vector<std::string>{"Command: MREDO", "Enter number of actions or [All/Last]: L",
                                                 "LINE", "LINE", "LINE"}));
    EXPECT_EQ(s.st.drawing.entities.size(), 3);
    s.run({"UNDO", "3"});
    s.clearLog();
    s.run({"MREDO", "A"});
    EXPECT_EQ(s.log().back(), "Everything has been redone");
    s.clearLog();
    s.act("REDO");
    EXPECT_EQ(s.log().back(), "Nothing to redo");
}

TEST(Undo, SelectionAndHotGripsLoseEntitiesThatGoAway) {
    Session s;
    drawLine(s, 0);
    drawLine(s, 1);
    core::Handle first = s.st.drawing.entities[0].handle, second = s.st.drawing.entities[1].handle;
    s.st.selection = rt::List<core::Handle>{first, second};
    s.st.hotGrips = rt::List<HotGrip>{{second, 0}};
    s.act("U");
    EXPECT_EQ(s.st.selection, (rt::List<core::Handle>{first}));
    EXPECT_TRUE(s.st.hotGrips.empty());
    EXPECT_TRUE(s.st.dirtyHandles.contains(second));
}

TEST(Undo, ASnapshotOfAnotherSpaceStartsTheSelectionAfresh) {
    Session s;
    drawLine(s, 0);
    s.st.selection = rt::List<core::Handle>{s.st.drawing.entities[0].handle};
    core::Drawing layout = s.st.drawing;
    ASSERT_FALSE(layout.layouts.empty());
    core::setCurrentLayout(layout, 0);
    applySnapshot(s.state(), layout);
    EXPECT_TRUE(s.st.selection.empty());
    EXPECT_TRUE(s.st.regenAll);
    indexQuery(s.state());
    EXPECT_EQ(s.st.indexLayout, 0);
}

core::Entity lineAt(core::Handle h, double x) {
    core::Entity e;
    e.handle = h;
    core::setPayload(e, core::LineData{x, 0, x, 1});
    return e;
}

TEST(Undo, ChangedHandlesBetweenVersions) {
    core::Drawing a = core::newDrawing(true);
    for (core::Handle h = 300; h < 310; ++h)
        core::addEntity(a, lineAt(h, static_cast<double>(h)));
    EXPECT_TRUE(changedHandles(a, a).empty());

    core::Drawing changed = a;
    changed.entities.set(4, lineAt(304, -1));
    EXPECT_EQ(changedHandles(a, changed).keys(), (rt::List<core::Handle>{304}));

    core::Drawing removed = a;
    core::deleteEntities(removed, rt::Set<core::Handle>{302});
    EXPECT_EQ(changedHandles(a, removed).keys(), (rt::List<core::Handle>{302}));

    core::Drawing added = a;
    core::addEntity(added, lineAt(400, 1));
    EXPECT_EQ(changedHandles(a, added).keys(), (rt::List<core::Handle>{400}));

    // Only the drawing order changed: the handles at the positions that differ, as a holds them.
    core::Drawing swapped = a;
    swapped.entities.set(1, a.entities[2]);
    swapped.entities.set(2, a.entities[1]);
    rt::Map<core::Handle, bool> order = changedHandles(a, swapped);
    EXPECT_EQ(order.size(), 2);
    EXPECT_TRUE(order.contains(301));
    EXPECT_TRUE(order.contains(302));
}

TEST(Undo, InCommandUndoTakesBackTheCommandsOwnSteps) {
    Session s;
    startCommand(s.state(), "TEST"_s);
    EXPECT_FALSE(undoCommandStep(s.state()));
    EXPECT_EQ(s.st.log.back().str(), "All operations have been undone.");
    recordCommandStep(s.state());
    addNewEntity(s.state(), core::LineData{0, 0, 1, 1});
    EXPECT_TRUE(undoCommandStep(s.state()));
    EXPECT_EQ(s.st.drawing.entities.size(), 0);
    EXPECT_EQ(s.st.undoStack.size(), 1);
}

TEST(Undo, ChangeOutsideACommandKeepsItsOwnLabel) {
    Session s;
    recordUndoWithLabel(s.state(), "Layer Properties"_s);
    EXPECT_EQ(s.st.undoLabels.back().str(), "Layer Properties");
    EXPECT_TRUE(s.st.undoFlagRestorePending);
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

// The index kept up to date change by change answers as one built afresh from the drawing.
TEST(SpatialIndex, FollowsCommandsUndoAndRedo) {
    testing::Session s;
    for (int i = 0; i < 6; ++i)
        s.run({"L", std::to_string(i * 10) + ",0", std::to_string(i * 10) + ",5", "<Enter>"});
    auto agrees = [&](const char* when) {
        LayerFlagSets flags = collectLayerFlags(s.st.drawing);
        query::SpatialIndex fresh = query::buildIndex(s.st.drawing);
        EXPECT_EQ(query::pickAll(s.st.spatialIndex, flags, true), query::pickAll(fresh, flags, true)) << when;
        EXPECT_EQ(query::pickCrossing(s.st.spatialIndex, 5, 1, 45, 2, flags, true),
                  query::pickCrossing(fresh, 5, 1, 45, 2, flags, true))
            << when;
    };
    agrees("after drawing");
    s.st.selection = rt::List<core::Handle>{s.st.drawing.entities[2].handle};
    s.act("ERASE");
    agrees("after erasing from the middle");
    s.run({"L", "25,-1", "25,6", "<Enter>"});
    agrees("after drawing again");
    s.run({"U", "U"});
    agrees("after two undos");
    s.run({"REDO"});
    agrees("after a redo");
    EXPECT_EQ(s.st.drawing.entities.size(), 5);
}

} // namespace
} // namespace zed::cmd
