// Host menus and popovers by pointer: the first look at every left or right press, hovering in
// open menus, opening a menu, activating a row and running the chosen item; and what the script
// driver reads of the open menu.
#include "ui/host/app.hpp"
#include "ui/host/describe.hpp"
#include "ui/host/host_menus.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/view/menu.hpp"
#include "ui/view/mod.hpp"
#include "ui/host/script.hpp"

namespace ui {

namespace {

bool inside(const Rect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

const ViewNode* ownerView(AppHost& host, uint64_t key) {
    if (!host.view.hasTree) return nullptr;
    return ui_find_node(host.view.window.tree.root, key);
}

// The bar title under the point, when the bar is drawn.
std::optional<size_t> barTitleAt(const AppHost& host, double x, double y) {
    const MenuBarLayout& bar = host.view.menus.layout.bar;
    if (!bar.present) return std::nullopt;
    for (size_t j = 0; j < bar.titles.size(); ++j)
        if (inside(bar.titles[j].rect, x, y)) return j;
    return std::nullopt;
}

// The row of the popup whose vertical extent holds y.
std::optional<size_t> rowAt(const MenuPopupLayout& popup, double y) {
    for (size_t k = 0; k < popup.rows.size(); ++k) {
        const Rect& r = popup.rows[k].rect;
        if (y >= r.y && y < r.y + r.height) return k;
    }
    return std::nullopt;
}

// The entries of `items` at the end of `path` followed through submenus, or null.
const MenuEntry* entryAt(const std::vector<MenuEntry>& items, const std::vector<MenuLevel>& levels,
                         size_t level, uint64_t row) {
    const std::vector<MenuEntry>* entries = &items;
    for (size_t i = 0; i < level; ++i) {
        if (!levels[i].highlighted || levels[i].row >= entries->size()) return nullptr;
        const MenuEntry& e = (*entries)[levels[i].row];
        if (e.kind != MenuEntry::Kind::Submenu) return nullptr;
        entries = &e.entries;
    }
    return row < entries->size() ? &(*entries)[row] : nullptr;
}

bool isModal(const ViewNode& popover) {
    const auto* p = popover.as<PopoverPayload>();
    return p && p->placement == 4;
}

const ViewNode* contextMenuWalk(const ViewNode& n, double x, double y) {
    if (n.hidden || !inside(n.layout.frame, x, y)) return nullptr;
    auto [first, end] = ui_shown_children(n);
    for (size_t i = end; i > first; --i)
        if (const ViewNode* found = contextMenuWalk(n.children[i - 1], x, y)) return found;
    if (n.extras && n.extras->menuA) return &n;
    return nullptr;
}

bool menuOpenHook(AppHost& host) {
    return ui_menu_is_open(host);
}

void ribbonMenuOpenHook(AppHost& host, uint64_t view, double x, double y) {
    ui_menu_open(host, 2, view, x, y);
}

void describeEntryLine(const MenuEntry& e, std::string& out) {
    MenuEntry bare;
    bare.kind = e.kind;
    bare.title = e.title;
    bare.enabled = e.enabled;
    bare.shortcut = e.shortcut;
    bare.checked = e.checked;
    std::string line;
    ui_menu_text({bare}, 0, line);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    out += line;
}

} // namespace

bool ui_menu_is_open(const AppHost& host) {
    return host.view.menus.nav.kind != -1;
}

void ui_menu_close(AppHost& host) {
    host.view.menus.nav = MenuNavState{};
    ui_menu_layout(host);
}

std::optional<std::vector<MenuEntry>> ui_open_menu_items(AppHost& host) {
    const MenuNavState& nav = host.view.menus.nav;
    switch (nav.kind) {
    case -1:
        return std::nullopt;
    case 1: {
        if (nav.owner >= host.menuBar.size()) return std::nullopt;
        const MenuEntry& e = host.menuBar[nav.owner];
        if (e.kind != MenuEntry::Kind::Submenu) return std::nullopt;
        return e.entries;
    }
    case 0: {
        const ViewNode* owner = ownerView(host, nav.owner);
        if (!owner || !owner->extras || !owner->extras->menuA) return std::nullopt;
        return ui_menu_model_of_children(*owner->extras->menuA);
    }
    default: {
        const ViewNode* owner = ownerView(host, nav.owner);
        if (!owner) return std::nullopt;
        return ui_menu_model_of_children(*owner);
    }
    }
}

const ViewNode* ui_context_menu_at(const ViewNode& layer, double x, double y) {
    return contextMenuWalk(layer, x, y);
}

void ui_menu_open(AppHost& host, int64_t kind, uint64_t owner, double x, double y) {
    WindowView& v = host.view;
    // The text focus stays: the Edit items of the menu act on the focused text, and the keys and
    // typing go to the open menu first anyway.
    v.menus.nav = MenuNavState{kind, owner, {MenuLevel{}}, x, y};
    if (v.tooltip.phase != 2) {
        v.tooltip.phase = 2;
        v.tooltip.key = 0;
        v.tooltip.text = rt::Str();
        v.tooltip.shown.reset();
    }
    ui_menu_layout(host);
}

bool ui_press_overlays(AppHost& host, double x, double y, bool secondary) {
    WindowView& v = host.view;
    MenuNavState& nav = v.menus.nav;
    if (std::optional<size_t> j = barTitleAt(host, x, y)) {
        if (nav.kind == 1 && nav.owner == *j)
            ui_menu_close(host);
        else
            ui_menu_open(host, 1, *j, v.menus.layout.bar.titles[*j].rect.x, kMenuBarHeight);
        return true;
    }
    if (nav.kind == -1) {
        std::vector<ViewNode*> popovers = ui_popover_list(host);
        size_t dismissed = 0;
        auto settleDismissed = [&] {
            ui_text_focus_clear(host);
            host.needsRebuild = true;
        };
        for (size_t i = popovers.size(); i > 0; --i) {
            const ViewNode& p = *popovers[i - 1];
            if (inside(p.layout.frame, x, y)) break;
            if (isModal(p)) {
                if (dismissed) settleDismissed();
                return true;
            }
            if (const auto* payload = p.as<PopoverPayload>())
                if (auto* shown = static_cast<bool*>(payload->shown.address())) *shown = false;
            ++dismissed;
        }
        if (dismissed) {
            settleDismissed();
            return true;
        }
        if (!secondary || !v.hasTree) return false;
        const ViewNode& layer = ui_tree_under_point(v.window.tree.root, x, y);
        if (const ViewNode* owner = ui_context_menu_at(layer, x, y)) {
            ui_menu_open(host, 0, owner->key, x, y);
            return true;
        }
        return false;
    }
    const std::vector<MenuPopupLayout>& popups = v.menus.layout.popups;
    for (size_t level = popups.size(); level > 0; --level) {
        const MenuPopupLayout& popup = popups[level - 1];
        if (!inside(popup.rect, x, y)) continue;
        std::optional<size_t> row = rowAt(popup, y);
        if (!row) continue;
        std::vector<uint64_t> path;
        for (size_t i = 0; i + 1 < level && i < nav.levels.size(); ++i) {
            if (!nav.levels[i].highlighted) break;
            path.push_back(nav.levels[i].row);
        }
        path.push_back(*row);
        ui_menu_activate(host, path);
        return true;
    }
    ui_menu_close(host);
    return true;
}

void ui_menu_hover(AppHost& host, double x, double y) {
    MenuNavState& nav = host.view.menus.nav;
    if (nav.kind == -1) return;
    if (std::optional<size_t> i = barTitleAt(host, x, y); i && nav.kind == 1) {
        if (nav.owner != *i)
            ui_menu_open(host, 1, *i, host.view.menus.layout.bar.titles[*i].rect.x, kMenuBarHeight);
        return;
    }
    const std::vector<MenuPopupLayout>& popups = host.view.menus.layout.popups;
    for (size_t level = popups.size(); level > 0; --level) {
        const MenuPopupLayout& popup = popups[level - 1];
        if (!inside(popup.rect, x, y)) continue;
        std::optional<size_t> row = rowAt(popup, y);
        if (!row) continue;
        if (popup.rows[*row].divider) return;
        size_t at = level - 1;
        if (at >= nav.levels.size()) return;
        nav.levels.resize(at + 1);
        nav.levels[at] = MenuLevel{true, *row};
        if (std::optional<std::vector<MenuEntry>> items = ui_open_menu_items(host)) {
            const MenuEntry* e = entryAt(*items, nav.levels, at, *row);
            if (e && e->kind == MenuEntry::Kind::Submenu && e->enabled) nav.levels.push_back(MenuLevel{});
        }
        ui_menu_layout(host);
        return;
    }
}

void ui_menu_activate(AppHost& host, const std::vector<uint64_t>& path) {
    std::optional<std::vector<MenuEntry>> items = ui_open_menu_items(host);
    if (!items || path.empty()) return;
    const std::vector<MenuEntry>* entries = &*items;
    const MenuEntry* e = nullptr;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] >= entries->size()) return;
        e = &(*entries)[path[i]];
        if (i + 1 < path.size()) {
            if (e->kind != MenuEntry::Kind::Submenu) return;
            entries = &e->entries;
        }
    }
    if (!e->enabled) return;
    if (e->kind == MenuEntry::Kind::Command) {
        MenuEntry item = *e;
        ui_menu_close(host);
        ui_menu_item_run(host, item);
    } else if (e->kind == MenuEntry::Kind::Submenu) {
        std::vector<MenuLevel>& levels = host.view.menus.nav.levels;
        levels.clear();
        for (uint64_t row : path)
            levels.push_back(MenuLevel{true, row});
        levels.push_back(MenuLevel{});
        ui_menu_layout(host);
    }
}

