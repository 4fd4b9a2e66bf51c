// Undo and redo of text views. Plain ones (text fields and code editors) each keep their own history
// of {text, selection} steps, independent of the application's document undo. A text that the
// application changed behind the history's back discards the history rather than restoring a text
// that no longer matches. Rich text editors keep document snapshots (input_rich.cpp).
#include "ui/input/input_keys.hpp"

#include "ui/view/layout.hpp"

#include <algorithm>

namespace ui {

namespace {

// The first byte at which the two texts differ (the shorter length when one is a prefix of the other).
int64_t firstDifference(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size()), i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return static_cast<int64_t>(i);
}

// An offset limited to the text and moved back to the start of its character.
int64_t onBoundary(std::string_view text, int64_t offset) {
    size_t at = static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(text.size())));
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return static_cast<int64_t>(at);
}

} // namespace

void ui_undo_redo(AppHost& host, bool redo) {
    WindowView& v = host.view;
    std::optional<uint64_t> target;
    if (v.textFocus.focused)
        target = v.textFocus.key;
    else
        target = v.keyboard.lastEdited;
    if (!target) return;
    ViewNode* node = ui_find_view(host, *target);
    if (node && node->kind == ViewKind::RichTextEditor) {
        ui_rich_undo_redo(host, *node, redo);
        return;
    }
    if (!node || (node->kind != ViewKind::TextField && node->kind != ViewKind::CodeEditor)) return;
    const Closure& binding = node->kind == ViewKind::TextField ? node->as<FieldPayload>()->binding
                                                               : node->as<EditorPayload>()->binding;
    auto* slot = static_cast<rt::Str*>(binding.address());
    if (!slot) return;
    rt::Str current = *slot;
    TextUndoHistory& h = v.keyboard.undo[node->key];
    if (h.lastText != current) {
        h.undo.clear();
        h.redo.clear();
        return;
    }
    std::vector<TextUndoStep>& from = redo ? h.redo : h.undo;
    std::vector<TextUndoStep>& to = redo ? h.undo : h.redo;
    if (from.empty()) return;
    TextUndoStep step = std::move(from.back());
    from.pop_back();
    bool hadFocus = v.textFocus.focused && v.textFocus.key == node->key;
    TextUndoStep now{current, 0, 0};
    if (hadFocus) {
        now.anchor = v.textFocus.anchor;
        now.caret = v.textFocus.caret;
    } else {
        now.anchor = now.caret = firstDifference(current.view(), step.text.view());
    }
    to.push_back(std::move(now));
    h.lastText = step.text;
    h.wordRun = false;
    *slot = step.text;
    int64_t anchor = onBoundary(step.text.view(), step.anchor),
            caret = onBoundary(step.text.view(), step.caret);
    ui_text_focus_set(host, node->key, anchor, caret);
    v.keyboard.lastEdited = node->key;
    host.needsRebuild = true;
    if (Closure change = ui_text_change_closure(*node)) change.call<void>();
}

} // namespace ui
