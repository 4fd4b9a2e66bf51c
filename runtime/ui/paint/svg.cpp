// SVG pictures: the conversion of the drawable tree into canvas commands, and the per-thread cache.
#include "ui/paint/svg.hpp"

#include "ui/host/services.hpp"
#include "ui/view/siphash.hpp"
#include "ui/view/context.hpp"

#include <atomic>
#include <cmath>
#include <string>
#include <unordered_map>

namespace ui {

namespace {

CanvasPath elementsOf(const SvgPath& path) {
    CanvasPath out;
    for (const SvgSegment& s : path.segments) {
        switch (s.kind) {
        case SvgSegmentKind::MoveTo:
            out.push(PathElement::move(s.x0, s.y0));
            break;
        case SvgSegmentKind::LineTo:
            out.push(PathElement::line(s.x0, s.y0));
            break;
        case SvgSegmentKind::QuadTo:
            out.push(PathElement::quad(s.x0, s.y0, s.x1, s.y1));
            break;
        case SvgSegmentKind::CubicTo:
            out.push(PathElement::cubic(s.x0, s.y0, s.x1, s.y1, s.x2, s.y2));
            break;
        case SvgSegmentKind::Close:
            out.push(PathElement::close());
            break;
        }
    }
    return out;
}

Affine2D matrixOf(const SvgTransform& t) {
    return {t.sx, t.ky, t.kx, t.sy, t.tx, t.ty};
}

// A rectangle far larger than any picture: a layer with it as its mask only changes the opacity.
CanvasPath everywhere() {
    constexpr double e = 1000000;
    CanvasPath p;
    p.push(PathElement::move(-e, -e));
    p.push(PathElement::line(e, -e));
    p.push(PathElement::line(e, e));
    p.push(PathElement::line(-e, e));
    p.push(PathElement::close());
    return p;
}

void appendPath(const SvgPath& path, rt::List<CanvasCommand>& out) {
    if (!path.visible) return;
    CanvasPath elements = elementsOf(path);
    Affine2D matrix = matrixOf(path.transform);
    if (path.strokeFirst) {
        ui_svg_stroke_command(path, elements, matrix, out);
        ui_svg_fill_command(path, elements, matrix, out);
    } else {
        ui_svg_fill_command(path, elements, matrix, out);
        ui_svg_stroke_command(path, elements, matrix, out);
    }
}

} // namespace

std::optional<Rgba8> ui_svg_paint_color(const SvgPaint& paint, float opacity) {
    uint8_t r = 0, g = 0, b = 0;
    float factor = 1;
    switch (paint.kind) {
    case SvgPaintKind::Color:
        r = paint.r, g = paint.g, b = paint.b;
        break;
    case SvgPaintKind::LinearGradient:
    case SvgPaintKind::RadialGradient:
        if (paint.stops.empty()) return std::nullopt;
        r = paint.stops[0].r, g = paint.stops[0].g, b = paint.stops[0].b;
        factor = paint.stops[0].opacity;
        break;
    case SvgPaintKind::Pattern:
        return std::nullopt;
    }
    float a = std::round(opacity * factor * 255.0f); // roundf: halves away from zero
    if (!(a > 0)) a = 0;
    if (a > 255) a = 255;
    return Rgba8{r, g, b, static_cast<uint8_t>(a)};
}

void ui_svg_fill_command(const SvgPath& path, const CanvasPath& elements, const Affine2D& matrix,
                         rt::List<CanvasCommand>& out) {
    if (!path.fill) return;
    std::optional<Rgba8> colour = ui_svg_paint_color(path.fill->paint, path.fill->opacity);
    if (!colour) return;
    out.push(
        CanvasCommand{CanvasCommand::Fill{elements, matrix, *colour, uint8_t(path.fill->evenOdd ? 1 : 0)}});
}

void ui_svg_stroke_command(const SvgPath& path, const CanvasPath& elements, const Affine2D& matrix,
                           rt::List<CanvasCommand>& out) {
    if (!path.stroke) return;
    const SvgStroke& s = *path.stroke;
    std::optional<Rgba8> colour = ui_svg_paint_color(s.paint, s.opacity);
    if (!colour) return;
    StrokeStyle style;
    style.width = s.width;
    style.miterLimit = s.miterLimit;
    switch (s.join) {
    case SvgLineJoin::Miter:
    case SvgLineJoin::MiterClip:
        style.join = kJoinMiter;
        break;
    case SvgLineJoin::Round:
        style.join = kJoinRound;
        break;
    case SvgLineJoin::Bevel:
        style.join = kJoinBevel;
        break;
    }
    uint8_t cap = s.cap == SvgLineCap::Round    ? kCapRound
                  : s.cap == SvgLineCap::Square ? kCapSquare
                                                : kCapButt;
    style.startCap = cap;
    style.endCap = cap;
    if (s.dashes) {
        for (float d : *s.dashes)
            style.dashes.push(d);
        style.dashOffset = s.dashOffset;
    }
    out.push(CanvasCommand{CanvasCommand::Stroke{style, elements, matrix, *colour}});
}

void ui_svg_group_commands(const SvgGroup& group, rt::List<CanvasCommand>& out) {
    bool layer = group.opacity < 1;
    if (layer)
        out.push(CanvasCommand{CanvasCommand::PushLayer{everywhere(), {}, group.opacity, 0, kBlendNormal}});
    for (const SvgNode& child : group.children) {
        if (const auto* g = std::get_if<SvgGroup>(&child.item))
            ui_svg_group_commands(*g, out);
        else if (const auto* p = std::get_if<SvgPath>(&child.item))
            appendPath(*p, out);
        else if (const auto* t = std::get_if<SvgText>(&child.item))
            ui_svg_group_commands(t->outlines, out);
        // Images are not drawn.
    }
    if (layer) out.push(CanvasCommand{CanvasCommand::PopLayer{}});
}

// ---- pictures ----

namespace {

struct CacheKey {
    uint64_t hash = 0;
    uint32_t colour = 0;
    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    size_t operator()(const CacheKey& k) const {
        return static_cast<size_t>(k.hash ^ (uint64_t(k.colour) * 0x9E3779B97F4A7C15ull));
    }
};

constexpr size_t kCacheLimit = 512;

struct PictureCache {
    std::unordered_map<CacheKey, Ref<SvgPicture>, CacheKeyHash> entries; // empty Ref: does not parse
    uint64_t parses = 0;
};

PictureCache& pictureCache() {
    return ui_context_part<PictureCache>(ContextPart::SvgPictures);
}

constinit std::atomic<bool> gInstalled{false};

std::optional<svc::SvgSize> documentSize(std::string_view svg, uint32_t colour, double) {
    Ref<SvgPicture> picture = ui_svg_picture(svg, colour);
    if (!picture) return std::nullopt;
    return svc::SvgSize{picture->width, picture->height};
}

} // namespace

uint64_t ui_svg_text_hash(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + 1);
    bytes.append(text);
    bytes.push_back('\xFF');
    return sipHash13(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string ui_svg_color_text(uint32_t colour) {
    Rgba8 c = Rgba8::fromPacked(colour);
    // Thousandths of alpha / 255, rounded; written by hand so that no locale changes the point.
    unsigned thousandths = (unsigned(c.a) * 2000u + 255u) / 510u;
    std::string out = "rgba(";
    out += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ",";
    out += std::to_string(thousandths / 1000) + ".";
    std::string frac = std::to_string(thousandths % 1000);
    out += std::string(3 - frac.size(), '0') + frac + ")";
    return out;
}

Ref<SvgPicture> ui_svg_picture(std::string_view text, uint32_t colour) {
    PictureCache& cache = pictureCache();
    CacheKey key{ui_svg_text_hash(text), colour};
    auto found = cache.entries.find(key);
    if (found != cache.entries.end()) return found->second;
    if (cache.entries.size() >= kCacheLimit) cache.entries.clear();

    std::string colourText = ui_svg_color_text(colour);
    std::string document;
    constexpr std::string_view word = "currentColor";
    size_t at = 0;
    while (true) {
        size_t next = text.find(word, at);
        if (next == std::string_view::npos) break;
        document.append(text.substr(at, next - at));
        document += colourText;
        at = next + word.size();
    }
    document.append(text.substr(at));

    cache.parses += 1;
    Ref<SvgPicture> picture;
    if (std::optional<SvgTree> tree = ui_svg_parse(document)) {
        rt::List<CanvasCommand> commands;
        ui_svg_group_commands(tree->root, commands);
        picture = Ref<SvgPicture>::make(SvgPicture{std::move(commands), tree->width, tree->height});
    }
    cache.entries.emplace(key, picture);
    return picture;
}

size_t ui_svg_cache_size() {
    return pictureCache().entries.size();
}

void ui_svg_cache_clear() {
    pictureCache().entries.clear();
}

uint64_t ui_svg_parse_count() {
    return pictureCache().parses;
}

void ui_svg_install() {
    bool expected = false;
    if (gInstalled.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
        svc::setSvgDocumentService(&documentSize);
}

} // namespace ui
