// Lists through their flat entry points: layout, copy-on-write, index errors, and the operations
// that build new lists.
#include "rt/abi.hpp"
#include "rt/container_types.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace rt;
using namespace testtypes;

namespace {

// Equality but no hash and no key kind: duplicates are found by comparing with every kept element.
const TypeInfo kIntEqOnly = {8, 8, nullptr, nullptr, intEq, nullptr, nullptr, 0};
const TypeInfo kIntNoHashKind3 = {8, 8, nullptr, nullptr, intEq, nullptr, nullptr, 3};

// A 16-byte plain record {key, sequence} to see stability and non-word element sizes.
struct Pair {
    int64_t key;
    int64_t seq;
};
const TypeInfo kPair = {16, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0};

ListObject* intList(std::initializer_list<int64_t> values, const TypeInfo* type = &kInt) {
    ListObject* list = rt_list_new(type, 0);
    for (int64_t v : values)
        rt_list_push(&list, &v);
    return list;
}
ListObject* boxList(std::initializer_list<int64_t> values) {
    ListObject* list = rt_list_new(&kBox, 0);
    for (int64_t v : values) {
        Box* b = newBox(v);
        rt_list_push(&list, &b);
    }
    return list;
}
std::vector<Pair> pairs(const ListObject* list) {
    auto* p = reinterpret_cast<const Pair*>(list->buffer);
    return std::vector<Pair>(p, p + list->length);
}

const LocationRecord kWhere = {"./src/app.zed", 12, 7};

class ListTest : public ::testing::Test {
protected:
    void SetUp() override { gLiveBoxes = 0; }
    void TearDown() override { EXPECT_EQ(gLiveBoxes, 0) << "boxes leaked or freed twice"; }
};

using ListDeathTest = ListTest;

// ---- layout and growth ----

TEST_F(ListTest, NewListHasAtLeastFourPlacesAndGrowsByDoubling) {
    ListObject* a = rt_list_new(&kInt, 0);
    EXPECT_EQ(a->capacity, 4);
    EXPECT_EQ(a->length, 0);
    EXPECT_EQ(a->header.count, 1);
    EXPECT_EQ(a->header.free, rt_list_free);
    EXPECT_EQ(a->elemType, &kInt);
    std::vector<int64_t> seen;
    std::vector<int64_t> expected;
    for (int64_t i = 0; i < 9; ++i) {
        int64_t v = i * 10;
        rt_list_push(&a, &v);
        expected.push_back(v);
        seen.push_back(a->capacity);
    }
    EXPECT_EQ(seen, (std::vector<int64_t>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(ints(a), expected);
    release(a);

    ListObject* b = rt_list_new(&kInt, 5);
    EXPECT_EQ(b->capacity, 5);
    release(b);
    ListObject* c = rt_list_new(&kInt, -7);
    EXPECT_EQ(c->capacity, 4);
    release(c);
}

TEST_F(ListTest, ZeroSizedElementsStillCountLength) {
    const TypeInfo unit = {0, 1, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    ListObject* list = rt_list_new(&unit, 0);
    char nothing = 0;
    for (int i = 0; i < 10; ++i)
        rt_list_push(&list, &nothing);
    EXPECT_EQ(list->length, 10);
    ListObject* copy = rt_list_reversed(list);
    EXPECT_EQ(copy->length, 10);
    release(copy);
    release(list);
}

// ---- copy-on-write ----

TEST_F(ListTest, PushThroughOneOfTwoHoldersLeavesTheOtherAlone) {
    ListObject* a = boxList({1, 2, 3});
    rt_retain(hdr(a));
    ListObject* b = a;
    Box* four = newBox(4);
    rt_list_push(&b, &four);
    ASSERT_NE(a, b);
    EXPECT_EQ(a->header.count, 1);
    EXPECT_EQ(b->header.count, 1);
    EXPECT_EQ(boxValues(a), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(boxValues(b), (std::vector<int64_t>{1, 2, 3, 4}));
    // Both lists own the shared elements.
    EXPECT_EQ(boxAt(a->buffer)->header.count, 2);
    EXPECT_EQ(four->header.count, 1);
    release(a);
    release(b);
}

TEST_F(ListTest, ListWithCountOneIsChangedInPlace) {
    ListObject* a = intList({1, 2});
    ListObject* before = a;
    int64_t v = 3;
    rt_list_push(&a, &v);
    EXPECT_EQ(a, before);
    EXPECT_EQ(rt_list_make_unique(&a), before);
    release(a);
}

TEST_F(ListTest, ImmortalListIsCopiedBeforePushAndNeverChanges) {
    ListObject* constant = intList({7, 8});
    rt_list_make_immortal(constant, nullptr);
    ListObject* variable = constant;
    int64_t v = 9;
    rt_list_push(&variable, &v);
    ASSERT_NE(variable, constant);
    EXPECT_EQ(ints(constant), (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(constant->header.count, -1);
    EXPECT_EQ(ints(variable), (std::vector<int64_t>{7, 8, 9}));
    release(variable);
    constant->header.count = 1; // let the test free its constant
    release(constant);
}

TEST_F(ListTest, SharedListWithOneReferenceIsStillCopiedAndTheOldOneFreed) {
    ListObject* a = boxList({5, 6});
    rt_list_share(a, nullptr);
    EXPECT_EQ(a->header.count, kSharedBit + 1);
    ListObject* slot = a;
    int64_t* first = static_cast<int64_t*>(rt_list_at_mut(&slot, 0, &kWhere));
    ASSERT_NE(slot, a);
    EXPECT_EQ(slot->header.count, 1);
    // The old list was freed by the release, so each box is held by the copy alone.
    EXPECT_EQ(boxAt(slot->buffer)->header.count, 1);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(first), slot->buffer);
    release(slot);
}

TEST_F(ListTest, RemoveAtMovesTheElementOutAndLeavesTheOtherHolderAlone) {
    ListObject* a = boxList({1, 2, 3, 4});
    rt_retain(hdr(a));
    ListObject* b = a;
    Box* taken = nullptr;
    rt_list_remove_at(&b, 1, &taken, &kWhere);
    ASSERT_NE(a, b);
    EXPECT_EQ(boxValues(a), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(boxValues(b), (std::vector<int64_t>{1, 3, 4}));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->value, 2);
    // Held by a and by the caller, no longer by b.
    EXPECT_EQ(taken->header.count, 2);
    rt_release(&taken->header);
    release(a);
    release(b);
}

TEST_F(ListTest, InsertAtShiftsAndAtLengthAppends) {
    ListObject* a = intList({1, 2, 3});
    struct Case {
        int64_t index;
        int64_t value;
    };
    for (Case c : {Case{3, 4}, Case{0, 0}, Case{2, 9}})
        rt_list_insert_at(&a, &c.value, c.index, &kWhere);
    EXPECT_EQ(ints(a), (std::vector<int64_t>{0, 1, 9, 2, 3, 4}));
    release(a);
}

TEST_F(ListTest, AnElementOfTheListItselfCanBePushedOrInserted) {
    ListObject* a = intList({1, 2, 3, 4}); // full: the push reallocates the buffer it reads from
    rt_list_push(&a, a->buffer);
    EXPECT_EQ(ints(a), (std::vector<int64_t>{1, 2, 3, 4, 1}));
    rt_list_insert_at(&a, a->buffer + 8, 0, &kWhere); // the shift moves the value it reads
    EXPECT_EQ(ints(a), (std::vector<int64_t>{2, 1, 2, 3, 4, 1}));
    release(a);
}

TEST_F(ListTest, AtReturnsTheElementAddress) {
    ListObject* a = intList({10, 20, 30});
    EXPECT_EQ(*static_cast<int64_t*>(rt_list_at(a, 2, &kWhere)), 30);
    *static_cast<int64_t*>(rt_list_at_mut(&a, 0, &kWhere)) = 11;
    EXPECT_EQ(ints(a), (std::vector<int64_t>{11, 20, 30}));
    release(a);
}

// ---- index errors ----

TEST_F(ListDeathTest, IndexErrorsNameTheIndexTheLengthAndTheLocation) {
    ListObject* three = intList({1, 2, 3});
    ListObject* one = intList({1});
    ListObject* none = intList({});
    const char* where = "\n --> \\./src/app\\.zed:12:7";
    EXPECT_EXIT(rt_list_at(three, 5, &kWhere), ::testing::ExitedWithCode(101),
                std::string("^error: index 5 is out of range for a list of 3 items") + where);
    EXPECT_EXIT(rt_list_at(one, -1, &kWhere), ::testing::ExitedWithCode(101),
                std::string("^error: index -1 is out of range for a list of 1 item") + where);
    EXPECT_EXIT(rt_list_remove_at(&none, 0, nullptr, &kWhere), ::testing::ExitedWithCode(101),
                "error: index 0 is out of range for a list of 0 items");
    // Insertion allows index = length; the message names the length before the insertion.
    int64_t v = 0;
    EXPECT_EXIT(rt_list_insert_at(&three, &v, 4, &kWhere), ::testing::ExitedWithCode(101),
                "error: index 4 is out of range for a list of 3 items");
    EXPECT_EXIT(rt_list_insert_at(&three, &v, -1, &kWhere), ::testing::ExitedWithCode(101),
                "error: index -1 is out of range for a list of 3 items");
    // Offsets far out of range must not wrap into the buffer.
    EXPECT_EXIT(rt_list_at_mut(&three, INT64_MAX, &kWhere), ::testing::ExitedWithCode(101),
                "error: index 9223372036854775807 is out of range for a list of 3 items");
    EXPECT_EXIT(rt_list_at(three, INT64_MIN, &kWhere), ::testing::ExitedWithCode(101),
                "error: index -9223372036854775808 is out of range for a list of 3 items");
    release(three);
    release(one);
    release(none);
}

TEST_F(ListDeathTest, ABufferSizeThatOverflowsIsOutOfMemory) {
    EXPECT_EXIT(rt_list_new(&kInt, INT64_MAX), ::testing::ExitedWithCode(101), "error: out of memory");
    const TypeInfo wide = {int64_t(1) << 40, 8, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
    EXPECT_EXIT(rt_list_new(&wide, int64_t(1) << 30), ::testing::ExitedWithCode(101), "error: out of memory");
}

// ---- lists built from lists ----

TEST_F(ListTest, SliceClampsBothEnds) {
    ListObject* five = boxList({0, 1, 2, 3, 4});
    struct Case {
        int64_t start, end;
        std::vector<int64_t> expected;
        int64_t capacity;
    };
    const Case cases[] = {
        {-3, 100, {0, 1, 2, 3, 4}, 5},
        {4, 2, {}, 4},
        {1, 3, {1, 2}, 4},
        {INT64_MIN, INT64_MAX, {0, 1, 2, 3, 4}, 5},
        {5, 5, {}, 4},
        {-10, -1, {}, 4},
    };
    for (const Case& c : cases) {
        ListObject* s = rt_list_slice(five, c.start, c.end);
        EXPECT_EQ(boxValues(s), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(s->capacity, c.capacity) << c.start << ".." << c.end;
        release(s);
    }
    EXPECT_EQ(boxAt(five->buffer)->header.count, 1);
    release(five);
}

TEST_F(ListTest, ConcatClonesTheFirstAndRetainsTheSecondsElements) {
    ListObject* a = boxList({1, 2, 3});
    ListObject* b = boxList({4, 5});
    ListObject* c = rt_list_concat(a, b);
    EXPECT_EQ(boxValues(c), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(c->capacity, 8); // clone has 4 places, too few: max(2 x 4, 5)
    EXPECT_EQ(boxAt(b->buffer)->header.count, 2);
    ListObject* self = rt_list_concat(a, a);
    EXPECT_EQ(boxValues(self), (std::vector<int64_t>{1, 2, 3, 1, 2, 3}));
    release(self);
    release(a);
    release(b);
    release(c);
}

TEST_F(ListTest, ContainsAndEqUseTheEqualityRoutine) {
    ListObject* a = intList({1, 2, 3});
    ListObject* b = intList({1, 2, 3});
    ListObject* c = intList({1, 2, 4});
    ListObject* shorter = intList({1, 2});
    int64_t two = 2, seven = 7;
    EXPECT_TRUE(rt_list_contains(a, &two));
    EXPECT_FALSE(rt_list_contains(a, &seven));
    EXPECT_TRUE(rt_list_eq(a, b));
    EXPECT_FALSE(rt_list_eq(a, c));
    EXPECT_FALSE(rt_list_eq(a, shorter));
    // Without equality: contains finds nothing, eq compares lengths only.
    ListObject* x = intList({1, 2}, &kIntNoEq);
    ListObject* y = intList({8, 9}, &kIntNoEq);
    EXPECT_FALSE(rt_list_contains(x, &two));
    EXPECT_TRUE(rt_list_eq(x, y));
    for (ListObject* l : {a, b, c, shorter, x, y})
        release(l);
}

TEST_F(ListTest, ReversedCopiesAndKeepsTheSource) {
    for (auto values : {std::vector<int64_t>{}, {1}, {1, 2}, {1, 2, 3, 4, 5}}) {
        ListObject* a = rt_list_new(&kBox, 0);
        for (int64_t v : values) {
            Box* b = newBox(v);
            rt_list_push(&a, &b);
        }
        ListObject* r = rt_list_reversed(a);
        std::vector<int64_t> expected(values.rbegin(), values.rend());
        EXPECT_EQ(boxValues(r), expected);
        EXPECT_EQ(boxValues(a), values);
        release(r);
        release(a);
    }
}

// ---- sorting ----

bool pairLess(void*, const void* a, const void* b) {
    return static_cast<const Pair*>(a)->key < static_cast<const Pair*>(b)->key;
}

TEST_F(ListTest, SortByClosureIsStableOnBothSidesOfTheInsertionLimit) {
    std::mt19937 random(7);
    for (int64_t n : {0, 1, 2, 7, 20, 21, 22, 100, 1000}) {
        ListObject* list = rt_list_new(&kPair, 0);
        std::vector<Pair> expected;
        for (int64_t i = 0; i < n; ++i) {
            Pair p{int64_t(random() % 5), i};
            rt_list_push(&list, &p);
            expected.push_back(p);
        }
        ListObject* sorted = rt_list_sorted_by(list, pairLess, nullptr);
        std::stable_sort(expected.begin(), expected.end(), [](Pair a, Pair b) { return a.key < b.key; });
        std::vector<Pair> got = pairs(sorted);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].key, expected[i].key) << "n=" << n << " i=" << i;
            EXPECT_EQ(got[i].seq, expected[i].seq) << "n=" << n << " i=" << i;
        }
        EXPECT_EQ(pairs(list).size(), size_t(n));
        EXPECT_EQ(pairs(list).empty() ? 0 : pairs(list)[0].seq, 0); // the source keeps its order
        release(sorted);
        release(list);
    }
}

struct CallLog {
    std::vector<std::pair<const void*, const void*>> calls;
};
bool neverBefore(void* context, const void* a, const void* b) {
    static_cast<CallLog*>(context)->calls.emplace_back(a, b);
    return false;
}

TEST_F(ListTest, AClosureThatAlwaysAnswersFalseKeepsTheOrderAndIsAskedBothWays) {
    for (int64_t n : {5, 20, 64}) {
        ListObject* list = rt_list_new(&kPair, 0);
        for (int64_t i = 0; i < n; ++i) {
            Pair p{n - i, i};
            rt_list_push(&list, &p);
        }
        CallLog log;
        ListObject* sorted = rt_list_sorted_by(list, neverBefore, &log);
        for (int64_t i = 0; i < n; ++i)
            EXPECT_EQ(pairs(sorted)[size_t(i)].seq, i);
        ASSERT_FALSE(log.calls.empty());
        ASSERT_EQ(log.calls.size() % 2, 0u);
        for (size_t i = 0; i < log.calls.size(); i += 2) {
            EXPECT_EQ(log.calls[i].first, log.calls[i + 1].second);
            EXPECT_EQ(log.calls[i].second, log.calls[i + 1].first);
        }
        // Insertion sort of an already ordered run: one comparison per neighbour.
        if (n <= 20) {
            EXPECT_EQ(log.calls.size(), size_t(2 * (n - 1)));
        }
        release(sorted);
        release(list);
    }
}

TEST_F(ListTest, SortWithoutClosureUsesTheOrderingAndKeepsReferencesBalanced) {
    std::vector<int64_t> values;
    std::mt19937 random(3);
    for (int i = 0; i < 50; ++i)
        values.push_back(int64_t(random() % 1000));
    ListObject* list = rt_list_new(&kBox, 0);
    for (int64_t v : values) {
        Box* b = newBox(v);
        rt_list_push(&list, &b);
    }
    ListObject* sorted = rt_list_sorted_by(list, nullptr, nullptr);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(boxValues(sorted), values);
    for (int64_t i = 0; i < sorted->length; ++i)
        EXPECT_EQ(boxAt(sorted->buffer + i * 8)->header.count, 2);
    release(sorted);
    release(list);

    // No ordering routine: every pair is equal and the order is kept.
    ListObject* plain = intList({3, 1, 2}, &kIntNoEq);
    ListObject* same = rt_list_sorted_by(plain, nullptr, nullptr);
    EXPECT_EQ(ints(same), (std::vector<int64_t>{3, 1, 2}));
    release(same);
    release(plain);
}

// ---- unique ----

TEST_F(ListTest, UniqueKeepsFirstOccurrencesInOrder) {
    struct Case {
        const TypeInfo* type;
        std::vector<int64_t> input, expected;
    };
    const Case cases[] = {
        {&kInt, {3, 1, 3, 2, 1}, {3, 1, 2}},
        {&kIntEqOnly, {3, 1, 3, 2, 1}, {3, 1, 2}},
        {&kIntNoEq, {3, 1, 3, 2, 1}, {3, 1, 3, 2, 1}},
        {&kInt, {}, {}},
        {&kInt, {-1, -1, -1}, {-1}},
    };
    for (const Case& c : cases) {
        ListObject* list = rt_list_new(c.type, 0);
        for (int64_t v : c.input)
            rt_list_push(&list, &v);
        ListObject* u = rt_list_unique(list, c.type);
        EXPECT_EQ(ints(u), c.expected);
        EXPECT_EQ(u->elemType, c.type);
        release(u);
        release(list);
    }
}

TEST_F(ListTest, UniqueOfManyElementsMatchesAReference) {
    std::mt19937 random(11);
    ListObject* list = rt_list_new(&kBox, 0);
    std::vector<int64_t> expected;
    for (int i = 0; i < 3000; ++i) {
        int64_t v = int64_t(random() % 700);
        Box* b = newBox(v);
        rt_list_push(&list, &b);
        if (std::find(expected.begin(), expected.end(), v) == expected.end()) expected.push_back(v);
    }
    ListObject* u = rt_list_unique(list, &kBox);
    EXPECT_EQ(boxValues(u), expected);
    release(u);
    release(list);
}

TEST_F(ListTest, UniqueComparesStringsByTheirBytes) {
    ListObject* list = rt_list_new(&StringTypeInfo, 0);
    for (const char* t : {"b", "a", "b", "", "a", ""}) {
        StringObject* s = makeString(t);
        rt_list_push(&list, &s);
    }
    ListObject* u = rt_list_unique(list, &StringTypeInfo);
    ASSERT_EQ(u->length, 3);
    auto items = reinterpret_cast<StringObject**>(u->buffer);
    EXPECT_EQ(textOf(items[0]), "b");
    EXPECT_EQ(textOf(items[1]), "a");
    EXPECT_EQ(textOf(items[2]), "");
    EXPECT_EQ(items[0]->header.count, 2); // the first occurrence itself, retained
    release(u);
    release(list);
}

TEST_F(ListDeathTest, UniqueOfAKeyKindWithoutHashIsFatal) {
    ListObject* list = intList({1, 2}, &kIntNoHashKind3);
    EXPECT_DEATH(rt_list_unique(list, &kIntNoHashKind3), "key type has no hash");
    release(list);
}

// ---- join ----

TEST_F(ListTest, JoinPutsTheSeparatorBetweenNeighbours) {
    struct Case {
        std::vector<std::string> items;
        std::string separator, expected;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, ", ", "a, b, c"}, {{"only"}, ", ", "only"}, {{}, ", ", ""},
        {{"x", "", "y"}, "", "xy"},         {{"", ""}, "-", "-"},
    };
    for (const Case& c : cases) {
        ListObject* list = rt_list_new(&StringTypeInfo, 0);
        for (const std::string& t : c.items) {
            StringObject* s = makeString(t);
            rt_list_push(&list, &s);
        }
        StringObject* sep = makeString(c.separator);
        StringObject* joined = rt_list_join(list, sep);
        EXPECT_EQ(textOf(joined), c.expected);
        EXPECT_EQ(joined->header.count, 1);
        EXPECT_EQ(joined->header.free, rt_block_free);
        release(joined);
        release(sep);
        release(list);
    }
}

// ---- share and make immortal ----

int gVisits = 0;
void countVisit(void*) {
    ++gVisits;
}

TEST_F(ListTest, ShareAndMakeImmortalVisitElementsOnlyTheFirstTime) {
    ListObject* a = intList({1, 2, 3});
    rt_retain(hdr(a));
    gVisits = 0;
    rt_list_share(a, countVisit);
    EXPECT_EQ(a->header.count, kSharedBit + 2);
    EXPECT_EQ(gVisits, 3);
    rt_list_share(a, countVisit);
    rt_list_make_immortal(a, countVisit); // a shared list stays shared
    EXPECT_EQ(gVisits, 3);
    EXPECT_EQ(a->header.count, kSharedBit + 2);
    release(a);
    release(a);

    ListObject* b = intList({1, 2});
    rt_list_make_immortal(b, countVisit);
    EXPECT_EQ(b->header.count, -1);
    EXPECT_EQ(gVisits, 5);
    rt_list_share(b, countVisit);
    EXPECT_EQ(b->header.count, -1);
    EXPECT_EQ(gVisits, 5);
    b->header.count = 1;
    release(b);
}

} // namespace
