// Lists and maps against the standard containers: append, indexed read, copy-on-write copy, and map
// set/get with integer and string keys, a million elements each.
#include "rt/abi.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

using namespace rt;

namespace {

constexpr int64_t kCount = 1'000'000;

ObjectHeader* hdr(void* object) {
    return static_cast<ObjectHeader*>(object);
}

// The append that application code inlines: in place when the list is private and has room.
inline void pushInline(ListObject** slot, int64_t value) {
    ListObject* list = *slot;
    if (list->header.count == 1 && list->length < list->capacity) {
        std::memcpy(list->buffer + list->length * 8, &value, 8);
        ++list->length;
        return;
    }
    rt_list_push(slot, &value);
}

ListObject* filledList() {
    ListObject* list = rt_list_new(&rt_int_type_info, 0);
    for (int64_t i = 0; i < kCount; ++i)
        pushInline(&list, i);
    return list;
}

void BM_ListPushCall(benchmark::State& state) {
    for (auto _ : state) {
        ListObject* list = rt_list_new(&rt_int_type_info, 0);
        for (int64_t i = 0; i < kCount; ++i)
            rt_list_push(&list, &i);
        benchmark::DoNotOptimize(list->buffer);
        rt_release(hdr(list));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ListPushCall)->Unit(benchmark::kMillisecond);

void BM_ListPushInline(benchmark::State& state) {
    for (auto _ : state) {
        ListObject* list = filledList();
        benchmark::DoNotOptimize(list->buffer);
        rt_release(hdr(list));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ListPushInline)->Unit(benchmark::kMillisecond);

void BM_VectorPush(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int64_t> v;
        for (int64_t i = 0; i < kCount; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorPush)->Unit(benchmark::kMillisecond);

void BM_ListIndexedRead(benchmark::State& state) {
    ListObject* list = filledList();
    static const LocationRecord where = {"./bench/rt/containers_bench.cpp", 1, 1};
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i) {
            // The bounds test that application code inlines before an element access.
            if (uint64_t(i) >= uint64_t(list->length)) rt_list_at(list, i, &where);
            int64_t v;
            std::memcpy(&v, list->buffer + i * 8, 8);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    rt_release(hdr(list));
}
BENCHMARK(BM_ListIndexedRead)->Unit(benchmark::kMillisecond);

void BM_VectorIndexedRead(benchmark::State& state) {
    std::vector<int64_t> v;
    for (int64_t i = 0; i < kCount; ++i)
        v.push_back(i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i)
            sum += v.at(size_t(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorIndexedRead)->Unit(benchmark::kMillisecond);

// The first change through a second holder copies the whole list.
void BM_ListCopyOnWrite(benchmark::State& state) {
    ListObject* list = filledList();
    for (auto _ : state) {
        rt_retain(hdr(list));
        ListObject* other = list;
        int64_t* first = static_cast<int64_t*>(rt_list_at_mut(&other, 0, nullptr));
        *first = 1;
        benchmark::DoNotOptimize(other->buffer);
        rt_release(hdr(other));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    rt_release(hdr(list));
}
BENCHMARK(BM_ListCopyOnWrite)->Unit(benchmark::kMillisecond);

void BM_VectorCopy(benchmark::State& state) {
    std::vector<int64_t> v;
    for (int64_t i = 0; i < kCount; ++i)
        v.push_back(i);
    for (auto _ : state) {
        std::vector<int64_t> copy = v;
        copy[0] = 1;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VectorCopy)->Unit(benchmark::kMillisecond);

// Keys spread over the 64-bit range, as ids are.
int64_t intKey(int64_t i) {
    return int64_t(uint64_t(i) * 0x9E3779B97F4A7C15ull);
}

void BM_MapSetGetInt(benchmark::State& state) {
    for (auto _ : state) {
        MapObject* map = rt_map_new(&rt_int_type_info, &rt_int_type_info);
        for (int64_t i = 0; i < kCount; ++i) {
            int64_t key = intKey(i);
            rt_map_set(&map, &key, &i);
        }
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i) {
            int64_t key = intKey(i), value = 0;
            rt_map_get(map, &key, &value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
        rt_release(hdr(map));
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
}
BENCHMARK(BM_MapSetGetInt)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapSetGetInt(benchmark::State& state) {
    for (auto _ : state) {
        std::unordered_map<int64_t, int64_t> map;
        for (int64_t i = 0; i < kCount; ++i)
            map[intKey(i)] = i;
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i)
            sum += map.find(intKey(i))->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
}
BENCHMARK(BM_UnorderedMapSetGetInt)->Unit(benchmark::kMillisecond);

StringObject* makeString(const std::string& text) {
    auto* s = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + text.size()));
    s->header = {1, rt_block_free};
    s->length = int64_t(text.size());
    std::memcpy(s->bytes(), text.data(), text.size());
    return s;
}

std::string keyText(int64_t i) {
    return "layer-" + std::to_string(i) + "-name";
}

void BM_MapSetGetString(benchmark::State& state) {
    std::vector<StringObject*> keys;
    keys.reserve(kCount);
    for (int64_t i = 0; i < kCount; ++i)
        keys.push_back(makeString(keyText(i)));
    for (auto _ : state) {
        MapObject* map = rt_map_new(&StringTypeInfo, &rt_int_type_info);
        for (int64_t i = 0; i < kCount; ++i) {
            StringObject* key = keys[size_t(i)];
            rt_retain(hdr(key)); // the map takes a reference of its own
            rt_map_set(&map, &key, &i);
        }
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i) {
            int64_t value = 0;
            rt_map_get(map, &keys[size_t(i)], &value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
        rt_release(hdr(map));
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
    for (StringObject* s : keys)
        rt_release(hdr(s));
}
BENCHMARK(BM_MapSetGetString)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapSetGetString(benchmark::State& state) {
    std::vector<std::string> keys;
    keys.reserve(kCount);
    for (int64_t i = 0; i < kCount; ++i)
        keys.push_back(keyText(i));
    for (auto _ : state) {
        std::unordered_map<std::string, int64_t> map;
        for (int64_t i = 0; i < kCount; ++i)
            map[keys[size_t(i)]] = i;
        int64_t sum = 0;
        for (int64_t i = 0; i < kCount; ++i)
            sum += map.find(keys[size_t(i)])->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
}
BENCHMARK(BM_UnorderedMapSetGetString)->Unit(benchmark::kMillisecond);

} // namespace
