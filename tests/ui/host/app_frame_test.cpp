// The host around a frame: menu shortcut lookup and the native menu style, the requests applied
// before a build (undo requests, the end of a table cell edit), code editor bindings, the settling
// steps (text focus over control focus, line reveal) and the exit transitions of the window frame.
#include "rt/env.hpp"
#include "rt/startup.hpp"
#include "ui/host/app.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/paint/paint.hpp"
#include "ui/view/table.hpp"
#include "ui/host/transitions.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

class FrameTest : public uitest::UiTest {
protected:
    void SetUp() override { ui::ui_clock_set_virtual(0); }
    void TearDown() override {
        ui::ui_table_edit_state() = ui::TableEditState();
        (void)ui_take_quit_request();
        uitest::UiTest::TearDown();
    }
    void start(rt::Fn<void()> frame, double width = 800, double height = 600) {
        ui::ui_host_init(host, "Test"_s, width, height, 1, closureOf(std::move(frame)));
        ui::ui_rebuild(host);
    }
    void rebuild() {
        host.needsRebuild = true;
        ui::ui_rebuild(host);
    }
    ui::ViewNode& root() { return host.view.window.tree.root; }
    ui::AppHost host;
};

// ---- menus ----

ui::MenuEntry item(const char* title, const char* shortcut, bool enabled = true) {
    ui::MenuEntry e;
    e.kind = ui::MenuEntry::Kind::Command;
    e.title = rt::Str(title);
    e.shortcut = ui::ui_parse_shortcut(shortcut);
    e.enabled = enabled;
    return e;
}

ui::MenuEntry submenu(const char* title, std::vector<ui::MenuEntry> entries, bool enabled = true) {
    ui::MenuEntry e;
    e.kind = ui::MenuEntry::Kind::Submenu;
    e.title = rt::Str(title);
    e.entries = std::move(entries);
    e.enabled = enabled;
    return e;
}

