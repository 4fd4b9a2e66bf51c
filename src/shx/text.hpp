// Text in stroke fonts: text to glyph codes, strokes in a unit frame, measuring, and the placement
// of single-line text (TEXT, ATTDEF, attributes) with the choice between a stroke font and TrueType.
//
//     shx::TextPlacement p = shx::placeText(drawing, &fonts, x, y, h, "%%c50", 0, "Standard", 1, 0,
//                                           1, 0, ax, ay, false, false);
//     if (!p.shxFont.empty()) {
//         shx::Strokes s = shx::strokeText(shx::symbolsToPercentCodes(p.text), font, std::nullopt, false);
//     }
#pragma once

#include "core/drawing_types.hpp"
#include "shx/parse.hpp"

namespace zed::shx {

struct GlyphCode {
    int64_t code = 0;
    bool bigFont = false;
    bool operator==(const GlyphCode&) const = default;
};

// Polylines in the unit frame (text height 1, origin at the start of the baseline).
struct Strokes {
    rt::List<double> points;  // x, y alternating
    rt::List<int64_t> breaks; // vertex index where each polyline after the first begins
    bool operator==(const Strokes&) const = default;
};

struct TextPlacement {
    rt::Str text;
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    rt::Str family;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikeThrough = false;
    bool backward = false;
    bool upsideDown = false;
    double width = 0.0;
    rt::Str shxFont;
    rt::Str bigFont;
    double descentRatio = 0.0;
    bool vertical = false;
    bool operator==(const TextPlacement&) const = default;
};

// ---- font choice ----

// The key of a stroke font name; empty for the empty name or a TrueType font.
rt::Str shxFontKey(const rt::Str& fontFile);
inline rt::Str fontKeyOf(const rt::Str& fontFile) {
    return shxFontKey(fontFile);
}
// The loaded font for a font file name; nothing without fonts or for a name with no loaded font.
std::optional<ShxFont> fontForText(const ShxFontMap* fonts, const rt::Str& fontFile);
std::optional<ShxFont> bigFontForStyle(const ShxFontMap* fonts, const rt::Str& bigFontName);

// ---- glyph codes ----

// "%" -> "%%%", then "°" "±" "⌀" "Ø" -> "%%d" "%%p" "%%c" "%%c".
rt::Str symbolsToPercentCodes(const rt::Str& text);
rt::List<GlyphCode> textToGlyphCodes(const rt::Str& text, const ShxFont& font,
                                     const std::optional<ShxFont>& bigFont);
bool fontHasGlyph(const ShxFont& font, int64_t code);

// ---- strokes and measuring ----

std::optional<ShxGlyph> horizontalGlyph(const ShxFont& font, int64_t code);
std::optional<ShxGlyph> verticalGlyph(const ShxFont& font, int64_t code);
double glyphAdvance(const ShxFont& font, int64_t code, const std::optional<ShxGlyph>& glyph);
// The text must have been through symbolsToPercentCodes.
Strokes strokeText(const rt::Str& text, const ShxFont& font, const std::optional<ShxFont>& bigFont, bool vertical);
// Width in drawing units before any width factor; the text is taken as written.
double measureText(const rt::Str& text, double height, const ShxFont& font, const std::optional<ShxFont>& bigFont);

// ---- single-line placement ----

TextPlacement placeText(const core::Drawing& drawing, const ShxFontMap* fonts, double x, double y, double height,
                        const rt::Str& text, double rotation, const rt::Str& styleName, double widthFactor,
                        double oblique, int64_t hAlign, int64_t vAlign, double alignX, double alignY,
                        bool backward, bool upsideDown);

} // namespace zed::shx
