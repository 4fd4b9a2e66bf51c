#include "shx/hershey.hpp"

#include "rt/module_const.hpp"
#include "shx/names.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::shx {

using namespace rt::literals;

namespace {

rt::List<rt::Str> listOf(const char* const (&glyphs)[96]) {
    rt::List<rt::Str> out = rt::List<rt::Str>::withCapacity(96);
    for (const char* g : glyphs)
        out.push(rt::Str(g));
    return out;
}

rt::Map<rt::Str, rt::List<rt::Str>> makeHersheyData() {
    rt::Map<rt::Str, rt::List<rt::Str>> m;
    m.set("rowmans"_s, listOf(kHershey_rowmans));
    m.set("rowmand"_s, listOf(kHershey_rowmand));
    m.set("timesr"_s, listOf(kHershey_timesr));
    m.set("rowmant"_s, listOf(kHershey_rowmant));
    m.set("timesi"_s, listOf(kHershey_timesi));
    m.set("timesib"_s, listOf(kHershey_timesib));
    m.set("scripts"_s, listOf(kHershey_scripts));
    m.set("scriptc"_s, listOf(kHershey_scriptc));
    m.set("greeks"_s, listOf(kHershey_greeks));
    m.set("greekc"_s, listOf(kHershey_greekc));
    m.set("gothiceng"_s, listOf(kHershey_gothiceng));
    m.set("gothicger"_s, listOf(kHershey_gothicger));
    m.set("gothicita"_s, listOf(kHershey_gothicita));
    m.set("cyrillic"_s, listOf(kHershey_cyrillic));
    m.set("cyrilc_1"_s, listOf(kHershey_cyrilc_1));
    m.set("astrology"_s, listOf(kHershey_astrology));
    m.set("markers"_s, listOf(kHershey_markers));
    m.set("mathlow"_s, listOf(kHershey_mathlow));
    m.set("mathupp"_s, listOf(kHershey_mathupp));
    m.set("meteorology"_s, listOf(kHershey_meteorology));
    m.set("music"_s, listOf(kHershey_music));
    m.set("symbolic"_s, listOf(kHershey_symbolic));
    return m;
}

rt::List<rt::Str> makeStandInNames() {
    return {"txt",     "monotxt", "simplex", "romans",  "romand",   "romanc",   "romant",
            "complex", "italic",  "italicc", "italict", "scripts",  "scriptc",  "greeks",
            "greekc",  "gothice", "gothicg", "gothici", "cyrillic", "cyriltlc", "isocp",
            "isocp2",  "isocp3",  "isoct",   "isoct2",  "isoct3",   "gdt",      "amgdt",
            "syastro", "symap",   "symath",  "symeteo", "symusic"};
}

struct ComposedRow {
    int64_t code;
    char base;
    const char* accent;
};

constinit rt::ModuleConst<rt::Map<rt::Str, rt::List<rt::Str>>> cHersheyData{"shx.shxHersheyData",
                                                                            &makeHersheyData};
constinit rt::ModuleConst<rt::List<rt::Str>> cStandInNames{"shx.standInNames", &makeStandInNames};

// The accented letters: code, base letter, accent (in code order).
// clang-format off
constexpr ComposedRow kComposed[] = {
    {0xC0, 'A', "grave"}, {0xC1, 'A', "acute"}, {0xC2, 'A', "circ"}, {0xC3, 'A', "tilde"}, {0xC4, 'A', "diaer"},
    {0xC5, 'A', "ring"}, {0xC7, 'C', "cedilla"}, {0xC8, 'E', "grave"}, {0xC9, 'E', "acute"}, {0xCA, 'E', "circ"},
    {0xCB, 'E', "diaer"}, {0xCC, 'I', "grave"}, {0xCD, 'I', "acute"}, {0xCE, 'I', "circ"}, {0xCF, 'I', "diaer"},
    {0xD1, 'N', "tilde"}, {0xD2, 'O', "grave"}, {0xD3, 'O', "acute"}, {0xD4, 'O', "circ"}, {0xD5, 'O', "tilde"},
    {0xD6, 'O', "diaer"}, {0xD9, 'U', "grave"}, {0xDA, 'U', "acute"}, {0xDB, 'U', "circ"}, {0xDC, 'U', "diaer"},
    {0xDD, 'Y', "acute"}, {0xE0, 'a', "grave"}, {0xE1, 'a', "acute"}, {0xE2, 'a', "circ"}, {0xE3, 'a', "tilde"},
    {0xE4, 'a', "diaer"}, {0xE5, 'a', "ring"}, {0xE7, 'c', "cedilla"}, {0xE8, 'e', "grave"}, {0xE9, 'e', "acute"},
    {0xEA, 'e', "circ"}, {0xEB, 'e', "diaer"}, {0xEC, 'i', "grave"}, {0xED, 'i', "acute"}, {0xEE, 'i', "circ"},
    {0xEF, 'i', "diaer"}, {0xF1, 'n', "tilde"}, {0xF2, 'o', "grave"}, {0xF3, 'o', "acute"}, {0xF4, 'o', "circ"},
    {0xF5, 'o', "tilde"}, {0xF6, 'o', "diaer"}, {0xF9, 'u', "grave"}, {0xFA, 'u', "acute"}, {0xFB, 'u', "circ"},
    {0xFC, 'u', "diaer"}, {0xFD, 'y', "acute"}, {0xFF, 'y', "diaer"}, {0x160, 'S', "caron"}, {0x161, 's', "caron"},
    {0x17D, 'Z', "caron"}, {0x17E, 'z', "caron"},
};
// clang-format on

enum class Spacing { Own, Proportional, Fixed };

struct StandInRule {
    std::initializer_list<const char*> names;
    const char* set;
    double widthFactor;
    Spacing spacing;
    bool latinExtras;
    bool gdtOverlay;
};

const StandInRule* ruleFor(std::string_view key) {
    // clang-format off
    static const StandInRule kRules[] = {
        {{"txt", "txt_"}, "rowmans", 1, Spacing::Proportional, true, false},
        {{"monotxt", "monotxt8"}, "rowmans", 1, Spacing::Fixed, true, false},
        {{"simplex", "romans", "simplex8", "romans8", "romanstext"}, "rowmans", 1, Spacing::Own, true, false},
        {{"romand"}, "rowmand", 1, Spacing::Own, true, false},
        {{"romanc", "complex"}, "timesr", 1, Spacing::Own, true, false},
        {{"romant"}, "rowmant", 1, Spacing::Own, true, false},
        {{"italic", "italicc"}, "timesi", 1, Spacing::Own, true, false},
        {{"italict"}, "timesib", 1, Spacing::Own, true, false},
        {{"scripts"}, "scripts", 1, Spacing::Own, true, false},
        {{"scriptc"}, "scriptc", 1, Spacing::Own, true, false},
        {{"greeks"}, "greeks", 1, Spacing::Own, false, false},
        {{"greekc"}, "greekc", 1, Spacing::Own, false, false},
        {{"gothice"}, "gothiceng", 1, Spacing::Own, true, false},
        {{"gothicg"}, "gothicger", 1, Spacing::Own, true, false},
        {{"gothici"}, "gothicita", 1, Spacing::Own, true, false},
        {{"cyrillic"}, "cyrillic", 1, Spacing::Own, false, false},
        {{"cyriltlc"}, "cyrilc_1", 1, Spacing::Own, false, false},
        {{"isocp", "isocp2", "isocp3"}, "rowmans", 0.85, Spacing::Own, true, false},
        {{"isoct", "isoct2", "isoct3"}, "rowmand", 0.85, Spacing::Own, true, false},
        {{"gdt", "amgdt", "gdt_"}, "rowmans", 1, Spacing::Own, true, true},
        {{"syastro"}, "astrology", 1, Spacing::Own, false, false},
        {{"symap"}, "markers", 1, Spacing::Own, false, false},
        {{"symath"}, "mathlow", 1, Spacing::Own, false, false},
        {{"symeteo"}, "meteorology", 1, Spacing::Own, false, false},
        {{"symusic"}, "music", 1, Spacing::Own, false, false},
    };
    // clang-format on
    for (const StandInRule& r : kRules)
        for (const char* n : r.names)
            if (key == n) return &r;
    return nullptr;
}

rt::List<double> line(double x0, double y0, double x1, double y1) {
    return {x0, y0, x1, y1};
}

HersheyGlyph glyphOf(double left, double right, rt::List<rt::List<double>> strokes) {
    return HersheyGlyph{left, right, std::move(strokes)};
}

rt::List<rt::List<double>> accentStrokes(std::string_view accent) {
    if (accent == "grave") return {line(-2, -4, 1, 0)};
    if (accent == "acute") return {line(2, -4, -1, 0)};
    if (accent == "circ") return {{-3, 0, 0, -3, 3, 0}};
    if (accent == "tilde") return {{-4, -1, -3, -2.5, -1.5, -3, 1.5, -1, 3, -1.5, 4, -3}};
    if (accent == "diaer") return {dotStroke(-3, -1), dotStroke(3, -1)};
    if (accent == "ring") return {circleStroke(-2, 2)};
    if (accent == "caron") return {{-3, -3, 0, 0, 3, -3}};
    return {};
}

void addExtras(HersheyTable& table) {
    HersheyTable extras;
    extras.set(176, glyphOf(-6, 6, {circleStroke(-9, 3)}));
    extras.set(177, glyphOf(-13, 13, {line(0, -9, 0, 5), line(-9, -2, 9, -2), line(-9, 9, 9, 9)}));
    HersheyGlyph diameter = glyphOf(-12, 12, {circleStroke(-1.5, 8), line(-9, 8, 9, -11)});
    extras.set(8709, diameter);
    extras.set(8960, diameter);
    extras.set(215, glyphOf(-11, 11, {line(-6, -6, 6, 6), line(6, -6, -6, 6)}));
    extras.set(247, glyphOf(-13, 13, {line(-9, 0, 9, 0), dotStroke(0, -6), dotStroke(0, 6)}));
    extras.set(183, glyphOf(-5, 5, {dotStroke(0, -2)}));
    for (auto [to, from] : {std::pair<int64_t, int64_t>{161, 33}, {191, 63}}) {
        const HersheyGlyph* src = table.find(from);
        if (!src) continue;
        const double maxY = strokeExtents(src->strokes).maxY;
        rt::List<rt::List<double>> turned = transformStrokes(src->strokes, -1, -1, 0, 0);
        extras.set(to, glyphOf(-src->right, -src->left, transformStrokes(turned, 1, 1, 0, maxY - 5)));
    }
    if (const HersheyGlyph* o = table.find(79)) {
        HersheyGlyph g = *o;
        g.strokes.push(line(g.left + 4, 11, g.right - 4, -14));
        extras.set(216, g);
    }
    if (const HersheyGlyph* o = table.find(111)) {
        HersheyGlyph g = *o;
        g.strokes.push(line(g.left + 3, 10, g.right - 3, -7));
        extras.set(248, g);
    }
    for (auto [code, g] : extras)
        table.set(code, g);
    for (const ComposedRow& row : kComposed) {
        const int64_t ch = static_cast<unsigned char>(row.base);
        const HersheyGlyph* base = table.find(ch);
        if (!base) continue;
        rt::List<rt::List<double>> strokes;
        for (const rt::List<double>& s : base->strokes) {
            if (row.base == 'i') {
                if (s.size() < 2) continue;
                double maxY = -1e9;
                for (int64_t k = 1; k < s.size(); k += 2)
                    maxY = std::max(maxY, s[k]);
                if (maxY < -5.5) continue;
            }
            strokes.push(s);
        }
        const StrokeExtents e = strokeExtents(strokes);
        const double cx = e.minX <= e.maxX ? (e.minX + e.maxX) / 2 : 0.0;
        const std::string_view accent = row.accent;
        if (accent == "cedilla") {
            strokes.push({cx, 9, cx + 2, 11, cx, 13});
        } else {
            const double ay = (ch >= 'A' && ch <= 'Z') ? -14 : -7;
            for (const rt::List<double>& s : transformStrokes(accentStrokes(accent), 1, 1, cx, ay))
                strokes.push(s);
        }
        table.set(row.code, glyphOf(base->left, base->right, std::move(strokes)));
    }
}

ShxGlyph toShxGlyph(const HersheyGlyph& h, double f, Spacing spacing) {
    double s = f, o = -h.left * f, advance = (h.right - h.left) * f;
    if (spacing != Spacing::Own) {
        const StrokeExtents e = strokeExtents(h.strokes);
        if (e.minX > e.maxX) {
            s = f;
            o = -h.left;
            advance = 21;
        } else {
            const double V = e.maxX - e.minX;
            const double W = V > 14 ? 14 / V : 1.0;
            const double V2 = V * W;
            s = f * W;
            if (spacing == Spacing::Fixed) {
                advance = 21 * f;
                o = (14 - V2) / 2 - e.minX * W;
            } else {
                const double A = std::max(V2 + 7, 10.5);
                advance = A * f;
                o = (A - 7 - V2) / 2 - e.minX * W;
            }
        }
    }
    ShxGlyph g;
    for (const rt::List<double>& stroke : h.strokes) {
        if (stroke.size() < 2) continue;
        if (!g.points.empty()) g.breaks.push(g.points.size() / 2);
        for (int64_t k = 0; k + 1 < stroke.size(); k += 2) {
            g.points.push(stroke[k] * s + o * f);
            g.points.push(9 - stroke[k + 1]);
        }
    }
    g.advanceX = advance;
    g.advanceY = 0;
    return g;
}

} // namespace

