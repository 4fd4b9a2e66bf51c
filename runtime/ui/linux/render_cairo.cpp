// The 2D back end on Cairo: the replay of command lists, layers with their masks, opacity and blend
// operators, the painter of a whole list, offscreen pictures and the render diagnostics.
#include "ui/linux/render_cairo.hpp"

#include "ui/linux/text_pango.hpp"
#include "ui/text/text.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ui {

namespace {

// Deeper nesting of pictures than this is skipped rather than risking the stack.
constexpr int kMaxPictureDepth = 200;

cairo_matrix_t toCairo(const Affine2D& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
    return c;
}

// True when the matrix can be used as a drawing transform (finite and invertible).
bool usableMatrix(const Affine2D& m) {
    if (!affineIsFinite(m)) return false;
    cairo_matrix_t c = toCairo(m);
    return cairo_matrix_invert(&c) == CAIRO_STATUS_SUCCESS;
}

void setColor(cairo_t* cr, Rgba8 c) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

// Builds the path on the context, its points put through m when given. False when it cannot be
// made: a coordinate that is not finite, or a segment with no figure open.
bool buildPath(cairo_t* cr, const CanvasPath& path, const Affine2D* m) {
    cairo_new_path(cr);
    bool open = false;
    CanvasPoint cur;
    auto pt = [&](double x, double y) { return m ? affineApply(*m, x, y) : CanvasPoint{x, y}; };
    auto finite = [](const CanvasPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (const PathElement& e : path) {
        switch (e.kind) {
        case PathKind::Move: {
            CanvasPoint p = pt(e.x0, e.y0);
            if (!finite(p)) return false;
            cairo_move_to(cr, p.x, p.y);
            open = true;
            cur = p;
            break;
        }
        case PathKind::Line: {
            CanvasPoint p = pt(e.x0, e.y0);
            if (!open || !finite(p)) return false;
            cairo_line_to(cr, p.x, p.y);
            cur = p;
            break;
        }
        case PathKind::Quad: {
            CanvasPoint c = pt(e.x0, e.y0), p = pt(e.x1, e.y1);
            if (!open || !finite(c) || !finite(p)) return false;
            constexpr double k = 0.6666666666666666;
            cairo_curve_to(cr, cur.x + k * (c.x - cur.x), cur.y + k * (c.y - cur.y), p.x + k * (c.x - p.x),
                           p.y + k * (c.y - p.y), p.x, p.y);
            cur = p;
            break;
        }
        case PathKind::Cubic: {
            CanvasPoint c1 = pt(e.x0, e.y0), c2 = pt(e.x1, e.y1), p = pt(e.x2, e.y2);
            if (!open || !finite(c1) || !finite(c2) || !finite(p)) return false;
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            cur = p;
            break;
        }
        case PathKind::Close:
            if (open) {
                cairo_close_path(cr);
                open = false;
            }
            break;
        }
    }
    return true;
}

void applyStrokeStyle(cairo_t* cr, const StrokeStyle& s) {
    cairo_set_line_width(cr, std::max(s.width, 0.0));
    auto cap = [](uint8_t c) {
        return c == kCapSquare  ? CAIRO_LINE_CAP_SQUARE
               : c == kCapRound ? CAIRO_LINE_CAP_ROUND
                                : CAIRO_LINE_CAP_BUTT;
    };
    cairo_set_line_cap(cr, cap(s.startCap));
    cairo_set_line_join(cr, s.join == kJoinBevel   ? CAIRO_LINE_JOIN_BEVEL
                            : s.join == kJoinRound ? CAIRO_LINE_JOIN_ROUND
                                                   : CAIRO_LINE_JOIN_MITER);
    // The miter limit is given against half the stroke width; Cairo measures it against the width.
    double limit = std::isfinite(s.miterLimit) ? std::max(s.miterLimit, 1.0) : 10.0;
    cairo_set_miter_limit(cr, limit / 2);
    // A dash pattern the back end cannot take (negative, not finite, or all zero) gives a solid line.
    std::vector<double> dashes;
    double total = 0;
    bool valid = std::isfinite(s.dashOffset);
    for (double d : s.dashes) {
        if (!std::isfinite(d) || d < 0) valid = false;
        dashes.push_back(d);
        total += d;
    }
    if (valid && !dashes.empty() && total > 0)
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), s.dashOffset);
    else
        cairo_set_dash(cr, nullptr, 0, 0);
}

