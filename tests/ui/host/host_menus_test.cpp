// Host menus: the geometry of the drawn menu bar and of open popups, the keys of an open menu,
// presses and hovering over menus and popovers, running the chosen item, and what the script driver
// reads of an open menu.
#include "ui/host/app.hpp"
#include "ui/host/host_menus.hpp"
#include "ui/view/menu.hpp"
#include "ui/view/mod.hpp"
#include "ui/paint/paint.hpp"
#include "ui/host/script.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

constinit std::vector<std::string>* gEvents = nullptr;

void note(std::string e) {
    gEvents->push_back(std::move(e));
}

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

struct Flags {
    bool first = true;
    bool second = true;
    bool dialog = true;
    rt::Str field;
};
constinit Flags* gFlags = nullptr;

// A window with a menu bar (File with a submenu, Edit, View), a view with a context menu, a text
// field and, on request, popovers.
void frame(bool popovers) {
    vstack([popovers] {
        text("Target"_s);
        menuList(0, [] {
            menuItem("Rename"_s, [] { note("rename"); });
            menuDivider();
            menuItem("Delete"_s, [] { note("delete"); });
        });
        textField("Name"_s, rt::Lens<rt::Str>::of(gFlags->field));
        if (popovers) {
            popover(rt::Lens<bool>::of(gFlags->first), 1, [] { text("First"_s); });
            popover(rt::Lens<bool>::of(gFlags->second), 1, [] { text("Second"_s); });
        }
    });
    menuList(1, [] {
        menu("File"_s, [] {
            menuItem(
                "Open"_s, [] { note("open"); }, "cmd+o"_s);
            menu("Recent"_s, [] {
                menuItem("One"_s, [] { note("one"); });
                menuItem("Two"_s, [] { note("two"); });
            });
            menuDivider();
            menuItem("Off"_s, [] { note("off"); });
            ui_disabled(1);
        });
        menu("View"_s, [] {
            menuItem(
                "Copy Path"_s, [] { note("copy path"); }, "cmd+c"_s);
            menuItem(
                "Zoom"_s, [] { note("zoom"); }, "cmd+shift+z"_s, true);
        });
    });
}

class HostMenusTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gEvents = &events;
        gFlags = &flags;
        ui::ui_clock_set_virtual(0);
    }
    void TearDown() override {
        ui::ui_set_key_for_focus(nullptr);
        gEvents = nullptr;
        gFlags = nullptr;
        uitest::UiTest::TearDown();
    }
    void start(bool popovers = false, double width = 800, double height = 600) {
        ui::ui_host_init(
            host, "Test"_s, width, height, 1,
            closureOf(popovers ? rt::Fn<void()>([] { frame(true); }) : rt::Fn<void()>([] { frame(false); })));
        ui::ui_rebuild(host);
    }
    const ui::MenuLayout& layout() { return host.view.menus.layout; }
    const ui::MenuNavState& nav() { return host.view.menus.nav; }
    ui::Rect rowRect(size_t level, size_t row) { return layout().popups.at(level).rows.at(row).rect; }
    void pressRow(size_t level, size_t row) {
        ui::Rect r = rowRect(level, row);
        EXPECT_TRUE(ui::ui_press_overlays(host, r.x + 2, r.y + r.height / 2, false));
    }
    void hoverRow(size_t level, size_t row) {
        ui::Rect r = rowRect(level, row);
        ui::ui_menu_hover(host, r.x + 2, r.y + r.height / 2);
    }
    std::vector<std::string> events;
    Flags flags;
    ui::AppHost host;
};

TEST_F(HostMenusTest, TheDrawnBarPlacesItsTitlesFromTheLeft) {
    start();
    const ui::MenuBarLayout& bar = layout().bar;
    ASSERT_TRUE(bar.present);
    ASSERT_EQ(bar.titles.size(), 3u); // File, Edit, View
    double x = 6;
    for (const ui::MenuBarTitle& t : bar.titles) {
        EXPECT_EQ(t.rect, (ui::Rect{x, 0, t.text.width() + 20, 26}));
        x += t.rect.width;
    }
    EXPECT_EQ(bar.width, 800);
    EXPECT_TRUE(layout().popups.empty());
}

