// The script driver: splitting scripts, argument forms, the command loop and its failures, the
// waits on the virtual clock, finding views by label, and the view-tree and accessibility texts.
#include "rt/dates.hpp"
#include "rt/env.hpp"
#include "ui/host/app.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/host/describe.hpp"
#include "ui/host/script.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

constinit std::vector<std::string>* gEvents = nullptr;

class ScriptTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gEvents = &events;
        ui::ui_clock_set_virtual(0);
    }
    void TearDown() override {
        ui::ui_exit_release_timers();
        ui::ui_drain_completions();
        (void)ui_take_quit_request();
        rt_set_clock_override(0, 0);
        while (ui::ui_script_answer_take()) {
        }
        gEvents = nullptr;
        uitest::UiTest::TearDown();
    }
    // Runs a script on a fresh host whose frame is `frame`, capturing both output streams.
    Outcome run(const std::string& script, rt::Fn<void()> frame) {
        ui::AppHost host;
        ui::ui_host_init(
            host, "Test"_s, 800, 600, 1,
            ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), frame.release()));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Outcome r;
        r.code = ui::ui_script_run(host, rt::Str(script));
        r.out = testing::internal::GetCapturedStdout();
        r.err = testing::internal::GetCapturedStderr();
        return r;
    }
    std::vector<std::string> events;
};

void note(std::string e) {
    gEvents->push_back(std::move(e));
}

std::string clockText() {
    return ui::ui_plain_number(ui::ui_app_time());
}

// ---- splitting and arguments ----

TEST(ScriptSplit, CommandsAndRepetitions) {
    using V = std::vector<std::string>;
    struct Case {
        const char* script;
        V commands;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"\n;\n", {}},
             {"  wait 1 \n\t dump ", {"wait 1", "dump"}},
             {"repeat 3 key tab", {"key tab", "key tab", "key tab"}},
             {"repeat 0 key tab", {}},
             {"repeat x key tab", {"key tab"}},
             {"repeat - key tab", {"key tab"}},
             {"repeat +2 key  tab", {"key  tab", "key  tab"}},
             {"repeat 18446744073709551616 key tab", {"key tab"}},
             {"repeat 3", {"repeat 3"}},
             {"type a;b", {"type a", "b"}},
             {"type \"a;b\"", {"type \"a", "b\""}},
         }) {
        V expanded;
        for (const ui::ScriptStep& step : ui::ui_script_split(c.script))
            for (uint64_t k = 0; k < step.count; ++k)
                expanded.push_back(step.command);
        EXPECT_EQ(expanded, c.commands) << c.script;
    }
}

TEST(ScriptSplit, ARepetitionIsOneStepWithItsCount) {
    // Once written out copy by copy, this ran out of memory before the first command ran.
    std::vector<ui::ScriptStep> steps = ui::ui_script_split("repeat 100000000 reload; dump");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].command, "reload");
    EXPECT_EQ(steps[0].count, 100000000u);
    EXPECT_EQ(steps[1].command, "dump");
    EXPECT_EQ(steps[1].count, 1u);
}

TEST(ScriptSplit, NumbersAndQuotes) {
    std::vector<double> n = ui::ui_script_numbers("1 -2.5 x 1e3\tinf NaN +4 ++5 -");
    ASSERT_EQ(n.size(), 6u);
    EXPECT_EQ(n[0], 1);
    EXPECT_EQ(n[1], -2.5);
    EXPECT_EQ(n[2], 1000);
    EXPECT_TRUE(std::isinf(n[3]));
    EXPECT_TRUE(std::isnan(n[4]));
    EXPECT_EQ(n[5], 4);
    EXPECT_EQ(ui::ui_script_unquote("\"\"OK\""), "OK");
    EXPECT_EQ(ui::ui_script_unquote("\"a \"b\" c\""), "a \"b\" c");
}