TEST_F(FrameTest, MenuShortcutsMatchExactlyDepthFirstAndSkipWhatIsDisabled) {
    std::vector<ui::MenuEntry> bar = {
        submenu("Off", {item("Hidden Save", "cmd+s")}, false),
        submenu("File", {item("Greyed", "cmd+o", false), submenu("Recent", {item("Deep", "cmd+s")}),
                         item("Save", "cmd+s"), ui::MenuEntry{}, item("Open", "cmd+shift+o")}),
    };
    struct Case {
        const char* key;
        bool command, shift, alt;
        const char* expected; // nullptr: no match
    };
    const Case cases[] = {
        {"s", true, false, false, "Deep"}, // the submenu comes before the item after it
        {"o", true, false, false, nullptr},  {"o", true, true, false, "Open"},
        {"o", true, true, true, nullptr},    {"S", true, false, false, nullptr},
        {"s", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        const ui::MenuEntry* found = ui::ui_menu_find_shortcut(bar, c.key, c.command, c.shift, c.alt);
        std::string title = found ? std::string(found->title.view()) : "(none)";
        EXPECT_EQ(title, c.expected ? c.expected : "(none)") << c.key;
    }
}

TEST_F(FrameTest, TheNativeStyleAddsTheApplicationAndWindowMenus) {
    start([] {
        text("x"_s);
        menuList(1, [] {
            menu("Test"_s, [] { menuItem("About the drawing"_s, [] {}); });
            menu("File"_s, [] {
                menuItem(
                    "Open"_s, [] {}, "cmd+m"_s);
            });
            menu("Help"_s, [] { menuItem("Guide"_s, [] {}); });
        });
    });
    host.menuBarNative = true;
    rebuild();
    std::string out;
    ui::ui_menu_text(host.menuBar, 0, out);
    EXPECT_EQ(out, "Menu \"Test\"\n"
                   "  MenuItem \"About the drawing\"\n" // no standard About beside the application's
                   "  MenuDivider\n"
                   "  MenuItem \"Hide Test\" cmd+h\n"
                   "  MenuItem \"Hide Others\" cmd+alt+h\n"
                   "  MenuItem \"Show All\"\n"
                   "  MenuDivider\n"
                   "  MenuItem \"Quit Test\" cmd+q\n"
                   "Menu \"File\"\n"
                   "  MenuItem \"Open\" cmd+m\n"
                   "Menu \"Edit\"\n"
                   "  MenuItem \"Undo\" cmd+z\n"
                   "  MenuItem \"Redo\" cmd+shift+z\n"
                   "  MenuItem \"Cut\" cmd+x\n"
                   "  MenuItem \"Copy\" cmd+c\n"
                   "  MenuItem \"Paste\" cmd+v\n"
                   "  MenuItem \"Select All\" cmd+a\n"
                   "Menu \"Window\"\n"
                   "  MenuItem \"Minimize\"\n" // the application took cmd+m
                   "  MenuItem \"Zoom\"\n"
                   "  MenuItem \"Close Window\" cmd+w\n"
                   "Menu \"Help\"\n"
                   "  MenuItem \"Guide\"\n");
}

TEST_F(FrameTest, OneApplicationMenuGetsQuitAndEditFollowsIt) {
    start([] {
        text("x"_s);
        menuList(1, [] { menu("File"_s, [] { menuItem("Open"_s, [] {}); }); });
    });
    std::string out;
    ui::ui_menu_text(host.menuBar, 0, out);
    EXPECT_EQ(out.substr(0, out.find("Menu \"Edit\"")), "Menu \"File\"\n"
                                                        "  MenuItem \"Open\"\n"
                                                        "  MenuDivider\n"
                                                        "  MenuItem \"Quit\" cmd+q\n");
    EXPECT_NE(out.find("Menu \"Edit\""), std::string::npos);
}

TEST_F(FrameTest, AMenuBarWithoutMenusIsEditWithQuit) {
    start([] {
        text("x"_s);
        menuList(1, [] { menuItem("Stray"_s, [] {}); });
    });
    ASSERT_EQ(host.menuBar.size(), 1u);
    const ui::MenuEntry& edit = host.menuBar[0];
    EXPECT_EQ(edit.title.view(), "Edit");
    ASSERT_EQ(edit.entries.size(), 8u);
    EXPECT_EQ(edit.entries[6].kind, ui::MenuEntry::Kind::Divider);
    EXPECT_EQ(edit.entries[7].title.view(), "Quit");
}

TEST_F(FrameTest, TheTrayDeclarationComesFromTheFirstShownEnabledView) {
    start([] { text("x"_s); });
    ui::ViewNode hidden, holder, later;
    hidden.hidden = true;
    hidden.ext().trayIcon = ui::TrayIcon{{}, "hidden"_s};
    holder.ext().trayIcon = ui::TrayIcon{{}, "shown"_s};
    holder.ext().trayIcon->menu.reset(std::make_unique<ui::ViewNode>());
    holder.ext().trayIcon->menu->children.emplace_back().kind = ui::ViewKind::MenuDivider;
    later.ext().trayIcon = ui::TrayIcon{{}, "later"_s};
    root().children.push_back(std::move(hidden));
    root().children.push_back(std::move(holder));
    root().children.push_back(std::move(later));
    ui::ui_menu_bar_assemble(host);
    ASSERT_TRUE(host.tray.has_value());
    EXPECT_EQ(host.tray->tooltip.view(), "shown");
    ASSERT_EQ(host.tray->menu.size(), 1u);
    EXPECT_EQ(host.tray->menu[0].kind, ui::MenuEntry::Kind::Divider);
    root().disabled = true; // a disabled root declares nothing
    ui::ui_menu_bar_assemble(host);
    EXPECT_FALSE(host.tray.has_value());
}

// ---- requests before the build ----

struct CellLog {
    std::vector<std::pair<int64_t, std::string>> commits;
};
constinit CellLog* gCells = nullptr;

void editableTable() {
    Table(5, 24)
        .column("Name"_s, [](int64_t r) { text(rt::interp("Row ", r)); })
        .column(
            "Size"_s, [](int64_t r) { text(rt::Str::of(r * 10)); }, 120.0, ui::TextAlignment::leading,
            [](int64_t row, rt::StringObject* t) {
                rt::Str value = rt::Str::adopt(t);
                gCells->commits.emplace_back(row, std::string(value.view()));
            })
        .build();
}

class CellEditTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gCells = &cells;
        start([] { editableTable(); });
        rebuild(); // the rows are built once the table knows its visible range
        table = root().children.at(0).key;
    }
    void TearDown() override {
        gCells = nullptr;
        FrameTest::TearDown();
    }
    // Starts editing a cell and runs the pass that builds and focuses its editor.
    void beginEdit(int64_t row, int64_t column) {
        ui::ui_table_begin_edit(root(), table, row, column);
        rebuild();
        ASSERT_EQ(ui::ui_table_edit_state().phase, 1);
        ASSERT_TRUE(host.view.textFocus.focused);
        ASSERT_EQ(host.view.textFocus.key, ui::ui_table_edit_state().editorId);
        ASSERT_TRUE(ui::ui_table_edit_state().hadFocus);
        ASSERT_EQ(ui::ui_table_edit_state().tableId, table);
    }
    CellLog cells;
    uint64_t table = 0;
};

