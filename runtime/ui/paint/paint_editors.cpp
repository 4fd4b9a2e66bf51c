// The views that scroll or play: scroll views with their thumbs, the code and rich text editors,
// the video player; and the caret and scroll-bar geometry they share with text fields.
#include "ui/paint/paint.hpp"

#include "ui/host/media.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/text/rich.hpp"
#include "ui/text/text_service.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr uint32_t kBlack = ui_packed_rgba(0, 0, 0, 255);
constexpr uint32_t kWhite = ui_packed_rgba(255, 255, 255, 255);
constexpr uint32_t kVideoBar = ui_packed_rgba(0, 0, 0, 140);
constexpr uint32_t kVideoTrack = ui_packed_rgba(255, 255, 255, 70);

double mapOffset(const std::unordered_map<uint64_t, double>* map, uint64_t key) {
    if (!map) return 0;
    double v = ui_scroll_offset_lookup(*map, key).value_or(0);
    return std::isfinite(v) ? v : 0;
}

double verticalOffset(const PaintWindowState* state, uint64_t key) {
    return state && state->maps ? mapOffset(&state->maps->verticalScroll, key) : 0;
}
double horizontalOffset(const PaintWindowState* state, uint64_t key) {
    return state && state->maps ? mapOffset(&state->maps->horizontalScroll, key) : 0;
}

// A bar along one axis: viewport v, content c, track length t, offset o, track start.
ScrollBar bar(double v, double c, double t, double o, const Rect& track, bool vertical) {
    ScrollBar b;
    if (!(v >= 40 && c - v > 0.5)) return b;
    b.present = true;
    b.range = c - v;
    b.track = track;
    t = std::max(0.0, t);
    double length = std::min(std::max(v * t / c, 28.0), t);
    double start = std::clamp(o / (c - v), 0.0, 1.0) * (t - length);
    if (std::isnan(start)) start = 0;
    b.thumb = vertical ? Rect{track.x, track.y + start, track.width, length}
                       : Rect{track.x + start, track.y, length, track.height};
    return b;
}

ScrollBar verticalBar(const Rect& c, double content, double t, double o) {
    return bar(c.height, content, t, o, {c.x + c.width - 9, c.y + 3, 6, std::max(0.0, t)}, true);
}
ScrollBar horizontalBar(const Rect& c, double v, double content, double t, double o, double x0) {
    return bar(v, content, t, o, {x0, c.y + c.height - 9, std::max(0.0, t), 6}, false);
}

const TextLine* lineOf(const TextLayout& layout, int64_t offset) {
    const TextLine* found = nullptr;
    for (const TextLine& l : layout.lines)
        if (static_cast<int64_t>(l.start) <= offset) found = &l;
    if (!found && !layout.lines.empty()) found = &layout.lines[0];
    return found;
}

double xAt(const TextLine& line, int64_t offset) {
    bool stopAfter = false;
    const CaretStop* last = nullptr;
    for (const CaretStop& s : line.stops) {
        if (static_cast<int64_t>(s.offset) >= offset) stopAfter = true;
        if (static_cast<int64_t>(s.offset) <= offset) last = &s;
    }
    if (offset >= static_cast<int64_t>(line.end) && !stopAfter) return line.right;
    if (last) return last->x;
    return line.stops.empty() ? 0 : line.stops[0].x;
}

void paintCaretAndSelection(PaintContext& context, const ViewNode& node, const svc::TextLayout& text,
                            double x, double y, double selectionRadius, double fallbackHeight) {
    const PaintWindowState* w = context.window;
    if (!w || !ui_paint_is_editing(context, node)) return;
    CaretGeometry g = ui_text_caret_geometry(text, w->anchor, w->caret);
    for (const Rect& r : g.selection)
        ui_paint_fill_round_rect(context, {x + r.x, y + r.y, r.width, r.height}, selectionRadius,
                                 ui_paint_colour(27));
    if (w->anchor != w->caret) return;
    if (g.caret)
        ui_paint_fill_round_rect(context, {x + g.caret->x, y + g.caret->y, 1.5, g.caret->height}, 0,
                                 ui_paint_colour(18));
    else
        ui_paint_fill_round_rect(context, {x, y, 1.5, fallbackHeight}, 0, ui_paint_colour(18));
}

void paintScroll(PaintContext& context, const ViewNode& node) {
    Rect c = ui_paint_content(node);
    ui_paint_push_round_rect_layer(*context.commands, 1, ui_paint_device_transform(context), c, 0);
    int32_t savedMode = context.cullMode;
    Rect savedCull = context.cull;
    context.cullMode = 1;
    context.cull = c;
    context.offsetX = 0;
    context.offsetY = 0;
    for (const ViewNode& child : node.children)
        ui_paint_view(context, child);
    context.cullMode = savedMode;
    context.cull = savedCull;
    ui_paint_pop_layer(*context.commands);
    ui_paint_scroll_thumbs(context, node);
}