// A gradient pattern whose brush space maps to user space through `brush`; null when it cannot be made.
cairo_pattern_t* gradientPattern(const GradientBrush& g, const Affine2D& brush) {
    if (!usableMatrix(brush)) return nullptr;
    if (g.stops.empty()) return nullptr;
    cairo_pattern_t* p;
    if (g.kind == GradientKind::Linear) {
        if (!std::isfinite(g.x0) || !std::isfinite(g.y0) || !std::isfinite(g.x1) || !std::isfinite(g.y1))
            return nullptr;
        p = cairo_pattern_create_linear(g.x0, g.y0, g.x1, g.y1);
    } else {
        if (!std::isfinite(g.x0) || !std::isfinite(g.y0) || !std::isfinite(g.radius) || g.radius < 0)
            return nullptr;
        p = cairo_pattern_create_radial(g.x0, g.y0, 0, g.x0, g.y0, g.radius);
    }
    for (const GradientStop& s : g.stops) {
        double offset = std::isfinite(s.offset) ? std::clamp(static_cast<double>(s.offset), 0.0, 1.0) : 0.0;
        cairo_pattern_add_color_stop_rgba(p, offset, s.color.r / 255.0, s.color.g / 255.0, s.color.b / 255.0,
                                          s.color.a / 255.0);
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t m = toCairo(brush);
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(p, &m);
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return nullptr;
    }
    return p;
}

void skipped(const char* what, const char* why) {
    ui_render_diagnostic(what, why);
}

// Fills a path whose points are first put through m, under the identity.
bool fillPath(cairo_t* cr, const CanvasPath& path, const Affine2D& m, bool evenOdd) {
    cairo_identity_matrix(cr);
    if (!buildPath(cr, path, &m)) return false;
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    return true;
}

void drawFill(cairo_t* cr, const CanvasCommand::Fill& c, const Affine2D& parent) {
    Affine2D m = affineThen(c.pathTransform, parent);
    cairo_save(cr);
    if (fillPath(cr, c.path, m, c.evenOdd != 0)) {
        setColor(cr, c.color);
        cairo_fill(cr);
    } else {
        skipped("a fill", "its path has a point that is not a finite number");
    }
    cairo_restore(cr);
}

