// Frames of a Scene3D view showing a terrain of 2 x 128 x 128 triangles with a translucent water
// sheet: a first frame (closure, sorting, GPU pass and read-back), a frame whose scene is rebuilt
// unchanged (the content hash skips the GPU), and a frame skipped by its content key.
#include "ui/paint/scene3d.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kGrid = 128;

void terrain(double, double) {
    static const rt::List<double> coordinates = [] {
        rt::List<double> c;
        for (int j = 0; j <= kGrid; ++j)
            for (int i = 0; i <= kGrid; ++i) {
                c.push(i - kGrid / 2.0);
                c.push(std::sin(i * 0.1) * std::cos(j * 0.1) * 4);
                c.push(j - kGrid / 2.0);
            }
        return c;
    }();
    static const rt::List<int64_t> indices = [] {
        rt::List<int64_t> ix;
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                int64_t a = j * (kGrid + 1) + i, b = a + 1, c = a + kGrid + 1, d = c + 1;
                for (int64_t v : {a, c, b, b, c, d})
                    ix.push(v);
            }
        return ix;
    }();
    ui::ui_scene3d_background(ui::CanvasColor::rgb(30, 30, 40));
    ui::ui_scene3d_orbit_camera(150, 0.6, 0.5, 0, 0, 0, 45);
    ui::ui_scene3d_mesh(coordinates, indices, ui::CanvasColor::rgb(120, 160, 90), {}, true, 1);
    ui::ui_scene3d_mesh(rt::List<double>{-64, 0, -64, 64, 0, -64, 64, 0, 64, -64, 0, 64},
                        rt::List<int64_t>{0, 1, 2, 0, 2, 3}, ui::CanvasColor::rgb(40, 90, 200), {}, false,
                        0.4);
}

ui::Closure content() {
    rt::Fn<void(double, double)> f = [](double w, double h) { terrain(w, h); };
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void(double, double)>::invoker()),
                              f.release());
}

void BM_Scene3DFirstFrame(benchmark::State& state) {
    ui::ui_scene3d_install_gpu();
    ui::Closure c = content();
    for (auto _ : state) {
        ui::ui_scene3d_cache_clear();
        benchmark::DoNotOptimize(ui::ui_scene3d_render(1, c, false, 0, 800, 600, 1, true));
    }
}
BENCHMARK(BM_Scene3DFirstFrame)->Unit(benchmark::kMillisecond);

void BM_Scene3DUnchangedScene(benchmark::State& state) {
    ui::ui_scene3d_install_gpu();
    ui::Closure c = content();
    ui::ui_scene3d_render(1, c, false, 0, 800, 600, 1, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::ui_scene3d_render(1, c, false, 0, 800, 600, 1, true));
}
BENCHMARK(BM_Scene3DUnchangedScene)->Unit(benchmark::kMillisecond);

void BM_Scene3DContentKey(benchmark::State& state) {
    ui::ui_scene3d_install_gpu();
    ui::Closure c = content();
    ui::ui_scene3d_render(1, c, true, 7, 800, 600, 1, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::ui_scene3d_render(1, c, true, 7, 800, 600, 1, true));
}
BENCHMARK(BM_Scene3DContentKey);

} // namespace
