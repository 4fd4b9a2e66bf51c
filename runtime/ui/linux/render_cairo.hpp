// The 2D back end on Cairo: command lists replayed onto a Cairo context (a window's, or an image
// surface offscreen), clip and blend layers, and the conversions between Cairo's objects and the
// opaque handles of the portable headers (a DecodedImage's ImageSurface is a cairo_surface_t).
//
//     ui::RenderCache cache;                       // one per drawing target, kept across paints
//     ui::ui_paint_commands(commands, cr, cache);  // cr: the window's or an image surface's context
#pragma once

#include "ui/paint/render.hpp"

#include <cairo.h>

#include <unordered_map>
#include <vector>

namespace ui {

inline cairo_surface_t* cairoOf(ImageSurface* surface) {
    return reinterpret_cast<cairo_surface_t*>(surface);
}
inline ImageSurface* imageSurfaceOf(cairo_surface_t* surface) {
    return reinterpret_cast<ImageSurface*>(surface);
}

// Per-target resources kept across paints of one target: the image patterns of DrawImage commands,
// keyed by the image's identity (the entry keeps the image alive, so its identity is not reused).
class RenderCache {
public:
    RenderCache() = default;
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;
    ~RenderCache();
    cairo_pattern_t* imagePattern(const ImageRef& image);
    size_t imageCount() const { return images_.size(); }

private:
    struct Entry {
        ImageRef image;
        cairo_pattern_t* pattern = nullptr;
    };
    std::unordered_map<const void*, Entry> images_;
};

// One open layer. A plain layer without opacity is a saved clip; any other layer draws into a
// group that is composited with its mask, opacity and (for blending layers) blend operator.
struct LayerEntry {
    enum class Kind : uint8_t { Clip, Group, Blend };
    Kind kind = Kind::Clip;
    CanvasPath mask; // in device coordinates
    bool hasMask = false;
    bool evenOdd = false;
    float opacity = 1;
    uint8_t blend = kBlendNormal;
};
using LayerStack = std::vector<LayerEntry>;

// Replays commands on the context under `parent`; `blending` says whether blend layers may blend
// (otherwise they are plain layers).
void ui_render_commands(const rt::List<CanvasCommand>& commands, cairo_t* target, bool blending,
                        const Affine2D& parent, RenderCache& cache, LayerStack& layers);
// Ends one layer.
void ui_render_pop_layer(cairo_t* target, LayerEntry& entry);
// Paints a whole list on a context: an intermediate group when blend layers need a backdrop of
// their own, the replay, and the layers left open, last first.
void ui_paint_commands(const rt::List<CanvasCommand>& commands, cairo_t* target, RenderCache& cache);

// Draws a laid-out text with its top left at (dx, dy) in the context's user space.
void ui_draw_text_layout(cairo_t* target, const TextLayout& text, std::optional<Rgba8> override, double dx,
                         double dy);

} // namespace ui
