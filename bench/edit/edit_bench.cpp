// Speed of the clean-up and join of large selections.
//
// OVERKILL on n overlapping segments: n/100 lines, each covered by 100 overlapping collinear
// pieces, every tenth piece repeated exactly. JOIN of n segments meeting end to end in a zigzag
// (so that they join into one polyline, not one line), handed over in shuffled order.
//
// Target: both grow as n log n from 10,000 to 100,000 (the fitted complexity is printed as BigO);
// at 100,000 well under a second. The peer is the plain pairwise search for repeats, which grows as
// n squared: it is run only up to 20,000.
#include "edit/api.hpp"
#include "edit/join.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace core = zed::core;
namespace edit = zed::edit;
using namespace rt::literals;

namespace {

core::Entity line(core::Handle h, double x1, double y1, double x2, double y2) {
    core::Entity e;
    e.handle = h;
    core::setPayload(e, core::LineData{x1, y1, x2, y2});
    return e;
}

rt::List<core::Entity> overlapping(int64_t n) {
    rt::List<core::Entity> out = rt::List<core::Entity>::withCapacity(n);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.0, 90.0);
    for (int64_t i = 0; i < n; ++i) {
        int64_t row = i / 100;
        double a = (i % 10 == 9) ? 0.0 : u(rng);
        double y = double(row) * 3.0;
        out.push(line(i + 1, a, y, a + 10.0, y));
    }
    std::shuffle(const_cast<core::Entity*>(out.begin()), const_cast<core::Entity*>(out.end()), rng);
    return out;
}

rt::List<core::Entity> zigzag(int64_t n, bool shuffled = true) {
    rt::List<core::Entity> out = rt::List<core::Entity>::withCapacity(n);
    for (int64_t i = 0; i < n; ++i) {
        double x0 = double(i), x1 = double(i + 1);
        double y0 = (i % 2) ? 1.0 : 0.0, y1 = (i % 2) ? 0.0 : 1.0;
        out.push(line(i + 1, x0, y0, x1, y1));
    }
    std::mt19937_64 rng(11);
    if (shuffled) std::shuffle(const_cast<core::Entity*>(out.begin()) + 1, const_cast<core::Entity*>(out.end()), rng);
    return out;
}

void Overkill(benchmark::State& state) {
    const rt::List<core::Entity> es = overlapping(state.range(0));
    const core::Drawing d;
    int64_t deleted = 0;
    for (auto _ : state) {
        edit::EditResult r = edit::overkill(d, es, 1e-6, false, true, false);
        deleted = r.count;
        benchmark::DoNotOptimize(r);
    }
    state.counters["deleted"] = double(deleted);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(Overkill)->RangeMultiplier(2)->Range(10'000, 160'000)->Unit(benchmark::kMillisecond)->Complexity();

void joinSegments(benchmark::State& state, bool shuffled) {
    const rt::List<core::Entity> all = zigzag(state.range(0), shuffled);
    const core::Entity source = all[0];
    rt::List<core::Entity> others = rt::List<core::Entity>::withCapacity(all.size());
    for (int64_t i = 1; i < all.size(); ++i) others.push(all[i]);
    const core::Drawing d;
    int64_t joined = 0;
    for (auto _ : state) {
        edit::EditResult r = edit::joinEntities(d, source, others);
        joined = r.count;
        benchmark::DoNotOptimize(r);
    }
    state.counters["joined"] = double(joined);
    state.SetComplexityN(state.range(0));
}
void Join(benchmark::State& state) {
    joinSegments(state, true);
}
BENCHMARK(Join)->RangeMultiplier(2)->Range(10'000, 160'000)->Unit(benchmark::kMillisecond)->Complexity();

// The same segments handed over in path order: the walk along the path then follows memory, which
// separates the cost of the algorithm from that of cache misses on a shuffled selection.
void JoinInPathOrder(benchmark::State& state) {
    joinSegments(state, false);
}
BENCHMARK(JoinInPathOrder)->RangeMultiplier(2)->Range(10'000, 160'000)->Unit(benchmark::kMillisecond)->Complexity();

// Peer: repeats found by comparing every pair of lines.
void PairwiseRepeatsPeer(benchmark::State& state) {
    const rt::List<core::Entity> es = overlapping(state.range(0));
    for (auto _ : state) {
        int64_t repeats = 0;
        for (int64_t i = 0; i < es.size(); ++i) {
            const auto& a = core::payloadOf<core::LineData>(es[i]);
            for (int64_t j = 0; j < i; ++j) {
                const auto& b = core::payloadOf<core::LineData>(es[j]);
                if (std::fabs(a.startX - b.startX) <= 1e-6 && std::fabs(a.startY - b.startY) <= 1e-6 &&
                    std::fabs(a.endX - b.endX) <= 1e-6 && std::fabs(a.endY - b.endY) <= 1e-6) {
                    ++repeats;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(repeats);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(PairwiseRepeatsPeer)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
