// Table editing operations and grips. Column operations are the row operations on the transposed
// grid, so that both keep merges by the same rules.
#include "annot/table_edit.hpp"

#include "annot/table_formula.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zed::annot {

namespace {

// Rows become columns: cell (r, c) moves to (c, r), spans swap, covered cells follow their master.
TableData transposed(const TableData& t) {
    int64_t R = tableRows(t), C = tableColumns(t);
    TableData o = t;
    o.rowHeights = t.colWidths;
    o.colWidths = t.rowHeights;
    o.cells = {};
    if (t.cells.size() < R * C) return o;
    for (int64_t c = 0; c < C; ++c)
        for (int64_t r = 0; r < R; ++r) {
            TableCell cell = t.cells[r * C + c];
            std::swap(cell.rowSpan, cell.colSpan);
            if (cell.mergedInto >= 0 && cell.mergedInto < R * C)
                cell.mergedInto = (cell.mergedInto % C) * R + cell.mergedInto / C;
            o.cells.push(cell);
        }
    return o;
}

TableData insertRowRaw(const TableData& t, int64_t index, const rt::Str& rowType, double height) {
    int64_t R = tableRows(t), C = tableColumns(t);
    index = std::clamp<int64_t>(index, 0, R);
    TableData o = t;
    o.rowHeights.insert(index, height);
    rt::List<rt::Str> types = t.rowTypes;
    while (types.size() < R) types.push("data"_s);
    types.insert(index, rowType);
    o.rowTypes = types;
    if (t.cells.size() < R * C) return o;
    auto newIndex = [&](int64_t old) {
        int64_t r = old / C, c = old % C;
        return (r >= index ? r + 1 : r) * C + c;
    };
    o.cells = {};
    for (int64_t r = 0; r <= R; ++r)
        for (int64_t c = 0; c < C; ++c) {
            if (r == index) {
                TableCell cell = defaultTableCell();
                if (index > 0 && index < R) {
                    int64_t above = cellOwner(t, index - 1, c), below = cellOwner(t, index, c);
                    if (above >= 0 && above == below) cell.mergedInto = newIndex(above);
                }
                o.cells.push(cell);
                continue;
            }
            int64_t ro = r < index ? r : r - 1;
            TableCell cell = t.cells[ro * C + c];
            if (cell.mergedInto >= 0 && cell.mergedInto < R * C) cell.mergedInto = newIndex(cell.mergedInto);
            if (cell.mergedInto < 0 && ro < index && index < ro + cell.rowSpan) cell.rowSpan += 1;
            o.cells.push(cell);
        }
    return o;
}

TableData deleteRowRaw(const TableData& t, int64_t index) {
    int64_t R = tableRows(t), C = tableColumns(t);
    if (index < 0 || index >= R || R <= 1) return t;
    TableData w = t;
    std::vector<CellRange> remembered;
    if (t.cells.size() >= R * C) {
        for (int64_t r = 0; r < R; ++r)
            for (int64_t c = 0; c < C; ++c) {
                const TableCell cell = w.cells[r * C + c];
                if (cell.mergedInto >= 0 || (cell.rowSpan <= 1 && cell.colSpan <= 1)) continue;
                int64_t rs = std::max<int64_t>(cell.rowSpan, 1), cs = std::max<int64_t>(cell.colSpan, 1);
                if (!(r <= index && index <= r + rs - 1)) continue;
                w = unmergeCells(w, r, c);
                if (rs > 1) {
                    remembered.push_back(CellRange{r, c, r + rs - 2, c + cs - 1});
                    if (r == index && r + 1 < R) {
                        TableCell copy = cell;
                        copy.rowSpan = 1, copy.colSpan = 1, copy.mergedInto = -1;
                        w.cells.set((r + 1) * C + c, copy);
                    }
                }
            }
    }
    TableData o = w;
    o.rowHeights.removeAt(index);
    rt::List<rt::Str> types = w.rowTypes;
    while (types.size() < R) types.push("data"_s);
    types.removeAt(index);
    o.rowTypes = types;
    if (w.cells.size() >= R * C) {
        o.cells = {};
        for (int64_t r = 0; r < R; ++r) {
            if (r == index) continue;
            for (int64_t c = 0; c < C; ++c) {
                TableCell cell = w.cells[r * C + c];
                if (cell.mergedInto >= 0 && cell.mergedInto < R * C && cell.mergedInto / C > index)
                    cell.mergedInto -= C;
                o.cells.push(cell);
            }
        }
        for (const CellRange& b : remembered)
            if ((b.lastRow - b.firstRow + 1) * (b.lastColumn - b.firstColumn + 1) > 1)
                o = mergeCells(o, b.firstRow, b.firstColumn, b.lastRow, b.lastColumn);
    }
    return o;
}

} // namespace

