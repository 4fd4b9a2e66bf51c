// Speed of the terrain engine on large inputs. Target: the Delaunay triangulation of 1,000,000
// random points in at most 1 s on the development machine, with the memory per point reported
// beside it. Reported without a target: the same for 1,000,000 points on a grid (every four
// neighbours cocircular, so the exact stage of the in-circle test decides); contours of a
// 1,000,000-triangle surface at 100 levels; the triangle index of that surface and elevation
// queries through it; the whole surface build of 1,000,000 points with breaklines; and cut and
// fill between that surface and a design surface.
#include "tin/build.hpp"
#include "tin/contour.hpp"
#include "tin/mesh.hpp"
#include "tin/query.hpp"
#include "tin/volume.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace zed;
using namespace zed::tin;

namespace {

size_t meshBytes(const TinMesh& m) {
    return m.q.capacity() * 16 + m.x.capacity() * 8 * 3 + m.vertTri.capacity() * 4 + m.vertIn.capacity() +
           m.vertAlias.capacity() * 4 + m.tri.capacity() * sizeof(MeshTriangle);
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
    for (int i = 0; i < 1000000; ++i)
        pts.push({u(rng), u(rng), u(rng) * 0.01});
    triangulate(state, pts);
}
BENCHMARK(BM_DelaunayRandom1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DelaunayGrid1M(benchmark::State& state) {
    rt::List<Point3> pts = rt::List<Point3>::withCapacity(1000000);
    for (int i = 0; i < 1000; ++i)
        for (int j = 0; j < 1000; ++j)
            pts.push({double(i), double(j), std::sin(i * 0.01) + std::cos(j * 0.01)});
    triangulate(state, pts);
}
BENCHMARK(BM_DelaunayGrid1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// A rolling terrain on a 709 x 709 grid: 1,002,528 triangles.
const Surface& terrain() {
    static const Surface s = [] {
        SurfaceSite site;
        Surface g;
        g.id = 1;
        g.kind = SurfaceKind::grid;
        g.definition.gridCols = 709;
        g.definition.gridRows = 709;
        for (int r = 0; r < 709; ++r)
            for (int c = 0; c < 709; ++c)
                g.definition.gridZ.push(100 + 20 * std::sin(c * 0.013) * std::cos(r * 0.017) + 0.01 * c);
        site.surfaces.push(g);
        return buildSurface(site, 0);
    }();
    return s;
}

// No target is set for contours and queries; the figures are reported as measured.
void BM_Contours1MTriangles100Levels(benchmark::State& state) {
    const Surface& s = terrain();
    int64_t lines = 0;
    for (auto _ : state) {
        ContourLevels c = buildContours(s, 0.4, 80.0, 119.6);
        lines = 0;
        for (const auto& level : c.lines)
            lines += level.size();
        benchmark::DoNotOptimize(c);
    }
    state.counters["triangles"] = double(s.tris.size() / 3);
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_Contours1MTriangles100Levels)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TriangleIndexBuild1M(benchmark::State& state) {
    const Surface& s = terrain();
    for (auto _ : state)
        benchmark::DoNotOptimize(indexTriangles(s));
}
BENCHMARK(BM_TriangleIndexBuild1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ElevationQueries(benchmark::State& state) {
    const Surface& s = terrain();
    TriangleIndex index = indexTriangles(s);
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0, 708);
    std::vector<std::pair<double, double>> at(100000);
    for (auto& p : at)
        p = {u(rng), u(rng)};
    for (auto _ : state) {
        double sum = 0;
        for (auto [x, y] : at)
            sum += elevationAt(s, index, x, y).second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(at.size()));
}
BENCHMARK(BM_ElevationQueries)->Unit(benchmark::kMillisecond);

// The whole surface build of 1,000,000 survey points with 300 breaklines: triangulation,
// forcing, output arrays and notes. No target is set; reported for comparison with the bare mesh.
void BM_SurfaceBuildOf1MPointsWithBreaklines(benchmark::State& state) {
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> u(0, 10000);
    SurfaceSite site;
    Surface s;
    s.id = 1;
    s.definition.pts = rt::List<Point3>::withCapacity(1000000);
    for (int i = 0; i < 1000000; ++i)
        s.definition.pts.push({u(rng), u(rng), u(rng) * 0.01});
    // 300 breaklines of 20 vertices each, about 30 units apart (a few point spacings), as a
    // surveyed kerb or ditch line would be.
    std::uniform_real_distribution<double> step(-30, 30);
    for (int k = 0; k < 300; ++k) {
        Breakline b;
        double x = u(rng), y = u(rng);
        for (int j = 0; j < 20; ++j) {
            b.pts.push({x, y, 50});
            x += step(rng);
            y += step(rng);
        }
        s.definition.breaklines.push(b);
    }
    site.surfaces.push(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSurface(site, 0));
}
BENCHMARK(BM_SurfaceBuildOf1MPointsWithBreaklines)->Unit(benchmark::kMillisecond)->Iterations(1);

// Cut and fill between the 1,000,000-triangle terrain and a design plane of 20,000 triangles.
void BM_VolumesAgainstAPlane(benchmark::State& state) {
    const Surface& ground = terrain();
    SurfaceSite site;
    Surface g;
    g.id = 2;
    g.kind = SurfaceKind::grid;
    g.definition.gridCols = 101;
    g.definition.gridRows = 101;
    g.definition.gridSpacing = 7.08;
    for (int r = 0; r < 101; ++r)
        for (int c = 0; c < 101; ++c)
            g.definition.gridZ.push(100 + 0.02 * c);
    site.surfaces.push(g);
    Surface design = buildSurface(site, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeVolumes(ground, design, {}, 1, 1));
}
BENCHMARK(BM_VolumesAgainstAPlane)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
