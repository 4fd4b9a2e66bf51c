// Keyboard input: key names, the key-press road with its focus moves, typed text and edit keys in
// fields and code editors, the undo history of text views, the key owner, composition, caret
// visibility and selection rectangles, and the keys of focused sliders and steppers.
#include "rt/rt.hpp"
#include "ui/host/app.hpp"
#include "ui/input/edit.hpp"
#include "ui/input/input.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/view/controls.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

// The state the test frames bind to.
struct Model {
    rt::Str name;
    rt::Str code;
    rt::Str search;
    rt::Str secret;
    double level = 0.1;
    int64_t count = 5;
    bool withOwner = false; // a view that takes keys nothing else took (it would take Tab too)
    std::vector<std::string> events;
};
constinit Model* gModel = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

template <class Sig> ui::views::detail::Passed passed(rt::Fn<Sig> f) {
    return ui::views::detail::pass(std::move(f));
}

// Name field (with a change closure), code editor, search field, secure field, slider, stepper.
void frame() {
    Model& m = *gModel;
    vstack([&] {
        auto b = ui::views::detail::bind(rt::Lens<rt::Str>::of(m.name));
        auto c = passed<void()>([] { gModel->events.push_back("name changed"); });
        ui_text_field("Name"_s.raw(), 0, 1, b.invoke, b.object, c.invoke, c.object);
        codeEditor(rt::Lens<rt::Str>::of(m.code));
        textField("Search"_s, rt::Lens<rt::Str>::of(m.search), 1, 2);
        textField("Secret"_s, rt::Lens<rt::Str>::of(m.secret), 1, 1);
        slider(rt::Lens<double>::of(m.level), 0, 1);
        auto s = ui::views::detail::bind(rt::Lens<int64_t>::of(m.count));
        auto sc = passed<void()>([] { gModel->events.push_back("count changed"); });
        ui_stepper(s.invoke, s.object, 1, 1, 0, 5, 0, sc.invoke, sc.object);
    });
    if (!m.withOwner) return;
    ui::ui_set_handler(
        ui::kOnExtra,
        ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void(rt::StringObject*)>::invoker()),
                           rt::Fn<void(rt::StringObject*)>([](rt::StringObject* text) {
                               gModel->events.push_back("owner " + rt::Str::adopt(text).str());
                           }).release()));
}

class KeyboardTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gModel = &model;
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] { frame(); }));
        ui::ui_rebuild(host);
    }
    void TearDown() override {
        gModel = nullptr;
        uitest::UiTest::TearDown();
    }

    void press(std::string_view key, uint32_t modifiers = 0, std::string_view text = "") {
        ui::ui_key_press(host, key, text, modifiers, false);
        ui::ui_rebuild(host);
    }
    void type(std::string_view text) {
        ui::ui_text_input(host, text);
        ui::ui_rebuild(host);
    }
    // The key of the n-th view of the VStack.
    uint64_t child(size_t n) { return host.view.window.tree.root.children[0].children[n].key; }
    void focus(size_t n, int64_t anchor, int64_t caret) {
        ui::ui_text_focus_set(host, child(n), anchor, caret);
    }

    Model model;
    ui::AppHost host;
};

// ---- key names ----

