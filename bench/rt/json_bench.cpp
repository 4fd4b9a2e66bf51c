// JSON text: parsing and writing a 10 MB document, beside the same work done by nlohmann-json.
#include "rt/json.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

namespace {

// A document shaped like the application's data: records with names, codes, coordinates, flags and
// small nested lists, about 10 MB of text.
const std::string& document() {
    static const std::string text = [] {
        std::mt19937 rng(42);
        std::uniform_real_distribution<double> coord(-1e6, 1e6);
        std::string s = "{\"project\":\"North road\",\"version\":3,\"points\":[";
        const char* descriptions[] = {"edge of pavement", "top of kerb", "manhole \\u00e9 cover",
                                      "tree (oak)",       "fence post",  "survey nail \\\"A\\\"",
                                      "bench mark",       "road centre"};
        for (int i = 0; s.size() < 10'000'000; ++i) {
            if (i) s += ',';
            s += "{\"id\":" + std::to_string(i) + ",\"code\":\"P" + std::to_string(rng() % 1000) +
                 "\",\"x\":" + std::to_string(coord(rng)) + ",\"y\":" + std::to_string(coord(rng)) +
                 ",\"z\":" + std::to_string(coord(rng) / 1e4) + ",\"description\":\"" +
                 descriptions[rng() % 8] + "\",\"surveyed\":" + (rng() % 2 ? "true" : "false") +
                 ",\"layers\":[" + std::to_string(rng() % 50) + "," + std::to_string(rng() % 50) +
                 "],\"note\":null}";
        }
        s += "]}";
        return s;
    }();
    return text;
}

void BM_ParseRuntime(benchmark::State& state) {
    rt::Str text(document());
    for (auto _ : state) {
        rt::JsonNode* tree = rt_json_parse(text.raw());
        benchmark::DoNotOptimize(tree);
        rt_json_free(tree);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.byteSize());
}
BENCHMARK(BM_ParseRuntime)->Unit(benchmark::kMillisecond);

void BM_ParseNlohmann(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseNlohmann)->Unit(benchmark::kMillisecond);

// The ordered form keeps member order as the runtime's tree does.
void BM_ParseNlohmannOrdered(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseNlohmannOrdered)->Unit(benchmark::kMillisecond);

void BM_WriteRuntime(benchmark::State& state) {
    rt::JsonNode* tree = rt_json_parse(rt::Str(document()).raw());
    int64_t bytes = 0;
    for (auto _ : state) {
        rt::Str out = rt::Str::adopt(rt_json_write_text(tree, 0));
        bytes += out.byteSize();
        benchmark::DoNotOptimize(out);
    }
    rt_json_free(tree);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteRuntime)->Unit(benchmark::kMillisecond);

void BM_WriteNlohmann(benchmark::State& state) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(document());
    int64_t bytes = 0;
    for (auto _ : state) {
        std::string out = j.dump();
        bytes += int64_t(out.size());
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteNlohmann)->Unit(benchmark::kMillisecond);

void BM_MsgpackRoundTrip(benchmark::State& state) {
    rt::JsonNode* tree = rt_json_parse(rt::Str(document()).raw());
    for (auto _ : state) {
        rt::Bytes packed = rt::Bytes::adopt(rt_json_write_msgpack(tree));
        rt::JsonNode* back = rt_msgpack_to_json(packed.raw());
        benchmark::DoNotOptimize(back);
        rt_json_free(back);
    }
    rt_json_free(tree);
}
BENCHMARK(BM_MsgpackRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
