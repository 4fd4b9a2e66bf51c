// The annotation and reference kinds of the entity reader: dimensions and tolerances, leaders and
// multileaders, tables, multilines, images and wipeouts, viewports, construction lines, attribute
// definitions and regions. Each reads the record's own groups (before its extended data) into its
// payload and never fails: a missing group keeps its default.
#include "dxf/read_state.hpp"

#include "core/entity_types.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zed::dxf {

using namespace rt::literals;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// A table larger than this many cells is damage, not a drawing: its rows are cut to fit.
constexpr int64_t kMaxTableCells = 100000;

double rv(const DxfTags& t, int64_t i) { return parseReal(t.value(i)).value_or(0.0); }

// The clip vertices of an image or wipeout: 14 starts a vertex, 24 sets its y.
rt::List<core::Point2> clipVertices(const DxfTags& t, int64_t s, int64_t e) {
    rt::List<core::Point2> v;
    for (int64_t i = s; i < e; ++i) {
        if (t.code(i) == 14) v.push(core::Point2{rv(t, i), 0.0});
        else if (t.code(i) == 24 && !v.empty()) v.update(v.size() - 1, [&](core::Point2& p) { p.y = rv(t, i); });
    }
    return v;
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-9; }

core::ImageData readImage(const DxfTags& t, int64_t s, int64_t e) {
    core::ImageData d;
    d.widthPixels = pixelCount(findReal(t, s, e, 13, 1.0));
    d.heightPixels = pixelCount(findReal(t, s, e, 23, 1.0));
    d.x = findReal(t, s, e, 10, 0), d.y = findReal(t, s, e, 20, 0);
    d.uX = findReal(t, s, e, 11, 0), d.uY = findReal(t, s, e, 21, 0);
    d.vX = findReal(t, s, e, 12, 0), d.vY = findReal(t, s, e, 22, 0);
    d.clipMode = findInt(t, s, e, 290, 0) != 0;
    int64_t flags = findInt(t, s, e, 70, 3);
    d.show = (flags & 1) != 0;
    d.transparency = (flags & 8) != 0;
    d.clipping = findInt(t, s, e, 280, 0) != 0;
    d.brightness = findInt(t, s, e, 281, 50);
    d.contrast = findInt(t, s, e, 282, 50);
    d.fade = findInt(t, s, e, 283, 0);
    d.imageDef = findHandle(t, s, e, 340);
    rt::List<core::Point2> v = clipVertices(t, s, e);
    double w = static_cast<double>(d.widthPixels), h = static_cast<double>(d.heightPixels);
    if (findInt(t, s, e, 71, 1) == 1 && v.size() >= 2) {
        if (near(v[0].x, -0.5) && near(v[0].y, -0.5) && near(v[1].x, w - 0.5) && near(v[1].y, h - 0.5)) v = {};
        else v = rt::List<core::Point2>{v[0], v[1]};
    } else {
        while (v.size() >= 4 && near(v[v.size() - 1].x, v[0].x) && near(v[v.size() - 1].y, v[0].y)) v.pop();
        if (v.size() < 3) v = {};
        auto corner = [&](core::Point2 p) {
            return (near(p.x, -0.5) || near(p.x, w - 0.5)) && (near(p.y, -0.5) || near(p.y, h - 0.5));
        };
        if (v.size() >= 10 && corner(v[2]) && corner(v[3]) && corner(v[4]) && corner(v[5]) && near(v[6].x, v[1].x) &&
            near(v[6].y, v[1].y) && near(v[7].x, v[0].x) && near(v[7].y, v[0].y)) {
            rt::List<core::Point2> inner{v[0]};
            for (int64_t k = 8; k < v.size(); ++k) inner.push(v[k]);
            v = inner;
            d.clipMode = true;
        }
    }
    d.clipBoundary = v;
    return d;
}

