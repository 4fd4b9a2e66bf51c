// Menus as data: shortcut texts, the menu entries of declared menu views, their text forms, the
// menu bar of the main window with the standard menus, choosing an item by its path, and the
// standard roles.
#include "ui/host/app.hpp"

#include "ui/host/describe.hpp"
#include "ui/host/tray.hpp"
#include "ui/view/tree.hpp"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

constinit KeyForFocus gKeyForFocus = nullptr;

MenuEntry commandOf(const ViewNode& item, bool enabled) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Command;
    if (const auto* p = item.as<MenuItemPayload>()) {
        e.title = p->title;
        e.shortcut = ui_parse_shortcut(p->shortcut.view());
        e.action = p->action;
        e.checked = p->checked;
    }
    e.enabled = enabled;
    return e;
}

rt::Str titleOf(const ViewNode& n) {
    const auto* p = n.as<TitlePayload>();
    return p ? p->title : rt::Str();
}

// The menu bar's form of the declared menu views: items, dividers and menus; other views add nothing.
void hostMenuEntries(const ViewNode& node, std::vector<MenuEntry>& out) {
    if (node.hidden) return;
    switch (node.kind) {
    case ViewKind::MenuItem:
        out.push_back(commandOf(node, !node.disabled));
        break;
    case ViewKind::MenuDivider:
        out.push_back(MenuEntry{});
        break;
    case ViewKind::Menu: {
        MenuEntry e;
        e.kind = MenuEntry::Kind::Submenu;
        e.title = titleOf(node);
        e.enabled = !node.disabled;
        for (const ViewNode& c : node.children)
            hostMenuEntries(c, e.entries);
        out.push_back(std::move(e));
        break;
    }
    default:
        break;
    }
}

const ViewNode* findMenuBarView(const ViewNode& node) {
    if (node.hidden) return nullptr;
    if (node.extras && node.extras->menuB) return node.extras->menuB.get();
    for (const ViewNode& c : node.children)
        if (const ViewNode* found = findMenuBarView(c)) return found;
    return nullptr;
}

bool sameShortcut(const MenuShortcut& a, const MenuShortcut& b) {
    return a.key.view() == b.key.view() && a.command == b.command && a.shift == b.shift && a.alt == b.alt;
}

void collectMenuShortcuts(const std::vector<MenuEntry>& entries, std::vector<MenuShortcut>& out) {
    for (const MenuEntry& e : entries) {
        if (e.shortcut) out.push_back(*e.shortcut);
        collectMenuShortcuts(e.entries, out);
    }
}

MenuEntry standardItem(const std::vector<MenuShortcut>& conflicts, std::string_view title,
                       std::string_view shortcut, MenuRole role) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Command;
    e.title = rt::Str(title);
    e.role = role;
    if (!shortcut.empty()) {
        std::optional<MenuShortcut> s = ui_parse_shortcut(shortcut);
        // A standard item gives its shortcut up to the application's own use of it.
        if (s && std::none_of(conflicts.begin(), conflicts.end(),
                              [&](const MenuShortcut& c) { return sameShortcut(c, *s); }))
            e.shortcut = s;
    }
    return e;
}

MenuEntry divider() {
    return MenuEntry{};
}

// Merges a standard menu into the list: into the submenu of that title when there is one (the
// standard items first), else as a new menu at `position`.
void menuInsert(std::vector<MenuEntry>& list, std::string_view title, std::vector<MenuEntry> items,
                size_t position) {
    for (MenuEntry& e : list) {
        if (e.kind != MenuEntry::Kind::Submenu || e.title.view() != title) continue;
        std::vector<MenuEntry> former = std::move(e.entries);
        e.entries = std::move(items);
        if (!former.empty()) {
            e.entries.push_back(divider());
            for (MenuEntry& f : former)
                e.entries.push_back(std::move(f));
        }
        return;
    }
    MenuEntry menu;
    menu.kind = MenuEntry::Kind::Submenu;
    menu.title = rt::Str(title);
    menu.entries = std::move(items);
    position = std::min(position, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), std::move(menu));
}

void appendInline(const MenuEntry& e, std::string& out) {
    switch (e.kind) {
    case MenuEntry::Kind::Divider:
        out += "MenuDivider";
        break;
    case MenuEntry::Kind::Submenu:
        out += "Menu " + ui_quoted_title(e.title.view());
        if (!e.enabled) out += " disabled";
        out += " [" + ui_menu_entries_inline(e.entries) + "]";
        break;
    case MenuEntry::Kind::Command: {
        std::string line = "MenuItem " + ui_quoted_title(e.title.view());
        if (e.shortcut) line += " " + ui_shortcut_text(*e.shortcut);
        if (e.checked) line += " checked";
        if (!e.enabled) line += " disabled";
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        out += line;
        break;
    }
    }
}

void keyForFocus(AppHost& host, std::string_view key, bool command, bool shift) {
    if (gKeyForFocus) gKeyForFocus(host, key, command, shift);
}

} // namespace

// ---- shortcuts ----