void editorBorder(PaintContext& context, const ViewNode& node, const Rect& c) {
    bool editing = ui_paint_is_editing(context, node);
    ui_paint_stroke_round_rect(context, c, 6, editing ? 2 : 1, ui_paint_colour(editing ? 18 : 23));
}

// Error lines, the line where a program stopped and breakpoints, under the line numbers and the
// text. Line numbers count from 1; one below 1 is line 1, one past the last line is not drawn.
void paintCodeMarks(PaintContext& context, const ViewNode& node, const svc::TextLayout& text, const Rect& c,
                    double g, double top) {
    const auto* p = node.as<EditorPayload>();
    const TextLayout* drawn = ui_pango_layout_of(text);
    if (!p || !drawn || drawn->lines.size() == 0) return;
    auto lineBox = [&](int64_t number) -> std::optional<std::pair<double, double>> {
        int64_t i = std::max<int64_t>(number, 1) - 1;
        if (i >= drawn->lines.size()) return std::nullopt;
        const TextLine& l = drawn->lines[i];
        return std::pair{top + l.top, l.bottom - l.top};
    };
    for (int64_t line : p->marks().errorLines)
        if (auto b = lineBox(line)) {
            ui_paint_fill_round_rect(context, {c.x + g, b->first, std::max(0.0, c.width - g), b->second}, 0,
                                     ui_paint_colour(30));
            ui_paint_fill_round_rect(context, {c.x, b->first, 3, b->second}, 0, ui_paint_colour(31));
        }
    if (p->marks().stoppedLine > 0)
        if (auto b = lineBox(p->marks().stoppedLine))
            ui_paint_fill_round_rect(context, {c.x, b->first, c.width, b->second}, 0, ui_paint_colour(32));
    for (int64_t line : p->marks().breakpoints)
        if (auto b = lineBox(line)) {
            double d = std::min(0.55 * b->second, 9.0);
            ui_paint_fill_round_rect(context, {c.x + 3, b->first + (b->second - d) / 2, d, d}, d / 2,
                                     ui_paint_colour(31));
        }
}

void paintCodeEditor(PaintContext& context, const ViewNode& node) {
    Rect c = ui_paint_content(node);
    double g = node.layout.extraWidth;
    double voff = verticalOffset(context.window, node.key), hoff = horizontalOffset(context.window, node.key);
    double ox = c.x + g + 12, oy = c.y + 10;
    ui_paint_fill_round_rect(context, c, 6, ui_paint_colour(22));
    ui_paint_push_round_rect_layer(*context.commands, 1, ui_paint_device_transform(context), c, 6);
    ui_paint_fill_round_rect(context, {c.x, c.y, std::min(g, c.width), c.height}, 0, ui_paint_colour(28));
    const svc::TextLayout& text = node.layout.text;
    if (text) {
        paintCodeMarks(context, node, text, c, g, oy - voff);
        if (node.layout.text2) ui_paint_text(context, node.layout.text2, c.x + 12, oy - voff, std::nullopt);
        ui_paint_push_round_rect_layer(*context.commands, 1, ui_paint_device_transform(context),
                                       {c.x + g, c.y, std::max(0.0, c.width - g), c.height}, 0);
        double firstLine = text.lineCount() > 0 ? text.lineHeight() : 16;
        paintCaretAndSelection(context, node, text, ox - hoff, oy - voff, 1, firstLine);
        ui_paint_text(context, text, ox - hoff, oy - voff, std::nullopt);
        ui_paint_ime_underline(context, node.style.colour, node, text, ox - hoff, oy - voff);
        ui_paint_pop_layer(*context.commands);
    }
    ui_paint_pop_layer(*context.commands);
    ui_paint_scroll_thumbs(context, node);
    editorBorder(context, node, c);
}

// Underlines and strike lines are drawn over the laid-out text, one bar per line of each run.
void paintRichDecorations(PaintContext& context, const ViewNode& node, const svc::TextLayout& text, double ox,
                          double oy) {
    std::optional<RichText> doc = ui_rich_document_of(node);
    if (!doc) return;
    for (const RichRun& r : doc->runs) {
        const RichStyle& s = r.style;
        if (!s.underline && !s.strikethrough) continue;
        double size = s.size.value_or(node.style.size);
        uint32_t colour = node.style.colour;
        if (s.color)
            if (std::optional<uint32_t> c = ui_rich_color_rgba(*s.color)) colour = *c;
        double thickness = std::max(1.0, size / 14);
        CaretGeometry g =
            ui_text_caret_geometry(text, static_cast<int64_t>(r.start), static_cast<int64_t>(r.end));
        for (const Rect& b : g.selection) {
            double y1 = b.y + b.height;
            if (s.underline)
                ui_paint_fill_round_rect(context, {ox + b.x, oy + y1 - 0.16 * size, b.width, thickness}, 0,
                                         colour);
            if (s.strikethrough)
                ui_paint_fill_round_rect(context, {ox + b.x, oy + y1 - 0.55 * size, b.width, thickness}, 0,
                                         colour);
        }
    }
}

