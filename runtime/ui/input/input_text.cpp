// Typed text and edit commands for the text-focused view: auto-indentation and the closing-brace
// dedent of code editors, the text written back through the view's binding, the undo step recorded
// for it and the change closure called after it.
#include "ui/input/input_keys.hpp"
#include "ui/host/script.hpp"

#include "ui/view/layout.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace ui {

namespace {

// The prefix of the line the selection starts on, from its start to the selection.
std::string_view linePrefix(std::string_view text, uint64_t selectionStart) {
    size_t start = std::min<size_t>(selectionStart, text.size());
    size_t newline = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
    return text.substr(lineStart, start - lineStart);
}

bool allSpaces(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// The code editor's rules for typed text: "}" on an indented blank line takes one level of
// indentation away, a newline keeps the line's indentation and adds a level after "{".
std::string codeEditorText(AppHost& host, std::string_view text, std::string_view current) {
    TextFocus& f = host.view.textFocus;
    uint64_t start = std::min<uint64_t>(static_cast<uint64_t>(std::min(f.anchor, f.caret)), current.size());
    std::string_view prefix = linePrefix(current, start);
    if (text == "}" && prefix.size() >= 4 && allSpaces(prefix)) {
        f.anchor = static_cast<int64_t>(start - 4);
        f.caret = static_cast<int64_t>(start);
        return std::string(text);
    }
    if (text == "\n") {
        size_t indent = 0;
        while (indent < prefix.size() && prefix[indent] == ' ')
            ++indent;
        std::string out = "\n" + std::string(indent, ' ');
        std::string_view trimmed = prefix;
        while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
            trimmed.remove_suffix(1);
        if (!trimmed.empty() && trimmed.back() == '{') out += "    ";
        return out;
    }
    return std::string(text);
}

void applySelectableText(AppHost& host, const ViewNode& node, const EditCommand& command) {
    EditCommand c = command;
    switch (c.kind) {
    case EditKind::Insert:
    case EditKind::DeleteBackward:
    case EditKind::DeleteForward:
    case EditKind::Paste:
        return;
    case EditKind::Cut:
        c.kind = EditKind::Copy;
        break;
    default:
        break;
    }
    std::optional<rt::Str> text = ui_view_text(node);
    if (!text) return;
    TextSelection s = ui_text_selection_of(host.view);
    Clipboard clipboard;
    ui_edit_apply(*text, ui_edit_layout_of(node, *text), s, c, clipboard, true);
    ui_text_selection_write(host.view, s);
    host.needsRebuild = true;
}

void applyPlainText(AppHost& host, ViewNode& node, const EditCommand& command) {
    WindowView& v = host.view;
    const Closure& binding = node.kind == ViewKind::TextField ? node.as<FieldPayload>()->binding
                                                              : node.as<EditorPayload>()->binding;
    auto* slot = static_cast<rt::Str*>(binding.address());
    if (!slot) return;
    rt::Str old = *slot;
    const auto* field = node.as<FieldPayload>();
    bool secure = field && field->secure;
    if (secure && (command.kind == EditKind::Copy || command.kind == EditKind::Cut)) return;
    bool wordRun = command.kind == EditKind::Insert && ui_is_identifier_text(command.text.view());
    bool multiline = node.kind == ViewKind::CodeEditor || (field && field->lines > 1);
    TextSelection before = ui_text_selection_of(v), s = before;
    Clipboard clipboard;
    std::optional<rt::Str> changed =
        ui_edit_apply(old, ui_edit_layout_of(node, old), s, command, clipboard, multiline);
    bool textChanged = false;
    if (changed) {
        textChanged = *changed != old;
        *slot = *changed;
        TextUndoHistory& h = v.keyboard.undo[node.key];
        if (h.lastText != old) {
            h.undo.clear();
            h.redo.clear();
            h.wordRun = false;
        }
        if (!(wordRun && h.wordRun))
            h.undo.push_back(
                TextUndoStep{old, static_cast<int64_t>(before.anchor), static_cast<int64_t>(before.caret)});
        h.wordRun = wordRun;
        h.redo.clear();
        h.lastText = *changed;
        v.keyboard.lastEdited = node.key;
        host.needsRebuild = true;
    }
    ui_text_selection_write(v, s);
    Closure change = ui_text_change_closure(node);
    ui_code_line_update(host);
    if (!changed) ui_caret_into_view(host);
    if (textChanged && change) change.call<void>();
}

} // namespace

bool ui_is_identifier_text(std::string_view text) {
    if (text.empty()) return false;
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        if (c < 0) return false;
        if (c < 128) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
            continue;
        }
        bool alphabetic = c >= 170 && u_isUAlphabetic(c);
        bool numeric = c >= 178 && u_getNumericValue(c) != U_NO_NUMERIC_VALUE;
        if (!alphabetic && !numeric) return false;
    }
    return true;
}

