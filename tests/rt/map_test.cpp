// Maps and sets through their flat entry points: insertion order, ownership of keys and values,
// copy-on-write, the table's rebuild rules, equality and set building.
#include "rt/abi.hpp"
#include "rt/container_types.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace rt;
using namespace testtypes;

namespace {

// The value 1 of every set, and the integer value type of the maps below.
const TypeInfo& kValue = kInt;

MapObject* intMap(std::initializer_list<std::pair<int64_t, int64_t>> entries) {
    MapObject* map = rt_map_new(&kInt, &kInt);
    for (auto [k, v] : entries)
        rt_map_set(&map, &k, &v);
    return map;
}

std::vector<int64_t> intKeys(const MapObject* map) {
    ListObject* keys = rt_map_keys(map);
    std::vector<int64_t> out = ints(keys);
    release(keys);
    return out;
}

std::vector<std::string> stringKeys(const MapObject* map) {
    ListObject* keys = rt_map_keys(map);
    std::vector<std::string> out = texts(keys);
    release(keys);
    return out;
}

void setInt(MapObject** slot, int64_t key, int64_t value) {
    rt_map_set(slot, &key, &value);
}
bool removeInt(MapObject** slot, int64_t key) {
    int64_t out = 0;
    return rt_map_remove(slot, &key, &out);
}
void addString(MapObject** set, const std::string& text) {
    StringObject* s = makeString(text);
    int64_t one = 1;
    rt_map_set(set, &s, &one);
}
MapObject* stringSet(std::initializer_list<const char*> items) {
    MapObject* set = rt_map_new(&StringTypeInfo, &kValue);
    for (const char* t : items)
        addString(&set, t);
    return set;
}

class MapTest : public ::testing::Test {
protected:
    void SetUp() override { gLiveBoxes = 0; }
    void TearDown() override { EXPECT_EQ(gLiveBoxes, 0) << "boxes leaked or freed twice"; }
};
using MapDeathTest = MapTest;

// ---- hashing ----

TEST_F(MapTest, StringAndIntegerKeysHashAsTheMapDefines) {
    struct Case {
        std::string text;
        uint64_t raw, final;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ull, 0xf8bb92ce26585846ull},
        {"a", 0x1742e706d8b07458ull, 0xcb481cd0d204cd8cull},
        {"abcdefgh", 0x95e1d6a5efb600b8ull, 0x05c70da8614f425aull},
        {"hello, world", 0x07980e3b1aca4501ull, 0x1dbe393f70bfece9ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt_map_string_hash(c.text.data(), int64_t(c.text.size())), c.raw) << c.text;
        StringObject* s = makeString(c.text);
        EXPECT_EQ(rt_map_key_hash(&StringTypeInfo, &s), c.final) << c.text;
        release(s);
    }
    int64_t one = 1, minusOne = -1;
    EXPECT_EQ(rt_map_key_hash(&kInt, &one), 0x9e3779bd8ef1b1deull);
    EXPECT_EQ(rt_map_key_hash(&kInt, &minusOne), 0x61c886458ef1b1dfull);
}

TEST_F(MapTest, StringKeysMatchByBytesNotByObject) {
    MapObject* map = rt_map_new(&StringTypeInfo, &kInt);
    StringObject* stored = makeString("layer");
    int64_t v = 5;
    rt_map_set(&map, &stored, &v);
    StringObject* probe = makeString("layer");
    StringObject* other = makeString("layers");
    int64_t out = 0;
    EXPECT_TRUE(rt_map_get(map, &probe, &out));
    EXPECT_EQ(out, 5);
    EXPECT_FALSE(rt_map_contains(map, &other));
    EXPECT_TRUE(rt_map_key_eq(&StringTypeInfo, &stored, &probe));
    release(probe);
    release(other);
    release(map);
}

// ---- order and ownership ----

