// The ui/text folder holds text: layout and the text service, rich text and its editor, Markdown
// and syntax highlighting.
//
// Text layout: every text the toolkit measures or draws is laid out here, on Pango (HarfBuzz
// shaping, FriBidi order, fontconfig fonts).
//
// ui_text_layout takes UTF-8 text, a base font, a default colour, styled runs, optional line
// spacing, optional wrapping and an alignment, and returns a TextLayout: the engine's layout (which
// the back end draws), the measured size, and the lines with the caret position of every cluster,
// all in UTF-8 byte offsets of the caller's text. Font families are named by a small FontFamilyRef
// made by ui_font_family; the default family is DejaVu Sans and the monospaced one DejaVu Sans Mono.
//
//     ui::TextFormatCache cache;
//     ui::FontKey font{ui::ui_font_family(""), 14, 400, false};
//     ui::TextLayout t = ui::ui_text_layout(cache, "Hello", font, 0xFF000000, {}, 0, 0, false, 0, 0);
//     double w = t.width;                       // without trailing white space
//     uint64_t second = t.lines[0].stops[1].offset;   // 1
//
// Layouts share their engine object through ui::Ref; copying a TextLayout is cheap.
#pragma once

#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ui {

// kind 0: the user-interface family; 1: the monospaced family; 2: entry `index` of the thread's
// family name table.
struct FontFamilyRef {
    int32_t kind = 0;
    int32_t index = 0;
    bool operator==(const FontFamilyRef&) const = default;
};

// The base font of a layout and the key of a text format. Sizes and weights compare bit for bit;
// the index matters only for kind 2.
struct FontKey {
    FontFamilyRef family;
    double size = 14;
    float weight = 400;
    bool italic = false;
    friend bool operator==(const FontKey& a, const FontKey& b);
    friend uint64_t hashValue(const FontKey& k);
};

// The weights of the weight indexes 0..8.
inline constexpr float kFontWeights[9] = {400, 500, 600, 700, 100, 200, 300, 800, 900};
float ui_font_weight_of_index(int64_t index);

struct NativeTextFormat; // the engine's font description (linux/text_pango.cpp)

struct TextFormatCache {
    bool noKerning = false;   // the next layouts switch the `kern` feature off
    double letterSpacing = 0; // extra space after every character of the next layouts
    rt::Map<FontKey, Ref<NativeTextFormat>> formats;
};

// A styled byte range [start, end) of the text. fontKind -1 changes no font property.
struct LayoutRun {
    int32_t fontKind = -1;
    int32_t fontIndex = 0;
    double size = 0;
    float weight = 400;
    uint8_t italic = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    uint8_t hasColor = 0;
    uint32_t color = 0;
    bool operator==(const LayoutRun&) const = default;
};

struct CaretStop {
    uint64_t offset = 0;
    double x = 0; // the leading-edge caret position of the cluster that starts here
    bool operator==(const CaretStop&) const = default;
};

struct TextLine {
    rt::List<CaretStop> stops; // ascending by offset, never empty
    uint64_t start = 0;
    uint64_t end = 0; // trailing white space and the line break belong to the line
    double top = 0;
    double bottom = 0;
    double right = 0; // right edge of the line's clusters other than line breaks
    bool operator==(const TextLine&) const = default;
};

// A colour over a range in UTF-16 units of the text.
struct ColorRange {
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t color = 0;
    bool operator==(const ColorRange&) const = default;
};

class NativeTextLayout; // the engine's laid-out paragraph (linux/text_pango.cpp)

struct TextLayout {
    rt::List<TextLine> lines; // at least one
    rt::List<ColorRange> colorRanges;
    rt::Str text;
    Ref<NativeTextLayout> layout; // empty only in the fallback layout
    uint32_t defaultColor = 0;
    double width = 0;             // without trailing white space
    double widthWithTrailing = 0; // the larger of width and the width with trailing white space
    double height = 0;
    uint64_t length = 0;
    bool operator==(const TextLayout&) const = default;
};

using TextLayoutRef = Ref<TextLayout>;

// ---- font families ----

// Makes the font configuration file at `path` the one every thread lays text out with from its next
// layout on (the same path again costs nothing). Tests name the project's fonts through it, so that
// what they measure never depends on which earlier code first touched the fonts.
void ui_text_use_font_config(std::string_view path);