TEST_F(HostMenusTest, AMenuOfTheBarOpensBelowItsTitleWithStackedRows) {
    start();
    ui::ui_menu_bar_open(host, 0);
    ASSERT_EQ(layout().popups.size(), 1u);
    const ui::MenuPopupLayout& p = layout().popups[0];
    // Open (22), Recent (22), divider (9), Off (22), divider (9), Quit (22), between 5 and 5.
    EXPECT_EQ(p.rect.height, 5 + 22 + 22 + 9 + 22 + 9 + 22 + 5);
    // The widest row: "Open" with "Ctrl+O": 26 + 28 + 39, plus 44; at least 160.
    EXPECT_EQ(p.rect.width, 160);
    EXPECT_EQ(p.rect.x, 6);
    EXPECT_EQ(p.rect.y, 26);
    EXPECT_EQ(p.rows[0].rect, (ui::Rect{11, 31, 150, 22}));
    EXPECT_EQ(p.rows[2].rect, (ui::Rect{11, 75, 150, 9}));
    EXPECT_TRUE(p.rows[2].divider);
    EXPECT_TRUE(p.rows[1].submenu);
    EXPECT_FALSE(p.rows[3].enabled);
    EXPECT_EQ(layout().bar.openTitle, std::optional<size_t>(0));
}

TEST_F(HostMenusTest, PopupsKeepInsideTheWindow) {
    start(false, 100, 80);
    ui::ui_menu_bar_open(host, 2); // View
    const ui::Rect& r = layout().popups.at(0).rect;
    EXPECT_EQ(r.width, 92); // the window less 8
    EXPECT_EQ(r.x, 4);      // moved in from the right edge
    // 10 + 44 high: would end at 80, past 80 - 4, so it moves up.
    EXPECT_EQ(r.y, 80 - 54 - 4);

    ui::ui_menu_open(host, 1, 0, 0, 30);
    ASSERT_EQ(layout().popups.size(), 1u);
    EXPECT_EQ(layout().popups[0].rect.y, 4); // taller than the window: never above 4
}

TEST_F(HostMenusTest, ASubmenuThatWouldCrossTheRightEdgeOpensToTheLeftOfItsParent) {
    start(false, 500, 600);
    ui::ui_menu_open(host, 1, 0, 300, 26);
    hoverRow(0, 1); // Recent
    ASSERT_EQ(layout().popups.size(), 2u);
    const ui::Rect& parent = layout().popups[0].rect;
    const ui::Rect& child = layout().popups[1].rect;
    EXPECT_EQ(child.x, parent.x - child.width + 4);
    EXPECT_EQ(child.y, rowRect(0, 1).y - 5);

    ui::ui_menu_open(host, 1, 0, 6, 26);
    hoverRow(0, 1);
    EXPECT_EQ(layout().popups[1].rect.x, 6 + 160 - 4);
}

TEST(HostMenuShortcuts, DisplayTexts) {
    struct Case {
        const char* key;
        bool command, shift, alt;
        const char* shown;
    } cases[] = {
        {"z", true, true, false, "Ctrl+Shift+Z"},
        {"h", true, false, true, "Ctrl+Alt+H"},
        {"f5", false, false, false, "F5"},
        {"up", true, false, false, "Ctrl+\u2191"},
        {"tab", false, true, false, "Shift+\u21E5"},
        {"space", true, false, false, "Ctrl+Space"},
        {"backspace", false, false, false, "\u232B"},
        {"enter", true, false, false, "Ctrl+\u21A9"},
        {"escape", false, false, false, "\u238B"},
        {"home", false, false, false, "\u2196"},
    };
    for (const Case& c : cases) {
        ui::MenuShortcut s{rt::Str(c.key), c.command, c.shift, c.alt};
        EXPECT_EQ(ui::ui_shortcut_display_text(s), c.shown) << c.key;
    }
    // What a menu item's shortcut text reads as, shown.
    EXPECT_EQ(ui::ui_shortcut_display_text(*ui::ui_parse_shortcut("cmd+shift+z")), "Ctrl+Shift+Z");
    EXPECT_EQ(ui::ui_shortcut_display_text(*ui::ui_parse_shortcut("cmd+alt+h")), "Ctrl+Alt+H");
}

