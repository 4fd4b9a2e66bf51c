// The persistent hash map against std::unordered_map on random operation sequences with snapshots,
// keys that collide on the whole hash, string keys, and the typed Map's inline look-up.
#include "rt/map.hpp"
#include "rt/pmap.hpp"
#include "rt/str.hpp"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

using namespace rt::literals;

// A key whose hash takes only a few values: distinct keys meet on the whole hash.
struct Crowded {
    int64_t v = 0;
    bool operator==(const Crowded&) const = default;
};
uint64_t hashValue(const Crowded& k) { return static_cast<uint64_t>(k.v % 3); }

struct Mix {
    const char* name;
    uint64_t seed;
    int steps;
    int64_t keyRange; // small ranges make sets hit present keys and removes find something
};

template <class M> void expectSame(const M& got, const std::unordered_map<int64_t, int64_t>& want) {
    ASSERT_EQ(got.size(), static_cast<int64_t>(want.size()));
    for (const auto& [k, v] : want) {
        const int64_t* at = got.find(k);
        ASSERT_NE(at, nullptr) << k;
        ASSERT_EQ(*at, v);
    }
    int64_t seen = 0;
    got.forEach([&](int64_t k, int64_t v) {
        ++seen;
        auto it = want.find(k);
        ASSERT_TRUE(it != want.end());
        ASSERT_EQ(it->second, v);
    });
    ASSERT_EQ(seen, static_cast<int64_t>(want.size()));
}

class PMapRandom : public testing::TestWithParam<Mix> {};

TEST_P(PMapRandom, MatchesUnorderedMapAndKeepsSnapshots) {
    const Mix& mix = GetParam();
    std::mt19937_64 rng(mix.seed);
    rt::PMap<int64_t, int64_t> map;
    std::unordered_map<int64_t, int64_t> ref;
    std::vector<std::pair<rt::PMap<int64_t, int64_t>, std::unordered_map<int64_t, int64_t>>> snapshots;
    for (int step = 0; step < mix.steps; ++step) {
        int64_t key = static_cast<int64_t>(rng() % static_cast<uint64_t>(mix.keyRange)) - mix.keyRange / 2;
        switch (rng() % 8) {
        case 0:
        case 1:
        case 2:
            map.set(key, step);
            ref[key] = step;
            break;
        case 3:
        case 4: {
            std::optional<int64_t> gone = map.remove(key);
            auto it = ref.find(key);
            ASSERT_EQ(gone.has_value(), it != ref.end());
            if (gone) {
                ASSERT_EQ(*gone, it->second);
                ref.erase(it);
            }
            break;
        }
        case 5:
            if (map.update(key, [&](int64_t& v) { v = -step; })) {
                ASSERT_TRUE(ref.count(key));
                ref[key] = -step;
            } else {
                ASSERT_FALSE(ref.count(key));
            }
            break;
        case 6:
            ASSERT_EQ(map.get(key), ref.count(key) ? std::optional<int64_t>(ref[key]) : std::nullopt);
            break;
        default:
            if (step % 5 == 0) snapshots.emplace_back(map, ref);
        }
    }
    expectSame(map, ref);
    for (const auto& [snap, want] : snapshots)
        expectSame(snap, want);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Mixes, PMapRandom, testing::Values(
    Mix{"fewKeys",      1, 20000,        40},
    Mix{"someKeys",     2, 40000,      3000},
    Mix{"spreadKeys",   3, 20000, 1 << 30},
    Mix{"negativeToo",  4, 20000,    100000}),
    [](const testing::TestParamInfo<Mix>& info) { return std::string(info.param.name); });
// clang-format on