TEST_F(MapTest, KeysComeBackInFirstInsertionOrder) {
    MapObject* map = intMap({{30, 1}, {10, 2}, {20, 3}});
    EXPECT_EQ(intKeys(map), (std::vector<int64_t>{30, 10, 20}));
    setInt(&map, 10, 99); // replacing does not move the key
    EXPECT_EQ(intKeys(map), (std::vector<int64_t>{30, 10, 20}));
    EXPECT_TRUE(removeInt(&map, 30));
    setInt(&map, 30, 7); // removing and setting again moves it to the end
    EXPECT_EQ(intKeys(map), (std::vector<int64_t>{10, 20, 30}));
    ListObject* values = rt_map_values(map);
    EXPECT_EQ(ints(values), (std::vector<int64_t>{99, 3, 7}));
    EXPECT_EQ(values->capacity, 4);
    EXPECT_EQ(values->elemType, &kInt);
    release(values);
    EXPECT_EQ(rt_map_count(map), 3);
    release(map);
}

TEST_F(MapTest, SettingAPresentKeyKeepsTheStoredKeyAndReleasesTheGivenOne) {
    MapObject* map = rt_map_new(&kBox, &kBox);
    Box* key = newBox(4);
    Box* first = newBox(100);
    rt_map_set(&map, &key, &first);
    Box* sameKey = newBox(4);
    Box* second = newBox(200);
    rt_retain(&sameKey->header); // keep it alive to see its count drop
    rt_retain(&first->header);
    rt_map_set(&map, &sameKey, &second);
    EXPECT_EQ(sameKey->header.count, 1); // the map released the key it was given
    EXPECT_EQ(first->header.count, 1);   // and the value it replaced
    ListObject* keys = rt_map_keys(map);
    EXPECT_EQ(boxAt(keys->buffer), key);
    release(keys);
    Box* got = nullptr;
    EXPECT_TRUE(rt_map_get(map, &sameKey, &got));
    EXPECT_EQ(got, second);
    EXPECT_EQ(second->header.count, 2); // the caller owns the copy it got
    rt_release(&got->header);
    rt_release(&sameKey->header);
    rt_release(&first->header);
    release(map);
}

TEST_F(MapTest, RemoveMovesTheValueOutAndReleasesTheStoredKey) {
    MapObject* map = rt_map_new(&kBox, &kBox);
    Box* key = newBox(1);
    Box* value = newBox(11);
    rt_retain(&key->header);
    rt_map_set(&map, &key, &value);
    Box* probe = newBox(1);
    Box* out = nullptr;
    EXPECT_TRUE(rt_map_remove(&map, &probe, &out));
    EXPECT_EQ(out, value);
    EXPECT_EQ(value->header.count, 1); // now the caller's
    EXPECT_EQ(key->header.count, 1);   // the map's reference is gone
    EXPECT_EQ(probe->header.count, 1); // the given key is only read
    EXPECT_EQ(rt_map_count(map), 0);
    EXPECT_FALSE(rt_map_remove(&map, &probe, &out));
    for (Box* b : {key, value, probe})
        rt_release(&b->header);
    release(map);
}

// ---- copy-on-write ----

TEST_F(MapTest, ChangesThroughOneOfTwoHoldersLeaveTheOtherAlone) {
    MapObject* a = rt_map_new(&kInt, &kBox);
    for (int64_t k = 0; k < 5; ++k) {
        Box* b = newBox(k * 10);
        rt_map_set(&a, &k, &b);
    }
    rt_retain(hdr(a));

    struct Change {
        const char* name;
        void (*apply)(MapObject** slot);
    };
    const Change changes[] = {
        {"set",
         [](MapObject** s) {
             int64_t k = 9;
             Box* b = newBox(90);
             rt_map_set(s, &k, &b);
         }},
        {"remove",
         [](MapObject** s) {
             int64_t k = 2;
             Box* out = nullptr;
             ASSERT_TRUE(rt_map_remove(s, &k, &out));
             rt_release(&out->header);
         }},
        {"at_mut",
         [](MapObject** s) {
             int64_t k = 3;
             void* v = rt_map_at_mut(s, &k);
             ASSERT_NE(v, nullptr);
             rt_release(&boxAt(v)->header);
             *static_cast<Box**>(v) = newBox(-1);
         }},
    };
    for (const Change& c : changes) {
        MapObject* b = a;
        rt_retain(hdr(b));
        c.apply(&b);
        ASSERT_NE(a, b) << c.name;
        EXPECT_EQ(b->header.count, 1) << c.name;
        EXPECT_EQ(intKeys(a), (std::vector<int64_t>{0, 1, 2, 3, 4})) << c.name;
        ListObject* values = rt_map_values(a);
        EXPECT_EQ(boxValues(values), (std::vector<int64_t>{0, 10, 20, 30, 40})) << c.name;
        release(values);
        release(b);
    }
    EXPECT_EQ(a->header.count, 2);
    release(a);
    release(a);
}

