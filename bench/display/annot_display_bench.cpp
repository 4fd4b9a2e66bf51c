// Display of hatches, tables and images at drawing scale.
//  - Incremental update after moving one of 1,000 pattern hatches (target: at most 1 ms, like every
//    incremental update), beside the full build of the same drawing (its peer): the other hatches
//    take their pattern lines from the line cache.
//  - The display items of one 20 x 10 table with a text in every cell, beside the items of the same
//    200 MTEXTs and 33 lines drawn as plain entities (the peer: what the table is drawn with).
//  - Preparing the pixels of a 4096 x 4096 image for a side limit of 2048 (one block-average pass).
#include "annot/table.hpp"
#include "annot/table_edit.hpp"
#include "annot/table_formula.hpp"
#include "core/drawing.hpp"
#include "render/build.hpp"
#include "render/image.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using namespace zed;
using namespace rt::literals;

namespace {

core::Drawing hatchDrawing(int count) {
    core::Drawing d = core::newDrawing(true);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> pos(0, 5000);
    for (int i = 0; i < count; ++i) {
        double x = pos(rng), y = pos(rng);
        core::HatchData h;
        h.patternName = "ANSI31"_s;
        h.solidFill = false;
        h.patternScale = 1.0;
        h.loops = {core::HatchLoop{{geom::Point2{x, y}, geom::Point2{x + 40, y}, geom::Point2{x + 40, y + 30},
                                    geom::Point2{x, y + 30}},
                                   {},
                                   true,
                                   {}}};
        core::Entity e;
        e.handle = 1000 + i;
        core::setPayload(e, h);
        d.entities.push(e);
    }
    return d;
}

void BM_FullBuild1000Hatches(benchmark::State& state) {
    core::Drawing d = hatchDrawing(1000);
    for (auto _ : state) benchmark::DoNotOptimize(render::buildDisplayList(d, {}));
}
BENCHMARK(BM_FullBuild1000Hatches)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IncrementalUpdateOneOf1000Hatches(benchmark::State& state) {
    core::Drawing d = hatchDrawing(1000);
    render::DisplayList list = render::buildDisplayList(d, {});
    int64_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        core::Entity e = d.entities[0];
        core::payloadMut<core::HatchData>(e).loops.update(0, [&](core::HatchLoop& l) {
            l.vertices.update(0, [&](geom::Point2& p) { p.x += 0.001 * double(++moved % 7); });
        });
        d.entities.set(0, e);
        d.entityRevision += 1;
        rt::Set<int64_t> changed;
        changed.insert(e.handle);
        state.ResumeTiming();
        list = render::updateDisplayList(list, d, changed);
    }
    state.counters["target_ms"] = 1.0;
}
BENCHMARK(BM_IncrementalUpdateOneOf1000Hatches)->Unit(benchmark::kMillisecond);

void BM_TableItems20x10(benchmark::State& state) {
    core::Drawing d = core::newDrawing(true);
    annot::TableData t = annot::newTable(d, "Standard"_s, 0, 0, 10, 18, 30.0, 1, true, true);
    for (int64_t r = 1; r < 20; ++r)
        for (int64_t c = 0; c < 10; ++c) t = annot::setCellContent(t, r, c, rt::Str("cell " + std::to_string(r * 10 + c)));
    core::Entity e;
    core::setPayload(e, annot::tablePayload(t));
    render::RenderContext ctx = render::buildRenderContext(d, {});
    for (auto _ : state) {
        rt::List<render::DisplayItem> out;
        render::entityItems(ctx, e, render::InheritedProps{}, false, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TableItems20x10)->Unit(benchmark::kMicrosecond);

void BM_TablePartsAsPlainEntities(benchmark::State& state) {
    core::Drawing d = core::newDrawing(true);
    annot::TableData t = annot::newTable(d, "Standard"_s, 0, 0, 10, 18, 30.0, 1, true, true);
    for (int64_t r = 1; r < 20; ++r)
        for (int64_t c = 0; c < 10; ++c) t = annot::setCellContent(t, r, c, rt::Str("cell " + std::to_string(r * 10 + c)));
    rt::List<core::Entity> parts = annot::tableEntities(d, t);
    render::RenderContext ctx = render::buildRenderContext(d, {});
    for (auto _ : state) {
        rt::List<render::DisplayItem> out;
        for (const core::Entity& p : parts) render::entityItems(ctx, p, render::InheritedProps{}, false, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TablePartsAsPlainEntities)->Unit(benchmark::kMicrosecond);

void BM_PrepareImage4096At2048(benchmark::State& state) {
    const int64_t side = 4096;
    std::vector<uint8_t> rgba(size_t(side * side * 4));
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 2654435761u >> 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(render::prepareImagePixels(rgba.data(), side, side, 2048, 60, 55, false));
}
BENCHMARK(BM_PrepareImage4096At2048)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