void paintRichTextEditor(PaintContext& context, const ViewNode& node) {
    Rect c = ui_paint_content(node);
    ui_paint_fill_round_rect(context, c, 6, ui_paint_colour(22));
    if (const svc::TextLayout& text = node.layout.text) {
        double voff = verticalOffset(context.window, node.key);
        Rect clip{c.x + 2, c.y + 2, std::max(0.0, c.width - 4), std::max(0.0, c.height - 4)};
        ui_paint_push_round_rect_layer(*context.commands, 1, ui_paint_device_transform(context), clip, 4);
        double ox = c.x + 8, oy = c.y + 6 - voff;
        paintCaretAndSelection(context, node, text, ox, oy, 2, 1.2 * node.style.size);
        ui_paint_text(context, text, ox, oy, std::nullopt);
        ui_paint_ime_underline(context, node.style.colour, node, text, ox, oy);
        paintRichDecorations(context, node, text, ox, oy);
        ui_paint_pop_layer(*context.commands);
        ui_paint_scroll_thumbs(context, node);
    }
    editorBorder(context, node, c);
}

void paintVideo(PaintContext& context, const ViewNode& node) {
    Rect c = ui_paint_content(node);
    ui_paint_fill_round_rect(context, c, 0, kBlack);
    // The player's latest decoded frame, fitted into C and centred.
    if (const VideoPlayerEntry* e = ui_video_entry(node.key); e && e->frame && *e->frame && (*e->frame)->surface) {
        const ImageRef& image = *e->frame;
        double k = std::min(c.width / std::max(1.0, image->width), c.height / std::max(1.0, image->height));
        Affine2D place = affineThen(
            Affine2D::scale(k, k),
            Affine2D::translation(c.x + (c.width - image->width * k) / 2, c.y + (c.height - image->height * k) / 2));
        CanvasCommand::DrawImage draw;
        draw.image = image;
        draw.transform = affineThen(place, ui_paint_device_transform(context));
        draw.opacity = 1;
        context.commands->push(CanvasCommand{std::move(draw)});
    }
    // The player's state comes from the window's video map; without one the video is paused at 0.
    double position = 0, duration = 0;
    bool playing = false;
    if (context.window && context.window->maps) {
        auto it = context.window->maps->videos.find(node.key);
        if (it != context.window->maps->videos.end()) {
            position = it->second.position;
            duration = std::isfinite(it->second.duration) ? std::max(0.0, it->second.duration) : 0;
            playing = it->second.playing;
        }
    }
    // While it plays the controls show only under the pointer; paused, they stay.
    const PaintWindowState* w = context.window;
    bool pointerOver = w && w->pointerInside && w->pointerX >= c.x && w->pointerX < c.x + c.width &&
                       w->pointerY >= c.y && w->pointerY < c.y + c.height;
    if (playing && !pointerOver) return;
    double m = std::min(c.height, 34.0);
    Rect b{c.x, c.y + c.height - m, c.width, m};
    VideoGeometry g = ui_video_geometry(node);
    const Rect &p = g.play, &t = g.seek;
    const svc::TextLayout& label = node.layout.text;
    ui_paint_fill_round_rect(context, b, 0, kVideoBar);
    if (playing) {
        double y = p.y + (p.height - 12) / 2;
        ui_paint_fill_round_rect(context, {p.x + p.width / 2 - 5, y, 4, 12}, 1, kWhite);
        ui_paint_fill_round_rect(context, {p.x + p.width / 2 + 1, y, 4, 12}, 1, kWhite);
    } else {
        ui_paint_icon(context, "play", {p.x + 4, p.y + 4, p.width - 8, p.height - 8}, kWhite);
    }
    ui_paint_fill_round_rect(context, t, 2, kVideoTrack);
    double f = duration > 0 ? std::clamp(position / duration, 0.0, 1.0) : 0;
    ui_paint_fill_round_rect(context, {t.x, t.y, t.width * f, t.height}, 2, kWhite);
    ui_paint_fill_round_rect(context, {t.x + t.width * f - 5, t.y + t.height / 2 - 5, 10, 10}, 5, kWhite);
    if (label)
        ui_paint_text(context, label, b.x + b.width - label.width() - 10,
                      b.y + (b.height - label.height()) / 2, std::nullopt);
}

} // namespace

