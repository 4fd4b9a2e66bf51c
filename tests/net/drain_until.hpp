// Tests of worker-thread results: drains the UI thread's completion queue until a condition holds.
#pragma once

#include "ui/host/app.hpp"

#include <chrono>
#include <thread>

namespace uitest {

// Drains the completion queue until `done` holds (or a generous real-time bound passes).
template <class F> bool drainUntil(F done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!ui::ui_drain_completions()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace uitest
