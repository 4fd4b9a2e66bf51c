#include "annot/text.hpp"

#include "rt/module_const.hpp"
#include "ui/host/desktop.hpp"
#include "ui/text/text.hpp"

#include <cmath>

namespace zed::annot {

using namespace rt::literals;

namespace {

rt::Map<rt::Str, TtfFace> makeTtfNames() {
    rt::Map<rt::Str, TtfFace> m;
    auto add = [&](const char* family, const char* regular, const char* bold, const char* italic,
                   const char* boldItalic) {
        if (*regular) m.set(rt::Str(regular), TtfFace{rt::Str(family), false, false});
        if (*bold) m.set(rt::Str(bold), TtfFace{rt::Str(family), true, false});
        if (*italic) m.set(rt::Str(italic), TtfFace{rt::Str(family), false, true});
        if (*boldItalic) m.set(rt::Str(boldItalic), TtfFace{rt::Str(family), true, true});
    };
    // clang-format off
    add("Arial", "arial", "arialbd", "ariali", "arialbi");
    add("Arial Narrow", "arialn", "arialnb", "", "");
    add("Arial Black", "ariblk", "", "", "");
    add("Arial Unicode MS", "arialuni", "", "", "");
    add("Times New Roman", "times", "timesbd", "timesi", "timesbi");
    add("Courier New", "cour", "courbd", "couri", "courbi");
    add("Calibri", "calibri", "calibrib", "calibrii", "");
    add("Cambria", "cambria", "", "", "");
    add("Tahoma", "tahoma", "tahomabd", "", "");
    add("Verdana", "verdana", "verdanab", "", "");
    add("Georgia", "georgia", "", "", "");
    add("Consolas", "consola", "", "", "");
    add("Segoe UI", "segoeui", "", "", "");
    add("SimSun", "simsun", "", "", "");
    add("MS Gothic", "msgothic", "", "", "");
    add("Century Gothic", "gothic", "", "", "");
    add("Century", "century", "", "", "");
    add("ISOCPEUR", "isocpeur", "", "isocpeui", "");
    add("ISOCTEUR", "isocteur", "", "", "");
    add("Swis721 BT", "swiss", "swissb", "", "");
    add("RomanT", "romantic", "", "", "");
    add("Garamond", "garamond", "", "", "");
    add("Trebuchet MS", "trebuc", "", "", "");
    add("Comic Sans MS", "comic", "", "", "");
    add("Impact", "impact", "", "", "");
    add("Lucida Console", "lucon", "", "", "");
    // The bold italic face of this family comes first.
    add("Palatino Linotype", "", "", "", "palabi");
    add("Palatino Linotype", "pala", "", "", "");
    // clang-format on
    return m;
}

rt::Map<rt::Str, rt::Str> makeFamilyIndex() {
    rt::Map<rt::Str, rt::Str> m;
    for (const rt::Str& name : ui::ui_font_families()) m.set(name.lowercased(), name);
    return m;
}

rt::Str faceKey(const rt::Str& family, bool bold, bool italic) {
    return family + rt::Str(bold ? "|1" : "|0") + rt::Str(italic ? "1" : "0");
}

rt::Map<rt::Str, FaceMeasure> makeRatioTable() {
    rt::List<rt::Str> families{defaultFamily(), rt::Str()};
    for (auto [key, face] : annotTtfNames()) {
        (void)key;
        if (std::optional<rt::Str> installed = annotFamilyIndex().get(face.family.lowercased()))
            if (!families.contains(*installed)) families.push(*installed);
    }
    rt::Map<rt::Str, FaceMeasure> m;
    for (const rt::Str& family : families)
        for (int bold = 0; bold < 2; ++bold)
            for (int italic = 0; italic < 2; ++italic)
                m.set(faceKey(family, bold, italic), measureFace(family, bold, italic));
    return m;
}

constinit rt::ModuleConst<rt::Map<rt::Str, TtfFace>> cTtfNames{"annot.annotTtfNames", &makeTtfNames};
constinit rt::ModuleConst<rt::Map<rt::Str, rt::Str>> cFamilyIndex{"annot.annotFamilyIndex", &makeFamilyIndex};
constinit rt::ModuleConst<rt::Map<rt::Str, FaceMeasure>> cRatioTable{"annot.annotRatioTable",
                                                                                    &makeRatioTable};

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

char32_t lowerAscii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

// Width of a text laid out once in a face at a fixed size, scaled to the size asked for: widths
// grow linearly with the size, and a fixed size keeps huge or tiny heights away from the shaper.
double layoutWidth(std::string_view text, const rt::Str& family, bool bold, bool italic, double* height) {
    constexpr double kSize = 100.0;
    ui::TextFormatCache cache;
    ui::FontKey key{ui::ui_font_family(family.view()), kSize, bold ? 700.0f : 400.0f, italic};
    ui::TextLayout t = ui::ui_text_layout(cache, text, key, 0xFF000000u, {}, 0, 0, false, 0, 0);
    if (height) *height = t.height;
    return t.widthWithTrailing;
}

} // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u32string toCodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += len;
    }
    return out;
}