VideoGeometry ui_video_geometry(const ViewNode& node) {
    Rect c = ui_paint_content(node);
    double m = std::min(c.height, 34.0);
    Rect b{c.x, c.y + c.height - m, c.width, m};
    const svc::TextLayout& label = node.layout.text;
    double lw = label ? label.width() : 60;
    return VideoGeometry{
        c, Rect{b.x + 6, b.y + (m - 24) / 2, 24, 24},
        Rect{b.x + 40, b.y + m / 2 - 2, std::max(0.0, b.x + b.width - lw - 20 - (b.x + 40)), 4}};
}

ScrollBars ui_scroll_bars(const ViewNode& node, const PaintWindowState* state) {
    ScrollBars out;
    Rect c = ui_paint_content(node);
    double voff = verticalOffset(state, node.key), hoff = horizontalOffset(state, node.key);
    switch (node.kind) {
    case ViewKind::TextField: {
        const auto* p = node.as<FieldPayload>();
        if (p && p->lines >= 2) out.vertical = verticalBar(c, node.layout.extraHeight, c.height - 6, voff);
        break;
    }
    case ViewKind::RichTextEditor:
        out.vertical = verticalBar(c, node.layout.extraHeight, c.height - 6, voff);
        break;
    case ViewKind::CodeEditor: {
        double g = node.layout.extraWidth;
        double v = std::max(0.0, c.width - g);
        double content = node.layout.text ? node.layout.text.width() + 24 : 24;
        out.horizontal = horizontalBar(c, v, content, v - 6, hoff, c.x + g + 3);
        double t = out.horizontal.present ? c.height - 6 - 9 : c.height - 6;
        out.vertical = verticalBar(c, node.layout.extraHeight, t, voff);
        break;
    }
    case ViewKind::Scroll: {
        const WindowMaps* maps = state ? state->maps : nullptr;
        auto [oy, ox] = ui_scroll_offset(node, c.width, c.height, maps);
        const auto* p = node.as<ScrollPayload>();
        uint8_t axis = p ? p->axis : 0;
        double ch = node.layout.extraHeight, cw = node.layout.extraWidth;
        if (axis != 1) out.vertical = verticalBar(c, ch, c.height - 6, oy);
        if (axis != 0) out.horizontal = horizontalBar(c, c.width, cw, c.width - 6, ox, c.x + 3);
        if (axis == 2 && out.vertical.present && out.horizontal.present) {
            out.vertical = verticalBar(c, ch, c.height - 15, oy);
            out.horizontal = horizontalBar(c, c.width, cw, c.width - 15, ox, c.x + 3);
        }
        break;
    }
    default:
        break;
    }
    return out;
}

void ui_paint_scroll_thumbs(PaintContext& context, const ViewNode& node) {
    ScrollBars bars = ui_scroll_bars(node, context.window);
    for (const ScrollBar* b : {&bars.vertical, &bars.horizontal})
        if (b->present) ui_paint_fill_round_rect(context, b->thumb, 3, ui_paint_colour(34));
}

CaretGeometry ui_text_caret_geometry(const TextLayout& layout, int64_t anchor, int64_t caret) {
    CaretGeometry g;
    if (const TextLine* line = lineOf(layout, caret)) {
        double x = xAt(*line, caret);
        if (line->top < line->bottom) g.caret = Rect{x, line->top, 1.5, line->bottom - line->top};
    }
    int64_t lo = std::max<int64_t>(std::min(anchor, caret), 0), hi = std::max(anchor, caret);
    if (lo >= hi) return g;
    for (const TextRangeRect& r : ui_text_range_rects(layout, static_cast<uint64_t>(lo), static_cast<uint64_t>(hi)))
        g.selection.push_back({r.x0, r.top, r.x1 - r.x0, r.bottom - r.top});
    return g;
}

CaretGeometry ui_text_caret_geometry(const svc::TextLayout& layout, int64_t anchor, int64_t caret) {
    const TextLayout* drawn = ui_pango_layout_of(layout);
    if (!drawn) return {};
    return ui_text_caret_geometry(*drawn, anchor, caret);
}

void ui_paint_editor(PaintContext& context, const ViewNode& node) {
    if (!context.commands) return;
    switch (node.kind) {
    case ViewKind::Scroll:
        paintScroll(context, node);
        break;
    case ViewKind::CodeEditor:
        paintCodeEditor(context, node);
        break;
    case ViewKind::RichTextEditor:
        paintRichTextEditor(context, node);
        break;
    case ViewKind::VideoPlayer:
        paintVideo(context, node);
        break;
    default:
        break;
    }
}

} // namespace ui