// ---- keys ----

TEST_F(HostMenusTest, UpAndDownMoveOverSelectableRowsAndWrap) {
    start();
    ui::ui_menu_bar_open(host, 0); // Open, Recent, -, Off (disabled), -, Quit
    EXPECT_TRUE(ui::ui_menu_key(host, "up", 0));
    EXPECT_EQ(nav().levels.back(), (ui::MenuLevel{true, 5})); // the last selectable row
    EXPECT_TRUE(ui::ui_menu_key(host, "up", 0));
    EXPECT_EQ(nav().levels.back(), (ui::MenuLevel{true, 1})); // Off and the dividers are skipped
    EXPECT_TRUE(ui::ui_menu_key(host, "down", 0));
    EXPECT_EQ(nav().levels.back(), (ui::MenuLevel{true, 5}));
    EXPECT_TRUE(ui::ui_menu_key(host, "down", 0));
    EXPECT_EQ(nav().levels.back(), (ui::MenuLevel{true, 0})); // wraps to the first
    EXPECT_TRUE(layout().popups[0].highlighted);
    EXPECT_EQ(layout().popups[0].row, 0u);

    ui::ui_menu_close(host);
    ui::ui_menu_bar_open(host, 0);
    EXPECT_TRUE(ui::ui_menu_key(host, "down", 0));
    EXPECT_EQ(nav().levels.back(), (ui::MenuLevel{true, 0}));
}

TEST_F(HostMenusTest, AMenuWhoseRowsAreAllDisabledKeepsItsHighlight) {
    ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                         text("Body"_s);
                         menuList(0, [] {
                             menuItem("A"_s, [] {});
                             ui_disabled(1);
                             menuDivider();
                             menuItem("B"_s, [] {});
                             ui_disabled(1);
                         });
                     }));
    ui::ui_rebuild(host);
    ui::ui_menu_open(host, 0, host.view.window.tree.root.children[0].key, 10, 10);
    ASSERT_TRUE(ui::ui_menu_is_open(host));
    EXPECT_TRUE(ui::ui_menu_key(host, "down", 0));
    EXPECT_EQ(nav().levels.back(), ui::MenuLevel{});
    host.view.menus.nav.levels.back() = ui::MenuLevel{true, 2};
    EXPECT_TRUE(ui::ui_menu_key(host, "up", 0));
    EXPECT_EQ(nav().levels.back(), (ui::MenuLevel{true, 2}));
    // A disabled row under the keyboard highlight is laid out unhighlighted by the drawing only.
    EXPECT_TRUE(layout().popups[0].highlighted);
}

TEST_F(HostMenusTest, LeftAndRightMoveAlongTheBarAndIntoSubmenus) {
    start();
    ui::ui_menu_bar_open(host, 0);
    EXPECT_TRUE(ui::ui_menu_key(host, "left", 0));
    EXPECT_EQ(nav().owner, 2u); // from the first menu to the last
    EXPECT_EQ(nav().anchorX, layout().bar.titles[2].rect.x);
    EXPECT_TRUE(ui::ui_menu_key(host, "right", 0));
    EXPECT_EQ(nav().owner, 0u);

    EXPECT_TRUE(ui::ui_menu_key(host, "down", 0));
    EXPECT_TRUE(ui::ui_menu_key(host, "right", 0)); // Open is no submenu: the next menu
    EXPECT_EQ(nav().owner, 1u);

    ui::ui_menu_bar_open(host, 0);
    EXPECT_TRUE(ui::ui_menu_key(host, "down", 0));
    EXPECT_TRUE(ui::ui_menu_key(host, "down", 0)); // Recent
    EXPECT_TRUE(ui::ui_menu_key(host, "right", 0));
    ASSERT_EQ(nav().levels.size(), 2u);
    EXPECT_EQ(nav().levels[1], (ui::MenuLevel{true, 0}));
    EXPECT_EQ(layout().popups.size(), 2u);
    EXPECT_TRUE(ui::ui_menu_key(host, "left", 0));
    EXPECT_EQ(nav().levels.size(), 1u);
    EXPECT_EQ(nav().owner, 0u);
}

