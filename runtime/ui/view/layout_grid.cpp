// Layout of grids (columns shared by all rows) and of tables and trees (a header row, column widths
// the user can resize, and rows that read the widths from the layout context).
#include "ui/view/layout_internal.hpp"
#include "ui/view/table.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

using namespace lay;

GridCellsResult ui_grid_cells(const ViewNode& grid) {
    GridCellsResult result;
    for (size_t i = 0; i < grid.children.size(); ++i) {
        const ViewNode& child = grid.children[i];
        GridRowCells row;
        if (child.kind == ViewKind::GridRow) {
            size_t column = 0;
            for (size_t j = 0; j < child.children.size(); ++j) {
                const ViewNode& cell = child.children[j];
                if (isMenuKind(cell.kind) || cell.hidden) continue;
                row.cells.push_back({j, column++, 1});
            }
            result.columns = std::max(result.columns, row.cells.size());
        } else {
            row.fullWidth = true;
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

std::vector<double> ui_grid_column_widths(const GridColumns& columns, double spacing, double width) {
    std::vector<double> widths = columns.natural;
    size_t stretching = 0;
    double fixedSum = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (columns.stretch[i])
            ++stretching;
        else
            fixedSum += widths[i];
    }
    if (std::isfinite(width) && stretching > 0) {
        double gaps = spacing * static_cast<double>(widths.size() > 0 ? widths.size() - 1 : 0);
        double share = std::max((width - gaps - fixedSum) / static_cast<double>(stretching), 0.0);
        for (size_t i = 0; i < widths.size(); ++i)
            if (columns.stretch[i]) widths[i] = std::max(widths[i], share);
    }
    return widths;
}

std::vector<double> ui_table_column_widths(const std::vector<TableColumn>& columns, uint64_t tableId,
                                           double available, const WindowMaps* maps) {
    const std::vector<std::optional<double>>* resized = nullptr;
    if (maps) {
        auto it = maps->columnWidths.find(tableId);
        if (it != maps->columnWidths.end()) resized = &it->second;
    }
    std::vector<double> widths(columns.size(), 0);
    std::vector<bool> flexible(columns.size(), false);
    double known = 0;
    size_t flexCount = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        std::optional<double> w;
        if (resized && i < resized->size() && (*resized)[i] && std::isfinite(*(*resized)[i]))
            w = *(*resized)[i];
        else if (columns[i].hasWidth)
            w = columns[i].width;
        if (w) {
            widths[i] = std::max(*w, 24.0);
            known += widths[i];
        } else {
            flexible[i] = true;
            ++flexCount;
        }
    }
    if (flexCount > 0) {
        double share = std::max((available - known) / static_cast<double>(flexCount), 80.0);
        if (std::isnan(share)) share = 80;
        for (size_t i = 0; i < columns.size(); ++i)
            if (flexible[i]) widths[i] = share;
    }
    return widths;
}

namespace lay {

namespace {

double columnsTotal(const std::vector<double>& widths, double spacing) {
    double total = 0;
    for (double w : widths)
        total += w;
    if (widths.size() > 1) total += spacing * static_cast<double>(widths.size() - 1);
    return total;
}

// Measures every row at the final column widths; returns the row heights.
std::vector<double> rowHeights(LayoutContext& ctx, ViewNode& grid, const GridCellsResult& cells,
                               const std::vector<double>& widths, double gridWidth) {
    std::vector<double> heights(grid.children.size(), 0);
    for (size_t i = 0; i < grid.children.size(); ++i) {
        ViewNode& child = grid.children[i];
        if (child.hidden) continue;
        if (cells.rows[i].fullWidth) {
            heights[i] = measureChild(ctx, child, gridWidth, kInf, grid).height;
            continue;
        }
        double h = 0;
        for (const GridCell& cell : cells.rows[i].cells)
            h = maxOf(
                h, ui_layout_measure(ctx, child.children[cell.child], widths[cell.column], kInf, child.style)
                       .height);
        heights[i] = h;
        child.layout.measuredWidth = gridWidth;
        child.layout.measuredHeight = h;
        child.layout.contentWidth = gridWidth;
        child.layout.contentHeight = h;
        child.layout.measurePass = 0; // no longer what measuring the row proposed
    }
    return heights;
}

void gridAlignment(int code, int& horizontal, int& vertical) {
    if (code <= 2) {
        horizontal = code;
        vertical = 1;
    } else if (code == 3 || code == 4) {
        horizontal = 1;
        vertical = code == 3 ? 0 : 2;
    } else if (code == 5 || code == 6) {
        horizontal = code == 5 ? 0 : 2;
        vertical = 0;
    } else if (code == 7 || code == 8) {
        horizontal = code == 7 ? 0 : 2;
        vertical = 2;
    } else {
        horizontal = vertical = 1;
    }
}

} // namespace

Size measureGrid(LayoutContext& ctx, ViewNode& node, double iw, double) {
    const auto* p = node.as<GridPayload>();
    double hs = p ? p->hSpacing : 8, vs = p ? p->vSpacing : 8;
    GridCellsResult cells = ui_grid_cells(node);
    auto record = Ref<GridColumns>::make();
    record->natural.assign(cells.columns, 0);
    record->stretch.assign(cells.columns, 0);
    double g = 0;
    size_t visibleRows = 0;
    for (size_t i = 0; i < node.children.size(); ++i) {
        ViewNode& child = node.children[i];
        if (child.hidden) continue;
        ++visibleRows;
        if (cells.rows[i].fullWidth) {
            Size s = measureChild(ctx, child, iw, kInf, node);
            if (!ui_layout_fills_axis(child, 0, 1)) g = maxOf(g, s.width);
            continue;
        }
        child.style = ui_resolve_style(child, node.style);
        for (const GridCell& cell : cells.rows[i].cells) {
            ViewNode& c = child.children[cell.child];
            if (ui_layout_fills_axis(c, 0, 0)) {
                record->stretch[cell.column] = 1;
            } else {
                Size s = ui_layout_measure(ctx, c, iw, kInf, child.style);
                record->natural[cell.column] = maxOf(record->natural[cell.column], s.width);
            }
        }
    }
    std::vector<double> widths = ui_grid_column_widths(*record, hs, iw);
    bool anyStretch =
        std::any_of(record->stretch.begin(), record->stretch.end(), [](uint8_t s) { return s != 0; });
    double width = maxOf(columnsTotal(widths, hs), g);
    if (anyStretch && finite(iw)) width = maxOf(width, iw);
    node.layout.gridColumns = record;
    std::vector<double> heights = rowHeights(ctx, node, cells, widths, width);
    double height = 0;
    for (double h : heights)
        height += h;
    if (visibleRows > 1) height += vs * static_cast<double>(visibleRows - 1);
    return {width, height};
}

void placeGrid(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    const auto* p = node.as<GridPayload>();
    double hs = p ? p->hSpacing : 8, vs = p ? p->vSpacing : 8;
    GridCellsResult cells = ui_grid_cells(node);
    GridColumns empty;
    const GridColumns& record = node.layout.gridColumns ? *node.layout.gridColumns : empty;
    std::vector<double> widths = ui_grid_column_widths(record, hs, inner.width);
    widths.resize(cells.columns, 0);
    std::vector<double> heights = rowHeights(ctx, node, cells, widths, inner.width);
    std::vector<double> columnX(widths.size(), inner.x);
    for (size_t i = 1; i < widths.size(); ++i)
        columnX[i] = columnX[i - 1] + widths[i - 1] + hs;
    int ha = 1, va = 1;
    gridAlignment(p ? p->alignment : 1, ha, va);
    double total = columnsTotal(widths, hs);
    double y = inner.y;
    for (size_t i = 0; i < node.children.size(); ++i) {
        ViewNode& child = node.children[i];
        if (child.hidden) continue;
        double L = heights[i];
        if (cells.rows[i].fullWidth) {
            placeChild(ctx, child, inner.x, y, inner.width, L);
        } else {
            Rect r{inner.x, y, std::max(total, inner.width), L};
            child.layout.frame = r;
            child.layout.content = r;
            for (const GridCell& cell : cells.rows[i].cells) {
                ViewNode& c = child.children[cell.child];
                double S = widths[cell.column];
                double w = ui_layout_fills_axis(c, 0, 0) ? S : std::min(c.layout.measuredWidth, S);
                double h = ui_layout_fills_axis(c, 1, 0) ? L : std::min(c.layout.measuredHeight, L);
                placeChild(ctx, c, columnX[cell.column] + ha * (S - w) * 0.5, y + va * (L - h) * 0.5, w, h);
            }
        }
        y += L + vs;
    }
}

// ---- tables ----

namespace {

const TableModel* modelOf(const ViewNode& node) {
    const auto* p = node.as<TablePayload>();
    return p ? p->model.get() : nullptr;
}

double headerHeight(const TableModel* model) {
    return model && model->tree ? 0 : 26;
}

} // namespace

Size measureTable(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    const TableModel* model = modelOf(node);
    double header = headerHeight(model);
    double w = finite(iw) ? iw : 480;
    double rows = model ? static_cast<double>(model->rowCount) * model->rowHeight : 0;
    double h = finite(ih) ? ih : std::min(rows + header, 320.0);
    ViewTextStyle titleStyle = node.style;
    titleStyle.size = std::max(node.style.size - 1, 9.0);
    titleStyle.weight = 600;
    node.layout.header.clear();
    if (model) {
        for (const TableColumn& column : model->columns) {
            HeaderCell cell;
            cell.title = ui_layout_label(*ctx.text, column.title.view(), titleStyle, false, 0);
            node.layout.header.push_back(std::move(cell));
        }
        ctx.columnWidths.push_back(ui_table_column_widths(model->columns, node.key, w, ctx.maps));
    } else {
        ctx.columnWidths.emplace_back();
    }
    eachChild(node, [&](ViewNode& c) { measureChild(ctx, c, w, std::max(h - header, 0.0), node); });
    ctx.columnWidths.pop_back();
    return {w, h};
}

void placeTable(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    const TableModel* model = modelOf(node);
    double header = headerHeight(model);
    std::vector<double> widths;
    if (model) widths = ui_table_column_widths(model->columns, node.key, inner.width, ctx.maps);
    double x = inner.x;
    for (size_t i = 0; i < widths.size() && i < node.layout.header.size(); ++i) {
        node.layout.header[i].rect = Rect{x, inner.y, widths[i], header};
        x += widths[i];
    }
    ctx.columnWidths.push_back(widths);
    eachChild(node, [&](ViewNode& c) {
        placeChild(ctx, c, inner.x + 1, inner.y + header, std::max(inner.width - 2, 0.0),
                   std::max(inner.height - header - 1, 0.0));
    });
    ctx.columnWidths.pop_back();
}

namespace {

double rowIndent(const ViewNode& row) {
    const auto* p = row.as<TableRowPayload>();
    return p && p->tree ? static_cast<double>(p->depth + 1) * 16 : 0;
}

} // namespace

Size measureTableRow(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    const std::vector<double>* widths = ctx.columnWidths.empty() ? nullptr : &ctx.columnWidths.back();
    double indent = rowIndent(node);
    auto widthOf = [&](size_t i) { return widths && i < widths->size() ? (*widths)[i] : iw; };
    size_t i = 0;
    eachChild(node, [&](ViewNode& c) {
        double w = i == 0 ? std::max(widthOf(0) - 12 - indent, 0.0) : std::max(widthOf(i) - 12, 0.0);
        measureChild(ctx, c, w, ih, node);
        ++i;
    });
    double sum = 0;
    if (widths)
        for (double w : *widths)
            sum += w;
    return {finite(iw) ? iw : sum, ih};
}

void placeTableRow(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    const std::vector<double>* widths = ctx.columnWidths.empty() ? nullptr : &ctx.columnWidths.back();
    double indent = rowIndent(node);
    auto widthOf = [&](size_t i) { return widths && i < widths->size() ? (*widths)[i] : inner.width; };
    double x = inner.x;
    size_t i = 0;
    eachChild(node, [&](ViewNode& c) {
        double wi = widthOf(i);
        if (i == 0)
            placeChild(ctx, c, x + 6 + indent, inner.y, std::max(wi - 12 - indent, 0.0), inner.height);
        else
            placeChild(ctx, c, x + 6, inner.y, std::max(wi - 12, 0.0), inner.height);
        x += wi;
        ++i;
    });
}

} // namespace lay
} // namespace ui
