// The drawing model at scale: adding a million entities, undo snapshots that each change one entity,
// and the spatial index over a million entities with window queries.
//
// Memory is measured as the growth of the heap in use (glibc's mallinfo2) and reported in counters.
#include "core/drawing.hpp"
#include "query/index.hpp"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>
#include <vector>

using namespace zed;
using namespace zed::core;
using namespace rt::literals;

namespace {

constexpr double kArea = 100000.0; // entities are spread over a square this wide

double heapInUse() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// A mix of the common kinds: mostly lines, some polylines and circles, a few texts.
Entity makeEntity(std::mt19937_64& rng, int64_t i) {
    std::uniform_real_distribution<double> pos(0.0, kArea), len(1.0, 20.0), angle(0.0, 6.283185307179586);
    double x = pos(rng), y = pos(rng), l = len(rng), a = angle(rng);
    Entity e;
    e.layer = (i % 7 == 0) ? "Walls"_s : "0"_s;
    switch (i % 10) {
    case 0:
    case 1: {
        PolylineData p;
        p.vertices = {Point2{x, y}, Point2{x + l, y}, Point2{x + l, y + l}, Point2{x, y + l}};
        p.closed = true;
        setPayload(e, std::move(p));
        break;
    }
    case 2: {
        setPayload(e, CircleData{x, y, l / 2});
        break;
    }
    case 3: {
        TextData t;
        t.x = x, t.y = y, t.height = 2.5, t.contents = "Room"_s;
        setPayload(e, std::move(t));
        break;
    }
    default: {
        setPayload(e, LineData{x, y, x + l * std::cos(a), y + l * std::sin(a)});
        break;
    }
    }
    return e;
}

Drawing makeDrawing(int64_t n) {
    std::mt19937_64 rng(7);
    Drawing d = emptyDrawing();
    d.entities.reserve(n);
    for (int64_t i = 0; i < n; ++i)
        addEntity(d, makeEntity(rng, i));
    return d;
}

const Drawing& millionEntities() {
    static const Drawing d = makeDrawing(1000000);
    return d;
}

const query::SpatialIndex& millionIndex() {
    static const query::SpatialIndex ix = query::buildIndex(millionEntities());
    return ix;
}

void BM_AddEntities(benchmark::State& state) {
    int64_t n = state.range(0);
    std::mt19937_64 rng(7);
    std::vector<Entity> prepared;
    prepared.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        prepared.push_back(makeEntity(rng, i));
    double bytes = 0;
    for (auto _ : state) {
        double before = heapInUse();
        Drawing d = emptyDrawing();
        for (const Entity& e : prepared)
            addEntity(d, e);
        benchmark::DoNotOptimize(d.entities.size());
        bytes = heapInUse() - before;
    }
    state.counters["entities"] = static_cast<double>(n);
    state.counters["listBytesPerEntity"] = bytes / static_cast<double>(n);
    state.counters["sizeofEntity"] = sizeof(Entity);
}
BENCHMARK(BM_AddEntities)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each step changes one entity of the document's drawing after keeping the previous drawing as an
// undo snapshot, as the command engine does; the snapshot keeps the entity list it shared.
void BM_UndoSnapshots(benchmark::State& state) {
    int64_t n = state.range(0), steps = state.range(1);
    Drawing base = makeDrawing(n);
    double perSnapshot = 0;
    for (auto _ : state) {
        Drawing d = base;
        std::vector<Drawing> undo;
        undo.reserve(static_cast<size_t>(steps));
        d.entities.update(0, [](Entity&) {}); // the document's own list, as after its first edit
        double before = heapInUse();
        for (int64_t s = 0; s < steps; ++s) {
            undo.push_back(d);
            int64_t at = (s * 7919) % n;
            Entity e = d.entities[at];
            e.color = Color::index(1 + s % 255);
            replaceEntity(d, std::move(e));
        }
        perSnapshot = (heapInUse() - before) / static_cast<double>(steps);
        benchmark::DoNotOptimize(undo.size());
    }
    state.counters["entities"] = static_cast<double>(n);
    state.counters["snapshots"] = static_cast<double>(steps);
    state.counters["bytesPerSnapshot"] = perSnapshot;
    state.counters["bytesPerSnapshotPerEntity"] = perSnapshot / static_cast<double>(n);
}
// A hundred snapshots of a million entities would hold about 21 GB; the cost per snapshot is linear in
// the entity count, so a hundred are kept of 100,000 entities and ten of a million.
BENCHMARK(BM_UndoSnapshots)
    ->Args({100000, 100})
    ->Args({1000000, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_BuildIndex(benchmark::State& state) {
    const Drawing& d = millionEntities();
    double bytes = 0, cellSize = 0;
    for (auto _ : state) {
        double before = heapInUse();
        query::SpatialIndex ix = query::buildIndex(d);
        bytes = heapInUse() - before;
        cellSize = ix.cellSize;
        benchmark::DoNotOptimize(ix.extents.size());
    }
    state.counters["entities"] = static_cast<double>(d.entities.size());
    state.counters["cellSize"] = cellSize;
    state.counters["indexBytesPerEntity"] = bytes / static_cast<double>(d.entities.size());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WindowQueries(benchmark::State& state) {
    const query::SpatialIndex& ix = millionIndex();
    double window = static_cast<double>(state.range(0));
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(0.0, kArea - window);
    std::vector<std::pair<double, double>> corners(10000);
    for (auto& c : corners)
        c = {pos(rng), pos(rng)};
    int64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& [x, y] : corners) {
            rt::List<Handle> h =
                query::handlesInDrawOrder(ix, query::indexRange(ix, x, y, x + window, y + window));
            found += h.size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["queries"] = 10000;
    state.counters["hitsPerQuery"] = static_cast<double>(found) / 10000.0;
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WindowQueries)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