TableData newTable(const core::Drawing& d, const rt::Str& styleName, double x, double y, int64_t columns,
                   int64_t dataRows, double columnWidth, int64_t dataRowLines, bool withTitle, bool withHeader) {
    TableData t;
    t.styleName = styleName;
    core::TableStyle style = tableStyleOf(d, t);
    columns = std::max<int64_t>(columns, 1);
    for (int64_t j = 0; j < columns; ++j) t.colWidths.push(columnWidth);
    if (withTitle) t.rowTypes.push("title"_s);
    if (withHeader) t.rowTypes.push("header"_s);
    for (int64_t i = 0; i < std::max<int64_t>(dataRows, 1); ++i) t.rowTypes.push("data"_s);
    double vm = style.verticalMargin;
    int64_t lines = std::max<int64_t>(dataRowLines, 1);
    for (int64_t r = 0; r < t.rowTypes.size(); ++r) {
        double th = rowCellStyle(style, t.rowTypes, r).textHeight;
        bool data = t.rowTypes[r] == "data"_s;
        t.rowHeights.push(2 * vm + th * 4 / 3 * (data ? double(lines) : 1.0));
    }
    int64_t R = t.rowTypes.size();
    for (int64_t i = 0; i < R * columns; ++i) t.cells.push(defaultTableCell());
    if (columns >= 2 && style.title.flag)
        for (int64_t r = 0; r < R; ++r) {
            if (t.rowTypes[r] != "title"_s) continue;
            t.cells.update(r * columns, [&](TableCell& c) { c.colSpan = columns; });
            for (int64_t j = 1; j < columns; ++j)
                t.cells.update(r * columns + j, [&](TableCell& c) { c.mergedInto = r * columns; });
        }
    t.x = x, t.y = y, t.rotation = 0;
    t.flowSet = true;
    t.flowUp = style.flowUp;
    return t;
}

TableData insertTableRow(const TableData& t, int64_t index, const rt::Str& rowType, double height) {
    index = std::clamp<int64_t>(index, 0, tableRows(t));
    return shiftFormulaRefs(insertRowRaw(t, index, rowType, height), true, index, 1);
}

TableData deleteTableRow(const TableData& t, int64_t index) {
    if (index < 0 || index >= tableRows(t) || tableRows(t) <= 1) return t;
    return shiftFormulaRefs(deleteRowRaw(t, index), true, index, -1);
}

TableData insertTableColumn(const TableData& t, int64_t index, double width) {
    int64_t R = tableRows(t), C = tableColumns(t);
    index = std::clamp<int64_t>(index, 0, C);
    TableData o = transposed(insertRowRaw(transposed(t), index, "data"_s, width));
    o.rowTypes = t.rowTypes;
    if (C >= 2 && t.cells.size() >= R * C)
        for (int64_t r = 0; r < R; ++r) {
            const TableCell old = t.cells[r * C];
            if (old.mergedInto >= 0 || old.colSpan < C) continue;
            int64_t rs = std::clamp<int64_t>(old.rowSpan, 1, R - r);
            o = unmergeCells(o, r, index == 0 ? 1 : 0);
            o = mergeCells(o, r, 0, r + rs - 1, C);
            TableCell master = old;
            master.colSpan = C + 1;
            master.rowSpan = rs;
            master.mergedInto = -1;
            o.cells.set(r * (C + 1), master);
        }
    return shiftFormulaRefs(o, false, index, 1);
}

