// Speed of the geometry kernel on large inputs: the box-pair search and segment intersections of
// 100,000 random segments, and the union of two polygons of 100,000 vertices each.
#include "geom/intersect.hpp"
#include "geom/polygon.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace geom = zed::geom;
using geom::Point2;

namespace {

struct Segments {
    std::vector<geom::PathSegment> segments;
    std::vector<geom::Box> boxes;
};

// n segments of length up to `reach` scattered over a square of side `side`.
Segments randomSegments(int n, double side, double reach) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> pos(0, side), step(-reach, reach);
    Segments s;
    const double tol = 10 * std::max(1e-9 * side, 1e-12);
    for (int i = 0; i < n; ++i) {
        geom::PathSegment seg;
        seg.kind = geom::SegmentKind::Line;
        seg.start = {pos(rng), pos(rng)};
        seg.end = {seg.start.x + step(rng), seg.start.y + step(rng)};
        seg.length = std::hypot(seg.end.x - seg.start.x, seg.end.y - seg.start.y);
        s.boxes.push_back(
            {std::min(seg.start.x, seg.end.x) - 4 * tol, std::min(seg.start.y, seg.end.y) - 4 * tol,
             std::max(seg.start.x, seg.end.x) + 4 * tol, std::max(seg.start.y, seg.end.y) + 4 * tol});
        s.segments.push_back(seg);
    }
    return s;
}

void BM_IntersectRandomSegments(benchmark::State& state) {
    const Segments s = randomSegments(static_cast<int>(state.range(0)), 1000.0, 5.0);
    const double tol = 10 * 1e-9 * 1000.0;
    int64_t hits = 0, pairs = 0;
    for (auto _ : state) {
        hits = 0;
        const std::vector<geom::IndexPair> candidates = geom::selfOverlappingBoxPairs(s.boxes);
        pairs = static_cast<int64_t>(candidates.size());
        for (const geom::IndexPair& p : candidates)
            hits += geom::intersectSegments(s.segments[static_cast<size_t>(p.i)],
                                            s.segments[static_cast<size_t>(p.j)], tol)
                        .size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_IntersectRandomSegments)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A circle of radius 100 traced by n vertices with a radial jitter of +-0.05: a long, finely
// wiggled boundary such as a traced survey outline.
rt::List<Point2> randomStar(std::mt19937_64& rng, int n, double cx, double cy) {
    std::uniform_real_distribution<double> radius(99.95, 100.05);
    rt::List<Point2> out = rt::List<Point2>::withCapacity(n);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius(rng);
        out.push({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

void BM_UnionOfLargePolygons(benchmark::State& state) {
    std::mt19937_64 rng(11);
    const int n = static_cast<int>(state.range(0));
    const rt::List<rt::List<Point2>> a{randomStar(rng, n, 0, 0)}, b{randomStar(rng, n, 40, 10)};
    int64_t loops = 0;
    double area = 0;
    for (auto _ : state) {
        const rt::List<rt::List<Point2>> u = geom::clipPolygon(a, b, geom::kClipUnion);
        loops = u.size();
        area = 0;
        for (const auto& l : u)
            area += geom::polygonArea(l);
        benchmark::DoNotOptimize(area);
    }
    state.counters["loops"] = static_cast<double>(loops);
    state.counters["area"] = area;
}
BENCHMARK(BM_UnionOfLargePolygons)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
