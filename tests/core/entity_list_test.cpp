// The entity list against a plain vector searched from the front, on random operation sequences
// that include repeated handles, handle changes through update, insertions anywhere (which run the
// place keys out and renumber them) and snapshots kept and checked unchanged afterwards.
#include "core/entity_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace zed::core;

namespace {

struct Ref {
    Handle handle;
    int64_t tag; // kept in thickness, so that a replacement shows
};

Entity entity(Handle h, int64_t tag) {
    Entity e;
    e.handle = h;
    e.thickness = static_cast<double>(tag);
    return e;
}

std::optional<int64_t> firstOf(const std::vector<Ref>& ref, Handle h) {
    for (size_t i = 0; i < ref.size(); ++i)
        if (ref[i].handle == h) return static_cast<int64_t>(i);
    return std::nullopt;
}

void expectSame(const EntityList& got, const std::vector<Ref>& want, Handle handleRange) {
    ASSERT_EQ(got.size(), static_cast<int64_t>(want.size()));
    size_t i = 0;
    for (const Entity& e : got) {
        ASSERT_EQ(e.handle, want[i].handle) << i;
        ASSERT_EQ(e.thickness, static_cast<double>(want[i].tag)) << i;
        ++i;
    }
    // Every handle held, and a few that may be absent.
    std::vector<Handle> probes;
    for (const Ref& r : want)
        probes.push_back(r.handle);
    for (Handle h = 0; h <= std::min<Handle>(handleRange, 60); ++h)
        probes.push_back(h);
    for (Handle h : probes) {
        ASSERT_EQ(got.indexOfHandle(h), firstOf(want, h)) << "handle " << h;
        const Entity* e = got.findHandle(h);
        ASSERT_EQ(e != nullptr, firstOf(want, h).has_value());
    }
}

struct Mix {
    const char* name;
    uint64_t seed;
    int steps;
    Handle handleRange; // small ranges repeat handles
    int frontInserts;   // weight of insertions at the front, which use up place keys
};

class EntityListRandom : public testing::TestWithParam<Mix> {};

TEST_P(EntityListRandom, MatchesAVectorSearchedFromTheFront) {
    const Mix& mix = GetParam();
    std::mt19937_64 rng(mix.seed);
    EntityList list;
    std::vector<Ref> ref;
    std::vector<std::pair<EntityList, std::vector<Ref>>> snapshots;
    auto handle = [&] { return static_cast<Handle>(rng() % static_cast<uint64_t>(mix.handleRange + 1)); };
    for (int step = 0; step < mix.steps; ++step) {
        int64_t n = static_cast<int64_t>(ref.size());
        int op = static_cast<int>(rng() % (9 + static_cast<uint64_t>(mix.frontInserts)));
        if (op >= 9) op = 100; // front insert
        switch (op) {
        case 0:
        case 1: {
            Handle h = handle();
            list.push(entity(h, step));
            ref.push_back({h, step});
            break;
        }
        case 2: {
            int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n + 1));
            Handle h = handle();
            list.insert(at, entity(h, step));
            ref.insert(ref.begin() + at, Ref{h, step});
            break;
        }
        case 3: {
            if (n == 0) break;
            int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
            Entity gone = list.removeAt(at);
            ASSERT_EQ(gone.handle, ref[static_cast<size_t>(at)].handle);
            ref.erase(ref.begin() + at);
            break;
        }
        case 4: {
            Handle h = handle();
            bool replaced = list.replaceHandle(entity(h, step));
            auto at = firstOf(ref, h);
            ASSERT_EQ(replaced, at.has_value());
            if (at) ref[static_cast<size_t>(*at)].tag = step;
            break;
        }
        case 5: {
            rt::Set<Handle> gone;
            int k = 1 + static_cast<int>(rng() % 3);
            for (int j = 0; j < k; ++j)
                gone.insert(handle());
            int64_t removed = list.removeHandles(gone);
            int64_t want = 0;
            std::vector<Ref> kept;
            for (const Ref& r : ref) {
                if (gone.contains(r.handle))
                    ++want;
                else
                    kept.push_back(r);
            }
            ASSERT_EQ(removed, want);
            ref = kept;
            break;
        }
        case 6: {
            if (n == 0) break;
            int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
            Handle h = handle();
            list.update(at, [&](Entity& e) { e.handle = h; });
            ref[static_cast<size_t>(at)].handle = h;
            break;
        }
        case 7: {
            if (n == 0) break;
            int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
            Handle h = handle();
            list.set(at, entity(h, step));
            ref[static_cast<size_t>(at)] = {h, step};
            break;
        }
        case 8:
            if (step % 4 == 0) snapshots.emplace_back(list, ref);
            break;
        default: {
            Handle h = handle();
            list.insert(0, entity(h, step));
            ref.insert(ref.begin(), Ref{h, step});
        }
        }
        if (step % 200 == 0) expectSame(list, ref, mix.handleRange);
    }
    expectSame(list, ref, mix.handleRange);
    for (const auto& [snap, want] : snapshots)
        expectSame(snap, want, mix.handleRange);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Mixes, EntityListRandom, testing::Values(
    Mix{"uniqueHandles",   1, 3000, 100000, 0},
    Mix{"repeatedHandles", 2, 3000,     40, 0},
    Mix{"frontInserts",    3, 3000,   5000, 20},
    Mix{"fewHandles",      4, 2000,      3, 2}),
    [](const testing::TestParamInfo<Mix>& info) { return std::string(info.param.name); });
