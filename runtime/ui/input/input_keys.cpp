// Keys as the host names them, the key-press and key-release entries, raw key delivery and the
// input method's composition; and the keyboard fields of the input table.
#include "ui/input/input_keys.hpp"

#include "ui/view/controls.hpp"
#include "ui/input/events.hpp"
#include "ui/host/script.hpp"

#include <array>

namespace ui {

namespace {

constexpr std::array<std::string_view, 31> kNamedKeys = {
    "alt", "control", "shift",    "command", "enter",     "tab",    "space",  "down",   "left", "right", "up",
    "end", "home",    "pagedown", "pageup",  "backspace", "delete", "insert", "escape", "f1",   "f2",    "f3",
    "f4",  "f5",      "f6",       "f7",      "f8",        "f9",     "f10",    "f11",    "f12"};

bool isModifierKey(std::string_view key) {
    return key == "control" || key == "command" || key == "shift" || key == "alt";
}

// Keys that edit or move rather than type, whatever text the shell says they produced.
bool isEditingKey(std::string_view key) {
    for (std::string_view k : {"enter", "tab", "escape", "backspace", "delete", "insert", "left", "right",
                               "up", "down", "home", "end", "pageup", "pagedown"})
        if (key == k) return true;
    return key.size() >= 2 && key[0] == 'f' && key[1] >= '1' && key[1] <= '9';
}

// One character that prints: not a control character.
bool isPrintableCharacter(std::string_view text) {
    if (text.empty()) return false;
    size_t length = static_cast<size_t>(svc::utf8Length(static_cast<unsigned char>(text[0])));
    if (length != text.size()) return false;
    unsigned char c = static_cast<unsigned char>(text[0]);
    if (length == 1) return c >= 0x20 && c != 0x7F;
    // C1 controls U+0080..U+009F are encoded as C2 80..C2 9F.
    return !(c == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0);
}

bool menuOpen(AppHost& host) {
    const ScriptInput& in = ui_script_input();
    return in.menuOpen && in.menuOpen(host);
}

KeyModifiers modifiersOf(uint32_t word) {
    return KeyModifiers{(word & kModShift) != 0, (word & kModAlt) != 0, (word & kModCommand) != 0,
                        (word & kModControl) != 0};
}

bool matchesMenuShortcut(const std::vector<MenuEntry>& entries, std::string_view key, uint32_t modifiers) {
    return ui_menu_find_shortcut(entries, key, (modifiers & kModCommand) != 0, (modifiers & kModShift) != 0,
                                 (modifiers & kModAlt) != 0) != nullptr;
}

// Escape first ends what is floating over the window: an in-window drag, a picker's list or the
// colour panel. True when it ended something.
bool escapeFloating(AppHost& host) {
    const ScriptInput& in = ui_script_input();
    if (in.dndActive && in.dndActive(host)) {
        if (in.dndEnd) in.dndEnd(host, std::nullopt);
        return true;
    }
    if (host.view.window.maps.openPicker != 0) {
        host.view.window.maps.openPicker = 0;
        return true;
    }
    ColourPickerState& colour = colourPickerState();
    if (colour.open) {
        ui_host_toggle_colour_picker(host.view.window, colour.picker, false);
        if (host.view.textFocus.focused && host.view.window.textFocus == 0) ui_text_focus_clear(host);
        return true;
    }
    return false;
}

void scriptKeyPress(AppHost& host, std::string_view key, std::string_view text, uint32_t modifiers,
                    bool repeat) {
    ui_key_press(host, key, text, modifiers, repeat);
}

void scriptImePreedit(AppHost& host, std::string_view text) {
    ui_ime_preedit(host, text, std::nullopt);
}

void scriptTextPress(AppHost& host, double x, double y, int clicks) {
    const ScriptInput& in = ui_script_input();
    ScriptHit hit = in.hitTest ? in.hitTest(host, x, y) : ScriptHit{};
    uint64_t view = hit.kind == 4 ? hit.key : 0;
    if (!view && host.view.hasTree)
        if (std::optional<uint64_t> at = ui_text_input_at(host.view.window.tree.root, x, y)) view = *at;
    if (view) ui_text_press(host, view, x, y, false, clicks);
}

} // namespace

std::optional<std::string> ui_key_name(const WindowEvent::Keyboard& key) {
    if (key.unnamed) return std::nullopt;
    if (!key.named.empty()) {
        for (std::string_view k : kNamedKeys)
            if (k == key.named) return std::string(k);
        return std::nullopt;
    }
    if (key.characters == "\n" || key.characters == "\r") return std::string("enter");
    if (key.characters == "\t") return std::string("tab");
    if (key.characters.empty()) return std::nullopt;
    return key.characters;
}

uint32_t ui_key_event_modifiers(uint32_t modifiers, std::string_view name, bool pressed) {
    auto set = [&](uint32_t bits) { modifiers = pressed ? (modifiers | bits) : (modifiers & ~bits); };
    if (name == "alt") set(kModAlt);
    if (name == "shift") set(kModShift);
    if (name == "control") set(kModCommand | kModControl);
    return modifiers;
}

bool ui_keyboard_event(AppHost& host, const WindowEvent::Keyboard& key, uint32_t windowModifiers) {
    std::optional<std::string> name = ui_key_name(key);
    if (!name) return false;
    uint32_t modifiers = ui_key_event_modifiers(windowModifiers, *name, key.pressed);
    if (key.pressed)
        ui_key_press(host, *name, key.text, modifiers, key.repeat);
    else
        ui_key_up(host, *name, modifiers);
    return true;
}

bool ui_focus_allows_composition(AppHost& host) {
    if (!host.view.textFocus.focused) return false;
    const ViewNode* n = ui_find_view(host, host.view.textFocus.key);
    return n && (n->kind == ViewKind::TextField || n->kind == ViewKind::CodeEditor ||
                 n->kind == ViewKind::RichTextEditor);
}

bool ui_key_deliver(AppHost& host, std::string_view key, std::string_view text, uint32_t modifiers,
                    bool repeat, bool released) {
    if (key.empty() || !host.view.hasTree) return false;
    HostWindow& w = host.view.window;
    bool ran = ui_dispatch_key(w, host.view.keyOwner, key, text, modifiersOf(modifiers), repeat, released);
    if (ran) host.needsRebuild = true;
    return ran;
}

void ui_key_up(AppHost& host, std::string_view key, uint32_t modifiers) {
    if (host.view.textFocus.focused || menuOpen(host)) return;
    ui_key_deliver(host, key, "", modifiers, false, true);
}

void ui_key_press(AppHost& host, std::string_view key, std::string_view text, uint32_t modifiers,
                  bool repeat) {
    if (key.empty()) return;
    WindowView& v = host.view;
    bool shift = modifiers & kModShift, alt = modifiers & kModAlt, command = modifiers & kModCommand,
         control = modifiers & kModControl;
    v.keyboard.shiftHeld = shift;
    if (isModifierKey(key)) {
        if (!v.textFocus.focused && !menuOpen(host))
            ui_key_deliver(host, key, text, modifiers, repeat, false);
        return;
    }
    if (key == "escape" && escapeFloating(host)) {
        host.needsRebuild = true;
        return;
    }
    // Enter in the colour panel's hex field enters the typed colour, valid or not; the panel closes
    // (and the field loses the focus) only when it was a colour.
    if (key == "enter" && v.textFocus.focused) {
        ColourPickerState& colour = colourPickerState();
        if (colour.open && colour.hexFieldPresent && v.textFocus.key == colour.hexField) {
            ui_hex_field_enter(v.window);
            if (!colour.open) ui_text_focus_clear(host);
            host.needsRebuild = true;
            return;
        }
    }
    if (matchesMenuShortcut(host.menuBar, key, modifiers)) {
        ui_key_down(host, key, modifiers);
        host.needsRebuild = true;
        return;
    }
    bool free = !v.textFocus.focused && !menuOpen(host);
    if (free) {
        // With no text field focused, Escape first closes the innermost popover, and a command chord
        // first goes to the views' shortcuts, before a focused control sees the key.
        if (key == "escape" && !command && ui_close_innermost_popover(host)) return;
        if (command && v.hasTree && ui_dispatch_shortcut(v.window, key, shift, alt)) {
            host.needsRebuild = true;
            return;
        }
    }
    if (v.controlFocus && !alt && !command && !control && ui_control_key(host, key)) {
        host.needsRebuild = true;
        return;
    }
    if (isPrintableCharacter(text) && !isEditingKey(key) && !command) {
        if (menuOpen(host) || v.textFocus.focused) {
            ui_text_input(host, text);
        } else if (!ui_key_to_owner(host, text)) {
            ui_key_deliver(host, key, text, modifiers, repeat, false);
        }
        host.needsRebuild = true;
        return;
    }
    // Key handlers hear a key before the host's own use of it (Tab moving the focus, Escape
    // dropping it), so that a view such as a drawing can take Tab for itself.
    if (free && ui_key_deliver(host, key, text, modifiers, repeat, false)) return;
    if (ui_key_down(host, key, modifiers)) host.needsRebuild = true;
}

void ui_ime_preedit(AppHost& host, std::string_view text, std::optional<uint64_t> caret) {
    Composition& c = host.view.keyboard.composition;
    c = Composition();
    if (host.view.textFocus.focused && !text.empty()) {
        c.phase = caret ? 1 : 0;
        c.caret = caret.value_or(0);
        c.text = rt::Str(text);
    }
    host.needsRebuild = true;
}

void ui_keyboard_input_fill(ScriptInput& table) {
    table.keyPress = &scriptKeyPress;
    table.keyUp = &ui_key_up;
    table.textInput = &ui_text_input;
    table.imePreedit = &scriptImePreedit;
    table.textPress = &scriptTextPress;
    table.textPressView = &ui_text_press;
    table.textDrag = &ui_text_drag;
    table.textEditInsert = [](AppHost& host, std::string_view text) {
        ui_text_edit_apply(host, EditCommand::insert(rt::Str(text)));
    };
    table.tableSelectRow = [](AppHost& host, uint64_t table, int64_t row, bool extend, bool toggle) {
        if (row >= 0) ui_table_select_row(host, table, static_cast<uint64_t>(row), extend, toggle);
    };
    table.treeSetExpanded = [](AppHost& host, uint64_t tree, int64_t row, int mode) {
        if (row >= 0) ui_tree_set_expanded(host, tree, static_cast<uint64_t>(row), mode);
    };
    table.tableActivateRow = [](AppHost& host, uint64_t table, int64_t row) {
        if (row >= 0) ui_table_activate_row(host, table, static_cast<uint64_t>(row));
    };
    table.stepValue = &ui_step_value;
}

void ui_keyboard_install() {
    ui_set_key_for_focus([](AppHost& host, std::string_view key, bool command, bool shift) {
        ui_key_for_focus(host, key, (command ? kModCommand : 0u) | (shift ? kModShift : 0u));
        host.needsRebuild = true;
    });
}

} // namespace ui
