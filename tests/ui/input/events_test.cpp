// Event handlers and shortcuts: attaching closures to views, the shortcut texts of views and menu
// items, shortcut matching, key targets, the handler calls of the host, and the pointer shape.
#include "ui/support/view_test_support.hpp"

#include "ui/input/events.hpp"
#include "ui/view/menu.hpp"
#include "support/closures.hpp"

#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class Events : public uitest::UiTest {};

// What the handlers of a test did, in order.
std::vector<std::string>& said() {
    static std::vector<std::string> log;
    return log;
}

rt::Fn<void()> say(const char* word) {
    rt::Str w(word);
    return rt::fn(w, [](const rt::Str& w) { said().push_back(w.str()); });
}

struct ViewShortcutCase {
    const char* text;
    const char* key;
    bool shift;
    bool alt;
};

TEST_F(Events, ViewShortcutTexts) {
    const ViewShortcutCase cases[] = {
        {"SHIFT+ALT+P", "p", true, true},        {"alt+", "alt+", false, false},
        {"shift+", "shift+", false, false},      {"shift+alt+", "alt+", true, false},
        {"Alt+Shift+alt+X", "x", true, true},    {"k", "k", false, false},
        {"shift+ÄNDERN", "ändern", true, false}, {"ctrl+s", "ctrl+s", false, false},
    };
    for (const ViewShortcutCase& c : cases) {
        ui::ShortcutBinding b = ui::ui_parse_view_shortcut(c.text);
        EXPECT_EQ(b.key.str(), c.key) << c.text;
        EXPECT_EQ(b.flags[0], 1) << c.text;
        EXPECT_EQ(b.flags[1] != 0, c.shift) << c.text;
        EXPECT_EQ(b.flags[2] != 0, c.alt) << c.text;
    }
}

TEST_F(Events, ShortcutMatchingPrefersExactThenTheFirstFallback) {
    said().clear();
    ui::FrameResult f = ui::buildFrame([] {
        vstack([] {
            text("off"_s).shortcut("k"_s, say("disabled")).disabled();
            vstack([] { text("inner"_s).shortcut("k"_s, say("inside disabled")); }).disabled();
            text("a"_s).shortcut("shift+z"_s, say("redo")).shortcut("z"_s, say("undo"));
            text("b"_s).shortcut("k"_s, say("first k")).shortcut("alt+j"_s, say("alt j"));
            text("c"_s).shortcut("k"_s, say("second k")).shortcut("shift+j"_s, say("shift j"));
        });
    });
    struct Press {
        const char* key;
        bool shift, alt;
        const char* ran; // "" for nothing
    };
    const Press presses[] = {
        {"z", true, false, "redo"},     {"z", false, false, "undo"},
        {"k", false, false, "first k"}, {"k", true, false, "first k"}, // plain k is the fallback
        {"j", false, false, ""},                                       // shift+j needs shift, alt+j needs alt
        {"j", false, true, "alt j"},    {"j", true, false, "shift j"},
        {"j", true, true, "alt j"}, // no exact match: the first binding whose needs are met
        {"Z", false, false, ""},    // key names are compared byte for byte
    };
    for (const Press& p : presses) {
        said().clear();
        bool ran = ui::ui_dispatch_shortcut(f.root, p.key, p.shift, p.alt);
        EXPECT_EQ(ran, p.ran[0] != 0) << p.key << p.shift << p.alt;
        if (p.ran[0]) {
            ASSERT_EQ(said().size(), 1u);
            EXPECT_EQ(said()[0], p.ran);
        }
    }
}

TEST_F(Events, OnlyAShiftBindingDoesNotRunWithoutShift) {
    said().clear();
    ui::FrameResult f = ui::buildFrame([] { text("a"_s).shortcut("shift+z"_s, say("redo")); });
    EXPECT_FALSE(ui::ui_dispatch_shortcut(f.root, "z", false, false));
    EXPECT_FALSE(ui::ui_find_shortcut(f.root, "z", false, true)); // alt held does not make up for shift
    EXPECT_TRUE(ui::ui_dispatch_shortcut(f.root, "z", true, true));
}