TEST_F(CellEditTest, LeavingTheEditorCommitsTheTextAndFocusesTheTable) {
    beginEdit(2, 1);
    EXPECT_EQ(ui::ui_table_edit_buffer().view(), "20");
    ui::ui_table_edit_buffer() = "25"_s;
    ui::ui_text_focus_clear(host);
    rebuild();
    ASSERT_EQ(cells.commits.size(), 1u);
    EXPECT_EQ(cells.commits[0], (std::pair<int64_t, std::string>{2, "25"}));
    EXPECT_EQ(ui::ui_table_edit_state().phase, 2);
    EXPECT_EQ(host.view.controlFocus, std::optional<uint64_t>(table));
    rebuild();
    EXPECT_EQ(cells.commits.size(), 1u); // the session ended once
}

TEST_F(CellEditTest, EscapeEndsTheEditWithoutACommit) {
    beginEdit(1, 1);
    ui::ui_key_press(host, "escape", "", 0, false);
    rebuild();
    EXPECT_TRUE(cells.commits.empty());
    EXPECT_EQ(ui::ui_table_edit_state().phase, 2);
    EXPECT_EQ(host.view.controlFocus, std::optional<uint64_t>(table));
}

TEST_F(CellEditTest, TabCommitsAndEditsTheNextCellOnItsRow) {
    beginEdit(1, 1);
    ui::ui_table_edit_buffer() = "11"_s;
    ui::ui_key_press(host, "tab", "", 0, false);
    rebuild();
    ASSERT_EQ(cells.commits.size(), 1u);
    EXPECT_EQ(cells.commits[0], (std::pair<int64_t, std::string>{1, "11"}));
    const ui::TableEditState& edit = ui::ui_table_edit_state();
    EXPECT_NE(edit.phase, 2);
    EXPECT_EQ(edit.row, 2);
    EXPECT_EQ(edit.column, 1);
    EXPECT_EQ(host.view.keyboard.tableCursors[table].second, 2u);
}

TEST_F(CellEditTest, AnEditorThatNeverHadTheFocusStaysOpen) {
    ui::ui_table_begin_edit(root(), table, 3, 1);
    ui::ui_text_focus_clear(host);
    ui::ui_requests_before_build(host);
    EXPECT_EQ(ui::ui_table_edit_state().phase, 0);
    EXPECT_TRUE(cells.commits.empty());
}