rt::List<core::Point2> readWipeoutBoundary(const DxfTags& t, int64_t s, int64_t e) {
    double px = findReal(t, s, e, 10, 0), py = findReal(t, s, e, 20, 0);
    double ux = findReal(t, s, e, 11, 0), uy = findReal(t, s, e, 21, 0);
    double vx = findReal(t, s, e, 12, 0), vy = findReal(t, s, e, 22, 0);
    double w = findReal(t, s, e, 13, 0), h = findReal(t, s, e, 23, 0);
    double a = w > 0 ? w - 0.5 : 0.5, b = h > 0 ? h - 0.5 : 0.5;
    rt::List<core::Point2> v = clipVertices(t, s, e);
    if (v.size() == 2) {
        core::Point2 p0 = v[0], p1 = v[1];
        v = rt::List<core::Point2>{p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    } else if (v.empty()) {
        v = rt::List<core::Point2>{{-0.5, -0.5}, {a, -0.5}, {a, b}, {-0.5, b}};
    } else if (v.size() > 2 && std::abs(v[v.size() - 1].x - v[0].x) <= 1e-12 &&
               std::abs(v[v.size() - 1].y - v[0].y) <= 1e-12) {
        v.pop();
    }
    rt::List<core::Point2> out;
    for (const core::Point2& p : v)
        out.push(core::Point2{px + (p.x + 0.5) * ux + (b - p.y) * vx, py + (p.x + 0.5) * uy + (b - p.y) * vy});
    return out;
}

core::DimensionData readDimension(const DxfTags& t, int64_t s, int64_t e, int64_t re, std::string_view kind,
                                  const DxfEntityCommon& common, const DxfReadState& state) {
    core::DimensionData d;
    int64_t flags = findInt(t, s, e, 70, 0);
    static constexpr int32_t kByFlags[8] = {0, 1, 2, 4, 5, 3, 6, 0};
    bool arc = kind == "ARC_DIMENSION", large = kind == "LARGE_RADIAL_DIMENSION";
    d.dimType = arc ? 7 : large ? 5 : kByFlags[flags & 7];
    d.defX = findReal(t, s, e, 10, 0), d.defY = findReal(t, s, e, 20, 0);
    d.textX = findReal(t, s, e, 11, 0), d.textY = findReal(t, s, e, 21, 0);
    d.p1X = findReal(t, s, e, 13, 0), d.p1Y = findReal(t, s, e, 23, 0);
    d.p2X = findReal(t, s, e, 14, 0), d.p2Y = findReal(t, s, e, 24, 0);
    d.p3X = findReal(t, s, e, 15, 0), d.p3Y = findReal(t, s, e, 25, 0);
    d.p4X = findReal(t, s, e, 16, 0), d.p4Y = findReal(t, s, e, 26, 0);
    d.angle = findReal(t, s, e, 50, 0) * kDeg;
    d.leaderLength = arc ? 0.0 : findReal(t, s, e, 40, 0);
    d.ordinateX = (flags & 64) != 0;
    d.textUserPosition = (flags & 128) != 0;
    for (int64_t i = s; i < e; ++i)
        if (t.code(i) == 1) {
            d.textOverride = decodeEscapes(decodeCaretCodes(t.value(i), true));
            break;
        }
    d.textRotation = findReal(t, s, e, 53, 0) * kDeg;
    d.dimStyle = findText(t, s, e, 3, "Standard"_s);
    d.blockName = findText(t, s, e, 2, rt::Str());
    d.measurement = findReal(t, s, e, 42, 0);
    if (!arc && !large && (d.dimType == 0 || d.dimType == 1)) {
        for (int64_t i = s; i < e; ++i)
            if (t.code(i) == 52) {
                double o = rv(t, i);
                if (o != 0) d.hasOblique = true, d.oblique = o * kDeg;
                break;
            }
    }
    readDimVarGroups(state, common.dimStylePairs, d.overrides, d.textOverrides);
    if (large) {
        d.dimType = 8;
        double x13 = d.p1X, y13 = d.p1Y;
        d.p1X = d.p2X, d.p1Y = d.p2Y;
        d.p2X = d.p3X, d.p2Y = d.p3Y;
        d.p3X = x13, d.p3Y = y13;
        d.p4X = d.p4Y = 0;
        d.leaderLength = 0;
    }
    // Extended data: the jog position, the DIMDATA list and the break objects.
    int64_t xd = e;
    e = re;
    std::string_view app;
    for (int64_t i = xd; i < e; ++i) {
        if (t.code(i) == 1001) app = trim(t.value(i));
        else if (app == "ACAD_DSTYLE_DIMJAG_POSITION" && t.code(i) == 1010) {
            d.jogX = rv(t, i);
            d.jogY = i + 1 < e && t.code(i + 1) == 1020 ? rv(t, i + 1) : 0.0;
            d.hasJog = true;
        }
    }
    for (const std::string& text : keyedXdataList(t, xd, e, "DIMDATA")) {
        std::string_view v = text;
        if (v.starts_with("jogAt=") && !d.hasJog) {
            auto p = parsePair(v.substr(6));
            d.hasJog = p.has_value();
            d.jogX = p ? p->x : 0.0, d.jogY = p ? p->y : 0.0;
        } else if (v == "autoBreak=1") {
            d.autoBreak = true;
        } else if (v.starts_with("manualBreaks=")) {
            std::string_view rest = v.substr(13);
            while (true) {
                size_t semi = rest.find(';');
                if (auto p = parsePair(rest.substr(0, semi))) d.manualBreaks.push(*p);
                if (semi == std::string_view::npos) break;
                rest = rest.substr(semi + 1);
            }
        } else if (v.starts_with("inspect=")) {
            d.inspect = parseInt(v.substr(8));
        } else if (v.starts_with("inspectLabel=")) {
            d.inspectLabel = rt::Str(v.substr(13));
        } else if (v.starts_with("inspectRate=")) {
            d.inspectRate = rt::Str(v.substr(12));
        }
    }
    app = {};
    bool collecting = false, justOpened = false;
    rt::List<core::Handle> breaks;
    for (int64_t i = xd; i < e; ++i) {
        int c = t.code(i);
        if (c == 1001) {
            app = trim(t.value(i));
            collecting = false;
        } else if (app == "DORERIR" && c == 1002) {
            if (trim(t.value(i)) == "{") justOpened = true;
            else collecting = false;
        } else if (app == "DORERIR" && c == 1000) {
            if (justOpened && decodeName(t.value(i)) == "DIMDATA"_s) collecting = true;
            justOpened = false;
        } else if (c == 1005 && collecting) {
            breaks.push(parseHandle(t.value(i)));
        }
    }
    d.breakObjects = breaks;
    return d;
}

core::ToleranceData readTolerance(const DxfTags& t, int64_t s, int64_t e, const DxfEntityCommon& common,
                                  const DxfReadState& state) {
    core::ToleranceData d;
    d.dimStyle = findText(t, s, e, 3, "Standard"_s);
    for (int64_t i = s; i < e; ++i)
        if (t.code(i) == 1) {
            d.text = decodeEscapes(decodeCaretCodes(t.value(i), false));
            break;
        }
    d.x = findReal(t, s, e, 10, 0), d.y = findReal(t, s, e, 20, 0);
    double dx = findReal(t, s, e, 11, 0), dy = findReal(t, s, e, 21, 0);
    if (dx * dx + dy * dy > 0) {
        double l = std::sqrt(dx * dx + dy * dy);
        d.dirX = l < 1e-9 ? 0.0 : dx / l, d.dirY = l < 1e-9 ? 0.0 : dy / l;
    } else {
        d.dirX = 1, d.dirY = 0;
    }
    core::DimVars numeric;
    rt::Map<rt::Str, rt::Str> texts;
    readDimVarGroups(state, common.dimStylePairs, numeric, texts);
    // Overrides first, then the named style; the drawing's defaults are left to the dimension code.
    auto var = [&](const char* name) -> double {
        if (auto v = numeric.get(rt::Str(name))) return *v;
        for (const core::DimStyle& ds : state.drawing.dimStyles)
            if (ds.name.lowercased() == d.dimStyle.lowercased())
                if (auto v = ds.vars.get(rt::Str(name))) return *v;
        return std::string_view(name) == "DIMSCALE" ? 1.0 : 2.5;
    };
    double txt = var("DIMTXT"), scale = var("DIMSCALE");
    d.height = txt > 0 ? txt * (scale > 0 ? scale : 1.0) : 2.5;
    return d;
}

rt::Str nameOf(const std::unordered_map<core::Handle, rt::Str>& m, core::Handle h, const rt::Str& fallback) {
    auto it = m.find(h);
    return it == m.end() ? fallback : it->second;
}

core::MLeaderData readMultileader(const DxfTags& t, int64_t s, int64_t e, const DxfReadState& state) {
    core::MLeaderData d;
    int64_t c = -1, E = -1;
    for (int64_t i = s; i < e; ++i) {
        if (t.code(i) == 300 && t.value(i).starts_with("CONTEXT_DATA")) c = i + 1;
        else if (t.code(i) == 301 && c >= 0) {
            E = i;
            break;
        }
    }
    int64_t es = s, ee = e;
    if (c >= 0 && E >= 0) {
        int64_t L = c;
        while (L < E && t.code(L) != 302) ++L;
        d.textHeight = findReal(t, c, L, 41, 2.5);
        d.arrowSize = findReal(t, c, L, 140, 2.5);
        d.landingGap = findReal(t, c, L, 145, 0);
        if (findInt(t, c, L, 290, 0) != 0) {
            for (int64_t i = c; i < L; ++i)
                if (t.code(i) == 304) {
                    d.text = decodeEscapes(decodeCaretCodes(t.value(i), true));
                    break;
                }
            d.textX = findReal(t, c, L, 12, 0), d.textY = findReal(t, c, L, 22, 0);
            double dx = findReal(t, c, L, 13, 0), dy = findReal(t, c, L, 23, 0);
            d.textRotation = std::hypot(dx, dy) > 1e-12 ? reduceAngle(std::atan2(dy, dx)) : 0.0;
            d.textWidth = findReal(t, c, L, 43, 0);
            d.textAttachment = findInt(t, c, L, 171, 1);
            d.textStyle = nameOf(state.textStyleNames, findHandle(t, c, L, 340), "Standard"_s);
        }
        if (findInt(t, c, L, 296, 0) != 0) {
            d.blockName = nameOf(state.blockRecordNames, findHandle(t, c, L, 341), rt::Str());
            d.blockX = findReal(t, c, L, 15, 0), d.blockY = findReal(t, c, L, 25, 0);
        }
        for (int64_t i = L; i < E; ++i) {
            if (t.code(i) != 302) continue;
            int64_t j = i + 1;
            while (j < E && t.code(j) != 303) ++j;
            std::vector<rt::List<core::Point2>> lines;
            rt::List<core::Point2> line;
            bool inLine = false, hasConn = false;
            core::Point2 conn;
            for (int64_t k = i + 1; k < j; ++k) {
                int code = t.code(k);
                if (code == 304) line = {}, inLine = true;
                else if (code == 305) {
                    if (inLine && lines.size() < 10000) lines.push_back(line);
                    inLine = false;
                } else if (code == 10 && k + 1 < j) {
                    core::Point2 p{rv(t, k), rv(t, k + 1)};
                    if (inLine) line.push(p);
                    else if (!hasConn) conn = p, hasConn = true;
                } else if (code == 40 && !inLine) {
                    d.doglegLength = rv(t, k);
                }
            }
            if (lines.empty()) lines.emplace_back();
            for (rt::List<core::Point2>& l : lines) {
                if (hasConn) l.push(conn);
                d.leaders.push(l);
            }
            i = j;
        }
        es = E + 1;
    }
    core::Handle style = findHandle(t, es, ee, 340);
    d.style = style != 0 ? handleRef(style) : "Standard"_s;
    for (int64_t i = es; i < ee; ++i)
        if (t.code(i) == 91) {
            d.leaderColor = packedColor(parseInt(t.value(i)));
            break;
        }
    for (int64_t i = es; i < ee; ++i)
        if (t.code(i) == 92) {
            d.textColor = packedColor(parseInt(t.value(i)));
            break;
        }
    if (d.arrowSize == 2.5) d.arrowSize = findReal(t, es, ee, 42, 2.5);
    if (d.doglegLength == 0) d.doglegLength = findReal(t, es, ee, 41, 0);
    for (int64_t i = es; i < ee; ++i)
        if (t.code(i) == 343) {
            auto it = state.textStyleNames.find(parseHandle(t.value(i)));
            if (it != state.textStyleNames.end() && d.textStyle == "Standard"_s) d.textStyle = it->second;
            break;
        }
    // Block attributes: the values after the context block, by the content block's definitions.
    if (!d.blockName.empty()) {
        int64_t close = -1;
        for (int64_t i = s; i < e; ++i)
            if (t.code(i) == 301 && trim(t.value(i)) == "}") {
                close = i;
                break;
            }
        if (close >= 0) {
            std::unordered_map<core::Handle, rt::Str> tags;
            for (const core::Block& b : state.drawing.blocks)
                if (b.name.lowercased() == d.blockName.lowercased()) {
                    for (const core::Entity& en : b.entities)
                        if (const core::AttDefData* a = core::payloadIf<core::AttDefData>(en)) tags[en.handle] = a->tag;
                    break;
                }
            core::Handle pending = 0;
            for (int64_t i = close + 1; i < e; ++i) {
                int code = t.code(i);
                if (code == 10) d.scale = rv(t, i);
                else if (code == 43) d.extraValue = rv(t, i);
                else if (code == 330) pending = parseHandle(t.value(i));
                else if (code == 302 && pending != 0) {
                    auto it = tags.find(pending);
                    if (it != tags.end()) d.overrides.set(it->second, decodeEscapes(t.value(i)));
                    pending = 0;
                }
            }
            if (d.scale == 0) d.scale = 1.0;
        }
    }
    return d;
}

// The table's grid and cell texts. The table subsystem gives the payload's unnamed fields their
// roles; until then the reader keeps: text1 the style ("#H" until the styles are known), text2
// the block name, word1/word2 the insertion point, word3 the rotation, word4/word5 the horizontal
// and vertical margins (flag1/flag2 say whether each was given), index the flow (1 upward).
core::TableData readTable(const DxfTags& t, int64_t s, int64_t e, core::Handle handle, DxfReadState& state) {
    core::TableData d;
    d.flag1 = d.flag2 = 0;
    d.word1 = findReal(t, s, e, 10, 0), d.word2 = findReal(t, s, e, 20, 0);
    int64_t m = findSubclass(t, s, e, "AcDbTable");
    if (m < 0) m = e;
    d.text2 = findText(t, s, m, 2, rt::Str());
    double base = findReal(t, s, m, 50, 0);
    double dx = 1, dy = 0;
    core::Handle style = 0;
    std::vector<double> heights, widths;
    struct Cell {
        std::string text, pending, valueText, valuePending, valueString;
        bool block = false;
        core::Handle blockRecord = 0;
        std::vector<core::Handle> defs;
        std::vector<std::string> attTexts;
    };
    std::vector<Cell> cells;
    bool open = false, valueBlock = false;
    int64_t cellIndex = -1;
    for (int64_t i = (m < e ? m + 1 : e); i < e; ++i) {
        int code = t.code(i);
        std::string_view v = t.value(i);
        if (code == 171) {
            ++cellIndex;
            if (cells.size() < static_cast<size_t>(kMaxTableCells)) cells.emplace_back();
            cells.back().block = parseInt(v) == 2;
            open = true;
            valueBlock = false;
            continue;
        }
        if (code == 344 && cellIndex >= 0) {
            core::Handle f = parseHandle(v);
            if (f != 0) state.tableCellFields[handle].emplace_back(cellIndex, f);
            continue;
        }
        bool tableLevel = !open || code == 40 || code == 41 || code == 70 || code == 280 || code == 281;
        if (open && valueBlock) {
            Cell& c = cells.back();
            if (code == 304) valueBlock = false;
            else if (code == 1) c.valueText = c.valuePending + std::string(v), c.valuePending.clear();
            else if (code == 2) c.valuePending += v;
            else if (code == 302) c.valueString = std::string(v);
            continue;
        }
        if (tableLevel) {
            switch (code) {
            case 11: if (!open) dx = rv(t, i); break;
            case 21: if (!open) dy = rv(t, i); break;
            case 40: d.word4 = rv(t, i), d.flag1 = 1; break;
            case 41: d.word5 = rv(t, i), d.flag2 = 1; break;
            case 70: d.index = parseInt(v) == 1 ? 1 : 0; break;
            case 141: if (!open) heights.push_back(rv(t, i)); break;
            case 142: if (!open) widths.push_back(rv(t, i)); break;
            case 342: if (!open) style = parseHandle(v); break;
            default: break;
            }
            continue;
        }
        Cell& c = cells.back();
        switch (code) {
        case 1: c.text = c.pending + std::string(v), c.pending.clear(); break;
        case 2: c.pending += v; break;
        case 300:
            if (c.attTexts.size() < 10000) c.attTexts.push_back(decodeEscapes(decodeCaretCodes(v, false)).str());
            break;
        case 301: valueBlock = v == "CELL_VALUE"; break;
        case 331:
            if (c.defs.size() < 10000) c.defs.push_back(parseHandle(v));
            break;
        case 340: c.blockRecord = parseHandle(v); break;
        default: break;
        }
    }
    d.word3 = reduceAngle(base * kDeg + std::atan2(dy, dx));
    d.text1 = style != 0 ? handleRef(style) : "Standard"_s;
    int64_t rows = static_cast<int64_t>(heights.size()), cols = static_cast<int64_t>(widths.size());
    // Rows times columns from the file is never trusted: a table past the cell limit loses rows.
    if (cols > 0 && rows > kMaxTableCells / cols) {
        rows = kMaxTableCells / cols;
        noteCount(state, "tables cut to 100000 cells", handle);
    }
    for (int64_t r = 0; r < rows; ++r) d.rows.push(core::TableRow{heights[static_cast<size_t>(r)]});
    for (double w : widths) d.columns.push(core::TableColumn{w});
    for (int64_t i = 0; i < rows * cols; ++i) {
        core::TableCell cell;
        if (i < static_cast<int64_t>(cells.size())) {
            const Cell& c = cells[static_cast<size_t>(i)];
            if (c.block) {
                std::string text;
                rt::Str name = nameOf(state.blockRecordNames, c.blockRecord, rt::Str());
                size_t n = std::min(c.defs.size(), c.attTexts.size());
                for (const core::Block& b : state.drawing.blocks) {
                    if (b.name.lowercased() != name.lowercased()) continue;
                    for (size_t k = 0; k < n; ++k)
                        for (const core::Entity& en : b.entities)
                            if (en.handle == c.defs[k])
                                if (const core::AttDefData* a = core::payloadIf<core::AttDefData>(en)) {
                                    if (!text.empty()) text.push_back('\n');
                                    text += a->tag.str() + "=" + c.attTexts[k];
                                }
                    break;
                }
                cell.text = rt::Str(text);
            } else {
                const std::string& raw = !c.text.empty() ? c.text : !c.valueText.empty() ? c.valueText : c.valueString;
                cell.text = decodeEscapes(decodeCaretCodes(raw, true));
            }
        }
        d.cells.push(std::move(cell));
    }
    return d;
}

core::MLineData readMline(const DxfTags& t, int64_t s, int64_t e) {
    core::MLineData d;
    d.style = findText(t, s, e, 2, "Standard"_s);
    d.scale = findReal(t, s, e, 40, 1.0);
    d.justification = findInt(t, s, e, 70, 0);
    int64_t flags = findInt(t, s, e, 71, 1);
    d.closed = (flags & 2) != 0;
    d.suppressStartCaps = (flags & 4) != 0;
    d.suppressEndCaps = (flags & 8) != 0;
    // One break list per vertex and element, vertex by vertex.
    std::vector<std::vector<std::vector<double>>> raw;
    int64_t pending = -1;
    std::vector<double> current;
    for (int64_t i = s; i < e; ++i) {
        int code = t.code(i);
        if (code == 11) {
            d.vertices.push(core::Point2{rv(t, i), i + 1 < e && t.code(i + 1) == 21 ? rv(t, i + 1) : 0.0});
            raw.emplace_back();
        } else if (code == 74 && !raw.empty()) {
            int64_t n = parseInt(t.value(i));
            current.clear();
            if (n == 0) raw.back().emplace_back(), pending = -1;
            else pending = n;
        } else if (code == 41 && pending > 0) {
            current.push_back(rv(t, i));
            if (--pending == 0) raw.back().push_back(current), pending = -1;
        }
    }
    bool any = false;
    rt::List<rt::List<double>> params;
    for (const auto& vertex : raw)
        for (const auto& p : vertex) {
            rt::List<double> q;
            if (p.size() >= 2 && std::abs(p[1]) > 1e-12) q.push(0.0), q.push(p[1]);
            for (size_t k = 2; k < p.size(); ++k) q.push(p[k]);
            any |= !q.empty();
            params.push(q);
        }
    if (any) d.elementParams = params;
    return d;
}

core::ViewportData readViewport(const DxfTags& t, int64_t s, int64_t e, int64_t recEnd) {
    core::ViewportData d;
    int64_t m = findSubclass(t, s, e, "AcDbViewport");
    if (m < 0) m = s;
    d.centerX = findReal(t, m, e, 10, 0), d.centerY = findReal(t, m, e, 20, 0);
    d.width = findReal(t, m, e, 40, 0), d.height = findReal(t, m, e, 41, 0);
    d.viewCenterX = findReal(t, m, e, 12, 0), d.viewCenterY = findReal(t, m, e, 22, 0);
    d.viewHeight = findReal(t, m, e, 45, 1.0);
    d.id = findInt(t, m, e, 69, 2);
    auto turn = [&] {
        if (d.twist == 0) return;
        double c = std::cos(d.twist), sn = std::sin(d.twist), x = d.viewCenterX, y = d.viewCenterY;
        d.viewCenterX = x * c + y * sn, d.viewCenterY = y * c - x * sn;
    };
    d.twist = twistOf(findReal(t, m, e, 51, 0) * kDeg);
    turn();
    bool has90 = false;
    for (int64_t i = m; i < e && !has90; ++i) has90 = t.code(i) == 90;
    if (has90) {
        int64_t st = findInt(t, m, e, 90, 0);
        d.on = (st & 131072) == 0;
        d.locked = (st & 16384) != 0;
        d.ucsIcon = (st & 32) != 0;
        d.grid = (st & 512) != 0;
    } else {
        d.on = findInt(t, m, e, 68, 1) != 0;
        std::string_view app;
        bool in = false;
        std::vector<double> reals;
        std::vector<int64_t> ints;
        for (int64_t i = e; i < recEnd; ++i) {
            int code = t.code(i);
            if (code == 1001) app = trim(t.value(i)), in = false;
            else if (code == 1000 && app == "ACAD" && trim(t.value(i)) == "MVIEW") in = true;
            else if (in && code == 1040) reals.push_back(rv(t, i));
            else if (in && code == 1070) ints.push_back(parseInt(t.value(i)));
            else if (in && code == 1003) d.frozenLayers.push(decodeName(t.value(i)));
        }
        if (reals.size() > 3) {
            d.twist = twistOf(reals[0]);
            d.viewHeight = reals[1];
            d.viewCenterX = reals[2], d.viewCenterY = reals[3];
            turn();
        }
        if (ints.size() > 6) {
            d.ucsIcon = (ints[4] & 1) != 0;
            d.grid = ints[6] != 0;
        }
    }
    for (int64_t i = m; i < e; ++i)
        if (t.code(i) == 331 || t.code(i) == 341)
            if (core::Handle h = parseHandle(t.value(i))) d.frozenLayers.push(handleRef(h));
    d.clipBoundary = findHandle(t, m, e, 340);
    d.shadePlot = findInt(t, m, e, 170, 0);
    d.annoScale = rt::Str();
    return d;
}

} // namespace

