// The persistent sequence against std::vector on random operation sequences, with snapshots kept
// and checked unchanged after later edits of the copy; sharing of untouched chunks, the list index
// errors, conversion to and from List, and a value shared with another thread.
#include "rt/pvector.hpp"
#include "rt/str.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace rt::literals;

// An element that holds a counted string, so that every copy and drop of an element shows in the
// string's count (and a lost or doubled reference shows under the leak checker).
struct Item {
    int64_t id = 0;
    rt::Str name;
    bool operator==(const Item&) const = default;
};

Item item(int64_t id) { return Item{id, rt::Str::of(id)}; }

void expectSame(const rt::PVector<Item>& got, const std::vector<int64_t>& want) {
    ASSERT_EQ(got.size(), static_cast<int64_t>(want.size()));
    size_t i = 0;
    for (const Item& it : got) {
        ASSERT_EQ(it.id, want[i]) << "at " << i;
        ASSERT_EQ(it.name, rt::Str::of(want[i]));
        ++i;
    }
    ASSERT_EQ(i, want.size());
    for (size_t k = 0; k < want.size(); k += 1 + want.size() / 50)
        ASSERT_EQ(got[static_cast<int64_t>(k)].id, want[k]);
}

struct OpMix {
    const char* name;
    uint64_t seed;
    int steps;
    int prefill;
    // Weights of push, insert anywhere, remove anywhere, set, snapshot.
    int push, insert, remove, set, snapshot;
};

class PVectorRandom : public testing::TestWithParam<OpMix> {};

TEST_P(PVectorRandom, MatchesVectorAndKeepsSnapshots) {
    const OpMix& mix = GetParam();
    std::mt19937_64 rng(mix.seed);
    rt::PVector<Item> seq;
    std::vector<int64_t> ref;
    int64_t next = 0;
    for (int i = 0; i < mix.prefill; ++i) {
        seq.push(item(next));
        ref.push_back(next++);
    }
    std::vector<std::pair<rt::PVector<Item>, std::vector<int64_t>>> snapshots;
    int total = mix.push + mix.insert + mix.remove + mix.set + mix.snapshot;
    for (int step = 0; step < mix.steps; ++step) {
        int r = static_cast<int>(rng() % static_cast<uint64_t>(total));
        int64_t n = static_cast<int64_t>(ref.size());
        if ((r -= mix.push) < 0) {
            seq.push(item(next));
            ref.push_back(next++);
        } else if ((r -= mix.insert) < 0) {
            int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n + 1));
            seq.insert(at, item(next));
            ref.insert(ref.begin() + at, next++);
        } else if ((r -= mix.remove) < 0) {
            if (n == 0) continue;
            int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
            Item gone = seq.removeAt(at);
            ASSERT_EQ(gone.id, ref[static_cast<size_t>(at)]);
            ref.erase(ref.begin() + at);
        } else if ((r -= mix.set) < 0) {
            if (n == 0) continue;
            int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
            seq.set(at, item(next));
            ref[static_cast<size_t>(at)] = next++;
        } else {
            snapshots.emplace_back(seq, ref);
        }
        if (step % 997 == 0) expectSame(seq, ref);
    }
    expectSame(seq, ref);
    for (const auto& [snap, want] : snapshots)
        expectSame(snap, want);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Mixes, PVectorRandom, testing::Values(
    OpMix{"appendHeavy",      1,  8000,    0, 8, 1, 1, 1, 1},
    OpMix{"insertAnywhere",   2,  8000,    0, 1, 8, 1, 1, 1},
    OpMix{"drainToEmpty",     3, 12000, 5000, 0, 1, 9, 1, 1},
    OpMix{"balancedChurn",    4, 12000, 3000, 2, 3, 4, 3, 1},
    OpMix{"setsOnSnapshots",  5, 10000, 2000, 0, 0, 0, 8, 2},
    OpMix{"smallSequences",   6, 20000,    0, 3, 3, 6, 1, 1}),
    [](const testing::TestParamInfo<OpMix>& info) { return std::string(info.param.name); });
// clang-format on

// An element with a key that ascends along the sequence.
struct Keyed {
    int64_t key = 0;
    rt::Str tag;
    static int64_t sequenceKey(const Keyed& k) { return k.key; }
    bool operator==(const Keyed&) const = default;
};

