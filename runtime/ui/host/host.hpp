// What the view tree needs of the application host: the window record and one frame step (build,
// lay out, record the lazy-stack windows). This is a plain stand-in without a display: it serves
// the tests and the scripted runs until the real host drives the same calls.
#pragma once

#include "ui/view/layout.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/tree.hpp"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ui {

struct HostWindow {
    double clientWidth = 800;
    double clientHeight = 600;
    double band = 0; // the strip the host keeps at the top of the window
    const svc::TextService* text = &svc::simpleTextService();
    FrameResult tree;
    WindowMaps maps;
    uint64_t textFocus = 0;
    bool needsFrame = false;
    std::unordered_map<uint64_t, std::pair<double, double>> lastSizes;
};

// Builds the window's tree with the frame routine, lays it out and records the visible ranges that
// the lazy stacks ask for (the next frame builds those items).
void ui_frame_step(HostWindow& window, void (*frame)(void* context), void* context);
template <class F> void frameStep(HostWindow& window, F&& frame) {
    using Callable = std::remove_reference_t<F>;
    ui_frame_step(
        window, [](void* c) { (*static_cast<Callable*>(c))(); },
        const_cast<void*>(static_cast<const void*>(&frame)));
}

// The layout dump of the main window.
std::vector<std::string> ui_window_layout_lines(const HostWindow& window);

} // namespace ui
