#include "shx/text.hpp"

#include "annot/mtext.hpp"
#include "annot/text.hpp"
#include "shx/decode.hpp"

#include <cmath>
#include <unordered_map>

namespace zed::shx {

using namespace rt::literals;

namespace {

// Key of a glyph in the per-call caches: big-font codes never collide with main-font ones.
constexpr int64_t kBigFontKey = 0x1000000;

bool isHex(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}

char32_t lowerAscii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

std::optional<int64_t> hexCodeAt(const std::u32string& cps, size_t j) {
    if (j + 4 > cps.size()) return std::nullopt;
    int64_t v = 0;
    for (size_t k = j; k < j + 4; ++k) {
        char32_t c = lowerAscii(cps[k]);
        if (!isHex(c)) return std::nullopt;
        v = v * 16 + (c <= U'9' ? c - U'0' : c - U'a' + 10);
    }
    return v;
}

struct Conversion {
    const ShxFont& font;
    const std::optional<ShxFont>& bigFont;
    rt::List<GlyphCode> out;
};

void glyphForChar(Conversion& cv, int64_t code, char symbol) {
    const bool uni = cv.font.kind == 2;
    int64_t cands[4];
    int n = 0;
    auto put = [&](std::initializer_list<int64_t> l) {
        for (int64_t c : l) cands[n++] = c;
    };
    if (symbol == 'd' || code == 176)
        uni ? put({176, 127}) : put({127, 176});
    else if (symbol == 'p' || code == 177)
        uni ? put({177, 128}) : put({128, 177});
    else if (symbol == 'c' || code == 8709 || code == 8960)
        uni ? put({8709, 8960, 216, 129}) : put({129, 216});
    else if (code == 216)
        uni ? put({216, 8709, 8960, 129}) : put({216, 129});
    else if (uni || code < 256)
        put({code});
    for (int k = 0; k < n; ++k)
        if (fontHasGlyph(cv.font, cands[k])) {
            cv.out.push(GlyphCode{cands[k], false});
            return;
        }
    // Big-font code pages (national double-byte tables) are not part of this build: characters
    // that only a big font could draw fall through to "?".
    if (code < 32) return;
    // A space the font does not define still separates words: it keeps its code, and measuring and
    // stroking give it its standard advance instead of a "?" or nothing.
    if (code == 32) {
        cv.out.push(GlyphCode{32, false});
        return;
    }
    if (fontHasGlyph(cv.font, 63)) cv.out.push(GlyphCode{63, false});
}

} // namespace

rt::Str shxFontKey(const rt::Str& fontFile) {
    rt::Str t = fontFile.trimmed();
    if (t.empty()) return {};
    return annot::isShxFont(t) ? annot::fontFileKey(t) : rt::Str();
}

std::optional<ShxFont> fontForText(const ShxFontMap* fonts, const rt::Str& fontFile) {
    if (!fonts || fonts->empty()) return std::nullopt;
    rt::Str key = shxFontKey(fontFile);
    if (key.empty()) return std::nullopt;
    return fonts->get(key);
}

std::optional<ShxFont> bigFontForStyle(const ShxFontMap* fonts, const rt::Str& bigFontName) {
    if (bigFontName.trimmed().empty()) return std::nullopt;
    return fontForText(fonts, bigFontName);
}

rt::Str symbolsToPercentCodes(const rt::Str& text) {
    rt::Str t = text;
    const std::pair<const char*, const char*> rules[] = {
        {"%", "%%%"}, {"\u00B0", "%%d"}, {"\u00B1", "%%p"}, {"\u2300", "%%c"}, {"\u00D8", "%%c"}};
    for (auto [search, replacement] : rules)
        if (t.contains(rt::Str(search))) t = t.replacing(rt::Str(search), rt::Str(replacement));
    return t;
}

bool fontHasGlyph(const ShxFont& font, int64_t code) {
    return font.glyphs.contains(code) || font.shapes.contains(code);
}

rt::List<GlyphCode> textToGlyphCodes(const rt::Str& text, const ShxFont& font, const std::optional<ShxFont>& bigFont) {
    std::u32string cps = annot::toCodePoints(text.view());
    const size_t s = cps.size();
    Conversion cv{font, bigFont, {}};
    size_t j = 0;
    while (j < s) {
        char32_t c = cps[j];
        if (c == U'%' && j + 2 < s && cps[j + 1] == U'%') {
            char32_t x = lowerAscii(cps[j + 2]);
            if (x == U'c' || x == U'd' || x == U'p') {
                glyphForChar(cv, 0, static_cast<char>(x));
                j += 3;
                continue;
            }
            if (x == U'k' || x == U'o' || x == U'u') {
                j += 3;
                continue;
            }
            if (x == U'%') {
                glyphForChar(cv, 37, 0);
                j += 3;
                continue;
            }
            if (j + 4 < s && cps[j + 2] >= U'0' && cps[j + 2] <= U'9' && cps[j + 3] >= U'0' && cps[j + 3] <= U'9' &&
                cps[j + 4] >= U'0' && cps[j + 4] <= U'9') {
                int64_t n = (cps[j + 2] - U'0') * 100 + (cps[j + 3] - U'0') * 10 + (cps[j + 4] - U'0');
                if (fontHasGlyph(font, n))
                    cv.out.push(GlyphCode{n, false});
                else
                    glyphForChar(cv, n, 0);
                j += 5;
                continue;
            }
        } else if (c == U'\\' && j + 2 < s && (cps[j + 1] == U'U' || cps[j + 1] == U'u') && cps[j + 2] == U'+') {
            if (std::optional<int64_t> v = hexCodeAt(cps, j + 3)) {
                glyphForChar(cv, *v, 0);
                j += 7;
                continue;
            }
        } else if (c == U'\\' && j + 3 < s && (cps[j + 1] == U'M' || cps[j + 1] == U'm') && cps[j + 2] == U'+') {
            if (std::optional<int64_t> v = hexCodeAt(cps, j + 4)) {
                if (bigFont && fontHasGlyph(*bigFont, *v))
                    cv.out.push(GlyphCode{*v, true});
                else if (fontHasGlyph(font, *v))
                    cv.out.push(GlyphCode{*v, false});
                else if (fontHasGlyph(font, 63))
                    cv.out.push(GlyphCode{63, false});
                j += 8;
                continue;
            }
        }
        glyphForChar(cv, static_cast<int64_t>(c), 0);
        ++j;
    }
    return cv.out;
}

std::optional<ShxGlyph> horizontalGlyph(const ShxFont& font, int64_t code) {
    if (const ShxGlyph* g = font.glyphs.find(code)) return *g;
    return decodeShape(font, code, false);
}

std::optional<ShxGlyph> verticalGlyph(const ShxFont& font, int64_t code) {
    if (font.shapes.contains(code)) return decodeShape(font, code, true);
    const ShxGlyph* g = font.glyphs.find(code);
    if (!g) return std::nullopt;
    double lo = 1e9, hi = -1e9;
    for (int64_t i = 0; i + 1 < g->points.size(); i += 2) {
        lo = std::min(lo, g->points[i]);
        hi = std::max(hi, g->points[i]);
    }
    double c = lo <= hi ? (lo + hi) / 2 : g->advanceX / 2;
    ShxGlyph out;
    out.breaks = g->breaks;
    for (int64_t i = 0; i + 1 < g->points.size(); i += 2) {
        out.points.push(g->points[i] - c);
        out.points.push(g->points[i + 1] - font.above);
    }
    out.advanceX = 0;
    out.advanceY = -4.0 / 3.0 * font.above;
    return out;
}

double glyphAdvance(const ShxFont& font, int64_t code, const std::optional<ShxGlyph>& glyph) {
    if (glyph) return glyph->advanceX;
    return code == 32 ? 0.75 * font.above : 0.0;
}

Strokes strokeText(const rt::Str& text, const ShxFont& font, const std::optional<ShxFont>& bigFont, bool vertical) {
    const double sMain = font.above > 0 ? 1.0 / font.above : 1.0;
    const double sBig = bigFont ? (bigFont->above > 0 ? 1.0 / bigFont->above : 1.0) : sMain;
    Strokes out;
    double px = 0, py = 0;
    std::unordered_map<int64_t, std::optional<ShxGlyph>> cache;
    for (const GlyphCode& gc : textToGlyphCodes(text, font, bigFont)) {
        const ShxFont& f = gc.bigFont && bigFont ? *bigFont : font;
        const double s = gc.bigFont ? sBig : sMain;
        const int64_t key = gc.code + (gc.bigFont ? kBigFontKey : 0);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(key, vertical ? verticalGlyph(f, gc.code) : horizontalGlyph(f, gc.code)).first;
        const std::optional<ShxGlyph>& g = it->second;
        if (g) {
            if (g->points.size() >= 2) {
                const int64_t v = out.points.size() / 2;
                if (v > 0) out.breaks.push(v);
                for (int64_t b : g->breaks) out.breaks.push(v + b);
                for (int64_t i = 0; i + 1 < g->points.size(); i += 2) {
                    out.points.push(g->points[i] * s + px);
                    out.points.push(g->points[i + 1] * s + py);
                }
            }
            px += g->advanceX * s;
            py += g->advanceY * s;
        } else if (gc.code == 32) {
            if (vertical)
                py -= 4.0 / 3.0;
            else
                px += 0.75;
        }
    }
    return out;
}

double measureText(const rt::Str& text, double height, const ShxFont& font, const std::optional<ShxFont>& bigFont) {
    if (text.empty() || !(height > 0)) return 0.0;
    const double sMain = font.above > 0 ? 1.0 / font.above : 1.0;
    const double sBig = bigFont ? (bigFont->above > 0 ? 1.0 / bigFont->above : 1.0) : sMain;
    std::unordered_map<int64_t, double> cache;
    double sum = 0;
    for (const GlyphCode& gc : textToGlyphCodes(symbolsToPercentCodes(text), font, bigFont)) {
        const ShxFont& f = gc.bigFont && bigFont ? *bigFont : font;
        const int64_t key = gc.code + (gc.bigFont ? kBigFontKey : 0);
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.emplace(key, glyphAdvance(f, gc.code, horizontalGlyph(f, gc.code)) * (gc.bigFont ? sBig : sMain))
                     .first;
        sum += it->second;
    }
    return height * sum;
}

TextPlacement placeText(const core::Drawing& drawing, const ShxFontMap* fonts, double x, double y, double height,
                        const rt::Str& text, double rotation, const rt::Str& styleName, double widthFactor,
                        double oblique, int64_t hAlign, int64_t vAlign, double alignX, double alignY,
                        bool backward, bool upsideDown) {
    const annot::TextStyleFont style = annot::textStyleFont(drawing, styleName);
    const annot::FontFace face = annot::styleFontFace(style.fontFile);
    const annot::ExpandedText ex = annot::expandTextCodes(text);
    std::optional<ShxFont> font = fontForText(fonts, style.fontFile);
    std::optional<ShxFont> bigFont = font ? bigFontForStyle(fonts, style.bigFontFile) : std::nullopt;
    const double k = font ? 1.0 : (annot::isShxFont(style.fontFile) ? 1.05 : 1.0);
    double h = height > 0 ? height : style.fixedHeight > 0 ? style.fixedHeight : drawing.header.textSize;
    double wf = (widthFactor > 0 ? widthFactor : 1.0) * k;

    TextPlacement p;
    p.text = ex.text;
    p.family = face.family;
    p.bold = face.bold;
    p.italic = face.italic;
    p.oblique = oblique;
    double w = 0, d = 0;
    bool vertical = false;
    if (!font) {
        w = annot::measureTextWidth(ex.text, h, face.family, face.bold, face.italic);
        // The frame's font loader reports the face's descent; until it is built, a typical
        // fraction of the height stands in for it.
        d = 0.2;
    } else {
        p.shxFont = shxFontKey(style.fontFile);
        if (bigFont) p.bigFont = shxFontKey(style.bigFontFile);
        double r = font->below / std::max(font->above, 1e-9);
        if (!(r > 0 && r < 2)) r = 0.3333;
        p.descentRatio = r;
        d = r;
        vertical = style.vertical && font->vertical;
        if (vertical)
            w = static_cast<double>(textToGlyphCodes(symbolsToPercentCodes(ex.text), *font, bigFont).size()) * 4.0 /
                3.0 * h;
        else
            w = measureText(ex.text, h, *font, bigFont);
    }
    p.width = w;
    if (vertical) {
        bool atInsertion = (hAlign == 0 && vAlign == 0) || hAlign == 3 || hAlign == 5;
        double bx = atInsertion ? x : alignX, by = atInsertion ? y : alignY;
        double t = (hAlign == 2 || vAlign == 1) ? w : (hAlign == 4 || vAlign == 2) ? w / 2 : 0;
        p.x = bx - std::sin(rotation) * t;
        p.y = by + std::cos(rotation) * t;
        p.height = h;
        p.rotation = rotation;
        p.widthFactor = wf;
        p.bold = p.italic = false;
        p.vertical = true;
        return p;
    }
    const double H = wf * w;
    const double dist = std::hypot(alignX - x, alignY - y);
    double bx = alignX, by = alignY, fi = 0, fj = 0, G = H;
    auto byVertical = [&]() { return vAlign == 1 ? -d : vAlign == 2 ? 0.5 : vAlign == 3 ? 1.0 : 0.0; };
    switch (hAlign) {
    case 1:
        fi = 0.5;
        fj = byVertical();
        break;
    case 2:
        fi = 1;
        fj = byVertical();
        break;
    case 3:
    case 5:
        if (dist > 1e-9 && w > 0) {
            bx = backward ? alignX : x;
            by = backward ? alignY : y;
            G = dist;
            rotation = std::atan2(alignY - y, alignX - x);
            if (hAlign == 3)
                h = h * dist / H;
            else
                wf = wf * dist / H;
        } else {
            bx = x;
            by = y;
        }
        break;
    case 4:
        fi = 0.5;
        fj = 0.5;
        break;
    default:
        if (vAlign == 0) {
            bx = x;
            by = y;
        } else {
            fj = byVertical();
        }
        break;
    }
    double pp = fi * G * (backward ? -1 : 1);
    double q = fj * h * (upsideDown ? -1 : 1);
    double c = std::cos(rotation), s = std::sin(rotation);
    p.x = bx - pp * c + q * s;
    p.y = by - pp * s - q * c;
    p.height = h;
    p.rotation = rotation;
    p.widthFactor = wf;
    p.underline = ex.underline;
    p.overline = ex.overline;
    p.strikeThrough = ex.strikethrough;
    p.backward = backward;
    p.upsideDown = upsideDown;
    p.width = G;
    return p;
}

} // namespace zed::shx