TEST(PMap, KeysThatShareTheWholeHash) {
    rt::PMap<Crowded, rt::Str> map;
    for (int64_t i = 0; i < 60; ++i)
        map.set(Crowded{i}, rt::Str::of(i));
    rt::PMap<Crowded, rt::Str> before = map;
    for (int64_t i = 0; i < 60; i += 2)
        EXPECT_EQ(map.remove(Crowded{i}), rt::Str::of(i));
    map.set(Crowded{7}, "seven"_s);
    EXPECT_EQ(map.size(), 30);
    for (int64_t i = 0; i < 60; ++i) {
        EXPECT_EQ(before.get(Crowded{i}), rt::Str::of(i));
        if (i == 7)
            EXPECT_EQ(map.get(Crowded{i}), "seven"_s);
        else
            EXPECT_EQ(map.contains(Crowded{i}), i % 2 == 1) << i;
    }
    for (int64_t i = 1; i < 60; i += 2)
        map.remove(Crowded{i});
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(before.size(), 60);
}

TEST(PMap, StringKeysAndEquality) {
    rt::PMap<rt::Str, int64_t> a, b;
    for (int64_t i = 0; i < 500; ++i)
        a.set(rt::Str::of(i) + "-layer"_s, i);
    for (int64_t i = 499; i >= 0; --i)
        b.set(rt::Str::of(i) + "-layer"_s, i);
    EXPECT_EQ(a, b); // insertion order plays no part
    EXPECT_EQ(a.get("42-layer"_s), 42);
    EXPECT_FALSE(a.contains("42"_s));
    b.set("42-layer"_s, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.keys().size(), 500);
}

TEST(PMap, RemovingAnAbsentKeyCopiesNothing) {
    rt::PMap<int64_t, int64_t> a;
    for (int64_t i = 0; i < 1000; ++i)
        a.set(i, i);
    rt::PMap<int64_t, int64_t> b = a;
    EXPECT_EQ(b.remove(5000), std::nullopt);
    EXPECT_EQ(b.raw(), a.raw());
    EXPECT_EQ(b.mut(5000), nullptr);
    EXPECT_EQ(b.raw(), a.raw());
    b.remove(5);
    EXPECT_NE(b.raw(), a.raw());
    EXPECT_TRUE(a.contains(5));
}

enum class Kind : int64_t { A = 1, B = 2, C = 1LL << 40 };

// The typed Map's own look-up (integers, enums, strings) agrees with the runtime's, also once
// entries were removed and their live flags cleared.
TEST(MapInlineLookup, AgreesWithTheRuntimeAfterRemovals) {
    rt::Map<int64_t, int64_t> ints;
    rt::Map<rt::Str, int64_t> strs;
    for (int64_t i = 0; i < 2000; ++i) {
        ints.set(i * 7919, i);
        strs.set(rt::Str::of(i), i);
    }
    for (int64_t i = 0; i < 2000; i += 3) {
        ints.remove(i * 7919);
        strs.remove(rt::Str::of(i));
    }
    for (int64_t i = 0; i < 2000; ++i) {
        int64_t key = i * 7919;
        bool kept = i % 3 != 0;
        ASSERT_EQ(ints.contains(key), kept);
        ASSERT_EQ(ints.contains(key), rt_map_contains(ints.raw(), &key));
        ASSERT_EQ(ints.get(key), kept ? std::optional<int64_t>(i) : std::nullopt);
        ASSERT_EQ(strs.get(rt::Str::of(i)), kept ? std::optional<int64_t>(i) : std::nullopt);
    }
    // A removed key set again lives at the end, with the removed entry still in the arrays.
    ints.set(0, -1);
    EXPECT_EQ(ints.get(0), -1);
    rt::Map<Kind, rt::Str> kinds;
    kinds.set(Kind::A, "a"_s);
    kinds.set(Kind::C, "c"_s);
    EXPECT_EQ(kinds.get(Kind::C), "c"_s);
    EXPECT_EQ(kinds.get(Kind::B), std::nullopt);
    rt::Map<int64_t, int64_t> none;
    EXPECT_EQ(none.find(1), nullptr);
}

} // namespace