TEST_F(Events, ShortcutsOfHiddenTabsDoNotRun) {
    said().clear();
    int64_t selection = 2;
    ui::FrameResult f = ui::buildFrame([&] {
        tabView(rt::Lens<int64_t>::of(selection), [] {
            text("one"_s).shortcut("p"_s, say("tab one")).tag(int64_t(1));
            text("two"_s).shortcut("p"_s, say("tab two")).tag(int64_t(2));
        });
    });
    EXPECT_TRUE(ui::ui_dispatch_shortcut(f.root, "p", false, false));
    EXPECT_EQ(said(), std::vector<std::string>{"tab two"});
}

TEST_F(Events, TheLastHandlerGivenWins) {
    said().clear();
    ui::FrameResult f = ui::buildFrame([] { text("x"_s).onTap(say("first")).onTap(say("second")); });
    const ViewNode& t = f.root.children[0];
    EXPECT_TRUE(ui::ui_send_tap(f.root, t.key));
    EXPECT_EQ(said(), std::vector<std::string>{"second"});
}

TEST_F(Events, AttachingWithoutAViewOrFrameReleasesTheClosure) {
    // The leak checker of the test build catches a closure that is not released.
    rt::Fn<void()> tap = say("never");
    ui_on_tap(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), rt::Fn<void()>(tap).release());
    ui::FrameResult f = ui::buildFrame([&] {
        vstack([&] {
            // Right after a begin there is no last view yet.
            ui_on_drag(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()),
                       rt::Fn<void()>(tap).release());
            ui_shortcut("k"_s.raw(), reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()),
                        rt::Fn<void()>(tap).release());
            text("x"_s);
        });
    });
    EXPECT_EQ(f.root.children[0].handler(ui::kOnDrag), nullptr);
    EXPECT_FALSE(f.root.children[0].extras && !f.root.children[0].extras->shortcuts.empty());
}

TEST_F(Events, TapsAndDragsSkipDisabledViews) {
    double moved = 0;
    ui::HostWindow w = uitest::layoutOnce(300, 200, [&] {
        vstack([&] {
            text("drag"_s).onDrag(rt::fn(rt::borrow(support::lensOf(moved)),
                                          [](rt::Lens<double> moved, double dx, double dy) { moved() += dx + 10 * dy; }));
            vstack([] { text("tap"_s).onTap(say("tapped")); }).disabled();
        });
    });
    const ViewNode& stack = w.tree.root.children[0];
    EXPECT_TRUE(ui::ui_send_drag(w, stack.children[0].key, 2.5, 1));
    EXPECT_EQ(moved, 12.5);
    EXPECT_TRUE(w.needsFrame);
    w.needsFrame = false;
    said().clear();
    EXPECT_FALSE(ui::ui_send_tap(w, stack.children[1].children[0].key));
    EXPECT_TRUE(said().empty());
    EXPECT_FALSE(w.needsFrame);
    EXPECT_FALSE(ui::ui_send_tap(w, 12345)); // no such view
}

TEST_F(Events, SubmitTakesTheFocusFromAOneLineField) {
    rt::Str name = "draft"_s;
    int submitted = 0;
    ui::HostWindow w = uitest::layoutOnce(300, 200, [&] {
        textField("Name"_s, rt::Lens<rt::Str>::of(name)).onSubmit(
            rt::fn(rt::borrow(support::lensOf(submitted)), [](rt::Lens<int> submitted) { ++submitted(); }));
    });
    uint64_t field = w.tree.root.children[0].key;
    w.textFocus = field;
    EXPECT_TRUE(ui::ui_send_submit(w, field));
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(w.textFocus, 0u);
    EXPECT_TRUE(w.needsFrame);
}

