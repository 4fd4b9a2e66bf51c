// The table record and its style queries, block content extents, the table layout, cell edges and
// the plain entities a table is drawn with.
#include "annot/table.hpp"

#include "annot/mtext.hpp"
#include "annot/table_formula.hpp"
#include "core/style_defaults.hpp"
#include "rt/json.hpp"
#include "core/tables.hpp"
#include "query/pieces.hpp"

#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace zed::annot {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

Point2 local(const TableData& t, double u, double v) {
    double c = std::cos(t.rotation), s = std::sin(t.rotation);
    return Point2{t.x + u * c - v * s, t.y + u * s + v * c};
}

void unite(Extents& e, const Extents& b) {
    if (!b.valid()) return;
    if (!e.valid()) {
        e = b;
        return;
    }
    e.minX = std::min(e.minX, b.minX), e.minY = std::min(e.minY, b.minY);
    e.maxX = std::max(e.maxX, b.maxX), e.maxY = std::max(e.maxY, b.maxY);
}

void addPoint(Extents& e, double x, double y) {
    if (std::isnan(x) || std::isnan(y)) return;
    e.minX = std::min(e.minX, x), e.minY = std::min(e.minY, y);
    e.maxX = std::max(e.maxX, x), e.maxY = std::max(e.maxY, y);
}


core::Entity generated(core::Color color) {
    core::Entity e;
    e.layer = "0"_s;
    e.color = color;
    e.linetype = "ByBlock"_s;
    e.lineweight = -2;
    e.linetypeScale = 1.0;
    e.transparency = -1;
    e.visible = true;
    return e;
}

// The laid-out block's width and depth (top to last baseline).
std::pair<double, double> measureMText(const core::Drawing& d, const core::MTextData& m) {
    MTextBlock b = layoutMtext(d, m);
    return {b.width, b.depth};
}

// ---- cell details in the payload ----------------------------------------------------------------

rt::JsonValue colorJson(const core::Color& c) {
    rt::JsonValue a = rt::JsonValue::array();
    a.push(rt::JsonValue::of(int64_t(c.tag)));
    a.push(rt::JsonValue::of(c.value));
    return a;
}

core::Color colorOf(rt::JsonRef a) {
    int64_t tag = a[0].asInt().value_or(0);
    if (tag < 0 || tag > 3) tag = 0;
    return core::Color{static_cast<core::ColorTag>(tag), a[1].asInt().value_or(0)};
}

// The fields of a cell beyond its text, for the cells that differ from a default cell; empty when
// none does.
rt::Str cellDetailsText(const rt::List<TableCell>& cells) {
    rt::JsonValue all = rt::JsonValue::array();
    const TableCell def;
    for (int64_t i = 0; i < cells.size(); ++i) {
        TableCell c = cells[i];
        c.text = rt::Str();
        if (c == def) continue;
        rt::JsonValue o = rt::JsonValue::object();
        o.insert("i"_s, rt::JsonValue::of(i));
        if (!c.blockName.empty()) o.insert("b"_s, rt::JsonValue::of(c.blockName));
        if (c.blockScale != 1.0) o.insert("bs"_s, rt::JsonValue::of(c.blockScale));
        if (c.blockRotation != 0.0) o.insert("br"_s, rt::JsonValue::of(c.blockRotation));
        if (c.alignSet) o.insert("al"_s, rt::JsonValue::of(c.alignment));
        if (c.heightSet) o.insert("th"_s, rt::JsonValue::of(c.textHeight));
        if (c.styleSet) o.insert("ts"_s, rt::JsonValue::of(c.textStyle));
        if (c.colorSet) o.insert("tc"_s, colorJson(c.textColor));
        if (c.fillSet) o.insert("fc"_s, colorJson(c.fillColor));
        if (c.textRotation != 0.0) o.insert("tr"_s, rt::JsonValue::of(c.textRotation));
        if (c.colSpan != 1) o.insert("cs"_s, rt::JsonValue::of(c.colSpan));
        if (c.rowSpan != 1) o.insert("rs"_s, rt::JsonValue::of(c.rowSpan));
        if (c.mergedInto != -1) o.insert("m"_s, rt::JsonValue::of(c.mergedInto));
        if (!c.formula.empty()) o.insert("f"_s, rt::JsonValue::of(c.formula));
        if (!c.format.empty()) o.insert("fm"_s, rt::JsonValue::of(c.format));
        if (!c.edgeColors.empty()) {
            rt::JsonValue a = rt::JsonValue::array();
            for (const EdgeColorOverride& e : c.edgeColors) {
                rt::JsonValue x = colorJson(e.color);
                x.push(rt::JsonValue::of(e.set));
                a.push(std::move(x));
            }
            o.insert("ec"_s, std::move(a));
        }
        if (!c.edgeWeights.empty()) {
            rt::JsonValue a = rt::JsonValue::array();
            for (const EdgeWeightOverride& e : c.edgeWeights) {
                rt::JsonValue x = rt::JsonValue::array();
                x.push(rt::JsonValue::of(e.set));
                x.push(rt::JsonValue::of(e.lineweight));
                a.push(std::move(x));
            }
            o.insert("ew"_s, std::move(a));
        }
        if (!c.edgeVisible.empty()) {
            rt::JsonValue a = rt::JsonValue::array();
            for (const EdgeVisibleOverride& e : c.edgeVisible) {
                rt::JsonValue x = rt::JsonValue::array();
                x.push(rt::JsonValue::of(e.set));
                x.push(rt::JsonValue::of(e.visible));
                a.push(std::move(x));
            }
            o.insert("ev"_s, std::move(a));
        }
        all.push(std::move(o));
    }
    return all.count() > 0 ? all.toText() : rt::Str();
}

