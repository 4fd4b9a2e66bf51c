// Transverse Mercator through the drivers: 1,000,000 points from WGS 84 geographic coordinates to
// UTM zone 51N (EPSG 32651) and back. Target: each direction in at most 0.5 s, that is at least
// 2,000,000 points per second. The counters report points per second beside the target; the peer
// figure is the plain call of the method function, without the driver's unit and axis handling.
#include "geodesy/crs.hpp"
#include "geodesy/geodesic.hpp"
#include "geodesy/projections.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int64_t kPoints = 1000000;
constexpr double kTargetPerSecond = kPoints / 0.5;

struct Points {
    std::vector<double> lon, lat, x, y;
};

const Points& points() {
    static const Points pts = [] {
        Points p;
        std::mt19937_64 rng(51);
        std::uniform_real_distribution<double> lon(120, 126), lat(0, 84);
        geodesy::Crs utm = *geodesy::crsByCode(32651);
        for (int64_t i = 0; i < kPoints; ++i) {
            p.lon.push_back(lon(rng));
            p.lat.push_back(lat(rng));
            geodesy::XY q = geodesy::forward(utm, p.lon.back(), p.lat.back());
            p.x.push_back(q.x);
            p.y.push_back(q.y);
        }
        return p;
    }();
    return pts;
}

void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(kPoints), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["target_points_per_s"] = kTargetPerSecond;
}

void BM_TmForwardMillion(benchmark::State& state) {
    const Points& p = points();
    geodesy::Crs utm = *geodesy::crsByCode(32651);
    for (auto _ : state) {
        double sum = 0;
        for (int64_t i = 0; i < kPoints; ++i) {
            geodesy::XY q = geodesy::forward(utm, p.lon[i], p.lat[i]);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state);
}
BENCHMARK(BM_TmForwardMillion)->Unit(benchmark::kMillisecond);

void BM_TmInverseMillion(benchmark::State& state) {
    const Points& p = points();
    geodesy::Crs utm = *geodesy::crsByCode(32651);
    for (auto _ : state) {
        double sum = 0;
        for (int64_t i = 0; i < kPoints; ++i) {
            geodesy::XY q = geodesy::inverse(utm, p.x[i], p.y[i]);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state);
}
BENCHMARK(BM_TmInverseMillion)->Unit(benchmark::kMillisecond);

// The peer: the method functions alone, radians in and out.
void BM_TmMethodForwardMillion(benchmark::State& state) {
    const Points& p = points();
    geodesy::Crs utm = *geodesy::crsByCode(32651);
    for (auto _ : state) {
        double sum = 0;
        for (int64_t i = 0; i < kPoints; ++i) {
            geodesy::XY q = geodesy::tmercForward(utm.projection, (p.lon[i] - 123) * geodesy::degree,
                                                  p.lat[i] * geodesy::degree);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state);
}
BENCHMARK(BM_TmMethodForwardMillion)->Unit(benchmark::kMillisecond);

void BM_TmMethodInverseMillion(benchmark::State& state) {
    const Points& p = points();
    geodesy::Crs utm = *geodesy::crsByCode(32651);
    for (auto _ : state) {
        double sum = 0;
        for (int64_t i = 0; i < kPoints; ++i) {
            geodesy::XY q = geodesy::tmercInverse(utm.projection, p.x[i], p.y[i]);
            sum += q.x + q.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state);
}
BENCHMARK(BM_TmMethodInverseMillion)->Unit(benchmark::kMillisecond);

} // namespace