TableData deleteTableColumn(const TableData& t, int64_t index) {
    if (index < 0 || index >= tableColumns(t) || tableColumns(t) <= 1) return t;
    TableData o = transposed(deleteRowRaw(transposed(t), index));
    o.rowTypes = t.rowTypes;
    return shiftFormulaRefs(o, false, index, -1);
}

CellRange growRangeToMerges(const TableData& t, int64_t row1, int64_t column1, int64_t row2, int64_t column2) {
    int64_t R = tableRows(t), C = tableColumns(t);
    CellRange g{std::max<int64_t>(std::min(row1, row2), 0), std::max<int64_t>(std::min(column1, column2), 0),
                std::min<int64_t>(std::max(row1, row2), R - 1), std::min<int64_t>(std::max(column1, column2), C - 1)};
    for (bool changed = true; changed;) {
        changed = false;
        for (int64_t r = g.firstRow; r <= g.lastRow; ++r)
            for (int64_t c = g.firstColumn; c <= g.lastColumn; ++c) {
                int64_t i = r * C + c;
                if (i >= t.cells.size()) continue;
                int64_t owner = t.cells[i].mergedInto >= 0 && t.cells[i].mergedInto < t.cells.size()
                                    ? t.cells[i].mergedInto
                                    : i;
                const TableCell& m = t.cells[owner];
                int64_t mr = owner / C, mc = owner % C;
                CellRange n{std::min(g.firstRow, mr), std::min(g.firstColumn, mc),
                            std::min(R - 1, std::max(g.lastRow, mr + std::max<int64_t>(m.rowSpan, 1) - 1)),
                            std::min(C - 1, std::max(g.lastColumn, mc + std::max<int64_t>(m.colSpan, 1) - 1))};
                if (!(n == g)) {
                    g = n;
                    changed = true;
                }
            }
    }
    return g;
}

TableData mergeCells(const TableData& t, int64_t row1, int64_t column1, int64_t row2, int64_t column2) {
    CellRange g = growRangeToMerges(t, row1, column1, row2, column2);
    int64_t C = tableColumns(t);
    if (g.lastRow < g.firstRow || g.lastColumn < g.firstColumn) return t;
    if (t.cells.size() < tableRows(t) * C) return t;
    TableData o = t;
    int64_t master = g.firstRow * C + g.firstColumn;
    for (int64_t r = g.firstRow; r <= g.lastRow; ++r)
        for (int64_t c = g.firstColumn; c <= g.lastColumn; ++c) {
            int64_t i = r * C + c;
            if (i == master) {
                o.cells.update(i, [&](TableCell& m) {
                    m.rowSpan = g.lastRow - g.firstRow + 1;
                    m.colSpan = g.lastColumn - g.firstColumn + 1;
                    m.mergedInto = -1;
                });
            } else {
                TableCell b = blankCell();
                b.mergedInto = master;
                o.cells.set(i, b);
            }
        }
    return o;
}

TableData unmergeCells(const TableData& t, int64_t row, int64_t column) {
    int64_t owner = cellOwner(t, row, column);
    if (owner < 0) return t;
    int64_t R = tableRows(t), C = tableColumns(t);
    int64_t mr = owner / C, mc = owner % C;
    const TableCell& m = t.cells[owner];
    TableData o = t;
    for (int64_t r = mr; r < std::min(R, mr + std::max<int64_t>(m.rowSpan, 1)); ++r)
        for (int64_t c = mc; c < std::min(C, mc + std::max<int64_t>(m.colSpan, 1)); ++c) {
            int64_t i = r * C + c;
            if (i < o.cells.size()) o.cells.update(i, [](TableCell& x) { x.mergedInto = -1; });
        }
    o.cells.update(owner, [](TableCell& x) { x.rowSpan = 1, x.colSpan = 1; });
    return o;
}

