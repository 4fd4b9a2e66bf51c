// The cursor point pipeline per pointer move at a point prompt, with object snap (endpoint,
// midpoint, intersection, nearest), object tracking with two acquired points, and polar tracking
// from a base point, in drawings of 10,000, 100,000 and 1,000,000 random lines at the pick
// benchmark's density. It runs on every pointer move, so it carries the pick target: at most 2x
// growth from 10,000 to 1,000,000 entities and under 100 microseconds at 1,000,000. Peer: the bare
// object snap search of the pick benchmark (BM_ObjectSnap) at the same sizes.
#include "core/drawing.hpp"
#include "query/cursor.hpp"
#include "query/index.hpp"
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

double sideOf(int64_t n) {
    return std::sqrt(static_cast<double>(n) * 100.0);
}

struct Scene {
    Drawing drawing;
    SpatialIndex index;
};

const Scene& sceneOf(int64_t n) {
    static std::map<int64_t, std::unique_ptr<Scene>> built;
    auto& slot = built[n];
    if (!slot) {
        std::mt19937_64 rng(42);
        double side = sideOf(n);
        std::uniform_real_distribution<double> pos(0.0, side), len(1.0, 10.0), ang(0.0, 6.283185307179586);
        auto s = std::make_unique<Scene>();
        s->drawing = emptyDrawing();
        for (int64_t i = 0; i < n; ++i) {
            double x = pos(rng), y = pos(rng), l = len(rng), a = ang(rng);
            Entity e;
            setPayload(e, LineData{x, y, x + l * std::cos(a), y + l * std::sin(a)});
            addEntity(s->drawing, std::move(e));
        }
        s->index = buildIndex(s->drawing);
        slot = std::move(s);
    }
    return *slot;
}

void BM_TrackCursor(benchmark::State& state) {
    const Scene& scene = sceneOf(state.range(0));
    double side = sideOf(state.range(0));
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> pos(0.0, side);
    CursorTrackState track;
    track.acquired = {AcquiredPoint{side / 2, side / 2, 0, 0}, AcquiredPoint{side / 3, side / 4, 0, 0}};
    CursorInput in{scene.drawing};
    in.index = &scene.index;
    in.indexFresh = true;
    in.inputClass = 1;
    in.commandName = rt::Str("LINE");
    in.hasBase = true;
    in.settings.snaps =
        snapFlags({SnapKind::Endpoint, SnapKind::Midpoint, SnapKind::Intersection, SnapKind::Nearest});
    in.settings.otrack = true;
    in.settings.polar = true;
    // 10 pixels per unit: the aperture of 10 pixels is one drawing unit, as in the snap benchmark.
    in.view = CursorView{side / 2, side / 2, 10, 800, 600};
    double t = 0;
    for (auto _ : state) {
        double x = pos(rng), y = pos(rng);
        in.base = Point2{x - 3, y - 3};
        Point2 p = drawingToScreen(in.view, x, y);
        track.pointerX = p.x, track.pointerY = p.y;
        in.now = (t += 0.01);
        CursorOutcome out = trackCursor(track, in);
        benchmark::DoNotOptimize(out);
    }
    state.counters["target_us"] = 100;
}

} // namespace

BENCHMARK(BM_TrackCursor)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
