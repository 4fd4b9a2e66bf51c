// Speed of the terrain engine on large inputs. Targets: the Delaunay triangulation of 1,000,000
// random points in at most 1 s on the development machine (the memory per point is reported beside
// it); the same for 1,000,000 points on a grid, where every four points are cocircular and the
// exact stage of the in-circle test decides; contours of a 1,000,000-triangle surface at 100
// levels; and elevation queries through the triangle index.
#include "tin/mesh.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace zed;
using namespace zed::tin;

namespace {

size_t meshBytes(const TinMesh& m) {
    return m.q.capacity() * 16 + m.x.capacity() * 8 * 3 + m.vertTri.capacity() * 4 + m.vertIn.capacity() + m.vertAlias.capacity() * 4 +
           m.triVerts.capacity() * 4 + m.triNbrs.capacity() * 4 + m.edgeFixed.capacity() + m.triDead.capacity();
}

void triangulate(benchmark::State& state, const rt::List<Point3>& pts) {
    size_t bytes = 0;
    for (auto _ : state) {
        TinMesh m = newMesh(pts);
        addVertices(m, pts);
        bool ok = triangulateAll(m);
        benchmark::DoNotOptimize(ok);
        bytes = meshBytes(m);
    }
    state.counters["points"] = double(pts.size());
    state.counters["bytes_per_point"] = double(bytes) / double(pts.size());
    state.counters["target_s"] = 1.0;
}

void BM_DelaunayRandom1M(benchmark::State& state) {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(0, 10000);
    rt::List<Point3> pts = rt::List<Point3>::withCapacity(1000000);
    for (int i = 0; i < 1000000; ++i) pts.push({u(rng), u(rng), u(rng) * 0.01});
    triangulate(state, pts);
}
BENCHMARK(BM_DelaunayRandom1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DelaunayGrid1M(benchmark::State& state) {
    rt::List<Point3> pts = rt::List<Point3>::withCapacity(1000000);
    for (int i = 0; i < 1000; ++i)
        for (int j = 0; j < 1000; ++j) pts.push({double(i), double(j), std::sin(i * 0.01) + std::cos(j * 0.01)});
    triangulate(state, pts);
}
BENCHMARK(BM_DelaunayGrid1M)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