TableData shiftFormulaRefs(const TableData& t, bool byRows, int64_t index, int64_t delta) {
    TableData o = t;
    for (int64_t i = 0; i < t.cells.size(); ++i) {
        const rt::Str f = t.cells[i].formula;
        if (!f.hasPrefix("="_s)) continue;
        std::string s = f.str(), out;
        auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        auto isAlnum = [&](char c) { return isLetter(c) || (c >= '0' && c <= '9'); };
        size_t k = 0;
        while (k < s.size()) {
            if (!isLetter(s[k])) {
                out += s[k++];
                continue;
            }
            size_t e = k;
            while (e < s.size() && isAlnum(s[e])) ++e;
            std::string word = s.substr(k, e - k);
            size_t after = e;
            while (after < s.size() && s[after] == ' ') ++after;
            bool isFunction = after < s.size() && s[after] == '(';
            CellRef ref = isFunction ? CellRef{} : parseCellRef(rt::Str(word));
            if (!ref.ok) {
                out += word;
                k = e;
                continue;
            }
            size_t before = out.size();
            while (before > 0 && out[before - 1] == ' ') --before;
            bool endsRange = before > 0 && out[before - 1] == ':';
            bool startsRange = after < s.size() && s[after] == ':';
            int64_t kk = byRows ? ref.row : ref.column;
            bool dead = false;
            if (delta > 0) {
                if (kk >= index) kk += 1;
            } else {
                if (kk > index) kk -= 1;
                else if (kk == index) {
                    if (endsRange) kk = index - 1;
                    else if (!startsRange) dead = true;
                }
            }
            if (dead || kk < 0) out += "REF";
            else out += (byRows ? cellName(kk, ref.column) : cellName(ref.row, kk)).str();
            k = e;
        }
        o.cells.update(i, [&](TableCell& c) { c.formula = rt::Str(out); });
    }
    return o;
}

rt::List<TableGrip> tableGrips(const TableData& t, bool flowUp) {
    double W = tableWidth(t), T = tableHeight(t);
    double c = std::cos(t.rotation), s = std::sin(t.rotation);
    auto P = [&](double u, double v) { return Point2{t.x + u * c - v * s, t.y + u * s + v * c}; };
    double sv = flowUp ? T : -T;
    rt::List<TableGrip> g = {TableGrip{P(0, 0), "Move"_s}, TableGrip{P(W, 0), "Stretch table width"_s},
                             TableGrip{P(0, sv), "Stretch table height"_s},
                             TableGrip{P(W, sv), "Stretch table width and height"_s}};
    double acc = 0;
    for (int64_t i = 0; i + 1 < t.colWidths.size(); ++i) {
        acc += t.colWidths[i];
        g.push(TableGrip{P(acc, 0), "Column width"_s});
    }
    return g;
}

TableData stretchTableGrip(const TableData& t, int64_t index, Point2 p) {
    TableData o = t;
    double c = std::cos(t.rotation), s = std::sin(t.rotation);
    double dx = p.x - t.x, dy = p.y - t.y;
    double u = dx * c + dy * s, v = -dx * s + dy * c;
    double W = tableWidth(t), T = tableHeight(t);
    int64_t C = std::max<int64_t>(tableColumns(t), 1), R = std::max<int64_t>(tableRows(t), 1);
    if (index == 0) {
        o.x = p.x, o.y = p.y;
        return o;
    }
    if ((index == 1 || index == 3) && W > 0) {
        double f = std::max(u, double(C) * 1e-6) / W;
        o.colWidths = t.colWidths.map([&](double w) { return w * f; });
    }
    if ((index == 2 || index == 3) && T > 0) {
        double y = t.flowSet && t.flowUp ? v : -v;
        double g = std::max(y, double(R) * 1e-6) / T;
        o.rowHeights = t.rowHeights.map([&](double h) { return h * g; });
    }
    if (index >= 4) {
        int64_t j = index - 4;
        if (j >= tableColumns(t) - 1) return o;
        double before = 0;
        for (int64_t k = 0; k < j; ++k) before += t.colWidths[k];
        o.colWidths.set(j, std::max(u - before, 1e-6));
    }
    return o;
}

} // namespace zed::annot