void ui_menu_item_run(AppHost& host, const MenuEntry& item) {
    if (item.kind == MenuEntry::Kind::Command) ui_menu_entry_run(host, item);
    ui_requests_apply(host);
}

// ---- script driver ----

MenuLabelPoint ui_menu_label_point(AppHost& host, std::string_view label) {
    MenuLabelPoint out;
    const MenuNavState& nav = host.view.menus.nav;
    const MenuLayout& layout = host.view.menus.layout;
    if (std::optional<std::vector<MenuEntry>> items = ui_open_menu_items(host)) {
        // The levels of the open path, as far as it leads through submenus.
        std::vector<const std::vector<MenuEntry>*> levels;
        static const std::vector<MenuEntry> kEmpty;
        const std::vector<MenuEntry>* entries = &*items;
        for (size_t i = 0; i < nav.levels.size(); ++i) {
            levels.push_back(entries);
            const MenuLevel& l = nav.levels[i];
            const MenuEntry* e =
                entries && l.highlighted && l.row < entries->size() ? &(*entries)[l.row] : nullptr;
            entries = e && e->kind == MenuEntry::Kind::Submenu ? &e->entries : &kEmpty;
        }
        for (size_t level = levels.size(); level > 0; --level) {
            if (level - 1 >= layout.popups.size()) {
                out.decided = true;
                return out;
            }
            const std::vector<MenuEntry>& list = *levels[level - 1];
            for (size_t k = 0; k < list.size(); ++k) {
                if (list[k].kind == MenuEntry::Kind::Divider || list[k].title.view() != label) continue;
                out.decided = true;
                const MenuPopupLayout& popup = layout.popups[level - 1];
                if (k < popup.rows.size()) {
                    const Rect& r = popup.rows[k].rect;
                    out.point = std::make_pair(r.x + r.width / 2, r.y + r.height / 2);
                }
                return out;
            }
        }
    }
    if (host.view.key == 0 && !host.menuBarNative) {
        for (size_t i = 0; i < host.menuBar.size(); ++i) {
            const MenuEntry& e = host.menuBar[i];
            if (e.kind == MenuEntry::Kind::Divider || e.title.view() != label) continue;
            out.decided = true;
            if (i < layout.bar.titles.size()) {
                const Rect& r = layout.bar.titles[i].rect;
                out.point = std::make_pair(r.x + r.width / 2, r.y + r.height / 2);
            }
            return out;
        }
    }
    return out;
}