rt::Str charOfCode(int64_t code) {
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    std::string s;
    appendUtf8(s, static_cast<char32_t>(code));
    return rt::Str(s);
}

rt::Str percentSymbol(const rt::Str& letter) {
    rt::Str l = letter.lowercased();
    if (l.view() == "c") return "\u00D8"_s;
    if (l.view() == "d") return "\u00B0"_s;
    if (l.view() == "p") return "\u00B1"_s;
    return {};
}

std::optional<int64_t> parseHexCode(const rt::Str& digits) {
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    for (char32_t c : toCodePoints(digits.view())) {
        c = lowerAscii(c);
        int64_t d;
        if (c >= U'0' && c <= U'9')
            d = c - U'0';
        else if (c >= U'a' && c <= U'f')
            d = c - U'a' + 10;
        else
            return std::nullopt;
        if (value >= 0x110000) return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

int64_t firstCodePoint(const rt::Str& s) {
    if (s.empty()) return 0;
    std::u32string cps = toCodePoints(s.view().substr(0, 4));
    return cps.empty() ? 0 : static_cast<int64_t>(cps[0]);
}

ExpandedText expandTextCodes(const rt::Str& text) {
    ExpandedText out;
    std::string_view v = text.view();
    if (v.find("%%") == std::string_view::npos && v.find("\\U+") == std::string_view::npos &&
        v.find("\\u+") == std::string_view::npos) {
        out.text = text;
        return out;
    }
    std::u32string chars = toCodePoints(v);
    const size_t n = chars.size();
    std::string result;
    size_t i = 0;
    while (i < n) {
        char32_t c = chars[i];
        if (c == U'%' && i + 1 < n && chars[i + 1] == U'%' && i + 2 < n) {
            char32_t x = chars[i + 2];
            std::string xs;
            appendUtf8(xs, x);
            rt::Str sym = percentSymbol(rt::Str(xs));
            char32_t lx = lowerAscii(x);
            if (!sym.empty()) {
                result += sym.view();
                i += 3;
                continue;
            }
            if (lx == U'u' || lx == U'o' || lx == U'k') {
                (lx == U'u' ? out.underline : lx == U'o' ? out.overline : out.strikethrough) = true;
                i += 3;
                continue;
            }
            if (x == U'%') {
                result.push_back('%');
                i += 3;
                continue;
            }
            size_t k = i + 2;
            int64_t value = 0;
            while (k < n && k < i + 5 && isDigit(chars[k])) value = value * 10 + (chars[k++] - U'0');
            if (k - (i + 2) == 3) {
                appendUtf8(result, static_cast<char32_t>(value));
                i += 5;
                continue;
            }
        } else if (c == U'\\' && i + 1 < n && (chars[i + 1] == U'U' || chars[i + 1] == U'u') && i + 2 < n &&
                   chars[i + 2] == U'+' && i + 6 < n) {
            std::string digits;
            for (size_t k = i + 3; k <= i + 6; ++k) appendUtf8(digits, chars[k]);
            if (std::optional<int64_t> code = parseHexCode(rt::Str(digits))) {
                result += charOfCode(*code).view();
                i += 7;
                continue;
            }
        }
        appendUtf8(result, c);
        ++i;
    }
    out.text = rt::Str(result);
    return out;
}

rt::Str fontFileKey(const rt::Str& fileName) {
    rt::Str t = fileName.lowercased().trimmed();
    std::string_view v = t.view();
    if (size_t p = v.rfind('/'); p != std::string_view::npos) v = v.substr(p + 1);
    if (size_t p = v.rfind('\\'); p != std::string_view::npos) v = v.substr(p + 1);
    if (size_t p = v.rfind('.'); p != std::string_view::npos) v = v.substr(0, p);
    return rt::Str(v);
}

const rt::Map<rt::Str, TtfFace>& annotTtfNames() {
    return cTtfNames();
}
const rt::Map<rt::Str, rt::Str>& annotFamilyIndex() {
    return cFamilyIndex();
}
const rt::Map<rt::Str, FaceMeasure>& annotRatioTable() {
    return cRatioTable();
}

rt::Str defaultFamily() {
    const rt::Map<rt::Str, rt::Str>& index = annotFamilyIndex();
    if (const rt::Str* arial = index.find("arial"_s)) return *arial;
    if (const rt::Str* helvetica = index.find("helvetica"_s)) return *helvetica;
    return {};
}

double measureTextWidth(const rt::Str& text, double size, const rt::Str& family, bool bold, bool italic) {
    if (text.empty() || !(size > 0) || !std::isfinite(size)) return 0.0;
    return layoutWidth(text.view(), family, bold, italic, nullptr) * size / 100.0;
}

FaceMeasure measureFace(const rt::Str& family, bool bold, bool italic) {
    double height = 0;
    double width = layoutWidth("Hxgy 0123", family, bold, italic, &height);
    return FaceMeasure{width, height};
}

} // namespace zed::annot
