// Canvas text and images: drawing, measuring and outlining text, pictures from files and from
// pixel lists, and the per-thread image cache.
#include "ui/paint/canvas.hpp"

#include "ui/paint/render.hpp"
#include "ui/text/text.hpp"
#include "ui/view/context.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace ui {

namespace {

constexpr uint64_t kTrimTrigger = 268435456; // 256 MiB
constexpr uint64_t kTrimTarget = 201326592;  // 192 MiB

std::atomic<ImageDecoder> gDecoder{nullptr};

uint64_t imageBytes(const std::optional<ImageRef>& image) {
    if (!image || !*image) return 0;
    double w = (*image)->width, h = (*image)->height;
    uint64_t wi = w > 0 ? static_cast<uint64_t>(w) : 0, hi = h > 0 ? static_cast<uint64_t>(h) : 0;
    return wi * hi * 4;
}

std::optional<int64_t> fileWriteTime(const rt::Str& path) {
    struct stat st;
    if (::stat(path.str().c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void removeEntry(ImageCache& cache, const rt::Str& key) {
    if (auto old = cache.entries.remove(key))
        cache.totalBytes -= std::min(cache.totalBytes, imageBytes(old->image));
}

// Stores a fresh entry and trims the least recently used ones past the byte limit, never the one
// just stored.
void storeEntry(ImageCache& cache, const rt::Str& key, std::optional<ImageRef> image, uint64_t stamp,
                std::optional<int64_t> time) {
    removeEntry(cache, key);
    cache.totalBytes += imageBytes(image);
    cache.entries.set(key, ImageCacheEntry{key, std::move(image), stamp, time});
    if (cache.totalBytes <= kTrimTrigger) return;
    std::vector<std::pair<uint64_t, rt::Str>> order;
    for (auto [k, entry] : cache.entries)
        order.emplace_back(entry.stamp, k);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [s, k] : order) {
        if (cache.totalBytes <= kTrimTarget || k == key) break;
        removeEntry(cache, k);
    }
}

// A lookup by the cache's rules: a hit when the times agree (or neither has one).
std::optional<ImageCacheEntry> lookup(ImageCache& cache, const rt::Str& key,
                                      const std::optional<int64_t>& time, uint64_t stamp) {
    ImageCacheEntry* e = cache.entries.mut(key);
    if (!e) return std::nullopt;
    if (e->writeTime != time) return std::nullopt;
    e->stamp = stamp;
    return *e;
}

uint64_t rotl(uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}

std::string pixelKey(uint64_t hash, int64_t width, int64_t height) {
    char buf[96];
    int n = std::snprintf(buf, sizeof buf, "pixels %016llx %lldx%lld", static_cast<unsigned long long>(hash),
                          static_cast<long long>(width), static_cast<long long>(height));
    std::string key(1, '\0');
    key.append(buf, static_cast<size_t>(n));
    return key;
}

rt::Map<int64_t, rt::Str>& pixelKeyMap() {
    return ui_context_part<rt::Map<int64_t, rt::Str>>(ContextPart::PixelKeys);
}

} // namespace

// ---- helpers ----

void ui_canvas_anchor_factors(int32_t anchor, int& fx, int& fy) {
    static constexpr int kFactors[9][2] = {{0, 1}, {1, 1}, {2, 1}, {1, 0}, {1, 2},
                                           {0, 0}, {2, 0}, {0, 2}, {2, 2}};
    int a = std::clamp(anchor, 0, 8);
    fx = kFactors[a][0];
    fy = kFactors[a][1];
}

double ui_canvas_limit_spacing(double spacing) {
    if (!std::isfinite(spacing)) return 0;
    double hundredths = std::clamp(std::round(spacing * 100), -100000.0, 100000.0);
    return hundredths / 100;
}

// ---- text ----

void ui_canvas_text(const rt::Str& text, double x, double y, double size, const CanvasColor& color,
                    int32_t weightIndex, int32_t anchor, double angle, const CanvasColor& outlineColor,
                    double outlineWidth, bool italic, const std::optional<rt::Str>& family, bool kerning,
                    double letterSpacing) {
    double spacing = ui_canvas_limit_spacing(letterSpacing);
    FontFamilyRef familyRef = ui_font_family(family ? family->view() : std::string_view());
    Rgba8 fill = ui_color_resolve(color);
    Rgba8 outline = ui_color_resolve(outlineColor);
    CanvasState* s = ui_canvas_current();
    if (!(size > 0) || text.empty() || !s) return;

    TextFormatCache& cache = ui_canvas_text_format_cache();
    cache.noKerning = !kerning;
    cache.letterSpacing = spacing;
    FontKey key{familyRef, size * s->lineScale, ui_font_weight_of_index(weightIndex), italic};
    TextLayout layout = ui_text_layout(cache, text.view(), key, fill.packed(), {}, 0, 0, false, 0, 0);
    cache.noKerning = false;
    cache.letterSpacing = 0;

    const Affine2D& m = s->transform;
    double theta = angle + ((m.m11 == 0 && m.m12 == 0) ? 0.0 : std::atan2(m.m12, m.m11));
    CanvasPoint p = affineApply(m, x, y);
    int fx, fy;
    ui_canvas_anchor_factors(anchor, fx, fy);
    double ox = -fx * layout.width / 2, oy = -fy * layout.height / 2;
    double c = std::cos(theta), sn = std::sin(theta);
    double outlineStroke = outlineWidth * s->lineScale;

    CanvasCommand::DrawText cmd;
    cmd.hasOutline = outlineStroke > 0;
    cmd.outlineColor = outline;
    cmd.outlineWidth = 2 * outlineWidth * s->lineScale;
    cmd.layout = Ref<TextLayout>::make(std::move(layout));
    cmd.transform = Affine2D{c, sn, -sn, c, p.x + ox * c - oy * sn, p.y + ox * sn + oy * c};
    cmd.fill = fill;
    ui_canvas_append(CanvasCommand{std::move(cmd)});
}

double ui_canvas_measure_text(const rt::Str& text, double size, int32_t weightIndex, bool italic,
                              const std::optional<rt::Str>& family, bool kerning, double letterSpacing) {
    if (!(size > 0) || text.empty()) return 0;
    std::optional<TextLayout> layout =
        ui_text_layout_simple(text, size, weightIndex, italic, family, kerning, letterSpacing);
    return layout ? layout->widthWithTrailing : 0;
}

void ui_canvas_add_text_path(const rt::Str& text, double x, double y, double size, int32_t weightIndex,
                             int32_t anchor, bool italic, const std::optional<rt::Str>& family, bool kerning,
                             double letterSpacing) {
    std::optional<TextLayout> layout =
        ui_text_layout_simple(text, size, weightIndex, italic, family, kerning, letterSpacing);
    if (!layout) return;
    CanvasPath outline = ui_text_outline(*layout);
    CanvasState* s = ui_canvas_current();
    if (!s) return;
    int fx, fy;
    ui_canvas_anchor_factors(anchor, fx, fy);
    double mx = x - fx * layout->width / 2, my = y - fy * layout->height / 2;
    for (PathElement e : outline) {
        double* pts[3][2] = {{&e.x0, &e.y0}, {&e.x1, &e.y1}, {&e.x2, &e.y2}};
        for (int i = 0; i < e.pointCount(); ++i) {
            CanvasPoint p = affineApply(s->transform, *pts[i][0] + mx, *pts[i][1] + my);
            *pts[i][0] = p.x;
            *pts[i][1] = p.y;
        }
        s->path.push(e);
    }
}

// ---- images ----

void ui_image_set_decoder(ImageDecoder decoder) {
    ImageDecoder expected = nullptr;
    gDecoder.compare_exchange_strong(expected, decoder);
}

void ui_image_ensure_decoder() {
    ui_image_set_decoder(&ui_image_load_ref);
}

ImageCache& ui_image_cache() {
    return ui_context_part<ImageCache>(ContextPart::Images);
}

std::optional<ImageRef> ui_image_cached(const rt::Str& path) {
    ImageCache& cache = ui_image_cache();
    std::optional<int64_t> time = fileWriteTime(path);
    uint64_t stamp = ++cache.useCounter;
    if (auto hit = lookup(cache, path, time, stamp)) return hit->image;
    std::optional<ImageRef> image;
    if (ImageDecoder decode = gDecoder.load()) {
        ImageRef decoded = decode(path.view());
        if (decoded && decoded->surface) image = std::move(decoded);
    }
    storeEntry(cache, path, image, stamp, time);
    return image;
}

std::optional<ImageRef> ui_picture_load(std::string_view path) {
    ui_image_ensure_decoder();
    return ui_image_cached(rt::Str::fromUtf8Lossy(path));
}

void ui_canvas_push_image(const ImageRef& image, double x, double y, double width, double height,
                          double opacity) {
    CanvasState* s = ui_canvas_current();
    if (!s || !image) return;
    double sx = width / std::max(image->width, 1.0), sy = height / std::max(image->height, 1.0);
    Affine2D m = affineThen(affineThen(Affine2D::scale(sx, sy), Affine2D::translation(x, y)), s->transform);
    float o = std::isnan(opacity) ? 0.0f : static_cast<float>(std::clamp(opacity, 0.0, 1.0));
    ui_canvas_append(CanvasCommand{CanvasCommand::DrawImage{image, m, o}});
}

bool ui_canvas_image(const rt::Str& path, double x, double y, double width, double height, double opacity) {
    ui_image_ensure_decoder();
    std::optional<ImageRef> image = ui_image_cached(path);
    if (!image) return false;
    if (!ui_canvas_current()) return false;
    ui_canvas_push_image(*image, x, y, width, height, opacity);
    return true;
}

uint64_t ui_canvas_pixels_hash(const int64_t* pixels, int64_t count) {
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {1, 2, 3, 4};
    auto step = [&](uint64_t l, uint64_t v) { return rotl((l ^ v) * K, 29); };
    int64_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k)
            lane[k] = step(lane[k], static_cast<uint64_t>(pixels[i + k]));
    for (int k = 0; i < count; ++i, ++k)
        lane[k] = step(lane[k], static_cast<uint64_t>(pixels[i]));
    uint64_t h = step(lane[0], static_cast<uint64_t>(count));
    h = step(h, lane[1]);
    h = step(h, lane[2]);
    h = step(h, lane[3]);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

bool ui_canvas_pixels(const rt::List<int64_t>& pixels, int64_t pixelWidth, int64_t pixelHeight, double x,
                      double y, double width, double height, double opacity) {
    if (pixelWidth < 1 || pixelWidth > 8192 || pixelHeight < 1 || pixelHeight > 8192) return false;
    int64_t count = pixelWidth * pixelHeight;
    if (pixels.size() < count || !ui_canvas_current()) return false;

    uint64_t hash = ui_canvas_pixels_hash(pixels.begin(), count);
    rt::Str key(pixelKey(hash, pixelWidth, pixelHeight));

    ImageCache& cache = ui_image_cache();
    auto& keys = pixelKeyMap();
    if (keys.size() > 1024) keys = rt::Map<int64_t, rt::Str>();
    int64_t identity = static_cast<int64_t>(reinterpret_cast<uintptr_t>(pixels.begin()));
    if (auto previous = keys.get(identity); previous && !(*previous == key)) removeEntry(cache, *previous);
    keys.set(identity, key);

    uint64_t stamp = ++cache.useCounter;
    std::optional<ImageRef> image;
    if (auto hit = lookup(cache, key, std::nullopt, stamp)) {
        image = hit->image;
    } else {
        std::string bytes(static_cast<size_t>(count) * 4, '\0');
        for (int64_t i = 0; i < count; ++i) {
            uint32_t v = static_cast<uint32_t>(pixels[i]);
            bytes[4 * i + 0] = static_cast<char>(v >> 24);
            bytes[4 * i + 1] = static_cast<char>(v >> 16);
            bytes[4 * i + 2] = static_cast<char>(v >> 8);
            bytes[4 * i + 3] = static_cast<char>(v);
        }
        image = ui_image_from_rgba(static_cast<uint32_t>(pixelWidth), static_cast<uint32_t>(pixelHeight),
                                   rt::Bytes::of(bytes));
        storeEntry(cache, key, image, stamp, std::nullopt);
    }
    if (!image) return false;
    ui_canvas_push_image(*image, x, y, width, height, opacity);
    return true;
}

void ui_canvas_caches_clear() {
    ui_picture_cache() = rt::Map<uint64_t, PictureCacheEntry>();
    ImageCache& cache = ui_image_cache();
    cache.entries = rt::Map<rt::Str, ImageCacheEntry>();
    cache.useCounter = 0;
    cache.totalBytes = 0;
    pixelKeyMap() = rt::Map<int64_t, rt::Str>();
}

} // namespace ui