void drawFillGradient(cairo_t* cr, const CanvasCommand::FillGradient& c, const Affine2D& parent) {
    Affine2D m = affineThen(c.pathTransform, parent);
    cairo_save(cr);
    cairo_pattern_t* pattern = gradientPattern(c.brush, affineThen(c.brushTransform, m));
    if (!pattern) {
        skipped("a gradient fill", "its brush can't be made");
    } else if (!fillPath(cr, c.path, m, c.evenOdd != 0)) {
        skipped("a gradient fill", "its path has a point that is not a finite number");
    } else {
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
    }
    if (pattern) cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

// Strokes keep their own coordinates and are drawn under m, so widths and dashes follow it.
bool strokeSetup(cairo_t* cr, const StrokeStyle& style, const CanvasPath& path, const Affine2D& m,
                 const char* what) {
    if (!usableMatrix(m) || !std::isfinite(style.width)) {
        skipped(what, "its transform or width can't be used");
        return false;
    }
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
    if (!buildPath(cr, path, nullptr)) {
        skipped(what, "its path has a point that is not a finite number");
        return false;
    }
    applyStrokeStyle(cr, style);
    return true;
}

void drawStroke(cairo_t* cr, const CanvasCommand::Stroke& c, const Affine2D& parent) {
    Affine2D m = affineThen(c.pathTransform, parent);
    cairo_save(cr);
    if (strokeSetup(cr, c.style, c.path, m, "a stroke")) {
        setColor(cr, c.color);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void drawStrokeGradient(cairo_t* cr, const CanvasCommand::StrokeGradient& c, const Affine2D& parent) {
    Affine2D m = affineThen(c.pathTransform, parent);
    cairo_save(cr);
    if (strokeSetup(cr, c.style, c.path, m, "a gradient stroke")) {
        if (cairo_pattern_t* pattern = gradientPattern(c.brush, c.brushTransform)) {
            cairo_set_source(cr, pattern);
            cairo_stroke(cr);
            cairo_pattern_destroy(pattern);
        } else {
            skipped("a gradient stroke", "its brush can't be made");
        }
    }
    cairo_restore(cr);
}

void drawText(cairo_t* cr, const CanvasCommand::DrawText& c, const Affine2D& parent) {
    if (!c.layout || !c.layout->layout) return; // a fallback layout draws nothing
    Affine2D m = affineThen(c.transform, parent);
    if (!usableMatrix(m)) {
        skipped("a text", "its transform can't be used");
        return;
    }
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
    if (c.hasOutline) {
        double g = c.outlineWidth * 0.5;
        double d = static_cast<double>(0.7f) * g;
        const double offsets[8][2] = {{-g, 0}, {g, 0}, {0, -g}, {0, g}, {-d, -d}, {d, -d}, {-d, d}, {d, d}};
        for (const auto& o : offsets)
            ui_text_draw_pango(cr, *c.layout, c.outlineColor, o[0], o[1]);
    }
    ui_text_draw_pango(cr, *c.layout, c.fill, 0, 0);
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, const CanvasCommand::DrawImage& c, const Affine2D& parent, RenderCache& cache) {
    if (!c.image || !c.image->surface) {
        skipped("an image", "it has no pixels");
        return;
    }
    Affine2D m = affineThen(c.transform, parent);
    if (!usableMatrix(m)) {
        skipped("an image", "its transform can't be used");
        return;
    }
    cairo_pattern_t* pattern = cache.imagePattern(c.image);
    if (!pattern) {
        skipped("an image", "its bitmap can't be made");
        return;
    }
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, 0, 0, c.image->width, c.image->height);
    cairo_clip(cr);
    double opacity = std::isfinite(c.opacity) ? std::clamp(static_cast<double>(c.opacity), 0.0, 1.0) : 0.0;
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

cairo_operator_t blendOperator(uint8_t blend) {
    static constexpr cairo_operator_t kOps[16] = {
        CAIRO_OPERATOR_OVER,           CAIRO_OPERATOR_MULTIPLY,       CAIRO_OPERATOR_SCREEN,
        CAIRO_OPERATOR_OVERLAY,        CAIRO_OPERATOR_DARKEN,         CAIRO_OPERATOR_LIGHTEN,
        CAIRO_OPERATOR_COLOR_DODGE,    CAIRO_OPERATOR_COLOR_BURN,     CAIRO_OPERATOR_HARD_LIGHT,
        CAIRO_OPERATOR_SOFT_LIGHT,     CAIRO_OPERATOR_DIFFERENCE,     CAIRO_OPERATOR_EXCLUSION,
        CAIRO_OPERATOR_HSL_HUE,        CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
        CAIRO_OPERATOR_HSL_LUMINOSITY,
    };
    return blend < 16 ? kOps[blend] : CAIRO_OPERATOR_OVER;
}

void pushLayer(cairo_t* cr, const CanvasCommand::PushLayer& c, const Affine2D& parent, bool blending,
               LayerStack& layers) {
    Affine2D m = affineThen(c.pathTransform, parent);
    LayerEntry entry;
    entry.evenOdd = c.evenOdd != 0;
    entry.opacity = std::isfinite(c.opacity) ? std::clamp(c.opacity, 0.0f, 1.0f) : 0.0f;
    entry.blend = c.blend < 16 ? c.blend : uint8_t(kBlendNormal);
    // The mask in device coordinates; a mask that cannot be made leaves the layer unclipped.
    entry.mask = CanvasPath::withCapacity(c.mask.size());
    bool finite = true;
    for (PathElement e : c.mask) {
        double* pts[3][2] = {{&e.x0, &e.y0}, {&e.x1, &e.y1}, {&e.x2, &e.y2}};
        for (int i = 0; i < e.pointCount(); ++i) {
            CanvasPoint p = affineApply(m, *pts[i][0], *pts[i][1]);
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) finite = false;
            *pts[i][0] = p.x;
            *pts[i][1] = p.y;
        }
        entry.mask.push(e);
    }
    cairo_save(cr);
    entry.hasMask = finite && buildPath(cr, entry.mask, nullptr);
    cairo_restore(cr);
    // A mask that cannot be made is not reported: the layer still applies its opacity.

    if (entry.blend != kBlendNormal && blending) {
        entry.kind = LayerEntry::Kind::Blend;
        cairo_push_group(cr);
    } else if (entry.opacity < 1) {
        entry.kind = LayerEntry::Kind::Group;
        entry.blend = kBlendNormal;
        cairo_push_group(cr);
    } else {
        // An opaque plain layer is just a clip.
        entry.kind = LayerEntry::Kind::Clip;
        entry.blend = kBlendNormal;
        cairo_save(cr);
        if (entry.hasMask) {
            cairo_identity_matrix(cr);
            buildPath(cr, entry.mask, nullptr);
            cairo_set_fill_rule(cr, entry.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
        }
    }
    layers.push_back(std::move(entry));
}

void replay(const rt::List<CanvasCommand>& commands, cairo_t* cr, bool blending, const Affine2D& parent,
            RenderCache& cache, LayerStack& layers, int depth) {
    for (const CanvasCommand& command : commands) {
        switch (command.kind()) {
        case CanvasCommandKind::Fill:
            drawFill(cr, std::get<CanvasCommand::Fill>(command.payload), parent);
            break;
        case CanvasCommandKind::Stroke:
            drawStroke(cr, std::get<CanvasCommand::Stroke>(command.payload), parent);
            break;
        case CanvasCommandKind::FillGradient:
            drawFillGradient(cr, std::get<CanvasCommand::FillGradient>(command.payload), parent);
            break;
        case CanvasCommandKind::StrokeGradient:
            drawStrokeGradient(cr, std::get<CanvasCommand::StrokeGradient>(command.payload), parent);
            break;
        case CanvasCommandKind::PushLayer:
            pushLayer(cr, std::get<CanvasCommand::PushLayer>(command.payload), parent, blending, layers);
            break;
        case CanvasCommandKind::PopLayer:
            if (!layers.empty()) {
                LayerEntry entry = std::move(layers.back());
                layers.pop_back();
                ui_render_pop_layer(cr, entry);
            }
            break;
        case CanvasCommandKind::DrawText:
            drawText(cr, std::get<CanvasCommand::DrawText>(command.payload), parent);
            break;
        case CanvasCommandKind::DrawImage:
            drawImage(cr, std::get<CanvasCommand::DrawImage>(command.payload), parent, cache);
            break;
        case CanvasCommandKind::SizedPicture: {
            const auto& c = std::get<CanvasCommand::SizedPicture>(command.payload);
            if (!c.picture) break;
            if (depth >= kMaxPictureDepth) {
                skipped("a picture", "it is nested too deeply");
                break;
            }
            replay(c.picture->commands, cr, blending, affineThen(c.transform, parent), cache, layers,
                   depth + 1);
            break;
        }
        case CanvasCommandKind::Picture: {
            const auto& c = std::get<CanvasCommand::Picture>(command.payload);
            if (!c.list) break;
            if (depth >= kMaxPictureDepth) {
                skipped("a picture", "it is nested too deeply");
                break;
            }
            replay(c.list->commands, cr, blending, affineThen(c.transform, parent), cache, layers, depth + 1);
            break;
        }
        }
    }
}

bool needsContext(const rt::List<CanvasCommand>& commands, int depth);

bool commandNeedsContext(const CanvasCommand& command, int depth) {
    switch (command.kind()) {
    case CanvasCommandKind::PushLayer: {
        uint8_t b = std::get<CanvasCommand::PushLayer>(command.payload).blend;
        return b >= 1 && b <= 15;
    }
    case CanvasCommandKind::SizedPicture: {
        const auto& c = std::get<CanvasCommand::SizedPicture>(command.payload);
        return c.picture && depth < kMaxPictureDepth && needsContext(c.picture->commands, depth + 1);
    }
    case CanvasCommandKind::Picture: {
        const auto& c = std::get<CanvasCommand::Picture>(command.payload);
        return c.list && depth < kMaxPictureDepth && needsContext(c.list->commands, depth + 1);
    }
    default:
        return false;
    }
}

bool needsContext(const rt::List<CanvasCommand>& commands, int depth) {
    for (const CanvasCommand& c : commands)
        if (commandNeedsContext(c, depth)) return true;
    return false;
}

} // namespace

// ---- images ----

DecodedImage& DecodedImage::operator=(DecodedImage&& o) noexcept {
    if (this != &o) {
        if (surface) cairo_surface_destroy(cairoOf(surface));
        surface = o.surface;
        width = o.width;
        height = o.height;
        o.surface = nullptr;
    }
    return *this;
}

DecodedImage::~DecodedImage() {
    if (surface) cairo_surface_destroy(cairoOf(surface));
}

RenderCache::~RenderCache() {
    for (auto& [id, entry] : images_)
        cairo_pattern_destroy(entry.pattern);
}

cairo_pattern_t* RenderCache::imagePattern(const ImageRef& image) {
    auto it = images_.find(image.identity());
    if (it != images_.end()) return it->second.pattern;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(cairoOf(image->surface));
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return nullptr;
    }
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    images_.emplace(image.identity(), Entry{image, p});
    return p;
}

std::optional<ImageRef> ui_image_from_rgba(uint32_t width, uint32_t height, const rt::Bytes& pixels) {
    if (width == 0 || height == 0 || width > 32767 || height > 32767) return std::nullopt;
    uint64_t need = uint64_t(width) * height * 4;
    if (static_cast<uint64_t>(pixels.size()) < need) return std::nullopt;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* src = reinterpret_cast<const unsigned char*>(pixels.view().data());
    for (uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        const unsigned char* in = src + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, in += 4) {
            uint32_t a = in[3];
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return ImageRef::make(imageSurfaceOf(s), double(width), double(height));
}

std::vector<uint8_t> ui_image_rgba(const DecodedImage& image) {
    std::vector<uint8_t> out;
    if (!image.surface) return out;
    cairo_surface_t* surface = cairoOf(image.surface);
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    out.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a > 0 && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            uint8_t* o = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
            o[0] = uint8_t(r);
            o[1] = uint8_t(g);
            o[2] = uint8_t(b);
            o[3] = uint8_t(a);
        }
    }
    return out;
}