TEST_F(FrameTest, AnUndoRequestIsCarriedOutAtTheStartOfTheNextPass) {
    static rt::Str* text = nullptr;
    rt::Str value = "abc"_s;
    text = &value;
    start([] { textField("t"_s, rt::Lens<rt::Str>::of(*text)); });
    uint64_t field = root().children.at(0).key;
    ui::ui_text_focus_set(host, field, 3, 3);
    ui::ui_text_input(host, "d");
    ASSERT_EQ(value.view(), "abcd");
    ui::ui_request_undo_redo(false);
    rebuild();
    EXPECT_EQ(value.view(), "abc");
    rebuild(); // the request was used up
    EXPECT_EQ(value.view(), "abc");
    text = nullptr;
}

// ---- code editor bindings ----

struct CodeState {
    rt::Str text;
    int64_t line = 1;
};
constinit CodeState* gCode = nullptr;

class CodeBindingTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gCode = &code;
        std::string t;
        for (int i = 1; i <= 200; ++i)
            t += "line " + std::to_string(i) + "\n";
        code.text = rt::Str(t);
        start([] {
            codeEditor(rt::Lens<rt::Str>::of(gCode->text), rt::Lens<int64_t>::of(gCode->line))
                .frame(Frame().width(400).height(200));
        });
        editor = root().children.at(0).key;
    }
    void TearDown() override {
        gCode = nullptr;
        FrameTest::TearDown();
    }
    CodeState code;
    uint64_t editor = 0;
};

TEST_F(CodeBindingTest, AChangedLineMovesTheCaretOnceToTheStartOfThatLine) {
    EXPECT_FALSE(host.view.textFocus.focused); // the first value seen is never acted upon
    code.line = 120;
    rebuild();
    int64_t start = ui::ui_line_start_offset(code.text.view(), 120);
    ASSERT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(host.view.textFocus.key, editor);
    EXPECT_EQ(host.view.textFocus.caret, start);
    EXPECT_EQ(host.view.textFocus.anchor, start);
    EXPECT_EQ(code.text.view().substr(static_cast<size_t>(start), 9), "line 120\n");
    host.view.textFocus.caret = host.view.textFocus.anchor = 3;
    rebuild();
    EXPECT_EQ(host.view.textFocus.caret, 3); // the same value does not move it again
}

TEST_F(CodeBindingTest, WithAKeyOwnerTheLineIsOnlyRevealed) {
    host.view.keyOwner = 12345;
    code.line = 100;
    rebuild();
    EXPECT_FALSE(host.view.textFocus.focused);
    EXPECT_FALSE(host.view.lineReveal.has_value()); // used up by the same pass
    const ui::ViewNode& n = root().children.at(0);
    double lineHeight = n.layout.text.lineHeight();
    ASSERT_GT(lineHeight, 0);
    double band = std::max(n.layout.frame.height - n.padding.top - n.padding.bottom, 0.0) - 20;
    double expected = std::max(std::min(99 * lineHeight - band / 3, n.layout.text.height() - band), 0.0);
    EXPECT_NEAR(host.view.window.maps.verticalScroll[editor], expected, 1e-9);
}

TEST_F(CodeBindingTest, AnOutsideTextChangeIsOneUndoStep) {
    code.text = "line 1\nline 2 changed\n"_s;
    rebuild();
    const ui::TextUndoHistory& h = host.view.keyboard.undo[editor];
    ASSERT_EQ(h.undo.size(), 1u);
    EXPECT_EQ(h.undo[0].caret, 13); // "line 1\nline 2" is common to both
    EXPECT_EQ(host.view.keyboard.lastEdited, std::optional<uint64_t>(editor));
    rebuild();
    EXPECT_EQ(host.view.keyboard.undo[editor].undo.size(), 1u); // not recorded twice
    ui::ui_undo_redo(host, false);
    EXPECT_EQ(code.text.view().substr(0, 14), "line 1\nline 2\n");
    EXPECT_EQ(host.view.textFocus.caret, 13);
}

