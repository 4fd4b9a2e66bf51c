// SVG pictures: an SVG text, with the colour that "currentColor" stands for, turned into a list of
// canvas commands and the document's size.
//
// The text is parsed by a small reader of our own on GLib's GMarkup into a drawable tree: groups
// with opacity, and paths whose shapes, path data and transforms are already resolved into
// segments with one absolute transform each. The reader never follows an external reference (no
// DTD, no entities beyond XML's own, no files, no URLs), and it bounds the text's size, the
// nesting depth and the number of elements and path segments; a text beyond them does not parse.
// Only fills, strokes, paths and group opacity are drawn: gradients draw in the flat colour of
// their first stop, and patterns, images, text, clip paths, masks and filters draw nothing.
//
//     ui::Ref<ui::SvgPicture> pic = ui::ui_svg_picture(svgText, ui::Rgba8{255, 0, 0, 255}.packed());
//     if (pic) { /* pic->commands, pic->width, pic->height */ }
//
// Pictures are cached per thread by (hash of the text, colour); the same text and colour give the
// same picture, and a text that does not parse is remembered as such.
#pragma once

#include "ui/paint/canvas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

// ---- the drawable tree ----

// Maps (x, y) to (sx*x + kx*y + tx, ky*x + sy*y + ty).
struct SvgTransform {
    float sx = 1, ky = 0, kx = 0, sy = 1, tx = 0, ty = 0;
    bool operator==(const SvgTransform&) const = default;
};

enum class SvgSegmentKind : uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };

// MoveTo and LineTo use (x0, y0); QuadTo has its control in (x0, y0) and its end in (x1, y1);
// CubicTo has its controls in (x0, y0), (x1, y1) and its end in (x2, y2).
struct SvgSegment {
    SvgSegmentKind kind = SvgSegmentKind::MoveTo;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const SvgSegment&) const = default;
};

struct SvgStop {
    float offset = 0;
    uint8_t r = 0, g = 0, b = 0;
    float opacity = 1;
    bool operator==(const SvgStop&) const = default;
};

enum class SvgPaintKind : uint8_t { Color, LinearGradient, RadialGradient, Pattern };

struct SvgPaint {
    SvgPaintKind kind = SvgPaintKind::Color;
    uint8_t r = 0, g = 0, b = 0; // Color
    std::vector<SvgStop> stops;  // the gradients
    bool operator==(const SvgPaint&) const = default;
};

struct SvgFill {
    SvgPaint paint;
    float opacity = 1;
    bool evenOdd = false;
    bool operator==(const SvgFill&) const = default;
};

enum class SvgLineCap : uint8_t { Butt, Round, Square };
enum class SvgLineJoin : uint8_t { Miter, MiterClip, Round, Bevel };

struct SvgStroke {
    SvgPaint paint;
    float opacity = 1;
    float width = 1;
    float miterLimit = 4;
    SvgLineCap cap = SvgLineCap::Butt;
    SvgLineJoin join = SvgLineJoin::Miter;
    std::optional<std::vector<float>> dashes;
    float dashOffset = 0;
    bool operator==(const SvgStroke&) const = default;
};

struct SvgPath {
    bool visible = true;
    std::optional<SvgFill> fill;
    std::optional<SvgStroke> stroke;
    bool strokeFirst = false; // paint order: stroke, then fill
    SvgTransform transform;   // absolute: user space of the path to the document
    std::vector<SvgSegment> segments;
};

struct SvgNode;

struct SvgGroup {
    float opacity = 1;
    std::vector<SvgNode> children;
};

struct SvgImage {};

// A text element: the outlines of its glyphs. No fonts are loaded, so the group stays empty.
struct SvgText {
    SvgGroup outlines;
};

struct SvgNode {
    std::variant<SvgGroup, SvgPath, SvgImage, SvgText> item;
};

struct SvgTree {
    float width = 0;
    float height = 0;
    SvgGroup root;
};

// Limits of the reader; a text beyond any of them does not parse.
inline constexpr size_t kSvgMaxTextBytes = 8u << 20;
inline constexpr int kSvgMaxDepth = 128;
inline constexpr size_t kSvgMaxElements = 200000;
inline constexpr size_t kSvgMaxSegments = 2000000;

// Parses an SVG text into the tree, or none when it is not a well-formed SVG document of a positive,
// finite size. `fontSize` is what one em is worth in lengths.
std::optional<SvgTree> ui_svg_parse(std::string_view text, double fontSize = 12);

// ---- conversion to canvas commands ----

void ui_svg_group_commands(const SvgGroup& group, rt::List<CanvasCommand>& out);
void ui_svg_fill_command(const SvgPath& path, const CanvasPath& elements, const Affine2D& matrix,
                         rt::List<CanvasCommand>& out);
void ui_svg_stroke_command(const SvgPath& path, const CanvasPath& elements, const Affine2D& matrix,
                           rt::List<CanvasCommand>& out);

// The colour a paint gives at an opacity, or none (a pattern, a gradient without stops).
std::optional<Rgba8> ui_svg_paint_color(const SvgPaint& paint, float opacity);

// ---- pictures and their cache ----

// The picture of an SVG text with "currentColor" standing for `colour` (a packed Rgba8), or the
// empty reference when the text does not parse.
Ref<SvgPicture> ui_svg_picture(std::string_view text, uint32_t colour);
// The text that replaces "currentColor": rgba(R,G,B,A) with A in 0..1 and three decimals.
std::string ui_svg_color_text(uint32_t colour);
// The cache key's hash: SipHash-1-3 (zero keys) of the text's bytes followed by one 0xFF byte.
uint64_t ui_svg_text_hash(std::string_view text);
// The number of entries in this thread's picture cache; emptying it.
size_t ui_svg_cache_size();
void ui_svg_cache_clear();
// How many texts this thread has parsed (cache misses), for tests of the cache.
uint64_t ui_svg_parse_count();

// Puts this reader behind the view tree's SVG document service (the natural size of a document),
// once; later calls change nothing. The icons' installation (ui/icons.hpp) calls it and also hands
// ui_svg_picture to the painter.
void ui_svg_install();

} // namespace ui