Closure ui_text_change_closure(const ViewNode& view) {
    if (view.kind == ViewKind::TextField)
        if (const auto* f = view.as<FieldPayload>()) return f->second;
    if (view.kind == ViewKind::CodeEditor)
        if (const auto* e = view.as<EditorPayload>()) return e->change;
    return {};
}

void ui_text_input(AppHost& host, std::string_view text) {
    WindowView& v = host.view;
    v.keyboard.composition = Composition();
    const ScriptInput& hooks = ui_script_input();
    if (hooks.menuOpen && hooks.menuOpen(host)) {
        if (text == " " && hooks.menuKey) (void)hooks.menuKey(host, "space", 0);
        host.needsRebuild = true;
        return;
    }
    if (!v.textFocus.focused) {
        ui_key_to_owner(host, text);
        return;
    }
    std::string typed(text);
    ViewNode* node = ui_find_view(host, v.textFocus.key);
    bool code = node && node->kind == ViewKind::CodeEditor;
    if (code) {
        const auto* e = node->as<EditorPayload>();
        typed = codeEditorText(host, text, e ? ui_binding_text(e->binding).view() : std::string_view());
    }
    ui_text_edit_apply(host, EditCommand::insert(rt::Str(typed)));
    if (code && hooks.completionTrigger && !text.empty()) {
        size_t last = text.size() - 1;
        while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80)
            --last;
        hooks.completionTrigger(host, text.substr(last));
    }
}

void ui_text_edit_apply(AppHost& host, const EditCommand& command) {
    WindowView& v = host.view;
    if (!v.textFocus.focused || !v.hasTree) return;
    ViewNode* node = ui_find_view(host, v.textFocus.key);
    if (!node) return;
    switch (node->kind) {
    case ViewKind::Text:
        if (const auto* t = node->as<TextPayload>(); t && t->selectable)
            applySelectableText(host, *node, command);
        return;
    case ViewKind::TextField:
    case ViewKind::CodeEditor:
        applyPlainText(host, *node, command);
        return;
    case ViewKind::RichTextEditor:
        ui_rich_edit_apply(host, *node, command);
        return;
    default:
        return;
    }
}

void ui_code_line_update(AppHost& host) {
    WindowView& v = host.view;
    if (!v.textFocus.focused) return;
    ViewNode* node = ui_find_view(host, v.textFocus.key);
    const auto* p = node && node->kind == ViewKind::CodeEditor ? node->as<EditorPayload>() : nullptr;
    auto* slot = p && p->line ? static_cast<int64_t*>(p->line.address()) : nullptr;
    if (!slot) return;
    rt::Str text = ui_binding_text(p->binding);
    std::string_view t = text.view();
    size_t caret =
        static_cast<size_t>(std::clamp<int64_t>(v.textFocus.caret, 0, static_cast<int64_t>(t.size())));
    int64_t line =
        1 + static_cast<int64_t>(std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(caret), '\n'));
    if (line == *slot) return;
    *slot = line;
    // The editor's own caret move is not an outside change of the binding.
    v.codeLineSeen[node->key] = line;
    host.needsRebuild = true;
}

TextSelection ui_text_selection_of(const WindowView& v) {
    TextSelection s;
    s.dragMode = v.keyboard.granularity;
    s.wordStart = v.keyboard.granularityStart;
    s.wordEnd = v.keyboard.granularityEnd;
    s.view = v.textFocus.key;
    s.anchor = static_cast<uint64_t>(std::max<int64_t>(v.textFocus.anchor, 0));
    s.caret = static_cast<uint64_t>(std::max<int64_t>(v.textFocus.caret, 0));
    return s;
}

void ui_text_selection_write(WindowView& v, const TextSelection& s) {
    v.keyboard.granularity = s.dragMode;
    v.keyboard.granularityStart = s.wordStart;
    v.keyboard.granularityEnd = s.wordEnd;
    v.textFocus.anchor = static_cast<int64_t>(s.anchor);
    v.textFocus.caret = static_cast<int64_t>(s.caret);
}

} // namespace ui