TEST(KeyNames, TheShellsKeysAreNamedByTheTable) {
    struct Case {
        ui::WindowEvent::Keyboard key;
        std::optional<std::string> name;
    };
    auto named = [](std::string n) {
        ui::WindowEvent::Keyboard k;
        k.named = std::move(n);
        return k;
    };
    auto typed = [](std::string c) {
        ui::WindowEvent::Keyboard k;
        k.characters = std::move(c);
        return k;
    };
    ui::WindowEvent::Keyboard dead;
    dead.unnamed = true;
    std::vector<Case> cases = {
        {named("enter"), "enter"},
        {named("f12"), "f12"},
        {named("f13"), std::nullopt},
        {typed("\r"), "enter"},
        {typed("\n"), "enter"},
        {typed("\t"), "tab"},
        {typed("A"), "A"},
        {typed("!"), "!"},
        {typed(""), std::nullopt},
        {dead, std::nullopt},
        {named("pagedown"), "pagedown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ui_key_name(c.key), c.name) << c.key.named << c.key.characters;
}

TEST(KeyNames, ModifierKeysCarryTheirOwnFlagForThisEventOnly) {
    EXPECT_EQ(ui::ui_key_event_modifiers(0, "control", true), ui::kModCommand | ui::kModControl);
    EXPECT_EQ(ui::ui_key_event_modifiers(ui::kModShift, "shift", false), 0u);
    EXPECT_EQ(ui::ui_key_event_modifiers(0, "alt", true), ui::kModAlt);
    EXPECT_EQ(ui::ui_key_event_modifiers(ui::kModShift, "A", true), ui::kModShift);
}

// ---- focus ----

TEST_F(KeyboardTest, TabSelectsAFieldsWholeTextAndPutsAnEditorsCaretAtTheEnd) {
    model.name = "Ada"_s;
    model.code = "x = 1"_s;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    press("tab");
    ASSERT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(host.view.textFocus.key, child(0));
    EXPECT_EQ(host.view.textFocus.anchor, 0);
    EXPECT_EQ(host.view.textFocus.caret, 3);
    press("tab");
    EXPECT_EQ(host.view.textFocus.key, child(1));
    EXPECT_EQ(host.view.textFocus.anchor, 5);
    EXPECT_EQ(host.view.textFocus.caret, 5);
    // Tab and Shift+Tab in a code editor indent; they never move the focus.
    press("tab", ui::kModShift);
    EXPECT_EQ(host.view.textFocus.key, child(1));
    EXPECT_EQ(model.code, "x = 1    "_s);
}

TEST_F(KeyboardTest, FocusWrapsAroundAndShiftTabFromNothingGoesToTheLast) {
    press("tab", ui::kModShift);
    ASSERT_TRUE(host.view.controlFocus);
    EXPECT_EQ(*host.view.controlFocus, child(5));
    EXPECT_FALSE(host.view.textFocus.focused);
    EXPECT_TRUE(host.view.keyboard.focusIndicator);
    press("tab");
    EXPECT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(host.view.textFocus.key, child(0));
    EXPECT_FALSE(host.view.controlFocus);
}

TEST_F(KeyboardTest, EscapeInASearchFieldEmptiesItFirstThenDropsTheFocus) {
    focus(2, 0, 0);
    type("abc");
    EXPECT_EQ(model.search, "abc"_s);
    press("escape");
    EXPECT_EQ(model.search, ""_s);
    EXPECT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(host.view.textFocus.caret, 0);
    press("escape");
    EXPECT_FALSE(host.view.textFocus.focused);
}

TEST_F(KeyboardTest, KeysWithoutTextFocusGoToTheKeyOwnerAsNamesOrChords) {
    model.withOwner = true;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    press("k", ui::kModCommand); // chords need a key owner that a click set
    host.view.keyOwner = host.view.window.tree.root.children[0].key;
    press("k", ui::kModCommand | ui::kModShift | ui::kModAlt);
    press("left");
    press("a", 0, "a");
    // Command+Z is never sent to the key owner.
    press("z", ui::kModCommand);
    EXPECT_EQ(model.events, (std::vector<std::string>{"owner cmd+shift+k", "owner left", "owner a"}));
}

TEST_F(KeyboardTest, AShellKeyIsNamedAndPressedWithItsOwnModifier) {
    ui::WindowEvent::Keyboard tab;
    tab.named = "tab";
    EXPECT_TRUE(ui::ui_keyboard_event(host, tab, 0));
    ui::ui_rebuild(host);
    EXPECT_TRUE(host.view.textFocus.focused);
    EXPECT_TRUE(ui::ui_focus_allows_composition(host));
    ui::WindowEvent::Keyboard shiftA;
    shiftA.characters = "A";
    shiftA.text = "A";
    EXPECT_TRUE(ui::ui_keyboard_event(host, shiftA, ui::kModShift));
    ui::WindowEvent::Keyboard media;
    media.unnamed = true;
    EXPECT_FALSE(ui::ui_keyboard_event(host, media, 0));
    EXPECT_EQ(model.name, "A"_s);
    host.view.controlFocus = child(4);
    ui::ui_text_focus_clear(host);
    EXPECT_FALSE(ui::ui_focus_allows_composition(host));
}

// ---- typing and editing ----

TEST_F(KeyboardTest, CodeEditorsKeepIndentationAndDedentAClosingBrace) {
    struct Case {
        const char* before;
        const char* typed;
        const char* after;
    };
    std::vector<Case> cases = {
        {"    if (x) {", "\n", "    if (x) {\n        "},
        {"    x = 1", "\n", "    x = 1\n    "},
        {"        ", "}", "    }"},
        {"  ", "}", "  }"},
    };
    for (const Case& c : cases) {
        model.code = rt::Str(c.before);
        host.needsRebuild = true;
        ui::ui_rebuild(host);
        int64_t end = static_cast<int64_t>(model.code.byteSize());
        focus(1, end, end);
        type(c.typed);
        EXPECT_EQ(model.code.str(), c.after) << c.before;
    }
}

TEST_F(KeyboardTest, EnterInACodeEditorIndentsWhateverTheModifiers) {
    model.code = "    a"_s;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    focus(1, 5, 5);
    press("enter", ui::kModCommand);
    EXPECT_EQ(model.code, "    a\n    "_s);
}

TEST_F(KeyboardTest, PasteIntoASingleLineFieldTurnsLineBreaksIntoSpaces) {
    ui::Clipboard system;
    ui::ui_clipboard_put_text(system, "one\r\ntwo"_s);
    focus(0, 0, 0);
    press("v", ui::kModCommand);
    EXPECT_EQ(model.name, "one two"_s);
    focus(1, 0, 0);
    press("v", ui::kModCommand);
    EXPECT_EQ(model.code, "one\ntwo"_s);
}

TEST_F(KeyboardTest, CopyInASecureFieldLeavesTheClipboardAlone) {
    ui::Clipboard system;
    ui::ui_clipboard_put_text(system, "before"_s);
    model.secret = "hunter2"_s;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    focus(3, 0, 7);
    press("c", ui::kModCommand);
    press("x", ui::kModCommand);
    EXPECT_EQ(ui::ui_clipboard_get_text(system), std::optional<rt::Str>("before"_s));
    EXPECT_EQ(model.secret, "hunter2"_s);
}

TEST_F(KeyboardTest, TheChangeClosureRunsOnlyWhenTheTextChanges) {
    focus(0, 0, 0);
    type("ab");
    press("left");
    press("a", ui::kModCommand);
    type("ab"); // replaces "ab" by "ab": the same text
    EXPECT_EQ(model.events, std::vector<std::string>{"name changed"});
}

TEST_F(KeyboardTest, EnterInAOneLineFieldWithoutSubmitOnlyDropsTheFocus) {
    focus(0, 0, 0);
    type("x");
    press("enter");
    EXPECT_FALSE(host.view.textFocus.focused);
    EXPECT_EQ(model.name, "x"_s);
}

// ---- undo ----

TEST_F(KeyboardTest, IdentifierTypingFormsOneUndoStepAndOtherTextBreaksTheRun) {
    focus(0, 0, 0);
    for (const char* typed : {"a", "b", " ", "c", "d"})
        type(typed);
    EXPECT_EQ(model.name, "ab cd"_s);
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        press("z", ui::kModCommand);
        seen.push_back(model.name.str());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ab ", "ab", "", ""}));
    press("z", ui::kModCommand | ui::kModShift);
    EXPECT_EQ(model.name, "ab"_s);
}

TEST_F(KeyboardTest, AnOutsideChangeDiscardsTheHistoryInsteadOfUndoing) {
    focus(0, 0, 0);
    type("abc");
    press("z", ui::kModCommand);
    EXPECT_EQ(model.name, ""_s);
    type("x");
    model.name = "set by the application"_s;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    press("z", ui::kModCommand);
    EXPECT_EQ(model.name, "set by the application"_s);
    const ui::TextUndoHistory& h = host.view.keyboard.undo[child(0)];
    EXPECT_TRUE(h.undo.empty());
    EXPECT_TRUE(h.redo.empty());
}

TEST_F(KeyboardTest, UndoWithoutFocusTargetsTheLastEditedViewAndGivesItTheFocusBack) {
    press("z", ui::kModCommand); // nothing edited yet: nothing happens
    EXPECT_FALSE(host.view.textFocus.focused);
    model.name = "hello"_s;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    focus(0, 5, 5);
    type(" world");
    press("escape");
    ASSERT_FALSE(host.view.textFocus.focused);
    press("z", ui::kModCommand);
    EXPECT_EQ(model.name, "hello"_s);
    ASSERT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(host.view.textFocus.caret, 5);
    press("escape");
    // A redo without focus puts the caret where the texts first differ.
    press("z", ui::kModCommand | ui::kModShift);
    EXPECT_EQ(model.name, "hello world"_s);
    press("z", ui::kModCommand);
    EXPECT_EQ(host.view.textFocus.caret, 5);
}

// ---- composition ----

TEST_F(KeyboardTest, ACompositionNeedsTextFocusAndAnEmptyOneClearsIt) {
    ui::ui_ime_preedit(host, "ka", 2);
    EXPECT_EQ(host.view.keyboard.composition.phase, 2);
    focus(0, 0, 0);
    ui::ui_ime_preedit(host, "ka", 2);
    EXPECT_EQ(host.view.keyboard.composition.phase, 1);
    EXPECT_EQ(host.view.keyboard.composition.text, "ka"_s);
    ui::ui_ime_preedit(host, "", std::nullopt);
    EXPECT_EQ(host.view.keyboard.composition.phase, 2);
    ui::ui_ime_preedit(host, "k", std::nullopt);
    EXPECT_EQ(host.view.keyboard.composition.phase, 0);
    type("か");
    EXPECT_EQ(host.view.keyboard.composition.phase, 2);
    EXPECT_EQ(model.name, "か"_s);
}

// ---- caret visibility ----

TEST_F(KeyboardTest, ALongFieldScrollsSoTheCaretSitsAtTheRightEdgeAndBack) {
    model.name = rt::Str(std::string(400, 'w'));
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    focus(0, 400, 400);
    ui::ui_caret_into_view(host);
    const ui::ViewNode& field = host.view.window.tree.root.children[0].children[0];
    ui::TextLayout layout = ui::ui_edit_layout_of(field, model.name);
    double visible = std::max(field.layout.frame.width - 16, 1.0);
    ASSERT_GT(layout.width, visible);
    EXPECT_DOUBLE_EQ(host.view.keyboard.singleLineScroll, layout.width - visible);
    press("home");
    EXPECT_DOUBLE_EQ(host.view.keyboard.singleLineScroll, 0);
    // The text shrinking under the caret clamps the selection.
    focus(0, 0, 400);
    model.name = "short"_s;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_EQ(host.view.textFocus.caret, 5);
    EXPECT_EQ(host.view.textFocus.anchor, 0);
}

TEST_F(KeyboardTest, APressPlacesTheCaretAndShiftExtendsFromTheEndOfAnUnfocusedField) {
    model.name = "hello world"_s;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    host.view.controlFocus = child(4);
    const ui::ViewNode& field = host.view.window.tree.root.children[0].children[0];
    ui::TextOrigin o = ui::ui_text_origin(host, field);
    ui::ui_text_press(host, child(0), o.x, o.y + 2, false, 1);
    ASSERT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(host.view.textFocus.anchor, 0);
    EXPECT_EQ(host.view.textFocus.caret, 0);
    EXPECT_FALSE(host.view.controlFocus);
    // Dragging past the text's end selects everything from the press.
    ui::ui_text_drag(host, o.x + 5000, o.y + 2);
    EXPECT_EQ(host.view.textFocus.caret, 11);
    ui::ui_text_focus_clear(host);
    ui::ui_text_press(host, child(0), o.x, o.y + 2, true, 1);
    EXPECT_EQ(host.view.textFocus.anchor, 11);
    EXPECT_EQ(host.view.textFocus.caret, 0);
}

TEST(SelectionRects, ARangeOverThreeLinesGivesThreeRectanglesWithStubsForLineBreaks) {
    ui::TextLayout layout;
    layout.length = 9;
    auto line = [](uint64_t start, uint64_t end, double top, std::vector<ui::CaretStop> stops, double right) {
        ui::TextLine l;
        l.start = start;
        l.end = end;
        l.top = top;
        l.bottom = top + 10;
        l.right = right;
        for (const ui::CaretStop& s : stops)
            l.stops.push(s);
        return l;
    };
    // "ab\n" "\n" "cdef"
    layout.lines.push(line(0, 3, 0, {{0, 0}, {1, 5}}, 10));
    layout.lines.push(line(3, 4, 10, {{3, 0}}, 0));
    layout.lines.push(line(4, 8, 20, {{4, 0}, {5, 5}, {6, 10}, {7, 15}}, 20));
    std::vector<ui::SelectionRect> rects = ui::ui_selection_rects(layout, 1, 6);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (ui::SelectionRect{5, 0, 10, 10}));
    EXPECT_EQ(rects[1], (ui::SelectionRect{0, 10, 4, 20}));
    EXPECT_EQ(rects[2], (ui::SelectionRect{0, 20, 10, 30}));
    EXPECT_TRUE(ui::ui_selection_rects(layout, 6, 6).empty());
}

// ---- control keys ----

TEST_F(KeyboardTest, SliderStepsAreRoundedAndAStepperAtItsEndCallsNoChange) {
    host.view.controlFocus = child(4);
    press("right");
    EXPECT_EQ(model.level, 0.15);
    press("left");
    press("left");
    EXPECT_EQ(model.level, 0.05);
    host.view.controlFocus = child(5);
    press("up");
    EXPECT_EQ(model.count, 5);
    EXPECT_TRUE(model.events.empty());
    press("down");
    EXPECT_EQ(model.count, 4);
    EXPECT_EQ(model.events, std::vector<std::string>{"count changed"});
    // Keys with Command or Alt held are not the control's.
    press("down", ui::kModAlt);
    press("down", ui::kModCommand);
    EXPECT_EQ(model.count, 4);
    press("escape");
    EXPECT_FALSE(host.view.controlFocus);
}

} // namespace

