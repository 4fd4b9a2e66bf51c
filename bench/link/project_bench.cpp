// Saving and opening a large project: 1,000,000 survey points in the site and a 1,000,000-entity
// drawing, each on its own and together. Reported: the time of each step, the file size and the
// peak resident memory of the step above what the process held before it. The peer is the DXF
// reader on its own, reading the same drawing part, which a project open cannot beat.
#include "core/drawing.hpp"
#include "core/entity_types.hpp"
#include "dxf/read.hpp"
#include "link/dxf_out.hpp"
#include "link/file.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>

using namespace zed;
using namespace rt::literals;

namespace {

// Resident memory high-water mark in bytes, from the kernel's own count; reset() starts a new peak.
struct Rss {
    static long field(const char* name) {
        FILE* f = std::fopen("/proc/self/status", "r");
        if (!f) return 0;
        char line[256];
        long kb = 0;
        size_t n = std::strlen(name);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, name, n) == 0) kb = std::atol(line + n);
        std::fclose(f);
        return kb * 1024;
    }
    static void reset() {
        // Hand freed heap back first, or a step could reuse pages an earlier one left resident and
        // show no growth at all.
        malloc_trim(0);
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
    }
    static long peak() { return field("VmHWM:"); }
    static long now() { return field("VmRSS:"); }
};

core::Drawing bigDrawing(int64_t points, int64_t entities) {
    core::Drawing d = core::emptyDrawing();
    for (int64_t i = 0; i < points; ++i) {
        core::CogoPoint p;
        p.id = i + 1;
        p.number = i + 1;
        p.easting = 500000.0 + (i % 1000) * 1.25;
        p.northing = 1600000.0 + (i / 1000) * 1.25;
        p.elevation = 10.0 + (i % 97) * 0.125;
        p.rawDesc = "GND"_s;
        d.site.points.push(std::move(p));
    }
    d.site.nextId = points + 1;
    for (int64_t i = 0; i < entities; ++i) {
        core::Entity e;
        e.handle = 0x100 + i;
        double x = (i % 1000) * 2.0, y = (i / 1000) * 2.0;
        if (i % 2 == 0)
            core::setPayload(e, core::LineData{x, y, x + 1.5, y + 0.5});
        else
            core::setPayload(e, core::CircleData{x, y, 0.75});
        d.entities.push(std::move(e));
    }
    d.nextHandle = 0x100 + entities;
    return d;
}

void report(benchmark::State& state, long before, size_t fileBytes) {
    state.counters["peak_MiB"] = double(Rss::peak() - before) / (1024.0 * 1024.0);
    state.counters["file_MiB"] = double(fileBytes) / (1024.0 * 1024.0);
}

void save(benchmark::State& state, int64_t points, int64_t entities) {
    core::Drawing d = bigDrawing(points, entities);
    size_t bytes = 0;
    Rss::reset();
    long before = Rss::now();
    for (auto _ : state) {
        rt::Bytes out = link::writeProject(d);
        bytes = static_cast<size_t>(out.size());
        benchmark::DoNotOptimize(out);
    }
    report(state, before, bytes);
}

void open(benchmark::State& state, int64_t points, int64_t entities) {
    rt::Bytes file;
    {
        core::Drawing d = bigDrawing(points, entities);
        file = link::writeProject(d);
    }
    Rss::reset();
    long before = Rss::now();
    for (auto _ : state) {
        rt::Result<core::Drawing> r = link::readProject(file.view());
        if (!r) state.SkipWithError(r.error().str().c_str());
        benchmark::DoNotOptimize(r);
    }
    report(state, before, static_cast<size_t>(file.size()));
}

void BM_SaveProject_1MPoints(benchmark::State& s) {
    save(s, 1000000, 0);
}
void BM_OpenProject_1MPoints(benchmark::State& s) {
    open(s, 1000000, 0);
}
void BM_SaveProject_1MEntities(benchmark::State& s) {
    save(s, 0, 1000000);
}
void BM_OpenProject_1MEntities(benchmark::State& s) {
    open(s, 0, 1000000);
}
void BM_SaveProject_1MPointsAnd1MEntities(benchmark::State& s) {
    save(s, 1000000, 1000000);
}
void BM_OpenProject_1MPointsAnd1MEntities(benchmark::State& s) {
    open(s, 1000000, 1000000);
}

// Peer: the DXF reader alone on the drawing part of the 1,000,000-entity project.
void BM_Peer_DxfReadOnly_1MEntities(benchmark::State& state) {
    std::string text;
    {
        core::Drawing d = bigDrawing(0, 1000000);
        text = link::writeDrawingDxf(d).text;
    }
    Rss::reset();
    long before = Rss::now();
    for (auto _ : state) {
        auto r = dxf::readDrawing(text);
        benchmark::DoNotOptimize(r);
    }
    report(state, before, text.size());
}

BENCHMARK(BM_SaveProject_1MPoints)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenProject_1MPoints)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveProject_1MEntities)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenProject_1MEntities)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Peer_DxfReadOnly_1MEntities)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SaveProject_1MPointsAnd1MEntities)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenProject_1MPointsAnd1MEntities)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
