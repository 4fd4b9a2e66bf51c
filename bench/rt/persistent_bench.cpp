// The persistent sequence and map against their flat peers, measured in the same run:
// - iterating 1,000,000 records (sum of one field) through rt::PVector vs a flat rt::List
//   (target: at most 1.5x);
// - rt::Map get with 1,000,000 integer keys in random order vs std::unordered_map
//   (target: at most 1.3x);
// - rt::PMap get vs std::unordered_map, and a change-and-keep-the-old-copy step on a sequence of a
//   million records (bytes kept per change).
// Each benchmark times its peer itself and reports both figures, their ratio and the target.
#include "rt/map.hpp"
#include "rt/pmap.hpp"
#include "rt/pvector.hpp"
#include "rt/str.hpp"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using namespace rt::literals;
using Clock = std::chrono::steady_clock;

constexpr int64_t kCount = 1'000'000;

// About the shape of a drawing entity's common part.
struct Rec {
    int64_t handle = 0;
    rt::Str layer;
    double x = 0, y = 0, z = 0;
    int64_t color = 0;
    bool operator==(const Rec&) const = default;
};

double heapInUse() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

template <class F> double nanosPer(int64_t n, F&& f) {
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(n);
}

void report(benchmark::State& state, double ours, double peer, double target) {
    state.counters["ns_per_item"] = ours;
    state.counters["peer_ns_per_item"] = peer;
    state.counters["ratio"] = ours / peer;
    state.counters["target_ratio"] = target;
}

void BM_IterateSequenceVsList(benchmark::State& state) {
    rt::List<Rec> list = rt::List<Rec>::withCapacity(kCount);
    rt::PVector<Rec> seq;
    for (int64_t i = 0; i < kCount; ++i) {
        Rec r{i, "0"_s, double(i), 0, 0, i % 7};
        list.push(r);
        seq.push(r);
    }
    double ours = 0, peer = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        int64_t a = 0, b = 0;
        peer += nanosPer(kCount, [&] {
            for (const Rec& r : list)
                a += r.color;
        });
        ours += nanosPer(kCount, [&] {
            for (const Rec& r : seq)
                b += r.color;
        });
        benchmark::DoNotOptimize(a + b);
        ++rounds;
    }
    report(state, ours / double(rounds), peer / double(rounds), 1.5);
}
BENCHMARK(BM_IterateSequenceVsList)->Unit(benchmark::kMillisecond);

void BM_IndexSequenceRandom(benchmark::State& state) {
    rt::PVector<int64_t> seq;
    rt::List<int64_t> list = rt::List<int64_t>::withCapacity(kCount);
    for (int64_t i = 0; i < kCount; ++i) {
        seq.push(i);
        list.push(i);
    }
    std::vector<int64_t> order(kCount);
    std::mt19937_64 rng(3);
    for (auto& o : order)
        o = static_cast<int64_t>(rng() % kCount);
    double ours = 0, peer = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        int64_t a = 0, b = 0;
        peer += nanosPer(kCount, [&] {
            for (int64_t i : order)
                a += list[i];
        });
        ours += nanosPer(kCount, [&] {
            for (int64_t i : order)
                b += seq[i];
        });
        benchmark::DoNotOptimize(a + b);
        ++rounds;
    }
    report(state, ours / double(rounds), peer / double(rounds), 0);
}
BENCHMARK(BM_IndexSequenceRandom)->Unit(benchmark::kMillisecond);