// Reads the details back into the cells. The text may come from a file: entries with an index
// outside the cells, or of the wrong shape, are skipped; edge lists keep four entries at most.
void applyCellDetails(rt::List<TableCell>& cells, const rt::Str& text) {
    if (text.empty()) return;
    rt::Result<rt::JsonValue> doc = rt::JsonValue::parse(text);
    if (!doc.ok()) return;
    rt::JsonRef all = doc->ref();
    for (int64_t k = 0; k < std::max<int64_t>(all.count(), 0); ++k) {
        rt::JsonRef o = all[k];
        std::optional<int64_t> i = o.get("i"_s).asInt();
        if (!i || *i < 0 || *i >= cells.size()) continue;
        cells.update(*i, [&](TableCell& c) {
            if (auto v = o.get("b"_s).asString()) c.blockName = *v;
            if (auto v = o.get("bs"_s).asFloat(); v && !std::isnan(*v)) c.blockScale = *v;
            if (auto v = o.get("br"_s).asFloat(); v && !std::isnan(*v)) c.blockRotation = *v;
            if (auto v = o.get("al"_s).asInt()) c.alignSet = true, c.alignment = *v;
            if (auto v = o.get("th"_s).asFloat(); v && !std::isnan(*v)) c.heightSet = true, c.textHeight = *v;
            if (auto v = o.get("ts"_s).asString()) c.styleSet = true, c.textStyle = *v;
            if (o.get("tc"_s)) c.colorSet = true, c.textColor = colorOf(o.get("tc"_s));
            if (o.get("fc"_s)) c.fillSet = true, c.fillColor = colorOf(o.get("fc"_s));
            if (auto v = o.get("tr"_s).asFloat(); v && !std::isnan(*v)) c.textRotation = *v;
            if (auto v = o.get("cs"_s).asInt()) c.colSpan = std::max<int64_t>(*v, 1);
            if (auto v = o.get("rs"_s).asInt()) c.rowSpan = std::max<int64_t>(*v, 1);
            if (auto v = o.get("m"_s).asInt(); v && *v >= 0 && *v < cells.size() && *v != *i) c.mergedInto = *v;
            if (auto v = o.get("f"_s).asString()) c.formula = *v;
            if (auto v = o.get("fm"_s).asString()) c.format = *v;
            rt::JsonRef ec = o.get("ec"_s), ew = o.get("ew"_s), ev = o.get("ev"_s);
            for (int64_t e = 0; e < std::min<int64_t>(ec.count(), 4); ++e)
                c.edgeColors.push(EdgeColorOverride{ec[e][2].asBool().value_or(false), colorOf(ec[e])});
            for (int64_t e = 0; e < std::min<int64_t>(ew.count(), 4); ++e)
                c.edgeWeights.push(EdgeWeightOverride{ew[e][0].asBool().value_or(false), ew[e][1].asInt().value_or(0)});
            for (int64_t e = 0; e < std::min<int64_t>(ev.count(), 4); ++e)
                c.edgeVisible.push(EdgeVisibleOverride{ev[e][0].asBool().value_or(false), ev[e][1].asBool().value_or(true)});
        });
    }
}

} // namespace

// ---- the payload ---------------------------------------------------------------------------------

