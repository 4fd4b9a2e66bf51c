// The rich text editor's host side: its document through the view's binding, formatting of its
// selection, the queue of formatting operations from the application, and the selections and
// style masks the rebuild pass keeps for every editor.
#include "ui/text/rich_editor.hpp"

#include "ui/host/app.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/view/mod.hpp"
#include "ui/host/script.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace ui {

namespace {

struct QueuedFormat {
    uint64_t editorKey = 0;
    RichFormatOp op;
};

// The UI thread's formatting queue and what the rebuild pass remembers of every editor.
struct RichEditorState {
    std::vector<QueuedFormat> queue;
    std::unordered_map<uint64_t, std::pair<int64_t, int64_t>> selections; // by view key
    std::unordered_map<uint64_t, uint8_t> styles;                         // by editor key
};

RichEditorState& editorState() {
    RichEditorState& state = ui_context_part<RichEditorState>(ContextPart::RichEditor);
    ui_register_cache_reset([] {
        editorState() = RichEditorState{};
        ui_rich_clear_pending_typing_style();
    });
    return state;
}

RichText* documentAddress(const ViewNode& editor) {
    const auto* p = editor.kind == ViewKind::RichTextEditor ? editor.as<RichEditorPayload>() : nullptr;
    return p ? static_cast<RichText*>(p->document.address()) : nullptr;
}

bool onBoundary(std::string_view text, uint64_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

uint64_t characterStart(std::string_view text, int64_t offset) {
    uint64_t at = static_cast<uint64_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(text.size())));
    while (at > 0 && !onBoundary(text, at))
        --at;
    return at;
}

} // namespace

std::optional<RichText> ui_rich_editor_document(const ViewNode& editor) {
    const auto* p = editor.kind == ViewKind::RichTextEditor ? editor.as<RichEditorPayload>() : nullptr;
    if (!p) return std::nullopt;
    if (RichText* d = documentAddress(editor)) return *d;
    return RichText{};
}

RichDocumentAccess ui_rich_editor_access() {
    RichDocumentAccess access;
    access.get = &ui_rich_editor_document;
    access.set = [](ViewNode& editor, const RichText& document) {
        if (RichText* d = documentAddress(editor)) *d = document;
    };
    access.change = [](const ViewNode& editor) -> Closure {
        const auto* p = editor.as<RichEditorPayload>();
        return p ? p->change : Closure();
    };
    return access;
}

void ui_rich_format(AppHost& host, uint64_t view, const RichFormatOp& op) {
    ViewNode* node = ui_find_view(host, view);
    if (!node || node->kind != ViewKind::RichTextEditor) return;
    std::optional<RichText> doc = ui_rich_document_of(*node);
    if (!doc) return;
    const auto* p = node->as<RichEditorPayload>();
    double baseSize = p ? p->baseSize : 14;
    WindowView& v = host.view;
    std::string_view text = doc->text.view();
    int64_t anchor = static_cast<int64_t>(text.size()), caret = anchor;
    if (v.textFocus.focused && v.textFocus.key == view) {
        anchor = v.textFocus.anchor;
        caret = v.textFocus.caret;
    } else if (auto remembered = ui_rich_remembered_selection(view)) {
        anchor = remembered->first;
        caret = remembered->second;
    }
    int64_t a = static_cast<int64_t>(characterStart(text, anchor));
    int64_t c = static_cast<int64_t>(characterStart(text, caret));
    const RichText before = *doc;
    RichFormatResult r =
        ui_rich_format_document(view, *doc, static_cast<uint64_t>(a), static_cast<uint64_t>(c), op, baseSize);
    if (r.changed) {
        ui_rich_commit(host, view, *doc, RichSnapshot{before, a, c}, false);
    } else {
        a = c;
    }
    ui_text_focus_set(host, view, a, c);
    v.keyboard.granularity = 0;
    v.keyboard.singleLineScroll = 0;
    v.controlFocus.reset();
    host.needsRebuild = true;
}

void ui_rich_format_queue(uint64_t editorKey, const RichFormatOp& op) {
    editorState().queue.push_back(QueuedFormat{editorKey, op});
}

