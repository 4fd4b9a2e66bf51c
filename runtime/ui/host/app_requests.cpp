// What input handling leaves for the start of the next rebuild pass: an undo or redo request, the end
// of an in-place table cell edit (with its commit), and a replacement frame function. Applying them before the frame function runs lets it
// see the changed state in the same pass.
#include "ui/host/app.hpp"

#include "ui/input/input_keys.hpp"
#include "ui/text/rich_format.hpp"
#include "ui/host/services.hpp"
#include "ui/view/table.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <unordered_map>

namespace ui {

namespace {

// The undo (false) or redo (true) request waiting for the next pass.

const ViewNode* findInWindow(const WindowView& v, uint64_t key) {
    return v.hasTree ? ui_find_node(v.window.tree.root, key) : nullptr;
}

// Ends the cell edit once its editor had the focus and lost it: commits the text (unless Escape
// cancelled it), then edits the next cell (Tab) or gives the table the control focus.
void endCellEdit(AppHost& host) {
    ui_each_window(host, [&](WindowView& v) {
        TableEditState& edit = ui_table_edit_state();
        if (edit.phase == 2 || !v.hasTree) return;
        const ViewNode* table = findInWindow(v, edit.tableId);
        if (!table) return;
        if (edit.phase == 1 && v.textFocus.focused && v.textFocus.key == edit.editorId) {
            edit.hadFocus = true;
            return;
        }
        // An editor that was not built yet, or never had the focus, is left to finish.
        if (!edit.hadFocus) return;
        TableEditState ended = edit;
        edit = TableEditState();
        if (!ended.cancelled) {
            const auto* payload = table->kind == ViewKind::Table ? table->as<TablePayload>() : nullptr;
            const TableModel* model = payload ? payload->model.get() : nullptr;
            if (model && ended.column >= 0 && static_cast<size_t>(ended.column) < model->columns.size()) {
                Closure commit = model->columns[static_cast<size_t>(ended.column)].onEdit;
                if (commit) commit.call<void>(ended.row, rt::Str(ui_table_edit_buffer().view()).release());
            }
        }
        host.needsRebuild = true;
        if (ended.moveOn) {
            // The commit may have rebuilt nothing yet: the next cell's text is read from this tree.
            if (const ViewNode* t = findInWindow(v, ended.tableId))
                ui_table_begin_edit(v.window.tree.root, t->key, ended.nextRow, ended.nextColumn);
            ui_table_select_row(host, ended.tableId,
                                static_cast<uint64_t>(std::max<int64_t>(ended.nextRow, 0)), false, false);
        } else {
            v.controlFocus = ended.tableId;
        }
    });
}

} // namespace

void ui_cell_edit_focus_note(AppHost& host) {
    TableEditState& edit = ui_table_edit_state();
    if (edit.phase != 1 || edit.hadFocus) return;
    ui_each_window(host, [&](WindowView& v) {
        if (v.textFocus.focused && v.textFocus.key == edit.editorId) edit.hadFocus = true;
    });
}

void ui_request_undo_redo(bool redo) {
    ui_context().pendingUndoRedo = redo;
}

void ui_requests_before_build(AppHost& host) {
    if (std::optional<bool> request = ui_context().pendingUndoRedo) {
        ui_context().pendingUndoRedo.reset();
        ui_undo_redo(host, *request);
    }
    endCellEdit(host);
    if (Closure f = ui_take_pending_frame()) {
        host.frame = std::move(f);
        host.needsRebuild = true;
    }
}

} // namespace ui
