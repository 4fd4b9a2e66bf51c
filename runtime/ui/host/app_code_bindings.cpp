// Code editor bindings in every build round: a current-line value that the application changed moves
// the caret to the start of that line (or, while a key owner holds the keys, only scrolls the line
// into view), and a text that changed without going through the editor becomes one undo step.
#include "ui/host/app.hpp"

#include "ui/view/layout.hpp"
#include "ui/host/services.hpp"
#include "ui/view/tree.hpp"

#include <algorithm>

namespace ui {

namespace {

struct LineBinding {
    uint64_t key = 0;
    Closure binding;
};

void collectLineBindings(const ViewNode& node, std::vector<LineBinding>& out) {
    if (node.kind == ViewKind::CodeEditor)
        if (const auto* p = node.as<EditorPayload>(); p && p->line) out.push_back({node.key, p->line});
    for (const ViewNode& c : node.children)
        collectLineBindings(c, out);
}

void collectCodeTexts(const ViewNode& node, std::vector<std::pair<uint64_t, rt::Str>>& out) {
    if (node.kind == ViewKind::CodeEditor)
        if (const auto* p = node.as<EditorPayload>()) out.emplace_back(node.key, ui_binding_text(p->binding));
    for (const ViewNode& c : node.children)
        collectCodeTexts(c, out);
}

std::optional<rt::Str> textOfView(const ViewNode& node) {
    if (node.kind == ViewKind::TextField)
        if (const auto* f = node.as<FieldPayload>()) return ui_binding_text(f->binding);
    if (node.kind == ViewKind::CodeEditor)
        if (const auto* e = node.as<EditorPayload>()) return ui_binding_text(e->binding);
    return std::nullopt;
}

void applyLineBindings(WindowView& v) {
    std::vector<LineBinding> bindings;
    collectLineBindings(v.window.tree.root, bindings);
    for (const LineBinding& b : bindings) {
        const auto* slot = static_cast<const int64_t*>(b.binding.address());
        if (!slot) continue;
        int64_t line = *slot;
        auto seen = v.codeLineSeen.find(b.key);
        if (seen == v.codeLineSeen.end()) {
            // The first value is where the editor starts, not a request to move.
            v.codeLineSeen.emplace(b.key, line);
            continue;
        }
        int64_t previous = seen->second;
        seen->second = line;
        if (line == previous) continue;
        const ViewNode* node = ui_find_node(v.window.tree.root, b.key);
        if (!node) continue;
        std::optional<rt::Str> text = textOfView(*node);
        if (!text) continue;
        int64_t offset = ui_line_start_offset(text->view(), line);
        if (v.keyOwner) {
            v.lineReveal = std::make_pair(b.key, offset);
        } else {
            v.textFocus = TextFocus{true, b.key, offset, offset};
            v.window.textFocus = b.key;
        }
    }
}

void recordOutsideChanges(WindowView& v) {
    std::vector<std::pair<uint64_t, rt::Str>> texts;
    collectCodeTexts(v.window.tree.root, texts);
    for (auto& [key, text] : texts) {
        auto it = v.keyboard.undo.find(key);
        if (it == v.keyboard.undo.end()) {
            TextUndoHistory fresh;
            fresh.lastText = text;
            v.keyboard.undo.emplace(key, std::move(fresh));
            continue;
        }
        TextUndoHistory& h = it->second;
        if (h.lastText.view() == text.view()) continue;
        int64_t at = ui_first_difference(h.lastText.view(), text.view());
        h.undo.push_back(TextUndoStep{h.lastText, at, at});
        h.lastText = text;
        h.redo.clear();
        h.wordRun = false;
        v.keyboard.lastEdited = key;
    }
}

} // namespace

int64_t ui_line_start_offset(std::string_view text, int64_t line) {
    if (line <= 1) return 0;
    int64_t feeds = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && ++feeds == line - 1) return static_cast<int64_t>(i + 1);
    return static_cast<int64_t>(text.size());
}

int64_t ui_first_difference(std::string_view a, std::string_view b) {
    size_t i = 0;
    while (i < a.size() && i < b.size()) {
        size_t n = std::min<size_t>(svc::utf8Length(static_cast<unsigned char>(a[i])), a.size() - i);
        size_t m = std::min<size_t>(svc::utf8Length(static_cast<unsigned char>(b[i])), b.size() - i);
        if (n != m || a.substr(i, n) != b.substr(i, m)) return static_cast<int64_t>(i);
        i += n;
    }
    return static_cast<int64_t>(std::min(a.size(), b.size()));
}

void ui_code_bindings_apply(AppHost& host) {
    ui_each_window(host, [&](WindowView& v) {
        if (!v.hasTree) return;
        applyLineBindings(v);
        recordOutsideChanges(v);
    });
}

} // namespace ui