namespace {

struct Rows {
    rt::List<int64_t> selected;
    bool multiple = true;
    std::vector<int64_t> activated;
};
constinit Rows* gRows = nullptr;

class TableKeysTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gRows = &rows;
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                             Table(40, 24)
                                 .column("Name"_s, [](int64_t row) { text(rt::interp("Row ", row)); })
                                 .selection(rt::Lens<rt::List<int64_t>>::of(gRows->selected), gRows->multiple)
                                 .onActivate([](int64_t row) { gRows->activated.push_back(row); })
                                 .build();
                         }));
        ui::ui_rebuild(host);
        table = host.view.window.tree.root.children[0].key;
        host.view.controlFocus = table;
    }
    void TearDown() override {
        gRows = nullptr;
        uitest::UiTest::TearDown();
    }
    void press(std::string_view key, uint32_t modifiers = 0) {
        ui::ui_key_press(host, key, "", modifiers, false);
        ui::ui_rebuild(host);
    }
    std::vector<int64_t> selected() const {
        return std::vector<int64_t>(rows.selected.begin(), rows.selected.end());
    }

    Rows rows;
    ui::AppHost host;
    uint64_t table = 0;
};

TEST_F(TableKeysTest, DownWithoutACursorSelectsTheFirstRowAndShiftExtendsFromTheAnchor) {
    press("down");
    EXPECT_EQ(selected(), std::vector<int64_t>{0});
    ui::ui_table_select_row(host, table, 3, false, false);
    press("down", ui::kModShift);
    press("down", ui::kModShift);
    EXPECT_EQ(selected(), (std::vector<int64_t>{3, 4, 5}));
    EXPECT_TRUE(host.view.keyboard.focusIndicator);
    press("end");
    EXPECT_EQ(selected(), std::vector<int64_t>{39});
    press("enter");
    EXPECT_EQ(rows.activated, std::vector<int64_t>{39});
    // Escape is not the table's: it keeps the focus.
    press("escape");
    EXPECT_TRUE(host.view.controlFocus);
}