TEST_F(MapTest, LookupsOfAbsentKeysNeverCopyASharedMap) {
    MapObject* a = intMap({{1, 1}, {2, 2}});
    rt_retain(hdr(a));
    MapObject* b = a;
    int64_t absent = 5, out = -1;
    EXPECT_FALSE(rt_map_remove(&b, &absent, &out));
    EXPECT_EQ(rt_map_at_mut(&b, &absent), nullptr);
    EXPECT_FALSE(rt_map_get(b, &absent, &out));
    EXPECT_EQ(out, -1); // the destination is untouched when absent
    EXPECT_EQ(b, a);
    EXPECT_EQ(a->header.count, 2);
    release(a);
    release(a);
}

TEST_F(MapTest, ASharedOrImmortalMapIsCopiedBeforeAChange) {
    MapObject* shared = intMap({{1, 1}});
    rt_map_share(shared, nullptr, nullptr);
    EXPECT_EQ(shared->header.count, kSharedBit + 1);
    MapObject* slot = shared;
    setInt(&slot, 2, 2);
    ASSERT_NE(slot, shared); // the old one was freed by the release (the leak checker sees it)
    EXPECT_EQ(intKeys(slot), (std::vector<int64_t>{1, 2}));
    release(slot);

    MapObject* constant = intMap({{1, 1}});
    rt_map_make_immortal(constant, nullptr, nullptr);
    MapObject* variable = constant;
    EXPECT_TRUE(removeInt(&variable, 1));
    EXPECT_NE(variable, constant);
    EXPECT_EQ(rt_map_count(constant), 1);
    EXPECT_EQ(rt_map_count(variable), 0);
    release(variable);
    constant->header.count = 1;
    release(constant);
}

// ---- the table ----

TEST_F(MapTest, SlotCountsFollowTheLoadRule) {
    MapObject* map = rt_map_new(&kInt, &kInt);
    EXPECT_EQ(map->table->slots.length, 0);
    std::vector<int64_t> slotCounts;
    for (int64_t k = 0; k < 13; ++k) {
        setInt(&map, k, k);
        slotCounts.push_back(map->table->slots.length);
    }
    // 6 entries fit in 8 slots; the 7th makes 16; 12 fit in 16; the 13th makes 32.
    EXPECT_EQ(slotCounts, (std::vector<int64_t>{8, 8, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 32}));
    release(map);
}

TEST_F(MapTest, RemovalsCompactOnlyATableOfMoreThanSixteenEntriesWhenMostAreGone) {
    MapObject* map = rt_map_new(&kInt, &kInt);
    for (int64_t k = 0; k < 17; ++k)
        setInt(&map, k, k * 2);
    EXPECT_EQ(map->table->slots.length, 32);
    for (int64_t k = 0; k < 9; ++k)
        EXPECT_TRUE(removeInt(&map, k));
    // 8 live of 17 entries: 8 is not below 17 / 2.
    EXPECT_EQ(map->table->keys.length, 17);
    EXPECT_EQ(map->table->slots.length, 32);
    EXPECT_TRUE(removeInt(&map, 9));
    // 7 live: compacted, with slots for 7.
    EXPECT_EQ(map->table->keys.length, 7);
    EXPECT_EQ(map->table->live.length, 7);
    EXPECT_EQ(map->table->slots.length, 16);
    EXPECT_EQ(intKeys(map), (std::vector<int64_t>{10, 11, 12, 13, 14, 15, 16}));
    for (int64_t k = 10; k < 17; ++k) {
        int64_t v = 0;
        EXPECT_TRUE(rt_map_get(map, &k, &v));
        EXPECT_EQ(v, k * 2);
    }
    release(map);

    MapObject* sixteen = rt_map_new(&kInt, &kInt);
    for (int64_t k = 0; k < 16; ++k)
        setInt(&sixteen, k, k);
    for (int64_t k = 0; k < 15; ++k)
        removeInt(&sixteen, k);
    EXPECT_EQ(sixteen->table->keys.length, 16);
    EXPECT_EQ(rt_map_count(sixteen), 1);
    release(sixteen);
}

