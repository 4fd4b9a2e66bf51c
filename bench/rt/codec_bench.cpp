// Deflate and inflate of 100 MB.
#include "rt/codec.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace rt::literals;

namespace {

// 100 MB of text-like data that compresses to roughly a quarter, like drawing and survey exports.
const rt::Bytes& payload() {
    static const rt::Bytes data = [] {
        std::mt19937 rng(7);
        const char* words[] = {"LINE", "ARC", "0", "8", "10", "20", "30", "LAYER", "road", "kerb", "\n", " "};
        std::string s;
        s.reserve(100u << 20);
        while (s.size() < (100u << 20)) {
            s += words[rng() % 12];
            s += std::to_string(rng() % 100000);
            s += '\n';
        }
        s.resize(100u << 20);
        rt::Bytes b = rt::Bytes::of(s);
        b.makeImmortal();
        return b;
    }();
    return data;
}

void BM_Deflate100MB(benchmark::State& state) {
    const rt::Bytes& data = payload();
    for (auto _ : state) {
        rt::Bytes packed = rt::compress(data, "deflate"_s);
        benchmark::DoNotOptimize(packed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}
BENCHMARK(BM_Deflate100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Inflate100MB(benchmark::State& state) {
    const rt::Bytes& data = payload();
    rt::Bytes packed = rt::compress(data, "deflate"_s);
    for (auto _ : state) {
        auto back = rt::decompress(packed, "deflate"_s);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}
BENCHMARK(BM_Inflate100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
