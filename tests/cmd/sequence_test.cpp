// Typed sequences through the engine's own input path, with the drawing and the log they leave.

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "session.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace zed::cmd {
namespace {

using testing::Session;

struct Segment {
    double x1, y1, x2, y2;
};

struct SequenceCase {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<std::string> log;
    std::vector<Segment> lines; // the LINE entities left, in drawing order
    int64_t undoSteps;
};

std::vector<Segment> linesOf(const EditorState& st) {
    std::vector<Segment> out;
    for (const core::Entity& e : st.drawing.entities)
        if (const core::LineData* l = core::payloadIf<core::LineData>(e))
            out.push_back({l->startX, l->startY, l->endX, l->endY});
    return out;
}

class Sequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequences, LeaveTheDrawingAndTheLog) {
    const SequenceCase& c = GetParam();
    Session s;
    s.run(c.inputs);
    EXPECT_EQ(s.log(), c.log);
    std::vector<Segment> got = linesOf(s.st);
    ASSERT_EQ(got.size(), c.lines.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x1, c.lines[i].x1);
        EXPECT_DOUBLE_EQ(got[i].y1, c.lines[i].y1);
        EXPECT_DOUBLE_EQ(got[i].x2, c.lines[i].x2);
        EXPECT_DOUBLE_EQ(got[i].y2, c.lines[i].y2);
    }
    EXPECT_EQ(s.st.undoStack.size(), c.undoSteps);
    EXPECT_EQ(s.st.commandName.str(), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Engine, Sequences, ::testing::Values(
    SequenceCase{"one_line",
        {"L", "0,0", "100,50", "<Enter>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 100,50",
         "Specify next point or [Undo]:"},
        {{0, 0, 100, 50}}, 1},
    SequenceCase{"undo_takes_it_back",
        {"L", "0,0", "100,50", "<Enter>", "U"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 100,50",
         "Specify next point or [Undo]:", "Command: U", "LINE"},
        {}, 0},
    SequenceCase{"redo_brings_it_back",
        {"L", "0,0", "100,50", "<Enter>", "U", "REDO"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 100,50",
         "Specify next point or [Undo]:", "Command: U", "LINE", "Command: REDO", "LINE"},
        {{0, 0, 100, 50}}, 1},
    SequenceCase{"escape_before_a_segment_leaves_no_trace",
        {"L", "0,0", "<Esc>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "*Cancel*"},
        {}, 0},
    SequenceCase{"escape_keeps_the_segments_drawn",
        {"L", "0,0", "10,0", "<Esc>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 10,0", "*Cancel*"},
        {{0, 0, 10, 0}}, 1},
    SequenceCase{"close_draws_the_closing_segment",
        {"LINE", "0,0", "10,0", "10,10", "c"},
        {"Command: LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 10,0",
         "Specify next point or [Undo]: 10,10", "Specify next point or [Close/Undo]: c"},
        {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}}, 1},
    SequenceCase{"in_command_undo_and_zero_length",
        {"L", "0,0", "0,0", "5,0", "u", "u", "7,0", "<Enter>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 0,0",
         "Zero-length line ignored.", "Specify next point or [Undo]: 5,0", "Specify next point or [Undo]: u",
         "Specify next point or [Undo]: u", "All segments already undone.", "Specify next point or [Undo]: 7,0",
         "Specify next point or [Undo]:"},
        {{0, 0, 7, 0}}, 1},
    SequenceCase{"bad_point_reprompts",
        {"L", "abc", "1,2,3,4", "0,0", "<Enter>"},
        {"Command: L", "LINE", "Specify first point: abc", "Point or option keyword required.",
         "Specify first point: 1,2,3,4", "Point or option keyword required.", "Specify first point: 0,0",
         "Specify next point or [Undo]:"},
        {}, 0},
    SequenceCase{"deeply_nested_expression_reprompts",
        {"L", std::string(5000, '(') + "1", "<Esc>"},
        {"Command: L", "LINE", "Specify first point: " + std::string(5000, '(') + "1",
         "Point or option keyword required.", "*Cancel*"},
        {}, 0},
    SequenceCase{"unknown_command",
        {"XYZ"},
        {"Command: XYZ", "Unknown command \"XYZ\".  Press F1 for help."},
        {}, 0},
    SequenceCase{"enter_at_idle_without_a_last_command",
        {"<Enter>"},
        {"Command:"},
        {}, 0},
    SequenceCase{"enter_repeats_the_last_command",
        {"L", "0,0", "1,0", "<Enter>", "<Enter>", "<Esc>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 1,0",
         "Specify next point or [Undo]:", "Command: LINE", "*Cancel*"},
        {{0, 0, 1, 0}}, 1},
    SequenceCase{"enter_at_first_point_continues_the_last_line",
        {"L", "0,0", "3,4", "<Enter>", "L", "<Enter>", "3,0", "<Enter>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 3,4",
         "Specify next point or [Undo]:", "Command: L", "LINE", "Specify first point:", "",
         "Specify next point or [Undo]: 3,0", "Specify next point or [Undo]:"},
        {{0, 0, 3, 4}, {3, 4, 3, 0}}, 2},
    SequenceCase{"relative_and_polar_points",
        {"L", "10,10", "@5,0", "@5<90", "<Enter>"},
        {"Command: L", "LINE", "Specify first point: 10,10", "Specify next point or [Undo]: @5,0",
         "Specify next point or [Undo]: @5<90", "Specify next point or [Close/Undo]:"},
        {{10, 10, 15, 10}, {15, 10, 15, 15}}, 1},
    SequenceCase{"transparent_zoom_resumes_line",
        {"L", "0,0", "'Z", "<Enter>", "4,0", "<Enter>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 'Z", ">>",
         "Specify corner of window, enter a scale factor (nX or nXP), or "
         "[All/Center/Dynamic/Extents/Previous/Scale/Window/Object] <real time>:",
         "Resuming LINE command.", "Specify next point or [Undo]: 4,0", "Specify next point or [Undo]:"},
        {{0, 0, 4, 0}}, 1},
    SequenceCase{"line_may_not_run_transparently",
        {"L", "'LINE", "<Esc>"},
        {"Command: L", "LINE", "Specify first point: 'LINE",
         "** That command may not be invoked transparently **", "*Cancel*"},
        {}, 0},
    SequenceCase{"undo_zero_is_refused",
        {"L", "0,0", "1,0", "<Enter>", "UNDO", "0", "<Esc>"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 1,0",
         "Specify next point or [Undo]:", "Command: UNDO",
         "Current settings: Auto = On, Control = All, Combine = Yes, Layer = Yes",
         "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: 0",
         "Requires a positive integer.", "*Cancel*"},
        {{0, 0, 1, 0}}, 1},
    SequenceCase{"undo_bad_keyword_and_fraction",
        {"UNDO", "zz", "1.5", "<Esc>"},
        {"Command: UNDO", "Current settings: Auto = On, Control = All, Combine = Yes, Layer = Yes",
         "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: zz",
         "Requires an integer value or option keyword.",
         "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: 1.5",
         "Requires an integer value or option keyword.", "*Cancel*"},
        {}, 0},
    SequenceCase{"qtext_keyword_must_exist",
        {"QTEXT", "MAYBE", "<Esc>"},
        {"Command: QTEXT", "Enter mode [ON/OFF] <OFF>: MAYBE", "Invalid option keyword.", "*Cancel*"},
        {}, 0},
    SequenceCase{"huge_undo_stops_at_the_bottom",
        {"L", "0,0", "1,0", "<Enter>", "L", "0,0", "2,0", "<Enter>", "UNDO", "900000000000000"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 1,0",
         "Specify next point or [Undo]:", "Command: L", "LINE", "Specify first point: 0,0",
         "Specify next point or [Undo]: 2,0", "Specify next point or [Undo]:", "Command: UNDO",
         "Current settings: Auto = On, Control = All, Combine = Yes, Layer = Yes",
         "Enter the number of operations to undo or [Auto/Control/BEgin/End/Mark/Back] <1>: 900000000000000",
         "LINE LINE"},
        {}, 0},
    SequenceCase{"huge_mredo_stops_when_the_redo_stack_is_empty",
        {"L", "0,0", "1,0", "<Enter>", "U", "MREDO", "900000000000000"},
        {"Command: L", "LINE", "Specify first point: 0,0", "Specify next point or [Undo]: 1,0",
         "Specify next point or [Undo]:", "Command: U", "LINE", "Command: MREDO",
         "Enter number of actions or [All/Last]: 900000000000000", "LINE", "Nothing to redo"},
        {{0, 0, 1, 0}}, 1}),
    [](const ::testing::TestParamInfo<SequenceCase>& i) { return std::string(i.param.name); });