TEST_F(TableKeysTest, PageDownMovesByTheRowsTheBodyShows) {
    const ui::ViewNode& t = host.view.window.tree.root.children[0];
    ASSERT_FALSE(t.children.empty());
    auto page = static_cast<int64_t>(std::floor(t.children[0].layout.frame.height / 24));
    ASSERT_GT(page, 1);
    press("home");
    press("pagedown");
    EXPECT_EQ(selected(), std::vector<int64_t>{page});
    press("pageup");
    EXPECT_EQ(selected(), std::vector<int64_t>{0});
}

TEST_F(TableKeysTest, ToggleAddsAndRemovesARowOfAMultipleSelection) {
    ui::ui_table_select_row(host, table, 2, false, false);
    ui::ui_table_select_row(host, table, 7, false, true);
    EXPECT_EQ(selected(), (std::vector<int64_t>{2, 7}));
    ui::ui_table_select_row(host, table, 2, false, true);
    EXPECT_EQ(selected(), std::vector<int64_t>{7});
    // Rows past the end are taken as the last row.
    ui::ui_table_select_row(host, table, 500, false, false);
    EXPECT_EQ(selected(), std::vector<int64_t>{39});
}

} // namespace

namespace {

constinit std::vector<std::string>* gMenuLog = nullptr;
constinit rt::Str* gMenuText = nullptr;

class MenuKeysTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gMenuLog = &log;
        gMenuText = &text_;
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                             textField("Name"_s, rt::Lens<rt::Str>::of(*gMenuText));
                             menuList(1, [] {
                                 menu("Tools"_s, [] {
                                     menuItem(
                                         "Copy Thing"_s, [] { gMenuLog->push_back("copy thing"); },
                                         "cmd+c"_s);
                                     menuItem(
                                         "Refresh"_s, [] { gMenuLog->push_back("refresh"); }, "cmd+r"_s);
                                 });
                             });
                         }));
        ui::ui_rebuild(host);
    }
    void TearDown() override {
        gMenuLog = nullptr;
        gMenuText = nullptr;
        uitest::UiTest::TearDown();
    }
    void press(std::string_view key, uint32_t modifiers = 0) {
        ui::ui_key_press(host, key, "", modifiers, false);
        ui::ui_rebuild(host);
    }

    std::vector<std::string> log;
    rt::Str text_;
    ui::AppHost host;
};