TEST_F(Events, KeysGoToTheFocusedViewAndRawKeysSeeModifiersAndReleases) {
    std::vector<std::string>* log = &said();
    log->clear();
    auto record = [](const char* who) {
        rt::Str w(who);
        return rt::Fn<void(ui::KeyEvent&)>(rt::fn(w, [](const rt::Str& w, ui::KeyEvent& e) {
            said().push_back(w.str() + ":" + e.key.str() + ":" + e.text.str() + (e.released ? ":up" : "") +
                             (e.modifiers.shift ? ":shift" : "") + (e.repeat ? ":repeat" : ""));
        }));
    };
    ui::FrameResult f = ui::buildFrame([&] {
        vstack([&] {
            text("hidden"_s).onKey(record("hidden"));
            ui::ui_last_view()->hidden = true;
            text("cooked"_s).onKey(record("cooked"));
            text("raw"_s).onKey(record("raw"), true);
            text("off"_s).onKey(record("off"), true).disabled();
        });
    });
    const ViewNode& stack = f.root.children[0];
    uint64_t raw = stack.children[2].key, off = stack.children[3].key;
    ui::KeyModifiers shift{true, false, false, false};

    // No key focus: the first view that takes keys; modifier presses and releases are filtered out.
    EXPECT_TRUE(ui::ui_dispatch_key(f.root, std::nullopt, "a", "A", shift, false, false));
    EXPECT_FALSE(ui::ui_dispatch_key(f.root, std::nullopt, "shift", "", shift, false, false));
    EXPECT_FALSE(ui::ui_dispatch_key(f.root, std::nullopt, "a", "", {}, false, true));
    // The focused view with rawKeys sees both; a disabled focus falls back to the first view.
    EXPECT_TRUE(ui::ui_dispatch_key(f.root, raw, "shift", "", shift, false, false));
    EXPECT_TRUE(ui::ui_dispatch_key(f.root, raw, "a", "", {}, true, true));
    EXPECT_TRUE(ui::ui_dispatch_key(f.root, off, "b", "b", {}, true, false));
    std::vector<std::string> want = {"cooked:a:A:shift", "raw:shift::shift", "raw:a::up:repeat",
                                     "cooked:b:b:repeat"};
    EXPECT_EQ(*log, want);
}

TEST_F(Events, PointerEventsReachOnlyViewsWithAPointerHandler) {
    ui::PointerEvent seen;
    ui::FrameResult f = ui::buildFrame([&] {
        text("p"_s).onPointer(rt::fn(rt::borrow(support::lensOf(seen)),
                                           [](rt::Lens<ui::PointerEvent> seen, ui::PointerEvent& e) { seen() = e; }));
        text("q"_s);
    });
    ui::PointerEvent e;
    e.phase = ui::kPointerScroll;
    e.amountY = -3;
    e.modifiers.command = true;
    e.windowX = 40;
    EXPECT_TRUE(ui::ui_send_pointer(f.root, f.root.children[0].key, e));
    EXPECT_EQ(seen, e);
    EXPECT_FALSE(ui::ui_send_pointer(f.root, f.root.children[1].key, e));
}

TEST_F(Events, DropsAndTypedKeysGoToTheFirstEnabledHandler) {
    std::vector<std::string>* log = &said();
    log->clear();
    ui::FrameResult f = ui::buildFrame([&] {
        text("no"_s).onDrop([](rt::Str p) { said().push_back("disabled " + p.str()); }).disabled();
        text("yes"_s).onDrop([](rt::Str p) { said().push_back("dropped " + p.str()); });
        text("other"_s).onDrop([](rt::Str p) { said().push_back("second " + p.str()); });
    });
    EXPECT_TRUE(ui::ui_send_drop(f.root, "/tmp/a b.dxf"));
    EXPECT_EQ(*log, std::vector<std::string>{"dropped /tmp/a b.dxf"});
    EXPECT_FALSE(ui::ui_send_typed_key(f.root, "q"));
}