int readAnnotationEntity(std::string_view kind, const DxfTags& t, int64_t s, int64_t e, int64_t xd,
                          const DxfEntityCommon& common, core::Entity& ent, DxfReadState& state) {
    auto plan = [&] { ent.normal = core::Point3{0, 0, 1}; };
    if (kind == "DIMENSION" || kind == "ARC_DIMENSION" || kind == "LARGE_RADIAL_DIMENSION") {
        // The body ends at the first embedded object, as the extended data follows it.
        int64_t be = xd;
        for (int64_t i = s + 1; i < xd; ++i)
            if (t.code(i) == 101) {
                be = i;
                break;
            }
        core::setPayload(ent, readDimension(t, s, be, e, kind, common, state));
    } else if (kind == "TOLERANCE") {
        core::setPayload(ent, readTolerance(t, s, xd, common, state));
        ent.elevation = findReal(t, s, xd, 30, 0);
    } else if (kind == "MULTILEADER" || kind == "MLEADER") {
        core::setPayload(ent, readMultileader(t, s, xd, state));
    } else if (kind == "ACAD_TABLE") {
        core::TableData d = readTable(t, s, xd, ent.handle, state);
        core::setPayload(ent, std::move(d));
        ent.elevation = findReal(t, s, xd, 30, 0);
    } else if (kind == "MLINE") {
        core::setPayload(ent, readMline(t, s, xd));
    } else if (kind == "IMAGE") {
        core::setPayload(ent, readImage(t, s, xd));
        ent.elevation = findReal(t, s, xd, 30, 0);
        plan();
    } else if (kind == "WIPEOUT") {
        core::setPayload(ent, core::WipeoutData{readWipeoutBoundary(t, s, xd)});
        plan();
    } else if (kind == "VIEWPORT") {
        core::setPayload(ent, readViewport(t, s, xd, e));
        plan();
    } else if (kind == "RAY" || kind == "XLINE") {
        core::RayData r;
        r.baseX = findReal(t, s, xd, 10, 0), r.baseY = findReal(t, s, xd, 20, 0);
        double dx = findReal(t, s, xd, 11, 0), dy = findReal(t, s, xd, 21, 0), l = std::hypot(dx, dy);
        r.dirX = l < 1e-9 ? 0.0 : dx / l, r.dirY = l < 1e-9 ? 0.0 : dy / l;
        if (kind == "RAY") core::setPayload(ent, r);
        else core::setPayload(ent, core::XLineData{r});
        plan();
    } else if (kind == "LEADER") {
        core::LeaderData d;
        for (int64_t i = s; i < xd; ++i) {
            if (t.code(i) == 10) d.vertices.push(core::Point2{rv(t, i), 0.0});
            else if (t.code(i) == 20 && !d.vertices.empty())
                d.vertices.update(d.vertices.size() - 1, [&](core::Point2& p) { p.y = rv(t, i); });
        }
        d.arrowhead = findInt(t, s, xd, 71, 1) != 0;
        d.splinePath = findInt(t, s, xd, 72, 0) == 1;
        d.dimStyle = findText(t, s, xd, 3, "Standard"_s);
        d.annotation = findHandle(t, s, xd, 340);
        rt::Map<rt::Str, rt::Str> texts;
        readDimVarGroups(state, common.dimStylePairs, d.overrides, texts);
        core::setPayload(ent, std::move(d));
    } else if (kind == "ATTDEF") {
        core::AttDefData d;
        d.tag = findText(t, s, xd, 2, rt::Str());
        d.prompt = findText(t, s, xd, 3, rt::Str());
        for (int64_t i = s; i < xd; ++i)
            if (t.code(i) == 1) {
                d.defaultValue = decodeEscapes(decodeCaretCodes(t.value(i), false));
                break;
            }
        int64_t f = findInt(t, s, xd, 70, 0);
        d.invisible = f & 1, d.constant = f & 2, d.verify = f & 4, d.preset = f & 8;
        d.text.x = findReal(t, s, xd, 10, 0), d.text.y = findReal(t, s, xd, 20, 0);
        d.text.height = findReal(t, s, xd, 40, 1.0);
        d.text.contents = d.defaultValue;
        d.text.rotation = findReal(t, s, xd, 50, 0) * kDeg;
        d.text.style = findText(t, s, xd, 7, "Standard"_s);
        d.text.widthFactor = findReal(t, s, xd, 41, 1.0);
        d.text.oblique = findReal(t, s, xd, 51, 0) * kDeg;
        d.text.hAlign = static_cast<int32_t>(std::clamp<int64_t>(findInt(t, s, xd, 72, 0), 0, 5));
        d.text.vAlign = static_cast<int32_t>(std::clamp<int64_t>(findInt(t, s, xd, 74, 0), 0, 3));
        d.text.alignX = findReal(t, s, xd, 11, d.text.x), d.text.alignY = findReal(t, s, xd, 21, d.text.y);
        core::setPayload(ent, std::move(d));
        ent.elevation = findReal(t, s, xd, 30, 0);
    } else if (kind == "REGION") {
        // Stand-in until the ACIS body readers land: the SAT lines are kept as the body, with no
        // outline; a region without lines (its body in the file's binary data) gives no entity.
        std::string text, pending;
        for (int64_t i = s; i < xd; ++i) {
            if (t.code(i) == 3) pending += t.value(i);
            else if (t.code(i) == 1) {
                text += pending;
                text += t.value(i);
                text.push_back('\n');
                pending.clear();
            }
        }
        if (text.empty()) {
            noteCount(state, "REGION entities without ACIS data skipped", ent.handle);
            return -1;
        }
        core::RegionData r;
        r.body = rt::Bytes::of(text);
        r.noOutline = true;
        r.acisVersion = parseInt(text.substr(0, text.find(' ')));
        noteCount(state, "REGION bodies kept without their outline (not a planar region Dorerir reads)", ent.handle);
        core::setPayload(ent, std::move(r));
    } else {
        return 0;
    }
    return 1;
}

} // namespace zed::dxf