const MenuEntry* ui_menu_find_shortcut(const std::vector<MenuEntry>& entries, std::string_view key,
                                       bool command, bool shift, bool alt) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::Submenu) {
            if (!e.enabled) continue;
            if (const MenuEntry* found = ui_menu_find_shortcut(e.entries, key, command, shift, alt))
                return found;
        } else if (e.kind == MenuEntry::Kind::Command && e.enabled && e.shortcut &&
                   e.shortcut->key.view() == key && e.shortcut->command == command &&
                   e.shortcut->shift == shift && e.shortcut->alt == alt) {
            return &e;
        }
    }
    return nullptr;
}

std::string ui_shortcut_text(const MenuShortcut& shortcut) {
    std::string out;
    if (shortcut.command) out += "cmd+";
    if (shortcut.shift) out += "shift+";
    if (shortcut.alt) out += "alt+";
    out += shortcut.key.view();
    return out;
}

// ---- menu model ----

void ui_menu_model(const ViewNode& node, bool enabled, std::vector<MenuEntry>& out) {
    if (node.hidden) return;
    bool on = enabled && !node.disabled;
    switch (node.kind) {
    case ViewKind::MenuItem:
        out.push_back(commandOf(node, on));
        return;
    case ViewKind::MenuDivider:
        out.push_back(MenuEntry{});
        return;
    case ViewKind::Menu: {
        MenuEntry e;
        e.kind = MenuEntry::Kind::Submenu;
        e.title = titleOf(node);
        e.enabled = on;
        for (const ViewNode& c : node.children)
            ui_menu_model(c, on, e.entries);
        out.push_back(std::move(e));
        return;
    }
    default:
        for (const ViewNode& c : node.children)
            ui_menu_model(c, on, out);
    }
}

std::vector<MenuEntry> ui_menu_model_of_children(const ViewNode& node) {
    std::vector<MenuEntry> out;
    for (const ViewNode& c : node.children)
        ui_menu_model(c, true, out);
    return out;
}

std::string ui_menu_entries_inline(const std::vector<MenuEntry>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ", ";
        appendInline(entries[i], out);
    }
    return out;
}

void ui_menu_text(const std::vector<MenuEntry>& entries, int level, std::string& out) {
    for (const MenuEntry& e : entries) {
        for (int i = 0; i < level; ++i)
            out += "  ";
        if (e.kind == MenuEntry::Kind::Submenu) {
            out += "Menu " + ui_quoted_title(e.title.view());
            if (!e.enabled) out += " disabled";
            out += "\n";
            ui_menu_text(e.entries, level + 1, out);
            continue;
        }
        appendInline(e, out);
        out += "\n";
    }
}

// ---- the menu bar ----

void ui_menu_bar_assemble(AppHost& host) {
    ui_tray_assemble(host);
    std::vector<MenuEntry> list;
    const ViewNode* bar = nullptr;
    const ViewNode* root = nullptr;
    if (WindowView* main = ui_window_view(host, 0); main && main->hasTree) root = &main->window.tree.root;
    if (root) bar = findMenuBarView(*root);
    if (bar) {
        for (const ViewNode& c : bar->children)
            hostMenuEntries(c, list);
        std::erase_if(list, [](const MenuEntry& e) { return e.kind != MenuEntry::Kind::Submenu; });
    }
    std::vector<MenuShortcut> conflicts;
    if (root)
        for (const ShortcutInfo& s : ui_collect_shortcuts(*root))
            conflicts.push_back(MenuShortcut{s.key, true, s.flags[1] != 0, s.flags[2] != 0});
    collectMenuShortcuts(list, conflicts);

    std::vector<MenuEntry> edit = {
        standardItem(conflicts, "Undo", "cmd+z", MenuRole::Undo),
        standardItem(conflicts, "Redo", "cmd+shift+z", MenuRole::Redo),
        standardItem(conflicts, "Cut", "cmd+x", MenuRole::Cut),
        standardItem(conflicts, "Copy", "cmd+c", MenuRole::Copy),
        standardItem(conflicts, "Paste", "cmd+v", MenuRole::Paste),
        standardItem(conflicts, "Select All", "cmd+a", MenuRole::SelectAll),
    };
    std::string windowTitle(host.title.view());
    std::optional<std::vector<MenuEntry>> kept;
    if (host.menuBarNative) {
        auto it = std::find_if(list.begin(), list.end(), [&](const MenuEntry& e) {
            return e.kind == MenuEntry::Kind::Submenu && e.title.view() == windowTitle;
        });
        if (it != list.end()) {
            kept = std::move(it->entries);
            list.erase(it);
        }
    }
    if (bar || host.menuBarNative || kept) menuInsert(list, "Edit", std::move(edit), 1);
    if (!host.menuBarNative) {
        if (!list.empty() && list.front().kind == MenuEntry::Kind::Submenu) {
            MenuEntry& first = list.front();
            if (!first.entries.empty()) first.entries.push_back(divider());
            first.entries.push_back(standardItem(conflicts, "Quit", "cmd+q", MenuRole::Quit));
        }
    } else {
        std::vector<MenuEntry> window = {
            standardItem(conflicts, "Minimize", "cmd+m", MenuRole::Minimize),
            standardItem(conflicts, "Zoom", "", MenuRole::Zoom),
            standardItem(conflicts, "Close Window", "cmd+w", MenuRole::CloseWindow),
        };
        size_t help = list.size();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].title.view() == "Help") {
                help = i;
                break;
            }
        menuInsert(list, "Window", std::move(window), help);
        std::vector<MenuEntry> app;
        bool hasAbout =
            kept && std::any_of(kept->begin(), kept->end(), [](const MenuEntry& e) {
                return e.kind == MenuEntry::Kind::Command && e.title.view().rfind("About", 0) == 0;
            });
        if (!hasAbout) {
            app.push_back(standardItem(conflicts, "About " + windowTitle, "", MenuRole::About));
            app.push_back(divider());
        }
        if (kept && !kept->empty()) {
            for (MenuEntry& e : *kept)
                app.push_back(std::move(e));
            app.push_back(divider());
        }
        app.push_back(standardItem(conflicts, "Hide " + windowTitle, "cmd+h", MenuRole::Hide));
        app.push_back(standardItem(conflicts, "Hide Others", "cmd+alt+h", MenuRole::HideOthers));
        app.push_back(standardItem(conflicts, "Show All", "", MenuRole::ShowAll));
        app.push_back(divider());
        app.push_back(standardItem(conflicts, "Quit " + windowTitle, "cmd+q", MenuRole::Quit));
        MenuEntry appMenu;
        appMenu.kind = MenuEntry::Kind::Submenu;
        appMenu.title = host.title;
        appMenu.entries = std::move(app);
        list.insert(list.begin(), std::move(appMenu));
    }
    host.menuBar = std::move(list);
    host.hasMenuBar = bar != nullptr;
}