TEST_F(MenuKeysTest, ATextViewKeepsItsEditingChordsButOtherShortcutsStillRun) {
    press("c", ui::kModCommand);
    EXPECT_EQ(log, std::vector<std::string>{"copy thing"});
    press("tab");
    ASSERT_TRUE(host.view.textFocus.focused);
    press("c", ui::kModCommand);
    press("r", ui::kModCommand);
    EXPECT_EQ(log, (std::vector<std::string>{"copy thing", "refresh"}));
    // The standard Edit menu's Undo reaches the field through the same road.
    ui::ui_text_input(host, "ab!");
    ASSERT_TRUE(ui::ui_menu_bar_choose(host, {"Edit"_s, "Undo"_s}).ok());
    EXPECT_EQ(text_, ""_s);
}

} // namespace

namespace {

struct Choice {
    int64_t value = 99; // matches no option at first
    bool open = false;
    int changes = 0;
};
constinit Choice* gChoice = nullptr;

class PickerKeysTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gChoice = &choice;
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                             picker(
                                 ui::PickerStyle::popUpMenu, rt::Lens<int64_t>::of(gChoice->value),
                                 [] {
                                     text("One"_s).tag(int64_t{1});
                                     text("Two"_s).tag(int64_t{2});
                                     text("Three"_s).tag(int64_t{3});
                                 },
                                 [] { gChoice->changes += 1; });
                             disclosure("More"_s, rt::Lens<bool>::of(gChoice->open),
                                        [] { text("Inside"_s); });
                         }));
        ui::ui_rebuild(host);
    }
    void TearDown() override {
        gChoice = nullptr;
        uitest::UiTest::TearDown();
    }
    void press(std::string_view key) {
        ui::ui_key_press(host, key, key == "space" ? " " : "", 0, false);
        ui::ui_rebuild(host);
    }
    uint64_t child(size_t n) { return host.view.window.tree.root.children[n].key; }

    Choice choice;
    ui::AppHost host;
};

