// The 2D back end's portable side: decoded pictures, command lists rendered to pixels offscreen, and
// the render diagnostics. The back end itself (command lists replayed onto a drawing context, clip
// and blend layers) lives in the platform layer (linux/render_cairo.hpp); here its objects are
// opaque handles.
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

namespace ui {

// The pixels of a decoded picture as the back end keeps them; only the platform layer looks inside.
struct ImageSurface;

// A picture decoded in full: premultiplied ARGB32 pixels (native-endian B, G, R, A bytes), or no
// surface when loading failed.
struct DecodedImage {
    ImageSurface* surface = nullptr;
    double width = 0;
    double height = 0;

    DecodedImage() = default;
    DecodedImage(ImageSurface* s, double w, double h) : surface(s), width(w), height(h) {}
    DecodedImage(DecodedImage&& o) noexcept : surface(o.surface), width(o.width), height(o.height) {
        o.surface = nullptr;
    }
    DecodedImage& operator=(DecodedImage&& o) noexcept;
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;
    ~DecodedImage();
};

using ImageRef = Ref<DecodedImage>;

// True for a blending PushLayer, and for a picture whose nested list holds one at any depth.
bool ui_command_needs_context(const CanvasCommand& command);
// Renders a list into width x height straight RGBA pixels over the background (transparent when
// none); empty on any failure.
rt::Bytes ui_render_to_rgba(const rt::List<CanvasCommand>& commands, uint32_t width, uint32_t height,
                            std::optional<Rgba8> background);
// The name the picture writer knows it by.
inline rt::Bytes ui_render_pixels(const rt::List<CanvasCommand>& commands, uint32_t width, uint32_t height,
                                  std::optional<Rgba8> background) {
    return ui_render_to_rgba(commands, width, height, background);
}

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
// The size in pixels of a decoded image (0 for an empty one).
int64_t ui_image_pixel_width(const DecodedImage& image);
int64_t ui_image_pixel_height(const DecodedImage& image);

} // namespace ui
