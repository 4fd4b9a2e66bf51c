// Picking and object snapping at scale: pick by point and the object snap search in drawings of
// 10,000, 100,000 and 1,000,000 random lines and circles. The drawing grows with the entity count at
// a constant density (about one entity per 100 square units), so each query meets a similar number
// of entities and the time it takes shows what the index saves.
//
// Target: the time per query grows by at most 2x from 10,000 to 1,000,000 entities and stays under
// 100 microseconds at 1,000,000. Peer: a pick that measures every entity (the "linear" runs, at
// 10,000 and 100,000 only).
#include "core/drawing.hpp"
#include "query/index.hpp"
#include "query/mathx.hpp"
#include "query/pick.hpp"
#include "query/snap.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

using namespace zed;
using namespace zed::core;
using namespace zed::query;

namespace {

double sideFor(int64_t n) {
    return std::sqrt(static_cast<double>(n) * 100.0);
}

const SpatialIndex& indexOf(int64_t n) {
    static std::map<int64_t, std::unique_ptr<SpatialIndex>> built;
    auto& slot = built[n];
    if (!slot) {
        std::mt19937_64 rng(42);
        double side = sideFor(n);
        std::uniform_real_distribution<double> pos(0.0, side), len(1.0, 10.0), ang(0.0, 6.283185307179586);
        Drawing d = emptyDrawing();
        for (int64_t i = 0; i < n; ++i) {
            double x = pos(rng), y = pos(rng), l = len(rng), a = ang(rng);
            Entity e;
            if (i % 4 == 0)
                setPayload(e, CircleData{x, y, l / 2});
            else
                setPayload(e, LineData{x, y, x + l * std::cos(a), y + l * std::sin(a)});
            addEntity(d, std::move(e));
        }
        slot = std::make_unique<SpatialIndex>(buildIndex(d));
    }
    return *slot;
}

void BM_PickAtPoint(benchmark::State& state) {
    const SpatialIndex& ix = indexOf(state.range(0));
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0.0, sideFor(state.range(0)));
    cmd::LayerFlagSets flags;
    int64_t hits = 0;
    for (auto _ : state) {
        rt::List<Handle> r = pickAtPoint(ix, pos(rng), pos(rng), 0.5, flags, false);
        hits += r.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["hits/pick"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["target_us"] = 100;
}

void BM_ObjectSnap(benchmark::State& state) {
    const SpatialIndex& ix = indexOf(state.range(0));
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> pos(0.0, sideFor(state.range(0)));
    rt::List<bool> on = snapFlags({SnapKind::Endpoint, SnapKind::Midpoint, SnapKind::Center,
                                   SnapKind::Quadrant, SnapKind::Intersection, SnapKind::Nearest});
    cmd::LayerFlagSets flags;
    for (auto _ : state) {
        rt::List<SnapResult> r =
            objectSnap(ix, pos(rng), pos(rng), 1.0, on, false, 0, 0, {}, {}, false, {}, flags);
        benchmark::DoNotOptimize(r);
    }
    state.counters["target_us"] = 100;
}

// The index query alone over the same pick box, to tell its share of the time per pick.
void BM_IndexRangeOnly(benchmark::State& state) {
    const SpatialIndex& ix = indexOf(state.range(0));
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0.0, sideFor(state.range(0)));
    for (auto _ : state) {
        double x = pos(rng), y = pos(rng);
        rt::List<int64_t> r = indexRange(ix, x - 0.5, y - 0.5, x + 0.5, y + 0.5);
        benchmark::DoNotOptimize(r);
    }
}

// The peer: every entity measured, no index.
void BM_PickLinear(benchmark::State& state) {
    const SpatialIndex& ix = indexOf(state.range(0));
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0.0, sideFor(state.range(0)));
    for (auto _ : state) {
        double x = pos(rng), y = pos(rng);
        int64_t hits = 0;
        for (const EntityExtent& e : ix.extents)
            if (distanceToEntity(e, x, y, 0.5, 0.5) <= 0.5) ++hits;
        benchmark::DoNotOptimize(hits);
    }
}

} // namespace

BENCHMARK(BM_PickAtPoint)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObjectSnap)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexRangeOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickLinear)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
