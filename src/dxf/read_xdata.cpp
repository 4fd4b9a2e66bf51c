// The groups every entity record shares, its extended data, and the small value readers that
// several record readers use: caret codes, "x,y" pairs, keyed extended-data lists and MTEXT columns.
#include "dxf/read_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace zed::dxf {

using namespace rt::literals;

std::string decodeCaretCodes(std::string_view s, bool paragraph) {
    if (s.find('^') == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '^' || i + 1 >= s.size()) {
            out.push_back(s[i]);
            continue;
        }
        char c = s[i + 1];
        if (c == ' ') out.push_back('^');
        else if (c == 'I') out.push_back('\t');
        else if (c == 'J') out += paragraph ? "\\P" : "\n";
        else if (c == 'M') {
        } else {
            out.push_back('^');
            out.push_back(c);
        }
        ++i;
    }
    return out;
}

rt::Str decodeName(std::string_view text) {
    if (text.find('^') == std::string_view::npos) return decodeEscapes(text);
    return decodeEscapes(decodeCaretCodes(text, false));
}

std::string formatHex(core::Handle h) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
    return buf;
}

int64_t findSubclass(const DxfTags& t, int64_t start, int64_t end, std::string_view name) {
    for (int64_t i = start; i < end; ++i)
        if (t.code(i) == 100 && trim(t.value(i)) == name) return i;
    return -1;
}

rt::Map<rt::Str, rt::Str> xdataMap(const std::vector<rt::Str>& texts) {
    rt::Map<rt::Str, rt::Str> m;
    if (texts.empty()) return m;
    bool anyEq = false;
    for (const rt::Str& s : texts) anyEq |= s.view().find('=') != std::string_view::npos;
    auto append = [&](const rt::Str& key, std::string_view value) {
        std::optional<rt::Str> old = m.get(key);
        m.set(key, old ? rt::Str(old->str() + std::string(value)) : rt::Str(value));
    };
    if (anyEq) {
        for (size_t i = 0; i < texts.size(); ++i) {
            std::string_view v = texts[i].view();
            size_t eq = v.find('=');
            if (eq == std::string_view::npos) append(rt::Str(std::to_string(i)), v);
            else append(rt::Str(v.substr(0, eq)), v.substr(eq + 1));
        }
    } else {
        for (size_t i = 0; i + 1 < texts.size(); i += 2) append(texts[i], texts[i + 1].view());
    }
    return m;
}

bool isAnnotative(const DxfTags& t, int64_t start, int64_t end) {
    bool inApp = false;
    int seen = 0;
    for (int64_t i = start; i < end; ++i) {
        int c = t.code(i);
        if (c == 1001) {
            inApp = trim(t.value(i)) == "AcadAnnotative";
            seen = 0;
        } else if (inApp && c == 1070 && ++seen == 2) {
            return parseInt(t.value(i)) != 0;
        }
    }
    return false;
}

std::vector<std::string> keyedXdataList(const DxfTags& t, int64_t start, int64_t end, std::string_view key) {
    std::vector<std::string> out;
    bool inApp = false, justOpened = false, collecting = false;
    int64_t depth = 0;
    for (int64_t i = start; i < end; ++i) {
        int c = t.code(i);
        if (c == 1001) {
            inApp = trim(t.value(i)) == "DORERIR";
            collecting = false;
            continue;
        }
        if (!inApp) continue;
        if (c == 1002) {
            if (trim(t.value(i)) == "{") {
                ++depth;
                justOpened = true;
            } else {
                --depth;
                collecting = collecting && depth > 0;
            }
        } else if (c == 1000) {
            std::string text = decodeName(t.value(i)).str();
            if (justOpened && text == key) collecting = true;
            else if (collecting) out.push_back(std::move(text));
            justOpened = false;
        }
    }
    return out;
}

std::optional<core::Point2> parsePair(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(comma + 1);
    std::string_view second = rest.substr(0, rest.find(','));
    auto x = parseReal(trim(text.substr(0, comma))), y = parseReal(trim(second));
    if (!x || !y) return std::nullopt;
    return core::Point2{*x, *y};
}

core::Point2 parsePairLoose(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return core::Point2{};
    std::string_view rest = text.substr(comma + 1);
    std::string_view first = text.substr(0, comma), second = rest.substr(0, rest.find(','));
    // Blanks around a part make it no number here.
    auto strict = [](std::string_view p) {
        if (p.empty() || p.front() == ' ' || p.back() == ' ') return 0.0;
        return parseReal(p).value_or(0.0);
    };
    return core::Point2{strict(first), strict(second)};
}

