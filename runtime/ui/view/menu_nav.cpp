// The geometry of the drawn menu bar and of the open menu's popups, and the keys of an open menu.
#include "ui/host/app.hpp"
#include "ui/host/host_menus.hpp"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16) | (0xFFu << 24);
}

uint32_t labelColour(bool enabled) {
    if (!enabled) return rgba(0x8e, 0x8e, 0x93);
    return svc::ui_is_dark() ? rgba(0xf5, 0xf5, 0xf7) : rgba(0x1d, 0x1d, 0x1f);
}

svc::TextLayout menuText(AppHost& host, std::string_view text, uint32_t colour) {
    svc::TextLayoutRequest request;
    request.text = text;
    request.style.size = 13;
    request.colour = colour;
    request.wrap = true;
    request.wrapWidth = 400;
    const svc::TextService* service =
        host.view.window.text ? host.view.window.text : &svc::simpleTextService();
    return svc::ui_text_layout(*service, request);
}

bool drawnBar(const AppHost& host) {
    return host.view.key == 0 && !host.menuBar.empty() && !host.menuBarNative;
}

bool selectable(const MenuEntry& e) {
    return e.enabled && (e.kind == MenuEntry::Kind::Command || e.kind == MenuEntry::Kind::Submenu);
}

// The entries shown by level `depth` of the open path, or null when the path does not reach it.
const std::vector<MenuEntry>* levelEntries(const std::vector<MenuEntry>& items,
                                           const std::vector<MenuLevel>& levels, size_t depth) {
    const std::vector<MenuEntry>* entries = &items;
    for (size_t i = 0; i < depth; ++i) {
        const MenuLevel& l = levels[i];
        if (!l.highlighted || l.row >= entries->size()) return nullptr;
        const MenuEntry& e = (*entries)[l.row];
        if (e.kind != MenuEntry::Kind::Submenu) return nullptr;
        entries = &e.entries;
    }
    return entries;
}

// The next selectable row from `start` on, stepping by `step` (wrapping), at most n tries.
std::optional<uint64_t> nextSelectable(const std::vector<MenuEntry>& entries, uint64_t start, bool up) {
    size_t n = entries.size();
    uint64_t candidate = start;
    for (size_t tries = 0; tries < n; ++tries) {
        if (selectable(entries[candidate])) return candidate;
        candidate = up ? (candidate + n - 1) % n : (candidate + 1) % n;
    }
    return std::nullopt;
}

} // namespace

std::string ui_shortcut_display_text(const MenuShortcut& shortcut) {
    std::string out;
    if (shortcut.command) out += "Ctrl+";
    if (shortcut.shift) out += "Shift+";
    if (shortcut.alt) out += "Alt+";
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"up", "\u2191"},     {"down", "\u2193"},   {"left", "\u2190"},      {"right", "\u2192"},
        {"home", "\u2196"},   {"end", "\u2198"},    {"tab", "\u21E5"},       {"enter", "\u21A9"},
        {"escape", "\u238B"}, {"delete", "\u2326"}, {"backspace", "\u232B"}, {"space", "Space"},
    };
    std::string_view key = shortcut.key.view();
    for (const auto& [name, shown] : kNames)
        if (key == name) return out + std::string(shown);
    for (char c : key)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void ui_menu_layout(AppHost& host) {
    WindowView& v = host.view;
    MenuLayout& layout = v.menus.layout;
    MenuNavState& nav = v.menus.nav;
    layout = MenuLayout{};
    double ww = v.window.clientWidth, wh = v.window.clientHeight;
    if (drawnBar(host)) {
        layout.bar.present = true;
        layout.bar.width = ww;
        double x = 6;
        for (const MenuEntry& e : host.menuBar) {
            svc::TextLayout t = menuText(host, e.title.view(), labelColour(true));
            double w = t.width() + 20;
            layout.bar.titles.push_back(MenuBarTitle{t, Rect{x, 0, w, kMenuBarHeight}});
            x += w;
        }
    }
    if (nav.kind == -1) return;
    std::optional<std::vector<MenuEntry>> items = ui_open_menu_items(host);
    if (!items) {
        nav = MenuNavState{};
        return;
    }
    if (nav.kind == 1) layout.bar.openTitle = static_cast<size_t>(nav.owner);

    double ax = nav.anchorX, ay = nav.anchorY;
    const std::vector<MenuEntry>* entries = &*items;
    for (size_t level = 0; level < nav.levels.size(); ++level) {
        MenuPopupLayout popup;
        popup.highlighted = nav.levels[level].highlighted;
        popup.row = nav.levels[level].row;
        double stacked = 5, needed = 0;
        std::vector<double> tops;
        for (const MenuEntry& e : *entries) {
            MenuRowLayout row;
            double h = 22;
            if (e.kind == MenuEntry::Kind::Divider) {
                row.divider = true;
                h = 9;
            } else {
                row.label = menuText(host, e.title.view(), labelColour(e.enabled));
                row.enabled = e.enabled;
                if (e.kind == MenuEntry::Kind::Submenu) {
                    row.submenu = true;
                    needed = std::max(needed, row.label.width() + 24);
                } else {
                    row.checked = e.checked;
                    double w = row.label.width();
                    if (e.shortcut) {
                        row.shortcut =
                            menuText(host, ui_shortcut_display_text(*e.shortcut), labelColour(false));
                        w += 28 + row.shortcut.width();
                    }
                    needed = std::max(needed, w);
                }
            }
            tops.push_back(stacked);
            row.rect.height = h;
            stacked += h;
            popup.rows.push_back(std::move(row));
        }
        double height = entries->empty() ? 10 : stacked + 5;
        double width = entries->empty() ? 160 : std::max(needed + 44, 160.0);
        width = std::min(width, std::max(ww - 8, 60.0));

        double x = ax, y = ay;
        if (ax + width > ww - 4) {
            double left = level > 0 ? layout.popups.back().rect.x - width + 4 : -1;
            x = level > 0 && left >= 4 ? left : ww - width - 4;
        }
        if (ay + height > wh - 4) y = wh - height - 4;
        x = std::max(x, 4.0);
        y = std::max(y, 4.0);
        for (size_t i = 0; i < popup.rows.size(); ++i)
            popup.rows[i].rect = Rect{x + 5, y + tops[i], width - 10, popup.rows[i].rect.height};
        popup.rect = Rect{x, y, width, height};

        const MenuLevel& l = nav.levels[level];
        const MenuEntry* opened = l.highlighted && l.row < entries->size() ? &(*entries)[l.row] : nullptr;
        double rowTop = opened ? popup.rows[l.row].rect.y : 0;
        layout.popups.push_back(std::move(popup));
        if (level + 1 >= nav.levels.size()) break;
        if (!opened || opened->kind != MenuEntry::Kind::Submenu) break;
        entries = &opened->entries;
        ax = x + width - 4;
        ay = rowTop - 5;
    }
}