const rt::Map<rt::Str, rt::List<rt::Str>>& shxHersheyData() {
    return cHersheyData();
}
const rt::List<rt::Str>& standInNames() {
    return cStandInNames();
}

HersheyGlyph parseHersheyGlyph(const rt::Str& glyph) {
    std::string_view v = glyph.view();
    HersheyGlyph g;
    if (v.size() < 2) return g;
    g.left = static_cast<double>(static_cast<unsigned char>(v[0])) - 82;
    g.right = static_cast<double>(static_cast<unsigned char>(v[1])) - 82;
    rt::List<double> current;
    for (size_t i = 2; i + 1 < v.size(); i += 2) {
        if (v[i] == ' ' && v[i + 1] == 'R') {
            if (current.size() >= 4) g.strokes.push(current);
            current = {};
            continue;
        }
        current.push(static_cast<double>(static_cast<unsigned char>(v[i])) - 82);
        current.push(static_cast<double>(static_cast<unsigned char>(v[i + 1])) - 82);
    }
    if (current.size() >= 4)
        g.strokes.push(current);
    else if (current.size() == 2)
        g.strokes.push({current[0], current[1], current[0], current[1]});
    return g;
}

StrokeExtents strokeExtents(const rt::List<rt::List<double>>& strokes) {
    StrokeExtents e;
    for (const rt::List<double>& s : strokes)
        for (int64_t k = 0; k + 1 < s.size(); k += 2) {
            e.minX = std::min(e.minX, s[k]);
            e.maxX = std::max(e.maxX, s[k]);
            e.maxY = std::max(e.maxY, s[k + 1]);
        }
    return e;
}