TEST(PVector, KeyedSequenceFindsPositionsByKeyAfterEdits) {
    std::mt19937_64 rng(9);
    rt::PVector<Keyed> seq;
    std::vector<int64_t> ref;
    for (int64_t i = 0; i < 3000; ++i) {
        seq.push(Keyed{i * 1000, {}});
        ref.push_back(i * 1000);
    }
    auto check = [](const rt::PVector<Keyed>& s, const std::vector<int64_t>& r, std::mt19937_64& g) {
        ASSERT_EQ(s.size(), static_cast<int64_t>(r.size()));
        for (int probe = 0; probe < 300; ++probe) {
            int64_t key = static_cast<int64_t>(g() % 3'100'000) - 50'000;
            auto want = std::lower_bound(r.begin(), r.end(), key) - r.begin();
            ASSERT_EQ(s.lowerBound(key), want) << key;
        }
        for (size_t i = 0; i < r.size(); i += 37)
            ASSERT_EQ(s.lowerBound(r[i]), static_cast<int64_t>(i));
    };
    std::vector<std::pair<rt::PVector<Keyed>, std::vector<int64_t>>> snapshots;
    for (int step = 0; step < 6000; ++step) {
        size_t n = ref.size();
        if (rng() % 2 == 0 && n > 0) {
            size_t at = rng() % n;
            seq.removeAt(static_cast<int64_t>(at));
            ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            size_t at = rng() % (n + 1);
            int64_t lo = at == 0 ? -40'000 : ref[at - 1];
            int64_t hi = at == n ? 3'040'000 : ref[at];
            if (hi - lo < 2) continue;
            int64_t key = lo + (hi - lo) / 2;
            seq.insert(static_cast<int64_t>(at), Keyed{key, {}});
            ref.insert(ref.begin() + static_cast<std::ptrdiff_t>(at), key);
        }
        if (step % 1000 == 0) snapshots.emplace_back(seq, ref);
    }
    check(seq, ref, rng);
    for (const auto& [snap, want] : snapshots)
        check(snap, want, rng);
    EXPECT_EQ(rt::PVector<Keyed>().lowerBound(5), 0);
}

TEST(PVector, ChangeCopiesOnlyThePathToTheElement) {
    rt::PVector<int64_t> xs;
    for (int64_t i = 0; i < 100000; ++i)
        xs.push(i);
    rt::PVector<int64_t> snapshot = xs;
    xs.set(50000, -1);
    EXPECT_EQ(snapshot[50000], 50000);
    EXPECT_EQ(xs[50000], -1);
    EXPECT_FALSE(xs.sharesChunkWith(snapshot, 50000));
    for (int64_t i : {int64_t(0), int64_t(49000), int64_t(51000), int64_t(99999)})
        EXPECT_TRUE(xs.sharesChunkWith(snapshot, i)) << i;

    // A private sequence changes in place: the chunk stays the same block.
    const void* before = xs.raw();
    xs.set(50001, -2);
    EXPECT_EQ(xs.raw(), before);
    EXPECT_FALSE(xs.sharesChunkWith(snapshot, 50001));

    // Removing from the front shifts every index but still shares the far chunks' contents.
    xs.removeAt(0);
    EXPECT_EQ(xs[0], 1);
    EXPECT_EQ(xs.size(), 99999);
    EXPECT_EQ(snapshot.size(), 100000);
}

TEST(PVector, IndexErrorsAreTheListsLocatedErrors) {
    rt::PVector<int64_t> xs{1, 2, 3};
    EXPECT_EXIT((void)xs[5], testing::ExitedWithCode(101),
                "error: index 5 is out of range for a list of 3 items\n --> ./tests/rt/pvector_test.cpp:[0-9]+:[0-9]+");
    rt::PVector<int64_t> one{1};
    EXPECT_EXIT((void)one[-1], testing::ExitedWithCode(101), "index -1 is out of range for a list of 1 item\n");
    EXPECT_EXIT(one.insert(2, 9), testing::ExitedWithCode(101), "index 2 is out of range for a list of 1 item\n");
    EXPECT_EXIT((void)one.removeAt(1), testing::ExitedWithCode(101), "index 1 is out of range for a list of 1 item\n");
    EXPECT_EXIT(one.set(7, 0), testing::ExitedWithCode(101), "index 7 is out of range for a list of 1 item\n");
    rt::PVector<int64_t> none;
    EXPECT_EXIT((void)none.pop(), testing::ExitedWithCode(101), "index -1 is out of range for a list of 0 items\n");
    EXPECT_EQ(one.get(1), std::nullopt);
}