// Keys spread over the 64-bit range, as ids are, looked up in random order.
std::vector<int64_t> spreadKeys() {
    std::vector<int64_t> keys(kCount);
    for (int64_t i = 0; i < kCount; ++i)
        keys[size_t(i)] = int64_t(uint64_t(i) * 0x9E3779B97F4A7C15ull);
    return keys;
}
std::vector<int64_t> shuffled(std::vector<int64_t> keys) {
    std::mt19937_64 rng(5);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

void BM_MapGetIntVsUnorderedMap(benchmark::State& state) {
    std::vector<int64_t> keys = spreadKeys();
    rt::Map<int64_t, int64_t> map;
    std::unordered_map<int64_t, int64_t> peerMap;
    for (int64_t i = 0; i < kCount; ++i) {
        map.set(keys[size_t(i)], i);
        peerMap[keys[size_t(i)]] = i;
    }
    std::vector<int64_t> order = shuffled(keys);
    double ours = 0, peer = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        int64_t a = 0, b = 0;
        peer += nanosPer(kCount, [&] {
            for (int64_t k : order)
                a += peerMap.find(k)->second;
        });
        ours += nanosPer(kCount, [&] {
            for (int64_t k : order)
                b += *map.get(k);
        });
        benchmark::DoNotOptimize(a + b);
        ++rounds;
    }
    report(state, ours / double(rounds), peer / double(rounds), 1.3);
}
BENCHMARK(BM_MapGetIntVsUnorderedMap)->Unit(benchmark::kMillisecond);

// The same through the runtime's flat entry point, for the cost of the call.
void BM_MapGetIntEntryPoint(benchmark::State& state) {
    std::vector<int64_t> keys = spreadKeys();
    rt::Map<int64_t, int64_t> map;
    for (int64_t i = 0; i < kCount; ++i)
        map.set(keys[size_t(i)], i);
    std::vector<int64_t> order = shuffled(keys);
    double ours = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        int64_t a = 0;
        ours += nanosPer(kCount, [&] {
            for (int64_t k : order) {
                int64_t v = 0;
                rt_map_get(map.raw(), &k, &v);
                a += v;
            }
        });
        benchmark::DoNotOptimize(a);
        ++rounds;
    }
    state.counters["ns_per_item"] = ours / double(rounds);
}
BENCHMARK(BM_MapGetIntEntryPoint)->Unit(benchmark::kMillisecond);

void BM_PMapGetIntVsUnorderedMap(benchmark::State& state) {
    std::vector<int64_t> keys = spreadKeys();
    rt::PMap<int64_t, int64_t> map;
    std::unordered_map<int64_t, int64_t> peerMap;
    for (int64_t i = 0; i < kCount; ++i) {
        map.set(keys[size_t(i)], i);
        peerMap[keys[size_t(i)]] = i;
    }
    std::vector<int64_t> order = shuffled(keys);
    double ours = 0, peer = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        int64_t a = 0, b = 0;
        peer += nanosPer(kCount, [&] {
            for (int64_t k : order)
                a += peerMap.find(k)->second;
        });
        ours += nanosPer(kCount, [&] {
            for (int64_t k : order)
                b += *map.find(k);
        });
        benchmark::DoNotOptimize(a + b);
        ++rounds;
    }
    report(state, ours / double(rounds), peer / double(rounds), 0);
}
BENCHMARK(BM_PMapGetIntVsUnorderedMap)->Unit(benchmark::kMillisecond);

// Keep the old copy, change one record: what each kept copy costs in time and memory.
void BM_SequenceChangeKeepingCopies(benchmark::State& state) {
    rt::PVector<Rec> seq;
    for (int64_t i = 0; i < kCount; ++i)
        seq.push(Rec{i, "0"_s, double(i), 0, 0, 0});
    const int64_t steps = 100;
    double bytes = 0, nanos = 0;
    for (auto _ : state) {
        rt::PVector<Rec> doc = seq;
        std::vector<rt::PVector<Rec>> kept;
        double before = heapInUse();
        nanos = nanosPer(steps, [&] {
            for (int64_t s = 0; s < steps; ++s) {
                kept.push_back(doc);
                doc.update((s * 7919) % kCount, [&](Rec& r) { r.color = s; });
            }
        });
        bytes = (heapInUse() - before) / double(steps);
    }
    state.counters["bytes_per_copy"] = bytes;
    state.counters["ns_per_change"] = nanos;
}
BENCHMARK(BM_SequenceChangeKeepingCopies)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