FontFamilyRef ui_font_family(std::string_view name);
rt::Str ui_font_family_name(FontFamilyRef family);
bool ui_has_system_family(std::string_view name);
rt::Str ui_monospaced_family();
// The family that stands for the system user-interface font.
rt::Str ui_system_family();

// ---- layout ----

// lineSpacingMode 0: the font's spacing; 1: every line `lineSpacing` high; other: lineSpacing times
// the base size. align 0 leading, 1 centred, other trailing.
TextLayout ui_text_layout(TextFormatCache& cache, std::string_view text, const FontKey& font,
                          uint32_t defaultColor, std::span<const LayoutRun> runs, uint64_t lineSpacingMode,
                          double lineSpacing, bool wrap, double wrapWidth, uint8_t align);
TextLayout ui_text_layout_fallback(std::string_view text, double size, uint32_t defaultColor);

// The rectangles (layout coordinates) that cover the bytes [start, end) of a layout, one per line.
// A line the range runs past ends at the larger of its right edge and 4 past the range's left end,
// so that a selected line break shows. Selections in every text view and the link regions of
// Markdown use it.
struct TextRangeRect {
    double x0 = 0, top = 0, x1 = 0, bottom = 0;
};
std::vector<TextRangeRect> ui_text_range_rects(const TextLayout& layout, uint64_t start, uint64_t end);

// The thread's text format cache for canvas text.
TextFormatCache& ui_canvas_text_format_cache();

// One style, canvas cache, opaque black, kerning and letter spacing as given; none for an empty text
// or a size that is not positive and finite.
std::optional<TextLayout> ui_text_layout_simple(const rt::Str& text, double size, int32_t weightIndex,
                                                bool italic, const std::optional<rt::Str>& family,
                                                bool kerning, double letterSpacing);
// The name other parts of the toolkit know it by.
inline std::optional<TextLayout> ui_canvas_text_layout(const rt::Str& text, double size, int32_t weightIndex,
                                                       bool italic, const std::optional<rt::Str>& family,
                                                       bool kerning, double letterSpacing) {
    return ui_text_layout_simple(text, size, weightIndex, italic, family, kerning, letterSpacing);
}

// ---- glyph runs, outlines and positions ----

struct NativeFont; // the engine's font of a glyph run

struct GlyphOffset {
    float advanceOffset = 0;
    float ascenderOffset = 0;
    bool operator==(const GlyphOffset&) const = default;
};

// One run of glyphs in drawing order. Right-to-left runs list their glyphs in logical order and
// start at their right end, so a pen walks them leftwards.
struct GlyphRun {
    rt::List<uint32_t> glyphs;
    rt::List<float> advances;
    rt::List<GlyphOffset> offsets;
    rt::List<std::optional<uint32_t>> textPositions; // UTF-16 position of the cluster's first glyph
    Ref<NativeFont> fontFace;
    float emSize = 0;
    float originX = 0, originY = 0; // baseline origin in layout coordinates
    bool rightToLeft = false;
    bool sideways = false;
    bool operator==(const GlyphRun&) const = default;
};

rt::List<GlyphRun> ui_text_glyph_runs(const TextLayout& layout);
inline rt::List<GlyphRun> ui_text_layout_glyph_runs(const TextLayout& layout) {
    return ui_text_glyph_runs(layout);
}
// The outlines of all glyphs in layout coordinates (y down, origin at the layout's top left).
CanvasPath ui_text_outline(const TextLayout& layout);
// Five numbers per glyph: x, y, advance, first character index, end character index.
rt::List<double> ui_text_glyph_positions(const rt::Str& text, double size, int32_t weightIndex, bool italic,
                                         const std::optional<rt::Str>& family, bool kerning,
                                         double letterSpacing);

// The family name and size of the font behind a glyph run (for font metrics).
rt::Str ui_native_font_family(const Ref<NativeFont>& font);

// UTF-16 index table of a text: entry i is the byte offset of UTF-16 position i; the last entry is
// the byte length.
std::vector<uint64_t> ui_text_utf16_index(std::string_view text);

} // namespace ui
