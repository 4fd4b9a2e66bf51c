// Editing rich text editors: edit commands applied to the document with the typing style, copy and
// paste in rich and plain form, and the editor's own undo history of whole-document snapshots, in
// which consecutive typing in one editor forms one step.
#include "ui/input/input_keys.hpp"
#include "ui/text/rich_editor.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <unordered_map>

namespace ui {

namespace {

struct RichHistory {
    std::vector<RichSnapshot> undo;
    std::vector<RichSnapshot> redo;
};

// The UI thread's rich histories and its last rich edit.
struct RichState {
    std::unordered_map<uint64_t, RichHistory> histories;
    bool lastWordRun = false;
    uint64_t lastEditor = 0;
};

RichState& richState() {
    return ui_context_part<RichState>(ContextPart::RichInput);
}

// An access installed by the caller (tests hand-make editors with it) wins over the views' own.
RichDocumentAccess gAccess;

const RichDocumentAccess& access() {
    static const RichDocumentAccess views = ui_rich_editor_access();
    return gAccess.get ? gAccess : views;
}

bool continuation(std::string_view text, size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

uint64_t clampTo(int64_t offset, uint64_t length) {
    return static_cast<uint64_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(length)));
}

} // namespace

void ui_set_rich_document_access(const RichDocumentAccess& access) {
    gAccess = access;
}

std::optional<RichText> ui_rich_document_of(const ViewNode& editor) {
    if (editor.kind != ViewKind::RichTextEditor) return std::nullopt;
    return access().get(editor);
}

void ui_rich_set_document(AppHost& host, uint64_t editor, const RichText& document) {
    ViewNode* n = ui_find_view(host, editor);
    const RichDocumentAccess& a = access();
    if (n && n->kind == ViewKind::RichTextEditor && a.set) {
        // Later events of the same frame see the new document.
        a.set(*n, document);
        Closure change = a.change ? a.change(*n) : Closure();
        if (change) {
            rt::Str json = ui_rich_to_json(document);
            change.call<void>(
                rt_string_from_bytes(json.view().data(), static_cast<int64_t>(json.byteSize())));
        }
    }
    host.view.keyboard.lastEdited = editor;
    host.needsRebuild = true;
}

void ui_rich_commit(AppHost& host, uint64_t editor, const RichText& document, const RichSnapshot& before,
                    bool wordRun) {
    RichState& st = richState();
    RichHistory& h = st.histories[editor];
    if (!(wordRun && st.lastWordRun && st.lastEditor == editor)) h.undo.push_back(before);
    h.redo.clear();
    st.lastWordRun = wordRun;
    st.lastEditor = editor;
    ui_rich_set_document(host, editor, document);
}

void ui_rich_edit_apply(AppHost& host, ViewNode& editor, const EditCommand& command) {
    std::optional<RichText> doc = ui_rich_document_of(editor);
    if (!doc) return;
    WindowView& v = host.view;
    uint64_t key = editor.key;
    const RichText before = *doc;
    uint64_t length = before.text.byteSize();
    uint64_t a = clampTo(v.textFocus.anchor, length), c = clampTo(v.textFocus.caret, length);
    uint64_t lo = std::min(a, c), hi = std::max(a, c);
    RichSnapshot snapshot{before, v.textFocus.anchor, v.textFocus.caret};
    RichStyle style = ui_rich_typing_style(key, before, lo, hi);
    bool wordRun = command.kind == EditKind::Insert && ui_is_identifier_text(command.text.view());
    Clipboard clipboard;
    if ((command.kind == EditKind::Copy || command.kind == EditKind::Cut) && lo < hi) {
        ui_rich_copy(clipboard, before, lo, hi);
        if (command.kind == EditKind::Copy) return;
        RichText next = before;
        ui_rich_replace(next, lo, hi, "", style);
        ui_rich_commit(host, key, next, snapshot, false);
        v.textFocus.anchor = v.textFocus.caret = static_cast<int64_t>(lo);
        return;
    }
    if (command.kind == EditKind::Paste) {
        RichText next = before;
        uint64_t caret = ui_rich_paste(clipboard, key, next, lo, hi);
        if (next == before) return;
        ui_rich_commit(host, key, next, snapshot, false);
        v.textFocus.anchor = v.textFocus.caret = static_cast<int64_t>(caret);
        return;
    }
    TextSelection s = ui_text_selection_of(v);
    std::optional<rt::Str> changed =
        ui_edit_apply(before.text, ui_edit_layout_of(editor, before.text), s, command, clipboard, true);
    if (!changed) {
        ui_text_selection_write(v, s);
        ui_caret_into_view(host);
        return;
    }
    // The changed range: the common prefix and then the common suffix, both on character boundaries.
    std::string_view oldText = before.text.view(), newText = changed->view();
    size_t p = 0, shorter = std::min(oldText.size(), newText.size());
    while (p < shorter && oldText[p] == newText[p])
        ++p;
    while (p > 0 && (continuation(oldText, p) || continuation(newText, p)))
        --p;
    size_t suffix = 0;
    while (suffix < shorter - p &&
           oldText[oldText.size() - 1 - suffix] == newText[newText.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 &&
           (continuation(oldText, oldText.size() - suffix) || continuation(newText, newText.size() - suffix)))
        --suffix;
    RichText next = before;
    ui_rich_replace(next, p, oldText.size() - suffix, newText.substr(p, newText.size() - suffix - p), style);
    ui_rich_commit(host, key, next, snapshot, wordRun);
    ui_text_selection_write(v, s);
}

void ui_rich_undo_redo(AppHost& host, ViewNode& editor, bool redo) {
    std::optional<RichText> doc = ui_rich_document_of(editor);
    if (!doc) return;
    WindowView& v = host.view;
    uint64_t key = editor.key;
    RichSnapshot current{*doc, 0, 0};
    if (v.textFocus.focused && v.textFocus.key == key) {
        current.anchor = v.textFocus.anchor;
        current.caret = v.textFocus.caret;
    } else {
        current.anchor = current.caret = static_cast<int64_t>(doc->text.byteSize());
    }
    RichState& st = richState();
    RichHistory& h = st.histories[key];
    std::vector<RichSnapshot>& from = redo ? h.redo : h.undo;
    std::vector<RichSnapshot>& to = redo ? h.undo : h.redo;
    st.lastWordRun = false;
    if (from.empty()) return;
    RichSnapshot step = std::move(from.back());
    from.pop_back();
    to.push_back(std::move(current));
    ui_rich_set_document(host, key, step.document);
    ui_text_focus_set(host, key, step.anchor, step.caret);
    v.keyboard.granularity = 0;
    v.keyboard.singleLineScroll = 0;
}

void ui_rich_histories_keep_only(const std::unordered_set<uint64_t>& seen) {
    std::erase_if(richState().histories, [&](const auto& entry) { return !seen.count(entry.first); });
    ui_rich_selections_keep_only(seen);
}

size_t ui_rich_history_depth(uint64_t editor, bool redo) {
    const auto& histories = richState().histories;
    auto it = histories.find(editor);
    if (it == histories.end()) return 0;
    return redo ? it->second.redo.size() : it->second.undo.size();
}

} // namespace ui