TEST_F(Events, OpenFileRequestsWaitForAHandler) {
    std::vector<std::string>* log = &said();
    log->clear();
    std::vector<rt::Str> queue = {"one.dwg"_s, "two.dwg"_s};
    ui::FrameResult none = ui::buildFrame([] { text("nothing"_s); });
    EXPECT_FALSE(ui::ui_send_open_files(none.root, queue));
    EXPECT_EQ(queue.size(), 2u);

    ui::FrameResult hidden = ui::buildFrame([&] {
        text("h"_s).onOpenFile([](rt::Str p) { said().push_back("hidden " + p.str()); });
        ui::ui_last_view()->hidden = true;
    });
    EXPECT_FALSE(ui::ui_send_open_files(hidden.root, queue));

    ui::FrameResult ready = ui::buildFrame([&] {
        vstack([&] { text("r"_s).onOpenFile([](rt::Str p) { said().push_back("open " + p.str()); }); });
    });
    EXPECT_TRUE(ui::ui_send_open_files(ready.root, queue));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(*log, (std::vector<std::string>{"open one.dwg", "open two.dwg"}));
}

TEST_F(Events, FindingViewsAndTableRows) {
    ui::FrameResult f = ui::buildFrame([] {
        vstack([] {
            vstack([] { text("in hidden"_s).tag(int64_t(1)); });
            ui::ui_last_view()->hidden = true;
            vstack([] { text("in disabled"_s).tag(int64_t(2)); }).disabled();
            text("plain"_s).tag(int64_t(3));
        });
    });
    const ViewNode* found =
        ui::ui_find_view(f.root, [](const ViewNode& n) { return n.kind == ViewKind::Text; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->as<ui::TextPayload>()->text.str(), "plain");

    ViewNode root;
    ViewNode row;
    row.kind = ViewKind::TableRow;
    row.payload = ui::TableRowPayload{7, 3};
    row.hidden = true; // rows are found even when hidden
    ViewNode holder;
    holder.kind = ViewKind::VStack;
    holder.disabled = true;
    holder.children.push_back(row);
    root.children.push_back(holder);
    EXPECT_NE(ui::ui_find_table_row(root, 7, 3), nullptr);
    EXPECT_EQ(ui::ui_find_table_row(root, 7, 4), nullptr);
    EXPECT_EQ(ui::ui_find_table_row(root, 8, 3), nullptr);
}

// ---- menu shortcuts and the pointer shape ----

struct MenuShortcutCase {
    const char* text;
    bool ok;
    const char* key;
    bool command, shift, alt;
};

TEST_F(Events, MenuShortcutTexts) {
    const MenuShortcutCase cases[] = {
        {"Cmd+Shift+Z", true, "z", true, true, false},
        {"\u2318\u21E7Z", true, "z", true, true, false},
        {"cmd++", true, "+", true, false, false},
        {"cmd+", false, "", false, false, false},
        {"  Alt+Enter\t", true, "enter", false, false, true},
        {"opt+shift+x", true, "x", false, true, true},
        {"\u2325\u21E7X", true, "x", false, true, true},
        {"cmd+command+k", true, "k", true, false, false},
        {"+", false, "", false, false, false},
        {"k", true, "k", false, false, false},
        {"shift+F5", false, "", false, false, false}, // function keys are not named keys
        {"ctrl+s", false, "", false, false, false},   // ctrl is not a modifier word
        {"\u2318\u21E7", false, "", false, false, false},
        {"", false, "", false, false, false},
        {"OPTION+Backspace", true, "backspace", false, false, true},
        {"cmd+Ä", true, "ä", true, false, false},
        {"cmd+ +k", false, "", false, false, false},
        {"cmd+pageup", false, "", false, false, false},
    };
    for (const MenuShortcutCase& c : cases) {
        std::optional<ui::MenuShortcut> s = ui::ui_parse_shortcut(c.text);
        ASSERT_EQ(s.has_value(), c.ok) << c.text;
        if (!s) continue;
        EXPECT_EQ(s->key.str(), c.key) << c.text;
        EXPECT_EQ(s->command, c.command) << c.text;
        EXPECT_EQ(s->shift, c.shift) << c.text;
        EXPECT_EQ(s->alt, c.alt) << c.text;
    }
}

TEST_F(Events, MenuShortcutsAreCollectedThroughSubmenus) {
    ui::FrameResult f = ui::buildFrame([] {
        text("anchor"_s);
        menuList(1, [] {
            menu("File"_s, [] {
                menuItem(
                    "Save"_s, [] {}, "cmd+s"_s);
                menuItem(
                    "Broken"_s, [] {}, "ctrl+q"_s);
                menu("Export"_s, [] {
                    menuItem(
                        "PDF"_s, [] {}, "cmd+shift+e"_s);
                });
                menuItem("Plain"_s, [] {});
            });
        });
    });
    const ViewNode* bar = f.root.children[0].extras->menuB.get();
    ASSERT_NE(bar, nullptr);
    std::vector<ui::ShortcutInfo> got = ui::ui_collect_menu_shortcuts(*bar);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].key.str(), "s");
    EXPECT_EQ(got[1].key.str(), "e");
    EXPECT_EQ(got[1].flags[0], 1);
    EXPECT_EQ(got[1].flags[1], 1);
    EXPECT_EQ(got[1].flags[2], 0);
}

