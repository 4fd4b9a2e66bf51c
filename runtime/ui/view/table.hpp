// Tables: the application describes the columns of a table and their cell closures, and the
// runtime builds only the rows that are on screen, marks the selected ones and puts an editor into
// a cell being edited. The host handles clicks, keys and the end of editing through the closures
// kept in the table's model.
//
//     ui_table_begin();
//     ui_table_column(title, hasWidth, width, alignment, onEdit..., cell...);   // one per column
//     ui_table(rowCount, rowHeight, selection..., sortColumn..., sortAscending..., onSort...,
//              multipleSelection, onActivate...);
#pragma once

#include "rt/rt.hpp"
#include "ui/view/node.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace ui {

struct TableColumn {
    bool hasWidth = false;
    double width = 0;
    Closure onEdit; // called with (row, new text) when an edited cell of this column is committed
    rt::Str title;
    uint8_t alignment = 0; // 0 leading, 1 centre, 2 trailing
};

struct TableSortBindings {
    Closure sortColumn;    // the address of an int64_t
    Closure sortAscending; // the address of a bool
};

// The description of a table, shared by the Table node and whoever reads it later.
struct TableModel {
    Closure selection; // the address of an rt::List<int64_t> of selected rows
    std::optional<TableSortBindings> sort;
    Closure onSort;
    Closure onActivate; // called with the row index
    bool tree = false;  // the tree marker: shown as a Tree
    std::vector<TableColumn> columns;
    int64_t rowCount = 0;
    double rowHeight = 24;
    bool multipleSelection = false;
};

// In-place editing of one cell, shared with the host.
struct TableEditState {
    uint8_t phase = 2; // 0 requested, 1 editor built, 2 idle
    uint64_t editorId = 0;
    bool moveOn = false;
    int64_t nextRow = 0;
    int64_t nextColumn = 0;
    uint64_t tableId = 0;
    int64_t row = 0;
    int64_t column = 0;
    bool hadFocus = false;
    bool cancelled = false;
};

TableEditState& ui_table_edit_state();
// The text the cell editor is bound to.
rt::Str& ui_table_edit_buffer();

// Starts editing one cell of a table in the given tree (the host's current tree); the next frame
// builds the editor. Returns whether the host should build a new frame (always true).
bool ui_table_begin_edit(const ViewNode& root, uint64_t tableId, int64_t row, int64_t column);

// The text of the first Text view in a subtree, depth first, or nothing.
std::optional<rt::Str> ui_first_text(const ViewNode& node);

} // namespace ui

extern "C" {
void ui_table_begin(void);
void ui_table_column(const rt::StringObject* title, uint8_t hasWidth, double width, int32_t alignment,
                     ui::UiInvoke onEditInvoke, rt::RecordObject* onEdit, ui::UiInvoke cellInvoke,
                     rt::RecordObject* cell);
void ui_table(int64_t rowCount, double rowHeight, ui::UiInvoke selectionInvoke, rt::RecordObject* selection,
              ui::UiInvoke sortColumnInvoke, rt::RecordObject* sortColumn, ui::UiInvoke sortAscendingInvoke,
              rt::RecordObject* sortAscending, ui::UiInvoke onSortInvoke, rt::RecordObject* onSort,
              uint8_t multipleSelection, ui::UiInvoke onActivateInvoke, rt::RecordObject* onActivate);
// A tree over the columns collected since ui_table_begin: `rootCount` top-level rows; the child-count
// closure takes a row's path (const uint64_t* indexes, int64_t length) and returns how many children
// it has; the cell closures and the activation closure take the same path. The selection binding
// holds the path of the selected row (an rt::List<int64_t>), empty for none.
void ui_tree(int64_t rootCount, double rowHeight, ui::UiInvoke childCountInvoke, rt::RecordObject* childCount,
             ui::UiInvoke selectionInvoke, rt::RecordObject* selection, ui::UiInvoke onActivateInvoke,
             rt::RecordObject* onActivate);
}
