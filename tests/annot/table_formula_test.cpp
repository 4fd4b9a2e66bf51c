#include "annot/table_formula.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zed;
using namespace rt::literals;

namespace {

// A grid of plain text cells, row by row.
annot::TableData grid(int64_t rows, int64_t cols, std::initializer_list<const char*> texts = {}) {
    annot::TableData t;
    for (int64_t r = 0; r < rows; ++r) t.rowHeights.push(10.0);
    for (int64_t c = 0; c < cols; ++c) t.colWidths.push(20.0);
    for (int64_t i = 0; i < rows * cols; ++i) t.cells.push(annot::defaultTableCell());
    int64_t i = 0;
    for (const char* s : texts) {
        rt::Str text(s);
        if (text.hasPrefix("="_s)) t.cells.update(i, [&](annot::TableCell& c) { c.formula = text; });
        else t.cells.update(i, [&](annot::TableCell& c) { c.text = text; });
        ++i;
    }
    return t;
}

rt::Str shown(const annot::TableData& t, const char* formula) {
    annot::FormulaResult r = annot::evalFormula(t, rt::Str(formula), {});
    return r.error.empty() ? annot::formatCellValue(r.value, rt::Str()) : r.error;
}

} // namespace

TEST(TableFormula, ArithmeticAndErrors) {
    annot::TableData t = grid(3, 3, {"1", "2", "", "", "", "", "n/a", "", ""});
    struct Case {
        const char* formula;
        const char* expected;
    } cases[] = {
        {"=1+2*3", "7"},      {"=(1+2)*3", "9"},     {"=2^3^2", "512"},     {"=-2^2", "-4"},
        {"=2^-1", "0.5"},     {"= 1 + 2", "3"},      {"=", "#####"},        {"=1+", "#####"},
        {"=(1", "#####"},     {"=1 2", "#####"},     {"=1/0", "#####"},     {"=1/1e-301", "#####"},
        {"=a1+b1", "3"},      {"=A0", "#####"},      {"=AAAAA1", "#####"},  {"=1A", "#####"},
        {"=D1", "#Ref"},      {"=A4", "#Ref"},       {"=REF+1", "#Ref"},    {"=AVG()", "#####"},
        {"=MIN()", "0"},      {"=SQRT(-1)", "#####"}, {"=ABS(1,2)", "#####"}, {"=ROUND(2.5)", "3"},
        {"=ROUND(-2.5)", "-3"}, {"=ROUND(1.2345,2)", "1.23"}, {"=PI", "3.141593"}, {"=FOO(1)", "#####"},
        {"=SUM(A1:A3)", "1"}, {"=SUM(A1:B1)", "3"},  {"=COUNT(A1:C1)", "2"}, {"=AVERAGE(A1:B1)", "1.5"},
        {"=MAX(A1:B1,7)", "7"}, {"=SUM(A1:D1)", "#Ref"}, {"=1$", "#####"},  {"=A3", "#####"},
        {"=B2", "0"},          {"=1e3+1", "1001"},     {"=familyRFFFFFFFFF", "#####"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(t, c.formula).str(), c.expected) << c.formula;
}

TEST(TableFormula, RangesReadBackwardsAndFailingFormulaCells) {
    annot::TableData t = grid(2, 2, {"1", "2", "3", "4"});
    EXPECT_EQ(shown(t, "=SUM(B2:A1)"), "10"_s);
    annot::TableData f = grid(3, 1, {"1", "", "=1/0"});
    EXPECT_EQ(shown(f, "=SUM(A1:A3)"), "#####"_s);
}

TEST(TableFormula, CyclesGiveTheErrorText) {
    annot::TableData t = grid(1, 3, {"=B1", "=A1", "=C1"});
    t = annot::recomputeFormulas(t);
    EXPECT_EQ(t.cells[0].text, "#####"_s);
    EXPECT_EQ(t.cells[1].text, "#####"_s);
    EXPECT_EQ(t.cells[2].text, "#####"_s); // refers to its own cell
    // The formulas stay; only the shown results change.
    EXPECT_EQ(t.cells[0].formula, "=B1"_s);
}

TEST(TableFormula, SetCellContentRecomputesAndUsesTheMaster) {
    annot::TableData t = grid(2, 2, {"2", "3"});
    t = annot::setCellContent(t, 1, 0, "  =A1*B1 "_s);
    EXPECT_EQ(t.cells[2].formula, "=A1*B1"_s);
    EXPECT_EQ(t.cells[2].text, "6"_s);
    t = annot::setCellContent(t, 0, 0, " 5 "_s);
    EXPECT_EQ(t.cells[0].text, " 5 "_s); // plain text is kept as typed
    EXPECT_EQ(t.cells[2].text, "15"_s);
    // Outside the table: unchanged.
    EXPECT_EQ(annot::setCellContent(t, 2, 0, "x"_s), t);
    EXPECT_EQ(annot::setCellContent(t, 0, -1, "x"_s), t);
    // A covered cell writes into its master.
    t.cells.update(1, [](annot::TableCell& c) { c.mergedInto = 0; });
    t = annot::setCellContent(t, 0, 1, "hello"_s);
    EXPECT_EQ(t.cells[0].text, "hello"_s);
}

TEST(TableFormula, DefaultNumberText) {
    struct Case {
        double v;
        const char* expected;
    } cases[] = {{2, "2"}, {2.0000004, "2"}, {0.1, "0.1"}, {-0.5, "-0.5"}, {1.0 / 3, "0.333333"},
                 {999999999999999.0, "999999999999999"}, {0.125, "0.125"}, {2.5e-7, "0"}, {-1e-9, "0"}};
    for (const Case& c : cases) EXPECT_EQ(annot::formulaNumberText(c.v).str(), c.expected) << c.v;
}

TEST(TableFormula, DataFormats) {
    struct Case {
        double v;
        const char* format;
        const char* expected;
    } cases[] = {
        {1234567.891, "%lu2%pr2%th44", "1,234,567.89"},
        {12, "%ps[$,/m]", "$12/m"},
        {-1234.5, "%lu2%pr1%th44", "-1,234.5"},
        {0.5, "%ct8[100]%pr0", "50"},
        {2.5, "%pr2%ds44", "2,50"},
        {1.5, "%ds44", "1,5"},
        {3, "  ", "3"},
        {2.0, "%lu2", "2.0000"},
        {12, "%ps[#]", "#12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(annot::formatCellValue(c.v, rt::Str(c.format)).str(), c.expected) << c.format;
    EXPECT_EQ(annot::formatIntArg("%pr"_s, "%pr"_s).first, false); // a key without digits is absent
}

TEST(TableFormula, DisplayTextAppliesTheFormatToPlainNumbers) {
    core::Drawing d = core::newDrawing(true);
    annot::TableData t = grid(1, 3, {"1234.5", "abc", "=A1"});
    EXPECT_EQ(annot::cellDisplayText(d, t, 0, 0), "1234.5"_s);
    t.cells.update(0, [](annot::TableCell& c) { c.format = "%lu2%pr2%th44"_s; });
    t.cells.update(1, [](annot::TableCell& c) { c.format = "%lu2%pr2"_s; });
    EXPECT_EQ(annot::cellDisplayText(d, t, 0, 0), "1,234.50"_s);
    EXPECT_EQ(annot::cellDisplayText(d, t, 0, 1), "abc"_s);
    t.cells.update(2, [](annot::TableCell& c) { c.blockName = "B"_s; });
    EXPECT_EQ(annot::cellDisplayText(d, t, 0, 2), ""_s);
    EXPECT_EQ(annot::cellDisplayText(d, t, 5, 0), ""_s);
}

TEST(TableFormula, CellReferences) {
    struct Case {
        const char* name;
        bool ok;
        int64_t row, column;
    } cases[] = {{"A1", true, 0, 0}, {" b12 ", true, 11, 1}, {"AA3", true, 2, 26}, {"ZZZZ1", true, 0, 475253},
                 {"AAAAA1", false, 0, 0}, {"A0", false, 0, 0}, {"1A", false, 0, 0}, {"A1B", false, 0, 0},
                 {"A", false, 0, 0}, {"", false, 0, 0}, {"FAMILYRFFFFFFFFF1", false, 0, 0}};
    for (const Case& c : cases) {
        annot::CellRef r = annot::parseCellRef(rt::Str(c.name));
        EXPECT_EQ(r.ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(r.row, c.row) << c.name;
            EXPECT_EQ(r.column, c.column) << c.name;
        }
    }
}

TEST(TableFormula, DoublingChainsAndDeepNestingStayBounded) {
    // Each cell adds the next one twice: without a work bound this is 2^60 evaluations.
    const int64_t n = 60;
    annot::TableData t = grid(1, n);
    for (int64_t c = 0; c + 1 < n; ++c) {
        rt::Str next = annot::cellName(0, c + 1);
        t.cells.update(c, [&](annot::TableCell& cell) { cell.formula = "="_s + next + "+"_s + next; });
    }
    t.cells.update(n - 1, [](annot::TableCell& cell) { cell.text = "1"_s; });
    annot::FormulaResult r = annot::evalFormula(t, "=A1"_s, {});
    EXPECT_EQ(r.error, "#####"_s);
    // A formula nested thousands of parentheses deep fails instead of exhausting the stack.
    std::string deep = "=" + std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_EQ(annot::evalFormula(t, rt::Str(deep), {}).error, "#####"_s);
    // A long chain of single references fails at the depth bound.
    annot::TableData chain = grid(1000, 1);
    for (int64_t r = 0; r + 1 < 1000; ++r)
        chain.cells.update(r, [&](annot::TableCell& c) { c.formula = "="_s + annot::cellName(r + 1, 0); });
    chain.cells.update(999, [](annot::TableCell& c) { c.text = "4"_s; });
    EXPECT_EQ(annot::evalFormula(chain, "=A1"_s, {}).error, "#####"_s);
    EXPECT_EQ(annot::evalFormula(chain, "=A990"_s, {}).value, 4.0);
}
