// The rich text editor as the host sees it: the document behind a RichTextEditor view, formatting
// its selection (Command+B/I/U and the application's queued operations), and the selections and
// selection styles remembered for every editor between frames.
//
//     ui::ui_rich_format_queue(7, {ui::RichFormatKind::ToggleBold});  // editor key 7
//     // the next rebuild pass applies it to the editor's selection and records an undo step;
//     std::optional<uint8_t> mask = ui::ui_rich_selection_style_of(7);  // bit 0 bold, 1 italic, ...
#pragma once

#include "ui/view/node.hpp"
#include "ui/text/rich_format.hpp"

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ui {

struct AppHost;
struct ScriptInput;
struct RichDocumentAccess;

// The document a RichTextEditor view shows (read through its binding), none for another view.
std::optional<RichText> ui_rich_editor_document(const ViewNode& editor);
// The document access of real editor views: through the view's binding and change closure.
RichDocumentAccess ui_rich_editor_access();

// Applies one operation to the selection of the RichTextEditor with this view key in the active
// window; anything else is ignored.
void ui_rich_format(AppHost& host, uint64_t view, const RichFormatOp& op);
// Queues an operation for the editor with this editor key; the rebuild pass applies it.
void ui_rich_format_queue(uint64_t editorKey, const RichFormatOp& op);

// The first RichTextEditor with this editor key in the tree (pre-order), as its view key.
std::optional<uint64_t> ui_find_rich_editor(const ViewNode& root, uint64_t editorKey);
struct RichEditorEntry {
    uint64_t view = 0;
    uint64_t editorKey = 0;
    RichText document;
};
void ui_collect_rich_editors(const ViewNode& root, std::vector<RichEditorEntry>& out);

// The rebuild pass's rich steps: queued formatting operations, then the selection styles.
void ui_rich_requests_apply(AppHost& host);
// The style mask of the editor's selection as of the last rebuild pass.
std::optional<uint8_t> ui_rich_selection_style_of(uint64_t editorKey);
// The selection last remembered for an editor view (anchor, caret).
std::optional<std::pair<int64_t, int64_t>> ui_rich_remembered_selection(uint64_t view);

// Drops the remembered selections of editors that are in no window any more.
void ui_rich_selections_keep_only(const std::unordered_set<uint64_t>& seen);

// Fills the rich formatting key of the input table.
void ui_rich_editor_input_fill(ScriptInput& table);

} // namespace ui
