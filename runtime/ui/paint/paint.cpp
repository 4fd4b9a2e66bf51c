// The view painter: the walk, what every view gets whatever its kind, the drawing primitives, the
// kinds whose drawing is short, and the host's window frame.
#include "ui/paint/paint.hpp"

#include "ui/host/anim.hpp"
#include "ui/host/app.hpp"
#include "ui/text/markdown.hpp"
#include "ui/paint/render.hpp"
#include "ui/host/script.hpp"
#include "ui/host/services.hpp"
#include "ui/text/text_service.hpp"
#include "ui/host/transitions.hpp"
#include "ui/paint/uicolor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace ui {

namespace {

constinit SvgPictureMaker gSvgMaker = nullptr;

// The control colours 18..34: light and dark.
constexpr uint32_t rgb(uint32_t hex, uint8_t alpha = 255) {
    return ui_packed_rgba(uint8_t(hex >> 16), uint8_t(hex >> 8), uint8_t(hex), alpha);
}
constexpr uint32_t kControlColours[17][2] = {
    {rgb(0x007AFF), rgb(0x0A84FF)}, {rgb(0xE8E8ED), rgb(0x3A3A3C)},         {rgb(0xDDDDE3), rgb(0x48484A)},
    {rgb(0xCDCDD4), rgb(0x5C5C60)}, {rgb(0xFFFFFF), rgb(0x28282A)},         {rgb(0xC7C7CC), rgb(0x4C4C50)},
    {rgb(0xA0A0A6), rgb(0x6E6E73)}, {rgb(0x34C759), rgb(0x30D158)},         {rgb(0xFFFFFF), rgb(0x636366)},
    {rgb(0xB3D7FF), rgb(0x335C8F)}, {rgb(0xF5F5F7), rgb(0x222224)},         {rgb(0xA0A0A6), rgb(0x6E6E73)},
    {rgb(0xFFEBEB), rgb(0x4A2222)}, {rgb(0xFF3B30), rgb(0xFF453A)},         {rgb(0xFFF4B3), rgb(0x544814)},
    {rgb(0xFFFFFF), rgb(0x2C2C2E)}, {rgb(0x000000, 76), rgb(0xFFFFFF, 90)},
};

constexpr uint32_t kDimming = rgb(0x000000, 70);
constexpr uint32_t kPopoverShadow = rgb(0x000000, 20);

Rect normalised(const Rect& r) {
    Rect n = r;
    if (n.width < 0) {
        n.x += n.width;
        n.width = -n.width;
    }
    if (n.height < 0) {
        n.y += n.height;
        n.height = -n.height;
    }
    return n;
}

// Points on a quarter arc from angle a0, with as many segments as keep the chord within 0.1.
void arcTo(CanvasPath& path, double cx, double cy, double r, double a0) {
    constexpr double kTolerance = 0.1;
    int n = 1;
    if (r > kTolerance) {
        double step = 2 * std::acos(1 - kTolerance / r);
        n = std::max(1, static_cast<int>(std::ceil((std::numbers::pi / 2) / step)));
    }
    for (int i = 1; i <= n; ++i) {
        double a = a0 + (std::numbers::pi / 2) * i / n;
        path.push(PathElement::line(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
}

bool isDisabled(const ViewNode& node) {
    return node.disabled || node.style.disabled != 0;
}

void append(PaintContext& context, CanvasCommand command) {
    if (context.commands) context.commands->push(std::move(command));
}

double clampRadius(const Rect& r, double radius) {
    return std::min(std::fabs(radius), std::min(r.width, r.height) / 2);
}

void paintChildren(PaintContext& context, const ViewNode& node) {
    context.offsetX = 0;
    context.offsetY = 0;
    for (const ViewNode& c : node.children)
        ui_paint_view(context, c);
}

void paintIconView(PaintContext& context, const ViewNode& node) {
    const auto* p = node.as<IconPayload>();
    if (!p) return;
    std::optional<Ref<SvgPicture>> picture;
    if (p->hasName) {
        if (std::optional<rt::Str> svg = svc::ui_icon_svg_by_name(p->name.view()))
            picture = ui_paint_svg_picture(svg->view(), node.style.colour);
    } else {
        picture = ui_paint_svg_picture(p->svg.view(), node.style.colour);
    }
    if (picture) ui_paint_picture_fit(context, *picture, ui_paint_content(node));
}

void paintImage(PaintContext& context, const ViewNode& node) {
    Rect c = ui_paint_content(node);
    const auto* p = node.as<ImagePayload>();
    std::optional<ImageRef> image;
    if (p && p->picture.ok && !p->path.empty()) image = ui_picture_load(p->path.view());
    if (!image || !*image || !(*image)->surface) {
        ui_paint_fill_round_rect(context, c, 8, ui_paint_colour(19));
        ui_paint_stroke_round_rect(context, c, 8, 1, ui_paint_colour(23));
        return;
    }
    double k = std::min(c.width / std::max(1.0, (*image)->width), c.height / std::max(1.0, (*image)->height));
    Affine2D place = affineThen(Affine2D::scale(k, k), Affine2D::translation(c.x, c.y));
    CanvasCommand::DrawImage draw;
    draw.image = *image;
    draw.transform = affineThen(place, ui_paint_device_transform(context));
    draw.opacity = 1;
    append(context, CanvasCommand{std::move(draw)});
}

// A canvas view: its recording (from the picture cache when unchanged) clipped to C.
void paintCanvas(PaintContext& context, const ViewNode& node) {
    const auto* p = node.as<CanvasPayload>();
    if (!p || !p->draw || !context.commands) return;
    // Only closures boxed by the runtime can be run as drawing closures.
    if (p->draw.invoke() != reinterpret_cast<UiInvoke>(DrawingClosure::invoker())) return;
    rt_retain(reinterpret_cast<rt::ObjectHeader*>(p->draw.object()));
    DrawingClosure draw = DrawingClosure::adopt(p->draw.object());
    Rect c = ui_paint_content(node);
    CanvasPicture picture =
        ui_canvas_view_picture(node.key, draw, p->value.has_value(), p->value.value_or(0), c.width, c.height);
    Affine2D device = ui_paint_device_transform(context);
    ui_paint_push_round_rect_layer(*context.commands, 1, device, c, 0);
    append(context,
           ui_picture_command(picture.commands, affineThen(Affine2D::translation(c.x, c.y), device)));
    ui_paint_pop_layer(*context.commands);
}

// The kind's own drawing; false when the kind paints its children itself (or not at all).
bool paintKind(PaintContext& context, const ViewNode& node, const PaintFlags& flags) {
    Rect c = ui_paint_content(node);
    switch (node.kind) {
    case ViewKind::Text:
        if (!node.layout.text) return true;
        // A selectable label that holds the text selection shows it behind the text.
        if (ui_paint_is_editing(context, node)) {
            const PaintWindowState& w = *context.window;
            for (const Rect& r : ui_text_caret_geometry(node.layout.text, w.anchor, w.caret).selection)
                ui_paint_fill_round_rect(context, {c.x + r.x, c.y + r.y, r.width, r.height}, 2,
                                         ui_paint_colour(27));
        }
        ui_paint_text(context, node.layout.text, c.x, c.y, std::nullopt);
        return true;
    case ViewKind::Divider:
        ui_paint_fill_round_rect(context, c, 0, ui_paint_colour(16));
        return true;
    case ViewKind::WebView:
        ui_paint_fill_round_rect(context, c, 0, ui_paint_colour(17));
        ui_paint_stroke_round_rect(context, c, 0, 1, ui_paint_colour(23));
        return true;
    case ViewKind::Icon:
        paintIconView(context, node);
        return true;
    case ViewKind::Image:
        paintImage(context, node);
        return true;
    case ViewKind::Canvas:
        paintCanvas(context, node);
        return true;
    case ViewKind::Markdown:
        ui_paint_markdown(context, node);
        return true;
    case ViewKind::Scene3D:
        ui_paint_scene3d(context, node);
        return true;
    case ViewKind::Split:
        if (!node.layout.hitRects.empty()) {
            const HitRect& d = node.layout.hitRects.front();
            ui_paint_fill_round_rect(context, {d.x, d.y, d.width, d.height}, 0, ui_paint_colour(16));
        }
        return true;
    case ViewKind::StatusBar: {
        const Rect& f = node.layout.frame;
        ui_paint_fill_round_rect(context, {f.x, f.y, f.width, 1}, 0, ui_paint_colour(16));
        return true;
    }
    case ViewKind::Scroll:
    case ViewKind::CodeEditor:
    case ViewKind::RichTextEditor:
    case ViewKind::VideoPlayer:
        ui_paint_editor(context, node);
        return node.kind != ViewKind::Scroll;
    case ViewKind::Ribbon:
    case ViewKind::RibbonGroup:
    case ViewKind::RibbonButton:
        ui_paint_ribbon(context, node, flags);
        return node.kind == ViewKind::RibbonGroup;
    default:
        return ui_paint_control(context, node, flags);
    }
}

// Kinds whose children the painter does not walk after their own drawing.
bool paintsOwnChildren(ViewKind kind) {
    switch (kind) {
    case ViewKind::TabView:
    case ViewKind::Picker:
    case ViewKind::Scroll:
    case ViewKind::Ribbon:
    case ViewKind::ColorPicker:
    case ViewKind::RibbonButton:
        return true;
    default:
        return false;
    }
}

Rect focusRect(const ViewNode& node, double& radius) {
    Rect c = ui_paint_content(node);
    radius = 10;
    switch (node.kind) {
    case ViewKind::TabView: {
        radius = 6;
        const auto* p = node.as<TabViewPayload>();
        size_t s = 0;
        if (void* value = p ? p->selection.address() : nullptr)
            for (size_t i = 0; i < node.children.size(); ++i) {
                const ViewNode& page = node.children[i];
                if (page.extras && page.extras->tag && page.extras->tag.matches(value)) {
                    s = i;
                    break;
                }
            }
        if (s < node.layout.tabs.size()) return ui_rect_inset(node.layout.tabs[s].button, 4);
        return c;
    }
    case ViewKind::Table:
        radius = 9;
        return c;
    case ViewKind::Slider:
        radius = 14;
        return ui_rect_inset(c, 2);
    case ViewKind::DisclosureGroup:
        radius = 8;
        if (!node.layout.hitRects.empty()) {
            const HitRect& h = node.layout.hitRects.front();
            return {h.x, h.y, h.width, h.height};
        }
        return c;
    default:
        return c;
    }
}

} // namespace

// ---- colours ----

uint32_t ui_paint_colour(int32_t index, bool dark) {
    if (index >= 18 && index <= 34) return kControlColours[index - 18][dark ? 1 : 0];
    return themeColour(std::clamp(index, 0, 17), dark);
}

uint32_t ui_paint_colour(int32_t index) {
    return ui_paint_colour(index, svc::ui_is_dark());
}

// ---- geometry ----

Rect ui_paint_content(const ViewNode& node) {
    const Rect& f = node.layout.frame;
    const Padding& p = node.padding;
    return {f.x + p.left, f.y + p.top, std::max(0.0, f.width - p.left - p.right),
            std::max(0.0, f.height - p.top - p.bottom)};
}

Rect ui_rect_inset(const Rect& r, double d) {
    return {r.x + d, r.y + d, std::max(0.0, r.width - 2 * d), std::max(0.0, r.height - 2 * d)};
}

Affine2D ui_affine_concat(const Affine2D& a, const Affine2D& b) {
    return affineThen(b, a);
}

Affine2D ui_paint_device_transform(const PaintContext& context) {
    Affine2D m = affineThen(Affine2D::translation(context.offsetX, context.offsetY), context.transform);
    return affineThen(m, Affine2D::scale(context.scale, context.scale));
}

std::optional<Affine2D> ui_view_transform(double degrees, std::optional<std::pair<double, double>> scale,
                                          const Rect& frame) {
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn == 0 && !scale) return std::nullopt;
    auto [sx, sy] = scale.value_or(std::pair{1.0, 1.0});
    double cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
    double a = degrees * std::numbers::pi / 180.0;
    double c = std::cos(a), s = std::sin(a);
    Affine2D m{sx * c, sx * s, -sy * s, sy * c, 0, 0};
    m.dx = cx - (m.m11 * cx + m.m21 * cy);
    m.dy = cy - (m.m12 * cx + m.m22 * cy);
    return m;
}

std::optional<double> ui_scroll_offset_lookup(const std::unordered_map<uint64_t, double>& map,
                                              uint64_t view) {
    auto it = map.find(view);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

CanvasPath ui_round_rect_path(const Rect& rect, double radius) {
    Rect r = normalised(rect);
    double k = clampRadius(r, radius);
    CanvasPath path;
    double x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    if (k <= 0) {
        path.push(PathElement::move(x0, y0));
        path.push(PathElement::line(x1, y0));
        path.push(PathElement::line(x1, y1));
        path.push(PathElement::line(x0, y1));
        path.push(PathElement::close());
        return path;
    }
    constexpr double kPi = std::numbers::pi;
    path.push(PathElement::move(x0 + k, y0));
    path.push(PathElement::line(x1 - k, y0));
    arcTo(path, x1 - k, y0 + k, k, -kPi / 2);
    path.push(PathElement::line(x1, y1 - k));
    arcTo(path, x1 - k, y1 - k, k, 0);
    path.push(PathElement::line(x0 + k, y1));
    arcTo(path, x0 + k, y1 - k, k, kPi / 2);
    path.push(PathElement::line(x0, y0 + k));
    arcTo(path, x0 + k, y0 + k, k, kPi);
    path.push(PathElement::close());
    return path;
}

// ---- drawing primitives ----

void ui_paint_fill_round_rect(PaintContext& context, const Rect& rect, double radius, uint32_t colour) {
    CanvasCommand::Fill fill;
    fill.path = ui_round_rect_path(rect, radius);
    fill.pathTransform = ui_paint_device_transform(context);
    fill.color = ui_rgba_of(colour);
    append(context, CanvasCommand{std::move(fill)});
}

void ui_paint_stroke_round_rect(PaintContext& context, const Rect& rect, double radius, double lineWidth,
                                uint32_t colour) {
    Rect n = normalised(rect);
    double w = lineWidth;
    Rect inset{n.x + w / 2, n.y + w / 2, std::max(0.0, n.width - w), std::max(0.0, n.height - w)};
    CanvasCommand::Stroke stroke;
    stroke.style.width = w;
    stroke.style.miterLimit = 4;
    stroke.style.join = kJoinRound;
    stroke.style.startCap = kCapRound;
    stroke.style.endCap = kCapRound;
    stroke.path = ui_round_rect_path(inset, radius);
    stroke.pathTransform = ui_paint_device_transform(context);
    stroke.color = ui_rgba_of(colour);
    append(context, CanvasCommand{std::move(stroke)});
}

void ui_paint_fill_circle(PaintContext& context, double cx, double cy, double radius, uint32_t colour) {
    double r = std::fabs(radius);
    ui_paint_fill_round_rect(context, {cx - r, cy - r, 2 * r, 2 * r}, r, colour);
}

void ui_paint_text(PaintContext& context, const Ref<TextLayout>& layout, double x, double y,
                   std::optional<uint32_t> colour) {
    if (!layout) return;
    CanvasCommand::DrawText text;
    text.layout = layout;
    text.transform = affineThen(Affine2D::translation(x, y), ui_paint_device_transform(context));
    if (colour) text.fill = ui_rgba_of(*colour);
    append(context, CanvasCommand{std::move(text)});
}

void ui_paint_text(PaintContext& context, const svc::TextLayout& layout, double x, double y,
                   std::optional<uint32_t> colour) {
    const TextLayout* drawn = ui_pango_layout_of(layout);
    if (!drawn) return;
    // The command shares the laid-out paragraph; the copy only adds references.
    ui_paint_text(context, Ref<TextLayout>::make(TextLayout(*drawn)), x, y, colour);
}

void ui_paint_picture_fit(PaintContext& context, const Ref<SvgPicture>& picture, const Rect& rect) {
    if (!picture) return;
    double pw = picture->width, ph = picture->height;
    double k = std::min(rect.width / std::max(1.0, pw), rect.height / std::max(1.0, ph));
    double x = rect.x + (rect.width - pw * k) / 2, y = rect.y + (rect.height - ph * k) / 2;
    Affine2D place = affineThen(Affine2D::scale(k, k), Affine2D::translation(x, y));
    CanvasCommand::SizedPicture sized;
    sized.picture = picture;
    sized.transform = affineThen(place, ui_paint_device_transform(context));
    append(context, CanvasCommand{std::move(sized)});
}

void ui_paint_icon(PaintContext& context, std::string_view name, const Rect& rect, uint32_t colour) {
    std::optional<rt::Str> svg = svc::ui_icon_svg_by_name(name);
    if (!svg) return;
    if (std::optional<Ref<SvgPicture>> picture = ui_paint_svg_picture(svg->view(), colour))
        ui_paint_picture_fit(context, *picture, rect);
}

void ui_paint_push_round_rect_layer(rt::List<CanvasCommand>& commands, float opacity, const Affine2D& affine,
                                    const Rect& rect, double radius) {
    CanvasCommand::PushLayer layer;
    layer.mask = ui_round_rect_path(rect, radius);
    layer.pathTransform = affine;
    layer.opacity = opacity;
    commands.push(CanvasCommand{std::move(layer)});
}

void ui_paint_pop_layer(rt::List<CanvasCommand>& commands) {
    commands.push(CanvasCommand{CanvasCommand::PopLayer{}});
}

void ui_set_svg_picture_maker(SvgPictureMaker maker) {
    gSvgMaker = maker;
}

std::optional<Ref<SvgPicture>> ui_paint_svg_picture(std::string_view svg, uint32_t colour) {
    if (!gSvgMaker) return std::nullopt;
    return gSvgMaker(svg, colour);
}

void ui_paint_set_composition(PaintWindowState& state, uint64_t length, std::optional<uint64_t> cursor) {
    int64_t low = std::max<int64_t>(std::min(state.anchor, state.caret), 0);
    state.compositionStart = low;
    state.compositionLength = length;
    uint64_t at = cursor ? std::min(*cursor, length) : length;
    state.anchor = state.caret = low + static_cast<int64_t>(at);
}

void ui_paint_ime_underline(PaintContext& context, uint32_t colour, const ViewNode& node,
                            const svc::TextLayout& text, double x, double y) {
    const PaintWindowState* w = context.window;
    if (!w || !w->compositionLength || *w->compositionLength == 0 || !ui_paint_is_editing(context, node)) return;
    const TextLayout* drawn = ui_pango_layout_of(text);
    if (!drawn) return;
    uint64_t lo = static_cast<uint64_t>(w->compositionStart);
    for (const TextRangeRect& r : ui_text_range_rects(*drawn, lo, lo + *w->compositionLength))
        ui_paint_fill_round_rect(context, {x + r.x0, y + r.bottom - 1, r.x1 - r.x0, 1}, 0, colour);
}

bool ui_paint_is_editing(const PaintContext& context, const ViewNode& node) {
    return context.window && context.window->editing && *context.window->editing == node.key;
}

// ---- the walk ----

void ui_paint_view(PaintContext& context, const ViewNode& node) {
    const Rect& f = node.layout.frame;
    if (context.cullMode == 1) {
        const Rect& k = context.cull;
        bool outside = f.y > k.y + k.height + 64 || f.y + f.height < k.y - 64 || f.x > k.x + k.width + 64 ||
                       f.x + f.width < k.x - 64;
        bool moved = context.offsetX != 0 || context.offsetY != 0 || node.offsetX != 0 || node.offsetY != 0;
        if (outside && !moved) return;
    }
    if (node.hidden) return;
    uint64_t first = context.commands ? static_cast<uint64_t>(context.commands->size()) : 0;
    // A turned or scaled view draws through its own transform, applied before the context's.
    Affine2D saved = context.transform;
    if (node.extras) {
        if (std::optional<Affine2D> t = ui_view_transform(node.extras->rotation, node.extras->scale, f))
            context.transform = ui_affine_concat(context.transform, *t);
    }
    ui_paint_view_body(context, node);
    context.transform = saved;
    // A view that fades out when it leaves the tree needs to know which commands drew it.
    if (node.exitDuration > 0 && context.window && context.window->recordTransitions && context.commands)
        context.transitions.push_back(TransitionRecord{
            node.key, first, static_cast<uint64_t>(context.commands->size()), node.exitDuration});
}

void ui_paint_view_body(PaintContext& context, const ViewNode& node) {
    if (!context.commands) return;
    rt::List<CanvasCommand>& out = *context.commands;
    const Rect& f = node.layout.frame;
    // R, the fill and the opacity: as the window's animation pass last drew the view, else the
    // node's own.
    Rect r = f;
    std::optional<Fill> fill = node.fill;
    double opacity = node.opacity ? *node.opacity : 1.0;
    if (const AnimationState* a = context.window ? context.window->animation : nullptr) {
        std::optional<ViewDrawState> s = a->views.get(node.key);
        if (s && s->seen == a->generation) {
            r = Rect{s->x - s->scrollDx, s->y - s->scrollDy, s->width, s->height};
            fill = s->hasFill ? std::optional<Fill>(Fill{s->fillColour, s->fillCornerRadius}) : std::nullopt;
            opacity = s->opacity;
        }
    }
    double savedX = context.offsetX, savedY = context.offsetY;
    context.offsetX = 0;
    context.offsetY = 0;

    double d = isDisabled(node) && node.children.empty() ? 0.4 : 1.0;
    double alpha = d * opacity;
    if (alpha < 1)
        ui_paint_push_round_rect_layer(out, static_cast<float>(alpha), ui_paint_device_transform(context), r,
                                       0);
    if (fill) ui_paint_fill_round_rect(context, r, fill->cornerRadius, fill->colour);
    if (node.clipsContent) {
        double radius = fill ? fill->cornerRadius : node.border ? node.border->cornerRadius : 0;
        ui_paint_push_round_rect_layer(out, 1, ui_paint_device_transform(context), r, radius);
    }
    const PaintWindowState* w = context.window;
    if (w && w->hoverTarget && *w->hoverTarget == node.key && node.highlight)
        ui_paint_fill_round_rect(context, r, node.highlight->cornerRadius, node.highlight->colour);
    // The kind's own drawing is computed from the frame and follows the drawn rectangle.
    context.offsetX = r.x - f.x;
    context.offsetY = r.y - f.y;

    if (node.kind == ViewKind::Popover) {
        const auto* p = node.as<PopoverPayload>();
        if (p && p->placement == 4 && w)
            ui_paint_fill_round_rect(context, {0, 0, w->width, w->height}, 0, kDimming);
        ui_paint_fill_round_rect(context,
                                 {r.x - 1, r.y + 1, std::max(0.0, r.width + 2), std::max(0.0, r.height + 2)},
                                 10, kPopoverShadow);
        ui_paint_fill_round_rect(context, r, 8, ui_paint_colour(33));
        ui_paint_stroke_round_rect(context, r, 8, 1, ui_paint_colour(23));
    }

    PaintFlags flags;
    bool enabled = !isDisabled(node);
    flags.hovered = w && w->hovered && *w->hovered == node.key && enabled;
    flags.pressed = w && w->pressed && *w->pressed == node.key && enabled;

    bool walked = paintKind(context, node, flags);
    context.offsetX = 0;
    context.offsetY = 0;
    if (walked && !paintsOwnChildren(node.kind)) {
        bool collapsedGroup = node.kind == ViewKind::RibbonGroup && node.layout.collapsed;
        if (!collapsedGroup) paintChildren(context, node);
    }
    context.offsetX = 0;
    context.offsetY = 0;

    if (w && w->focusRing && w->focused && *w->focused == node.key) {
        double radius = 10;
        Rect k = focusRect(node, radius);
        ui_paint_stroke_round_rect(
            context, {k.x - 3, k.y - 3, std::max(0.0, k.width + 6), std::max(0.0, k.height + 6)}, radius, 2,
            ui_paint_colour(18));
    }
    if (node.clipsContent) ui_paint_pop_layer(out);
    if (node.border)
        ui_paint_stroke_round_rect(context, r, node.border->cornerRadius, node.border->width,
                                   node.border->colour);
    if (alpha < 1) ui_paint_pop_layer(out);
    context.offsetX = savedX;
    context.offsetY = savedY;
}

// ---- the host ----

namespace {

void collectShown(const ViewNode& node, std::unordered_set<uint64_t>& out) {
    if (node.hidden) return;
    out.insert(node.key);
    for (const ViewNode& c : node.children)
        collectShown(c, out);
}

} // namespace

std::optional<rt::List<CanvasCommand>> ui_paint_window_frame(AppHost& host, double scale) {
    if (!host.view.hasTree) return std::nullopt;
    const HostWindow& window = host.view.window;
    PaintWindowState state;
    state.width = window.clientWidth;
    state.height = window.clientHeight;
    state.maps = &window.maps;
    // What the pointer is over and what it pressed, as the last input left them.
    const PointerState& pointer = host.view.pointer;
    state.hovered =
        pointer.hover.hit ? std::optional<uint64_t>(pointer.hover.hitKey) : host.view.hoveredPointerView;
    if (pointer.pressTarget) state.pressed = pointer.pressKey;
    state.pointerInside = pointer.inside;
    state.pointerX = pointer.x;
    state.pointerY = pointer.y;
    if (host.view.textFocus.focused) {
        state.editing = host.view.textFocus.key;
        state.anchor = host.view.textFocus.anchor;
        state.caret = host.view.textFocus.caret;
        const Composition& composing = host.view.keyboard.composition;
        if (composing.phase != 2)
            ui_paint_set_composition(state, static_cast<uint64_t>(composing.text.view().size()),
                                     composing.phase == 1 ? std::optional<uint64_t>(composing.caret)
                                                          : std::nullopt);
    }
    state.focused = host.view.controlFocus;
    state.focusRing = host.view.keyboard.focusIndicator;
    if (uint64_t highlighted = svc::ui_highlight_key()) state.hoverTarget = highlighted;
    state.toggleAnimations = ui_knob_positions(host.view.key);
    state.animation = ui_window_animation(host.view.key);
    state.recordTransitions = host.view.animationsOn;
    rt::List<CanvasCommand> painted;
    PaintContext context;
    context.commands = &painted;
    context.window = &state;
    context.scale = scale;
    ui_paint_view(context, window.tree.root);

    // Views that were drawn last frame and are no longer shown start fading out.
    std::unordered_set<uint64_t> shown;
    if (!host.view.transitions.spans.empty()) collectShown(window.tree.root, shown);
    rt::List<CanvasCommand> commands;
    ui_frame_compose(
        host.view.transitions, std::move(painted), std::move(context.transitions), host.view.animationsOn,
        [&](uint64_t key) { return shown.count(key) != 0; }, ui_app_time(), scale, window.clientWidth,
        window.clientHeight, commands);

    PaintContext overlays;
    overlays.commands = &commands;
    overlays.window = &state;
    overlays.scale = scale;
    ui_paint_host_overlays(overlays, host);
    return commands;
}

void ui_render_window(rt::List<CanvasCommand>& out, AppHost& host, double scale) {
    std::optional<rt::List<CanvasCommand>> commands = ui_paint_window_frame(host, scale);
    out = commands ? std::move(*commands) : rt::List<CanvasCommand>();
}

void ui_paint_install() {
    ui_set_window_frame_composer(&ui_paint_window_frame);
}

Rgba8 ui_window_background() {
    return svc::ui_is_dark() ? Rgba8{28, 28, 30, 255} : Rgba8{255, 255, 255, 255};
}

} // namespace ui