int64_t ui_image_pixel_width(const DecodedImage& image) {
    return image.surface ? cairo_image_surface_get_width(cairoOf(image.surface)) : 0;
}

int64_t ui_image_pixel_height(const DecodedImage& image) {
    return image.surface ? cairo_image_surface_get_height(cairoOf(image.surface)) : 0;
}

ImageRef ui_image_load_ref(std::string_view path) {
    DecodedImage image = ui_image_load(path);
    if (!image.surface) return {};
    return ImageRef::make(std::move(image));
}

// ---- diagnostics ----

void ui_render_diagnostic(std::string_view description, std::string_view failure) {
    if (!std::getenv("ROVIR_DEBUG_RENDER")) return;
    std::string line = "render: ";
    line += description;
    line += ": ";
    line += failure;
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// ---- replay and painting ----

void ui_draw_text_layout(cairo_t* target, const TextLayout& text, std::optional<Rgba8> override, double dx,
                         double dy) {
    ui_text_draw_pango(target, text, override, dx, dy);
}

void ui_render_commands(const rt::List<CanvasCommand>& commands, cairo_t* target, bool blending,
                        const Affine2D& parent, RenderCache& cache, LayerStack& layers) {
    replay(commands, target, blending, parent, cache, layers, 0);
}

void ui_render_pop_layer(cairo_t* cr, LayerEntry& entry) {
    if (entry.kind == LayerEntry::Kind::Clip) {
        cairo_restore(cr);
        return;
    }
    cairo_pattern_t* layer = cairo_pop_group(cr);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (entry.hasMask) {
        buildPath(cr, entry.mask, nullptr);
        cairo_set_fill_rule(cr, entry.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
    }
    cairo_set_operator(
        cr, blendOperator(entry.kind == LayerEntry::Kind::Blend ? entry.blend : uint8_t(kBlendNormal)));
    cairo_set_source(cr, layer);
    cairo_paint_with_alpha(cr, entry.opacity);
    cairo_restore(cr);
    cairo_pattern_destroy(layer);
}

bool ui_command_needs_context(const CanvasCommand& command) {
    return commandNeedsContext(command, 0);
}

void ui_paint_commands(const rt::List<CanvasCommand>& commands, cairo_t* target, RenderCache& cache) {
    // Blend layers blend with what this list has drawn so far, over transparency, as in a picture of
    // its own; the result is then laid over the target.
    bool intermediate = false;
    if (needsContext(commands, 0)) {
        cairo_push_group(target);
        if (cairo_status(target) != CAIRO_STATUS_SUCCESS)
            ui_render_diagnostic("a bitmap to draw into", cairo_status_to_string(cairo_status(target)));
        else
            intermediate = true;
    }
    LayerStack layers;
    ui_render_commands(commands, target, intermediate, Affine2D(), cache, layers);
    while (!layers.empty()) {
        LayerEntry entry = std::move(layers.back());
        layers.pop_back();
        ui_render_pop_layer(target, entry);
    }
    if (intermediate) {
        cairo_pop_group_to_source(target);
        cairo_save(target);
        cairo_identity_matrix(target);
        cairo_set_operator(target, CAIRO_OPERATOR_OVER);
        cairo_paint(target);
        cairo_restore(target);
    }
}

rt::Bytes ui_render_to_rgba(const rt::List<CanvasCommand>& commands, uint32_t width, uint32_t height,
                            std::optional<Rgba8> background) {
    if (width == 0 || height == 0 || width > 32767 || height > 32767) {
        ui_render_diagnostic("a bitmap to draw into", "the size is out of range");
        return {};
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        ui_render_diagnostic("a bitmap to draw into", cairo_status_to_string(cairo_surface_status(surface)));
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_t* cr = cairo_create(surface);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (background)
        setColor(cr, *background);
    else
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    {
        RenderCache cache;
        ui_paint_commands(commands, cr, cache);
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        ui_render_diagnostic("the target", cairo_status_to_string(status));
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    size_t rowBytes = size_t(width) * 4;
    // Premultiplied native-endian ARGB to straight R, G, B, A, in place, rows packed to width * 4.
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* rowIn = data + y * stride;
        unsigned char* rowOut = data + y * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, rowIn + x * 4, 4);
            uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a > 0 && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            unsigned char* o = rowOut + x * 4;
            o[0] = uint8_t(r);
            o[1] = uint8_t(g);
            o[2] = uint8_t(b);
            o[3] = uint8_t(a);
        }
    }
    rt::Bytes out = rt::Bytes::of(data, static_cast<int64_t>(rowBytes * height));
    cairo_surface_destroy(surface);
    return out;
}

} // namespace ui
