// The gestures of a held left button: a view's drag handler, a slider's value, a table column's
// width, a split's divider and a scroll bar's offset; dragging a payload from one view to another
// inside the window; and a file dropped on the window from outside. Results are stored where the
// next frame reads them (bindings and the window's maps).
#include "ui/input/input_keys.hpp"
#include "ui/input/input_pointer.hpp"

#include "ui/input/events.hpp"
#include "ui/view/layout.hpp"
#include "ui/paint/paint.hpp"
#include "ui/view/tree.hpp"

#include <cmath>

namespace ui {

namespace {

double splitExtent(const ViewNode& split) {
    const auto* p = split.as<SplitPayload>();
    bool horizontal = !p || p->horizontal;
    const Rect& f = split.layout.frame;
    double inner = horizontal ? f.width - split.padding.left - split.padding.right
                              : f.height - split.padding.top - split.padding.bottom;
    return std::max(inner, 0.0);
}

void writeSplit(AppHost& host, const ViewNode& split, double position) {
    const auto* p = split.as<SplitPayload>();
    if (auto* bound = p ? static_cast<double*>(p->position.address()) : nullptr)
        *bound = position;
    else
        host.view.window.maps.splitPositions[split.key] = position;
}

bool scrollsWithBars(const ViewNode& n) {
    if (n.kind == ViewKind::Scroll || n.kind == ViewKind::CodeEditor || n.kind == ViewKind::RichTextEditor)
        return true;
    const auto* f = n.as<FieldPayload>();
    return n.kind == ViewKind::TextField && f && f->lines >= 2;
}

// The deepest view with a scroll bar showing under the point.
const ViewNode* scrollViewAt(const ViewNode& n, double x, double y, const PaintWindowState& state) {
    if (n.hidden) return nullptr;
    bool inside = ui_point_in(n.layout.frame, x, y);
    if (!inside && (n.clipsContent || n.kind == ViewKind::Scroll)) return nullptr;
    auto [first, end] = ui_shown_children(n);
    for (size_t i = end; i-- > first;)
        if (const ViewNode* found = scrollViewAt(n.children[i], x, y, state)) return found;
    if (!inside || !scrollsWithBars(n)) return nullptr;
    ScrollBars bars = ui_scroll_bars(n, &state);
    return bars.vertical.present || bars.horizontal.present ? &n : nullptr;
}

PaintWindowState barState(AppHost& host) {
    PaintWindowState state;
    state.maps = &host.view.window.maps;
    state.width = host.view.window.clientWidth;
    state.height = host.view.window.clientHeight;
    return state;
}

bool* targetedFlag(const ViewNode* n) {
    if (!n || !n->extras || !n->extras->dropTarget) return nullptr;
    return static_cast<bool*>(n->extras->dropTarget->binding.address());
}

void setTargeted(AppHost& host, uint64_t key, bool value) {
    if (bool* flag = targetedFlag(ui_active_find(host, key))) *flag = value;
}

} // namespace

void ui_drag_deliver(AppHost& host, uint64_t view, double dx, double dy) {
    if (const ViewNode* root = ui_active_root(host)) ui_send_drag(*root, view, dx, dy);
    host.needsRebuild = true;
}

void ui_slider_set_from_x(AppHost& host, uint64_t slider, double x) {
    const ViewNode* n = ui_active_find(host, slider);
    const auto* p = n && n->kind == ViewKind::Slider ? n->as<SliderPayload>() : nullptr;
    if (!p) return;
    double left = n->layout.frame.x + n->padding.left;
    double width = std::max(n->layout.frame.width - n->padding.left - n->padding.right, 0.0);
    // The first and last 9 pixels of the track reach the ends of the range.
    double f = std::clamp((x - left - 9) / std::max(width - 18, 1.0), 0.0, 1.0);
    double lo = p->minimum, hi = p->maximum;
    double v = lo + (hi - lo) * f;
    if (p->step > 0) v = std::round((v - lo) / p->step) * p->step + lo;
    v = std::max(lo, std::min(v, hi));
    double rounded = std::round(v * 1e9) / 1e9;
    if (std::isfinite(rounded)) v = rounded;
    if (auto* bound = static_cast<double*>(p->binding.address())) {
        double old = *bound;
        *bound = v;
        if ((old != v || std::isnan(old) || std::isnan(v)) && p->second) {
            Closure change = p->second;
            change.call<void>();
        }
    }
    host.needsRebuild = true;
}

std::optional<double> ui_split_current(AppHost& host, uint64_t split) {
    const ViewNode* n = ui_active_find(host, split);
    if (!n || n->kind != ViewKind::Split) return std::nullopt;
    return ui_split_position(*n, splitExtent(*n), &host.view.window.maps);
}

void ui_split_set(AppHost& host, uint64_t split, double position) {
    const ViewNode* n = ui_active_find(host, split);
    if (!n || n->kind != ViewKind::Split) return;
    writeSplit(host, *n, position);
    double clamped = ui_split_position(*n, splitExtent(*n), &host.view.window.maps);
    writeSplit(host, *n, std::round(clamped));
    host.needsRebuild = true;
}

void ui_column_width_store(AppHost& host, uint64_t table, int64_t columnCount, int64_t column, double width) {
    std::vector<std::optional<double>>& widths = host.view.window.maps.columnWidths[table];
    if (columnCount > 0 && widths.size() < static_cast<size_t>(columnCount))
        widths.resize(static_cast<size_t>(columnCount));
    if (column >= 0 && static_cast<size_t>(column) < widths.size())
        widths[static_cast<size_t>(column)] = width;
}

ScrollbarHit ui_scrollbar_hit(AppHost& host, double x, double y) {
    const ViewNode* layer = ui_layer_at(host, x, y);
    if (!layer) return {};
    PaintWindowState state = barState(host);
    const ViewNode* view = scrollViewAt(*layer, x, y, state);
    if (!view) return {};
    ScrollBars bars = ui_scroll_bars(*view, &state);
    const ScrollBar& v = bars.vertical;
    if (v.present && ui_point_in(ui_rect_inset(v.track, -3), x, y)) {
        double grab = ui_point_in(ui_rect_inset(v.thumb, -3), x, y) ? y - v.thumb.y : v.thumb.height / 2;
        return ScrollbarHit{view->key, 1, grab};
    }
    const ScrollBar& h = bars.horizontal;
    if (h.present && ui_point_in(ui_rect_inset(h.track, -3), x, y)) {
        double grab = ui_point_in(ui_rect_inset(h.thumb, -3), x, y) ? x - h.thumb.x : h.thumb.width / 2;
        return ScrollbarHit{view->key, 0, grab};
    }
    return {};
}

void ui_scrollbar_drag(AppHost& host, uint64_t scroll, uint8_t axis, double grab, double x, double y) {
    const ViewNode* n = ui_active_find(host, scroll);
    if (!n || axis > 1) return;
    PaintWindowState state = barState(host);
    ScrollBars bars = ui_scroll_bars(*n, &state);
    const ScrollBar& bar = axis == 1 ? bars.vertical : bars.horizontal;
    if (!bar.present) return;
    double trackLength = axis == 1 ? bar.track.height : bar.track.width;
    double thumbLength = axis == 1 ? bar.thumb.height : bar.thumb.width;
    double start = axis == 1 ? bar.track.y : bar.track.x;
    double pointer = axis == 1 ? y : x;
    double usable = trackLength - thumbLength;
    double offset = usable <= 0 ? 0 : std::clamp((pointer - grab - start) / usable, 0.0, 1.0) * bar.range;
    WindowMaps& maps = host.view.window.maps;
    (axis == 1 ? maps.verticalScroll : maps.horizontalScroll)[scroll] = offset;
    host.needsRebuild = true;
}

bool ui_scrollbar_drag_from(AppHost& host, double x, double y, double toX, double toY) {
    ScrollbarHit bar = ui_scrollbar_hit(host, x, y);
    if (bar.axis == 2) return false;
    ui_scrollbar_drag(host, bar.key, bar.axis, bar.grab, x, y);
    ui_rebuild(host);
    ui_scrollbar_drag(host, bar.key, bar.axis, bar.grab, toX, toY);
    return true;
}

// ---- drag and drop inside the window ----

void ui_dnd_begin(AppHost& host, uint64_t source, double x, double y) {
    const ViewNode* n = ui_active_find(host, source);
    if (!n || !n->extras || !n->extras->dragText) return;
    PointerState& p = host.view.pointer;
    DndState& d = p.dnd;
    d.phase = 0;
    d.target = 0;
    d.payload = rt::Str(n->extras->dragText->view());
    d.source = source;
    d.x = x;
    d.y = y;
    d.grabX = x - n->layout.frame.x;
    d.grabY = y - n->layout.frame.y;
    p.pressTarget = false;
    ui_text_focus_clear(host);
    ui_tooltip_hide(host);
    ui_dnd_over(host, x, y);
}

void ui_dnd_over(AppHost& host, double x, double y) {
    DndState& d = host.view.pointer.dnd;
    if (d.phase == 2) return;
    std::optional<uint64_t> target = ui_drag_source_at(host, x, y, 1);
    d.x = x;
    d.y = y;
    std::optional<uint64_t> previous = d.phase == 1 ? std::optional<uint64_t>(d.target) : std::nullopt;
    if (previous && previous != target) setTargeted(host, *previous, false);
    if (target && target != previous) setTargeted(host, *target, true);
    d.phase = target ? 1 : 0;
    d.target = target.value_or(0);
    host.needsRebuild = true;
}

void ui_dnd_end(AppHost& host, std::optional<ScriptPoint> drop) {
    DndState& state = host.view.pointer.dnd;
    if (state.phase == 2) return;
    if (drop) ui_dnd_over(host, drop->x, drop->y);
    DndState d = std::move(state);
    state = DndState();
    host.needsRebuild = true;
    if (d.phase != 1) return;
    const ViewNode* target = ui_active_find(host, d.target);
    if (!target) return;
    if (bool* flag = targetedFlag(target)) *flag = false;
    if (!drop || !target->extras || !target->extras->dropTarget || !target->extras->dropTarget->drop) return;
    Closure handler = target->extras->dropTarget->drop;
    double lx = drop->x - (target->layout.frame.x + target->padding.left);
    double ly = drop->y - (target->layout.frame.y + target->padding.top);
    handler.call<void>(rt::Str(d.payload.view()).release(), lx, ly);
}

bool ui_file_dropped(AppHost& host, std::string_view path) {
    const ViewNode* root = ui_active_root(host);
    if (!root || !ui_send_drop(*root, path)) return false;
    host.needsRebuild = true;
    return true;
}

} // namespace ui