TEST_F(PickerKeysTest, ArrowsStepThroughOptionsAndStopAtTheEnds) {
    host.view.controlFocus = child(0);
    press("up"); // no option matches: the first is chosen
    EXPECT_EQ(choice.value, 1);
    press("down");
    press("down");
    press("down");
    EXPECT_EQ(choice.value, 3);
    EXPECT_EQ(choice.changes, 3); // the last press changed nothing
    press("space");
    EXPECT_EQ(host.view.window.maps.openPicker, child(0));
    press("escape");
    EXPECT_EQ(host.view.window.maps.openPicker, 0u);
    EXPECT_TRUE(host.view.controlFocus);
}

TEST_F(PickerKeysTest, DisclosureKeysOpenCloseAndFlip) {
    host.view.controlFocus = child(1);
    press("right");
    EXPECT_TRUE(choice.open);
    press("right");
    EXPECT_TRUE(choice.open);
    press("enter");
    EXPECT_FALSE(choice.open);
    press("space");
    EXPECT_TRUE(choice.open);
    press("left");
    EXPECT_FALSE(choice.open);
}

} // namespace

namespace {

// Rich text editors in a hand-made tree, their documents held by the test.
struct RichDocs {
    std::unordered_map<uint64_t, ui::RichText> docs;
    std::vector<std::string> changes;
};
constinit RichDocs* gRich = nullptr;

class RichEditTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gRich = &docs;
        ui::ui_set_rich_document_access(ui::RichDocumentAccess{
            [](const ui::ViewNode& n) -> std::optional<ui::RichText> { return gRich->docs[n.key]; },
            [](ui::ViewNode& n, const ui::RichText& d) { gRich->docs[n.key] = d; },
            [](const ui::ViewNode&) {
                return ui::Closure::adopt(
                    reinterpret_cast<ui::UiInvoke>(rt::Fn<void(rt::StringObject*)>::invoker()),
                    rt::Fn<void(rt::StringObject*)>([](rt::StringObject* json) {
                        gRich->changes.push_back(rt::Str::adopt(json).str());
                    }).release());
            }});
        ui::ViewNode root;
        for (uint64_t key : {kFirst, kSecond}) {
            ui::ViewNode editor;
            editor.kind = ui::ViewKind::RichTextEditor;
            editor.key = key;
            root.children.push_back(std::move(editor));
        }
        host.view.window.tree.root = std::move(root);
        host.view.hasTree = true;
    }
    void TearDown() override {
        ui::ui_set_rich_document_access({});
        ui::ui_rich_histories_keep_only({});
        gRich = nullptr;
        uitest::UiTest::TearDown();
    }
    std::string textOf(uint64_t key) { return docs.docs[key].text.str(); }

    static constexpr uint64_t kFirst = 101, kSecond = 102;
    RichDocs docs;
    ui::AppHost host;
};

TEST_F(RichEditTest, TypingAWordIsOneStepAndTypingElsewhereBreaksTheRun) {
    ui::ui_text_focus_set(host, kFirst, 0, 0);
    for (const char* c : {"h", "i"})
        ui::ui_text_input(host, c);
    ui::ui_text_focus_set(host, kSecond, 0, 0);
    ui::ui_text_input(host, "x");
    ui::ui_text_focus_set(host, kFirst, 2, 2);
    ui::ui_text_input(host, "s");
    EXPECT_EQ(textOf(kFirst), "his");
    EXPECT_EQ(ui::ui_rich_history_depth(kFirst, false), 2u);
    ui::ui_undo_redo(host, false);
    EXPECT_EQ(textOf(kFirst), "hi");
    ui::ui_undo_redo(host, false);
    EXPECT_EQ(textOf(kFirst), "");
    EXPECT_EQ(host.view.textFocus.key, kFirst);
    ui::ui_undo_redo(host, true);
    EXPECT_EQ(textOf(kFirst), "hi");
    EXPECT_EQ(docs.changes.back(), R"({"text":"hi","runs":[]})");
}

