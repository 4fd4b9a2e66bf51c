// Grip editing: stretch, the mode cycle with its banners, copies as one undo step, rotate with a
// reference, scale refusals, locked layers, and the parameter grips of associative arrays.

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/grips.hpp"
#include "core/tables.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::cmd {
namespace {

using testing::Session;

struct GripFixture {
    Session s;
    core::Handle line = 0;
    GripFixture() {
        s.run({"L", "0,0", "10,0", "<Enter>"});
        line = s.st.drawing.entities[0].handle;
        s.st.selection = rt::List<core::Handle>{line};
        s.st.undoStack = {};
        s.st.undoLabels = {};
        s.clearLog();
    }
    void grip(int64_t index) {
        UiPayload p;
        p.handle = line;
        p.index = index;
        handleUiAction(s.state(), uiGrip, p);
    }
    core::LineData lineData() const {
        return core::payloadOf<core::LineData>(*s.st.drawing.entities.findHandle(line));
    }
};

TEST(Grips, StretchMovesTheClickedEnd) {
    GripFixture f;
    f.grip(1);
    EXPECT_EQ(f.s.log(), std::vector<std::string>{"** STRETCH **"});
    EXPECT_EQ(formatPromptLine(f.s.st.promptText, f.s.st.keywords, f.s.st.defaultValue).str(),
              "Specify stretch point or [Base point/Copy/Undo/eXit]:");
    f.s.act("10,5");
    core::LineData l = f.lineData();
    EXPECT_DOUBLE_EQ(l.startX, 0);
    EXPECT_DOUBLE_EQ(l.endX, 10);
    EXPECT_DOUBLE_EQ(l.endY, 5);
    EXPECT_EQ(f.s.st.commandName.str(), "");
    EXPECT_EQ(f.s.st.selection, (rt::List<core::Handle>{f.line}));
    EXPECT_TRUE(f.s.st.hotGrips.empty());
    EXPECT_EQ(f.s.st.undoLabels, (rt::List<rt::Str>{"Grip Edit"_s}));
}

TEST(Grips, EnterCyclesTheModesWithOneBannerEach) {
    GripFixture f;
    f.grip(0);
    for (int i = 0; i < 5; ++i)
        f.s.act("<Enter>");
    std::vector<std::string> banners;
    for (const std::string& l : f.s.log())
        if (l.rfind("** ", 0) == 0) banners.push_back(l);
    EXPECT_EQ(banners, (std::vector<std::string>{"** STRETCH **", "** MOVE **", "** ROTATE **", "** SCALE **",
                                                 "** MIRROR **", "** STRETCH **"}));
    f.s.act("X");
    EXPECT_EQ(f.s.st.commandName.str(), "");
    EXPECT_TRUE(f.s.st.undoStack.empty());
}

TEST(Grips, CopiesInMoveModeAreOneUndoStep) {
    GripFixture f;
    f.grip(2); // the midpoint (5, 0)
    f.s.run({"MO", "C"});
    EXPECT_EQ(f.s.log().back(), "** MOVE (multiple) **");
    f.s.run({"5,10", "5,20", "<Enter>"});
    EXPECT_EQ(f.s.st.drawing.entities.size(), 3);
    EXPECT_EQ(f.s.st.undoStack.size(), 1);
    EXPECT_EQ(f.s.st.undoLabels.back().str(), "Grip Edit");
    const core::LineData& copy = core::payloadOf<core::LineData>(f.s.st.drawing.entities[2]);
    EXPECT_DOUBLE_EQ(copy.startY, 20);
    f.s.act("U");
    EXPECT_EQ(f.s.st.drawing.entities.size(), 1);
}

TEST(Grips, RotateWithAReferenceAndScaleRefusesZero) {
    GripFixture f;
    f.grip(0); // base (0, 0)
    f.s.run({"RO", "R"});
    EXPECT_EQ(formatPromptLine(f.s.st.promptText, f.s.st.keywords, f.s.st.defaultValue).str(),
              "Specify reference angle <0>:");
    f.s.run({"0,0", "0,1"}); // a reference of 90 degrees
    EXPECT_EQ(f.s.st.promptText.str(), "Specify new angle or");
    f.s.act("180"); // turn by 90 degrees
    core::LineData l = f.lineData();
    EXPECT_NEAR(l.endX, 0, 1e-9);
    EXPECT_NEAR(l.endY, 10, 1e-9);

    f.grip(0);
    f.s.act("SC");
    f.s.act("0");
    EXPECT_EQ(f.s.log().back(), "Value must be positive and nonzero.");
    f.s.act("2");
    EXPECT_NEAR(f.lineData().endY, 20, 1e-9);
}

TEST(Grips, MirrorAboutTheLineFromTheBase) {
    GripFixture f;
    f.grip(0);
    f.s.run({"MI", "0,1"});
    core::LineData l = f.lineData();
    EXPECT_NEAR(l.endX, -10, 1e-9);
    EXPECT_NEAR(l.endY, 0, 1e-9);
}

TEST(Grips, LockedLayerAndStaleGripIndex) {
    GripFixture f;
    f.grip(7);
    EXPECT_EQ(f.s.st.commandName.str(), "");
    core::Layer locked;
    locked.name = "Frozen in time"_s;
    locked.locked = true;
    f.s.st.drawing.layers.push(locked);
    f.s.st.drawing.entities.update(0, [](core::Entity& e) { e.layer = "FROZEN IN TIME"_s; });
    f.grip(0);
    EXPECT_EQ(f.s.log().back(), "Object is on a locked layer.");
    EXPECT_EQ(f.s.st.commandName.str(), "");
}

TEST(Grips, GripToggleTwiceLeavesTheHotGrips) {
    GripFixture f;
    f.s.st.selection = {};
    UiPayload p;
    p.handle = f.line;
    p.index = 1;
    handleUiAction(f.s.state(), uiGripToggle, p);
    handleUiAction(f.s.state(), uiGripToggle, p);
    EXPECT_TRUE(f.s.st.hotGrips.empty());
    EXPECT_EQ(f.s.st.selection, (rt::List<core::Handle>{f.line}));
}

TEST(Grips, TwoHotGripsStretchBothEnds) {
    GripFixture f;
    f.s.st.hotGrips = rt::List<HotGrip>{{f.line, 0}};
    f.grip(1);
    f.s.act("10,3"); // from the clicked end (10, 0): both ends move by (0, 3)
    core::LineData l = f.lineData();
    EXPECT_NEAR(l.startY, 3, 1e-9);
    EXPECT_NEAR(l.endY, 3, 1e-9);
}

core::Entity rectArray(double spacing, int64_t cols, double axisDeg) {
    core::Entity e;
    core::InsertData in;
    in.blockName = "*U1"_s;
    core::setPayload(e, in);
    core::ArrayLink link;
    link.kind = 0;
    link.cols = cols;
    link.rows = 2;
    link.colSpacing = spacing;
    link.rowSpacing = 5;
    link.axisAngle = axisDeg * M_PI / 180.0;
    e.arrayLink = core::Boxed<core::ArrayLink>(link);
    return e;
}

TEST(ArrayGrips, RectangularPlacesAndColumnCount) {
    Session s;
    startCommand(s.state(), "TEST"_s);
    core::Handle h = addEntity(s.state(), rectArray(10, 4, 30));
    endCommand(s.state());
    rt::List<ArrayGrip> g = arrayGrips(s.st.drawing, *s.st.drawing.entities.findHandle(h));
    ASSERT_EQ(g.size(), 6);
    EXPECT_EQ(g[0].label.str(), "Move");
    EXPECT_NEAR(g[2].x, 30 * std::cos(M_PI / 6), 1e-9);
    EXPECT_NEAR(g[2].y, 30 * std::sin(M_PI / 6), 1e-9);
    UiPayload p;
    p.handle = h;
    p.index = 2;
    handleUiAction(s.state(), uiGrip, p);
    EXPECT_EQ(s.st.commandName.str(), "_ARRGRIP");
    EXPECT_EQ(s.log().back(), "** COLUMN COUNT **");
    s.act("0");
    EXPECT_EQ(s.log().back(), "Value must be between 1 and 100000.");
    s.act("6");
    EXPECT_EQ(s.st.drawing.entities.findHandle(h)->arrayLink.get().cols, 6);
    EXPECT_EQ(s.st.commandName.str(), "");
    EXPECT_EQ(s.st.undoLabels.back().str(), "Grip Edit");
}

TEST(ArrayGrips, PolarAngleBetweenItems) {
    struct Case {
        double fillDeg;
        int64_t items;
        double typedDeg, newFillDeg, gripDeg;
    };
    for (Case c : {Case{360, 8, 30, 240, 45}, Case{180, 5, 30, 120, 45}}) {
        Session s;
        core::Entity e = rectArray(0, 1, 0);
        core::ArrayLink link;
        link.kind = 1;
        link.center = Point2{0, 0};
        link.baseX = 10;
        link.count = c.items;
        link.fillAngle = c.fillDeg * M_PI / 180.0;
        e.arrayLink = core::Boxed<core::ArrayLink>(link);
        startCommand(s.state(), "TEST"_s);
        core::Handle h = addEntity(s.state(), e);
        endCommand(s.state());
        rt::List<ArrayGrip> g = arrayGrips(s.st.drawing, *s.st.drawing.entities.findHandle(h));
        ASSERT_EQ(g.size(), 4);
        EXPECT_NEAR(std::atan2(g[2].y, g[2].x) * 180 / M_PI, c.gripDeg, 1e-9);
        UiPayload p;
        p.handle = h;
        p.index = 2;
        handleUiAction(s.state(), uiGrip, p);
        s.act(std::to_string(c.typedDeg));
        EXPECT_NEAR(s.st.drawing.entities.findHandle(h)->arrayLink.get().fillAngle * 180 / M_PI, c.newFillDeg,
                    1e-9);
    }
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(Grips, NoGhostPreviewBeyondTheDragLimit) {
    GripFixture f;
    f.grip(1);
    UiPayload cursor;
    cursor.x = 12;
    cursor.y = 3;
    handleUiAction(f.s.state(), uiCursor, cursor);
    ASSERT_EQ(f.s.st.preview.size(), 2); // the ghost and the band
    EXPECT_EQ(f.s.st.preview[0].xdata.getOr("preview"_s, ""_s).str(), "ghost");
    for (int64_t i = 1; i < kDragPreviewLimit; ++i)
        f.s.st.step.handles.push(1000000 + i);
    handleUiAction(f.s.state(), uiCursor, cursor);
    EXPECT_EQ(f.s.st.preview.size(), 2); // exactly at the limit: still shown
    f.s.st.step.handles.push(999999);
    handleUiAction(f.s.state(), uiCursor, cursor);
    ASSERT_EQ(f.s.st.preview.size(), 1);
    EXPECT_EQ(f.s.st.preview[0].xdata.getOr("preview"_s, ""_s).str(), "band");
}

} // namespace
} // namespace zed::cmd