TEST(ScriptSplit, KeysForTypedCharacters) {
    struct Case {
        const char* character;
        const char* key;
        bool shift;
    };
    for (const Case& c : std::initializer_list<Case>{{" ", "space", false},
                                                     {"H", "h", true},
                                                     {"i", "i", false},
                                                     {"!", "1", true},
                                                     {"\"", "'", true},
                                                     {"~", "`", true},
                                                     {"\u00C9", "\u00E9", true},
                                                     {"7", "7", false}}) {
        auto [key, shift] = ui::ui_key_for_char(c.character);
        EXPECT_EQ(key, c.key) << c.character;
        EXPECT_EQ(shift, c.shift) << c.character;
    }
}

// ---- the command loop ----

void plainFrame() {
    vstack([] {
        text("Hello"_s);
        button("OK"_s, [] {});
    });
}

TEST_F(ScriptTest, AnEmptyScriptPrintsNothingAndSucceeds) {
    Outcome r = run("\n;\n", [] { plainFrame(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(ScriptTest, AnUnknownWordFailsOnStandardErrorAndStopsTheScript) {
    Outcome r = run("tree\nClick 10 10\ntree", [] { plainFrame(); });
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "Root\n  VStack\n    Text \"Hello\"\n    Button \"OK\"\n");
    EXPECT_EQ(r.err, "script: unknown command `Click`\n");
}

TEST_F(ScriptTest, FailureMessagesOfCommands) {
    struct Case {
        const char* script;
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"repeat 3", "unknown command `repeat`"},
             {"click \"Nope\"", "nothing to click for `\"Nope\"`"},
             {"click shift cmd button 0", "nothing to click for `button 0`"},
             {"click button 99", "nothing to click for `button 99`"},
             {"doubleclick 10", "no view with `.onPointer` for `doubleclick 10`"},
             {"rightclick \"OK\"", "no view with `.onPointer` for `rightclick \"OK\"`"},
             {"press 1", "no view with `.onPointer` or `.draggable` for `press 1`"},
             {"move x", "write it as `move 80 60` (or `move \"Label\"`)"},
             {"hover \"Nope\"", "nothing to hover over for `\"Nope\"`"},
             {"drag 10 10 5", "nothing to drag for `10 10 5`"},
             {"dragto 1 2 3 4",
              "nothing to drag for `dragto 1 2 3 4` (it needs a view with `.draggable`, and a place "
              "to drag it to)"},
             {"wheel 1 2 3", "write it as `wheel 40 60 0 120`"},
             {"pinch 1 2 3", "no view with `.onPointer` for `pinch 1 2 3`"},
             {"close \"Tab\"", "no closable tab `\"Tab\"`"},
             {"window \"Tools\"", "no open window `Tools`"},
             {"menu", "name a menu, then an item in it"},
             {"menu \"File\"", "no menu item File"},
             {"tray", "the app has no `.trayIcon`"},
             {"open \"a.dxf\"", "no view with `.onOpenFile` for `open \"a.dxf\"`"},
             {"drop a.dxf", "no view with `.onDrop` for `drop a.dxf`"},
             {"waitfor \"Never\"", ""},
         }) {
        if (std::string(c.message).empty()) continue;
        Outcome r = run(c.script, [] { plainFrame(); });
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_EQ(r.err, "script: " + std::string(c.message) + "\n") << c.script;
        EXPECT_EQ(r.out, "") << c.script;
    }
}

TEST_F(ScriptTest, CommandsThatNeverFail) {
    Outcome r = run(
        "size 800; size 800 600 1; scroll 0 120; mods shift+cmd; key ctrl++; keyup shift+a; type \"Hi!\"; "
        "compose x; answer cancel; answer \"yes\"; appearance light; animations on; reload; menubar native; "
        "release; click 10 10; wait abc",
        [] { plainFrame(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(ScriptTest, QuitEndsTheRunBeforeTheRemainingCommands) {
    Outcome r = run("quit\ntree", [] { plainFrame(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(ScriptTest, AnswersQueueForTheDialogs) {
    Outcome r = run("answer cancel; answer \"\"yes\"; answer no", [] { plainFrame(); });
    EXPECT_EQ(r.code, 0);
    rt::StringObject* text = nullptr;
    EXPECT_EQ(ui_script_next_answer(&text), 1);
    EXPECT_EQ(ui_script_next_answer(&text), 2);
    EXPECT_EQ(rt::Str::adopt(text).view(), "yes");
    EXPECT_EQ(ui_script_next_answer(&text), 2);
    EXPECT_EQ(rt::Str::adopt(text).view(), "no");
    EXPECT_EQ(ui_script_next_answer(&text), 0);
}

// ---- time ----

// A frame whose first appearance arms the timers a test asks for.
struct Armed {
    double every = 0;
    double after = 0;
    bool done = false;
};
constinit Armed gArmed{};

void armedFrame() {
    text(gArmed.done ? "Done"_s : "Busy"_s);
    ui::ui_set_handler(ui::kOnAppear,
                       ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()),
                                          rt::Fn<void()>([] {
                                              if (gArmed.every > 0)
                                                  ui::every(gArmed.every,
                                                            [] { note("tick " + clockText()); });
                                              if (gArmed.after > 0)
                                                  ui::after(gArmed.after, [] {
                                                      note("after " + clockText());
                                                      gArmed.done = true;
                                                  });
                                          }).release()));
}

TEST_F(ScriptTest, WaitFiresRepeatingTimersAtTheirDueTimes) {
    gArmed = Armed{1, 0, false};
    Outcome r = run("wait 3.5", [] { armedFrame(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"tick 1", "tick 2", "tick 3"}));
    EXPECT_EQ(ui::ui_app_time(), 3.5);
}

TEST_F(ScriptTest, ASteadyTickerDoesNotRebuildTheWindowAtEveryTick) {
    // A long wait under a ticking clock once rebuilt the window at every tick, so application time
    // cost real time; the ticks still all run, in order, and the window shows the last one.
    static int64_t ticks = 0, frames = 0;
    ticks = 0;
    frames = 0;
    Outcome r = run("wait 20000; tree", [] {
        frames += 1;
        text(rt::interp("Ticks ", ticks));
        rt::Fn<void()> arm = [] { ui::every(1, [] { ticks += 1; }); };
        ui::ui_set_handler(
            ui::kOnAppear,
            ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), arm.release()));
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ticks, 20000);
    EXPECT_EQ(r.out, "Root\n  Text \"Ticks 20000\"\n");
    EXPECT_LT(frames, 20);
    EXPECT_EQ(ui::ui_app_time(), 20000);
}

TEST_F(ScriptTest, WaitStopsShortOfALaterTimerAndReachesItNextTime) {
    gArmed = Armed{0, 10, false};
    Outcome r = run("wait 5; tree; wait 5; tree; wait; wait abc", [] { armedFrame(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Root\n  Text \"Busy\"\nRoot\n  Text \"Done\"\n");
    EXPECT_EQ(events, std::vector<std::string>{"after 10"});
    EXPECT_EQ(ui::ui_app_time(), 10);
}

TEST_F(ScriptTest, TheApplicationsCurrentTimeFollowsTheVirtualClock) {
    static double before = 0;
    before = 0;
    Outcome r = run("wait 1; wait 90", [] {
        text("x"_s);
        rt::Fn<void()> arm = [] { ui::after(1, [] { before = rt_time_now(); }); };
        ui::ui_set_handler(
            ui::kOnAppear,
            ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), arm.release()));
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_GT(before, 1e9); // the time of day when the script started, plus one second
    EXPECT_NEAR(rt_time_now() - before, 90, 1e-5);
}

TEST_F(ScriptTest, WaitforStopsTheClockWhenTheLabelAppears) {
    gArmed = Armed{0, 2, false};
    Outcome r = run("waitfor \"Done\"", [] { armedFrame(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(ui::ui_app_time(), 2);
    EXPECT_EQ(events, std::vector<std::string>{"after 2"});
}

TEST_F(ScriptTest, WaitforGivesUpAfterAnHourOfApplicationTime) {
    gArmed = Armed{600, 0, false};
    Outcome r = run("waitfor \"Never\"", [] { armedFrame(); });
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "script: `Never` never appeared (in an hour of the app's time)\n");
    EXPECT_EQ(ui::ui_app_time(), 3600);
    EXPECT_EQ(events.size(), 6u);
}

TEST_F(ScriptTest, WaitDeliversBackgroundResultsBeforeTimeMoves) {
    static rt::Str shown = "Working"_s;
    shown = "Working"_s;
    Outcome r = run("wait 0; tree", [] {
        text(shown);
        rt::Fn<void()> start = [] {
            ui::spawnTask<int64_t>([]() -> int64_t { return 7; },
                                   [](int64_t v) { shown = rt::interp("Result ", v); });
        };
        ui::ui_set_handler(
            ui::kOnAppear,
            ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), start.release()));
    });
    EXPECT_EQ(r.out, "Root\n  Text \"Result 7\"\n");
    EXPECT_EQ(ui::ui_app_time(), 0);
}

// ---- finding views by label ----

TEST_F(ScriptTest, ALabelInAnOpenPopoverIsFoundBeforeTheWindowBehindIt) {
    static bool open = true;
    open = true;
    ui::AppHost host;
    ui::ui_host_init(host, "Test"_s, 800, 600, 1,
                     ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()),
                                        rt::Fn<void()>([] {
                                            vstack([] {
                                                button("OK"_s, [] {});
                                                popover(rt::Lens<bool>::of(open), 1,
                                                        [] { button("OK"_s, [] {}); });
                                            });
                                        }).release()));
    ui::ui_rebuild(host);
    std::vector<ui::ViewNode*> popovers = ui::ui_popover_list(host);
    ASSERT_EQ(popovers.size(), 1u);
    std::optional<ui::ScriptPoint> p = ui::ui_find_label_point(host, "OK");
    ASSERT_TRUE(p);
    const ui::Rect& f = popovers[0]->layout.frame;
    EXPECT_TRUE(p->x >= f.x && p->x < f.x + f.width && p->y >= f.y && p->y < f.y + f.height);
    EXPECT_FALSE(ui::ui_find_label_point(host, "ok")); // labels are case-sensitive
}

TEST_F(ScriptTest, AnAccessibilityLabelCountsOnlyWhenNoViewShowsTheText) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        vstack([] {
            button("Icon"_s, [] {}).accessibilityLabel("Save"_s);
            text("Save"_s);
        });
    });
    ui::ViewNode& root = w.tree.root;
    const ui::ViewNode& button = uitest::at(root, {0, 0});
    ui::ViewNode& saveText = uitest::at(root, {0, 1});
    auto centreOf = [](const ui::ViewNode& n) {
        return std::make_pair(n.layout.frame.x + n.layout.frame.width / 2,
                              n.layout.frame.y + n.layout.frame.height / 2);
    };
    auto found = [&](bool fuzzy) {
        std::optional<ui::ScriptPoint> p = ui::ui_find_label_in_node(root, "Save", fuzzy);
        return p ? std::make_optional(std::make_pair(p->x, p->y)) : std::nullopt;
    };
    EXPECT_EQ(found(false), centreOf(saveText));
    saveText.hidden = true;
    EXPECT_FALSE(found(false));
    EXPECT_EQ(found(true), centreOf(button));
}

TEST_F(ScriptTest, ClickFindsTheCountedViewOfAKind) {
    // Without the input handling the click lands and nothing takes it; what matters here is that
    // the view is found and the command succeeds.
    Outcome r = run("click button 1; click button x; click text +1; click 10 10", [] { plainFrame(); });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
}

// ---- descriptions ----

TEST(Describe, NumberAndTextForms) {
    struct Plain {
        double value;
        const char* text;
    };
    for (const Plain& c : std::initializer_list<Plain>{{5.0, "5"},
                                                       {0.25, "0.25"},
                                                       {-0.0, "-0"},
                                                       {0.1, "0.1"},
                                                       {1e21, "1000000000000000000000"},
                                                       {std::nan(""), "NaN"},
                                                       {INFINITY, "inf"},
                                                       {-INFINITY, "-inf"}})
        EXPECT_EQ(ui::ui_plain_number(c.value), c.text) << c.text;
    struct Fixed {
        double value;
        int digits;
        const char* text;
    };
    for (const Fixed& c : std::initializer_list<Fixed>{{-0.3, 0, "-0"},
                                                       {2.5, 0, "2"},
                                                       {3.5, 0, "4"},
                                                       {1.25, 1, "1.2"},
                                                       {1.5, 2, "1.50"},
                                                       {640.5, 0, "640"}})
        EXPECT_EQ(ui::ui_fixed(c.value, c.digits), c.text) << c.text;
    EXPECT_EQ(ui::ui_quoted(""), "\"\"");
    EXPECT_EQ(ui::ui_quoted(std::string("a\"b\\c\td\re\nf\0g", 13)), "\"a\\\"b\\\\c\\td\\re\\nf\\0g\"");
    EXPECT_EQ(ui::ui_quoted("e\u0301\u0007\u00e9"), "\"e\\u{301}\\u{7}\u00e9\"");
    EXPECT_EQ(ui::ui_quoted_title("e\u0301\n"), "\"e\u0301\\n\"");
    EXPECT_EQ(ui::ui_colour_text(0xff0000ffu), "#ff0000");
    EXPECT_EQ(ui::ui_colour_text(0x800000ffu), "#ff000080");
    EXPECT_EQ(ui::ui_mask_text("ab\u00e9"), "\u2022\u2022\u2022");
}

std::string describeOnce(double width, double height, void (*body)(), bool withFrames = false) {
    ui::WindowView view;
    view.window = uitest::layoutOnce(width, height, body);
    std::string out;
    ui::ui_describe_tree(view.window.tree.root, 0, out, withFrames, view);
    return out;
}

class DescribeTest : public uitest::UiTest {};

TEST_F(DescribeTest, TheLinesOfSingleViews) {
    EXPECT_EQ(describeOnce(100, 100, [] {}), "Root\n");

    ui::ViewNode ok;
    ok.kind = ui::ViewKind::Button;
    ok.payload = ui::ButtonPayload{"OK"_s, {}};
    ok.layout.frame = ui::Rect{10, 20, 80, 24};
    ok.hidden = ok.disabled = true;
    ui::WindowView none;
    std::string out;
    ui::ui_describe_tree(ok, 0, out, true, none);
    EXPECT_EQ(out, "Button \"OK\" [10,20 80x24] hidden disabled\n");
    out.clear();
    ui::ui_describe_tree(ok, 0, out, false, none);
    EXPECT_EQ(out, "Button \"OK\" hidden disabled\n");

    static rt::Str secret;
    static double slider, stepper;
    secret = "abc"_s;
    slider = 0.5;
    stepper = 1.5;
    EXPECT_EQ(describeOnce(400, 400,
                           [] {
                               vstack([] {
                                   button("Say \"hi\"\nnow"_s, [] {});
                                   textField("Password"_s, rt::Lens<rt::Str>::of(secret), 1, 1);
                                   ui::views::slider(rt::Lens<double>::of(slider), 0, 1);
                                   ui::views::stepper(rt::Lens<double>::of(stepper), 0.5, 0, 10, 2);
                                   ui_add_leaf(ui::ViewKind::Swatch, ui::SwatchPayload{0xff0000ffu});
                                   ui_add_leaf(ui::ViewKind::Swatch, ui::SwatchPayload{0x800000ffu});
                                   tabView(rt::Lens<int64_t>(), [] {});
                                   text("Notes"_s);
                                   menuList(0, [] {});
                               });
                           }),
              "Root\n"
              "  VStack\n"
              "    Button \"Say \\\"hi\\\"\\nnow\"\n"
              "    TextField \"Password\" = \"\u2022\u2022\u2022\"\n"
              "    Slider = 0.5\n"
              "    Stepper = 1.50\n"
              "    Swatch #ff0000\n"
              "    Swatch #ff000080\n"
              "    TabView [] selected 0\n"
              "    Text \"Notes\" contextMenu []\n");
}

TEST_F(DescribeTest, AContextMenuShowsInTheTreeButNotInTheDump) {
    auto body = [] {
        text("Row"_s);
        menuList(0, [] {
            menuItem(
                "Delete"_s, [] {}, "cmd+d"_s);
        });
    };
    EXPECT_EQ(describeOnce(200, 100, body), "Root\n  Text \"Row\" contextMenu [MenuItem \"Delete\" cmd+d]\n");
    EXPECT_EQ(describeOnce(200, 100, body, true).find("contextMenu"), std::string::npos);
}

TEST_F(DescribeTest, ACanvasIsSummedUpByWhatItsClosureDraws) {
    EXPECT_EQ(describeOnce(200, 100, [] { canvas([](double, double) {}).size(50, 50); }),
              "Root\n  Canvas (empty)\n");
    EXPECT_EQ(describeOnce(200, 100,
                           [] {
                               canvas([](double w, double h) {
                                   ui::ui_canvas_fill_rect(0, 0, w, h, ui::CanvasColor::theme(3), 0);
                                   ui::ui_canvas_line(0, 0, w, h, ui::CanvasColor::theme(0), 1);
                                   ui::ui_canvas_line(w, 0, 0, h, ui::CanvasColor::theme(0), 1);
                               }).size(50, 50);
                           }),
              "Root\n  Canvas (1 fill, 2 strokes)\n");
}

TEST_F(DescribeTest, TheSelectionOfAFocusedText) {
    ui::WindowView view;
    view.window = uitest::layoutOnce(300, 100, [] { text("Hello"_s); });
    const ui::ViewNode& t = uitest::at(view.window.tree.root, {0});
    view.textFocus = ui::TextFocus{true, t.key, 1, 1};
    std::string out;
    ui::ui_describe_tree(view.window.tree.root, 0, out, false, view);
    EXPECT_EQ(out, "Root\n  Text \"Hello\" selected \"\"\n");
    view.textFocus = ui::TextFocus{true, t.key, 4, 1};
    out.clear();
    ui::ui_describe_tree(view.window.tree.root, 0, out, false, view);
    EXPECT_EQ(out, "Root\n  Text \"Hello\" selected \"ell\"\n");
}

TEST(Describe, AccessibilityRecords) {
    std::vector<ui::AccessRecord> records;
    std::string out;
    ui::ui_describe_accessibility(records, ui::kAccessRootId, 0, out);
    EXPECT_EQ(out, "");
    ui::AccessRecord root;
    root.identity = ui::kAccessRootId;
    root.children = {7, 8};
    ui::AccessRecord wrap;
    wrap.identity = 7;
    wrap.role = ui::AccessRole::Switch;
    wrap.name = "Wrap"_s;
    wrap.state = 1;
    ui::AccessRecord size;
    size.identity = 8;
    size.role = ui::AccessRole::Slider;
    size.numeric = true;
    size.number = 0.5;
    size.maximum = 2;
    size.value = rt::Str(std::string(70, 'x'));
    size.disabled = true;
    records = {root, wrap, size};
    ui::ui_describe_accessibility(records, ui::kAccessRootId, 0, out);
    EXPECT_EQ(out, "Window\n  Switch \"Wrap\" (on)\n  Slider = \"" + std::string(60, 'x') +
                       "\" = 0.5 (0 to 2) (disabled)\n");
}

TEST_F(ScriptTest, DumpListsTheDeclaredWindowsWithTheirRoundedSizes) {
    static bool open = true;
    open = true;
    Outcome r = run("dump", [] {
        text("main"_s);
        window("Tools"_s, rt::Lens<bool>::of(open), 640.5, 480, [] { text("tool"_s); });
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\nWindow Tools 640x480\n"), std::string::npos) << r.out;
}

} // namespace
