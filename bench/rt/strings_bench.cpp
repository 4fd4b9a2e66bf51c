// String building: repeated in-place append into one variable, against std::string doing the same.
#include "rt/abi.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kAppends = 1000000;

void BM_RtStringAppend(benchmark::State& state) {
    rt::StringObject* piece = rt_string_from_bytes("word ", 5);
    for (auto _ : state) {
        rt::StringObject* text = rt_string_empty();
        for (int i = 0; i < kAppends; ++i)
            rt_string_append(&text, piece);
        benchmark::DoNotOptimize(text->length);
        rt_release(&text->header);
    }
    rt_release(&piece->header);
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_RtStringAppend)->Unit(benchmark::kMillisecond);

void BM_StdStringAppend(benchmark::State& state) {
    std::string piece = "word ";
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < kAppends; ++i)
            text += piece;
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_StdStringAppend)->Unit(benchmark::kMillisecond);

} // namespace
