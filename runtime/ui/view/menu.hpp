// Two small services between the application's descriptions and the platform: the shortcut text of a
// menu item ("cmd+shift+z", "⌘⇧Z") read into a MenuShortcut, and the mouse pointer to show at a point
// of a window, from the pointer shape codes that views carry.
//
//     std::optional<ui::MenuShortcut> s = ui::ui_parse_shortcut("Cmd+Shift+Z");   // z, command, shift
//     uint8_t pointer = ui::ui_pointer_shape_at(ui::kNoPointer, &window.tree.root, x, y);
#pragma once

#include "rt/rt.hpp"
#include "ui/view/node.hpp"
#include "ui/view/tree.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ui {

struct MenuShortcut {
    rt::Str key;
    bool command = false;
    bool shift = false;
    bool alt = false;
};

// A menu item's shortcut text. White space around it is dropped; the symbols ⌘ (command), ⇧ (shift)
// and ⌥ (alt) may lead it; then modifier words joined by "+" ("cmd", "command"; "alt", "opt",
// "option"; "shift"; any case) and the key: one character that is not white space, or one of the
// names up, down, left, right, home, end, tab, enter, escape, delete, space, backspace. "cmd++" names
// the plus key. The key comes back lower-cased. Nothing for any other text: the item then has no
// shortcut.
std::optional<MenuShortcut> ui_parse_shortcut(std::string_view text);

// The window shell's pointers; a pointer shape code 0..12 selects the one of the same number.
enum ShellPointer : uint8_t {
    kPointerArrow = 0,
    kPointerHand = 1,
    kPointerCrosshair = 2,
    kPointerOpenHand = 3,
    kPointerClosedHand = 4,
    kPointerText = 5,
    kPointerMove = 6,
    kPointerWait = 7,
    kPointerNotAllowed = 8,
    kPointerResizeLeftRight = 9,
    kPointerResizeUpDown = 10,
    kPointerZoomIn = 11,
    kPointerZoomOut = 12,
};
inline constexpr uint8_t kNoPointer = 255;

// The part of a window's tree that takes the point: the topmost popover (the last Popover child of
// the root) whose frame holds it, or a dialog popover (placement 4) wherever the point is; else the
// root itself.
const ViewNode& ui_tree_under_point(const ViewNode& root, double x, double y);

// The pointer to show: `chosen` when it is not kNoPointer; else the shape code of the tree under the
// point (ui_cursor_at) when it is 0..12; else kNoPointer. A window without a tree passes null.
uint8_t ui_pointer_shape_at(uint8_t chosen, const ViewNode* root, double x, double y);

// Every shortcut of a menu description (a MenuList or Menu view and what it holds, submenus
// included): one {key, command, shift, alt} per item whose shortcut text reads as a shortcut. Hidden
// views are not part of the menu.
std::vector<ShortcutInfo> ui_collect_menu_shortcuts(const ViewNode& menu);

} // namespace ui
