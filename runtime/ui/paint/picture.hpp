// Picture export: a drawing closure rendered offscreen and written as a PNG or JPEG file, and the
// encoders behind it.
//
//     bool ok = ui::ui_image_write("plan.png"_s, 800, 600, 2.0, [](double w, double h) {
//         ui::ui_canvas_fill_rect(0, 0, w, h, ui::CanvasColor::theme(17), 0);
//     });   // a 1600 x 1200 PNG
//
// A file is written whole beside its final name and renamed over it, so a failed export never
// leaves a damaged picture and never destroys the last good one.
#pragma once

#include "rt/bytes.hpp"
#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace ui {

enum class PictureKind : uint8_t { Png, Jpeg };

// JPEG for paths ending (in any letter case) in ".jpg" or ".jpeg", PNG for every other path.
PictureKind ui_picture_kind(const rt::Str& path);
// The picture size in pixels for a size in points and a scale, or 0 when out of 1..16384.
int64_t ui_picture_pixels(double points, double scale);

// Records the closure on a width x height canvas, renders it at `scale` pixels per point (a white
// background for JPEG, transparent for PNG) and writes the file; true when it was written completely.
bool ui_image_write(const rt::Str& path, double width, double height, double scale,
                    const DrawingClosure& closure);
// Writes straight RGBA pixels (rows from the top, width x 4 bytes each) as the file kind of the path.
bool ui_image_encode(std::string_view path, uint32_t width, uint32_t height, const rt::Bytes& pixels);

// The encoders, writing to an open file: true when every step succeeded.
bool ui_png_write(std::FILE* file, uint32_t width, uint32_t height, const uint8_t* rgba);
bool ui_jpeg_write(std::FILE* file, uint32_t width, uint32_t height, const uint8_t* rgba, int quality);

} // namespace ui