TEST_F(HostMenusTest, EnterRunsTheHighlightedItemAndEscapeClosesLevelByLevel) {
    start();
    ui::ui_menu_bar_open(host, 0);
    EXPECT_TRUE(ui::ui_menu_key(host, "enter", 0)); // nothing highlighted: nothing runs
    EXPECT_TRUE(ui::ui_menu_is_open(host));
    ui::ui_menu_key(host, "down", 0);
    ui::ui_menu_key(host, "down", 0);
    EXPECT_TRUE(ui::ui_menu_key(host, "space", 0)); // opens Recent
    EXPECT_EQ(nav().levels.size(), 2u);
    EXPECT_TRUE(ui::ui_menu_key(host, "x", 0)); // swallowed
    EXPECT_TRUE(ui::ui_menu_key(host, "escape", 0));
    EXPECT_EQ(nav().levels.size(), 1u);
    EXPECT_TRUE(ui::ui_menu_key(host, "right", 0));
    ui::ui_menu_key(host, "down", 0); // Two
    EXPECT_TRUE(ui::ui_menu_key(host, "enter", 0));
    EXPECT_EQ(events, std::vector<std::string>{"two"});
    EXPECT_FALSE(ui::ui_menu_is_open(host));
    EXPECT_TRUE(layout().popups.empty());
    EXPECT_TRUE(host.needsRebuild);

    ui::ui_menu_bar_open(host, 0);
    EXPECT_FALSE(ui::ui_menu_key(host, "o", 1u << 16)); // with the command modifier: not the menu's
    EXPECT_TRUE(ui::ui_menu_key(host, "escape", 0));
    EXPECT_FALSE(ui::ui_menu_is_open(host));
}

// ---- pointer ----

TEST_F(HostMenusTest, PressingBarTitlesOpensClosesAndSwitchesMenus) {
    start();
    const ui::Rect file = layout().bar.titles[0].rect, edit = layout().bar.titles[1].rect;
    EXPECT_TRUE(ui::ui_press_overlays(host, file.x + 5, 10, false));
    EXPECT_EQ(nav().kind, 1);
    EXPECT_EQ(nav().owner, 0u);
    EXPECT_EQ(layout().popups.at(0).rect.y, 26);
    EXPECT_TRUE(ui::ui_press_overlays(host, file.x + 5, 10, false));
    EXPECT_FALSE(ui::ui_menu_is_open(host));
    EXPECT_TRUE(ui::ui_press_overlays(host, file.x + 5, 10, false));
    EXPECT_TRUE(ui::ui_press_overlays(host, edit.x + 5, 10, true));
    EXPECT_EQ(nav().owner, 1u);
    EXPECT_EQ(nav().anchorX, edit.x);
    // Sliding along the bar switches without a press; the open title changes nothing.
    ui::ui_menu_hover(host, file.x + 1, 5);
    EXPECT_EQ(nav().owner, 0u);
    host.view.menus.nav.levels[0] = ui::MenuLevel{true, 0};
    ui::ui_menu_hover(host, file.x + 2, 5);
    EXPECT_EQ(nav().levels[0], (ui::MenuLevel{true, 0}));
    // A press outside every level closes the menu and is used up.
    EXPECT_TRUE(ui::ui_press_overlays(host, 700, 500, false));
    EXPECT_FALSE(ui::ui_menu_is_open(host));
    EXPECT_FALSE(ui::ui_press_overlays(host, 700, 500, false));
}

