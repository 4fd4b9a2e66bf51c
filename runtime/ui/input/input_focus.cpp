// The key-press road and keyboard focus: open menus, menu shortcuts, popovers, table-cell editing,
// the completion list, rich formatting, view shortcuts and the key owner, then the edit keys of the
// focused text view; Tab order and the questions about the focused view.
#include "ui/input/input_keys.hpp"
#include "ui/host/script.hpp"

#include "ui/input/events.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/table.hpp"
#include "ui/view/tree.hpp"

namespace ui {

namespace {

const MenuEntry* findMenuShortcut(const std::vector<MenuEntry>& entries, std::string_view key,
                                  uint32_t modifiers) {
    return ui_menu_find_shortcut(entries, key, (modifiers & kModCommand) != 0, (modifiers & kModShift) != 0,
                                 (modifiers & kModAlt) != 0);
}

bool isEditingLetter(std::string_view key) {
    return key.size() == 1 && std::string_view("acvxz").find(key[0]) != std::string_view::npos;
}

// Step 2 of the road: true when a menu entry took the key.
bool runMenuShortcut(AppHost& host, std::string_view key, uint32_t modifiers) {
    const MenuEntry* found = findMenuShortcut(host.menuBar, key, modifiers);
    if (!found) return false;
    if (found->role) {
        switch (*found->role) {
        case MenuRole::Hide:
        case MenuRole::HideOthers:
        case MenuRole::Quit:
        case MenuRole::Minimize:
        case MenuRole::CloseWindow:
            ui_menu_role_perform(host, *found->role);
            return true;
        default:
            return false;
        }
    }
    bool command = modifiers & kModCommand, alt = modifiers & kModAlt;
    if (host.view.textFocus.focused && isEditingLetter(key) && command && !alt) return false;
    Closure action = found->action; // the action may rebuild the menu it came from
    if (action) action.call<void>();
    host.needsRebuild = true;
    ui_requests_apply(host);
    return true;
}

} // namespace

bool ui_close_innermost_popover(AppHost& host) {
    std::vector<ViewNode*> popovers = ui_popover_list(host);
    if (popovers.empty()) return false;
    const auto* p = popovers.back()->as<PopoverPayload>();
    if (p)
        if (void* shown = p->shown.address()) *static_cast<uint8_t*>(shown) = 0;
    host.needsRebuild = true;
    return true;
}

namespace {

// Tab and Escape while a table cell is being edited; true when the key was used.
bool cellEditKey(AppHost& host, std::string_view key, uint32_t modifiers) {
    TableEditState& edit = ui_table_edit_state();
    if (edit.phase != 1 || !host.view.textFocus.focused || host.view.textFocus.key != edit.editorId)
        return false;
    if (key == "tab") {
        const ViewNode* table = ui_find_view(host, edit.tableId);
        const auto* payload = table && table->kind == ViewKind::Table ? table->as<TablePayload>() : nullptr;
        edit.moveOn = false;
        if (payload && payload->model) {
            const TableModel& m = *payload->model;
            int64_t columns = static_cast<int64_t>(m.columns.size());
            int64_t here = edit.row * columns + edit.column;
            bool backwards = modifiers & kModShift;
            std::optional<std::pair<int64_t, int64_t>> target;
            for (int64_t r = 0; r < m.rowCount && columns > 0; ++r)
                for (int64_t c = 0; c < columns; ++c) {
                    if (!m.columns[static_cast<size_t>(c)].onEdit) continue;
                    int64_t at = r * columns + c;
                    if (!backwards && at > here && !target) target = {r, c};
                    if (backwards && at < here) target = {r, c};
                }
            if (target) {
                edit.moveOn = true;
                edit.nextRow = target->first;
                edit.nextColumn = target->second;
            }
        }
        ui_text_focus_clear(host);
        host.needsRebuild = true;
        return true;
    }
    if (key == "escape") {
        edit.cancelled = true;
        ui_text_focus_clear(host);
        host.needsRebuild = true;
        return true;
    }
    return false;
}

bool isOneCharacter(std::string_view key) {
    return !key.empty() &&
           static_cast<size_t>(svc::utf8Length(static_cast<unsigned char>(key[0]))) == key.size();
}

// The focused view when it is a SearchField with text: empties it and keeps the focus.
bool clearSearchField(AppHost& host) {
    ViewNode* n = ui_find_view(host, host.view.textFocus.key);
    const auto* f = n && n->kind == ViewKind::TextField ? n->as<FieldPayload>() : nullptr;
    if (!f || !f->search) return false;
    auto* text = static_cast<rt::Str*>(f->binding.address());
    if (!text || text->empty()) return false;
    Closure change = ui_text_change_closure(*n);
    *text = rt::Str();
    host.view.textFocus.anchor = host.view.textFocus.caret = 0;
    host.view.keyboard.singleLineScroll = 0;
    host.needsRebuild = true;
    if (change) change.call<void>();
    return true;
}

// Step 9: the edit keys of the focused text view.
bool editKey(AppHost& host, std::string_view key, uint32_t modifiers) {
    bool shift = modifiers & kModShift, alt = modifiers & kModAlt, command = modifiers & kModCommand;
    uint8_t unit = command ? kEditUnitLine : alt ? kEditUnitWord : kEditUnitCluster;
    if (key == "z" && command) {
        ui_undo_redo(host, shift);
        return true;
    }
    if (command && key.size() == 1) {
        switch (key[0]) {
        case 'a':
            ui_text_edit_apply(host, EditCommand::of(EditKind::SelectAll));
            return host.view.textFocus.focused;
        case 'c':
            ui_text_edit_apply(host, EditCommand::of(EditKind::Copy));
            return host.view.textFocus.focused;
        case 'x':
            ui_text_edit_apply(host, EditCommand::of(EditKind::Cut));
            return host.view.textFocus.focused;
        case 'v':
            ui_text_edit_apply(host, EditCommand::of(EditKind::Paste));
            return host.view.textFocus.focused;
        default:
            break;
        }
    }
    if (isOneCharacter(key)) return false;
    bool focused = host.view.textFocus.focused;
    if (key == "left" || key == "right" || key == "home" || key == "end") {
        bool back = key == "left" || key == "home";
        uint8_t u = key == "home" || key == "end" ? kEditUnitLine : unit;
        ui_text_edit_apply(host,
                           back ? EditCommand::moveBackward(u, shift) : EditCommand::moveForward(u, shift));
        return focused;
    }
    if (key == "up" || key == "down") {
        ui_text_edit_apply(host, key == "up" ? EditCommand::moveUp(shift) : EditCommand::moveDown(shift));
        return focused;
    }
    if (key == "backspace" || key == "delete") {
        ui_text_edit_apply(host, key == "backspace" ? EditCommand::deleteBackward(unit)
                                                    : EditCommand::deleteForward(unit));
        return focused;
    }
    if (key == "tab") {
        if (ui_focus_is_code_editor(host))
            ui_text_input(host, "    ");
        else
            ui_focus_next(host, shift);
        return true;
    }
    if (key == "enter") {
        if (!focused) return false;
        if (ui_focus_is_code_editor(host)) {
            ui_text_input(host, "\n");
        } else if (!command && ui_focus_takes_newline(host)) {
            ui_text_edit_apply(host, EditCommand::insert(rt::Str("\n")));
        } else {
            Closure submit = ui_focus_submit_closure(host);
            ui_text_focus_clear(host);
            host.needsRebuild = true;
            if (submit) submit.call<void>();
        }
        return true;
    }
    if (key == "escape") {
        if (!focused) {
            host.needsRebuild = true;
            return false;
        }
        if (!clearSearchField(host)) {
            ui_text_focus_clear(host);
            host.needsRebuild = true;
        }
        return true;
    }
    return false;
}

} // namespace

// ---- focus state ----

void ui_text_focus_set(AppHost& host, uint64_t view, int64_t anchor, int64_t caret) {
    WindowView& v = host.view;
    if (!v.textFocus.focused || v.textFocus.key != view) {
        v.keyboard.singleLineScroll = 0;
        v.keyboard.granularity = 0;
    }
    v.textFocus = TextFocus{true, view, anchor, caret};
    v.window.textFocus = view;
}

void ui_text_focus_clear(AppHost& host) {
    WindowView& v = host.view;
    v.textFocus = TextFocus();
    v.window.textFocus = 0;
    v.keyboard.singleLineScroll = 0;
    v.keyboard.composition = Composition();
}

ViewNode* ui_find_view(AppHost& host, uint64_t key) {
    if (!host.view.hasTree) return nullptr;
    return ui_find_node(host.view.window.tree.root, key);
}

namespace {

ViewNode* focusedView(AppHost& host) {
    if (!host.view.textFocus.focused) return nullptr;
    return ui_find_view(host, host.view.textFocus.key);
}

} // namespace

bool ui_focus_is_code_editor(AppHost& host) {
    ViewNode* n = focusedView(host);
    return n && n->kind == ViewKind::CodeEditor;
}

bool ui_focus_takes_newline(AppHost& host) {
    ViewNode* n = focusedView(host);
    if (!n) return false;
    if (n->kind == ViewKind::RichTextEditor || n->kind == ViewKind::CodeEditor) return true;
    const auto* f = n->kind == ViewKind::TextField ? n->as<FieldPayload>() : nullptr;
    return f && f->lines > 1;
}

Closure ui_focus_submit_closure(AppHost& host) {
    ViewNode* n = focusedView(host);
    if (!n) return {};
    const Closure* c = n->handler(kOnSubmit);
    return c ? *c : Closure();
}

// ---- the road ----

bool ui_key_down(AppHost& host, std::string_view key, uint32_t modifiers) {
    const ScriptInput& hooks = ui_script_input();
    bool command = modifiers & kModCommand;
    bool menuWasOpen = hooks.menuOpen && hooks.menuOpen(host);
    if (menuWasOpen) {
        if (!command) {
            if (hooks.menuKey) (void)hooks.menuKey(host, key, modifiers);
            host.needsRebuild = true;
            return true;
        }
        if (hooks.menuClose) hooks.menuClose(host);
    }
    if (runMenuShortcut(host, key, modifiers)) return true;
    if (key == "escape" && !host.view.textFocus.focused && !command && !menuWasOpen &&
        ui_close_innermost_popover(host))
        return true;
    return ui_key_for_focus(host, key, modifiers);
}

bool ui_key_for_focus(AppHost& host, std::string_view key, uint32_t modifiers) {
    const ScriptInput& hooks = ui_script_input();
    bool shift = modifiers & kModShift, alt = modifiers & kModAlt, command = modifiers & kModCommand;
    bool focused = host.view.textFocus.focused;
    if (cellEditKey(host, key, modifiers)) return true;
    if (!shift && !command && hooks.completionKey && ui_focus_is_code_editor(host) &&
        hooks.completionKey(host, key, modifiers))
        return true;
    if (command && !alt && focused && isOneCharacter(key) && hooks.richFormat) {
        ViewNode* n = focusedView(host);
        if (n && n->kind == ViewKind::RichTextEditor && hooks.richFormat(host, key)) return true;
    }
    bool direct = focused && isOneCharacter(key) && (isEditingLetter(key) || !command);
    if (!direct) {
        if (command && host.view.hasTree && ui_dispatch_shortcut(host.view.window, key, shift, alt)) {
            host.needsRebuild = true;
            return true;
        }
        if (!focused && command && key != "z" && host.view.keyOwner) {
            std::string chord = std::string("cmd+") + (shift ? "shift+" : "") + std::string(key);
            if (ui_key_to_owner(host, chord)) return true;
        }
        if (!focused && !command && ui_key_to_owner(host, key)) return true;
    }
    return editKey(host, key, modifiers);
}

void ui_focus_next(AppHost& host, bool backwards) {
    if (!host.view.hasTree) return;
    std::vector<ViewNode*> popovers = ui_popover_list(host);
    const ViewNode& scope = popovers.empty() ? host.view.window.tree.root : *popovers.back();
    std::vector<const ViewNode*> order = ui_focus_order(scope);
    if (order.empty()) return;
    std::optional<uint64_t> current;
    if (host.view.textFocus.focused)
        current = host.view.textFocus.key;
    else if (host.view.controlFocus)
        current = host.view.controlFocus;
    size_t n = order.size(), target = backwards ? n - 1 : 0;
    for (size_t i = 0; current && i < n; ++i)
        if (order[i]->key == *current) {
            target = backwards ? (i + n - 1) % n : (i + 1) % n;
            break;
        }
    host.view.keyboard.composition = Composition();
    if (const ScriptInput& hooks = ui_script_input(); hooks.completionClose) hooks.completionClose(host);
    const ViewNode& t = *order[target];
    host.needsRebuild = true;
    if (t.kind == ViewKind::TextField || t.kind == ViewKind::CodeEditor ||
        t.kind == ViewKind::RichTextEditor) {
        int64_t end = static_cast<int64_t>(ui_view_text(t).value_or(rt::Str()).byteSize());
        ui_text_focus_set(host, t.key, t.kind == ViewKind::TextField ? 0 : end, end);
        host.view.keyboard.singleLineScroll = 0;
        host.view.controlFocus.reset();
        return;
    }
    ui_text_focus_clear(host);
    host.view.controlFocus = t.key;
    host.view.keyboard.focusIndicator = true;
}

bool ui_key_to_owner(AppHost& host, std::string_view text) {
    if (text.empty() || !host.view.hasTree) return false;
    const ViewNode& root = host.view.window.tree.root;
    bool ran = false;
    const ViewNode* owner = host.view.keyOwner ? ui_find_enabled(root, *host.view.keyOwner) : nullptr;
    if (owner && owner->handler(kOnExtra)) {
        Closure call = *owner->handler(kOnExtra);
        call.call<void>(rt_string_from_bytes(text.data(), static_cast<int64_t>(text.size())));
        ran = true;
    } else {
        ran = ui_send_typed_key(root, text);
    }
    if (ran) host.needsRebuild = true;
    return ran;
}

} // namespace ui
