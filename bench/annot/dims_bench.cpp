// Dimension geometry and its display: one rotated dimension turned into its entities (variables,
// measured text laid out, arrowheads), and the display list of 10,000 dimensions beside its peer,
// a drawing of the same dimension lines, extension lines, arrowhead solids and texts as plain entities.
// No target is set for these; the ratio counter says what the annotation layer costs over its peer.
#include "annot/dim7.hpp"
#include "core/drawing.hpp"
#include "render/build.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

using namespace zed;
using namespace rt::literals;

namespace {

constexpr int kDimensions = 10000;

core::DimensionData dimensionAt(double x, double y, double length) {
    core::DimensionData d;
    d.p1X = x, d.p1Y = y, d.p2X = x + length, d.p2Y = y;
    d.defX = x, d.defY = y + 10;
    return d;
}

core::Drawing dimensionDrawing(bool plain) {
    core::Drawing d = core::newDrawing(true);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> pos(0, 100000), len(5, 500);
    for (int i = 0; i < kDimensions; ++i) {
        const core::DimensionData dim = dimensionAt(pos(rng), pos(rng), len(rng));
        if (!plain) {
            core::Entity e;
            e.handle = 1000 + i;
            core::setPayload(e, dim);
            d.entities.push(e);
            continue;
        }
        // The peer: the visible pieces of the same dimension, as entities of their own.
        for (const core::Entity& part : annot::dimensionGeometry(d, dim, false, 0).entities) {
            if (part.kind() == core::EntityKind::POINT) continue;
            core::Entity e = part;
            e.handle = 1000 + d.entities.size();
            d.entities.push(e);
        }
    }
    return d;
}

void BM_LinearDimensionGeometry(benchmark::State& state) {
    const core::Drawing d = core::newDrawing(true);
    double length = 10;
    for (auto _ : state) {
        length += 0.01;
        benchmark::DoNotOptimize(annot::dimensionGeometry(d, dimensionAt(0, 0, length), false, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LinearDimensionGeometry);

void BM_DisplayListOfDimensions(benchmark::State& state) {
    const core::Drawing dims = dimensionDrawing(false);
    const core::Drawing plain = dimensionDrawing(true);
    double ownSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(render::buildDisplayList(dims, render::DisplayOptions{}));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(render::buildDisplayList(plain, render::DisplayOptions{}));
        auto t2 = std::chrono::steady_clock::now();
        ownSeconds += std::chrono::duration<double>(t1 - t0).count();
        peerSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["dims_ms"] = 1000 * ownSeconds / static_cast<double>(state.iterations());
    state.counters["peer_ms"] = 1000 * peerSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = peerSeconds > 0 ? ownSeconds / peerSeconds : 0;
}
BENCHMARK(BM_DisplayListOfDimensions)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
