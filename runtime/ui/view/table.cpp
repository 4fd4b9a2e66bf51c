// Tables: collecting the columns, building the visible rows with their cells, selection marks and
// the in-place cell editor.
#include "ui/view/table.hpp"

#include "ui/view/builder_internal.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using namespace ui;

namespace ui {

namespace {

struct TablePending {
    std::vector<TableColumn> columns;
    std::vector<Closure> cells;
};

} // namespace

// The tables of the thread's context (ui/view/context.hpp).
struct TableThreadState {
    std::vector<TablePending> pending;
    TableEditState edit;
    rt::Str editBuffer;
};

namespace {

TableThreadState& state() {
    if (!ui_context().tables) ui_context().tables = new TableThreadState();
    return *ui_context().tables;
}

const ViewNode* findRow(const ViewNode& node, uint64_t tableId, int64_t row) {
    if (node.kind == ViewKind::TableRow) {
        const auto* p = node.as<TableRowPayload>();
        if (p && p->tableId == tableId && p->row == row) return &node;
    }
    for (const ViewNode& c : node.children)
        if (const ViewNode* f = findRow(c, tableId, row)) return f;
    return nullptr;
}

} // namespace

void resetTableState() {
    delete ui_context().tables;
    ui_context().tables = nullptr;
}

TableEditState& ui_table_edit_state() {
    return state().edit;
}
rt::Str& ui_table_edit_buffer() {
    return state().editBuffer;
}

std::optional<rt::Str> ui_first_text(const ViewNode& node) {
    if (node.kind == ViewKind::Text)
        if (const auto* t = node.as<TextPayload>()) return t->text;
    for (const ViewNode& c : node.children)
        if (std::optional<rt::Str> t = ui_first_text(c)) return t;
    return std::nullopt;
}

bool ui_table_begin_edit(const ViewNode& root, uint64_t tableId, int64_t row, int64_t column) {
    rt::Str text;
    if (const ViewNode* r = findRow(root, tableId, row))
        if (column >= 0 && static_cast<size_t>(column) < r->children.size())
            if (std::optional<rt::Str> t = ui_first_text(r->children[static_cast<size_t>(column)])) text = *t;
    TableThreadState& s = state();
    s.editBuffer = text;
    s.edit = TableEditState{};
    s.edit.phase = 0;
    s.edit.tableId = tableId;
    s.edit.row = row;
    s.edit.column = column;
    return true;
}

} // namespace ui

