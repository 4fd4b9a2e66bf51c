// Exit transitions: a view that declared an exit duration and leaves the tree keeps being drawn, as
// the commands it produced in its last frame, over the new frame with an opacity falling from 1 to 0.
//
// The window's frame composer paints the tree with span recording on (while the window's animations
// are on) and hands the painted list and the spans here:
//
//     rt::List<ui::CanvasCommand> out;
//     ui::ui_frame_compose(view.transitions, std::move(painted), std::move(spans), view.animationsOn,
//                          [&](uint64_t key) { return present(key); }, ui_app_time(), 2.0, w, h, out);
//     // out: the tree as one group, then a faded layer per vanished view; overlays go after it.
#pragma once

#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/canvas_ref.hpp"
#include "ui/paint/paint.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ui {

// The commands of a vanished view, fading since `start` (seconds of the host clock).
struct ExitTransition {
    Ref<CommandList> commands;
    double start = 0;
    double duration = 0;
};

// What a window keeps from frame to frame for its exit transitions.
struct FrameTransitions {
    std::optional<Ref<CommandList>> lastFrame; // the tree as painted last frame
    std::vector<TransitionRecord> spans;       // where each fading view's commands lie in lastFrame
    std::vector<ExitTransition> fading;        // oldest first
    bool animating = false;                    // a transition is still fading: draw again
};

// The opacity of a transition at progress p (clamped to 0..1): (1 - p) cubed.
float ui_exit_opacity(double progress);

// Composes one frame into `out` (replaced): the painted tree as a group, then the transitions still
// fading. `present` tells whether a view is still in the window (a span of a view that is not starts
// a transition). Without animations every span, transition and the last frame are dropped.
void ui_frame_compose(FrameTransitions& state, rt::List<CanvasCommand> painted,
                      std::vector<TransitionRecord> spans, bool animationsOn,
                      const std::function<bool(uint64_t)>& present, double now, double scale, double width,
                      double height, rt::List<CanvasCommand>& out);

} // namespace ui