TEST_F(HostMenusTest, ARightPressOnAViewWithAContextMenuOpensItThere) {
    start();
    const ui::ViewNode& target = host.view.window.tree.root.children[0].children[0];
    double x = target.layout.frame.x + 3, y = target.layout.frame.y + 3;
    EXPECT_FALSE(ui::ui_press_overlays(host, x, y, false)); // a left press: not the menu's
    EXPECT_FALSE(ui::ui_menu_is_open(host));
    host.view.textFocus = ui::TextFocus{true, 99, 0, 0};
    EXPECT_TRUE(ui::ui_press_overlays(host, x, y, true));
    EXPECT_EQ(nav().kind, 0);
    EXPECT_EQ(nav().owner, target.key);
    EXPECT_EQ(layout().popups.at(0).rect.x, x);
    EXPECT_EQ(layout().popups.at(0).rect.y, y);
    EXPECT_TRUE(host.view.textFocus.focused); // kept for the items that edit text
    EXPECT_EQ(ui::ui_open_menu_text(host), "ContextMenu\n  MenuItem \"Rename\"\n  MenuDivider\n"
                                           "  MenuItem \"Delete\"\n");
    pressRow(0, 1); // the divider: nothing happens, the press is used up
    EXPECT_TRUE(ui::ui_menu_is_open(host));
    pressRow(0, 2);
    EXPECT_EQ(events, std::vector<std::string>{"delete"});
    EXPECT_FALSE(ui::ui_menu_is_open(host));
    // A right press where no view has a context menu is not used up.
    EXPECT_FALSE(ui::ui_press_overlays(host, 790, 590, true));
}

TEST_F(HostMenusTest, HoveringOpensSubmenusAndSkipsSeparators) {
    start();
    ui::ui_menu_bar_open(host, 0);
    hoverRow(0, 2); // divider
    EXPECT_EQ(nav().levels, std::vector<ui::MenuLevel>{ui::MenuLevel{}});
    hoverRow(0, 1);
    EXPECT_EQ(nav().levels, (std::vector<ui::MenuLevel>{{true, 1}, {false, 0}}));
    ASSERT_EQ(layout().popups.size(), 2u);
    hoverRow(1, 1);
    EXPECT_EQ(nav().levels, (std::vector<ui::MenuLevel>{{true, 1}, {true, 1}}));
    EXPECT_EQ(ui::ui_open_menu_text(host), "Menu File\n"
                                           "  MenuItem \"Open\" cmd+o\n"
                                           "  Menu \"Recent\" [selected]\n"
                                           "    MenuItem \"One\"\n"
                                           "    MenuItem \"Two\" [selected]\n"
                                           "  MenuDivider\n"
                                           "  MenuItem \"Off\" disabled\n"
                                           "  MenuDivider\n"
                                           "  MenuItem \"Quit\" cmd+q\n");
    hoverRow(0, 0); // back in the parent: the submenu closes
    EXPECT_EQ(nav().levels, std::vector<ui::MenuLevel>{(ui::MenuLevel{true, 0})});
    ui::ui_menu_hover(host, 700, 500); // outside: nothing changes
    EXPECT_EQ(nav().levels, std::vector<ui::MenuLevel>{(ui::MenuLevel{true, 0})});
    pressRow(0, 3); // disabled: nothing
    EXPECT_TRUE(ui::ui_menu_is_open(host));
    EXPECT_TRUE(events.empty());
}

TEST_F(HostMenusTest, PressingARowInASubmenuRunsIt) {
    start();
    ui::ui_menu_bar_open(host, 0);
    pressRow(0, 1); // Recent opens by press too
    EXPECT_EQ(nav().levels, (std::vector<ui::MenuLevel>{{true, 1}, {false, 0}}));
    pressRow(1, 0);
    EXPECT_EQ(events, std::vector<std::string>{"one"});
    EXPECT_FALSE(ui::ui_menu_is_open(host));
}

struct Chord {
    std::string key;
    bool command = false;
    bool shift = false;
};
constinit std::vector<Chord>* gChords = nullptr;