TEST_F(MapTest, SettingAndRemovingOneKeyRepeatedlyStaysSmall) {
    MapObject* map = intMap({{1, 1}});
    for (int i = 0; i < 1000; ++i) {
        setInt(&map, 2, i);
        EXPECT_TRUE(removeInt(&map, 2));
    }
    EXPECT_LE(map->table->slots.length, 32);
    EXPECT_EQ(intKeys(map), (std::vector<int64_t>{1}));
    release(map);
}

// Random sets and removes against a simple insertion-ordered reference, with colliding hashes.
TEST_F(MapTest, RandomChurnAgreesWithAReference) {
    std::mt19937 random(42);
    MapObject* map = rt_map_new(&kBox, &kInt);
    std::vector<std::pair<int64_t, int64_t>> reference;
    auto findRef = [&](int64_t k) {
        return std::find_if(reference.begin(), reference.end(), [k](auto& e) { return e.first == k; });
    };
    for (int step = 0; step < 4000; ++step) {
        int64_t k = int64_t(random() % 60);
        Box* key = newBox(k);
        if (random() % 3 != 0) {
            int64_t v = step;
            rt_map_set(&map, &key, &v);
            auto it = findRef(k);
            if (it == reference.end())
                reference.emplace_back(k, v);
            else
                it->second = v;
        } else {
            int64_t out = -1;
            bool removed = rt_map_remove(&map, &key, &out);
            auto it = findRef(k);
            ASSERT_EQ(removed, it != reference.end()) << "step " << step;
            if (removed) {
                EXPECT_EQ(out, it->second);
                reference.erase(it);
            }
            rt_release(&key->header);
        }
        ASSERT_EQ(rt_map_count(map), int64_t(reference.size()));
        EXPECT_LE(4 * map->table->live.length, 3 * map->table->slots.length);
    }
    std::vector<MapEntryRef> entries(reference.size() + 1);
    ASSERT_EQ(rt_map_entries(map, entries.data(), int64_t(entries.size())), int64_t(reference.size()));
    for (size_t i = 0; i < reference.size(); ++i) {
        EXPECT_EQ(boxAt(entries[i].key)->value, reference[i].first);
        EXPECT_EQ(*static_cast<const int64_t*>(entries[i].value), reference[i].second);
    }
    release(map);
}

// ---- equality ----

TEST_F(MapTest, EqualityIgnoresInsertionOrder) {
    MapObject* a = intMap({{1, 10}, {2, 20}, {3, 30}});
    MapObject* b = intMap({{3, 30}, {1, 10}, {2, 20}});
    MapObject* otherValue = intMap({{3, 30}, {1, 10}, {2, 21}});
    MapObject* otherKey = intMap({{3, 30}, {1, 10}, {4, 20}});
    MapObject* fewer = intMap({{1, 10}, {2, 20}});
    MapObject* empty1 = intMap({});
    MapObject* empty2 = intMap({{5, 5}});
    removeInt(&empty2, 5);
    EXPECT_TRUE(rt_map_eq(a, b));
    EXPECT_TRUE(rt_map_eq(b, a));
    EXPECT_FALSE(rt_map_eq(a, otherValue));
    EXPECT_FALSE(rt_map_eq(a, otherKey));
    EXPECT_FALSE(rt_map_eq(a, fewer));
    EXPECT_TRUE(rt_map_eq(empty1, empty2));

    // Without value equality only the keys count.
    MapObject* x = rt_map_new(&kInt, &kIntNoEq);
    MapObject* y = rt_map_new(&kInt, &kIntNoEq);
    setInt(&x, 1, 100);
    setInt(&y, 1, 200);
    EXPECT_TRUE(rt_map_eq(x, y));
    for (MapObject* m : {a, b, otherValue, otherKey, fewer, empty1, empty2, x, y})
        release(m);
}

