// The site's object lists against a plain vector searched from the front, on random operation
// sequences with repeated ids, id changes, insertions at the front and snapshots.
#include "core/site_types.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace zed::core;

namespace {

std::optional<int64_t> firstOf(const std::vector<Surface>& ref, int64_t id) {
    for (size_t i = 0; i < ref.size(); ++i)
        if (ref[i].id == id) return static_cast<int64_t>(i);
    return std::nullopt;
}

void expectSame(const IdList<Surface>& got, const std::vector<Surface>& want, int64_t idRange) {
    ASSERT_EQ(got.size(), static_cast<int64_t>(want.size()));
    size_t i = 0;
    for (const Surface& s : got)
        ASSERT_EQ(s, want[i++]);
    for (int64_t id = 0; id <= idRange; ++id) {
        ASSERT_EQ(got.indexOfId(id), firstOf(want, id)) << id;
        const Surface* s = got.findId(id);
        if (auto at = firstOf(want, id))
            ASSERT_TRUE(s && *s == want[static_cast<size_t>(*at)]);
        else
            ASSERT_EQ(s, nullptr);
    }
}

TEST(IdList, MatchesAVectorSearchedFromTheFront) {
    for (int64_t idRange : {int64_t(5), int64_t(200), int64_t(5000)}) {
        std::mt19937_64 rng(static_cast<uint64_t>(idRange));
        IdList<Surface> list;
        std::vector<Surface> ref;
        std::vector<std::pair<IdList<Surface>, std::vector<Surface>>> snapshots;
        auto id = [&] { return static_cast<int64_t>(rng() % static_cast<uint64_t>(idRange + 1)); };
        for (int step = 0; step < 3000; ++step) {
            int64_t n = static_cast<int64_t>(ref.size());
            Surface s{id(), rt::Str::of(step), {}, step};
            switch (rng() % 7) {
            case 0:
            case 1:
                list.push(s);
                ref.push_back(s);
                break;
            case 2: { // at the front: uses up place keys until they are given out afresh
                list.insert(0, s);
                ref.insert(ref.begin(), s);
                break;
            }
            case 3: {
                if (n == 0) break;
                int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
                ASSERT_EQ(list.removeAt(at), ref[static_cast<size_t>(at)]);
                ref.erase(ref.begin() + at);
                break;
            }
            case 4: {
                if (n == 0) break;
                int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
                int64_t to = id();
                list.update(at, [&](Surface& x) { x.id = to; });
                ref[static_cast<size_t>(at)].id = to;
                break;
            }
            case 5: {
                if (n == 0) break;
                int64_t at = static_cast<int64_t>(rng() % static_cast<uint64_t>(n));
                list.set(at, s);
                ref[static_cast<size_t>(at)] = s;
                break;
            }
            default:
                if (step % 3 == 0) snapshots.emplace_back(list, ref);
            }
        }
        expectSame(list, ref, idRange);
        for (const auto& [snap, want] : snapshots)
            expectSame(snap, want, idRange);
    }
}

TEST(IdList, EqualListsCompareEqualWhateverTheirHistory) {
    IdList<Alignment> a{Alignment{1, "A"_s, {}, 0}, Alignment{2, "B"_s, {}, 0}};
    IdList<Alignment> b;
    b.push(Alignment{9, "X"_s, {}, 0});
    b.push(Alignment{1, "A"_s, {}, 0});
    b.push(Alignment{2, "B"_s, {}, 0});
    EXPECT_NE(a, b);
    b.removeAt(0);
    EXPECT_EQ(a, b);
    Site s1, s2;
    s1.alignments = a;
    s2.alignments = b;
    EXPECT_EQ(s1, s2);
}

} // namespace