double reduceAngle(double a) {
    if (!std::isfinite(a)) return 0.0;
    double r = a - 2 * std::numbers::pi * std::floor(a / (2 * std::numbers::pi));
    if (r >= 2 * std::numbers::pi) r -= 2 * std::numbers::pi;
    return r < 0 ? 0.0 : r;
}

double twistOf(double radians) {
    double r = reduceAngle(radians);
    return r < 1e-12 || r > 2 * std::numbers::pi - 1e-12 ? 0.0 : r;
}

core::Color colorOf62(int64_t v) {
    if (v == 0) return core::Color::byBlock();
    if (v >= 1 && v <= 255) return core::Color::index(v);
    return core::Color::byLayer();
}

core::Color packedColor(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    switch ((u >> 24) & 0xFF) {
    case 0xC0: return core::Color::byLayer();
    case 0xC2: return core::Color::rgb(static_cast<int64_t>(u & 0xFFFFFF));
    case 0xC3: return (u & 0xFF) == 0 ? core::Color::byBlock() : core::Color::index(static_cast<int64_t>(u & 0xFF));
    default: return core::Color::byBlock();
    }
}

int64_t pixelCount(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::round(v));
}

namespace {

int64_t transparencyOf(int64_t v) {
    if ((v & 0x02000000) == 0) return -1;
    return std::llround(static_cast<double>(255 - (v & 0xFF)) * 100.0 / 255.0);
}

bool isIntText(std::string_view s) {
    s = trim(s);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

DxfEntityCommon readEntityCommon(const DxfTags& t, int64_t start, int64_t end, core::Entity& e, DxfReadState& state) {
    DxfEntityCommon c;
    int64_t xd = xdataStart(t, start, end);
    c.xdataStart = xd;
    int64_t stop = xd;
    double nx = 0, ny = 0, nz = 1;
    bool trueColor = false, inBrace = false, dict = false;
    for (int64_t i = start + 1; i < xd; ++i) {
        int code = t.code(i);
        if (i < stop) {
            if (code == 100 && trim(t.value(i)) != "AcDbEntity") {
                stop = i;
            } else if (code == 102) {
                std::string_view v = trim(t.value(i));
                inBrace = !v.empty() && v[0] == '{';
                dict = v == "{ACAD_XDICTIONARY";
                continue;
            } else if (inBrace) {
                if (dict && code == 360) c.xdict = parseHandle(t.value(i));
                continue;
            } else {
                switch (code) {
                case 5: e.handle = parseHandle(t.value(i)); break;
                case 8: e.layer = internName(state, t.value(i)); break;
                case 6: e.linetype = internName(state, t.value(i)); break;
                case 62:
                    if (!trueColor) e.color = colorOf62(parseInt(t.value(i)));
                    break;
                case 420:
                    e.color = core::Color::rgb(parseInt(t.value(i)) & 0xFFFFFF);
                    trueColor = true;
                    break;
                case 370: e.lineweight = std::clamp<int64_t>(parseInt(t.value(i)), -3, 211); break;
                case 48: e.linetypeScale = parseReal(t.value(i)).value_or(0.0); break;
                case 60: e.visible = parseInt(t.value(i)) != 1; break;
                case 440: e.transparency = transparencyOf(parseInt(t.value(i))); break;
                case 67: c.paper = parseInt(t.value(i)) == 1; break;
                default: break;
                }
                if (code != 39 && code != 210 && code != 220 && code != 230) continue;
            }
        }
        // Extrusion and thickness lie in the kind's own part of the record.
        switch (code) {
        case 39: e.thickness = parseReal(t.value(i)).value_or(0.0); break;
        case 210: nx = parseReal(t.value(i)).value_or(0.0); break;
        case 220: ny = parseReal(t.value(i)).value_or(0.0); break;
        case 230: nz = parseReal(t.value(i)).value_or(1.0); break;
        case 102: {
            // An extension dictionary after the subclass marker still names the entity's.
            std::string_view v = trim(t.value(i));
            dict = v == "{ACAD_XDICTIONARY";
            break;
        }
        case 360:
            if (dict) c.xdict = parseHandle(t.value(i));
            break;
        default: break;
        }
    }
    if (e.layer.empty()) e.layer = "0"_s;
    c.handle = e.handle;
    c.mirrored = std::abs(nx) < 1e-9 && std::abs(ny) < 1e-9 && nz < 0;
    if (std::abs(nx) >= 1e-9 || std::abs(ny) >= 1e-9 || nz == 0) {
        e.normal = core::Point3{nx, ny, nz};
        noteCount(state, "entities in a tilted plane kept in their plane", e.handle);
    }
    seeHandle(state, e.handle);
    if (c.xdict != 0 && e.handle != 0) state.entityXdicts[e.handle] = c.xdict;
    if (xd >= end) return c;

    // Extended data.
    std::string_view app;
    int64_t depth = 0, pending = -1;
    bool opened = true, inArray = false, skipping = false, inStyle = false;
    std::vector<rt::Str> texts;
    for (int64_t i = xd; i < end; ++i) {
        int code = t.code(i);
        std::string_view v = t.value(i);
        if (code == 1001) {
            app = trim(v);
            inStyle = false;
            continue;
        }
        if (app == "DORERIR") {
            if (code == 1002) {
                if (trim(v) == "{") {
                    ++depth;
                    opened = true;
                } else if (--depth <= 0) {
                    inArray = skipping = false;
                }
            } else if (code == 1000) {
                rt::Str text = decodeName(v);
                // Only the ARRAY and DIMDATA lists are read apart; any other list keeps its first text.
                if (opened && depth > 0 && (text == "ARRAY"_s || text == "DIMDATA"_s || skipping)) {
                    if (text == "ARRAY"_s) inArray = true;
                    else skipping = true;
                    opened = false;
                } else if (skipping) {
                    opened = false;
                } else {
                    if (inArray) c.arrayTexts.push_back(std::move(text));
                    else texts.push_back(std::move(text));
                    opened = skipping = false;
                }
            } else if (code == 1005 && inArray) {
                c.arrayHandles.push_back(parseHandle(v));
            }
        } else if (app == "ACAD") {
            if (code == 1000 && v == "DSTYLE") {
                inStyle = true;
            } else if (code == 1002) {
                inStyle = inStyle && trim(v) != "}";
            } else if (inStyle) {
                if (pending < 0) {
                    if (code == 1070) pending = parseInt(v);
                } else {
                    c.dimStylePairs.emplace_back(static_cast<int32_t>(std::clamp<int64_t>(pending, -1, 100000)), v);
                    pending = -1;
                }
            }
        }
    }
    if (!texts.empty()) e.xdata = xdataMap(texts);
    e.annotative = isAnnotative(t, xd, end);
    return c;
}

std::optional<core::ArrayLink> readArrayParams(const DxfEntityCommon& c) {
    if (c.arrayTexts.empty()) return std::nullopt;
    core::ArrayLink a;
    for (const rt::Str& text : c.arrayTexts) {
        std::string_view s = text.view();
        size_t eq = s.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view k = s.substr(0, eq), v = s.substr(eq + 1);
        auto real = [&] { return parseReal(v).value_or(0.0); };
        if (k == "kind") a.kind = v == "polar" ? 1 : v == "path" ? 2 : 0;
        else if (k == "source") a.source = rt::Str(v);
        else if (k == "base") a.baseX = parsePairLoose(v).x, a.baseY = parsePairLoose(v).y;
        else if (k == "cols") a.cols = parseInt(v);
        else if (k == "rows") a.rows = parseInt(v);
        else if (k == "levels") a.levels = parseInt(v);
        else if (k == "colSpacing") a.colSpacing = real();
        else if (k == "rowSpacing") a.rowSpacing = real();
        else if (k == "levelSpacing") a.levelSpacing = real();
        else if (k == "axisAngle") a.axisAngle = real();
        else if (k == "center") a.center = parsePairLoose(v);
        else if (k == "count") a.count = parseInt(v);
        else if (k == "fillAngle") a.fillAngle = real();
        else if (k == "rotateItems") a.rotateItems = v != "0";
        else if (k == "itemSpacing") a.itemSpacing = real();
        else if (k == "divide") a.divide = v != "0";
        else if (k == "alignItems") a.alignItems = v != "0";
        else if (k == "removed") {
            size_t from = 0;
            while (from <= v.size()) {
                size_t comma = v.find(',', from);
                std::string_view part = trim(v.substr(from, comma == std::string_view::npos ? v.npos : comma - from));
                if (isIntText(part)) a.removed.push(parseInt(part));
                if (comma == std::string_view::npos) break;
                from = comma + 1;
            }
        } else if (k == "replaced") {
            size_t colon = v.find(':');
            if (colon != std::string_view::npos && isIntText(v.substr(0, colon)))
                a.replaced.set(parseInt(v.substr(0, colon)), rt::Str(v.substr(colon + 1)));
        }
    }
    // Counts from the file are bounded like the block reference grids: more is damage.
    constexpr int64_t kMaxRepeat = 32767;
    a.cols = std::clamp<int64_t>(a.cols, 1, kMaxRepeat);
    a.rows = std::clamp<int64_t>(a.rows, 1, kMaxRepeat);
    a.levels = std::clamp<int64_t>(a.levels, 1, kMaxRepeat);
    a.count = std::clamp<int64_t>(a.count, 1, kMaxRepeat);
    if (!c.arrayHandles.empty() && c.arrayHandles[0] != 0) a.source = handleRef(c.arrayHandles[0]);
    if (a.kind == 2 && c.arrayHandles.size() >= 2) a.pathHandle = c.arrayHandles[1];
    return a;
}

std::vector<core::Handle> readMtextColumns(const DxfTags& t, int64_t s, int64_t xd, int64_t e, core::MTextData& d) {
    std::vector<core::Handle> handles;
    int64_t embedded = -1;
    for (int64_t i = s + 1; i < xd; ++i)
        if (t.code(i) == 101) {
            embedded = i;
            break;
        }
    if (embedded >= 0) {
        std::vector<double> heights;
        double width42 = 0;
        for (int64_t i = embedded + 1; i < xd; ++i) {
            std::string_view v = t.value(i);
            switch (t.code(i)) {
            case 41: d.definedHeight = parseReal(v).value_or(0.0); break;
            case 42: width42 = parseReal(v).value_or(0.0); break;
            case 44: d.columnWidth = parseReal(v).value_or(0.0); break;
            case 45: d.columnGutter = parseReal(v).value_or(0.0); break;
            case 46:
                if (heights.size() < 1000) heights.push_back(parseReal(v).value_or(0.0));
                break;
            case 71: d.columnType = parseInt(v); break;
            case 72: d.columnCount = parseInt(v); break;
            case 73: d.columnAutoHeight = parseInt(v) != 0; break;
            case 74: d.columnFlowReversed = parseInt(v) != 0; break;
            default: break;
            }
        }
        if (d.columnType == 2 && !d.columnAutoHeight)
            for (double h : heights) d.columnHeights.push(h);
        if (d.columnCount <= 0) {
            double w = d.columnWidth + d.columnGutter;
            double n = w > 1e-9 ? std::round((width42 + d.columnGutter) / w) : 1.0;
            d.columnCount = !(n >= 2) ? 1 : static_cast<int64_t>(std::min(n, 1e6));
        }
    } else {
        bool acad = false, info = false, defined = false, columns = false;
        int64_t pending = -1, remaining = 0;
        for (int64_t i = xd; i < e; ++i) {
            int code = t.code(i);
            std::string_view v = t.value(i);
            if (code == 1001) {
                acad = trim(v) == "ACAD";
                continue;
            }
            if (!acad) continue;
            if (code == 1000) {
                std::string_view m = trim(v);
                info = m == "ACAD_MTEXT_COLUMN_INFO_BEGIN";
                defined = m == "ACAD_MTEXT_DEFINED_HEIGHT_BEGIN";
                columns = m == "ACAD_MTEXT_COLUMNS_BEGIN";
                pending = -1;
            } else if (columns && code == 1005) {
                if (handles.size() < 1000) handles.push_back(parseHandle(v));
            } else if (defined && code == 1040) {
                d.definedHeight = parseReal(v).value_or(0.0);
            } else if (info) {
                if (remaining > 0 && code == 1040) {
                    if (d.columnHeights.size() < 1000) d.columnHeights.push(parseReal(v).value_or(0.0));
                    --remaining;
                } else if (pending < 0) {
                    pending = parseInt(v);
                } else {
                    switch (pending) {
                    case 75: d.columnType = parseInt(v); break;
                    case 76: d.columnCount = parseInt(v); break;
                    case 78: d.columnFlowReversed = parseInt(v) != 0; break;
                    case 79: d.columnAutoHeight = parseInt(v) != 0; break;
                    case 50: remaining = parseInt(v); break;
                    case 48: d.columnWidth = parseReal(v).value_or(0.0); break;
                    case 49: d.columnGutter = parseReal(v).value_or(0.0); break;
                    default: break;
                    }
                    pending = -1;
                }
            }
        }
        if (d.columnType == 2 && !d.columnAutoHeight && !d.columnHeights.empty())
            d.columnCount = d.columnHeights.size();
    }
    // A column count beyond what a page could show is damage; it is capped, never trusted.
    d.columnCount = std::clamp<int64_t>(d.columnCount, 1, 100);
    return handles;
}

namespace {

struct DimVarRow {
    const char* name;
    int code;
    int kind;
};

// clang-format off
constexpr DimVarRow kDimVars[] = {
    {"DIMPOST", 3, 2}, {"DIMAPOST", 4, 2},
    {"DIMSCALE", 40, 0}, {"DIMASZ", 41, 0}, {"DIMEXO", 42, 0}, {"DIMDLI", 43, 0}, {"DIMEXE", 44, 0},
    {"DIMRND", 45, 0}, {"DIMDLE", 46, 0}, {"DIMTP", 47, 0}, {"DIMTM", 48, 0}, {"DIMFXL", 49, 0},
    {"DIMJOGANG", 50, 0}, {"DIMTXT", 140, 0}, {"DIMCEN", 141, 0}, {"DIMTSZ", 142, 0}, {"DIMALTF", 143, 0},
    {"DIMLFAC", 144, 0}, {"DIMTVP", 145, 0}, {"DIMTFAC", 146, 0}, {"DIMGAP", 147, 0}, {"DIMALTRND", 148, 0},
    {"DIMTFILL", 69, 1}, {"DIMTOL", 71, 1}, {"DIMLIM", 72, 1}, {"DIMTIH", 73, 1}, {"DIMTOH", 74, 1},
    {"DIMSE1", 75, 1}, {"DIMSE2", 76, 1}, {"DIMTAD", 77, 1}, {"DIMZIN", 78, 1}, {"DIMAZIN", 79, 1},
    {"DIMARCSYM", 90, 1}, {"DIMALT", 170, 1}, {"DIMALTD", 171, 1}, {"DIMTOFL", 172, 1}, {"DIMSAH", 173, 1},
    {"DIMTIX", 174, 1}, {"DIMSOXD", 175, 1}, {"DIMCLRD", 176, 1}, {"DIMCLRE", 177, 1}, {"DIMCLRT", 178, 1},
    {"DIMADEC", 179, 1}, {"DIMDEC", 271, 1}, {"DIMTDEC", 272, 1}, {"DIMALTU", 273, 1}, {"DIMALTTD", 274, 1},
    {"DIMAUNIT", 275, 1}, {"DIMFRAC", 276, 1}, {"DIMLUNIT", 277, 1}, {"DIMDSEP", 278, 1}, {"DIMTMOVE", 279, 1},
    {"DIMJUST", 280, 1}, {"DIMSD1", 281, 1}, {"DIMSD2", 282, 1}, {"DIMTOLJ", 283, 1}, {"DIMTZIN", 284, 1},
    {"DIMALTZ", 285, 1}, {"DIMALTTZ", 286, 1}, {"DIMUPT", 288, 1}, {"DIMATFIT", 289, 1}, {"DIMFXLON", 290, 1},
    {"DIMTXTDIRECTION", 294, 1}, {"DIMLWD", 371, 1}, {"DIMLWE", 372, 1},
    {"DIMTXSTY", 340, 3}, {"DIMLDRBLK", 341, 4}, {"DIMBLK", 342, 4}, {"DIMBLK1", 343, 4}, {"DIMBLK2", 344, 4},
    {"DIMLTYPE", 345, 5}, {"DIMLTEX1", 346, 5}, {"DIMLTEX2", 347, 5},
};
// clang-format on

} // namespace

std::optional<std::pair<const char*, int>> dimVarOfCode(int code) {
    for (const DimVarRow& r : kDimVars)
        if (r.code == code) return std::make_pair(r.name, r.kind);
    return std::nullopt;
}

void readDimVarGroups(const DxfReadState& state, const std::vector<std::pair<int32_t, std::string_view>>& pairs,
                      core::DimVars& numeric, rt::Map<rt::Str, rt::Str>& texts) {
    for (const auto& [code, text] : pairs) {
        if (auto row = dimVarOfCode(code)) {
            if (row->second <= 1) numeric.set(rt::Str(row->first), parseReal(text).value_or(0.0));
            else if (row->second == 2) texts.set(rt::Str(row->first), decodeEscapes(text));
            else {
                core::Handle h = parseHandle(text);
                rt::Str name;
                for (const auto* m : {&state.blockRecordNames, &state.textStyleNames, &state.linetypeNames}) {
                    auto it = m->find(h);
                    if (it != m->end()) {
                        name = it->second;
                        break;
                    }
                }
                texts.set(rt::Str(row->first), name);
            }
        } else if (code >= 5 && code <= 7) {
            static const char* const names[] = {"DIMBLK", "DIMBLK1", "DIMBLK2"};
            texts.set(rt::Str(names[code - 5]), decodeEscapes(text));
        }
    }
}

} // namespace zed::dxf
