#include "annot/mtext.hpp"

#include "annot/text.hpp"
#include "core/tables.hpp"
#include "shx/text.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zed::annot {

using namespace rt::literals;

namespace {

rt::Str strOf(const std::u32string& s, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < s.size(); ++i) appendUtf8(out, s[i]);
    return rt::Str(out);
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::optional<int64_t> readInt(const rt::Str& s) {
    return s.trimmed().toInt();
}

std::optional<double> readNumber(const rt::Str& s) {
    std::optional<double> v = s.trimmed().toFloat();
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Looks up the stroke fonts of a style or font code and sets them on the style.
void setSources(MTextRunStyle& st, const shx::ShxFontMap* shxFonts, const rt::Str& fontName,
                const rt::Str& bigFontName) {
    st.shxKey = rt::Str();
    st.bigFontKey = rt::Str();
    st.shxSource.reset();
    st.bigFontSource.reset();
    st.descentRatio = 0.0;
    std::optional<shx::ShxFont> f = shx::fontForText(shxFonts, fontName);
    if (!f) return;
    st.shxKey = shx::fontKeyOf(fontName);
    double r = f->below / std::max(f->above, 1e-9);
    st.descentRatio = (r > 0 && r < 2) ? r : 0.3333;
    st.shxWidthFactor = 1.0;
    st.shxSource = std::move(f);
    if (std::optional<shx::ShxFont> big = shx::fontForText(shxFonts, bigFontName)) {
        st.bigFontKey = shx::fontKeyOf(bigFontName);
        st.bigFontSource = std::move(big);
    }
}

struct Parser {
    rt::List<MTextRunStyle> styles;
    std::string pending;
    rt::List<MTextRun> runs;

    const MTextRunStyle& top() const { return styles.back(); }
    void flush() {
        if (pending.empty()) return;
        runs.push(makeRun(top(), RunText, rt::Str(pending)));
        pending.clear();
    }
    void emitKind(int64_t kind) {
        flush();
        runs.push(makeRun(top(), kind, rt::Str()));
    }
};

} // namespace

// ---- font helpers ---------------------------------------------------------------------------------

rt::Str installedFamily(const rt::Str& name) {
    return annotFamilyIndex().getOr(name.lowercased(), rt::Str());
}

bool isShxFont(const rt::Str& fontName) {
    rt::Str t = fontName.lowercased().trimmed();
    std::string_view v = t.view();
    if (endsWith(v, ".ttf") || endsWith(v, ".otf") || endsWith(v, ".ttc")) return false;
    if (v.empty() || endsWith(v, ".shx")) return true;
    if (annotTtfNames().contains(fontFileKey(t))) return false;
    return installedFamily(fontName.trimmed()).empty();
}

double shxWidthFactor(const rt::Str& fontName) {
    return isShxFont(fontName) ? 1.05 : 1.0;
}

FontFace styleFontFace(const rt::Str& fontFile) {
    if (isShxFont(fontFile)) return {defaultFamily(), false, false};
    rt::Str key = fontFileKey(fontFile);
    if (const TtfFace* face = annotTtfNames().find(key)) {
        rt::Str installed = installedFamily(face->family);
        return {installed.empty() ? defaultFamily() : installed, face->bold, face->italic};
    }
    if (rt::Str f = installedFamily(fontFile.trimmed()); !f.empty()) return {f, false, false};
    if (rt::Str f = installedFamily(key); !f.empty()) return {f, false, false};
    return {defaultFamily(), false, false};
}

ScaleValue parseScaleValue(const rt::Str& argument) {
    rt::Str t = argument.trimmed();
    std::string_view v = t.view();
    ScaleValue out;
    if (!v.empty() && (v.back() == 'x' || v.back() == 'X')) {
        out.relative = true;
        v.remove_suffix(1);
    }
    std::optional<double> d = readNumber(rt::Str(v));
    if (d) {
        out.ok = true;
        out.value = *d;
    }
    return out;
}

void setShxSources(rt::List<MTextRunStyle>& styles, const shx::ShxFontMap* shxFonts, const rt::Str& fontName,
                   const rt::Str& bigFontName) {
    styles.update(styles.size() - 1, [&](MTextRunStyle& st) { setSources(st, shxFonts, fontName, bigFontName); });
}

MTextRun makeRun(const MTextRunStyle& s, int64_t kind, const rt::Str& text) {
    MTextRun r;
    r.kind = kind;
    r.text = text;
    r.height = s.height;
    r.width = s.widthFactor * s.shxWidthFactor;
    r.oblique = s.oblique;
    r.tracking = s.tracking;
    r.font = s.font;
    r.bold = s.bold;
    r.italic = s.italic;
    r.underline = s.underline;
    r.overline = s.overline;
    r.strikethrough = s.strikethrough;
    r.color = s.color;
    r.paragraphAlign = s.paragraphAlign;
    r.verticalAlign = s.verticalAlign;
    r.shxKey = s.shxKey;
    r.bigFontKey = s.bigFontKey;
    r.shxSource = s.shxSource;
    r.bigFontSource = s.bigFontSource;
    r.descentRatio = s.descentRatio;
    return r;
}

// ---- parameter codes ------------------------------------------------------------------------------

void applyMtextCode(rt::List<MTextRunStyle>& styles, const rt::Str& code, const rt::Str& argument,
                    const MTextRunStyle& base, const shx::ShxFontMap* shxFonts) {
    if (styles.empty()) return;
    MTextRunStyle st = styles.back();
    const std::string_view c = code.view();
    auto scaled = [&](double& field) {
        ScaleValue v = parseScaleValue(argument);
        if (v.ok && v.value > 0) field = v.relative ? v.value * field : v.value;
    };
    if (c == "C") {
        if (std::optional<int64_t> v = readInt(argument))
            st.color = *v == 0     ? core::Color::byBlock()
                       : *v == 256 ? core::Color::byLayer()
                                   : core::Color::index(std::clamp<int64_t>(*v, 1, 255));
    } else if (c == "c") {
        if (std::optional<int64_t> v = readInt(argument)) {
            int64_t red = *v & 0xFF, green = (*v >> 8) & 0xFF, blue = (*v >> 16) & 0xFF;
            st.color = core::Color::rgb((red << 16) | (green << 8) | blue);
        }
    } else if (c == "H" || c == "h") {
        scaled(st.height);
    } else if (c == "W" || c == "w") {
        scaled(st.widthFactor);
    } else if (c == "T" || c == "t") {
        scaled(st.tracking);
    } else if (c == "Q" || c == "q") {
        if (std::optional<double> v = readNumber(argument)) st.oblique = *v * std::numbers::pi / 180.0;
    } else if (c == "A" || c == "a") {
        if (std::optional<int64_t> v = readInt(argument)) st.verticalAlign = std::clamp<int64_t>(*v, 0, 2);
    } else if (c == "F" || c == "f") {
        rt::List<rt::Str> parts = argument.split("|"_s);
        rt::Str name = parts.empty() ? rt::Str() : parts[0].trimmed();
        if (name.empty()) {
            st.font = base.font;
            st.shxWidthFactor = base.shxWidthFactor;
        } else if (c == "F") {
            FontFace face = styleFontFace(name);
            st.font = face.family;
            st.bold = face.bold;
            st.italic = face.italic;
            st.shxWidthFactor = shxWidthFactor(name);
        } else {
            rt::Str installed = installedFamily(name);
            if (!installed.empty()) {
                st.font = installed;
                st.shxWidthFactor = 1.0;
            } else {
                st.font = styleFontFace(name).family;
                st.shxWidthFactor = shxWidthFactor(name);
            }
        }
        for (int64_t k = 1; k < parts.size(); ++k) {
            rt::Str o = parts[k].trimmed();
            std::string_view ov = o.view();
            if (ov.empty()) continue;
            if (ov[0] == 'b' || ov[0] == 'B') st.bold = ov.back() == '1';
            if (ov[0] == 'i' || ov[0] == 'I') st.italic = ov.back() == '1';
        }
        if (name.empty()) {
            st.shxKey = base.shxKey;
            st.bigFontKey = base.bigFontKey;
            st.shxSource = base.shxSource;
            st.bigFontSource = base.bigFontSource;
            st.descentRatio = base.descentRatio;
        } else {
            rt::List<rt::Str> names = name.split(","_s);
            rt::Str shxName = names[0].trimmed();
            rt::Str bigName = names.size() > 1 ? names[1].trimmed() : rt::Str();
            setSources(st, shxFonts, shxName, bigName);
            if (st.shxKey.empty() && names.size() > 1) {
                st.font = styleFontFace(shxName).family;
                st.shxWidthFactor = shxWidthFactor(shxName);
            }
        }
    } else if (c == "p") {
        for (const rt::Str& part : argument.lowercased().split(","_s)) {
            rt::Str t = part.trimmed();
            std::string_view v = t.view();
            if (!v.empty() && v[0] == 'x') v.remove_prefix(1);
            if (v.size() >= 2 && v[0] == 'q') {
                switch (v[1]) {
                case 'l': st.paragraphAlign = 1; break;
                case 'c': st.paragraphAlign = 2; break;
                case 'r': st.paragraphAlign = 3; break;
                case 'j': st.paragraphAlign = 4; break;
                case 'd': st.paragraphAlign = 5; break;
                case '*': st.paragraphAlign = 0; break;
                default: break;
                }
            }
        }
    }
    styles.set(styles.size() - 1, std::move(st));
}

// ---- the parser -----------------------------------------------------------------------------------

rt::List<MTextRun> mtextRuns(const rt::Str& contents, double height, const rt::Str& /*styleName*/,
                             const rt::Str& fontFile, const rt::Str& bigFontFile, double /*styleHeight*/,
                             double widthFactor, double oblique, const shx::ShxFontMap* shxFonts) {
    MTextRunStyle base;
    base.height = height > 0 && std::isfinite(height) ? height : 1.0;
    base.widthFactor = widthFactor > 0 && std::isfinite(widthFactor) ? widthFactor : 1.0;
    base.oblique = oblique;
    base.tracking = 1.0;
    FontFace face = styleFontFace(fontFile);
    base.font = face.family;
    base.bold = face.bold;
    base.italic = face.italic;
    base.shxWidthFactor = shxWidthFactor(fontFile);
    if (shx::fontForText(shxFonts, fontFile)) {
        setSources(base, shxFonts, fontFile, bigFontFile);
    }
    const MTextRunStyle baseStyle = base;

    Parser p;
    p.styles.push(base);
    const std::u32string s = toCodePoints(contents.view());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const char32_t ch = s[i];
        if (ch == U'{') {
            p.flush();
            p.styles.push(p.top());
            ++i;
        } else if (ch == U'}') {
            p.flush();
            if (p.styles.size() > 1) p.styles.pop();
            ++i;
        } else if (ch == U'\n') {
            p.emitKind(RunLineBreak);
            ++i;
        } else if (ch == U'\r') {
            ++i;
        } else if (ch == U'\t') {
            p.emitKind(RunTab);
            ++i;
        } else if (ch == U'^' && i + 1 < n && s[i + 1] == U'I') {
            p.emitKind(RunTab);
            i += 2;
        } else if (ch == U'%' && i + 2 < n && s[i + 1] == U'%') {
            std::string x;
            appendUtf8(x, s[i + 2]);
            rt::Str sym = percentSymbol(rt::Str(x));
            if (!sym.empty()) {
                p.pending += sym.view();
                i += 3;
            } else if (s[i + 2] == U'%') {
                p.pending.push_back('%');
                i += 3;
            } else {
                size_t k = i + 2;
                int64_t v = 0;
                while (k < n && k < i + 5 && s[k] >= U'0' && s[k] <= U'9') v = v * 10 + (s[k++] - U'0');
                if (k - (i + 2) == 3) {
                    p.pending += charOfCode(v).view();
                    i = k;
                } else {
                    p.pending.push_back('%');
                    ++i;
                }
            }
        } else if (ch == U'\\' && i + 1 < n) {
            const char32_t c = s[i + 1];
            if (c == U'P' || c == U'X') {
                p.emitKind(RunLineBreak);
                i += 2;
            } else if (c == U'N') {
                p.emitKind(RunColumnBreak);
                i += 2;
            } else if (c == U'~') {
                appendUtf8(p.pending, 0xA0);
                i += 2;
            } else if (c == U'\\' || c == U'{' || c == U'}') {
                appendUtf8(p.pending, c);
                i += 2;
            } else if (c == U'L' || c == U'l' || c == U'O' || c == U'o' || c == U'K' || c == U'k') {
                p.flush();
                MTextRunStyle st = p.top();
                bool on = c == U'L' || c == U'O' || c == U'K';
                (c == U'L' || c == U'l' ? st.underline : c == U'O' || c == U'o' ? st.overline : st.strikethrough) = on;
                p.styles.set(p.styles.size() - 1, st);
                i += 2;
            } else if ((c == U'U' || c == U'u') && i + 2 < n && s[i + 2] == U'+' &&
                       parseHexCode(strOf(s, i + 3, std::min(i + 7, n)))) {
                p.pending += charOfCode(*parseHexCode(strOf(s, i + 3, std::min(i + 7, n)))).view();
                i = std::min(i + 7, n);
            } else if ((c == U'M' || c == U'm') && i + 2 < n && s[i + 2] == U'+' && i + 7 <= n) {
                p.pending.push_back('?');
                i += 8;
            } else if (std::u32string_view(U"CcFfHhTtQqWwAaSp").find(c) != std::u32string_view::npos) {
                p.flush();
                // The argument runs to the first ";" that is not written "\;".
                std::string arg;
                size_t k = i + 2;
                bool closed = false;
                while (k < n) {
                    if (s[k] == U'\\' && k + 1 < n && s[k + 1] == U';') {
                        arg.push_back(';');
                        k += 2;
                        continue;
                    }
                    if (s[k] == U';') {
                        closed = true;
                        break;
                    }
                    appendUtf8(arg, s[k]);
                    ++k;
                }
                rt::Str argument(arg);
                if (c == U'S') {
                    size_t best = std::string::npos;
                    char sep = '/';
                    for (char cand : {'^', '/', '#'}) {
                        size_t at = arg.find(cand);
                        if (at != std::string::npos && (best == std::string::npos || at < best)) {
                            best = at;
                            sep = cand;
                        }
                    }
                    MTextRun r = makeRun(p.top(), RunStacked, rt::Str());
                    r.numerator = expandTextCodes(rt::Str(best == std::string::npos ? arg : arg.substr(0, best))).text;
                    r.denominator =
                        best == std::string::npos ? rt::Str() : expandTextCodes(rt::Str(arg.substr(best + 1))).text;
                    r.separator = rt::Str(std::string(1, sep));
                    p.runs.push(std::move(r));
                } else {
                    std::string code;
                    appendUtf8(code, c);
                    applyMtextCode(p.styles, rt::Str(code), argument, baseStyle, shxFonts);
                }
                i = closed ? k + 1 : n;
            } else {
                appendUtf8(p.pending, c);
                i += 2;
            }
        } else {
            appendUtf8(p.pending, ch);
            ++i;
        }
    }
    p.flush();
    return p.runs;
}

rt::Str mtextPlainText(const rt::Str& contents) {
    rt::List<MTextRun> runs =
        mtextRuns(contents, 1.0, "Standard"_s, "arial.ttf"_s, rt::Str(), 0.0, 1.0, 0.0, nullptr);
    std::string out;
    for (const MTextRun& r : runs) {
        switch (r.kind) {
        case RunText: out += r.text.view(); break;
        case RunLineBreak:
        case RunColumnBreak: out.push_back('\n'); break;
        case RunStacked:
            out += r.numerator.view();
            out.push_back('/');
            out += r.denominator.view();
            break;
        case RunTab: out.push_back('\t'); break;
        default: break;
        }
    }
    return rt::Str(out);
}

} // namespace zed::annot
