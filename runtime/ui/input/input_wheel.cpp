// Scrolling: the wheel (and touchpad) delta applied at a point, touch screens (scrolling with a
// fling, or mouse emulation for what a finger means to press), and two-finger pinches delivered to
// pointer views.
#include "ui/input/input_pointer.hpp"

#include "ui/input/events.hpp"

#include <cmath>

namespace ui {

namespace {

uint8_t scrollAxis(const ViewNode& n) {
    const auto* p = n.as<ScrollPayload>();
    return p ? p->axis : 0;
}

bool takesAnyDelta(const ViewNode& n) {
    if (n.kind == ViewKind::CodeEditor || n.kind == ViewKind::RichTextEditor) return true;
    const auto* f = n.as<FieldPayload>();
    return n.kind == ViewKind::TextField && f && f->lines > 1;
}

struct WheelTarget {
    uint64_t key = 0;
    int kind = 2; // 0 a view that scrolls, 1 a pointer view, 2 nothing
};

// The deepest view under the point that takes this delta: a scroll view that moves along it, an
// editor (any delta), or an enabled pointer view.
WheelTarget scrollTarget(const ViewNode& n, double x, double y, double dx, double dy) {
    if (n.hidden || !ui_point_in(n.layout.frame, x, y)) return {};
    auto [first, end] = ui_shown_children(n);
    for (size_t i = end; i-- > first;) {
        WheelTarget t = scrollTarget(n.children[i], x, y, dx, dy);
        if (t.kind != 2) return t;
    }
    if (n.kind == ViewKind::Scroll) {
        uint8_t axis = scrollAxis(n);
        bool probe = dx == 0 && dy == 0;
        if (probe || (axis == 0 && dy != 0) || (axis == 1 && dx != 0) || (axis == 2 && (dx != 0 || dy != 0)))
            return {n.key, 0};
    }
    if (takesAnyDelta(n)) return {n.key, 0};
    if (n.handler(kOnPointer) && !n.disabled && !n.style.disabled) return {n.key, 1};
    return {};
}

const ViewNode* scrollContainerAt(const ViewNode& n, double x, double y) {
    if (n.hidden || !ui_point_in(n.layout.frame, x, y)) return nullptr;
    auto [first, end] = ui_shown_children(n);
    for (size_t i = end; i-- > first;)
        if (const ViewNode* found = scrollContainerAt(n.children[i], x, y)) return found;
    return n.kind == ViewKind::Scroll ? &n : nullptr;
}

} // namespace

void ui_wheel(AppHost& host, double x, double y, double dx, double dy, uint32_t modifiers) {
    const ViewNode* layer = ui_layer_at(host, x, y);
    if (!layer) return;
    WheelTarget target = scrollTarget(*layer, x, y, dx, dy);
    if (target.kind == 1) {
        ui_pointer_deliver(host, target.key, kPointerScroll, x, y, dx, dy, 0, 0, modifiers);
        return;
    }
    const ViewNode* n = target.kind == 0 ? ui_active_find(host, target.key) : scrollContainerAt(*layer, x, y);
    if (!n) return;
    double w = std::max(n->layout.frame.width - n->padding.left - n->padding.right, 0.0);
    double h = std::max(n->layout.frame.height - n->padding.top - n->padding.bottom, 0.0);
    double vLimit = std::max(n->layout.extraHeight - h, 0.0);
    double hLimit = 0;
    if (n->kind == ViewKind::Scroll) {
        uint8_t axis = scrollAxis(*n);
        if (axis == 1) {
            vLimit = 0;
            if (dx == 0) {
                dx = dy;
                dy = 0;
            }
        }
        if (axis != 0) hLimit = std::max(n->layout.extraWidth - w, 0.0);
    } else if (n->kind == ViewKind::CodeEditor) {
        double textWidth = n->layout.text ? n->layout.text.width() : 0;
        hLimit = std::max(n->layout.extraWidth + textWidth + 24 - w, 0.0);
    }
    WindowMaps& maps = host.view.window.maps;
    double& vertical = maps.verticalScroll[n->key];
    vertical = std::clamp(vertical + dy, 0.0, vLimit);
    if (hLimit > 0 || dx < 0) {
        double& horizontal = maps.horizontalScroll[n->key];
        horizontal = std::clamp(horizontal + dx, 0.0, hLimit);
    }
    host.needsRebuild = true;
}

bool ui_touch_wants_mouse(AppHost& host, double x, double y) {
    HitResult hit = ui_hit_test(host, x, y);
    switch (hit.kind) {
    case HitKind::DragHandler:
    case HitKind::PointerView:
    case HitKind::Slider:
    case HitKind::PopoverContent:
        return true;
    default:
        break;
    }
    const ViewNode* layer = ui_layer_at(host, x, y);
    if (!layer) return true;
    WheelTarget probe = scrollTarget(*layer, x, y, 0, 0);
    if (probe.kind == 1) return true;
    if (probe.kind == 2 && !scrollContainerAt(*layer, x, y)) return true;
    // An open host menu takes the finger as a pointer.
    if (ui_menu_takes_pointer(host, x, y)) return true;
    return false;
}

void ui_fling_step(AppHost& host) {
    TouchState& t = host.view.pointer.touch;
    if (!t.fling) return;
    double now = ui_app_time();
    double step = std::min(now - t.fling->lastStep, 0.05);
    t.fling->lastStep = now;
    // The step moves by the speed it started with; the last step, which stops the fling, moves too.
    TouchState::Fling f = *t.fling;
    double decay = std::exp(-4 * step);
    t.fling->vx *= decay;
    t.fling->vy *= decay;
    if (std::hypot(t.fling->vx, t.fling->vy) < 20) t.fling.reset();
    ui_wheel(host, f.x, f.y, f.vx * step, f.vy * step, host.view.pointer.modifiers);
}

} // namespace ui