TEST(CodeLineOffsets, LineStartsAndFirstDifferences) {
    struct LineCase {
        int64_t line;
        int64_t offset;
    };
    const LineCase lines[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 3}, {3, 7}, {4, 8}, {50, 8}};
    for (const LineCase& c : lines)
        EXPECT_EQ(ui::ui_line_start_offset("ab\ncde\n\n", c.line), c.offset) << c.line;
    struct DiffCase {
        const char* a;
        const char* b;
        int64_t at;
    };
    const DiffCase diffs[] = {
        {"abc", "abc", 3},
        {"abc", "abd", 2},
        {"ab", "abc", 2},
        {"", "x", 0},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa8", 3}, // the differing character starts at 3, not 4
    };
    for (const DiffCase& c : diffs)
        EXPECT_EQ(ui::ui_first_difference(c.a, c.b), c.at) << c.a << " / " << c.b;
}

// ---- settling ----

TEST_F(FrameTest, TextFocusClearsTheControlFocus) {
    static rt::Str* text = nullptr;
    rt::Str value;
    text = &value;
    start([] {
        button("Go"_s, [] {});
        textField("t"_s, rt::Lens<rt::Str>::of(*text));
    });
    host.view.controlFocus = root().children.at(0).key;
    rebuild();
    EXPECT_TRUE(host.view.controlFocus.has_value());
    ui::ui_text_focus_set(host, root().children.at(1).key, 0, 0);
    rebuild();
    EXPECT_FALSE(host.view.controlFocus.has_value());
    text = nullptr;
}

// ---- exit transitions ----

// A list of n fills, as a painter would have made them.
rt::List<ui::CanvasCommand> fills(int n) {
    rt::List<ui::CanvasCommand> out;
    for (int i = 0; i < n; ++i) {
        ui::CanvasCommand::Fill f;
        f.color = ui::Rgba8{static_cast<uint8_t>(i), 0, 0, 255};
        out.push(ui::CanvasCommand{f});
    }
    return out;
}

struct Composed {
    rt::List<ui::CanvasCommand> out;
    // (opacity, commands in the faded group) per layer after the frame's group.
    std::vector<std::pair<float, int64_t>> layers() const {
        std::vector<std::pair<float, int64_t>> result;
        for (int64_t i = 1; i + 2 < out.size(); i += 3) {
            const auto* layer = std::get_if<ui::CanvasCommand::PushLayer>(&out[i].payload);
            const auto* group = std::get_if<ui::CanvasCommand::Picture>(&out[i + 1].payload);
            if (!layer || !group || out[i + 2].kind() != ui::CanvasCommandKind::PopLayer) return {};
            result.emplace_back(layer->opacity, group->list->commands.size());
        }
        return result;
    }
};

Composed compose(ui::FrameTransitions& state, int painted, std::vector<ui::TransitionRecord> spans,
                 std::vector<uint64_t> present, double now, bool on = true) {
    Composed c;
    ui::ui_frame_compose(
        state, fills(painted), std::move(spans), on,
        [&](uint64_t key) { return std::find(present.begin(), present.end(), key) != present.end(); }, now, 2,
        100, 50, c.out);
    return c;
}

TEST(ExitTransitions, AVanishedViewFadesOverItsDuration) {
    ui::FrameTransitions state;
    compose(state, 6, {{7, 2, 5, 0.3}}, {7}, 0);
    Composed gone = compose(state, 2, {}, {}, 1);
    EXPECT_EQ(gone.out.size(), 4);
    EXPECT_EQ(gone.layers(), (std::vector<std::pair<float, int64_t>>{{1.0f, 3}}));
    EXPECT_TRUE(state.animating);
    const auto& layer = std::get<ui::CanvasCommand::PushLayer>(gone.out[1].payload);
    EXPECT_EQ(layer.mask, ui::ui_round_rect_path({0, 0, 200, 100}, 0)); // the window in device pixels
    Composed half = compose(state, 2, {}, {}, 1.15);
    ASSERT_EQ(half.layers().size(), 1u);
    EXPECT_NEAR(half.layers()[0].first, 0.125f, 1e-6);
    Composed done = compose(state, 2, {}, {}, 1.3);
    EXPECT_TRUE(done.layers().empty());
    EXPECT_EQ(done.out.size(), 1);
    EXPECT_FALSE(state.animating);
}