namespace ui {

namespace {

// The rows a tree shows: its top-level rows and, under every expanded row, its children, in display
// order. A walk stops at this many rows, so a model that claims endless children cannot hang a frame.
constexpr size_t kTreeRowLimit = 1000000;

std::vector<TreeRow> treeRows(int64_t rootCount, const Closure& childCount,
                              const std::set<std::vector<uint64_t>>& expanded) {
    auto countOf = [&](const std::vector<uint64_t>& path) -> int64_t {
        if (!childCount) return 0;
        return std::max<int64_t>(childCount.call<int64_t>(path.data(), static_cast<int64_t>(path.size())), 0);
    };
    std::vector<TreeRow> rows;
    // Depth-first without recursion: each frame of the stack is a parent path and its next child.
    struct Level {
        std::vector<uint64_t> parent;
        uint64_t next;
        uint64_t count;
    };
    std::vector<Level> stack{{{}, 0, static_cast<uint64_t>(std::max<int64_t>(rootCount, 0))}};
    while (!stack.empty() && rows.size() < kTreeRowLimit) {
        Level& top = stack.back();
        if (top.next >= top.count) {
            stack.pop_back();
            continue;
        }
        std::vector<uint64_t> path = top.parent;
        path.push_back(top.next++);
        int64_t children = countOf(path);
        rows.push_back(TreeRow{path, children > 0});
        if (children > 0 && expanded.count(path))
            stack.push_back(Level{path, 0, static_cast<uint64_t>(children)});
    }
    return rows;
}

// Opens the Table node and its scrolling body and builds the rows in the lazy stack's range. For a
// tree, `rows` gives each row's path and the cells are called with the path instead of the index.
void buildTable(std::shared_ptr<TableModel> model, TablePending& pending, const Closure& childCount,
                int64_t rootCount) {
    // A table's selection holds row indexes; a tree's holds the path of its selected row.
    std::unordered_set<int64_t> selected;
    std::vector<uint64_t> selectedPath;
    bool hasSelection = false;
    if (const auto* rows = static_cast<const rt::List<int64_t>*>(model->selection.address())) {
        hasSelection = rows->size() > 0;
        for (int64_t r : *rows) {
            selected.insert(r);
            selectedPath.push_back(static_cast<uint64_t>(r));
        }
    }

    std::vector<uint8_t> alignments;
    for (const TableColumn& c : pending.columns)
        alignments.push_back(c.alignment);
    model->columns = std::move(pending.columns);
    if (!ui_building()) return;

    bool tree = model->tree;
    ViewNode* table = ui_open_container(ViewKind::Table, TablePayload{model});
    uint64_t tableId = table->key;
    std::vector<TreeRow> treeRowList;
    const std::set<std::vector<uint64_t>>* expanded = nullptr;
    if (tree) {
        expanded = &ui_tree_expanded_paths()[tableId];
        treeRowList = treeRows(rootCount, childCount, *expanded);
        model->rowCount = static_cast<int64_t>(treeRowList.size());
    }
    int64_t count = model->rowCount;
    double height = model->rowHeight;
    ui_stack_begin(3, 0, 0);
    LazyStackPayload lazy;
    lazy.count = count;
    lazy.extent = height;
    ViewNode* stack = ui_open_container(ViewKind::LazyStack, lazy);
    int64_t first = 0, last = 0;
    if (auto range = ui_visible_range(stack->key)) {
        last = std::min(range->second, count);
        first = std::min(range->first, last);
        first = std::max<int64_t>(first, 0);
    }
    stack->as<LazyStackPayload>()->first = first;

    TableEditState& edit = state().edit;
    for (int64_t r = first; r < last; ++r) {
        ui_id(static_cast<uint64_t>(r));
        TableRowPayload rowPayload{tableId, r, false, tree, 0};
        const TreeRow* treeRow = tree ? &treeRowList[static_cast<size_t>(r)] : nullptr;
        if (treeRow) {
            rowPayload.depth = static_cast<int64_t>(treeRow->path.size()) - 1;
            rowPayload.path = treeRow->path;
            rowPayload.hasChildren = treeRow->hasChildren;
            rowPayload.expanded = treeRow->hasChildren && expanded->count(treeRow->path) > 0;
        }
        ui_open_container(ViewKind::TableRow, std::move(rowPayload));
        for (size_t j = 0; j < pending.cells.size(); ++j) {
            ui_id(static_cast<uint64_t>(j));
            ui_open_container(ViewKind::VStack, StackPayload{0, alignments[j]});
            if (edit.phase != 2 && edit.tableId == tableId && edit.row == r &&
                edit.column == static_cast<int64_t>(j)) {
                rt::Fn<void*()> buffer = []() -> void* { return &ui_table_edit_buffer(); };
                FieldPayload field;
                field.binding =
                    Closure::adopt(reinterpret_cast<UiInvoke>(rt::Fn<void*()>::invoker()), buffer.release());
                ViewNode* editor = ui_add_leaf(ViewKind::TextField, std::move(field));
                ui_frame(0, 0, 1, std::max(height - 2, 8.0), 0, 0, 1, INFINITY, 0, 0, 0, 0, 0, 0);
                ui_autofocus();
                edit.phase = 1;
                edit.editorId = editor ? editor->key : 0;
            } else if (treeRow) {
                pending.cells[j].call<void>(treeRow->path.data(), static_cast<int64_t>(treeRow->path.size()));
            } else {
                pending.cells[j].call<void>(r);
            }
            ui_close_container();
            if (ViewNode* cell = ui_last_view()) {
                cell->maxWidth = INFINITY;
                cell->maxHeight = INFINITY;
                cell->frameAlignment = alignments[j] == 0 ? 0 : alignments[j] == 1 ? 1 : 2;
                cell->clipsContent = true;
            }
        }
        ui_close_container();
        if (ViewNode* row = ui_last_view())
            row->as<TableRowPayload>()->selected =
                treeRow ? hasSelection && treeRow->path == selectedPath : selected.count(r) > 0;
    }
    ui_close_container(); // LazyVStack
    ui_close_container(); // Scroll
    ui_close_container(); // Table
    // The host's tree keys walk these rows until the next frame builds the tree again.
    if (tree) ui_tree_visible_rows()[tableId] = std::move(treeRowList);
}

} // namespace

} // namespace ui