TEST_F(HostMenusTest, EditingChordsOfItemsGoToTheFocusedText) {
    std::vector<Chord> chords;
    gChords = &chords;
    start();
    // After the host is set up: it installs the keyboard's own routine.
    ui::ui_set_key_for_focus([](ui::AppHost&, std::string_view key, bool command, bool shift) {
        gChords->push_back({std::string(key), command, shift});
    });
    host.view.textFocus = ui::TextFocus{true, 5, 0, 0};
    ui::ui_menu_bar_open(host, 2);
    pressRow(0, 0); // Copy Path, cmd+c
    ui::ui_menu_bar_open(host, 2);
    pressRow(0, 1); // Zoom, cmd+shift+z
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[0].key, "c");
    EXPECT_TRUE(chords[0].command);
    EXPECT_FALSE(chords[0].shift);
    EXPECT_EQ(chords[1].key, "z");
    EXPECT_TRUE(chords[1].shift);
    EXPECT_TRUE(events.empty());
    // Without text focus the actions run.
    host.view.textFocus = ui::TextFocus{};
    ui::ui_menu_bar_open(host, 2);
    pressRow(0, 0);
    EXPECT_EQ(events, std::vector<std::string>{"copy path"});
    // The standard Copy role always goes to the focused view's keys.
    ui::ui_menu_bar_open(host, 1);
    pressRow(0, 3);
    EXPECT_EQ(chords.size(), 3u);
    gChords = nullptr;
}

TEST_F(HostMenusTest, APressOutsideNonModalPopoversDismissesThemAll) {
    start(true);
    std::vector<ui::ViewNode*> popovers = ui::ui_popover_list(host);
    ASSERT_EQ(popovers.size(), 2u);
    const ui::Rect upper = popovers[1]->layout.frame;
    EXPECT_FALSE(ui::ui_press_overlays(host, upper.x + 1, upper.y + 1, false)); // inside the upper one
    EXPECT_TRUE(flags.first);
    EXPECT_TRUE(flags.second);
    host.view.textFocus = ui::TextFocus{true, 5, 0, 0};
    host.needsRebuild = false;
    EXPECT_TRUE(ui::ui_press_overlays(host, 795, 595, false));
    EXPECT_FALSE(flags.first);
    EXPECT_FALSE(flags.second);
    EXPECT_FALSE(host.view.textFocus.focused);
    EXPECT_TRUE(host.needsRebuild);
}

TEST_F(HostMenusTest, AModalPopoverUsesUpAPressOutsideIt) {
    ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                         vstack([] {
                             text("Target"_s);
                             menuList(0, [] { menuItem("Rename"_s, [] {}); });
                             popover(rt::Lens<bool>::of(gFlags->dialog), 4, [] { text("Dialog"_s); });
                         });
                     }));
    ui::ui_rebuild(host);
    ASSERT_EQ(ui::ui_popover_list(host).size(), 1u);
    const ui::ViewNode& target = host.view.window.tree.root.children[0].children[0];
    const ui::Rect dialog = ui::ui_popover_list(host)[0]->layout.frame;
    EXPECT_FALSE(ui::ui_press_overlays(host, dialog.x + 1, dialog.y + 1, false)); // inside: the dialog's
    EXPECT_TRUE(ui::ui_press_overlays(host, 10, 590, false));                     // outside: used up
    EXPECT_TRUE(flags.dialog);
    EXPECT_FALSE(ui::ui_menu_is_open(host));
    (void)target;
}

// ---- drawing ----

std::vector<ui::Rgba8> fillColours(ui::AppHost& host) {
    rt::List<ui::CanvasCommand> commands;
    ui::PaintContext context;
    context.commands = &commands;
    ui::ui_paint_host_overlays(context, host);
    std::vector<ui::Rgba8> out;
    for (const ui::CanvasCommand& c : commands)
        if (const auto* f = std::get_if<ui::CanvasCommand::Fill>(&c.payload)) out.push_back(f->color);
    return out;
}

size_t countOf(const std::vector<ui::Rgba8>& colours, ui::Rgba8 colour) {
    return static_cast<size_t>(std::count(colours.begin(), colours.end(), colour));
}

