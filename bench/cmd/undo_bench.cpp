// Commands committed on a million-entity drawing through the engine's own input path: each command
// records one whole-drawing undo snapshot. Targets: at most 1 MB and 1 ms per command committed.
// The peer is a snapshot taken as a flat copy of the same entity list (what undo would cost if the
// drawing did not share its unchanged parts).
//
// Memory is the growth of the heap in use (glibc's mallinfo2), reported in counters.
#include "cmd/engine.hpp"
#include "cmd/select.hpp"
#include "cmd/shell_actions.hpp"
#include "core/drawing.hpp"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <random>

using namespace zed;
using namespace rt::literals;

namespace {

double heapInUse() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

template <class F> double microsPer(int64_t n, F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
           static_cast<double>(n);
}

const cmd::EditorState& millionEntityDocument() {
    static cmd::EditorState* st = [] {
        core::Drawing d = core::newDrawing(true);
        std::mt19937_64 rng(17);
        std::uniform_real_distribution<double> pos(0.0, 100000.0), len(1.0, 20.0);
        for (int64_t i = 0; i < 1000000; ++i) {
            double x = pos(rng), y = pos(rng), l = len(rng);
            core::Entity e;
            e.layer = (i % 7 == 0) ? "Walls"_s : "0"_s;
            core::setPayload(e, core::LineData{x, y, x + l, y + l / 2});
            core::addEntity(d, std::move(e));
        }
        return new cmd::EditorState(cmd::newEditorState(std::move(d)));
    }();
    return *st;
}

void act(cmd::StateAccess s, const char* text) {
    cmd::UiPayload p;
    p.text = rt::Str(text);
    cmd::handleUiAction(s, cmd::uiText, p);
}

void enter(cmd::StateAccess s) {
    cmd::handleUiAction(s, cmd::uiEnter, cmd::UiPayload{});
}

// LINE with two typed points and Enter: one entity added, one undo step recorded.
void BM_LineCommandCommitted(benchmark::State& state) {
    const int64_t commands = state.range(0);
    double bytes = 0, micros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cmd::EditorState st = millionEntityDocument();
        cmd::StateAccess s = cmd::StateAccess::of(st);
        // The document's first change makes its lists its own, as after any earlier edit.
        act(s, "L");
        act(s, "0,0");
        act(s, "1,1");
        enter(s);
        st.log = {};
        state.ResumeTiming();
        double before = heapInUse();
        micros = microsPer(commands, [&] {
            for (int64_t i = 0; i < commands; ++i) {
                act(s, "L");
                act(s, "10,10");
                act(s, "20,15");
                enter(s);
            }
        });
        bytes = (heapInUse() - before) / static_cast<double>(commands);
        benchmark::DoNotOptimize(st.undoStack.size());
        state.PauseTiming();
        st = cmd::EditorState{};
        state.ResumeTiming();
    }
    state.counters["entities"] = 1e6;
    state.counters["bytesPerCommand"] = bytes;
    state.counters["targetBytesPerCommand"] = 1e6;
    state.counters["usPerCommand"] = micros;
    state.counters["targetUsPerCommand"] = 1000;
}
BENCHMARK(BM_LineCommandCommitted)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// ERASE of one picked entity: one entity removed, one undo step recorded.
void BM_EraseCommandCommitted(benchmark::State& state) {
    const int64_t commands = state.range(0);
    double bytes = 0, micros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cmd::EditorState st = millionEntityDocument();
        cmd::StateAccess s = cmd::StateAccess::of(st);
        act(s, "L");
        act(s, "0,0");
        act(s, "1,1");
        enter(s);
        state.ResumeTiming();
        double before = heapInUse();
        micros = microsPer(commands, [&] {
            for (int64_t i = 0; i < commands; ++i) {
                core::Handle h = st.drawing.entities[(i * 7919) % st.drawing.entities.size()].handle;
                cmd::setPickFirst(st, rt::List<core::Handle>{h});
                act(s, "ERASE");
            }
        });
        bytes = (heapInUse() - before) / static_cast<double>(commands);
        benchmark::DoNotOptimize(st.undoStack.size());
        state.PauseTiming();
        st = cmd::EditorState{};
        state.ResumeTiming();
    }
    state.counters["bytesPerCommand"] = bytes;
    state.counters["targetBytesPerCommand"] = 1e6;
    state.counters["usPerCommand"] = micros;
    state.counters["targetUsPerCommand"] = 1000;
}
BENCHMARK(BM_EraseCommandCommitted)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// U after a one-entity command: the snapshot comes back and only the changed handle is queued.
void BM_UndoAfterOneEntityCommand(benchmark::State& state) {
    const int64_t commands = state.range(0);
    double micros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cmd::EditorState st = millionEntityDocument();
        cmd::StateAccess s = cmd::StateAccess::of(st);
        for (int64_t i = 0; i < commands; ++i) {
            act(s, "L");
            act(s, "10,10");
            act(s, "20,15");
            enter(s);
        }
        state.ResumeTiming();
        micros = microsPer(commands, [&] {
            for (int64_t i = 0; i < commands; ++i)
                act(s, "U");
        });
        benchmark::DoNotOptimize(st.redoStack.size());
        state.PauseTiming();
        st = cmd::EditorState{};
        state.ResumeTiming();
    }
    state.counters["usPerUndo"] = micros;
}
BENCHMARK(BM_UndoAfterOneEntityCommand)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peer: a snapshot as a flat copy of the million entities before a one-entity change.
void BM_FlatCopySnapshotPeer(benchmark::State& state) {
    const int64_t steps = 3;
    double bytes = 0, micros = 0;
    for (auto _ : state) {
        rt::List<core::Entity> flat = millionEntityDocument().drawing.entities.toList();
        std::vector<rt::List<core::Entity>> undo;
        double before = heapInUse();
        micros = microsPer(steps, [&] {
            for (int64_t i = 0; i < steps; ++i) {
                undo.push_back(flat);
                flat.update(i * 7919, [&](core::Entity& e) { e.color = core::Color::index(1 + i); });
            }
        });
        bytes = (heapInUse() - before) / static_cast<double>(steps);
    }
    state.counters["bytesPerSnapshot"] = bytes;
    state.counters["usPerSnapshot"] = micros;
}
BENCHMARK(BM_FlatCopySnapshotPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
