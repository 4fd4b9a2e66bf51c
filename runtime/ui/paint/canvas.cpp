// Canvas recording: the thread's canvas slot, transforms, saved states, the basic path operations,
// pages and the picture cache of canvas views.
#include "ui/paint/canvas.hpp"

#include "ui/host/services.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The innermost recording in progress on this thread, or null.

CanvasCommand popLayer() {
    return CanvasCommand{CanvasCommand::PopLayer{}};
}

bool pathOpen(const CanvasPath& path) {
    return !path.empty() && path.back().kind != PathKind::Close;
}

} // namespace

// ---- geometry ----

Affine2D Affine2D::rotation(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

Affine2D affineThen(const Affine2D& a, const Affine2D& b) {
    return {a.m11 * b.m11 + a.m12 * b.m21,      a.m11 * b.m12 + a.m12 * b.m22,
            a.m21 * b.m11 + a.m22 * b.m21,      a.m21 * b.m12 + a.m22 * b.m22,
            a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

CanvasPoint affineApply(const Affine2D& m, double x, double y) {
    return {x * m.m11 + y * m.m21 + m.dx, x * m.m12 + y * m.m22 + m.dy};
}

bool affineIsFinite(const Affine2D& m) {
    return std::isfinite(m.m11) && std::isfinite(m.m12) && std::isfinite(m.m21) && std::isfinite(m.m22) &&
           std::isfinite(m.dx) && std::isfinite(m.dy);
}

int PathElement::pointCount() const {
    switch (kind) {
    case PathKind::Move:
    case PathKind::Line:
        return 1;
    case PathKind::Quad:
        return 2;
    case PathKind::Cubic:
        return 3;
    case PathKind::Close:
        return 0;
    }
    return 0;
}

CanvasCommand ui_picture_command(const rt::List<CanvasCommand>& commands, const Affine2D& transform) {
    return CanvasCommand{CanvasCommand::Picture{Ref<CommandList>::make(CommandList{commands}), transform}};
}

// ---- recording ----

CanvasState* ui_canvas_current() {
    return ui_context().canvas;
}

CanvasRecording ui_canvas_record(const DrawingClosure& closure, double width, double height, bool pages) {
    CanvasState state;
    state.pageWidth = width;
    state.pageHeight = height;
    state.pagesOn = pages;

    CanvasState* previous = ui_context().canvas;
    ui_context().canvas = &state;
    if (closure) closure(width, height);
    ui_context().canvas = previous;

    for (; state.openLayers > 0; --state.openLayers)
        state.commands.push(popLayer());

    CanvasRecording out;
    out.pages = std::move(state.pages);
    out.commands = std::move(state.commands);
    out.width = state.pageWidth;
    out.height = state.pageHeight;
    out.fills = state.fills;
    out.strokes = state.strokes;
    out.texts = state.texts;
    out.images = state.images;
    return out;
}

void ui_canvas_append(CanvasCommand command) {
    CanvasState* s = ui_context().canvas;
    if (!s) return;
    switch (command.kind()) {
    case CanvasCommandKind::Fill:
    case CanvasCommandKind::FillGradient:
        ++s->fills;
        break;
    case CanvasCommandKind::Stroke:
        ++s->strokes;
        break;
    case CanvasCommandKind::DrawText:
        ++s->texts;
        break;
    case CanvasCommandKind::DrawImage:
        ++s->images;
        break;
    default:
        break;
    }
    s->commands.push(std::move(command));
}

void ui_canvas_save() {
    CanvasState* s = ui_context().canvas;
    if (!s) return;
    s->saved.push(SavedCanvasState{s->transform, s->lineScale, s->openLayers});
}

void ui_canvas_restore() {
    CanvasState* s = ui_context().canvas;
    if (!s || s->saved.empty()) return;
    SavedCanvasState saved = s->saved.pop();
    s->transform = saved.transform;
    s->lineScale = saved.lineScale;
    while (s->openLayers > saved.openLayers) {
        s->commands.push(popLayer());
        --s->openLayers;
    }
}

void ui_canvas_translate(double dx, double dy) {
    if (CanvasState* s = ui_context().canvas)
        s->transform = affineThen(Affine2D::translation(dx, dy), s->transform);
}

void ui_canvas_rotate(double angle) {
    if (CanvasState* s = ui_context().canvas)
        s->transform = affineThen(Affine2D::rotation(angle), s->transform);
}

void ui_canvas_scale(double factor) {
    CanvasState* s = ui_context().canvas;
    if (!s || !(std::isfinite(factor) && factor > 0)) return;
    s->transform = affineThen(Affine2D::scale(factor, factor), s->transform);
    s->lineScale *= factor;
}

void ui_canvas_scale_xy(double sx, double sy) {
    if (CanvasState* s = ui_context().canvas)
        s->transform = affineThen(Affine2D::scale(sx, sy), s->transform);
}

void ui_canvas_begin_path() {
    if (CanvasState* s = ui_context().canvas) s->path.clear();
}

void ui_canvas_move_to(double x, double y) {
    CanvasState* s = ui_context().canvas;
    if (!s) return;
    CanvasPoint p = affineApply(s->transform, x, y);
    s->path.push(PathElement::move(p.x, p.y));
}

void ui_canvas_line_to(double x, double y) {
    CanvasState* s = ui_context().canvas;
    if (!s) return;
    CanvasPoint p = affineApply(s->transform, x, y);
    s->path.push(pathOpen(s->path) ? PathElement::line(p.x, p.y) : PathElement::move(p.x, p.y));
}

void ui_canvas_close_path() {
    CanvasState* s = ui_context().canvas;
    if (!s || !pathOpen(s->path)) return;
    s->path.push(PathElement::close());
}

double ui_canvas_width(double fallback) {
    return ui_context().canvas ? ui_context().canvas->pageWidth : fallback;
}
double ui_canvas_height(double fallback) {
    return ui_context().canvas ? ui_context().canvas->pageHeight : fallback;
}

void ui_canvas_new_page(double width, double height) {
    CanvasState* s = ui_context().canvas;
    if (!s || !s->pagesOn) return;
    for (; s->openLayers > 0; --s->openLayers)
        s->commands.push(popLayer());
    s->pages.push(CanvasPage{std::move(s->commands), s->pageWidth, s->pageHeight});
    s->commands = rt::List<CanvasCommand>();
    if (width > 0) s->pageWidth = std::clamp(width, 1.0, 14400.0);
    if (height > 0) s->pageHeight = std::clamp(height, 1.0, 14400.0);
    s->path.clear();
    s->saved.clear();
    s->transform = Affine2D();
    s->lineScale = 1;
}

// ---- canvas views ----

rt::Map<uint64_t, PictureCacheEntry>& ui_picture_cache() {
    using Cache = rt::Map<uint64_t, PictureCacheEntry>;
    return ui_context_part<Cache>(ContextPart::CanvasPictures);
}

CanvasPicture ui_canvas_view_picture(uint64_t viewId, const DrawingClosure& closure, bool cached,
                                     uint64_t dataKey, double width, double height) {
    auto& cache = ui_picture_cache();
    bool dark = svc::ui_is_dark();
    if (cached) {
        if (auto entry = cache.get(viewId)) {
            if (entry->dataKey == dataKey && entry->width == width && entry->height == height &&
                entry->dark == dark)
                return entry->picture;
        }
    }
    CanvasRecording rec = ui_canvas_record(closure, width, height, false);
    CanvasPicture picture{rec.commands, rec.fills, rec.strokes, rec.texts, rec.images};
    if (cached)
        cache.set(viewId, PictureCacheEntry{picture, dataKey, width, height, dark});
    else
        cache.remove(viewId);
    return picture;
}

void ui_picture_cache_keep_only(const rt::Set<uint64_t>& drawnViews) {
    auto& cache = ui_picture_cache();
    rt::List<uint64_t> gone;
    for (auto [id, entry] : cache)
        if (!drawnViews.contains(id)) gone.push(id);
    for (uint64_t id : gone)
        cache.remove(id);
}

} // namespace ui
