// The typed handles as application code uses them, beside the standard containers.
#include "rt/rt.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int64_t kCount = 1'000'000;

// Scattered integer keys, so that neither map profits from keys that happen to be sequential.
int64_t key(int64_t i) { return static_cast<int64_t>(static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull); }

void BM_HandleListPush(benchmark::State& state) {
    for (auto _ : state) {
        rt::List<int64_t> xs;
        for (int64_t i = 0; i < kCount; ++i) xs.push(i);
        benchmark::DoNotOptimize(xs.raw());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandleListPush)->Unit(benchmark::kMillisecond);

void BM_HandleListRead(benchmark::State& state) {
    rt::List<int64_t> xs;
    for (int64_t i = 0; i < kCount; ++i) xs.push(i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i) sum += xs[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandleListRead)->Unit(benchmark::kMillisecond);

void BM_VectorRead(benchmark::State& state) {
    std::vector<int64_t> xs;
    for (int64_t i = 0; i < kCount; ++i) xs.push_back(i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i) sum += xs.at(size_t(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorRead)->Unit(benchmark::kMillisecond);

void BM_HandleMapGetInt(benchmark::State& state) {
    rt::Map<int64_t, int64_t> m;
    for (int64_t i = 0; i < kCount; ++i) m.set(key(i), i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i) sum += *m.get(key(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandleMapGetInt)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapGetInt(benchmark::State& state) {
    std::unordered_map<int64_t, int64_t> m;
    for (int64_t i = 0; i < kCount; ++i) m[key(i)] = i;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i) sum += m.find(key(i))->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UnorderedMapGetInt)->Unit(benchmark::kMillisecond);

void BM_HandleMapGetString(benchmark::State& state) {
    rt::Map<rt::Str, int64_t> m;
    std::vector<rt::Str> keys;
    for (int64_t i = 0; i < kCount; ++i) {
        keys.push_back(rt::interp("key-", i));
        m.set(keys.back(), i);
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (const rt::Str& k : keys) sum += *m.get(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandleMapGetString)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapGetString(benchmark::State& state) {
    std::unordered_map<std::string, int64_t> m;
    std::vector<std::string> keys;
    for (int64_t i = 0; i < kCount; ++i) {
        keys.push_back("key-" + std::to_string(i));
        m[keys.back()] = i;
    }
    for (auto _ : state) {
        int64_t sum = 0;
        for (const std::string& k : keys) sum += m.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_UnorderedMapGetString)->Unit(benchmark::kMillisecond);

} // namespace