TEST(ExitTransitions, NestedViewsFadeOnceAndSiblingsInCommandOrder) {
    ui::FrameTransitions state;
    // Outer 1..6 holds inner 2..4; sibling 7..9 was recorded first.
    compose(state, 10, {{3, 7, 9, 0.5}, {2, 2, 4, 0.5}, {1, 1, 6, 0.5}, {4, 9, 9, 0.5}}, {1, 2, 3, 4}, 0);
    Composed c = compose(state, 1, {}, {4}, 0.25);
    EXPECT_EQ(c.layers(), (std::vector<std::pair<float, int64_t>>{{1.0f, 5}, {1.0f, 2}}));
}

TEST(ExitTransitions, APresentViewOrAnimationsOffNeverFade) {
    ui::FrameTransitions state;
    compose(state, 4, {{5, 0, 4, 1}}, {5}, 0);
    EXPECT_TRUE(compose(state, 4, {{5, 0, 4, 1}}, {5}, 0.1).layers().empty());
    Composed off = compose(state, 3, {}, {}, 0.2, false);
    EXPECT_EQ(off.out.size(), 1);
    EXPECT_TRUE(state.spans.empty());
    EXPECT_TRUE(state.fading.empty());
    EXPECT_FALSE(state.animating);
    EXPECT_TRUE(compose(state, 3, {}, {}, 0.3, true).layers().empty()); // nothing was recorded while off
}

TEST(ExitTransitions, OpacityFallsAsTheCubeOfTheRemainingTime) {
    EXPECT_EQ(ui::ui_exit_opacity(0), 1.0f);
    EXPECT_EQ(ui::ui_exit_opacity(-1), 1.0f);
    EXPECT_NEAR(ui::ui_exit_opacity(0.5), 0.125f, 1e-7);
    EXPECT_EQ(ui::ui_exit_opacity(1), 0.0f);
    EXPECT_EQ(ui::ui_exit_opacity(2), 0.0f);
}

TEST_F(FrameTest, AViewWithAnExitDurationFadesWhenItLeavesTheWindow) {
    static bool shown = true;
    shown = true;
    start([] {
        vstack([] {
            text("stays"_s);
            if (shown) text("goes"_s).fill(ui::UiColor::rgba(255, 0, 0, 1)).exitTransition(0.3);
        });
    });
    host.view.animationsOn = true;
    rebuild();
    auto frame = [&] {
        rt::List<ui::CanvasCommand> out;
        ui::ui_render_window(out, host, 2);
        return out;
    };
    rt::List<ui::CanvasCommand> first = frame();
    ASSERT_EQ(host.view.transitions.spans.size(), 1u);
    EXPECT_FALSE(host.view.transitions.animating);
    shown = false;
    rebuild();
    rt::List<ui::CanvasCommand> second = frame();
    EXPECT_TRUE(host.view.transitions.animating);
    ASSERT_EQ(host.view.transitions.fading.size(), 1u);
    ASSERT_GE(second.size(), 4);
    EXPECT_EQ(std::get<ui::CanvasCommand::PushLayer>(second[1].payload).opacity, 1.0f);
    ui::ui_clock_set_virtual(0.3);
    frame();
    EXPECT_TRUE(host.view.transitions.fading.empty());
    EXPECT_FALSE(host.view.transitions.animating);
    shown = true;
}

} // namespace
