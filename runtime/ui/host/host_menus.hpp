// Host menus: the menu bar that the host draws in the main window and the menus it opens as popups
// (a menu of that bar, the context menu of a view, the drop-down of a ribbon menu command). The
// open menu is a path of levels (MenuNavState); its geometry (MenuLayout) is recomputed after every
// change and read by the pointer handling, the overlay drawing and the script driver.
//
//     ui::ui_menu_bar_open(host, 0);                 // the first menu of the bar, below its title
//     ui::ui_menu_key(host, "down", 0);              // highlights its first selectable row
//     ui::ui_menu_key(host, "enter", 0);             // runs it (or opens its submenu)
//     bool used = ui::ui_press_overlays(host, x, y, false);
//
// Everything here runs on the UI thread against the active window (host.view).
#pragma once

#include "ui/view/node.hpp"
#include "ui/host/services.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct AppHost;
struct MenuEntry;
struct MenuShortcut;
struct ScriptInput;

// The height of the drawn menu bar; its menus open right below it.
inline constexpr double kMenuBarHeight = 26;

// One open popup level: whether a row is highlighted, and which.
struct MenuLevel {
    bool highlighted = false;
    uint64_t row = 0;
    bool operator==(const MenuLevel&) const = default;
};

struct MenuNavState {
    int64_t kind = -1;  // -1 none, 0 a view's context menu, 1 a menu of the bar, 2 a ribbon drop-down
    uint64_t owner = 0; // the bar index (kind 1) or the key of the owning view
    std::vector<MenuLevel> levels;
    double anchorX = 0;
    double anchorY = 0;
};

struct MenuRowLayout {
    Rect rect;
    bool divider = false;
    svc::TextLayout label;    // none for a divider
    svc::TextLayout shortcut; // none without a shortcut
    bool enabled = false;
    bool checked = false;
    bool submenu = false;
};

struct MenuPopupLayout {
    bool highlighted = false;
    uint64_t row = 0;
    std::vector<MenuRowLayout> rows;
    Rect rect;
};

struct MenuBarTitle {
    svc::TextLayout text;
    Rect rect;
};

struct MenuBarLayout {
    bool present = false;
    std::optional<size_t> openTitle;
    std::vector<MenuBarTitle> titles;
    double width = 0;
};

struct MenuLayout {
    MenuBarLayout bar;
    std::vector<MenuPopupLayout> popups; // in opening order
};

// The host menu state of a window.
struct HostMenus {
    MenuNavState nav;
    MenuLayout layout;
};

// ---- layout and keys ----

// "Ctrl+", "Shift+", "Alt+" as set, then the key as shown (arrows and the like as symbols).
std::string ui_shortcut_display_text(const MenuShortcut& shortcut);
// Recomputes the active window's MenuLayout from its MenuNavState (closing a menu whose entries
// are gone).
void ui_menu_layout(AppHost& host);
// A key while a menu is open; true when the menu used it (an open menu swallows unrelated keys).
bool ui_menu_key(AppHost& host, std::string_view key, uint32_t modifiers);
// Opens menu `index` of the bar below its title.
void ui_menu_bar_open(AppHost& host, size_t index);

// ---- pointer ----

bool ui_menu_is_open(const AppHost& host);
void ui_menu_close(AppHost& host);
// The first look at a left or right press; true when the press is used up.
bool ui_press_overlays(AppHost& host, double x, double y, bool secondary);
void ui_menu_hover(AppHost& host, double x, double y);
void ui_menu_open(AppHost& host, int64_t kind, uint64_t owner, double x, double y);
// Follows a path of row indexes from the open menu and runs the command or opens the submenu there.
void ui_menu_activate(AppHost& host, const std::vector<uint64_t>& path);
void ui_menu_item_run(AppHost& host, const MenuEntry& item);

// A copy of the entries of the menu open in the active window; none when no menu is open or its
// owner is gone.
std::optional<std::vector<MenuEntry>> ui_open_menu_items(AppHost& host);
// The deepest view under the point, in the layer there, that carries a context menu.
const ViewNode* ui_context_menu_at(const ViewNode& layer, double x, double y);

// ---- script driver ----

// Where a click on the open menu's row or the drawn bar's title labelled `label` lands: `decided`
// when the label names one of them, with the point, or without one when it is not laid out.
struct MenuLabelPoint {
    bool decided = false;
    std::optional<std::pair<double, double>> point;
};
MenuLabelPoint ui_menu_label_point(AppHost& host, std::string_view label);
// The item lines of an open menu, the highlighted rows marked " [selected]".
void ui_menu_items_text(const std::vector<MenuEntry>& entries, const MenuLevel* path, size_t pathLength,
                        int depth, std::string& out);
// The open-menu part of `dump`: the header line and the item lines; empty with no menu open.
std::string ui_open_menu_text(AppHost& host);

// Fills the menu operations of the input table.
void ui_menu_input_fill(ScriptInput& table);

} // namespace ui
