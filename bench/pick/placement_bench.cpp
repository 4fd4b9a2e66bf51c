// Block auto-placement per pointer move: 50 corridors of parallel walls, a door placed in 16 of
// them, 10,000 random lines of clutter, and the cursor moving along the empty corridors. The learned
// patterns are cached after the first move, so this measures the spatial query around the cursor
// and the candidate loop. Target: one update within a frame at 60 Hz (16 ms), as it runs on every
// pointer move while a block is being inserted. Peer: the bare object snap search (BM_ObjectSnap).
#include "core/drawing.hpp"
#include "query/index.hpp"
#include "query/placement.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace zed;
using namespace zed::core;
using namespace zed::query;

namespace {

struct PlacementScene {
    Drawing drawing;
    SpatialIndex index;
};

const PlacementScene& placementScene() {
    static PlacementScene* scene = [] {
        auto* s = new PlacementScene;
        Drawing& d = s->drawing;
        d = emptyDrawing();
        Block door;
        door.name = rt::Str("Door");
        PolylineData sq;
        sq.vertices = {Point2{0, 0}, Point2{1, 0}, Point2{1, 1}, Point2{0, 1}};
        sq.closed = true;
        Entity outline;
        setPayload(outline, sq);
        door.entities.push(outline);
        d.blocks.push(door);
        auto line = [&](double x0, double y0, double x1, double y1) {
            Entity e;
            setPayload(e, LineData{x0, y0, x1, y1});
            addEntity(d, std::move(e));
        };
        for (int k = 0; k < 50; ++k) {
            line(-100, 20.0 * k - 0.25, 100, 20.0 * k - 0.25);
            line(-100, 20.0 * k + 1.25, 100, 20.0 * k + 1.25);
        }
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<double> x(-100, 100), y(0, 1000), a(0, 6.283185307179586);
        for (int i = 0; i < 10000; ++i) {
            double px = x(rng), py = y(rng), t = a(rng);
            // Clutter stays out of the corridors so that they remain good places.
            if (std::fmod(py + 2.0, 20.0) < 4.0) continue;
            line(px, py, px + 2 * std::cos(t), py + 2 * std::sin(t));
        }
        for (int k = 0; k < 16; ++k) {
            InsertData ins;
            ins.blockName = rt::Str("Door");
            ins.x = -50, ins.y = 20.0 * k;
            Entity e;
            setPayload(e, ins);
            addEntity(d, std::move(e));
        }
        s->index = buildIndex(d);
        return s;
    }();
    return *scene;
}

void BM_AutoPlaceUpdate(benchmark::State& state) {
    const PlacementScene& scene = placementScene();
    AutoPlaceState st;
    st.blockName = rt::Str("Door");
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> x(-90, 90);
    std::uniform_int_distribution<int> corridor(16, 49);
    int64_t suggestions = 0;
    for (auto _ : state) {
        Point2 cursor{x(rng), 20.0 * corridor(rng) + 0.2};
        autoPlaceUpdate(st, AutoPlaceInput{scene.drawing, scene.index, 1, true, rt::Str("INSERT"), cursor});
        suggestions += st.suggestions.size();
    }
    state.counters["suggestions"] =
        static_cast<double>(suggestions) / static_cast<double>(state.iterations());
    state.counters["patterns"] = static_cast<double>(st.patterns.size());
    state.counters["target_us"] = 16000;
}

} // namespace

BENCHMARK(BM_AutoPlaceUpdate)->Unit(benchmark::kMicrosecond);
