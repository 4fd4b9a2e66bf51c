// Mouse buttons, moves and hover of the active window: which behaviour takes a press (host menus,
// a view's own pointer handler with capture and click counting, scroll bars, gestures, text, or
// the click action on release), what a move drives while a button is held, and the hover state:
// the pointer view under the cursor, the cursor's shape, the help-text tooltip and the record that
// tells the next frame what the pointer is over.
#include "ui/input/input_pointer.hpp"
#include "ui/host/host_menus.hpp"

#include "ui/input/events.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/menu.hpp"
#include "ui/view/tree.hpp"

#include <cmath>

namespace ui {

namespace {

PointerModifiers pointerModifiers(uint32_t modifiers) {
    return PointerModifiers{(modifiers & 0xFF) != 0, ((modifiers >> 8) & 0xFF) != 0,
                            ((modifiers >> 16) & 0xFF) != 0};
}

bool shiftOf(uint32_t modifiers) {
    return (modifiers & 0xFF) != 0;
}
bool commandOf(uint32_t modifiers) {
    return ((modifiers >> 16) & 0xFF) != 0;
}

void requestRedraw(NativeWindow* window) {
    const ShellOps* shell = ui_shell();
    if (shell && shell->requestRedraw && window) shell->requestRedraw(window);
}

void redrawAll(AppHost& host) {
    requestRedraw(host.native.window);
    for (NativePart& n : host.natives)
        requestRedraw(n.window);
}

// Counts a press: a repeat when the last counted press was at most 0.4 s ago and less than 4
// pixels away on both axes.
uint32_t countClick(PointerState& p, double x, double y) {
    double now = ui_app_time();
    bool repeat = p.clicks.time && now - *p.clicks.time <= 0.399999999 && std::fabs(x - p.clicks.x) < 4 &&
                  std::fabs(y - p.clicks.y) < 4;
    p.clicks.count = repeat ? p.clicks.count + 1 : 1;
    p.clicks.time = now;
    p.clicks.x = x;
    p.clicks.y = y;
    return p.clicks.count;
}

void setCursor(AppHost& host, uint8_t shape) {
    PointerState& p = host.view.pointer;
    if (p.cursor == shape) return;
    p.cursor = shape;
    const ShellOps* shell = ui_shell();
    if (shell && shell->setCursor && host.native.window) shell->setCursor(host.native.window, shape);
}

// A view with a drag handler shows which way it drags: a tall, thin one resizes columns, a wide,
// flat one rows; anything else grabs.
std::optional<uint8_t> cursorForDragView(AppHost& host, const HitResult& hit) {
    if (hit.kind != HitKind::DragHandler) return std::nullopt;
    const ViewNode* n = ui_active_find(host, hit.key);
    if (!n) return std::nullopt;
    const Rect& f = n->layout.frame;
    if (f.height >= 2 * f.width) return kPointerResizeLeftRight;
    if (f.width >= 2 * f.height) return kPointerResizeUpDown;
    return kPointerOpenHand;
}

void updateCursor(AppHost& host, double x, double y) {
    HitResult hit = ui_hit_test(host, x, y);
    uint8_t shape = kNoPointer;
    if (hit.kind == HitKind::ColumnEdge) {
        shape = kPointerResizeLeftRight;
    } else if (hit.kind == HitKind::Divider) {
        const ViewNode* n = ui_active_find(host, hit.key);
        const auto* p = n ? n->as<SplitPayload>() : nullptr;
        shape = p && !p->horizontal ? kPointerResizeUpDown : kPointerResizeLeftRight;
    } else {
        shape = ui_pointer_shape_at(kNoPointer, ui_active_root(host), x, y);
        if (shape == kNoPointer) shape = cursorForDragView(host, hit).value_or(kPointerArrow);
    }
    setCursor(host, shape);
}

// Records what the pointer is over; true when the record changed.
bool recordHover(AppHost& host, const HitResult& hit, std::optional<uint64_t> hover) {
    HoverRecord& r = host.view.pointer.hover;
    HoverRecord next{hit.hit(), hit.hit() ? hit.key : 0, hover.has_value(), hover.value_or(0)};
    bool changed = next.hit != r.hit || next.hitKey != r.hitKey || next.hoverFound != r.hoverFound ||
                   next.hoverKey != r.hoverKey;
    r = next;
    svc::ui_set_highlight_key(hover.value_or(0));
    return changed;
}

bool anchoredToFocus(AppHost& host, const ViewNode& popover) {
    const auto* p = popover.as<PopoverPayload>();
    return p && host.view.textFocus.focused && p->anchor == host.view.textFocus.key;
}

} // namespace

// ---- shared helpers ----

const ViewNode* ui_active_root(AppHost& host) {
    return host.view.hasTree ? &host.view.window.tree.root : nullptr;
}

const ViewNode* ui_active_find(AppHost& host, uint64_t key) {
    const ViewNode* root = ui_active_root(host);
    return root ? ui_find_node(*root, key) : nullptr;
}

bool ui_close_popover(AppHost& host, bool focusToo) {
    std::vector<ViewNode*> popovers = ui_popover_list(host);
    if (popovers.empty()) return false;
    ViewNode& innermost = *popovers.back();
    if (focusToo && anchoredToFocus(host, innermost)) ui_text_focus_clear(host);
    if (const auto* p = innermost.as<PopoverPayload>())
        if (auto* shown = static_cast<bool*>(p->shown.address())) *shown = false;
    host.needsRebuild = true;
    return true;
}

// ---- pointer views ----

void ui_pointer_deliver(AppHost& host, uint64_t view, uint32_t phase, double x, double y, double dx,
                        double dy, uint32_t button, uint64_t clicks, uint32_t modifiers) {
    const ViewNode* root = ui_active_root(host);
    const ViewNode* n = root ? ui_find_node(*root, view) : nullptr;
    if (!n || !n->handler(kOnPointer)) return;
    if (phase == kPointerPress) {
        ui_text_focus_clear(host);
        host.view.keyOwner = ui_key_target_at(*root, x, y);
    }
    PointerEvent event;
    event.phase = static_cast<int32_t>(phase);
    event.button = static_cast<int32_t>(button);
    event.clickCount = static_cast<int64_t>(clicks);
    event.x = x - (n->layout.frame.x + n->padding.left);
    event.y = y - (n->layout.frame.y + n->padding.top);
    event.amountX = dx;
    event.amountY = dy;
    event.modifiers = pointerModifiers(modifiers);
    event.windowX = x;
    event.windowY = y;
    // A copy keeps the closure alive should the handler replace the tree.
    Closure handler = *n->handler(kOnPointer);
    handler.call<void>(&event);
    host.needsRebuild = true;
}

bool ui_pointer_hover(AppHost& host, double x, double y, double dx, double dy, uint32_t modifiers) {
    std::optional<uint64_t>& hovered = host.view.hoveredPointerView;
    HitResult hit = ui_hit_test(host, x, y);
    bool onPointerView = hit.kind == HitKind::PointerView;
    if (hovered && !(onPointerView && hit.key == *hovered))
        ui_pointer_deliver(host, *hovered, kPointerLeave, x, y, 0, 0, 0, 0, modifiers);
    if (onPointerView) {
        ui_pointer_deliver(host, hit.key, kPointerHover, x, y, dx, dy, 0, 0, modifiers);
        hovered = hit.key;
        return true;
    }
    bool had = hovered.has_value();
    hovered.reset();
    return had;
}

void ui_pointer_leave(AppHost& host, uint32_t modifiers) {
    std::optional<uint64_t>& hovered = host.view.hoveredPointerView;
    if (!hovered) return;
    PointerState& p = host.view.pointer;
    uint64_t key = *hovered;
    hovered.reset();
    ui_pointer_deliver(host, key, kPointerLeave, p.inside ? p.insideX : 0, p.inside ? p.insideY : 0, 0, 0, 0,
                       0, modifiers);
}

// ---- tooltip ----

void ui_tooltip_track(AppHost& host, double x, double y) {
    TooltipState& t = host.view.tooltip;
    const ViewNode* layer = ui_layer_at(host, x, y);
    std::optional<Tooltip> help = layer ? ui_tooltip_at(*layer, x, y) : std::nullopt;
    bool changed = false;
    if (!help) {
        if (t.phase != 2) {
            t.phase = 2;
            t.key = 0;
            t.since = 0;
            changed = true;
        }
    } else if (t.phase == 2 || t.key != help->key) {
        t.key = help->key;
        t.since = ui_app_time();
        t.phase = 0;
        changed = true;
    }
    if (changed) {
        t.shown.reset();
        t.text = rt::Str();
    }
}

bool ui_tooltip_hide(AppHost& host) {
    TooltipState& t = host.view.tooltip;
    bool wasShown = t.shown.has_value();
    if (t.phase != 2) t.phase = 1;
    t.shown.reset();
    t.text = rt::Str();
    return wasShown;
}

bool ui_tooltip_update(AppHost& host) {
    TooltipState& t = host.view.tooltip;
    if (t.phase != 0) return false;
    double now = ui_app_time();
    if (now < t.since + 0.6) return false;
    const ViewNode* n = ui_active_find(host, t.key);
    if (!n || !n->extras || !n->extras->helpText) {
        t.phase = 2;
        return false;
    }
    rt::Str text = *n->extras->helpText;
    ViewTextStyle style;
    style.size = 12;
    style.weight = 400;
    style.colour = svc::ui_is_dark() ? 0xFFF7F5F5u : 0xFF1F1D1Du;
    const svc::TextService& service =
        host.view.window.text ? *host.view.window.text : svc::simpleTextService();
    TextResult laid = ui_layout_text(service, text.view(), style, true, 280);
    const HostWindow& w = host.view.window;
    const PointerState& p = host.view.pointer;
    ShownTooltip shown;
    shown.text = text;
    shown.layout = laid.layout;
    shown.width = laid.layout.width() + 16;
    shown.height = laid.layout.height() + 10;
    double start = p.inside ? 12 + p.x : 12;
    double limit = w.clientWidth - shown.width - 4;
    shown.x = std::isnan(limit) ? start : std::min(start, limit);
    shown.x = std::max(shown.x, 4.0);
    double pointerY = p.inside ? p.y : 0;
    double below = 20 + pointerY;
    shown.y = w.clientHeight - 4 < shown.height + below ? std::max(pointerY - shown.height - 8, 4.0) : below;
    t.text = text;
    t.shown = std::move(shown);
    t.phase = 1;
    return true;
}

// ---- moves ----

bool ui_menu_takes_pointer(AppHost& host, double x, double y) {
    const ScriptInput& in = ui_script_input();
    if (!in.menuOpen || !in.menuOpen(host)) return false;
    if (in.menuHover) in.menuHover(host, x, y);
    return true;
}

void ui_pointer_track(AppHost& host, double x, double y) {
    PointerState& p = host.view.pointer;
    p.x = x;
    p.y = y;
    p.inside = true;
    p.insideX = x;
    p.insideY = y;
    (void)ui_menu_takes_pointer(host, x, y);
    ui_tooltip_track(host, x, y);
    recordHover(host, ui_hit_test(host, x, y), ui_hover_target_at(host, x, y));
}

PointerEnding ui_pointer_moved(AppHost& host, double x, double y) {
    PointerState& p = host.view.pointer;
    double previousX = p.x, previousY = p.y;
    p.x = x;
    p.y = y;
    if (p.pressTrack.tracked && p.pressTrack.state == 1 &&
        std::hypot(x - p.pressTrack.x, y - p.pressTrack.y) > kLongPressSlop)
        p.pressTrack.state = 2;
    if (ui_menu_takes_pointer(host, x, y)) {
        p.inside = true;
        p.insideX = x;
        p.insideY = y;
        return {true, false};
    }
    ActiveDrag& d = p.drag;
    if (d.scrollbarAxis != 2) {
        ui_scrollbar_drag(host, d.scrollbarKey, d.scrollbarAxis, d.scrollbarGrab, x, y);
        return {true, false};
    }
    if (d.slider) {
        ui_slider_set_from_x(host, d.sliderKey, x);
        return {true, false};
    }
    if (d.split) {
        const ViewNode* n = ui_active_find(host, d.splitKey);
        const auto* sp = n ? n->as<SplitPayload>() : nullptr;
        double coordinate = sp && !sp->horizontal ? y : x;
        ui_split_set(host, d.splitKey, d.splitStartPosition + (coordinate - d.splitStart));
        return {true, false};
    }
    if (d.column) {
        double width = std::max(d.columnStartWidth + x - d.columnStartX, 24.0);
        const ViewNode* table = ui_active_find(host, d.columnTable);
        const auto* tp = table ? table->as<TablePayload>() : nullptr;
        int64_t count = tp && tp->model ? static_cast<int64_t>(tp->model->columns.size()) : 0;
        ui_column_width_store(host, d.columnTable, count, d.columnIndex, width);
        host.needsRebuild = true;
        return {true, false};
    }
    if (d.pendingSource && p.dnd.phase == 2) {
        if (std::hypot(x - d.pressX, y - d.pressY) > 4) {
            d.pendingSource = false;
            const ViewNode* source = ui_active_find(host, d.pendingSourceKey);
            if (source && source->extras && source->extras->dragPath && host.native.window) {
                // Dragging a file out to other programs needs the desktop's drag loop, which this
                // shell does not offer; the gesture ends without effect.
                p.pressTarget = false;
            } else {
                ui_dnd_begin(host, d.pendingSourceKey, d.pressX, d.pressY);
            }
        }
    }
    if (p.dnd.phase != 2) {
        ui_dnd_over(host, x, y);
        return {true, false};
    }
    double dx = x - previousX, dy = y - previousY;
    bool redraw = false;
    if (p.capture.held) {
        ui_pointer_deliver(host, p.capture.key, kPointerDrag, x, y, dx, dy, p.capture.button, 0, p.modifiers);
        redraw = true;
    } else if (d.dragHandler) {
        ui_drag_deliver(host, d.dragHandlerKey, dx, dy);
        redraw = true;
    } else {
        if (!d.textSelection && ui_pointer_hover(host, x, y, dx, dy, p.modifiers)) redraw = true;
        updateCursor(host, x, y);
    }
    if (d.textSelection) {
        ui_text_drag(host, x, y);
        redraw = true;
    }
    HitResult hit = ui_hit_test(host, x, y);
    std::optional<uint64_t> hover = ui_hover_target_at(host, x, y);
    p.inside = true;
    p.insideX = x;
    p.insideY = y;
    bool hadTooltip = host.view.tooltip.shown.has_value();
    ui_tooltip_track(host, x, y);
    if (hadTooltip && !host.view.tooltip.shown) redraw = true;
    const HoverRecord& last = host.view.pointer.hover;
    bool sameHover = last.hoverFound == hover.has_value() && (!hover || last.hoverKey == *hover);
    bool nearMenuBar = host.hasMenuBar && !host.menuBarNative && host.view.key == 0 && y < 26;
    if (!hit.hit() && !last.hit && sameHover && !nearMenuBar) return {redraw, true};
    recordHover(host, hit, hover);
    return {true, true};
}

// ---- buttons ----

namespace {

PointerEnding press(AppHost& host, uint32_t button) {
    PointerState& p = host.view.pointer;
    double x = p.x, y = p.y;
    const ScriptInput& in = ui_script_input();
    if (button <= 1 && in.pressOverlays && in.pressOverlays(host, x, y, button == 1)) {
        p.swallowRelease = true;
        ui_frame_step(host);
        redrawAll(host);
        return {false, false};
    }
    // The completion list lies over the editor: a press on it is the list's, not a view's below it.
    bool onCompletion = in.completionContains && in.completionContains(host, x, y);
    if (!p.capture.held && !onCompletion) {
        if (std::optional<uint64_t> view = ui_pointer_target_at(host, x, y)) {
            uint32_t clicks = countClick(p, x, y);
            ui_text_focus_clear(host);
            host.view.controlFocus.reset();
            // A pointer view inside the popover keeps it open; one outside it dismisses it.
            const ViewNode* layer = ui_layer_at(host, x, y);
            if (layer && layer->kind != ViewKind::Popover && !ui_popover_list(host).empty())
                ui_close_popover(host, false);
            ui_pointer_deliver(host, *view, kPointerPress, x, y, 0, 0, button, clicks, p.modifiers);
            p.capture = PointerCapture{true, *view, button};
            return {true, true};
        }
    }
    if (button != 0) return {};
    if (onCompletion && in.completionPress && in.completionPress(host, x, y)) return {true, true};
    ScrollbarHit bar = ui_scrollbar_hit(host, x, y);
    if (bar.axis != 2) {
        p.drag.scrollbarKey = bar.key;
        p.drag.scrollbarAxis = bar.axis;
        p.drag.scrollbarGrab = bar.grab;
        ui_scrollbar_drag(host, bar.key, bar.axis, bar.grab, x, y);
        return {true, true};
    }
    HitResult hit = ui_hit_test(host, x, y);
    ActiveDrag& d = p.drag;
    switch (hit.kind) {
    case HitKind::TextArea: {
        uint32_t clicks = countClick(p, x, y);
        ui_text_press(host, hit.key, x, y, shiftOf(p.modifiers), static_cast<int>(clicks));
        d.textSelection = true;
        return {true, true};
    }
    case HitKind::DragHandler:
        d.dragHandler = true;
        d.dragHandlerKey = hit.key;
        p.pressTarget = true;
        p.pressKey = hit.key;
        return {true, true};
    case HitKind::Slider:
        d.slider = true;
        d.sliderKey = hit.key;
        host.view.controlFocus = hit.key;
        ui_slider_set_from_x(host, hit.key, x);
        p.pressTarget = true;
        p.pressKey = hit.key;
        return {true, true};
    case HitKind::ColumnEdge: {
        const ViewNode* table = ui_active_find(host, hit.key);
        double width = 100;
        if (table && hit.index >= 0 && static_cast<size_t>(hit.index) < table->layout.header.size())
            width = table->layout.header[static_cast<size_t>(hit.index)].rect.width;
        d.column = true;
        d.columnTable = hit.key;
        d.columnIndex = hit.index;
        d.columnStartX = x;
        d.columnStartWidth = width;
        break;
    }
    case HitKind::Divider:
        if (std::optional<double> position = ui_split_current(host, hit.key)) {
            const auto* sp = ui_active_find(host, hit.key)->as<SplitPayload>();
            d.split = true;
            d.splitKey = hit.key;
            d.splitStart = sp && !sp->horizontal ? y : x;
            d.splitStartPosition = *position;
        }
        break;
    case HitKind::Nothing:
        ui_close_popover(host, true);
        host.view.controlFocus.reset();
        break;
    default:
        break;
    }
    if (std::optional<uint64_t> source = ui_drag_source_at(host, x, y, 0)) {
        d.pendingSource = true;
        d.pendingSourceKey = *source;
        d.pressX = x;
        d.pressY = y;
    }
    p.pressTarget = hit.hit();
    p.pressKey = hit.key;
    return {true, true};
}

PointerEnding release(AppHost& host, uint32_t button) {
    PointerState& p = host.view.pointer;
    if (p.swallowRelease) {
        p.swallowRelease = false;
        return {false, false};
    }
    if (button > 2) return {};
    double x = p.x, y = p.y;
    if (p.capture.held) {
        if (button == p.capture.button) {
            uint64_t key = p.capture.key;
            p.capture = PointerCapture();
            ui_pointer_deliver(host, key, kPointerRelease, x, y, 0, 0, button,
                               p.clicks.count ? p.clicks.count : 1, p.modifiers);
        }
        return {true, true};
    }
    if (button != 0) return {};
    ActiveDrag& d = p.drag;
    if (d.scrollbarAxis != 2) {
        d.scrollbarAxis = 2;
        return {true, true};
    }
    if (p.dnd.phase != 2) {
        d.pendingSource = false;
        ui_dnd_end(host, ScriptPoint{x, y});
        return {true, true};
    }
    d = ActiveDrag();
    p.releaseShift = shiftOf(p.modifiers);
    p.releaseCommand = commandOf(p.modifiers);
    bool had = p.pressTarget;
    uint64_t pressed = p.pressKey;
    p.pressTarget = false;
    p.pressKey = 0;
    HitResult hit = ui_hit_test(host, x, y);
    if (!hit.hit()) {
        ui_text_focus_clear(host);
        // A click on empty space leaves an open picker list or drop-down as well, as a click on a
        // view does; otherwise only a click on some view could close them.
        WindowMaps& maps = host.view.window.maps;
        DropDownState& drop = ui_drop_down_state();
        if (maps.openPicker != 0 || drop.open) {
            maps.openPicker = 0;
            drop = DropDownState();
            host.needsRebuild = true;
        }
    } else if (had && pressed == hit.key) {
        ui_pointer_down(host, x, y);
    }
    return {true, true};
}

} // namespace

PointerEnding ui_pointer_button(AppHost& host, uint32_t button, bool pressed) {
    PointerState& p = host.view.pointer;
    if (button == 0) {
        if (pressed)
            p.pressTrack = PressTrack{true, ui_app_time(), p.x, p.y, 1};
        else
            p.pressTrack = PressTrack();
    }
    if (pressed) {
        if (button > 2) return {};
        return press(host, button);
    }
    return release(host, button);
}

std::optional<double> ui_long_press_step(AppHost& host) {
    PointerState& p = host.view.pointer;
    PressTrack& t = p.pressTrack;
    if (!t.tracked || t.state != 1) return std::nullopt;
    double deadline = t.time + kLongPressDelay;
    if (ui_app_time() < deadline) return deadline;
    t.state = 3;
    const ViewNode* layer = ui_layer_at(host, t.x, t.y);
    if (!layer || !ui_context_menu_at(*layer, t.x, t.y)) return std::nullopt;
    // The press becomes a right-click: what it started is dropped, and its release does nothing.
    p.capture = PointerCapture();
    p.drag = ActiveDrag();
    const ScriptInput& in = ui_script_input();
    if (in.pressOverlays && in.pressOverlays(host, t.x, t.y, true)) {
        p.swallowRelease = true;
        ui_frame_step(host);
        redrawAll(host);
    }
    return std::nullopt;
}

// ---- the shared input table ----

namespace {

ScriptHit scriptHit(AppHost& host, double x, double y) {
    HitResult r = ui_hit_test(host, x, y);
    // The driver's table knows 0 as nothing.
    return ScriptHit{r.hit() ? static_cast<int>(r.kind) : 0, r.key};
}

void scriptDeliver(AppHost& host, uint64_t view, int phase, double x, double y, double dx, double dy,
                   int button, int clicks, uint32_t modifiers) {
    ui_pointer_deliver(host, view, static_cast<uint32_t>(phase), x, y, dx, dy, static_cast<uint32_t>(button),
                       static_cast<uint64_t>(std::max(clicks, 0)), modifiers);
}

void scriptHover(AppHost& host, double x, double y, double dx, double dy, uint32_t modifiers) {
    ui_pointer_hover(host, x, y, dx, dy, modifiers);
}

void scriptReleaseFlags(AppHost& host, bool shift, bool control) {
    host.view.pointer.releaseShift = shift;
    host.view.pointer.releaseCommand = control;
}

} // namespace

void ui_pointer_input_fill(ScriptInput& table) {
    table.hitTest = &scriptHit;
    table.pointerDeliver = &scriptDeliver;
    table.pointerDown = &ui_pointer_down;
    table.pointerTrack = &ui_pointer_track;
    table.pointerHover = &scriptHover;
    table.releaseFlags = &scriptReleaseFlags;
    table.hideTooltip = [](AppHost& host) { ui_tooltip_hide(host); };
    table.tooltipUpdate = [](AppHost& host) { ui_tooltip_update(host); };
    table.dndActive = [](AppHost& host) { return host.view.pointer.dnd.phase != 2; };
    table.dndBegin = &ui_dnd_begin;
    table.dndOver = &ui_dnd_over;
    table.dndEnd = &ui_dnd_end;
    table.sliderSetFromX = &ui_slider_set_from_x;
    table.splitSet = &ui_split_set;
    table.scrollbarDrag = &ui_scrollbar_drag_from;
    table.dragDeliver = &ui_drag_deliver;
    table.wheel = &ui_wheel;
    table.fileDropped = &ui_file_dropped;
}

} // namespace ui