rt::List<rt::List<double>> transformStrokes(const rt::List<rt::List<double>>& strokes, double sx, double sy,
                                            double dx, double dy) {
    rt::List<rt::List<double>> out;
    for (const rt::List<double>& s : strokes) {
        rt::List<double> t;
        for (int64_t k = 0; k + 1 < s.size(); k += 2) {
            t.push(s[k] * sx + dx);
            t.push(s[k + 1] * sy + dy);
        }
        out.push(std::move(t));
    }
    return out;
}

rt::List<double> dotStroke(double x, double y) {
    return {x, y - 1, x + 1, y, x, y + 1, x - 1, y, x, y - 1};
}

rt::List<double> circleStroke(double cy, double r) {
    int64_t n = static_cast<int64_t>(3 * r);
    if (n < 13) n = 12;
    rt::List<double> out;
    for (int64_t i = 0; i <= n; ++i) {
        const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        out.push(std::cos(a) * r);
        out.push(cy - std::sin(a) * r);
    }
    return out;
}

HersheyTable hersheyGlyphs(const rt::Str& set, bool latinExtras, bool gdtOverlay) {
    HersheyTable table;
    rt::List<rt::Str> strings = shxHersheyData().getOr(set, {});
    for (int64_t i = 0; i < std::min<int64_t>(strings.size(), 95); ++i)
        table.set(32 + i, parseHersheyGlyph(strings[i]));
    if (latinExtras) addExtras(table);
    if (gdtOverlay)
        for (auto [code, g] : gdtGlyphs(table))
            table.set(code, g);
    return table;
}

std::optional<ShxFont> standInFont(const rt::Str& name) {
    rt::Str key = normalizeFontName(name);
    if (key.empty()) key = name.lowercased().trimmed();
    const StandInRule* rule = ruleFor(key.view());
    if (!rule) return std::nullopt;
    const rt::Str set(rule->set);
    if (!shxHersheyData().contains(set)) return std::nullopt;
    ShxFont font;
    font.name = key;
    font.kind = 2;
    font.above = 21.0;
    font.below = 7.0;
    font.vertical = true;
    for (auto [code, g] : hersheyGlyphs(set, rule->latinExtras, rule->gdtOverlay))
        font.glyphs.set(code, toShxGlyph(g, rule->widthFactor, rule->spacing));
    font.standIn = true;
    font.source = "hershey:"_s + set;
    return font;
}

} // namespace zed::shx