TEST(PVector, ConvertsToAndFromListsAndCompares) {
    for (int64_t n : {0, 1, 31, 32, 33, 1024, 1025, 40000}) {
        rt::List<Item> list;
        for (int64_t i = 0; i < n; ++i)
            list.push(item(i));
        rt::PVector<Item> seq = rt::PVector<Item>::fromList(list);
        EXPECT_EQ(seq.size(), n);
        EXPECT_EQ(seq.toList(), list) << n;
        rt::PVector<Item> pushed;
        for (const Item& it : list)
            pushed.push(it);
        EXPECT_EQ(pushed, seq) << n; // the same elements in differently shaped trees
        if (n > 0) {
            pushed.set(n / 2, item(-1));
            EXPECT_NE(pushed, seq);
            EXPECT_EQ(seq[n / 2].id, n / 2);
        }
        int64_t sum = 0, count = 0;
        seq.forEachChunk([&](const Item* p, int64_t k) {
            for (int64_t i = 0; i < k; ++i)
                sum += p[i].id;
            count += k;
        });
        EXPECT_EQ(count, n);
        EXPECT_EQ(sum, n * (n - 1) / 2);
    }
}

TEST(PVector, SliceFilterAndSearch) {
    rt::PVector<int64_t> xs;
    for (int64_t i = 0; i < 100; ++i)
        xs.push(i);
    EXPECT_EQ(xs.slice(-3, 5).toList(), (rt::List<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(xs.slice(98, 200).toList(), (rt::List<int64_t>{98, 99}));
    EXPECT_TRUE(xs.slice(4, 2).empty());
    EXPECT_EQ(xs.filter([](int64_t v) { return v % 40 == 0; }).toList(), (rt::List<int64_t>{0, 40, 80}));
    EXPECT_EQ(xs.indexOf(64), 64);
    EXPECT_FALSE(xs.contains(100));
    EXPECT_EQ(xs.back(), 99);
    EXPECT_EQ(xs.pop(), 99);
    EXPECT_EQ(xs.size(), 99);
}

// A record holding a sequence is storable, copies by sharing and compares by elements.
struct Holder {
    rt::Str name;
    rt::PVector<Item> items;
    bool operator==(const Holder&) const = default;
};
static_assert(rt::Storable<rt::PVector<Item>>);
static_assert(rt::Storable<Holder>);

TEST(PVector, LivesInRecordsAndLists) {
    rt::List<Holder> list;
    Holder h{"a"_s, {}};
    for (int64_t i = 0; i < 100; ++i)
        h.items.push(item(i));
    list.push(h);
    list.push(h);
    list.update(1, [](Holder& x) { x.items.set(3, item(-3)); });
    EXPECT_EQ(list[0].items[3].id, 3);
    EXPECT_EQ(list[1].items[3].id, -3);
    EXPECT_EQ(h.items[3].id, 3);
    EXPECT_TRUE(rt::type_info<rt::PVector<Item>>()->eq != nullptr);
}

TEST(PVector, SharedValueIsChangedByCopiesOnOtherThreads) {
    rt::PVector<Item> seq;
    for (int64_t i = 0; i < 5000; ++i)
        seq.push(item(i));
    seq.share();
    std::vector<std::thread> workers;
    std::vector<int64_t> sums(4);
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([seq, w, &sums]() mutable {
            for (int round = 0; round < 50; ++round) {
                rt::PVector<Item> mine = seq;
                mine.set(round * 97 % 5000, item(-1));
                mine.removeAt(0);
                mine.push(item(w));
                sums[static_cast<size_t>(w)] += mine.size();
            }
        });
    }
    for (auto& t : workers)
        t.join();
    for (int64_t s : sums)
        EXPECT_EQ(s, 50 * 5000);
    for (int64_t i = 0; i < 5000; ++i)
        ASSERT_EQ(seq[i].id, i);
}

} // namespace
