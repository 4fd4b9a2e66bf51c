// Values crossing threads: sharing a closure shares everything it captured, and shared counts are
// exact when several threads count at once. Suites named Threads* also run under ThreadSanitizer
// (`make tsan`).
#include "rt/rt.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace rt::literals;

namespace {

struct Tagged {
    rt::Str name;
    rt::List<int64_t> values;
    std::optional<rt::Str> note;
    bool operator==(const Tagged&) const = default;
};

bool isShared(const rt::ObjectHeader* h) { return rt::countOf(h) >= rt::kSharedBit; }
template <class T> const rt::ObjectHeader* headerOf(const T& handle) {
    return reinterpret_cast<const rt::ObjectHeader*>(handle.raw());
}

// Strings on the heap (literals are immortal and never change regime).
rt::Str heap(const char* text) { return rt::Str(text); }

TEST(ThreadsShare, SharingAClosureSharesEveryHandleItCaptured) {
    rt::Str text = heap("captured");
    rt::List<rt::Str> names{heap("a"), heap("b")};
    rt::Map<rt::Str, rt::List<int64_t>> byName;
    byName.set(heap("xs"), rt::List<int64_t>{1, 2});
    Tagged record{heap("rec"), rt::List<int64_t>{3}, heap("n")};
    rt::Fn<int64_t()> inner = rt::fn(text, [](const rt::Str& t) { return t.count(); });

    rt::Fn<int64_t()> f = rt::fn(names, byName, record, inner, int64_t(5),
                                 [](const rt::List<rt::Str>& names, const rt::Map<rt::Str, rt::List<int64_t>>& m,
                                    const Tagged& r, const rt::Fn<int64_t()>& inner, int64_t k) {
                                     return names.size() + m.size() + r.values.size() + inner() + k;
                                 });
    EXPECT_FALSE(isShared(headerOf(names)));
    f.share();

    // Everything reachable from the closure, however deep, now counts atomically.
    std::vector<std::pair<const char*, const rt::ObjectHeader*>> reached = {
        {"closure", headerOf(f)},
        {"list", headerOf(names)},
        {"list element", headerOf(names[0])},
        {"map", reinterpret_cast<const rt::ObjectHeader*>(byName.raw())},
        {"map value", headerOf(*byName.get("xs"_s))},
        {"record field", headerOf(record.name)},
        {"record list", headerOf(record.values)},
        {"record optional", headerOf(*record.note)},
        {"inner closure", headerOf(inner)},
        {"inner capture", headerOf(text)},
    };
    for (const auto& [what, h] : reached) EXPECT_TRUE(isShared(h)) << what;
    EXPECT_EQ(f(), 2 + 1 + 1 + 8 + 5);

    // A second share finds the closure marked and changes nothing.
    int64_t before = rt::countOf(headerOf(names));
    f.share();
    EXPECT_EQ(rt::countOf(headerOf(names)), before);
}

TEST(ThreadsShare, ImmortalClosuresMakeTheirCapturesImmortal) {
    rt::List<int64_t> xs{1, 2, 3};
    rt::Fn<int64_t()> f = rt::fn(xs, [](const rt::List<int64_t>& xs) { return xs.size(); });
    f.makeImmortal();
    EXPECT_LT(rt::countOf(headerOf(f)), 0);
    EXPECT_LT(rt::countOf(headerOf(xs)), 0);
    EXPECT_EQ(f(), 3);
}

// A shared object whose count was 3 is freed exactly once, by whichever release finds the last
// reference, however the three releases are spread over threads.
TEST(ThreadsCounts, ASharedObjectIsFreedOnceWhateverThreadReleasesLast) {
    static std::atomic<int> frees{0};
    for (int round = 0; round < 200; ++round) {
        frees = 0;
        auto* object = static_cast<rt::ObjectHeader*>(rt_alloc(sizeof(rt::ObjectHeader)));
        object->count = 3;
        object->free = [](rt::ObjectHeader* o) {
            frees.fetch_add(1);
            rt_free(o);
        };
        rt_share(object);
        ASSERT_EQ(rt::countOf(object), rt::kSharedBit + 3);
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) threads.emplace_back([object] {
            rt_retain(object);
            rt_release(object);
            rt_release(object);
        });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(frees.load(), 1);
    }
}

// Workers call a shared closure and copy what it captured while the first thread goes on using and
// changing its own copies: the first thread's changes copy first, and the workers see the values as
// they were when the closure was shared.
TEST(ThreadsCounts, ACapturedListAndMapAreUsedByWorkersAndTheOwnerAtOnce) {
    rt::List<rt::Str> names;
    for (int i = 0; i < 64; ++i) names.push(rt::Str::of(int64_t(i)));
    rt::Map<rt::Str, rt::List<int64_t>> table;
    table.set("even"_s, rt::List<int64_t>{0, 2, 4});
    Tagged record{"r"_s, rt::List<int64_t>{7, 8}, std::nullopt};

    rt::Fn<int64_t()> work = rt::fn(names, table, record,
                                    [](const rt::List<rt::Str>& names,
                                       const rt::Map<rt::Str, rt::List<int64_t>>& table, const Tagged& r) {
                                        int64_t total = 0;
                                        for (int round = 0; round < 200; ++round) {
                                            rt::List<rt::Str> copy = names; // counted by both threads
                                            rt::Str first = copy[0];
                                            std::optional<rt::List<int64_t>> even = table.get("even"_s);
                                            Tagged mine = r;
                                            total += first.count() + (even ? even->size() : 0) +
                                                     mine.values.size();
                                        }
                                        return total;
                                    });
    work.share();

    std::atomic<int64_t> sum{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([work, &sum] { sum += work(); });
    for (int round = 0; round < 200; ++round) {
        rt::List<rt::Str> mine = names;
        mine.push("more"_s);              // a shared list is copied before it changes
        names.set(0, rt::Str::of(int64_t(round)));
        table.set("odd"_s, rt::List<int64_t>{1, 3});
        record.values.push(round);
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(sum.load(), 4 * 200 * (1 + 3 + 2));
    EXPECT_EQ(names.size(), 64);
    EXPECT_EQ(record.values.size(), 202);
}

} // namespace
