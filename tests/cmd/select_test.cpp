// Object selection: report lines of the set, windows and crossings by direction, fences, typed
// options, the click at the idle prompt, SELECTALL and SELECTSIMILAR.

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/select.hpp"
#include "core/tables.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

namespace zed::cmd {
namespace {

using testing::Session;

// Five short vertical lines at x = 0, 10, 20, 30, 40 from y = 0 to y = 5, on layer "0" unless given.
struct Fixture {
    Session s;
    rt::List<core::Handle> h;
    explicit Fixture(std::vector<const char*> layers = {"0", "0", "0", "0", "0"}) {
        for (const char* name : layers) {
            if (!core::findLayerIndex(s.st.drawing, rt::Str(name))) {
                core::Layer l;
                l.name = rt::Str(name);
                s.st.drawing.layers.push(l);
                core::bumpRevisions(s.st.drawing);
            }
        }
        startCommand(s.state(), "TEST"_s);
        for (size_t i = 0; i < layers.size(); ++i) {
            double x = 10.0 * static_cast<double>(i);
            core::Entity e = newEntityWithCurrentProperties(s.st, core::LineData{x, 0, x, 5});
            e.layer = rt::Str(layers[i]);
            h.push(addEntity(s.state(), e));
        }
        endCommand(s.state());
        s.st.undoStack = {};
        indexQuery(s.state());
        s.clearLog();
    }
    void window(double x1, double y1, double x2, double y2, bool remove = false) {
        UiPayload p;
        p.x = x1, p.y = y1, p.x2 = x2, p.y2 = y2, p.remove = remove;
        handleUiAction(s.state(), uiWindow, p);
    }
};

TEST(Selection, ReportLinesOfTheSet) {
    Fixture f;
    f.s.act("SELECT");
    f.s.clearLog();
    f.window(-1, -1, 21, 6);
    EXPECT_EQ(f.s.log().back(), "Select objects: Specify opposite corner: 3 found");
    f.window(-1, -1, 31, 6);
    EXPECT_EQ(f.s.log().back(), "Select objects: Specify opposite corner: 4 found (3 duplicate), 4 total");
    f.s.click(30, 2);
    EXPECT_EQ(f.s.log().back(), "Select objects: 1 found (1 duplicate), 4 total");
    f.s.act("R");
    f.s.click(30, 2);
    EXPECT_EQ(f.s.log().back(), "Remove objects: 1 found, 1 removed, 3 total");
    f.s.click(40, 2);
    EXPECT_EQ(f.s.log().back(), "Remove objects: 1 found, 0 removed, 3 total");
    f.s.act("A");
    EXPECT_EQ(f.s.st.promptText.str(), "Select objects");
    f.s.act("U"); // the remove step recorded nothing
    EXPECT_EQ(f.s.st.selection.size(), 3);
    f.s.act("U");
    f.s.act("U");
    f.s.act("U");
    f.s.act("U");
    EXPECT_EQ(f.s.st.selection.size(), 0);
    f.s.act("U");
    f.s.act("U");
    EXPECT_EQ(f.s.log().back(), "All selection steps have been undone.");
    f.s.act("<Enter>");
    EXPECT_EQ(f.s.st.commandName.str(), "");
}

TEST(Selection, LockedLayersAreCountedButNotTaken) {
    Fixture f({"0", "Locked", "0", "Locked", "0"});
    f.s.st.drawing.layers.update(*core::findLayerIndex(f.s.st.drawing, "Locked"_s),
                                 [](core::Layer& l) { l.locked = true; });
    f.s.act("SELECT");
    f.s.clearLog();
    f.window(-1, -1, 41, 6);
    EXPECT_EQ(f.s.log(), (std::vector<std::string>{"Select objects: Specify opposite corner: 5 found",
                                                   "2 were on a locked layer."}));
    EXPECT_EQ(f.s.st.selection.size(), 3);
}

TEST(Selection, WindowOrCrossingByDirection) {
    Fixture f;
    // Left to right: a window takes only what lies wholly inside.
    f.s.act("SELECT");
    f.s.click(-3, 3);
    EXPECT_EQ(f.s.st.promptText.str(), "Specify opposite corner or");
    f.s.click(15, 6);
    EXPECT_EQ(f.s.st.selection.size(), 0);
    f.s.act("<Esc>");
    // Right to left: a crossing takes what it touches.
    f.s.act("SELECT");
    f.s.click(15, 3);
    f.s.click(-1, 4);
    EXPECT_EQ(f.s.st.selection.size(), 2);
    f.s.act("<Enter>");
    EXPECT_EQ(f.s.st.previousSelection.size(), 2);
}

TEST(Selection, FenceOptionsAndInvalidText) {
    Fixture f;
    f.s.act("SELECT");
    f.s.run({"F", "5,2", "25,2", "25,3", "<Enter>"});
    EXPECT_EQ(f.s.log().back(), "2 found");
    f.s.act("WIN");
    EXPECT_EQ(f.s.log()[f.s.log().size() - 2], "*Invalid selection*");
    EXPECT_EQ(f.s.log().back().rfind("Expects a point or Window/Last/Crossing", 0), 0u);
    f.s.act("L");
    EXPECT_EQ(f.s.log().back(), "1 found, 3 total");
    f.s.act("G");
    f.s.act("nothere");
    EXPECT_EQ(f.s.log().back(), "Group \"NOTHERE\" has not been defined.");
}

TEST(Selection, PreviousAfterTheEntitiesWentAway) {
    Fixture f;
    f.s.act("SELECT");
    f.s.act("P");
    EXPECT_EQ(f.s.log().back(), "No previous selection set.");
    f.s.act("<Esc>");
    f.s.st.previousSelection = rt::List<core::Handle>{f.h[2]};
    f.s.act("SELECT");
    f.s.act("P");
    EXPECT_EQ(f.s.log().back(), "1 found");
}

TEST(Selection, ImpliedWindowAtTheIdlePrompt) {
    Fixture f;
    f.s.click(25, 7);
    EXPECT_EQ(f.s.st.commandName.str(), "_IMPLIED");
    EXPECT_EQ(f.s.st.lastCommand.str(), "");
    f.s.click(5, 3); // right to left: crossing
    EXPECT_EQ(f.s.st.commandName.str(), "");
    EXPECT_EQ(f.s.st.selection, (rt::List<core::Handle>{f.h[1], f.h[2]}));
    // A click on an entity adds it; with the remove flag on empty space nothing happens.
    f.s.click(40, 1);
    EXPECT_EQ(f.s.st.selection.size(), 3);
    UiPayload p;
    p.x = 100, p.y = 100, p.aperture = 1, p.remove = true;
    handleUiAction(f.s.state(), uiPointPick, p);
    EXPECT_EQ(f.s.st.commandName.str(), "");
    // F after the first corner fences from it; U right after F removes nothing.
    f.s.st.selection = {};
    f.s.click(-5, 2);
    f.s.run({"F", "U", "45,2", "<Enter>"});
    EXPECT_EQ(f.s.st.selection.size(), 5);
}

TEST(Selection, SetPickFirstKeepsExistingHandlesOnce) {
    Fixture f;
    setPickFirst(f.s.st, rt::List<core::Handle>{f.h[0], f.h[0], f.h[1], 424242});
    EXPECT_EQ(f.s.st.selection, (rt::List<core::Handle>{f.h[0], f.h[1]}));
}

TEST(Selection, TwistedBoxFollowsTheScreenAxes) {
    rt::List<Point2> plain = twistedBoxPolygon(0, 0, 2, 1, 0);
    EXPECT_EQ(plain, (rt::List<Point2>{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    rt::List<Point2> turned = twistedBoxPolygon(0, 0, 2, 1, M_PI / 2);
    ASSERT_EQ(turned.size(), 4);
    EXPECT_NEAR(turned[1].x, 0, 1e-12);
    EXPECT_NEAR(turned[1].y, 1, 1e-12);
    EXPECT_NEAR(turned[3].x, 2, 1e-12);
    EXPECT_NEAR(turned[3].y, 0, 1e-12);
}

TEST(SelectAll, LeavesLockedAndHiddenLayersOut) {
    Fixture f({"0", "Locked", "Off", "0", "0"});
    f.s.st.drawing.layers.update(*core::findLayerIndex(f.s.st.drawing, "Locked"_s),
                                 [](core::Layer& l) { l.locked = true; });
    f.s.st.drawing.layers.update(*core::findLayerIndex(f.s.st.drawing, "Off"_s),
                                 [](core::Layer& l) { l.on = false; });
    f.s.act("SELECTALL");
    EXPECT_EQ(f.s.log().back(), "3 found");
    EXPECT_EQ(f.s.st.selection.size(), 3);
}

TEST(SelectSimilar, DefaultMaskIsLayerAndName) {
    Fixture f({"Walls", "walls", "0", "WALLS", "0"});
    startCommand(f.s.state(), "TEST"_s);
    core::Handle arc = addNewEntity(f.s.state(), core::makePayload(core::ArcData{50, 0, 1, 0, 1}));
    f.s.st.drawing.entities.update(*core::entityIndexOfHandle(f.s.st.drawing, arc),
                                   [](core::Entity& e) { e.layer = "Walls"_s; });
    endCommand(f.s.state());
    f.s.st.selection = rt::List<core::Handle>{f.h[0]};
    f.s.act("SELECTSIMILAR");
    EXPECT_EQ(f.s.log().back(), "3 found");
    EXPECT_EQ(f.s.st.selection, (rt::List<core::Handle>{f.h[0], f.h[1], f.h[3]}));
    // SE asks for the mask; 0 keeps only the type.
    f.s.st.selection = {};
    f.s.run({"SELECTSIMILAR", "SE"});
    EXPECT_EQ(formatPromptLine(f.s.st.promptText, f.s.st.keywords, f.s.st.defaultValue).str(),
              "Enter new value for SELECTSIMILARMODE <130>:");
    f.s.act("32");
    f.s.click(20, 1);
    f.s.act("<Enter>");
    EXPECT_EQ(f.s.log().back(), "5 found");
    EXPECT_EQ(f.s.st.remembered.getOr("SELECTSIMILARMODE"_s, 0), 32.0);
    // An empty selection ends without a line.
    f.s.clearLog();
    f.s.st.selection = {};
    f.s.run({"SELECTSIMILAR", "<Enter>"});
    EXPECT_EQ(f.s.log().back(), "Select objects or [SEttings]:");
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(Selection, ImpliedPreviewShowsCrossingFromRightToLeft) {
    Fixture f;
    f.s.click(25, 7);
    UiPayload c;
    c.x = 5;
    c.y = 2;
    handleUiAction(f.s.state(), uiCursor, c);
    ASSERT_EQ(f.s.st.preview.size(), 1);
    EXPECT_EQ(f.s.st.preview[0].xdata.getOr("preview"_s, ""_s).str(), "crossing");
    c.x = 45;
    handleUiAction(f.s.state(), uiCursor, c);
    EXPECT_EQ(f.s.st.preview[0].xdata.getOr("preview"_s, ""_s).str(), "window");
    c.x = 25; // a vertical drag is a window
    handleUiAction(f.s.state(), uiCursor, c);
    EXPECT_EQ(f.s.st.preview[0].xdata.getOr("preview"_s, ""_s).str(), "window");
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(Selection, SubModesRefuseWhatIsNoPoint) {
    Fixture f;
    f.s.act("SELECT");
    f.s.click(25, 7); // empty space: the implied window
    f.s.clearLog();
    f.s.act("WPOLYGON");
    EXPECT_EQ(f.s.log(),
              (std::vector<std::string>{"Specify opposite corner or [Fence/WPolygon/CPolygon]: WPOLYGON",
                                        "Invalid point."}));
    f.s.clearLog();
    f.s.act("U");
    EXPECT_EQ(f.s.log().back(), "Invalid point.");
    f.s.act("FENCE");
    EXPECT_EQ(f.s.st.step.selectMode.str(), "F");
    EXPECT_EQ(f.s.st.step.selectPoints.size(), 1);
    f.s.act("U"); // the first fence point can be taken back here
    EXPECT_TRUE(f.s.st.step.selectPoints.empty());
    f.s.act("<Enter>"); // a fence of no points finds nothing and reports it
    EXPECT_EQ(f.s.log().back(), "0 found");
    EXPECT_EQ(f.s.st.promptText.str(), "Select objects");
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(Selection, APickBringsItsGroup) {
    Fixture f;
    core::Group g;
    g.name = "Trio"_s;
    g.members = {f.h[0], f.h[1], f.h[2]};
    f.s.st.drawing.groups.push(g);
    f.s.act("SELECT");
    f.s.click(10, 2);
    EXPECT_EQ(f.s.log().back(), "Select objects: 3 found, 1 group");
    f.s.click(30, 2);
    EXPECT_EQ(f.s.log().back(), "Select objects: 1 found, 4 total");
    f.s.act("G");
    f.s.act("trio");
    EXPECT_EQ(f.s.log().back(), "3 found (3 duplicate), 4 total");
}

} // namespace
} // namespace zed::cmd