// ---- choosing ----

rt::Result<void> ui_menu_choose(AppHost& host, const std::vector<MenuEntry>& entries,
                                const std::vector<rt::Str>& path) {
    if (path.empty()) return rt::Result<void>::fail(rt::Str("name a menu, then an item in it"));
    const std::vector<MenuEntry>* current = &entries;
    const MenuEntry* found = nullptr;
    std::string walked;
    for (size_t i = 0; i < path.size(); ++i) {
        std::string_view title = path[i].view();
        if (i) walked += " > ";
        walked += title;
        found = nullptr;
        for (const MenuEntry& e : *current) {
            bool match = e.kind == MenuEntry::Kind::Divider ? title.empty() : e.title.view() == title;
            if (match) {
                found = &e;
                break;
            }
        }
        if (!found) return rt::Result<void>::fail(rt::Str("no menu item " + walked));
        if (i + 1 < path.size()) {
            if (found->kind != MenuEntry::Kind::Submenu)
                return rt::Result<void>::fail(rt::Str(std::string(title) + " has no items"));
            current = &found->entries;
        }
    }
    if (found->kind == MenuEntry::Kind::Command && found->enabled) {
        MenuEntry entry = *found; // the action may rebuild the menus it came from
        ui_menu_entry_run(host, entry);
    }
    ui_requests_apply(host);
    return {};
}

void ui_menu_entry_run(AppHost& host, const MenuEntry& entry) {
    if (entry.role) {
        ui_menu_role_perform(host, *entry.role);
    } else if (entry.action) {
        const std::optional<MenuShortcut>& s = entry.shortcut;
        bool editingChord = host.view.textFocus.focused && s && s->command && !s->alt &&
                            s->key.byteSize() == 1 &&
                            std::string_view("acvxz").find(s->key.view()[0]) != std::string_view::npos;
        if (editingChord) {
            keyForFocus(host, s->key.view(), true, s->shift);
        } else {
            Closure action = entry.action; // the action may rebuild the menus it came from
            action.call<void>();
            host.needsRebuild = true;
        }
    }
}

rt::Result<void> ui_menu_bar_choose(AppHost& host, const std::vector<rt::Str>& path) {
    std::vector<MenuEntry> copy = host.menuBar;
    return ui_menu_choose(host, copy, path);
}

void ui_menu_role_perform(AppHost& host, MenuRole role) {
    switch (role) {
    case MenuRole::Quit:
        ui_app_quit(host);
        break;
    case MenuRole::Undo:
        keyForFocus(host, "z", true, false);
        break;
    case MenuRole::Redo:
        keyForFocus(host, "z", true, true);
        break;
    case MenuRole::Cut:
        keyForFocus(host, "x", true, false);
        break;
    case MenuRole::Copy:
        keyForFocus(host, "c", true, false);
        break;
    case MenuRole::Paste:
        keyForFocus(host, "v", true, false);
        break;
    case MenuRole::SelectAll:
        keyForFocus(host, "a", true, false);
        break;
    case MenuRole::CloseWindow:
        ui_window_close_request(host);
        break;
    default:
        host.pendingWindowCommands.push_back(static_cast<uint8_t>(role));
        break;
    }
}

void ui_set_key_for_focus(KeyForFocus hook) {
    gKeyForFocus = hook;
}

} // namespace ui