// The general fields of the TABLE payload hold: text1 the style name, text2 the carried text,
// text3 the row types one per line, text4 the cell fields beyond their texts (merges, formulas,
// block cells and overrides) as JSON, word1..word5 the insertion point, rotation and the two margin
// overrides, flag1 bit 1 "flow set" and bit 2 "flow up", flag2 bit 2 "horizontal margin set" and
// bit 4 "vertical margin set". Rows, columns and cells carry heights, widths and cell texts.
TableData tableFromPayload(const core::TableData& p) {
    TableData t;
    t.x = p.word1, t.y = p.word2, t.rotation = p.word3;
    t.styleName = p.text1.empty() ? "Standard"_s : p.text1;
    t.auxText = p.text2;
    for (const core::TableRow& r : p.rows) t.rowHeights.push(r.height);
    for (const core::TableColumn& c : p.columns) t.colWidths.push(c.width);
    for (const core::TableCell& c : p.cells) {
        TableCell cell = defaultTableCell();
        cell.text = c.text;
        t.cells.push(cell);
    }
    if (!p.text3.empty()) t.rowTypes = p.text3.split("\n"_s);
    t.flowSet = (p.flag1 & 1) != 0;
    t.flowUp = (p.flag1 & 2) != 0;
    t.horzMarginSet = (p.flag2 & 2) != 0;
    t.vertMarginSet = (p.flag2 & 4) != 0;
    t.horzMargin = p.word4, t.vertMargin = p.word5;
    applyCellDetails(t.cells, p.text4);
    return t;
}

core::TableData tablePayload(const TableData& t, const core::TableData& base) {
    core::TableData p = base;
    p.word1 = t.x, p.word2 = t.y, p.word3 = t.rotation;
    p.text1 = t.styleName;
    p.text2 = t.auxText;
    p.rows = {};
    for (double h : t.rowHeights) p.rows.push(core::TableRow{h});
    p.columns = {};
    for (double w : t.colWidths) p.columns.push(core::TableColumn{w});
    p.cells = {};
    for (const TableCell& c : t.cells) p.cells.push(core::TableCell{c.text});
    p.text3 = rt::join(t.rowTypes, "\n"_s);
    p.flag1 = (t.flowSet ? 1 : 0) | (t.flowUp ? 2 : 0);
    p.flag2 = 1 | (t.horzMarginSet ? 2 : 0) | (t.vertMarginSet ? 4 : 0);
    p.word4 = t.horzMargin, p.word5 = t.vertMargin;
    p.text4 = cellDetailsText(t.cells);
    return p;
}

// ---- record and style ----------------------------------------------------------------------------

TableCell defaultTableCell() { return TableCell{}; }
TableCell blankCell() { return TableCell{}; }

core::TableStyle tableStyleDefaults() {
    core::TableStyle s = core::tableStyleDefaults();
    s.name = rt::Str();
    return s;
}

core::TableStyle tableStyleOf(const core::Drawing& d, const TableData& t) {
    if (auto s = core::getTableStyle(d, t.styleName)) return *s;
    if (auto s = core::getTableStyle(d, "Standard"_s)) return *s;
    core::TableStyle s = tableStyleDefaults();
    s.name = "Standard"_s;
    return s;
}

core::TableCellStyle rowCellStyle(const core::TableStyle& style, const rt::List<rt::Str>& rowTypes, int64_t row) {
    rt::Str type = row >= 0 && row < rowTypes.size() ? rowTypes[row].lowercased() : "data"_s;
    if (type == "title"_s) return style.title;
    if (type == "header"_s) return style.header;
    return style.data;
}

int64_t tableRows(const TableData& t) { return t.rowHeights.size(); }
int64_t tableColumns(const TableData& t) { return t.colWidths.size(); }

ResolvedCellStyle cellStyleAt(const core::Drawing& d, const TableData& t, int64_t row, int64_t column) {
    return cellStyleIn(tableStyleOf(d, t), t, row, column);
}

ResolvedCellStyle cellStyleIn(const core::TableStyle& style, const TableData& t, int64_t row, int64_t column) {
    core::TableCellStyle base = rowCellStyle(style, t.rowTypes, row);
    ResolvedCellStyle r{base.textHeight, base.textStyle, base.textColor, base.alignment,
                        base.fillOn,     base.fillColor, base.text};
    int64_t index = row * tableColumns(t) + column;
    if (row < 0 || column < 0 || index < 0 || index >= t.cells.size()) return r;
    const TableCell& c = t.cells[index];
    if (c.alignSet) r.alignment = c.alignment;
    if (r.alignment < 1 || r.alignment > 9) r.alignment = 5;
    if (c.heightSet) r.textHeight = c.textHeight;
    if (c.styleSet) r.textStyle = c.textStyle;
    if (c.colorSet) r.textColor = c.textColor;
    if (c.fillSet) r.fillOn = true, r.fillColor = c.fillColor;
    if (!c.format.empty()) r.format = c.format;
    return r;
}

