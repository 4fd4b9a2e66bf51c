// The drawing model at scale: adding a million entities, undo snapshots that each change one entity,
// handle operations and iteration beside a flat list of the same entities, and the spatial index over
// a million entities with window queries.
//
// Memory is measured as the growth of the heap in use (glibc's mallinfo2) and reported in counters.
#include "cmd/document.hpp"
#include "core/drawing.hpp"
#include "query/index.hpp"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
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

template <class F> double nanosPer(int64_t n, F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
           static_cast<double>(n);
}

// Each step changes one entity of the document's drawing after keeping the previous drawing as an
// undo snapshot, as the command engine does. Targets: at most 1 MB and 1 ms per snapshot. The peer
// is the same step on a flat list of the same entities (three steps: each copies the whole list).
void BM_UndoSnapshots(benchmark::State& state) {
    int64_t n = state.range(0), steps = state.range(1);
    const Drawing& base = millionEntities();
    double perSnapshot = 0, nanos = 0;
    for (auto _ : state) {
        Drawing d = base;
        std::vector<Drawing> undo;
        undo.reserve(static_cast<size_t>(steps));
        d.entities.update(0, [](Entity&) {}); // the document's own list, as after its first edit
        double before = heapInUse();
        nanos = nanosPer(steps, [&] {
            for (int64_t s = 0; s < steps; ++s) {
                undo.push_back(d);
                int64_t at = (s * 7919) % n;
                Entity e = d.entities[at];
                e.color = Color::index(1 + s % 255);
                replaceEntity(d, std::move(e));
            }
        });
        perSnapshot = (heapInUse() - before) / static_cast<double>(steps);
        benchmark::DoNotOptimize(undo.size());
    }
    double flatPerSnapshot = 0, flatNanos = 0;
    {
        const int64_t flatSteps = 3;
        rt::List<Entity> flat = base.entities.toList();
        std::vector<rt::List<Entity>> undo;
        double before = heapInUse();
        flatNanos = nanosPer(flatSteps, [&] {
            for (int64_t s = 0; s < flatSteps; ++s) {
                undo.push_back(flat);
                flat.update((s * 7919) % n, [&](Entity& e) { e.color = Color::index(1 + s % 255); });
            }
        });
        flatPerSnapshot = (heapInUse() - before) / static_cast<double>(flatSteps);
    }
    state.counters["entities"] = static_cast<double>(n);
    state.counters["snapshots"] = static_cast<double>(steps);
    state.counters["bytesPerSnapshot"] = perSnapshot;
    state.counters["flatBytesPerSnapshot"] = flatPerSnapshot;
    state.counters["targetBytesPerSnapshot"] = 1e6;
    state.counters["usPerChangeAndSnapshot"] = nanos / 1000.0;
    state.counters["flatUsPerChangeAndSnapshot"] = flatNanos / 1000.0;
    state.counters["targetUs"] = 1000;
}
BENCHMARK(BM_UndoSnapshots)->Args({1000000, 100})->Unit(benchmark::kMillisecond)->Iterations(1);

// Replace, find and delete one entity by handle in a million-entity drawing (target: 2 us each),
// beside a search of a flat list from the front for the same handles.
void BM_HandleOperations(benchmark::State& state) {
    const Drawing& base = millionEntities();
    int64_t n = base.entities.size();
    std::mt19937_64 rng(13);
    const int64_t ops = 10000;
    std::vector<Handle> handles(static_cast<size_t>(ops));
    for (auto& h : handles)
        h = base.entities[static_cast<int64_t>(rng() % static_cast<uint64_t>(n))].handle;
    double findNs = 0, replaceNs = 0, deleteNs = 0;
    for (auto _ : state) {
        Drawing d = base;
        int64_t found = 0;
        findNs = nanosPer(ops, [&] {
            for (Handle h : handles)
                found += d.entities.findHandle(h) != nullptr;
        });
        std::vector<Entity> changed;
        changed.reserve(handles.size());
        for (Handle h : handles) {
            changed.push_back(*d.entities.findHandle(h));
            changed.back().thickness = 1.0;
        }
        replaceNs = nanosPer(ops, [&] {
            for (Entity& e : changed)
                replaceEntity(d, std::move(e));
        });
        deleteNs = nanosPer(ops, [&] {
            for (Handle h : handles)
                deleteEntities(d, rt::Set<Handle>{h});
        });
        benchmark::DoNotOptimize(found);
    }
    rt::List<Entity> flat = base.entities.toList();
    const int64_t flatOps = 20;
    int64_t flatFound = 0;
    double flatFindNs = nanosPer(flatOps, [&] {
        for (int64_t k = 0; k < flatOps; ++k) {
            Handle h = handles[static_cast<size_t>(k)];
            for (const Entity& e : flat)
                if (e.handle == h) {
                    ++flatFound;
                    break;
                }
        }
    });
    benchmark::DoNotOptimize(flatFound);
    state.counters["findUs"] = findNs / 1000.0;
    state.counters["replaceUs"] = replaceNs / 1000.0;
    state.counters["deleteUs"] = deleteNs / 1000.0;
    state.counters["flatFindUs"] = flatFindNs / 1000.0;
    state.counters["targetUs"] = 2;
}
BENCHMARK(BM_HandleOperations)->Unit(benchmark::kMillisecond)->Iterations(1);

