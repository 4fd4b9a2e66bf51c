// The animation pass and the per-thread tables that keep its records between frames.
#include "ui/host/anim.hpp"

#include "ui/view/context.hpp"
#include "ui/view/mod.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace ui {

namespace {

struct WindowAnimation {
    AnimationState state;
    std::unordered_map<uint64_t, double> knobPositions; // the painter's view of state.knobs
    bool passed = false;                                // a pass has run since the window opened
    double lastWidth = 0;
    double lastHeight = 0;
};

} // namespace

// The animations of the thread's context (ui/view/context.hpp).
struct AnimationTables {
    std::unordered_map<uint64_t, WindowAnimation> windows;
    bool running = false;
};

namespace {

constinit std::atomic<bool> gResetRegistered{false};

void resetTables() {
    delete ui_context().animations;
    ui_context().animations = nullptr;
}

AnimationTables& tables() {
    if (!ui_context().animations) {
        // The toolkit's reset of per-thread state (between runs and tests) forgets the records too.
        if (!gResetRegistered.exchange(true)) ui_register_cache_reset(&resetTables);
        ui_context().animations = new AnimationTables();
    }
    return *ui_context().animations;
}

double nonNegative(double v) {
    return v > 0 ? v : 0; // NaN counts as 0 as well
}

void recordDrawState(AnimationState& state, const ViewNode& node, double dx, double dy) {
    const Rect& f = node.layout.frame;
    auto fill = [&](ViewDrawState& d) {
        d.hasFill = node.fill.has_value();
        d.fillColour = node.fill ? node.fill->colour : 0;
        d.fillCornerRadius = node.fill ? node.fill->cornerRadius : 0;
        d.x = f.x + dx;
        d.y = f.y + dy;
        d.width = nonNegative(f.width);
        d.height = nonNegative(f.height);
        d.opacity = node.opacity ? *node.opacity : 1.0;
        d.scrollDx = dx;
        d.scrollDy = dy;
        d.seen = state.generation;
    };
    if (ViewDrawState* existing = state.views.mut(node.key)) {
        fill(*existing);
        return;
    }
    ViewDrawState fresh;
    fill(fresh);
    state.views.set(node.key, fresh);
}

void moveKnob(AnimationState& state, const ViewNode& node, double now, bool immediate) {
    const auto* p = node.as<TogglePayload>();
    const auto* flag = p ? static_cast<const uint8_t*>(p->binding.address()) : nullptr;
    double v = flag && *flag ? 1.0 : 0.0;
    KnobMotion* k = state.knobs.mut(node.key);
    if (!k) {
        state.knobs.set(node.key, KnobMotion{v, v, v, now});
        k = state.knobs.mut(node.key);
    }
    if (v != k->to) {
        k->from = k->current;
        k->to = v;
        k->start = now;
    }
    double u = immediate ? 1.0 : std::clamp((now - k->start) / kKnobDuration, 0.0, 1.0);
    if (std::isnan(u)) u = 1.0; // a clock that is not a number never leaves a knob stuck midway
    k->current = k->from + (k->to - k->from) * ui_knob_ease(u);
    // A knob that starts where it ends (a new toggle) is not moving, so it asks for no frames.
    if (u < 1 && k->from != k->to) state.animating = true;
}

} // namespace

double ui_knob_ease(double u) {
    if (u < 0.5) return 4 * u * u * u;
    double t = 2 - 2 * u;
    return 1 - t * t * t / 2;
}

void ui_animate_views(AnimationState& state, const ViewNode& node, double now, bool immediate, double dx,
                      double dy, const WindowMaps* maps) {
    if (node.hidden) return;
    recordDrawState(state, node, dx, dy);
    if (node.kind == ViewKind::Scroll) {
        const Rect& f = node.layout.frame;
        const Padding& p = node.padding;
        double vw = std::max(f.width - p.left - p.right, 0.0);
        double vh = std::max(f.height - p.top - p.bottom, 0.0);
        auto [vertical, horizontal] = ui_scroll_offset(node, vw, vh, maps);
        dx += horizontal;
        dy += vertical;
    }
    if (node.kind == ViewKind::Toggle) moveKnob(state, node, now, immediate);
    auto [first, end] = ui_shown_children(node);
    for (size_t i = first; i < end && i < node.children.size(); ++i)
        ui_animate_views(state, node.children[i], now, immediate, dx, dy, maps);
}

void ui_animation_prune(AnimationState& state) {
    std::vector<uint64_t> gone;
    for (auto [key, d] : state.views)
        if (d.seen != state.generation) gone.push_back(key);
    for (uint64_t key : gone)
        state.views.remove(key);
    gone.clear();
    for (auto [key, k] : state.knobs)
        if (!state.views.contains(key)) gone.push_back(key);
    for (uint64_t key : gone)
        state.knobs.remove(key);
}

bool ui_window_animate(uint64_t window, const ViewNode& root, double width, double height,
                       const WindowMaps* maps, double now, bool enabled) {
    AnimationTables& t = tables();
    if (!enabled) {
        t.windows.erase(window);
        t.running = false;
        for (const auto& [key, w] : t.windows)
            t.running = t.running || w.state.animating;
        return false;
    }
    WindowAnimation& w = t.windows[window];
    // Opening and resizing a window never animate: the knobs start where they end.
    bool immediate = !w.passed || width != w.lastWidth || height != w.lastHeight;
    w.passed = true;
    w.lastWidth = width;
    w.lastHeight = height;
    w.state.generation += 1;
    w.state.animating = false;
    ui_animate_views(w.state, root, now, immediate, 0, 0, maps);
    ui_animation_prune(w.state);
    // Updated in place, so that a frame allocates nothing for toggles that were already there.
    std::erase_if(w.knobPositions, [&](const auto& entry) { return !w.state.knobs.contains(entry.first); });
    for (auto [key, k] : w.state.knobs)
        w.knobPositions[key] = k.current;
    t.running = false;
    for (const auto& [key, other] : t.windows)
        t.running = t.running || other.state.animating;
    return w.state.animating;
}

void ui_window_animations_keep_only(const std::vector<uint64_t>& windows) {
    if (!ui_context().animations) return;
    std::erase_if(ui_context().animations->windows, [&](const auto& entry) {
        return std::find(windows.begin(), windows.end(), entry.first) == windows.end();
    });
    ui_context().animations->running = false;
    for (const auto& [key, w] : ui_context().animations->windows)
        ui_context().animations->running = ui_context().animations->running || w.state.animating;
}

bool ui_animations_running() {
    return ui_context().animations && ui_context().animations->running;
}

const AnimationState* ui_window_animation(uint64_t window) {
    if (!ui_context().animations) return nullptr;
    auto it = ui_context().animations->windows.find(window);
    return it == ui_context().animations->windows.end() ? nullptr : &it->second.state;
}

std::optional<ViewDrawState> ui_view_draw_state(uint64_t window, uint64_t view) {
    const AnimationState* s = ui_window_animation(window);
    if (!s) return std::nullopt;
    return s->views.get(view);
}

const std::unordered_map<uint64_t, double>* ui_knob_positions(uint64_t window) {
    if (!ui_context().animations) return nullptr;
    auto it = ui_context().animations->windows.find(window);
    if (it == ui_context().animations->windows.end() || it->second.knobPositions.empty()) return nullptr;
    return &it->second.knobPositions;
}

} // namespace ui
