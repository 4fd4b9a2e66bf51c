// What the command line costs per keystroke and per answer: completion runs on every frame that
// draws the command line, and every typed number goes through the expression grammar.
//
// Targets: completion of a short prefix at most 100 microseconds (well under 1% of a 60 Hz frame);
// reading a typed length at most 5 microseconds. Peers: the alias map look-up of the same word
// (what an exact command needs) and the C library's strtod of a plain number.
#include "cmd/alias.hpp"
#include "cmd/catalog.hpp"
#include "cmd/format.hpp"
#include "cmd/parse.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace zed;
using namespace rt::literals;

namespace {

void BM_CompleteCommand(benchmark::State& state) {
    const char* texts[] = {"L", "LI", "DIMS", "co", "cannoscale"};
    rt::Str text(texts[state.range(0)]);
    cmd::getCCatalog();
    for (auto _ : state) benchmark::DoNotOptimize(cmd::completeCommand(text, ""_s, true));
    state.SetLabel(text.str() + " (target <= 100 us)");
}
BENCHMARK(BM_CompleteCommand)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_AliasLookupPeer(benchmark::State& state) {
    const rt::Map<rt::Str, rt::Str>& m = cmd::getCAliasMap();
    rt::Str word = "LI"_s;
    for (auto _ : state) benchmark::DoNotOptimize(m.get(word));
    state.SetLabel("peer");
}
BENCHMARK(BM_AliasLookupPeer)->Unit(benchmark::kMicrosecond);

void BM_ParseReal(benchmark::State& state) {
    const char* texts[] = {"12.5", "5'6-1/2\"", "(10+15)/2*3^2-1e-3"};
    rt::Str text(texts[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(cmd::parseReal(text, 4));
    state.SetLabel(text.str() + " (target <= 5 us)");
}
BENCHMARK(BM_ParseReal)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_StrtodPeer(benchmark::State& state) {
    const char* text = "12.5";
    for (auto _ : state) benchmark::DoNotOptimize(std::strtod(text, nullptr));
    state.SetLabel("peer");
}
BENCHMARK(BM_StrtodPeer)->Unit(benchmark::kMicrosecond);

void BM_FormatNumber(benchmark::State& state) {
    int64_t mode = state.range(0);
    for (auto _ : state) benchmark::DoNotOptimize(cmd::formatNumber(1234.5678, mode, 4));
}
BENCHMARK(BM_FormatNumber)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

} // namespace
