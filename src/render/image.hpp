// Raster image display: the image item with its pixels prepared once per key (read, reduced to a
// side limit, brightness and contrast applied) and the image frame. The size an image file claims
// is read from its header and checked against a pixel budget before anything is decoded.
//
//     render::imageItems(ctx, out, image, props);     // an Image item and, by setting, its frame
//     auto size = render::imageFileSize("site.png"_s); // width and height from the header, or none
#pragma once

#include "render/display_types.hpp"

#include <optional>
#include <utility>

namespace zed::render {

// Images claiming more source pixels than this are not decoded: they show as their frame.
inline constexpr int64_t kMaxImageSourcePixels = int64_t(1) << 26;

// Width and height that a PNG, JPEG, GIF, BMP or TIFF file states in its header, read from its
// first bytes only; none for another or a damaged file.
std::optional<std::pair<int64_t, int64_t>> imageHeaderSize(std::string_view head);
std::optional<std::pair<int64_t, int64_t>> imageFileSize(const rt::Str& path);

// The reduction step for a source size and side limit (clamped to 16..8192).
int64_t imageReductionStep(int64_t width, int64_t height, int64_t maxSide);
// The 256-entry channel table of a brightness and contrast (both 0..100, neutral 50).
rt::List<int64_t> imageAdjustTable(int64_t brightness, int64_t contrast);
// Source RGBA rows (straight alpha) reduced and adjusted into the prepared pixels.
DecodedImage prepareImagePixels(const uint8_t* rgba, int64_t width, int64_t height, int64_t maxSide,
                                int64_t brightness, int64_t contrast, bool transparent);
// The file an image path names, tried as given, then under the reference folder.
std::optional<rt::Str> resolveImageFile(const rt::Str& path, const rt::Str& referenceFolder);
// The frame mode: 0 none, 1 always, 2 on screen only.
int64_t imageFrameMode(const RenderContext& ctx);

void imageItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::ImageData& image,
                const ResolvedProps& props);

} // namespace zed::render
