// Shell actions: the idle prompt, Escape, commands from menus while another runs, cursor moves,
// and view requests applied to a layout viewport.

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/layer_flags.hpp"
#include "cmd/shell_actions.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zed::cmd {
namespace {

using testing::Session;

TEST(ShellActions, SpacesAreEnterButAnAnswerIsSubmittedAsIs) {
    Session s;
    s.act("   ");
    EXPECT_EQ(s.log(), std::vector<std::string>{"Command:"});
    s.clearLog();
    UiPayload p;
    p.text = " line "_s;
    handleUiAction(s.state(), uiAnswer, p);
    EXPECT_EQ(s.log()[0], "Command: line");
    EXPECT_EQ(s.st.commandName.str(), "LINE");
}

TEST(ShellActions, MenuZoomRunsTransparentlyElseCancelsSilently) {
    Session s;
    s.run({"L", "0,0"});
    UiPayload p;
    p.text = "Z"_s;
    handleUiAction(s.state(), uiCommand, p);
    EXPECT_EQ(s.st.commandName.str(), "ZOOM");
    EXPECT_EQ(s.st.suspended.size(), 1);
    // ZOOM again while a transparent command is suspended: the running one is cancelled silently.
    s.clearLog();
    handleUiAction(s.state(), uiCommand, p);
    EXPECT_EQ(s.st.commandName.str(), "ZOOM");
    EXPECT_TRUE(s.st.suspended.empty());
    EXPECT_EQ(s.log()[0], "Command: Z");
}

TEST(ShellActions, EscapeDuringATransparentZoomEndsBoth) {
    Session s;
    s.run({"L", "0,0", "'Z"});
    s.clearLog();
    s.act("<Esc>");
    EXPECT_EQ(s.log(), std::vector<std::string>{"*Cancel*"});
    EXPECT_EQ(s.st.commandName.str(), "");
    EXPECT_TRUE(s.st.suspended.empty());
    EXPECT_EQ(s.st.promptText.str(), "Command:");
}

TEST(ShellActions, EscapeAtTheIdlePromptClearsTheSelection) {
    Session s;
    s.run({"L", "0,0", "1,0", "<Enter>"});
    s.st.selection = rt::List<core::Handle>{s.st.drawing.entities[0].handle};
    s.st.hotGrips = rt::List<HotGrip>{{s.st.drawing.entities[0].handle, 0}};
    s.act("<Esc>");
    EXPECT_TRUE(s.st.selection.empty());
    EXPECT_TRUE(s.st.hotGrips.empty());
    EXPECT_TRUE(s.st.log.back() != "*Cancel*"_s);
}

TEST(ShellActions, CursorDrivesTheRubberBandPreview) {
    Session s;
    s.run({"L", "0,0"});
    UiPayload p;
    p.x = 3;
    p.y = 4;
    handleUiAction(s.state(), uiCursor, p);
    ASSERT_EQ(s.st.preview.size(), 1);
    const core::LineData& l = core::payloadOf<core::LineData>(s.st.preview[0]);
    EXPECT_DOUBLE_EQ(l.endX, 3);
    EXPECT_DOUBLE_EQ(l.endY, 4);
    EXPECT_TRUE(s.st.cursorSet);
    // With an angle override the cursor is projected onto the override line.
    s.act("<0");
    handleUiAction(s.state(), uiCursor, p);
    const core::LineData& m = core::payloadOf<core::LineData>(s.st.preview[0]);
    EXPECT_NEAR(m.endX, 3, 1e-12);
    EXPECT_NEAR(m.endY, 0, 1e-12);
    s.act("<Esc>");
    EXPECT_TRUE(s.st.preview.empty());
}

TEST(ShellActions, RayPreviewAndRays) {
    Session s;
    s.run({"RAY", "0,0", "2,0", "0,3", "0,0", "<Enter>"});
    ASSERT_EQ(s.st.drawing.entities.size(), 2);
    const core::RayData& r = core::payloadOf<core::RayData>(s.st.drawing.entities[1]);
    EXPECT_DOUBLE_EQ(r.dirX, 0);
    EXPECT_DOUBLE_EQ(r.dirY, 1);
}

TEST(ShellActions, QtextSwitchesTheModeAsOneStepAndAsksForARegen) {
    Session s;
    s.run({"QTEXT", "ON"});
    EXPECT_TRUE(s.st.drawing.header.qtextMode);
    EXPECT_EQ(s.st.undoStack.size(), 1);
    EXPECT_EQ(s.st.viewRequestKind, 7);
    EXPECT_TRUE(s.st.regenAll);
    s.run({"FILL", "<Enter>"});
    EXPECT_EQ(s.st.undoStack.size(), 1);
    s.run({"FILL", "OFF"});
    EXPECT_FALSE(s.st.drawing.header.fillMode);
}

// A layout whose viewport shows model space at 1:2 on a 200 x 100 paper window.
struct LayoutFixture {
    Session s;
    core::Handle vp = 0;
    LayoutFixture(bool locked = false) {
        core::setCurrentLayout(s.st.drawing, 0);
        core::ViewportData v;
        v.centerX = 150;
        v.centerY = 100;
        v.width = 200;
        v.height = 100;
        v.viewCenterX = 50;
        v.viewCenterY = 25;
        v.viewHeight = 200;
        v.locked = locked;
        startCommand(s.state(), "MVIEW"_s);
        vp = addNewEntity(s.state(), core::makePayload(v));
        endCommand(s.state());
        s.st.drawing.layouts.update(0, [&](core::Layout& l) { l.activeViewport = vp; });
        s.st.undoStack = {};
        s.st.undoLabels = {};
        s.clearLog();
    }
    core::ViewportData viewport() const {
        return core::payloadOf<core::ViewportData>(*s.st.drawing.entities.findHandle(vp));
    }
};

TEST(ViewRequests, ZoomScaleInAViewportAndBackWithPrevious) {
    LayoutFixture f;
    f.s.run({"ZOOM", "2"});
    EXPECT_DOUBLE_EQ(f.viewport().viewHeight, 100);
    EXPECT_EQ(f.s.st.viewRequestKind, 0);
    EXPECT_EQ(f.s.st.undoLabels, (rt::List<rt::Str>{"Zoom"_s}));
    f.s.run({"ZOOM", "2"});
    EXPECT_DOUBLE_EQ(f.viewport().viewHeight, 50);
    EXPECT_EQ(f.s.st.undoLabels.size(), 1); // consecutive zooms merge into one step
    f.s.run({"ZOOM", "P"});
    EXPECT_DOUBLE_EQ(f.viewport().viewHeight, 100);
    f.s.run({"ZOOM", "P"});
    EXPECT_DOUBLE_EQ(f.viewport().viewHeight, 50);
}

TEST(ViewRequests, ALockedViewportLeavesAPaperRequestForTheShell) {
    LayoutFixture f(true);
    f.s.run({"ZOOM", "2"});
    EXPECT_DOUBLE_EQ(f.viewport().viewHeight, 200);
    EXPECT_EQ(f.s.st.viewRequestKind, 3);
    auto [k, r] = viewRequestToPaper(8, ViewRequest{}, f.viewport());
    EXPECT_EQ(k, 0);
    ViewRequest centre;
    centre.x1 = 50;
    centre.y1 = 25;
    centre.height = 10;
    auto [k4, r4] = viewRequestToPaper(4, centre, f.viewport());
    EXPECT_EQ(k4, 4);
    EXPECT_DOUBLE_EQ(r4.x1, 150);
    EXPECT_DOUBLE_EQ(r4.y1, 100);
    EXPECT_DOUBLE_EQ(r4.height, 5);
}

TEST(ViewRequests, FitToPolygon) {
    core::ViewportData vp;
    vp.width = 200;
    vp.height = 100;
    vp.viewHeight = 7;
    core::ViewportData fit = fitViewportToPolygon(vp, boxPolygon(0, 0, 40, 10));
    EXPECT_DOUBLE_EQ(fit.viewHeight, 20);
    EXPECT_DOUBLE_EQ(fit.viewCenterX, 20);
    EXPECT_DOUBLE_EQ(fit.viewCenterY, 5);
    EXPECT_EQ(fitViewportToPolygon(vp, {}), vp);
    core::ViewportData point = fitViewportToPolygon(vp, rt::List<Point2>{{1, 1}});
    EXPECT_DOUBLE_EQ(point.viewHeight, 7);
}

TEST(SnapContext, FromTheEditorState) {
    Session s;
    s.st.drawing.headerVars.set("$OSNAPHATCH"_s, "0"_s);
    EXPECT_FALSE(buildSnapContext(s.st).snapHatches);
    s.st.drawing.headerVars.set("$OSNAPHATCH"_s, "1"_s);
    EXPECT_TRUE(buildSnapContext(s.st).snapHatches);
    s.run({"L", "2,3"});
    SnapContext c = buildSnapContext(s.st);
    EXPECT_TRUE(c.basePointSet);
    EXPECT_DOUBLE_EQ(c.basePoint.x, 2);
    EXPECT_TRUE(c.ignore.empty());
    s.st.step.entities.push(newEntityWithCurrentProperties(s.st, core::LineData{0, 0, 1, 0}));
    s.st.step.entities.push(newEntityWithCurrentProperties(s.st, core::LineData{1, 0, 1, 1}));
    EXPECT_EQ(buildSnapContext(s.st).pieces.size(), 2);
    s.st.commandName = "_GRIP"_s;
    s.st.step.handles = rt::List<core::Handle>{7, 9};
    EXPECT_EQ(buildSnapContext(s.st).ignore.size(), 2);
}

} // namespace
} // namespace zed::cmd