TEST_F(RichEditTest, TypedTextTakesTheStyleOfTheCharacterBeforeTheCaret) {
    ui::RichStyle bold;
    bold.bold = true;
    ui::RichText start{"ab"_s, {}};
    ui::ui_rich_overlay(start, 0, 2, bold);
    docs.docs[kFirst] = start;
    ui::ui_text_focus_set(host, kFirst, 2, 2);
    ui::ui_text_input(host, "c");
    ASSERT_EQ(docs.docs[kFirst].runs.size(), 1);
    EXPECT_EQ(docs.docs[kFirst].runs[0].end, 3u);
    EXPECT_TRUE(docs.docs[kFirst].runs[0].style.bold);
    // Backspace over the selection keeps the rest of the run; cut leaves the text on the clipboard.
    ui::ui_text_focus_set(host, kFirst, 0, 1);
    ui::ui_text_edit_apply(host, ui::EditCommand::of(ui::EditKind::Cut));
    EXPECT_EQ(textOf(kFirst), "bc");
    EXPECT_EQ(host.view.textFocus.caret, 0);
    ui::Clipboard system;
    EXPECT_EQ(ui::ui_clipboard_get_text(system), std::optional<rt::Str>("a"_s));
    ui::ui_undo_redo(host, false);
    EXPECT_EQ(textOf(kFirst), "abc");
}

TEST_F(RichEditTest, HistoriesOfEditorsThatAreGoneAreDropped) {
    ui::ui_text_focus_set(host, kFirst, 0, 0);
    ui::ui_text_input(host, "a");
    EXPECT_EQ(ui::ui_rich_history_depth(kFirst, false), 1u);
    ui::ui_rich_histories_keep_only({kSecond});
    EXPECT_EQ(ui::ui_rich_history_depth(kFirst, false), 0u);
}

} // namespace

namespace {

constinit rt::List<int64_t>* gTreeSelection = nullptr;

// A tree of two top-level rows; the first has two children and is expanded.
class TreeKeysTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gTreeSelection = &selection;
        auto model = ui::Ref<ui::TableModel>::make();
        model->tree = true;
        model->rowCount = 4;
        auto b = ui::views::detail::bind(rt::Lens<rt::List<int64_t>>::of(*gTreeSelection));
        model->selection = ui::Closure::adopt(b.invoke, b.object);
        ui::ViewNode tree;
        tree.kind = ui::ViewKind::Table;
        tree.key = kTree;
        tree.payload = ui::TablePayload{model};
        ui::ViewNode root;
        root.children.push_back(std::move(tree));
        host.view.window.tree.root = std::move(root);
        host.view.hasTree = true;
        host.view.controlFocus = kTree;
        ui::ui_tree_visible_rows()[kTree] = {{{0}, true}, {{0, 0}, false}, {{0, 1}, true}, {{1}, false}};
        ui::ui_tree_expanded_paths()[kTree] = {{0}};
    }
    void TearDown() override {
        ui::ui_tree_visible_rows().erase(kTree);
        ui::ui_tree_expanded_paths().erase(kTree);
        gTreeSelection = nullptr;
        uitest::UiTest::TearDown();
    }
    std::vector<int64_t> selected() const { return std::vector<int64_t>(selection.begin(), selection.end()); }

    static constexpr uint64_t kTree = 500;
    rt::List<int64_t> selection;
    ui::AppHost host;
};

TEST_F(TreeKeysTest, LeftGoesToTheParentAndCollapsesRightExpandsThenEnters) {
    ui::ui_table_select_row(host, kTree, 1, false, false);
    EXPECT_EQ(selected(), (std::vector<int64_t>{0, 0}));
    ui::ui_key_press(host, "left", "", 0, false); // a child row: its parent is selected
    EXPECT_EQ(selected(), std::vector<int64_t>{0});
    ui::ui_key_press(host, "left", "", 0, false); // an expanded row: collapsed
    EXPECT_FALSE(ui::ui_tree_expanded_paths()[kTree].count({0}));
    ui::ui_key_press(host, "left", "", 0, false); // a collapsed top-level row: nothing
    EXPECT_EQ(selected(), std::vector<int64_t>{0});
    ui::ui_key_press(host, "right", "", 0, false);
    EXPECT_TRUE(ui::ui_tree_expanded_paths()[kTree].count({0}));
    ui::ui_key_press(host, "right", "", 0, false); // already expanded: its first child
    EXPECT_EQ(selected(), (std::vector<int64_t>{0, 0}));
    // Without a cursor the current row is the one whose path the selection holds.
    host.view.keyboard.tableCursors.clear();
    ui::ui_key_press(host, "down", "", 0, false);
    EXPECT_EQ(selected(), (std::vector<int64_t>{0, 1}));
}

} // namespace