// clang-format on

TEST(Sequence, OneLineOnLayerZeroWithTheNextFreeHandle) {
    Session s;
    core::Handle expected = s.st.drawing.nextHandle;
    s.run({"L", "0,0", "100,50", "<Enter>"});
    ASSERT_EQ(s.st.drawing.entities.size(), 1);
    const core::Entity& e = s.st.drawing.entities[0];
    EXPECT_EQ(e.kind(), core::EntityKind::LINE);
    EXPECT_EQ(e.layer.str(), "0");
    EXPECT_EQ(e.handle, expected);
    EXPECT_EQ(s.st.drawing.nextHandle, expected + 1);
    EXPECT_EQ(s.st.lastEntity, expected);
    EXPECT_EQ(s.st.promptText.str(), "Command:");
    EXPECT_EQ(s.st.undoLabels.back().uppercased().str(), "LINE");

    s.run({"U"});
    EXPECT_EQ(s.st.drawing.entities.size(), 0);
    s.run({"REDO"});
    ASSERT_EQ(s.st.drawing.entities.size(), 1);
    EXPECT_EQ(s.st.drawing.entities[0].handle, expected);
    EXPECT_EQ(s.st.undoCount, 3);
}

TEST(Sequence, BadInputChangesNothingInTheDrawing) {
    Session s;
    s.run({"L", "0,0", "10,0"});
    core::Drawing before = s.st.drawing;
    for (const char* bad : {"x", "1,", ",2", "<", "abc<def", "@@1,2", "1 2 3 4"})
        s.act(bad);
    EXPECT_EQ(s.st.drawing, before);
    EXPECT_EQ(s.st.commandName.str(), "LINE");
    EXPECT_EQ(s.st.promptText.str(), "Specify next point or");
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

TEST(Sequence, LineContinuesTangentFromTheLastArc) {
    testing::Session s;
    startCommand(s.state(), "ARC"_s);
    addNewEntity(s.state(), core::makePayload(core::ArcData{0, 0, 5, 0, M_PI / 2})); // ends at (0, 5)
    endCommand(s.state());
    s.run({"L", "<Enter>"});
    EXPECT_EQ(s.st.promptText.str(), "Length of line");
    // Behind the arc's end the preview does not run backwards.
    UiPayload c;
    c.x = 5;
    c.y = 5;
    handleUiAction(s.state(), uiCursor, c);
    const core::LineData& p = core::payloadOf<core::LineData>(s.st.preview[0]);
    EXPECT_NEAR(p.endX, 0, 1e-12);
    EXPECT_NEAR(p.endY, 5, 1e-12);
    s.run({"10", "<Enter>"});
    const core::LineData& l = core::payloadOf<core::LineData>(s.st.drawing.entities[1]);
    EXPECT_NEAR(l.startX, 0, 1e-12);
    EXPECT_NEAR(l.startY, 5, 1e-12);
    EXPECT_NEAR(l.endX, -10, 1e-9);
    EXPECT_NEAR(l.endY, 5, 1e-9);
}

TEST(Sequence, NothingToContinueFrom) {
    testing::Session s;
    startCommand(s.state(), "CIRCLE"_s);
    addNewEntity(s.state(), core::CircleData{0, 0, 5});
    endCommand(s.state());
    s.run({"L", "<Enter>"});
    EXPECT_EQ(s.st.log.back().str(), "No line or arc to continue.");
    EXPECT_EQ(s.st.promptText.str(), "Specify first point");
}

} // namespace
} // namespace zed::cmd

namespace zed::cmd {
namespace {

// Clicks reach a point prompt as points and an object prompt as picks; both echo the bare prompt.
TEST(Sequence, ClicksAtPointAndObjectPrompts) {
    testing::Session s;
    s.act("L");
    s.click(0, 0);
    s.click(100, 50);
    s.act("<Enter>");
    ASSERT_EQ(s.st.drawing.entities.size(), 1);
    EXPECT_EQ(s.log(), (std::vector<std::string>{"Command: L", "LINE", "Specify first point:",
                                                 "Specify next point or [Undo]:", "Specify next point or [Undo]:"}));
    s.clearLog();
    s.act("ERASE");
    s.click(50, 25);
    s.act("<Enter>");
    EXPECT_EQ(s.st.drawing.entities.size(), 0);
    EXPECT_EQ(s.log(), (std::vector<std::string>{"Command: ERASE", "Select objects: 1 found", "Select objects:"}));
    s.act("U");
    EXPECT_EQ(s.st.drawing.entities.size(), 1);
    EXPECT_EQ(s.log().back(), "ERASE");
}

} // namespace
} // namespace zed::cmd
