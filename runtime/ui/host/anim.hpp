// The animation pass: after a window is laid out, one walk over its shown views records the state
// each view is drawn in (frame, opacity, fill, and the scroll offsets that were added back) and
// moves the knob of every Toggle towards its bound value on an eased curve.
//
// The records live in per-thread tables keyed by window and view identity, never in the nodes,
// which are rebuilt every frame. The host runs the pass once per window after its rebuild:
//
//     bool moving = ui::ui_window_animate(v.key, v.window.tree.root, v.window.clientWidth,
//                                         v.window.clientHeight, &v.window.maps, ui_app_time(),
//                                         v.animationsOn);
//
// and asks for another frame while ui_animations_running() says a knob is short of its end. Time is
// the host clock, so under the script driver the motion follows the virtual clock exactly.
#pragma once

#include "rt/rt.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/node.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ui {

// How a view is drawn in the current frame. x and y carry the offsets of the enclosing scroll views
// added back, so they stay put while the content scrolls; the painter subtracts scrollDx/scrollDy.
struct ViewDrawState {
    bool hasFill = false;
    uint32_t fillColour = 0;
    double fillCornerRadius = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double opacity = 1;
    double scrollDx = 0;
    double scrollDy = 0;
    uint64_t seen = 0; // the generation of the last pass that visited the view
    bool operator==(const ViewDrawState&) const = default;
};

// A toggle knob's motion: positions 0 (off) to 1 (on), the start in seconds of the host clock.
struct KnobMotion {
    double from = 0;
    double to = 0;
    double current = 0;
    double start = 0;
    bool operator==(const KnobMotion&) const = default;
};

struct AnimationState {
    rt::Map<uint64_t, ViewDrawState> views;
    rt::Map<uint64_t, KnobMotion> knobs;
    uint64_t generation = 0;
    bool animating = false;
};

// How long a knob takes from one end to the other, in seconds.
inline constexpr double kKnobDuration = 0.15;

// The ease-in-out cubic weight of a progress u in 0..1.
double ui_knob_ease(double u);

// The recursive pass over a laid-out node and its shown children; dx, dy are the offsets of the
// enclosing scroll views. With `immediate` every knob is put at its end at once.
void ui_animate_views(AnimationState& state, const ViewNode& node, double now, bool immediate, double dx,
                      double dy, const WindowMaps* maps);
// Drops the draw states that the current generation did not visit, and the knobs of those views.
void ui_animation_prune(AnimationState& state);

// ---- the per-thread tables of the host's windows ----

// One window's pass: raises the generation, walks the root (immediate on the first pass and when the
// size changed since the last one), prunes, and returns whether a knob is still moving. With
// `enabled` false the window keeps no records and nothing moves.
bool ui_window_animate(uint64_t window, const ViewNode& root, double width, double height,
                       const WindowMaps* maps, double now, bool enabled);
// Forgets the records of every window not in the list (windows that closed).
void ui_window_animations_keep_only(const std::vector<uint64_t>& windows);
// Whether the last pass of any window left a knob moving.
bool ui_animations_running();

// The window's animation state, or null before its first pass.
const AnimationState* ui_window_animation(uint64_t window);
std::optional<ViewDrawState> ui_view_draw_state(uint64_t window, uint64_t view);
// The knob positions of the window's toggles by view, in the form the painter reads; null when the
// window has none.
const std::unordered_map<uint64_t, double>* ui_knob_positions(uint64_t window);

} // namespace ui