TEST_F(Events, PointerShapeAtAPoint) {
    ui::HostWindow w = uitest::layoutOnce(300, 200, [] {
        vstack(0, [] {
            text("resize"_s).size(100, 20).cursor(ui::Cursor::resizeLeftRight);
            text("odd"_s).size(100, 20).cursor(static_cast<ui::Cursor>(13));
            textField("f"_s, {}).size(100, 20);
        });
    });
    const ViewNode& stack = w.tree.root.children[0];
    auto centre = [&](size_t i) {
        const ui::Rect& r = stack.children[i].layout.frame;
        return std::pair<double, double>{r.x + r.width / 2, r.y + r.height / 2};
    };
    auto [rx, ry] = centre(0);
    auto [ox, oy] = centre(1);
    auto [fx, fy] = centre(2);
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &w.tree.root, rx, ry), ui::kPointerResizeLeftRight);
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kPointerWait, &w.tree.root, rx, ry), ui::kPointerWait);
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &w.tree.root, ox, oy), ui::kNoPointer);
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &w.tree.root, fx, fy), ui::kPointerText);
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &w.tree.root, 2, 2), ui::kNoPointer);
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, nullptr, rx, ry), ui::kNoPointer);
}

TEST_F(Events, APopoverOverThePointTakesIt) {
    bool shown = true;
    ui::FrameResult f = ui::buildFrame([&] {
        text("below"_s).cursor(ui::Cursor::pointingHand);
        popover(rt::Lens<bool>::of(shown), 0, [] { text("inside"_s).cursor(ui::Cursor::crosshair); });
    });
    ASSERT_EQ(f.root.children.size(), 2u);
    ViewNode& below = f.root.children[0];
    ViewNode& pop = f.root.children[1];
    ASSERT_EQ(pop.kind, ViewKind::Popover);
    f.root.layout.frame = {0, 0, 200, 200};
    below.layout.frame = {0, 0, 200, 200};
    pop.layout.frame = {50, 50, 50, 50};
    pop.children[0].layout.frame = {50, 50, 50, 20};
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &f.root, 60, 60), ui::kPointerCrosshair);
    // Inside the popover but over none of its views: the view below does not show through.
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &f.root, 60, 90), ui::kNoPointer);
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &f.root, 10, 10), ui::kPointerHand);
    // A dialog takes every point.
    pop.as<ui::PopoverPayload>()->placement = 4;
    EXPECT_EQ(ui::ui_pointer_shape_at(ui::kNoPointer, &f.root, 10, 10), ui::kNoPointer);
}

} // namespace
