// Raster image display and the header reader that sizes an image before it is decoded.
#include "render/image.hpp"

#include "annot/image.hpp"
#include "render/build.hpp"
#include "rt/files.hpp"
#include "ui/paint/render.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::render {

namespace {

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t le32(const unsigned char* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t le16(const unsigned char* p) { return uint32_t(p[1]) << 8 | p[0]; }

std::optional<std::pair<int64_t, int64_t>> tiffSize(const unsigned char* b, size_t n) {
    bool le = b[0] == 'I';
    auto r16 = [&](size_t at) { return le ? le16(b + at) : be16(b + at); };
    auto r32 = [&](size_t at) { return le ? le32(b + at) : be32(b + at); };
    size_t ifd = r32(4);
    if (ifd + 2 > n) return std::nullopt;
    size_t count = r16(ifd);
    int64_t w = -1, h = -1;
    for (size_t i = 0; i < count && ifd + 2 + 12 * (i + 1) <= n; ++i) {
        size_t e = ifd + 2 + 12 * i;
        uint32_t tag = r16(e), type = r16(e + 2);
        int64_t v = type == 3 ? int64_t(r16(e + 8)) : type == 4 ? int64_t(r32(e + 8)) : -1;
        if (tag == 256) w = v;
        if (tag == 257) h = v;
    }
    if (w < 0 || h < 0) return std::nullopt;
    return std::pair<int64_t, int64_t>{w, h};
}

std::optional<std::pair<int64_t, int64_t>> jpegSize(const unsigned char* b, size_t n) {
    size_t i = 2;
    while (i + 4 <= n) {
        if (b[i] != 0xFF) return std::nullopt;
        unsigned m = b[i + 1];
        if (m == 0xFF) {
            ++i;
            continue;
        }
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        size_t len = be16(b + i + 2);
        if (len < 2) return std::nullopt;
        bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            if (i + 9 > n) return std::nullopt;
            return std::pair<int64_t, int64_t>{be16(b + i + 7), be16(b + i + 5)};
        }
        i += 2 + len;
    }
    return std::nullopt;
}

// Pixel blocks averaged per channel (truncating), then the adjustment table and the alpha rule.
} // namespace

std::optional<std::pair<int64_t, int64_t>> imageHeaderSize(std::string_view head) {
    const auto* b = reinterpret_cast<const unsigned char*>(head.data());
    size_t n = head.size();
    if (n >= 24 && head.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && head.substr(12, 4) == "IHDR")
        return std::pair<int64_t, int64_t>{be32(b + 16), be32(b + 20)};
    if (n >= 10 && (head.substr(0, 6) == "GIF87a" || head.substr(0, 6) == "GIF89a"))
        return std::pair<int64_t, int64_t>{le16(b + 6), le16(b + 8)};
    if (n >= 26 && head.substr(0, 2) == "BM") {
        int64_t w = int32_t(le32(b + 18)), h = int32_t(le32(b + 22));
        return std::pair<int64_t, int64_t>{std::llabs(w), std::llabs(h)};
    }
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) return jpegSize(b, n);
    if (n >= 8 && (head.substr(0, 4) == std::string_view("II*\0", 4) || head.substr(0, 4) == std::string_view("MM\0*", 4)))
        return tiffSize(b, n);
    return std::nullopt;
}

std::optional<std::pair<int64_t, int64_t>> imageFileSize(const rt::Str& path) {
    // The header alone: a large EXIF block can put a JPEG's frame header up to 64 KiB in.
    rt::Result<rt::Bytes> head = rt::fileReadBytes(path, 0, 1 << 18);
    if (!head.ok()) return std::nullopt;
    return imageHeaderSize(head->view());
}

int64_t imageReductionStep(int64_t W, int64_t H, int64_t maxSide) {
    int64_t m = std::clamp<int64_t>(maxSide, 16, 8192);
    int64_t big = std::max<int64_t>(std::max(W, H), 1);
    int64_t s = std::max<int64_t>(1, (big + m - 1) / m);
    while ((W + s - 1) / s > m || (H + s - 1) / s > m) ++s;
    return s;
}

rt::List<int64_t> imageAdjustTable(int64_t brightness, int64_t contrast) {
    double b = double(std::clamp<int64_t>(brightness, 0, 100)), c = double(std::clamp<int64_t>(contrast, 0, 100));
    double offset = (b - 50) / 50 * 255 * 0.5, gain = (c / 50) * (c / 50);
    rt::List<int64_t> t = rt::List<int64_t>::withCapacity(256);
    for (int v = 0; v < 256; ++v)
        t.push(std::clamp<int64_t>(int64_t(std::round((v - 127.5) * gain + 127.5 + offset)), 0, 255));
    return t;
}

DecodedImage prepareImagePixels(const uint8_t* rgba, int64_t W, int64_t H, int64_t maxSide, int64_t brightness,
                                int64_t contrast, bool transparent) {
    DecodedImage out;
    if (W <= 0 || H <= 0) return out;
    int64_t s = imageReductionStep(W, H, maxSide);
    int64_t w = (W + s - 1) / s, h = (H + s - 1) / s;
    bool adjust = brightness != 50 || contrast != 50;
    rt::List<int64_t> table = adjust ? imageAdjustTable(brightness, contrast) : rt::List<int64_t>{};
    out.width = w, out.height = h, out.sourceWidth = W, out.sourceHeight = H;
    out.pixels = rt::List<int64_t>::withCapacity(w * h);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            int64_t sum[4] = {0, 0, 0, 0}, count = 0;
            for (int64_t yy = y * s; yy < std::min(H, (y + 1) * s); ++yy)
                for (int64_t xx = x * s; xx < std::min(W, (x + 1) * s); ++xx) {
                    const uint8_t* p = rgba + 4 * (yy * W + xx);
                    for (int k = 0; k < 4; ++k) sum[k] += p[k];
                    ++count;
                }
            int64_t ch[4];
            for (int k = 0; k < 4; ++k) ch[k] = sum[k] / std::max<int64_t>(count, 1);
            if (adjust)
                for (int k = 0; k < 3; ++k) ch[k] = table[ch[k]];
            int64_t alpha = transparent ? ch[3] : 255;
            out.pixels.push(ch[0] << 24 | ch[1] << 16 | ch[2] << 8 | alpha);
        }
    return out;
}