// clang-format on

TEST(EntityList, ComparesByEntitiesAloneAndConvertsFromLists) {
    rt::List<Entity> flat{entity(5, 1), entity(6, 2), entity(5, 3)};
    EntityList a = flat;
    EntityList b;
    b.push(entity(9, 0));
    b.push(entity(5, 1));
    b.push(entity(6, 2));
    b.push(entity(5, 3));
    EXPECT_NE(a, b);
    b.removeAt(0); // other place keys, same entities
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.toList(), flat);
    EXPECT_EQ(a.indexOfHandle(5), 0);
    EXPECT_EQ(b.indexOfHandle(5), 0);
    b.removeAt(0);
    EXPECT_EQ(b.indexOfHandle(5), 1); // the repeat takes over
}

TEST(EntityList, ReplacingOneEntityKeepsTheRestShared) {
    EntityList list;
    for (Handle h = 1; h <= 20000; ++h)
        list.push(entity(h, 0));
    EntityList before = list;
    ASSERT_TRUE(list.replaceHandle(entity(10000, 7)));
    EXPECT_EQ(before.findHandle(10000)->thickness, 0.0);
    EXPECT_EQ(list.findHandle(10000)->thickness, 7.0);
    EXPECT_NE(list.raw(), before.raw());
    EXPECT_EQ(list.removeHandles(rt::Set<Handle>{3, 19999, 123456}), 2);
    EXPECT_EQ(before.size(), 20000);
    EXPECT_EQ(list.indexOfHandle(4), 2);
    EXPECT_EQ(list.indexOfHandle(3), std::nullopt);
    // Nothing to remove: the list stays the very same value.
    const void* root = list.raw();
    EXPECT_EQ(list.removeHandles(rt::Set<Handle>{777777}), 0);
    EXPECT_EQ(list.raw(), root);
}

} // namespace

// Place keys stay with their entities while others come and go, give positions back, and the key
// epoch changes only when the keys are given out afresh.
TEST(EntityListKeys, KeysStayAndEpochsChangeOnlyOnRenumbering) {
    EntityList list;
    for (Handle h = 1; h <= 6; ++h)
        list.push(entity(h, 0));
    int64_t epoch = list.placeKeyEpoch();
    int64_t key4 = *list.placeKeyOfHandle(4);
    list.removeAt(1);
    list.insert(0, entity(9, 0));
    EXPECT_EQ(*list.placeKeyOfHandle(4), key4);
    EXPECT_EQ(list.positionOfPlaceKey(key4), 3);
    EXPECT_EQ(list.placeKeyEpoch(), epoch);
    EXPECT_FALSE(list.placeKeyOfHandle(2));
    EXPECT_GT(list.placeKeyEnd(), *list.placeKeyOfHandle(6));
    int64_t prev = INT64_MIN, n = 0;
    list.forEachWithPlaceKey([&](int64_t key, const Entity& e) {
        EXPECT_GT(key, prev);
        EXPECT_EQ(list.positionOfPlaceKey(key), n++);
        EXPECT_EQ(*list.placeKeyOfHandle(e.handle), key);
        prev = key;
    });

    // Inserting at the front again and again runs out of room between keys: all keys are given out
    // afresh, under a new epoch, in the same order.
    for (Handle h = 100; h < 160; ++h)
        list.insert(0, entity(h, 0));
    EXPECT_NE(list.placeKeyEpoch(), epoch);
    EXPECT_EQ(list.positionOfPlaceKey(*list.placeKeyOfHandle(4)), 63);
    EXPECT_NE(EntityList(list.toList()).placeKeyEpoch(), list.placeKeyEpoch());
    EntityList copy = list;
    EXPECT_EQ(copy.placeKeyEpoch(), list.placeKeyEpoch());
}