// ---- sets ----

TEST_F(MapTest, SetUnionKeepsTheOrderOfTheFirstThenAddsTheRest) {
    MapObject* a = stringSet({"b", "a"});
    MapObject* b = stringSet({"c", "a"});
    MapObject* u = rt_set_union(a, b);
    EXPECT_EQ(stringKeys(u), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(u->keyType, &StringTypeInfo);
    EXPECT_EQ(u->valueType, &kValue);
    ListObject* values = rt_map_values(u);
    EXPECT_EQ(ints(values), (std::vector<int64_t>{1, 1, 1}));
    release(values);
    for (MapObject* m : {a, b, u})
        release(m);
}

TEST_F(MapTest, SetFromListHoldsEachElementOnceInFirstOccurrenceOrder) {
    ListObject* list = rt_list_new(&kBox, 0);
    for (int64_t v : {5, 3, 5, 1, 3}) {
        Box* b = newBox(v);
        rt_list_push(&list, &b);
    }
    MapObject* set = rt_set_from_list(list, &kValue);
    ListObject* keys = rt_map_keys(set);
    EXPECT_EQ(boxValues(keys), (std::vector<int64_t>{5, 3, 1}));
    release(keys);
    // The first 5 is held by the list and the set; the second 5 by the list alone.
    EXPECT_EQ(boxAt(list->buffer)->header.count, 2);
    EXPECT_EQ(boxAt(list->buffer + 16)->header.count, 1);
    EXPECT_EQ(set->keyType, &kBox);
    release(set);
    release(list);
}

// ---- share and make immortal ----

int gVisits = 0;
void countVisit(void*) {
    ++gVisits;
}

TEST_F(MapTest, ShareVisitsLiveKeysAndValuesOnce) {
    MapObject* map = intMap({{1, 1}, {2, 2}, {3, 3}});
    removeInt(&map, 2);
    gVisits = 0;
    rt_map_share(map, countVisit, countVisit);
    EXPECT_EQ(gVisits, 4);
    rt_map_share(map, countVisit, countVisit);
    rt_map_make_immortal(map, countVisit, countVisit);
    EXPECT_EQ(gVisits, 4);
    EXPECT_EQ(map->header.count, kSharedBit + 1);
    release(map);
}

TEST_F(MapTest, EntriesFillsAtMostTheCapacityAndCountsAll) {
    MapObject* map = intMap({{1, 10}, {2, 20}, {3, 30}});
    MapEntryRef two[2];
    EXPECT_EQ(rt_map_entries(map, two, 2), 3);
    EXPECT_EQ(*static_cast<const int64_t*>(two[1].key), 2);
    EXPECT_EQ(*static_cast<const int64_t*>(two[1].value), 20);
    release(map);
}

// ---- faults of the calling code ----

bool alwaysEqual(const void*, const void*) {
    return true;
}
uint64_t zeroHash(const void*) {
    return 0;
}

TEST_F(MapDeathTest, KeyTypesWithoutHashOrEqualityEndTheProcess) {
    static const TypeInfo noHash = {8, 8, nullptr, nullptr, alwaysEqual, nullptr, nullptr, 0};
    static const TypeInfo noEq = {8, 8, nullptr, nullptr, nullptr, zeroHash, nullptr, 0};
    EXPECT_DEATH(
        {
            MapObject* m = rt_map_new(&noHash, &kInt);
            setInt(&m, 1, 1);
        },
        "^key type has no hash\n");
    EXPECT_DEATH(
        {
            MapObject* m = rt_map_new(&noEq, &kInt);
            setInt(&m, 1, 1);
            setInt(&m, 2, 2);
        },
        "^key type has no eq\n");
}

} // namespace
