// Table cell formulas: setting a cell's content, evaluating every formula of a table, one formula
// (numbers, cell references, ranges, + - * / ^, SUM COUNT AVERAGE MIN MAX ABS SQRT ROUND PI), and the
// text a cell shows in its data format. Errors are cell texts: "#####" and "#Ref".
//
//     t = annot::setCellContent(t, 0, 2, "=A1*B1"_s);      // cell C1 now shows the product
//     auto [err, v] = annot::evalFormula(t, "=SUM(A1:A3)"_s, {});
//     rt::Str s = annot::formatCellValue(1234567.891, "%lu2%pr2%th44"_s);   // "1,234,567.89"
#pragma once

#include "annot/table.hpp"

namespace zed::annot {

// Formula evaluation work is bounded per top-level evaluation: every reference to a formula cell
// is evaluated again, so chains of doubled references would otherwise take exponential time.
inline constexpr int64_t kFormulaWorkBudget = 200000;

struct FormulaResult {
    rt::Str error; // empty on success
    double value = 0.0;
};
struct CellValue {
    rt::Str error;
    double value = 0.0;
    bool noValue = false;
};

TableData setCellContent(const TableData& table, int64_t row, int64_t column, const rt::Str& text);
TableData recomputeFormulas(const core::Drawing& drawing, const TableData& table);
TableData recomputeFormulas(const TableData& table);
FormulaResult evalFormula(const TableData& table, const rt::Str& formula, const rt::List<int64_t>& evaluating);
CellValue cellValue(const TableData& table, int64_t row, int64_t column, const rt::List<int64_t>& evaluating);
struct CellRef {
    bool ok = false;
    int64_t row = 0;
    int64_t column = 0;
};
CellRef parseCellRef(const rt::Str& name);
rt::Str formatCellValue(double value, const rt::Str& format);
rt::Str cellDisplayText(const core::Drawing& drawing, const TableData& table, int64_t row, int64_t column);
rt::Str cellDisplayTextIn(const core::TableStyle& style, const TableData& table, int64_t row, int64_t column);
rt::Str formulaNumberText(double value);
std::pair<bool, int64_t> formatIntArg(const rt::Str& format, const rt::Str& key);
std::pair<bool, rt::Str> formatBracketArg(const rt::Str& format, const rt::Str& key);
// x written with a fixed number of decimals, nudged away from zero first so that 0.125 shows 0.13.
rt::Str fixedText(double value, int64_t decimals);
// The plain text of MTEXT contents: format codes removed.
rt::Str plainCellText(const rt::Str& contents);

} // namespace zed::annot