extern "C" {

void ui_table_begin(void) {
    state().pending.emplace_back();
}

void ui_table_column(const rt::StringObject* title, uint8_t hasWidth, double width, int32_t alignment,
                     UiInvoke onEditInvoke, rt::RecordObject* onEdit, UiInvoke cellInvoke,
                     rt::RecordObject* cell) {
    Closure edit = Closure::adopt(onEditInvoke, onEdit);
    Closure cellClosure = Closure::adopt(cellInvoke, cell);
    if (!ui_context().tables || ui_context().tables->pending.empty()) return;
    TableColumn column;
    column.hasWidth = hasWidth != 0 && std::isfinite(width);
    column.width = std::isnan(width) ? width : std::max(width, 24.0);
    column.onEdit = std::move(edit);
    column.title = detail::borrowText(title);
    column.alignment = alignment == 1 || alignment == 2 ? static_cast<uint8_t>(alignment) : 0;
    ui_context().tables->pending.back().columns.push_back(std::move(column));
    ui_context().tables->pending.back().cells.push_back(std::move(cellClosure));
}

void ui_table(int64_t rowCount, double rowHeight, UiInvoke selectionInvoke, rt::RecordObject* selection,
              UiInvoke sortColumnInvoke, rt::RecordObject* sortColumn, UiInvoke sortAscendingInvoke,
              rt::RecordObject* sortAscending, UiInvoke onSortInvoke, rt::RecordObject* onSort,
              uint8_t multipleSelection, UiInvoke onActivateInvoke, rt::RecordObject* onActivate) {
    auto model = std::make_shared<TableModel>();
    model->selection = Closure::adopt(selectionInvoke, selection);
    Closure sortCol = Closure::adopt(sortColumnInvoke, sortColumn);
    Closure sortAsc = Closure::adopt(sortAscendingInvoke, sortAscending);
    model->onSort = Closure::adopt(onSortInvoke, onSort);
    model->onActivate = Closure::adopt(onActivateInvoke, onActivate);
    if (!ui_context().tables || ui_context().tables->pending.empty()) return;
    TablePending pending = std::move(ui_context().tables->pending.back());
    ui_context().tables->pending.pop_back();

    if (sortCol && sortAsc) model->sort = TableSortBindings{std::move(sortCol), std::move(sortAsc)};
    model->rowCount = std::max<int64_t>(rowCount, 0);
    model->rowHeight = std::isfinite(rowHeight) && rowHeight >= 8 ? rowHeight : 24;
    model->multipleSelection = multipleSelection != 0;
    buildTable(std::move(model), pending, Closure(), 0);
}

void ui_tree(int64_t rootCount, double rowHeight, UiInvoke childCountInvoke, rt::RecordObject* childCount,
             UiInvoke selectionInvoke, rt::RecordObject* selection, UiInvoke onActivateInvoke,
             rt::RecordObject* onActivate) {
    auto model = std::make_shared<TableModel>();
    Closure children = Closure::adopt(childCountInvoke, childCount);
    model->selection = Closure::adopt(selectionInvoke, selection);
    model->onActivate = Closure::adopt(onActivateInvoke, onActivate);
    if (!ui_context().tables || ui_context().tables->pending.empty()) return;
    TablePending pending = std::move(ui_context().tables->pending.back());
    ui_context().tables->pending.pop_back();
    model->tree = true;
    model->rowHeight = std::isfinite(rowHeight) && rowHeight >= 8 ? rowHeight : 24;
    buildTable(std::move(model), pending, children, rootCount);
}

} // extern "C"