std::optional<uint64_t> ui_find_rich_editor(const ViewNode& root, uint64_t editorKey) {
    if (root.kind == ViewKind::RichTextEditor)
        if (const auto* p = root.as<RichEditorPayload>(); p && p->editorKey == editorKey) return root.key;
    for (const ViewNode& c : root.children)
        if (std::optional<uint64_t> found = ui_find_rich_editor(c, editorKey)) return found;
    return std::nullopt;
}

void ui_collect_rich_editors(const ViewNode& root, std::vector<RichEditorEntry>& out) {
    if (root.kind == ViewKind::RichTextEditor)
        if (const auto* p = root.as<RichEditorPayload>())
            out.push_back(
                RichEditorEntry{root.key, p->editorKey, ui_rich_document_of(root).value_or(RichText{})});
    for (const ViewNode& c : root.children)
        ui_collect_rich_editors(c, out);
}

void ui_rich_requests_apply(AppHost& host) {
    RichEditorState& st = editorState();
    std::vector<QueuedFormat> queue = std::move(st.queue);
    st.queue.clear();
    if (!queue.empty())
        ui_each_window(host, [&](WindowView& v) {
            if (!v.hasTree) return;
            for (const QueuedFormat& entry : queue)
                if (std::optional<uint64_t> view = ui_find_rich_editor(v.window.tree.root, entry.editorKey))
                    ui_rich_format(host, *view, entry.op);
        });
    ui_each_window(host, [&](WindowView& v) {
        if (!v.hasTree) return;
        std::vector<RichEditorEntry> editors;
        ui_collect_rich_editors(v.window.tree.root, editors);
        for (const RichEditorEntry& e : editors) {
            std::pair<int64_t, int64_t> selection{0, 0};
            if (v.textFocus.focused && v.textFocus.key == e.view) {
                selection = {v.textFocus.anchor, v.textFocus.caret};
                st.selections[e.view] = selection;
            } else if (auto it = st.selections.find(e.view); it != st.selections.end()) {
                selection = it->second;
            }
            std::string_view text = e.document.text.view();
            auto clamp = [&](int64_t o) {
                return static_cast<uint64_t>(std::clamp<int64_t>(o, 0, static_cast<int64_t>(text.size())));
            };
            uint64_t a = clamp(selection.first), c = clamp(selection.second);
            // A selection that splits a character belongs to an older text; it is not read.
            if (!onBoundary(text, a) || !onBoundary(text, c)) continue;
            uint8_t mask = ui_rich_selection_style(e.view, e.document, std::min(a, c), std::max(a, c));
            auto [it, inserted] = st.styles.try_emplace(e.editorKey, mask);
            if (inserted || it->second != mask) {
                it->second = mask;
                host.needsRebuild = true;
            }
        }
    });
}

std::optional<uint8_t> ui_rich_selection_style_of(uint64_t editorKey) {
    const auto& styles = editorState().styles;
    auto it = styles.find(editorKey);
    if (it == styles.end()) return std::nullopt;
    return it->second;
}

std::optional<std::pair<int64_t, int64_t>> ui_rich_remembered_selection(uint64_t view) {
    const auto& selections = editorState().selections;
    auto it = selections.find(view);
    if (it == selections.end()) return std::nullopt;
    return it->second;
}

void ui_rich_selections_keep_only(const std::unordered_set<uint64_t>& seen) {
    std::erase_if(editorState().selections, [&](const auto& entry) { return !seen.count(entry.first); });
}

void ui_rich_editor_input_fill(ScriptInput& table) {
    table.richFormat = [](AppHost& host, std::string_view key) {
        if (key.size() != 1) return false;
        RichFormatOp op;
        switch (std::tolower(static_cast<unsigned char>(key[0]))) {
        case 'b':
            op.kind = RichFormatKind::ToggleBold;
            break;
        case 'i':
            op.kind = RichFormatKind::ToggleItalic;
            break;
        case 'u':
            op.kind = RichFormatKind::ToggleUnderline;
            break;
        default:
            return false;
        }
        if (!host.view.textFocus.focused) return false;
        ui_rich_format(host, host.view.textFocus.key, op);
        return true;
    };
}

} // namespace ui
