// Exit transitions of vanished views and the composition of a window's frame.
#include "ui/host/transitions.hpp"

#include <algorithm>

namespace ui {

float ui_exit_opacity(double progress) {
    double p = std::clamp(progress, 0.0, 1.0);
    double q = 1 - p;
    return static_cast<float>((q * q * q - 1) + 1);
}

namespace {

// Starts a transition for every recorded view that is gone, once per outermost vanished view.
void captureVanished(FrameTransitions& state, const Ref<CommandList>& last,
                     const std::function<bool(uint64_t)>& present, double now) {
    std::vector<TransitionRecord> gone;
    for (const TransitionRecord& s : state.spans)
        if (!present(s.view) && s.first < s.end) gone.push_back(s);
    std::sort(gone.begin(), gone.end(), [](const TransitionRecord& a, const TransitionRecord& b) {
        return a.first != b.first ? a.first < b.first : a.end > b.end;
    });
    const rt::List<CanvasCommand>& commands = last->commands;
    uint64_t covered = 0;
    for (const TransitionRecord& s : gone) {
        if (s.first < covered) continue; // inside a vanished view already taken
        covered = s.end;
        uint64_t end = std::min<uint64_t>(s.end, static_cast<uint64_t>(commands.size()));
        rt::List<CanvasCommand> copy;
        for (uint64_t i = s.first; i < end; ++i)
            copy.push(commands[static_cast<int64_t>(i)]);
        state.fading.push_back(
            ExitTransition{Ref<CommandList>::make(CommandList{std::move(copy)}), now, s.duration});
    }
}

} // namespace

void ui_frame_compose(FrameTransitions& state, rt::List<CanvasCommand> painted,
                      std::vector<TransitionRecord> spans, bool animationsOn,
                      const std::function<bool(uint64_t)>& present, double now, double scale, double width,
                      double height, rt::List<CanvasCommand>& out) {
    out = rt::List<CanvasCommand>();
    state.animating = false;
    if (animationsOn) {
        if (std::optional<Ref<CommandList>> last = std::move(state.lastFrame)) {
            state.lastFrame.reset();
            captureVanished(state, *last, present, now);
        }
        std::erase_if(state.fading, [&](const ExitTransition& t) { return !(t.duration > now - t.start); });
    } else {
        state.spans.clear();
        state.lastFrame.reset();
        state.fading.clear();
    }

    // The frame and the window share the painted list: nothing of it is copied.
    Ref<CommandList> frame = Ref<CommandList>::make(CommandList{std::move(painted)});
    out.push(CanvasCommand{CanvasCommand::Picture{frame, Affine2D()}});
    state.lastFrame = frame;
    state.spans = std::move(spans);

    if (state.fading.empty()) return;
    state.animating = true;
    CanvasPath clip = ui_round_rect_path({0, 0, width * scale, height * scale}, 0);
    for (const ExitTransition& t : state.fading) {
        CanvasCommand::PushLayer layer;
        layer.mask = clip;
        layer.opacity = ui_exit_opacity((now - t.start) / t.duration);
        out.push(CanvasCommand{std::move(layer)});
        out.push(CanvasCommand{CanvasCommand::Picture{t.commands, Affine2D()}});
        out.push(CanvasCommand{CanvasCommand::PopLayer{}});
    }
}

} // namespace ui
