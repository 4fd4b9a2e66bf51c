// Hatching a boundary that every line crosses many times: a comb of 51 teeth (204 edges) under
// 110,000 lines. With solid lines the output passes the generator's limit (an empty result); with a
// sparse dot pattern it stays small. Either way the memory held must follow the output, not the
// eleven million crossings. Target: peak resident memory under 200 MB for the whole program
// (collecting every crossing first took about 850 MB).
#include "geom/hatch.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace geom = zed::geom;
using geom::Point2;
using namespace rt::literals;

namespace {

rt::List<rt::List<Point2>> comb(int teeth, double height) {
    rt::List<Point2> pts{{0, 0}, {2.0 * teeth - 1, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        const double x0 = 2.0 * i, x1 = x0 + 1;
        pts.push({x1, height});
        pts.push({x0, height});
        if (i > 0) {
            pts.push({x0, 1});
            pts.push({x0 - 1, 1});
        }
    }
    return {pts};
}

double peakResidentMB() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_maxrss) / 1024.0;
}

void hatchComb(benchmark::State& state, geom::HatchFamily family) {
    geom::HatchPattern p;
    p.name = "T"_s;
    p.families.push(family);
    const rt::List<rt::List<Point2>> loops = comb(51, 110'000);
    int64_t numbers = 0;
    for (auto _ : state) {
        const rt::List<double> xy = geom::hatchLines(loops, p, 1, 0, 0, 0, 0);
        numbers = xy.size();
        benchmark::DoNotOptimize(numbers);
    }
    state.counters["segments"] = static_cast<double>(numbers / 4);
    state.counters["peak_rss_MB"] = peakResidentMB();
    state.counters["target_MB"] = 200;
}

void BM_HatchCombSolid(benchmark::State& state) {
    hatchComb(state, {0, 0, 0, 0, 1, {}});
}
void BM_HatchCombDots(benchmark::State& state) {
    hatchComb(state, {0, 0, 0, 0, 1, {0.001, -1e9}});
}
BENCHMARK(BM_HatchCombSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchCombDots)->Unit(benchmark::kMillisecond);

} // namespace