// Sum of one field over every entity (target: at most 1.5x the flat list).
void BM_IterateEntities(benchmark::State& state) {
    const Drawing& base = millionEntities();
    rt::List<Entity> flat = base.entities.toList();
    int64_t n = base.entities.size();
    double ours = 0, peer = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        int64_t a = 0, b = 0;
        peer += nanosPer(n, [&] {
            for (const Entity& e : flat)
                a += e.lineweight;
        });
        ours += nanosPer(n, [&] {
            for (const Entity& e : base.entities)
                b += e.lineweight;
        });
        benchmark::DoNotOptimize(a + b);
        ++rounds;
    }
    state.counters["nsPerEntity"] = ours / static_cast<double>(rounds);
    state.counters["flatNsPerEntity"] = peer / static_cast<double>(rounds);
    state.counters["ratio"] = ours / peer;
    state.counters["targetRatio"] = 1.5;
}
BENCHMARK(BM_IterateEntities)->Unit(benchmark::kMillisecond);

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

// Bringing the document's index up to date after one entity was edited in place and after one was
// deleted (target: 1 ms each).
void BM_RefreshAfterOneChange(benchmark::State& state) {
    core::Boxed<query::DocumentState> box{query::DocumentState{millionEntities()}};
    rt::Lens<query::DocumentState> doc = cmd::documentLens(box);
    doc().spatialIndex = millionIndex();
    // One edit and one deletion first, so that every part of the index the document holds is its
    // own (not shared with the benchmark's copy) as it is in a running program.
    {
        Entity e = doc().drawing.entities[0];
        replaceEntity(doc().drawing, e);
        doc().changedHandles = {e.handle};
        refreshIndex(doc);
        Handle gone = doc().drawing.entities[1].handle;
        deleteEntities(doc().drawing, rt::Set<Handle>{gone});
        doc().changedHandles = {gone};
        refreshIndex(doc);
    }
    std::mt19937_64 rng(17);
    double editNs = 0, deleteNs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto any = [&] {
            uint64_t size = static_cast<uint64_t>(doc().drawing.entities.size());
            return doc().drawing.entities[static_cast<int64_t>(rng() % size)].handle;
        };
        Handle h = any();
        Entity e = *doc().drawing.entities.findHandle(h);
        e.thickness += 1.0;
        replaceEntity(doc().drawing, e);
        doc().changedHandles = {h};
        editNs += nanosPer(1, [&] { query::refreshIndex(doc); });
        Handle gone = any();
        deleteEntities(doc().drawing, rt::Set<Handle>{gone});
        doc().changedHandles = {gone};
        deleteNs += nanosPer(1, [&] { query::refreshIndex(doc); });
        ++rounds;
    }
    state.counters["usAfterEdit"] = editNs / 1000.0 / static_cast<double>(rounds);
    state.counters["usAfterDelete"] = deleteNs / 1000.0 / static_cast<double>(rounds);
    state.counters["targetUs"] = 1000;
}
BENCHMARK(BM_RefreshAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(5);

// A million entities of which 1 % are long lines, from `lo` to `hi` percent of the drawing's width
// long (every one of them covers far more than the 256 cells of the base grid).
Drawing millionWithLongEntities(double lo, double hi) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> pos(0.0, kArea), len(kArea * lo / 100, kArea * hi / 100),
        angle(0.0, 6.283185307179586);
    Drawing out = emptyDrawing();
    for (int64_t i = 0; i < 1000000; ++i) {
        if (i % 100 == 50) {
            double x = pos(rng), y = pos(rng), l = len(rng), a = angle(rng);
            Entity e;
            setPayload(e, LineData{x, y, x + l * std::cos(a), y + l * std::sin(a)});
            addEntity(out, std::move(e));
        } else {
            addEntity(out, makeEntity(rng, i));
        }
    }
    return out;
}

// A point query (target: 2 us) in the million-entity index with 1 % long entities, beside the same
// query in the index without long entities as the peer. Lines of 2-5 % of the width stand for roads
// and boundaries across a site; lines of 10-20 % are a harsher case in which every point lies in
// the boxes of dozens of them, all of which a query returns.
void BM_PointQuery(benchmark::State& state) {
    double lo = static_cast<double>(state.range(0)), hi = static_cast<double>(state.range(1));
    query::SpatialIndex withLong;
    {
        Drawing d = millionWithLongEntities(lo, hi);
        withLong = query::buildIndex(d);
    }
    const query::SpatialIndex& plain = millionIndex();
    std::mt19937_64 rng(29);
    std::uniform_real_distribution<double> pos(0.0, kArea);
    std::vector<std::pair<double, double>> points(100000);
    for (auto& p : points)
        p = {pos(rng), pos(rng)};
    double ours = 0, peer = 0;
    int64_t rounds = 0, found = 0, foundWithLong = 0;
    for (auto _ : state) {
        ours += nanosPer(static_cast<int64_t>(points.size()), [&] {
            for (const auto& [x, y] : points)
                foundWithLong += query::indexRange(withLong, x, y, x, y).size();
        });
        peer += nanosPer(static_cast<int64_t>(points.size()), [&] {
            for (const auto& [x, y] : points)
                found += query::indexRange(plain, x, y, x, y).size();
        });
        ++rounds;
    }
    benchmark::DoNotOptimize(found);
    state.counters["longPercentOfWidthFrom"] = lo;
    state.counters["longPercentOfWidthTo"] = hi;
    state.counters["hitsPerQueryWithLong"] =
        static_cast<double>(foundWithLong) / static_cast<double>(rounds * static_cast<int64_t>(points.size()));
    state.counters["usPerQueryWithLong"] = ours / 1000.0 / static_cast<double>(rounds);
    state.counters["usPerQueryNoLong"] = peer / 1000.0 / static_cast<double>(rounds);
    state.counters["targetUs"] = 2;
}
BENCHMARK(BM_PointQuery)->Args({2, 5})->Args({10, 20})->Unit(benchmark::kMillisecond)->Iterations(3);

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