int64_t cellOwner(const TableData& t, int64_t row, int64_t column) {
    int64_t rows = tableRows(t), cols = tableColumns(t);
    if (row < 0 || column < 0 || row >= rows || column >= cols) return -1;
    int64_t i = row * cols + column;
    if (i >= t.cells.size()) return -1;
    int64_t m = t.cells[i].mergedInto;
    return m >= 0 && m < t.cells.size() ? m : i;
}

rt::Str cellName(int64_t row, int64_t column) {
    std::string letters;
    for (int64_t n = column + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return rt::Str(letters + std::to_string(row + 1));
}

std::pair<bool, double> cellNumber(const rt::Str& text) {
    rt::Str plain = plainCellText(text).trimmed();
    if (plain.empty()) return {false, 0.0};
    rt::Str bare = plain.replacing(","_s, rt::Str()).replacing(" "_s, rt::Str());
    if (auto v = bare.toFloat()) return {true, *v};
    return {false, 0.0};
}

double tableWidth(const TableData& t) {
    double s = 0;
    for (double w : t.colWidths) s += w;
    return s;
}

double tableHeight(const TableData& t) {
    double s = 0;
    for (double h : t.rowHeights) s += h;
    return s;
}

std::pair<double, double> tableMargins(const core::Drawing& d, const TableData& t) {
    core::TableStyle s = tableStyleOf(d, t);
    return {t.horzMarginSet ? t.horzMargin : s.horizontalMargin, t.vertMarginSet ? t.vertMargin : s.verticalMargin};
}

bool tableFlowUp(const core::Drawing& d, const TableData& t) {
    return t.flowSet ? t.flowUp : tableStyleOf(d, t).flowUp;
}

// ---- block content -------------------------------------------------------------------------------

Extents blockExtents(const core::Drawing& d, const rt::Str& name, int64_t depth) {
    Extents run;
    if (depth >= 9) return run;
    std::optional<core::Block> block = core::getBlock(d, name);
    if (!block) return run;
    using K = core::EntityKind;
    for (const core::Entity& e : block->entities) {
        Extents b;
        switch (e.kind()) {
        case K::LINE: {
            const auto& l = core::payloadOf<core::LineData>(e);
            addPoint(b, l.startX, l.startY), addPoint(b, l.endX, l.endY);
            break;
        }
        case K::LWPOLYLINE:
            if (auto* p = core::payloadIf<core::PolylineData>(e))
                for (Point2 v : p->vertices) addPoint(b, v.x, v.y);
            break;
        case K::CIRCLE: {
            const auto& c = core::payloadOf<core::CircleData>(e);
            b = Extents{c.centerX - c.radius, c.centerY - c.radius, c.centerX + c.radius, c.centerY + c.radius};
            break;
        }
        case K::ARC:
            if (auto* a = core::payloadIf<core::ArcData>(e)) {
                auto at = [&](double ang) { addPoint(b, a->centerX + a->radius * std::cos(ang), a->centerY + a->radius * std::sin(ang)); };
                at(a->startAngle), at(a->endAngle);
                double sweep = geom::reduceAngle(a->endAngle - a->startAngle);
                if (sweep < 1e-12) sweep = kTwoPi;
                for (int k = 0; k < 4; ++k) {
                    double q = k * std::numbers::pi / 2;
                    double dd = geom::reduceAngle(q - a->startAngle);
                    if (dd < 1e-12) dd = kTwoPi;
                    if (dd <= sweep) at(q);
                }
            }
            break;
        case K::ELLIPSE:
            if (auto* el = core::payloadIf<core::EllipseData>(e)) {
                double mx = el->majorX, my = el->majorY, r = el->ratio;
                double hx = std::sqrt(mx * mx + r * r * my * my), hy = std::sqrt(my * my + r * r * mx * mx);
                b = Extents{el->centerX - hx, el->centerY - hy, el->centerX + hx, el->centerY + hy};
            }
            break;
        case K::POINT: {
            const auto& p = core::payloadOf<core::PointData>(e);
            addPoint(b, p.x, p.y);
            break;
        }
        case K::TEXT:
        case K::MTEXT:
            for (Point2 q : query::textBox(d, e)) addPoint(b, q.x, q.y);
            break;
        case K::INSERT:
            if (auto* ins = core::payloadIf<core::InsertData>(e)) {
                Extents n = blockExtents(d, ins->blockName, depth + 1);
                std::optional<core::Block> nb = core::getBlock(d, ins->blockName);
                if (!n.valid() || !nb) break;
                double c = std::cos(ins->rotation), s = std::sin(ins->rotation);
                for (Point2 q : {Point2{n.minX, n.minY}, Point2{n.maxX, n.minY}, Point2{n.maxX, n.maxY},
                                 Point2{n.minX, n.maxY}}) {
                    double u = (q.x - nb->baseX) * ins->scaleX, v = (q.y - nb->baseY) * ins->scaleY;
                    addPoint(b, ins->x + u * c - v * s, ins->y + u * s + v * c);
                }
            }
            break;
        case K::SPLINE:
            if (auto* sp = core::payloadIf<core::SplineData>(e)) {
                for (Point2 q : sp->controlPoints) addPoint(b, q.x, q.y);
                for (Point2 q : sp->fitPoints) addPoint(b, q.x, q.y);
            }
            break;
        case K::SOLID:
            if (auto* so = core::payloadIf<core::SolidData>(e))
                for (Point2 q : so->corners) addPoint(b, q.x, q.y);
            break;
        case K::HATCH:
            if (auto* h = core::payloadIf<core::HatchData>(e))
                for (const core::HatchLoop& l : h->loops)
                    for (Point2 q : l.vertices) addPoint(b, q.x, q.y);
            break;
        case K::WIPEOUT:
            if (auto* w = core::payloadIf<core::WipeoutData>(e))
                for (Point2 q : w->boundary) addPoint(b, q.x, q.y);
            break;
        default:
            break;
        }
        unite(run, b);
    }
    return run;
}

std::pair<double, double> blockCellSize(const core::Drawing& d, const TableCell& cell) {
    Extents e = blockExtents(d, cell.blockName, 0);
    if (!e.valid()) return {0.0, 0.0};
    double s = cell.blockScale > 0 ? cell.blockScale : 1.0;
    double W = s * (e.maxX - e.minX), H = s * (e.maxY - e.minY);
    double c = std::cos(cell.blockRotation), n = std::sin(cell.blockRotation);
    return {std::fabs(c * W) + std::fabs(n * H), std::fabs(n * W) + std::fabs(c * H)};
}

// ---- layout --------------------------------------------------------------------------------------

namespace {

core::MTextData cellMTextIn(const core::TableStyle& style, const TableData& t, int64_t row, int64_t column,
                            double wrapWidth) {
    ResolvedCellStyle s = cellStyleIn(style, t, row, column);
    core::MTextData m;
    m.x = 0, m.y = 0;
    m.height = s.textHeight;
    m.contents = cellDisplayTextIn(style, t, row, column);
    m.refWidth = wrapWidth > 0 ? wrapWidth : 0.0;
    m.style = s.textStyle;
    m.attachment = 1;
    return m;
}

} // namespace

core::MTextData cellMText(const core::Drawing& d, const TableData& t, int64_t row, int64_t column,
                          double wrapWidth) {
    return cellMTextIn(tableStyleOf(d, t), t, row, column, wrapWidth);
}

TableGeometry tableLayout(const core::Drawing& d, const TableData& t) {
    TableGeometry g;
    core::TableStyle style = tableStyleOf(d, t);
    double hm = t.horzMarginSet ? t.horzMargin : style.horizontalMargin;
    double vm = t.vertMarginSet ? t.vertMargin : style.verticalMargin;
    bool up = t.flowSet ? t.flowUp : style.flowUp;
    g.flowUp = up, g.horzMargin = hm, g.vertMargin = vm;
    g.rowHeights = t.rowHeights;
    g.colWidths = t.colWidths;
    int64_t R = tableRows(t), C = tableColumns(t);
    if (R == 0 || C == 0 || t.cells.size() / C < R) return g;
    std::vector<double> X(size_t(C) + 1, 0.0);
    for (int64_t j = 0; j < C; ++j) X[j + 1] = X[j] + t.colWidths[j];
    std::vector<double> H(t.rowHeights.begin(), t.rowHeights.end());
    for (int pass = 0; pass < 2; ++pass)
        for (int64_t r = 0; r < R; ++r)
            for (int64_t c = 0; c < C; ++c) {
                const TableCell& cell = t.cells[r * C + c];
                if (cell.mergedInto >= 0) continue;
                int64_t rs = std::clamp<int64_t>(cell.rowSpan, 1, R - r);
                int64_t cs = std::clamp<int64_t>(cell.colSpan, 1, C - c);
                if ((pass == 0) != (rs < 2)) continue;
                double O;
                if (cell.blockName.empty()) {
                    double th = cellStyleIn(style, t, r, c).textHeight;
                    rt::Str text = cellDisplayTextIn(style, t, r, c).trimmed();
                    if (text.empty()) {
                        O = th * 4 / 3;
                    } else if (std::fabs(std::sin(cell.textRotation)) > 0.7) {
                        O = measureMText(d, cellMTextIn(style, t, r, c, 0)).first;
                    } else {
                        double depth = measureMText(d, cellMTextIn(style, t, r, c, (X[c + cs] - X[c]) - 2 * hm)).second;
                        O = std::isnan(depth) ? th * 4 / 3 : std::max(th * 4 / 3, depth);
                    }
                } else {
                    O = blockCellSize(d, cell).second;
                }
                double have = 0;
                for (int64_t k = r; k < r + rs; ++k) have += H[k];
                double need = O + 2 * vm;
                if (need - have > 1e-7) H[r + rs - 1] += need - have;
            }
    g.rowHeights = {};
    for (double h : H) g.rowHeights.push(h);
    double W = X[C], T = 0;
    for (double h : H) T += h;
    g.width = W, g.height = T;
    std::vector<double> top(R), bottom(R);
    double S = 0;
    for (int64_t r = 0; r < R; ++r) {
        if (up) bottom[r] = S, top[r] = S + H[r];
        else top[r] = -S, bottom[r] = -S - H[r];
        S += H[r];
    }
    if (up) g.outline = {local(t, 0, T), local(t, W, T), local(t, W, 0), local(t, 0, 0)};
    else g.outline = {local(t, 0, 0), local(t, W, 0), local(t, W, -T), local(t, 0, -T)};
    std::vector<int64_t> boxIndex(size_t(t.cells.size()), -1);
    for (int64_t r = 0; r < R; ++r)
        for (int64_t c = 0; c < C; ++c) {
            const TableCell& cell = t.cells[r * C + c];
            if (cell.mergedInto >= 0) continue;
            int64_t rs = std::clamp<int64_t>(cell.rowSpan, 1, R - r);
            int64_t cs = std::clamp<int64_t>(cell.colSpan, 1, C - c);
            CellBox b;
            b.row = r, b.column = c, b.rowSpan = rs, b.colSpan = cs;
            b.left = X[c], b.right = X[c + cs];
            if (up) b.top = top[r + rs - 1], b.bottom = bottom[r];
            else b.top = top[r], b.bottom = bottom[r + rs - 1];
            b.corners = {local(t, b.left, b.top), local(t, b.right, b.top), local(t, b.right, b.bottom),
                         local(t, b.left, b.bottom)};
            int64_t a = cellStyleIn(style, t, r, c).alignment;
            if (std::fabs(std::sin(cell.textRotation)) > 0.7) {
                b.anchor = local(t, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
                b.attachment = 5;
                b.wrapWidth = 0;
            } else {
                int64_t h = (a - 1) % 3;
                double u = h == 0 ? b.left + hm : h == 1 ? (b.left + b.right) / 2 : b.right - hm;
                double v = a <= 3 ? b.top - vm : a <= 6 ? (b.top + b.bottom) / 2 : b.bottom + vm;
                b.anchor = local(t, u, v);
                b.attachment = a;
                double ww = b.right - b.left - 2 * hm;
                b.wrapWidth = ww > 0 ? ww : 0.0;
            }
            b.textAngle = cell.textRotation + t.rotation;
            int64_t bi = g.boxes.size();
            g.boxes.push(b);
            for (int64_t k = r; k < r + rs; ++k)
                for (int64_t j = c; j < c + cs; ++j) boxIndex[size_t(k * C + j)] = bi;
        }
    for (size_t i = 0; i < boxIndex.size(); ++i) {
        int64_t m = t.cells[int64_t(i)].mergedInto;
        if (boxIndex[i] < 0 && m >= 0 && m < int64_t(boxIndex.size())) boxIndex[i] = boxIndex[size_t(m)];
    }
    for (int64_t b : boxIndex) g.boxIndex.push(b);
    return g;
}

CellHit tableCellAt(const core::Drawing& d, const core::Entity& entity, Point2 p) {
    const core::TableData* payload = core::payloadIf<core::TableData>(entity);
    if (!payload) return {};
    TableData t = tableFromPayload(*payload);
    TableGeometry g = tableLayout(d, t);
    double dx = p.x - t.x, dy = p.y - t.y, c = std::cos(t.rotation), s = std::sin(t.rotation);
    double u = dx * c + dy * s, v = dy * c - dx * s;
    double tol = 1000 * std::max(1e-9 * std::fabs(g.width + g.height), 1e-9);
    for (const CellBox& b : g.boxes)
        if (b.left - tol <= u && u <= b.right + tol && b.bottom - tol <= v && v <= b.top + tol)
            return {true, b.row, b.column};
    return {};
}

// ---- cell edges ----------------------------------------------------------------------------------

CellEdgeStyle cellEdgeStyle(const TableData& t, const core::TableCellStyle& rowStyle, int64_t index, int64_t side) {
    if (index < 0 || index >= t.cells.size()) return {};
    const TableCell& c = t.cells[index];
    CellEdgeStyle s{true, rowStyle.borderVisible, rowStyle.borderColor, rowStyle.borderLineweight};
    if (side >= 0 && side < c.edgeVisible.size() && c.edgeVisible[side].set) s.visible = c.edgeVisible[side].visible;
    if (side >= 0 && side < c.edgeColors.size() && c.edgeColors[side].set) s.color = c.edgeColors[side].color;
    if (side >= 0 && side < c.edgeWeights.size() && c.edgeWeights[side].set)
        s.lineweight = c.edgeWeights[side].lineweight;
    return s;
}

bool cellEdgeOverridden(const TableData& t, int64_t index, int64_t side) {
    if (index < 0 || index >= t.cells.size() || side < 0) return false;
    const TableCell& c = t.cells[index];
    if (side < c.edgeVisible.size() && c.edgeVisible[side].set) return true;
    if (side < c.edgeColors.size() && c.edgeColors[side].set) return true;
    return side < c.edgeWeights.size() && c.edgeWeights[side].set;
}

std::pair<Point2, Point2> cellEdgeEnds(const rt::List<Point2>& k, int64_t side) {
    if (k.size() < 4) return {};
    switch (side) {
    case 0: return {k[0], k[1]};
    case 1: return {k[1], k[2]};
    case 2: return {k[3], k[2]};
    default: return {k[0], k[3]};
    }
}

void drawCellEdge(const EdgeContext& ctx, rt::List<core::Entity>& out, int64_t side, int64_t neighbour,
                  int64_t neighbourSide, int64_t neighbourRow) {
    CellEdgeStyle style = cellEdgeStyle(ctx.table, ctx.rowStyle, ctx.cellIndex, side);
    if (neighbour >= 0 && !cellEdgeOverridden(ctx.table, ctx.cellIndex, side) &&
        cellEdgeOverridden(ctx.table, neighbour, neighbourSide))
        style = cellEdgeStyle(ctx.table, rowCellStyle(ctx.tableStyle, ctx.table.rowTypes, neighbourRow), neighbour,
                              neighbourSide);
    if (!style.exists || !style.visible) return;
    auto [a, b] = cellEdgeEnds(ctx.corners, side);
    core::Entity e = generated(style.color);
    e.lineweight = style.lineweight;
    core::setPayload(e, core::LineData{a.x, a.y, b.x, b.y});
    out.push(std::move(e));
}

// ---- drawing -------------------------------------------------------------------------------------

namespace {

void blockCellInsert(const core::Drawing& d, const TableData& t, const CellBox& box, const TableCell& cell,
                     const ResolvedCellStyle& s, rt::List<core::Entity>& out) {
    std::optional<core::Block> block = core::getBlock(d, cell.blockName);
    if (!block) return;
    Extents e = blockExtents(d, cell.blockName, 0);
    if (!e.valid()) e = Extents{block->baseX, block->baseY, block->baseX, block->baseY};
    double k = cell.blockScale > 0 ? cell.blockScale : 1.0;
    double theta = cell.blockRotation + t.rotation;
    auto [w, h] = blockCellSize(d, cell);
    auto [hm, vm] = tableMargins(d, t);
    int64_t a = s.alignment, col = (a - 1) % 3;
    double cx = col == 0 ? box.left + hm + w / 2 : col == 1 ? (box.left + box.right) / 2 : box.right - hm - w / 2;
    double cy = a <= 3 ? box.top - vm - h / 2 : a <= 6 ? (box.top + box.bottom) / 2 : box.bottom + vm + h / 2;
    Point2 P = local(t, cx, cy);
    double c = std::cos(theta), sn = std::sin(theta);
    auto place = [&](double px, double py) {
        double u = k * (px - block->baseX), v = k * (py - block->baseY);
        return Point2{u * c - v * sn, u * sn + v * c};
    };
    Point2 off = place((e.minX + e.maxX) / 2, (e.minY + e.maxY) / 2);
    Point2 I{P.x - off.x, P.y - off.y};
    // Attribute values from the cell text: one TAG=value per line.
    rt::Map<rt::Str, rt::Str> values;
    for (const rt::Str& piece : cell.text.split("\n"_s)) {
        int64_t eq = piece.indexOf("="_s);
        if (eq < 0) continue;
        values.set(piece.slice(0, eq).trimmed().uppercased(), piece.slice(eq + 1, piece.count()));
    }
    core::InsertData ins;
    ins.blockName = block->name;
    ins.x = I.x, ins.y = I.y;
    ins.scaleX = ins.scaleY = ins.scaleZ = k;
    ins.rotation = theta;
    for (const core::Entity& de : block->entities) {
        const core::AttDefData* def = core::payloadIf<core::AttDefData>(de);
        if (!def || def->constant) continue;
        core::AttributeRecord at;
        at.tag = def->tag;
        rt::Str value = values.get(def->tag.uppercased()).value_or(def->defaultValue);
        at.text = def->text;
        at.text.contents = value;
        Point2 q = place(def->text.x, def->text.y), qa = place(def->text.alignX, def->text.alignY);
        at.text.x = I.x + q.x, at.text.y = I.y + q.y;
        at.text.alignX = I.x + qa.x, at.text.alignY = I.y + qa.y;
        at.text.height = def->text.height * k;
        at.text.rotation = def->text.rotation + theta;
        at.flags = def->invisible ? 1 : 0;
        at.layer = de.layer, at.color = de.color, at.linetype = de.linetype, at.lineweight = de.lineweight;
        at.linetypeScale = de.linetypeScale, at.transparency = de.transparency, at.visible = de.visible;
        ins.attributes.push(at);
    }
    core::Entity ent = generated(s.textColor);
    core::setPayload(ent, ins);
    out.push(std::move(ent));
}

} // namespace

rt::List<core::Entity> tableEntities(const core::Drawing& d, const TableData& t) {
    rt::List<core::Entity> out;
    int64_t R = tableRows(t), C = tableColumns(t);
    if (R <= 0 || C <= 0 || t.cells.size() / C < R) return out;
    if (t.cells.size() > kMaxDrawnCells) {
        // A table this large only comes from a damaged file: its outline stands for it.
        double W = tableWidth(t), T = tableHeight(t);
        bool up = tableFlowUp(d, t);
        rt::List<Point2> o = up ? rt::List<Point2>{local(t, 0, T), local(t, W, T), local(t, W, 0), local(t, 0, 0)}
                                : rt::List<Point2>{local(t, 0, 0), local(t, W, 0), local(t, W, -T), local(t, 0, -T)};
        for (int k = 0; k < 4; ++k) {
            core::Entity e = generated(core::Color::byBlock());
            core::setPayload(e, core::LineData{o[k].x, o[k].y, o[(k + 1) % 4].x, o[(k + 1) % 4].y});
            out.push(std::move(e));
        }
        return out;
    }
    TableGeometry g = tableLayout(d, t);
    if (g.boxes.empty()) return out;
    core::TableStyle style = tableStyleOf(d, t);
    for (const CellBox& b : g.boxes) {
        ResolvedCellStyle s = cellStyleIn(style, t, b.row, b.column);
        if (!s.fillOn) continue;
        core::Entity e = generated(s.fillColor);
        core::setPayload(e, core::SolidData{{b.corners[0], b.corners[1], b.corners[3], b.corners[2]}});
        out.push(std::move(e));
    }
    bool up = g.flowUp;
    EdgeContext ctx;
    ctx.tableStyle = style;
    ctx.table = t;
    for (const CellBox& b : g.boxes) {
        int64_t r = b.row, c = b.column;
        ctx.rowStyle = rowCellStyle(style, t.rowTypes, r);
        ctx.corners = b.corners;
        ctx.cellIndex = r * C + c;
        drawCellEdge(ctx, out, up ? 2 : 0, cellOwner(t, r - 1, c), up ? 0 : 2, r - 1);
        drawCellEdge(ctx, out, 3, cellOwner(t, r, c - 1), 1, r);
        if (r + b.rowSpan >= R) drawCellEdge(ctx, out, up ? 0 : 2, -1, 0, 0);
        if (c + b.colSpan >= C) drawCellEdge(ctx, out, 1, -1, 0, 0);
    }
    for (const CellBox& b : g.boxes) {
        const TableCell& cell = t.cells[b.row * C + b.column];
        ResolvedCellStyle s = cellStyleIn(style, t, b.row, b.column);
        if (cell.blockName.empty()) {
            rt::Str text = cellDisplayTextIn(style, t, b.row, b.column);
            if (text.empty()) continue;
            core::MTextData m;
            m.x = b.anchor.x, m.y = b.anchor.y;
            m.height = s.textHeight;
            m.contents = text;
            m.refWidth = b.wrapWidth;
            m.rotation = b.textAngle;
            m.style = s.textStyle;
            m.attachment = b.attachment;
            core::Entity e = generated(s.textColor);
            core::setPayload(e, m);
            out.push(std::move(e));
        } else {
            blockCellInsert(d, t, b, cell, s, out);
        }
    }
    return out;
}

rt::List<core::Entity> tableToEntities(const core::Drawing& d, const core::Entity& entity) {
    const core::TableData* p = core::payloadIf<core::TableData>(entity);
    if (!p) return {};
    return tableEntities(d, tableFromPayload(*p));
}

} // namespace zed::annot
