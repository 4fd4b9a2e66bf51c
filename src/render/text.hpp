// Display of text: single-line text (TEXT, ATTDEF, block attributes) and MTEXT become display
// items. Every piece of text is first one TextLayout (what to write, where, how large, in which
// face or stroke font); textItems turns a layout into a Stroke item of glyph strokes (stroke
// fonts) or a Text item the painter sets in the named face, plus its decoration lines.
//
//     render::TextLayout t = render::layoutText(ctx, x, y, 2.5, "%%c50", 0, "Standard", 1, 0, 0, 0, 0, 0,
//                                               false, false);
//     render::textItems(ctx, out, t, props, inherited);        // appends to `out`
//     render::mtextItems(ctx, out, entity, payload, props, inherited);
#pragma once

#include "render/display_types.hpp"

namespace zed::render {

struct TextLayout {
    rt::Str text;
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    rt::Str fontName;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    bool hasColor = false;
    int32_t colorKind = 0; // 0 ByLayer, 1 ByBlock, 2 colour index, 3 RGB
    int64_t colorValue = 0;
    bool backward = false;
    bool upsideDown = false;
    double width = 0.0; // measured width; 0 or less: not measured
    rt::Str shxFont;
    rt::Str bigFont;
    double descentRatio = 0.0;
    bool vertical = false;
    bool operator==(const TextLayout&) const = default;
};

// A plain TrueType layout with the special codes turned into characters and the alignment applied
// to an estimated width (0.75 of the height per character).
TextLayout textRun(const RenderContext& ctx, double x, double y, double height, const rt::Str& text,
                   double rotation, const rt::Str& styleName, double widthFactor, double oblique,
                   int32_t hAlign, int32_t vAlign, double alignX, double alignY, bool backward,
                   bool upsideDown);
// The single-line layout in the style's font (stroke font when loaded, else TrueType), measured
// and aligned; empty text when there is nothing to lay out.
TextLayout layoutText(const RenderContext& ctx, double x, double y, double height, const rt::Str& text,
                      double rotation, const rt::Str& styleName, double widthFactor, double oblique,
                      int32_t hAlign, int32_t vAlign, double alignX, double alignY, bool backward,
                      bool upsideDown);
// layoutText of a TEXT record, with textRun standing in when it gives nothing.
TextLayout textDataLayout(const RenderContext& ctx, const core::TextData& t, const rt::Str& contents);

// 8 coordinates: the box from 0 to the width along the baseline, -0.3 to 1.1 heights across it.
rt::List<double> textBox(double x, double y, double height, double rotation, double width, bool backward,
                         bool upsideDown);
// The 4 corners of a layout's box as the text commands see it (vertical text as a column).
rt::List<geom::Point2> textLayoutBox(const TextLayout& t);

void textItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const TextLayout& layout,
               const ResolvedProps& props, const InheritedProps& inherited);
void mtextItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::Entity& entity,
                const core::MTextData& payload, const ResolvedProps& props, const InheritedProps& inherited);
// TEXT and ATTDEF entities as the entity builder draws them.
void singleLineTextItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::Entity& entity,
                         const ResolvedProps& props, const InheritedProps& inherited);
// The attributes of a block reference, in drawing coordinates, after its contents.
void attributeItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::InsertData& insert,
                    const InheritedProps& inherited, bool ignoreLayerState);

// Ascent and cap height of a face as fractions of the font size, measured once per face and
// painting (key: family, bold, italic).
struct FaceMetrics {
    double ascent = 0.8;
    double cap = 0.7;
    bool operator==(const FaceMetrics&) const = default;
};
using TextMetricsCache = rt::Map<rt::Str, FaceMetrics>;

// Paints one Text item on the open canvas, whose transform maps drawing units to output units at
// `scale`: the face's cap height is made the item's height. `color` is the resolved paint colour.
// Plain text uses the canvas's own text drawing; stretched, slanted or mirrored text (or any text
// with `outlineText`, except in fast mode) is filled from its glyph outlines.
void paintTextItem(const DisplayItem& item, int64_t color, double scale, bool marked, bool fastMode,
                   bool outlineText, TextMetricsCache& metrics);

} // namespace zed::render