std::optional<rt::Str> resolveImageFile(const rt::Str& pathIn, const rt::Str& folder) {
    rt::Str path = pathIn.replacing("\\"_s, "/"_s);
    if (path.empty()) return std::nullopt;
    if (rt::fileExists(path)) return path;
    if (folder.empty()) return std::nullopt;
    rt::Str base = folder.hasSuffix("/"_s) ? folder : folder + "/"_s;
    if (!path.hasPrefix("/"_s)) {
        rt::Str rest = path;
        while (rest.hasPrefix("./"_s)) rest = rest.slice(2, rest.count());
        if (rt::fileExists(base + rest)) return base + rest;
    }
    std::string raw = pathIn.str();
    size_t cut = raw.find_last_of("/\\");
    rt::Str name = rt::Str::fromUtf8Lossy(cut == std::string::npos ? raw : raw.substr(cut + 1));
    if (!name.empty() && rt::fileExists(base + name)) return base + name;
    return std::nullopt;
}

int64_t imageFrameMode(const RenderContext& ctx) {
    if (ctx.options.imageFrameOverride >= 0) return ctx.options.imageFrameOverride;
    std::optional<rt::Str> v = ctx.drawing.headerVars.get("$IMAGEFRAME"_s);
    if (!v) return 1;
    std::optional<int64_t> n = v->trimmed().toInt();
    if (!n) return 1;
    return std::clamp<int64_t>(*n, 0, 2);
}

namespace {

void preparePixels(RenderContext& ctx, const rt::Str& key, const rt::Str& file, const core::ImageData& im) {
    std::optional<std::pair<int64_t, int64_t>> size = imageFileSize(file);
    if (!size) return;
    auto [W, H] = *size;
    // The size is checked before the file is decoded: a header that claims billions of pixels
    // would otherwise make the decoder allocate them.
    if (W <= 0 || H <= 0 || W > kMaxImageSourcePixels || H > kMaxImageSourcePixels ||
        W * H > kMaxImageSourcePixels)
        return;
    ui::DecodedImage decoded = ui::ui_image_load(file.view());
    if (ui::ui_image_pixel_width(decoded) != W || ui::ui_image_pixel_height(decoded) != H) return;
    std::vector<uint8_t> rgba = ui::ui_image_rgba(decoded);
    if (int64_t(rgba.size()) != W * H * 4) return;
    ctx.imageCache.set(key, prepareImagePixels(rgba.data(), W, H, ctx.options.imageMaxSize, im.brightness,
                                               im.contrast, im.transparency));
}

} // namespace

void imageItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::ImageData& im, const ResolvedProps& props) {
    if (im.widthPixels <= 0 || im.heightPixels <= 0) return;
    double w = double(im.widthPixels), h = double(im.heightPixels);
    double p0x = im.x, p0y = im.y;
    double p1x = p0x + w * im.uX, p1y = p0y + w * im.uY;
    double p2x = p1x + h * im.vX, p2y = p1y + h * im.vY;
    double p3x = p0x + h * im.vX, p3y = p0y + h * im.vY;
    rt::List<geom::Point2> clip = annot::imageClipPolygon(im);
    if (im.show) {
        double fade = double(std::clamp<int64_t>(im.fade, 0, 100));
        DisplayItem it = propsItem(Image, props.color, props.lineweight, props.opacity * (1 - fade / 100));
        it.closed = true;
        it.imageBrightness = im.brightness;
        it.imageContrast = im.contrast;
        it.imageTransparent = im.transparency;
        it.points = {p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y};
        if (!clip.empty()) {
            it.breaks = {4};
            for (geom::Point2 q : clip) it.points.push(q.x), it.points.push(q.y);
            it.clipInverted = im.clipMode;
        }
        if (std::optional<rt::Str> file = resolveImageFile(im.path, ctx.referenceFolder)) {
            rt::Str key = *file + "|b"_s + rt::Str::of(im.brightness) + "|c"_s + rt::Str::of(im.contrast) + "|t"_s +
                          (im.transparency ? "1"_s : "0"_s) + "|m"_s + rt::Str::of(ctx.options.imageMaxSize);
            if (!ctx.imageCache.find(key)) preparePixels(ctx, key, *file, im);
            if (ctx.imageCache.find(key)) {
                it.text = key;
                ctx.imageKeysUsed.insert(key);
            }
        }
        out.push(std::move(it));
    }
    int64_t mode = imageFrameMode(ctx);
    if (mode == 1 || (mode == 2 && !ctx.options.plotting)) {
        DisplayItem frame = propsItem(Stroke, props.color, props.lineweight, props.opacity);
        frame.closed = true;
        if (!clip.empty())
            for (geom::Point2 q : clip) frame.points.push(q.x), frame.points.push(q.y);
        else
            frame.points = {p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y};
        out.push(std::move(frame));
    }
}

} // namespace zed::render
