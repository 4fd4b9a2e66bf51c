// Menus, popovers, secondary windows, the tab view, the ribbon and the status bar: the views that
// are attached to another view, collected beside the tree, or show one child chosen by a binding.
#include "ui/view/builder_internal.hpp"
#include "ui/paint/icons.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/siphash.hpp"

#include <algorithm>
#include <cmath>

using namespace ui;
using ui::detail::borrowText;

namespace {

uint64_t anchorKey() {
    ViewNode* last = ui_last_view();
    return last ? last->key : 0;
}

// Pops the innermost container and attaches it, boxed, to the last child of the container below.
void attachToAnchor(Boxed<ViewNode> NodeExtras::*slot) {
    std::optional<ViewNode> node = ui_pop_container();
    if (!node) return;
    ViewNode* anchor = ui_last_view();
    if (!anchor) return;
    anchor->ext().*slot = Boxed<ViewNode>(std::make_unique<ViewNode>(std::move(*node)));
    if (slot == &NodeExtras::statusBar) detail::noteStatusBar();
}

} // namespace

extern "C" {

void ui_tab_view_begin(UiInvoke selectionInvoke, rt::RecordObject* selection, UiInvoke changeInvoke,
                       rt::RecordObject* change) {
    TabViewPayload p;
    p.selection = Closure::adopt(selectionInvoke, selection);
    p.change = Closure::adopt(changeInvoke, change);
    ui_open_container(ViewKind::TabView, std::move(p));
}

void ui_menu_begin(const rt::StringObject* title) {
    if (!ui_building()) return;
    ui_open_container(ViewKind::Menu, TitlePayload{borrowText(title)});
}

void ui_menu_item(const rt::StringObject* title, const rt::StringObject* shortcut, uint8_t checked,
                  UiInvoke actionInvoke, rt::RecordObject* action) {
    Closure a = Closure::adopt(actionInvoke, action);
    if (!ui_building()) return;
    ui_add_leaf(ViewKind::MenuItem,
                MenuItemPayload{borrowText(title), borrowText(shortcut), checked != 0, std::move(a)});
}

void ui_menu_divider(void) {
    ui_add_leaf(ViewKind::MenuDivider, std::monostate{});
}

void ui_menu_list_begin(int32_t which) {
    if (!ui_building()) return;
    uint64_t key =
        KeyBytes().u64(anchorKey()).word("menu").byte(0xFF).u32(static_cast<uint32_t>(which)).hash();
    ui_open_detached(ViewKind::MenuList, std::monostate{}, key);
}

void ui_menu_list_end(int32_t which) {
    if (!ui_building()) return;
    attachToAnchor(which == 0 ? &NodeExtras::menuA : &NodeExtras::menuB);
}

uint8_t ui_popover(UiInvoke shownInvoke, rt::RecordObject* shown, int32_t placement) {
    Closure binding = Closure::adopt(shownInvoke, shown);
    auto* flag = static_cast<const bool*>(binding.address());
    if (!flag || !*flag) return 0;
    if (!ui_building()) return 0;
    ViewNode* anchor = ui_last_view();
    if (!anchor) return 0;
    uint8_t place = static_cast<uint8_t>(std::clamp(placement, 0, 4));
    uint64_t anchorId = anchor->key;
    uint64_t key = KeyBytes().u64(anchorId).word("popover").byte(0xFF).byte(place == 4 ? 1 : 0).hash();
    detail::pushPopoverMark(detail::lastLayerLength());
    ui_open_detached(ViewKind::Popover, PopoverPayload{anchorId, place, std::move(binding)}, key);
    return 1;
}

void ui_popover_end(void) {
    if (!ui_building()) return;
    std::optional<ViewNode> popover = ui_pop_container();
    if (popover) detail::insertPopover(std::move(*popover));
}

uint8_t ui_window(const rt::StringObject* title, UiInvoke shownInvoke, rt::RecordObject* shown,
                  double defaultWidth, double defaultHeight) {
    Closure binding = Closure::adopt(shownInvoke, shown);
    rt::Str t = borrowText(title);
    if (!ui_building()) return 0;
    uint64_t number = detail::countWindow();
    auto* flag = static_cast<const bool*>(binding.address());
    if (!flag || !*flag) return 0;
    uint64_t key = KeyBytes().word("window").byte(0xFF).u64(number).hash();
    auto atLeastOne = [](double v) { return v >= 1 ? v : 1.0; };
    ui_open_detached(
        ViewKind::Window,
        WindowPayload{std::move(t), std::move(binding), atLeastOne(defaultWidth), atLeastOne(defaultHeight)},
        key);
    detail::pushLayer();
    return 1;
}

void ui_window_end(void) {
    if (!ui_building()) return;
    std::optional<ViewNode> window = ui_pop_container();
    if (window) detail::finishWindow(std::move(*window));
}

void ui_ribbon_begin(UiInvoke selectionInvoke, rt::RecordObject* selection) {
    ui_open_container(ViewKind::Ribbon, RibbonPayload{Closure::adopt(selectionInvoke, selection)});
}

void ui_ribbon_tab_begin(const rt::StringObject* title) {
    if (!ui_building()) return;
    ui_open_container(ViewKind::RibbonTab, TitlePayload{borrowText(title)});
}

void ui_ribbon_group_begin(const rt::StringObject* title, int32_t icon) {
    ui_icons_install();
    if (!ui_building()) return;
    RibbonGroupPayload p;
    p.title = borrowText(title);
    if (icon >= 0 && static_cast<uint32_t>(icon) < svc::kIconCount) {
        p.icon = rt::Str(svc::ui_builtin_icon(static_cast<uint32_t>(icon)).name);
        p.hasIcon = true;
    }
    ui_open_container(ViewKind::RibbonGroup, std::move(p));
}

void ui_ribbon_button(const rt::StringObject* title, uint32_t icon, int32_t size) {
    ui_icons_install();
    if (!ui_building()) return;
    RibbonButtonPayload p;
    p.form = RibbonForm::Menu;
    p.title = borrowText(title);
    if (icon < svc::kIconCount) {
        p.icon = rt::Str(svc::ui_builtin_icon(icon).name);
        p.hasIcon = true;
    }
    p.large = size == 1;
    ui_open_container(ViewKind::RibbonButton, std::move(p));
}

void ui_ribbon_toggle(const rt::StringObject* title, uint32_t icon, int32_t size, UiInvoke bindingInvoke,
                      rt::RecordObject* binding, UiInvoke changeInvoke, rt::RecordObject* change) {
    Closure on = Closure::adopt(bindingInvoke, binding);
    Closure changed = Closure::adopt(changeInvoke, change);
    ui_icons_install();
    if (!ui_building()) return;
    RibbonButtonPayload p;
    p.form = RibbonForm::Toggle;
    p.title = borrowText(title);
    if (icon < svc::kIconCount) {
        p.icon = rt::Str(svc::ui_builtin_icon(icon).name);
        p.hasIcon = true;
    }
    p.large = size == 1;
    p.binding = std::move(on);
    p.action = std::move(changed);
    ui_open_container(ViewKind::RibbonButton, std::move(p));
    ui_close_container();
}

void ui_status_bar_begin(void) {
    if (!ui_building()) return;
    uint64_t key = KeyBytes().u64(anchorKey()).word("statusBar").byte(0xFF).hash();
    ViewNode* bar = ui_open_detached(ViewKind::StatusBar, std::monostate{}, key);
    bool dark = svc::ui_is_dark();
    bar->padding = Padding{2, 8, 2, 8};
    bar->minHeight = 24;
    bar->fontSize = 11;
    bar->foregroundColor = dark ? 0xFF9D9898u : 0xFF736E6Eu;
    bar->fill = Fill{dark ? 0xFF272525u : 0xFFF6F3F3u, 0};
}

void ui_status_bar_end(void) {
    if (!ui_building()) return;
    attachToAnchor(&NodeExtras::statusBar);
}

} // extern "C"
