// Table editing: a new table from a style, rows and columns inserted and deleted, cells merged and
// split, a selection grown to whole merges, formula references moved with their rows and columns,
// and the table's grips. Each operation returns a new table.
//
//     t = annot::insertTableRow(t, 2, "data"_s, 9.0);    // merges that span row 2 grow; =A3 becomes =A4
//     t = annot::mergeCells(t, 0, 0, 1, 1);              // A1:B2 is one cell
#pragma once

#include "annot/table.hpp"

namespace zed::annot {

struct TableGrip {
    Point2 point;
    rt::Str label;
    bool operator==(const TableGrip&) const = default;
};

struct CellRange {
    int64_t firstRow = 0;
    int64_t firstColumn = 0;
    int64_t lastRow = -1;
    int64_t lastColumn = -1;
    bool operator==(const CellRange&) const = default;
};

TableData newTable(const core::Drawing& drawing, const rt::Str& styleName, double x, double y, int64_t columns,
                   int64_t dataRows, double columnWidth, int64_t dataRowLines, bool withTitle, bool withHeader);
TableData insertTableRow(const TableData& table, int64_t index, const rt::Str& rowType, double height);
TableData deleteTableRow(const TableData& table, int64_t index);
TableData insertTableColumn(const TableData& table, int64_t index, double width);
TableData deleteTableColumn(const TableData& table, int64_t index);
TableData mergeCells(const TableData& table, int64_t row1, int64_t column1, int64_t row2, int64_t column2);
TableData unmergeCells(const TableData& table, int64_t row, int64_t column);
CellRange growRangeToMerges(const TableData& table, int64_t row1, int64_t column1, int64_t row2, int64_t column2);
TableData shiftFormulaRefs(const TableData& table, bool byRows, int64_t index, int64_t delta);
rt::List<TableGrip> tableGrips(const TableData& table, bool flowUp);
// The table with grip `index` of tableGrips (flow read from the table's own flags) dragged to p:
// 0 moves it, 1 to 3 scale its columns and rows, 4 + j sets the width of column j.
TableData stretchTableGrip(const TableData& table, int64_t index, Point2 p);

} // namespace zed::annot
