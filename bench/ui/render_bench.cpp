// Drawing speed: a command list of 100,000 line segments and 10,000 text runs recorded on a canvas
// and rendered into a 2880 x 1800 picture. Reports the time of each step, the peak memory of the
// process and the size of the recorded list.
#include "ui/paint/canvas.hpp"
#include "ui/paint/render.hpp"
#include "ui/text/text.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace rt::literals;

namespace {

constexpr double kWidth = 2880, kHeight = 1800;
constexpr int kSegments = 100000, kTexts = 10000;

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A drawing like a busy survey sheet: contour-like segments in a few colours and widths, and
// chainage labels at several sizes and angles.
void drawScene(double w, double h) {
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    ui::ui_canvas_fill_rect(0, 0, w, h, ui::CanvasColor::theme(17), 0);
    for (int i = 0; i < kSegments; ++i) {
        double x = next() * w, y = next() * h, a = next() * 6.283, len = 4 + next() * 40;
        ui::ui_canvas_line(x, y, x + len * std::cos(a), y + len * std::sin(a), ui::CanvasColor::theme(i % 10),
                           0.5 + (i % 4) * 0.5);
    }
    char label[32];
    for (int i = 0; i < kTexts; ++i) {
        std::snprintf(label, sizeof label, "%d+%03d.%02d", i / 1000, i % 1000, (i * 37) % 100);
        ui::ui_canvas_text(rt::Str(label), next() * w, next() * h, 9 + (i % 4) * 2, ui::CanvasColor::theme(0),
                           i % 3 == 0 ? 3 : 0, i % 9, (i % 5 == 0) ? 0.5 : 0, ui::CanvasColor::theme(17),
                           i % 7 == 0 ? 1 : 0, false, std::nullopt, true, 0);
    }
}

ui::CanvasRecording recordScene() {
    return ui::ui_canvas_record(ui::DrawingClosure([](double w, double h) { drawScene(w, h); }), kWidth,
                                kHeight, false);
}

void BM_RecordScene(benchmark::State& state) {
    int64_t commands = 0;
    for (auto _ : state) {
        ui::CanvasRecording rec = recordScene();
        commands = rec.commands.size();
        benchmark::DoNotOptimize(rec);
    }
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_RecordScene)->Unit(benchmark::kMillisecond);

void BM_RenderScene(benchmark::State& state) {
    ui::CanvasRecording rec = recordScene();
    int64_t bytes = 0;
    for (auto _ : state) {
        rt::Bytes pixels =
            ui::ui_render_to_rgba(rec.commands, static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight),
                                  ui::Rgba8{255, 255, 255, 255});
        bytes = pixels.size();
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["pixel_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_RenderScene)->Unit(benchmark::kMillisecond);

} // namespace