void ui_menu_bar_open(AppHost& host, size_t index) {
    ui_menu_layout(host); // the titles' places follow the bar as it is now
    const MenuBarLayout& bar = host.view.menus.layout.bar;
    double x = bar.present && index < bar.titles.size() ? bar.titles[index].rect.x : 0;
    ui_menu_open(host, 1, index, x, kMenuBarHeight);
}

bool ui_menu_key(AppHost& host, std::string_view key, uint32_t modifiers) {
    MenuNavState& nav = host.view.menus.nav;
    if ((modifiers >> 16) & 0xFF) return false;
    std::optional<std::vector<MenuEntry>> items = ui_open_menu_items(host);
    if (!items || items->empty() || nav.levels.empty()) return false;
    size_t current = nav.levels.size() - 1;
    const std::vector<MenuEntry>* entries = levelEntries(*items, nav.levels, current);
    static const std::vector<MenuEntry> kNone;
    if (!entries) entries = &kNone;
    size_t n = entries->size();
    MenuLevel& level = nav.levels[current];
    size_t barCount = std::max<size_t>(host.menuBar.size(), 1);

    if (key == "up" || key == "down") {
        bool up = key == "up";
        if (n > 0) {
            uint64_t start;
            if (level.highlighted && level.row < n)
                start = up ? (level.row + n - 1) % n : (level.row + 1) % n;
            else
                start = up ? n - 1 : 0;
            if (std::optional<uint64_t> row = nextSelectable(*entries, start, up))
                level = MenuLevel{true, *row};
        }
    } else if (key == "left") {
        if (nav.levels.size() > 1) {
            nav.levels.pop_back();
        } else if (nav.kind == 1) {
            ui_menu_bar_open(host, static_cast<size_t>((nav.owner + barCount - 1) % barCount));
            return true;
        }
    } else if (key == "right") {
        const MenuEntry* e = level.highlighted && level.row < n ? &(*entries)[level.row] : nullptr;
        if (e && e->kind == MenuEntry::Kind::Submenu && e->enabled) {
            MenuLevel opened;
            if (!e->entries.empty())
                if (std::optional<uint64_t> row = nextSelectable(e->entries, 0, false))
                    opened = MenuLevel{true, *row};
            nav.levels.push_back(opened);
        } else if (nav.kind == 1) {
            ui_menu_bar_open(host, static_cast<size_t>((nav.owner + 1) % barCount));
            return true;
        }
    } else if (key == "enter" || key == "space") {
        if (level.highlighted) {
            std::vector<uint64_t> path;
            for (const MenuLevel& l : nav.levels) {
                if (!l.highlighted) break;
                path.push_back(l.row);
            }
            ui_menu_activate(host, path);
            return true;
        }
    } else if (key == "escape") {
        if (nav.levels.size() <= 1) {
            ui_menu_close(host);
            return true;
        }
        nav.levels.pop_back();
    }
    ui_menu_layout(host);
    return true;
}

} // namespace ui