namespace {

// Key routing with no text field focused, and Enter in the colour panel's hex field: a colour
// picker, a button that can carry the control focus, a view with a key handler, and a popover.
struct Routing {
    ui::UiColor colour = ui::UiColor::rgb(255, 0, 0);
    int colourChanges = 0;
    bool popoverShown = false;
    bool withKeyHandler = false;
    std::vector<std::string> keys;
};
constinit Routing* gRouting = nullptr;

class KeyRoutingTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gRouting = &routing;
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                             Routing& r = *gRouting;
                             vstack([&] {
                                 colorPicker(rt::Lens<ui::UiColor>::of(r.colour),
                                             [] { gRouting->colourChanges += 1; });
                                 button("Go"_s, [] {});
                                 if (r.withKeyHandler)
                                     text("Canvas"_s).onKey([](ui::KeyEvent& e) {
                                         if (!e.released) gRouting->keys.push_back(e.key.str());
                                     });
                             });
                             popover(rt::Lens<bool>::of(r.popoverShown), 1, [] { text("Hints"_s); });
                         }));
        ui::ui_rebuild(host);
    }
    void refresh() {
        host.needsRebuild = true;
        ui::ui_rebuild(host);
    }
    void TearDown() override {
        if (ui::colourPickerState().open)
            ui::ui_host_toggle_colour_picker(host.view.window, ui::colourPickerState().picker, false);
        gRouting = nullptr;
        uitest::UiTest::TearDown();
    }
    void press(std::string_view key, uint32_t modifiers = 0) {
        ui::ui_key_press(host, key, "", modifiers, false);
        ui::ui_rebuild(host);
    }
    uint64_t child(size_t n) { return host.view.window.tree.root.children[0].children[n].key; }
    // Opens the colour panel from the keyboard and puts the caret in its hex field with the whole
    // text selected, as Tab into the field would.
    void openPanelAndSelectHex() {
        host.view.controlFocus = child(0);
        press("space");
        ASSERT_TRUE(ui::colourPickerState().open);
        ASSERT_TRUE(ui::colourPickerState().hexFieldPresent);
        int64_t length = ui::colourHexText().byteSize();
        ui::ui_text_focus_set(host, ui::colourPickerState().hexField, 0, length);
    }

    Routing routing;
    ui::AppHost host;
};

TEST_F(KeyRoutingTest, EnterInTheHexFieldAppliesTheTypedColourAndClosesThePanel) {
    openPanelAndSelectHex();
    ui::ui_text_input(host, " ##0F8 ");
    press("enter");
    EXPECT_EQ(routing.colour.resolve(), 0xFF88FF00u); // #00ff88 packed as ABGR
    EXPECT_EQ(routing.colourChanges, 1);
    EXPECT_FALSE(ui::colourPickerState().open);
    EXPECT_FALSE(host.view.textFocus.focused);
}

TEST_F(KeyRoutingTest, EnterWithATextThatIsNoColourKeepsThePanelOpen) {
    openPanelAndSelectHex();
    ui::ui_text_input(host, "12345");
    press("enter");
    EXPECT_EQ(routing.colour.resolve(), 0xFF0000FFu);
    EXPECT_EQ(routing.colourChanges, 0);
    EXPECT_TRUE(ui::colourPickerState().open);
    EXPECT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(ui::colourHexText(), "12345"_s);
}

TEST_F(KeyRoutingTest, EscapeClosesThePopoverBeforeTheFocusedControlSeesIt) {
    routing.popoverShown = true;
    refresh();
    host.view.controlFocus = child(1);
    press("escape");
    EXPECT_FALSE(routing.popoverShown);
    EXPECT_EQ(host.view.controlFocus, child(1)) << "the button keeps its focus";
    press("escape"); // nothing floats any more: now the control lets the focus go
    EXPECT_FALSE(host.view.controlFocus);
}

TEST_F(KeyRoutingTest, KeyHandlersHearTabBeforeItMovesTheFocus) {
    routing.withKeyHandler = true;
    refresh();
    press("tab");
    press("escape");
    EXPECT_EQ(routing.keys, (std::vector<std::string>{"tab", "escape"}));
    EXPECT_FALSE(host.view.controlFocus);
    EXPECT_FALSE(host.view.textFocus.focused);
    // Without a key handler Tab moves the focus as before.
    routing.withKeyHandler = false;
    refresh();
    press("tab");
    EXPECT_EQ(host.view.controlFocus, child(0));
}

} // namespace