TEST_F(HostMenusTest, TheOverlaysHighlightTheOpenTitleAndOnlyEnabledRows) {
    const ui::Rgba8 accent{0x00, 0x7a, 0xff, 255}, soft{0xb3, 0xd7, 0xff, 255}, bar{0xf3, 0xf3, 0xf6, 255};
    start();
    std::vector<ui::Rgba8> closed = fillColours(host);
    EXPECT_EQ(countOf(closed, bar), 1u);
    EXPECT_EQ(countOf(closed, soft), 0u);
    ui::ui_menu_bar_open(host, 0);
    host.view.menus.nav.levels[0] = ui::MenuLevel{true, 0};
    ui::ui_menu_layout(host);
    std::vector<ui::Rgba8> open = fillColours(host);
    EXPECT_EQ(countOf(open, soft), 1u);
    EXPECT_EQ(countOf(open, accent), 1u);
    host.view.menus.nav.levels[0] = ui::MenuLevel{true, 3}; // Off is disabled
    ui::ui_menu_layout(host);
    EXPECT_EQ(countOf(fillColours(host), accent), 0u);
    ui::svc::ui_set_dark(true);
    ui::ui_menu_layout(host);
    EXPECT_EQ(countOf(fillColours(host), (ui::Rgba8{0x25, 0x25, 0x27, 255})), 1u);
}

constinit int64_t gChoice = 2;

TEST_F(HostMenusTest, AnOpenPickerListIsDrawnInItsPanelWithTheCurrentOptionChecked) {
    gChoice = 2;
    ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                         picker(ui::PickerStyle::popUpMenu, rt::Lens<int64_t>::of(gChoice), [] {
                             text("One"_s).tag(int64_t{1});
                             text("Two"_s).tag(int64_t{2});
                             text("Untagged"_s);
                         });
                     }));
    ui::ui_rebuild(host);
    const ui::Rgba8 accent{0x00, 0x7a, 0xff, 255}, panel{0xff, 0xff, 0xff, 255};
    size_t before = countOf(fillColours(host), panel);
    host.view.window.maps.openPicker = host.view.window.tree.root.children[0].key;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    ASSERT_EQ(host.view.window.tree.root.children[0].layout.hitRects.size(), 3u);
    std::vector<ui::Rgba8> fills = fillColours(host);
    EXPECT_EQ(countOf(fills, panel), before + 1);
    // The check mark is an icon: it is drawn as a picture once, in the accent colour, not as a fill.
    EXPECT_EQ(countOf(fills, accent), 0u);
    rt::List<ui::CanvasCommand> commands;
    ui::PaintContext context;
    context.commands = &commands;
    ui::ui_paint_host_overlays(context, host);
    size_t texts = 0;
    for (const ui::CanvasCommand& c : commands)
        if (c.kind() == ui::CanvasCommandKind::DrawText) ++texts;
    EXPECT_EQ(texts, 3u); // every option, the untagged one too
}

// ---- script driver ----

TEST_F(HostMenusTest, LabelsOfOpenMenusAndBarTitlesComeFirst) {
    start();
    ui::MenuLabelPoint bar = ui::ui_menu_label_point(host, "Edit");
    ASSERT_TRUE(bar.decided && bar.point);
    const ui::Rect edit = layout().bar.titles[1].rect;
    EXPECT_EQ(bar.point->first, edit.x + edit.width / 2);
    EXPECT_EQ(bar.point->second, 13);
    EXPECT_FALSE(ui::ui_menu_label_point(host, "Open").decided);
    ui::ui_menu_bar_open(host, 0);
    ui::MenuLabelPoint open = ui::ui_menu_label_point(host, "Open");
    ASSERT_TRUE(open.point);
    EXPECT_EQ(open.point->second, 31 + 11);
    std::optional<ui::ScriptPoint> p = ui::ui_find_label_point(host, "Quit");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->y, rowRect(0, 5).y + 11);

    host.menuBarNative = true; // a native bar's titles are not on screen
    ui::ui_menu_close(host);
    EXPECT_FALSE(ui::ui_menu_label_point(host, "Edit").decided);
}

TEST_F(HostMenusTest, TheMenuOfAViewThatIsGoneClosesWithTheNextLayout) {
    start();
    const ui::ViewNode& target = host.view.window.tree.root.children[0].children[0];
    ui::ui_menu_open(host, 0, target.key, 10, 10);
    EXPECT_TRUE(ui::ui_menu_is_open(host));
    host.view.menus.nav.owner = 123456789;
    ui::ui_menu_layout(host);
    EXPECT_FALSE(ui::ui_menu_is_open(host));
    EXPECT_TRUE(layout().popups.empty());
    EXPECT_TRUE(layout().bar.present);
}

} // namespace