void ui_menu_items_text(const std::vector<MenuEntry>& entries, const MenuLevel* path, size_t pathLength,
                        int depth, std::string& out) {
    if (pathLength == 0 || entries.empty()) return;
    for (size_t k = 0; k < entries.size(); ++k) {
        const MenuEntry& e = entries[k];
        for (int i = 0; i < depth; ++i)
            out += "  ";
        describeEntryLine(e, out);
        bool chosen = path[0].highlighted && path[0].row == k;
        if (chosen) out += " [selected]";
        out += "\n";
        if (chosen && e.kind == MenuEntry::Kind::Submenu && pathLength > 1)
            ui_menu_items_text(e.entries, path + 1, pathLength - 1, depth + 1, out);
    }
}

std::string ui_open_menu_text(AppHost& host) {
    std::optional<std::vector<MenuEntry>> items = ui_open_menu_items(host);
    if (!items) return {};
    const MenuNavState& nav = host.view.menus.nav;
    std::string out;
    if (nav.kind == 1) {
        out = "Menu ";
        if (nav.owner < host.menuBar.size()) out += host.menuBar[nav.owner].title.view();
    } else if (nav.kind == 0) {
        out = "ContextMenu";
    } else {
        out = "RibbonMenu ";
        const ViewNode* owner = ownerView(host, nav.owner);
        if (owner && owner->kind == ViewKind::RibbonButton)
            if (const auto* p = owner->as<RibbonButtonPayload>()) out += p->title.view();
    }
    out += "\n";
    ui_menu_items_text(*items, nav.levels.data(), nav.levels.size(), 1, out);
    return out;
}

void ui_menu_input_fill(ScriptInput& table) {
    table.pressOverlays = &ui_press_overlays;
    table.menuOpen = &menuOpenHook;
    table.menuKey = &ui_menu_key;
    table.menuClose = &ui_menu_close;
    table.menuHover = &ui_menu_hover;
    table.ribbonMenuOpen = &ribbonMenuOpenHook;
}

} // namespace ui
