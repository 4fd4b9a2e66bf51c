// The 2D back end: command lists replayed onto a Cairo context (a window's, or an image surface
// offscreen), clip and blend layers, decoded images, and the render diagnostics.
//
// Fills and clip masks are transformed to device coordinates and drawn under the identity; strokes,
// texts and images are drawn under the command's matrix, so widths, dashes and glyphs follow it. A
// command that cannot be drawn is skipped; under ROVIR_DEBUG_RENDER it writes one "render: " line.
//
//     rt::Bytes rgba = ui::ui_render_to_rgba(recording.commands, 200, 100, ui::Rgba8{255, 255, 255, 255});
//     // 200 * 100 * 4 bytes of straight RGBA, or empty when the picture could not be made.
#pragma once

#include "rt/bytes.hpp"
#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace ui {

// A picture decoded in full: premultiplied ARGB32 pixels (native-endian B, G, R, A bytes), or no
// surface when loading failed.
struct DecodedImage {
    cairo_surface_t* surface = nullptr;
    double width = 0;
    double height = 0;

    DecodedImage() = default;
    DecodedImage(cairo_surface_t* s, double w, double h) : surface(s), width(w), height(h) {}
    DecodedImage(DecodedImage&& o) noexcept : surface(o.surface), width(o.width), height(o.height) {
        o.surface = nullptr;
    }
    DecodedImage& operator=(DecodedImage&& o) noexcept;
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;
    ~DecodedImage();
};

using ImageRef = Ref<DecodedImage>;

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
// True for a blending PushLayer, and for a picture whose nested list holds one at any depth.
bool ui_command_needs_context(const CanvasCommand& command);
// Paints a whole list on a context: an intermediate group when blend layers need a backdrop of
// their own, the replay, and the layers left open, last first.
void ui_paint_commands(const rt::List<CanvasCommand>& commands, cairo_t* target, RenderCache& cache);
// Renders a list into width x height straight RGBA pixels over the background (transparent when
// none); empty on any failure.
rt::Bytes ui_render_to_rgba(const rt::List<CanvasCommand>& commands, uint32_t width, uint32_t height,
                            std::optional<Rgba8> background);
// The name the picture writer knows it by.
inline rt::Bytes ui_render_pixels(const rt::List<CanvasCommand>& commands, uint32_t width, uint32_t height,
                                  std::optional<Rgba8> background) {
    return ui_render_to_rgba(commands, width, height, background);
}

// Draws a laid-out text with its top left at (dx, dy) in the context's user space.
void ui_draw_text_layout(cairo_t* target, const TextLayout& text, std::optional<Rgba8> override, double dx,
                         double dy);

// A picture from straight RGBA bytes (width x height x 4, rows from the top); none when a size is 0,
// the buffer is short or the picture is too large.
std::optional<ImageRef> ui_image_from_rgba(uint32_t width, uint32_t height, const rt::Bytes& pixels);
// Decodes an image file (PNG, JPEG with its orientation, TIFF, BMP, GIF; the first frame); an
// empty image when the file cannot be read or decoded.
DecodedImage ui_image_load(std::string_view path);
// The same for bytes already in memory.
DecodedImage ui_image_decode(std::string_view bytes);
// The decoder the image cache uses.
ImageRef ui_image_load_ref(std::string_view path);

// The decoded picture of an image file through the thread's image cache (none: it cannot be decoded).
std::optional<ImageRef> ui_picture_load(std::string_view path);
// Drops a command list and what its commands hold.
inline void ui_draw_list_drop(rt::List<CanvasCommand> list) {
    list.clear();
}

// Writes "render: <description>: <failure>" to standard error when ROVIR_DEBUG_RENDER is set.
void ui_render_diagnostic(std::string_view description, std::string_view failure);

// Pixels of a decoded image as straight RGBA (for tests and encoders).
std::vector<uint8_t> ui_image_rgba(const DecodedImage& image);

} // namespace ui
