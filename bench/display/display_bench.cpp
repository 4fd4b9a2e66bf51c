// Display building and painting at drawing scale: the full build of the display list of 100,000
// mixed entities, its update after one entity changed (target at most 1 ms), and 100,000 line segments
// painted at 2880 x 1800 through the canvas and the Cairo back end beside a bare Cairo loop that strokes the
// same segments in the same run. Target: painting at most 1.5 x the bare loop (the "ratio" counter of the
// painting benchmark).
#include "core/drawing.hpp"
#include "render/build.hpp"
#include "render/paint.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/render.hpp"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <random>

using namespace zed;
using namespace rt::literals;

namespace {

constexpr int kEntities = 100000;
constexpr double kWidth = 2880, kHeight = 1800;

core::Drawing mixedDrawing() {
    core::Drawing d = core::newDrawing(true);
    for (int i = 0; i < 8; ++i) {
        core::Layer l;
        l.name = rt::Str("L" + std::to_string(i));
        l.color = core::Color::index(1 + i);
        d.layers.push(l);
    }
    core::Block b;
    b.name = "sym"_s;
    core::Entity c;
    core::setPayload(c, core::CircleData{0, 0, 1});
    b.entities.push(c);
    core::Entity l0;
    core::setPayload(l0, core::LineData{-1, -1, 1, 1});
    b.entities.push(l0);
    d.blocks.push(b);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(0, 10000), step(-20, 20);
    for (int i = 0; i < kEntities; ++i) {
        core::Entity e;
        e.layer = rt::Str("L" + std::to_string(i % 8));
        double x = pos(rng), y = pos(rng);
        switch (i % 6) {
        case 0:
        case 1:
            core::setPayload(e, core::LineData{x, y, x + step(rng), y + step(rng)});
            break;
        case 2:
            core::setPayload(e, core::CircleData{x, y, std::fabs(step(rng)) + 0.1});
            break;
        case 3:
            core::setPayload(e, core::ArcData{x, y, std::fabs(step(rng)) + 0.1, 0.3, 2.0});
            break;
        case 4: {
            core::PolylineData p;
            p.vertices = {{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}};
            p.bulges = {0, 0.4, 0, 0};
            p.closed = true;
            core::setPayload(e, p);
            break;
        }
        default: {
            core::InsertData ins;
            ins.blockName = "sym"_s;
            ins.x = x;
            ins.y = y;
            core::setPayload(e, ins);
            break;
        }
        }
        core::addEntity(d, e);
    }
    return d;
}

void BM_FullBuild100kMixed(benchmark::State& state) {
    core::Drawing d = mixedDrawing();
    for (auto _ : state) {
        render::DisplayList list = render::buildDisplayList(d, {});
        benchmark::DoNotOptimize(list.entities.size());
    }
    state.counters["entities"] = kEntities;
}
BENCHMARK(BM_FullBuild100kMixed)->Unit(benchmark::kMillisecond)->Iterations(3);

// Target: at most 1 ms to bring the list up to date after one entity of the 100,000 changed.
void BM_IncrementalUpdateOneOf100k(benchmark::State& state) {
    core::Drawing d = mixedDrawing();
    render::DisplayList list = render::buildDisplayList(d, {});
    core::Drawing changed = d;
    int64_t at = changed.entities.size() / 2;
    core::Handle h = changed.entities[at].handle;
    changed.entities.update(at, [](core::Entity& e) { core::setPayload(e, core::LineData{1, 1, 2, 2}); });
    rt::Set<int64_t> touched{h};
    for (auto _ : state) {
        render::DisplayList updated = render::updateDisplayList(list, changed, touched);
        benchmark::DoNotOptimize(updated.entities.size());
    }
    state.counters["target_ms"] = 1.0;
    state.counters["full_build_ms"] = list.buildMillis; // the peer: building the list whole
}

// The same with a dimension broken by the changed line: the dependency map redraws it too.
void BM_IncrementalUpdateWithDependentDimension(benchmark::State& state) {
    core::Drawing d = mixedDrawing();
    core::Handle cutter = core::addEntity(d, [] {
        core::Entity e;
        core::setPayload(e, core::LineData{50, 0, 50, 40});
        return e;
    }());
    core::Entity dimension;
    core::DimensionData dim;
    dim.p2X = 100, dim.defX = 50, dim.defY = 20;
    dim.breakObjects = {cutter};
    core::setPayload(dimension, dim);
    core::addEntity(d, dimension);
    render::DisplayList list = render::buildDisplayList(d, {});
    core::Drawing changed = d;
    changed.entities.update(*changed.entities.indexOfHandle(cutter), [](core::Entity& e) {
        core::setPayload(e, core::LineData{60, 0, 60, 40});
    });
    rt::Set<int64_t> touched{cutter};
    for (auto _ : state) {
        render::DisplayList updated = render::updateDisplayList(list, changed, touched);
        benchmark::DoNotOptimize(updated.entities.size());
    }
    state.counters["target_ms"] = 1.0;
}
BENCHMARK(BM_IncrementalUpdateWithDependentDimension)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalUpdateOneOf100k)->Unit(benchmark::kMillisecond);

struct Segs {
    std::vector<double> xy; // x0 y0 x1 y1 in pixels
};

Segs segments() {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> px(0, kWidth), py(0, kHeight), step(-30, 30);
    Segs s;
    for (int i = 0; i < kEntities; ++i) {
        double x = px(rng), y = py(rng);
        s.xy.insert(s.xy.end(), {x, y, x + step(rng), y + step(rng)});
    }
    return s;
}

// The same segments as line entities of one layer, the view mapping drawing units to pixels 1:1
// (drawing y up, so pixel y = height - drawing y).
render::DisplayList lineList(const Segs& s) {
    core::Drawing d = core::newDrawing(true);
    for (size_t i = 0; i < s.xy.size(); i += 4) {
        core::Entity e;
        core::setPayload(e,
                         core::LineData{s.xy[i], kHeight - s.xy[i + 1], s.xy[i + 2], kHeight - s.xy[i + 3]});
        core::addEntity(d, e);
    }
    return render::buildDisplayList(d, {});
}

double bareCairo(const Segs& s) {
    auto t0 = std::chrono::steady_clock::now();
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    cairo_t* cr = cairo_create(surf);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1.0);
    int n = 0;
    for (size_t i = 0; i < s.xy.size(); i += 4) {
        cairo_move_to(cr, s.xy[i], s.xy[i + 1]);
        cairo_line_to(cr, s.xy[i + 2], s.xy[i + 3]);
        if (++n == 4096) {
            cairo_stroke(cr);
            n = 0;
        }
    }
    cairo_stroke(cr);
    cairo_surface_flush(surf);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surf));
    cairo_destroy(cr);
    cairo_surface_destroy(surf);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Paint100kSegments(benchmark::State& state) {
    Segs s = segments();
    render::DisplayList list = lineList(s);
    render::PaintArgs args;
    args.centerX = kWidth / 2;
    args.centerY = kHeight / 2;
    args.scale = 1;
    args.width = kWidth;
    args.height = kHeight;
    args.fillBackground = true;
    double painter = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rt::Bytes px = render::paintToRgba(list, args);
        benchmark::DoNotOptimize(px.size());
        painter += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        bare += bareCairo(s);
        ++runs;
    }
    state.counters["painter_ms"] = painter / runs;
    state.counters["bare_cairo_ms"] = bare / runs;
    state.counters["ratio"] = painter / bare;
    state.counters["target_ratio"] = 1.5;
}
BENCHMARK(BM_Paint100kSegments)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
