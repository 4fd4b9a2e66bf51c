// The Pango side of text layout: the thread's graphics factories (font map and context), and the
// engine objects that TextLayout, TextFormatCache and GlyphRun hold.
#pragma once

#include "ui/paint/canvas.hpp"
#include "ui/text/text.hpp"

#include <pango/pangocairo.h>

#include <functional>
#include <optional>
#include <vector>

namespace ui {

// What every text, drawing and picture call of a thread works with, made on first use and kept
// until the thread ends. The font options are fixed (grey antialiasing, no hinting, unhinted
// metrics) so that measurements are the same on every machine and at every scale.
struct GraphicsFactories {
    PangoFontMap* fontMap = nullptr;
    PangoContext* textContext = nullptr;
};
GraphicsFactories& ui_graphics_factories();

struct NativeTextFormat {
    PangoFontDescription* description = nullptr;
    explicit NativeTextFormat(PangoFontDescription* d) : description(d) {}
    NativeTextFormat(const NativeTextFormat&) = delete;
    NativeTextFormat& operator=(const NativeTextFormat&) = delete;
    ~NativeTextFormat();
};

struct NativeFont {
    PangoFont* font = nullptr;
    explicit NativeFont(PangoFont* f); // takes a new reference
    NativeFont(const NativeFont&) = delete;
    NativeFont& operator=(const NativeFont&) = delete;
    ~NativeFont();
};

class NativeTextLayout {
public:
    // Where each of the layout's lines is drawn: its left edge and its baseline.
    struct LineBox {
        double x = 0;
        double baseline = 0;
    };
    // A colour segment of the text: from byte `start` to the next segment, `color` when set.
    struct ColorSegment {
        uint64_t start = 0;
        std::optional<uint32_t> color;
    };

    explicit NativeTextLayout(PangoLayout* l) : layout(l) {}
    NativeTextLayout(const NativeTextLayout&) = delete;
    NativeTextLayout& operator=(const NativeTextLayout&) = delete;
    ~NativeTextLayout();

    PangoLayout* layout = nullptr;
    std::vector<LineBox> lines;
    std::vector<ColorSegment> colors; // ascending by start
    std::optional<uint32_t> colorAt(uint64_t byte) const;
};

// Calls f for every glyph run of the layout in drawing order, with the run's left end and baseline in
// layout coordinates.
void ui_text_each_run(const NativeTextLayout& native,
                      const std::function<void(PangoGlyphItem* run, double x, double baseline)>& f);

// Draws a layout with its top left at (dx, dy) in the context's user space: one colour for
// everything when `override` is given, else each run in its range colour or the default colour.
void ui_text_draw_pango(cairo_t* cr, const TextLayout& text, std::optional<Rgba8> override, double dx,
                        double dy);

} // namespace ui
