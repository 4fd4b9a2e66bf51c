// Maps and sets: an insertion-ordered entry store with an open-addressing index, value semantics
// through copy-on-write. A set is a map whose values are all the integer 1.
//
// Entries are appended to parallel arrays (keys, values, hashes, live flags) and never move until a
// rebuild; removal only clears the live flag, so iteration order is first-insertion order. The
// slots hold entry positions; removed entries keep their slots until the next rebuild, which keeps
// probe chains intact. Every MapArray counts its length and capacity in elements (entries, or slots
// for the slot array), not in bytes.
#include "rt/abi.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

using rt::ListObject;
using rt::MapArray;
using rt::MapEntryRef;
using rt::MapObject;
using rt::MapTable;
using rt::ObjectHeader;
using rt::StringObject;
using rt::TypeInfo;

namespace {

// The look-up path is small and hot; keeping it in one frame lets the processor overlap the memory
// reads of consecutive look-ups.
#define RT_HOT_INLINE inline __attribute__((always_inline))

// A table indexes its entries with 32-bit positions.
constexpr int64_t kMaxEntries = INT32_MAX;
constexpr int64_t kMinArrayCapacity = 8;

uint64_t arrayBytes(int64_t count, int64_t elemSize) {
    uint64_t bytes = 0;
    if (count < 0 || elemSize < 0 || __builtin_mul_overflow(uint64_t(count), uint64_t(elemSize), &bytes))
        rt_fatal_out_of_memory();
    return bytes;
}

// Room for one more element at the end of the array; returns its address. Length is not changed.
unsigned char* arrayGrowForOne(MapArray& array, int64_t elemSize) {
    if (array.length == array.capacity) {
        int64_t capacity =
            std::max(array.capacity > INT64_MAX / 2 ? INT64_MAX : 2 * array.capacity, kMinArrayCapacity);
        array.data = static_cast<unsigned char*>(rt_realloc(array.data, arrayBytes(capacity, elemSize)));
        array.capacity = capacity;
    }
    return array.data + uint64_t(array.length) * uint64_t(elemSize);
}

void arrayCopy(MapArray& dest, const MapArray& source, int64_t elemSize) {
    dest.length = source.length;
    dest.capacity = source.length;
    dest.data = nullptr;
    if (source.length == 0) return;
    uint64_t bytes = arrayBytes(source.length, elemSize);
    dest.data = static_cast<unsigned char*>(rt_alloc(bytes));
    std::memcpy(dest.data, source.data, bytes);
}

RT_HOT_INLINE int32_t* slotsOf(const MapTable* table) {
    return reinterpret_cast<int32_t*>(table->slots.data);
}
RT_HOT_INLINE uint64_t* hashesOf(const MapTable* table) {
    return reinterpret_cast<uint64_t*>(table->hashes.data);
}

RT_HOT_INLINE unsigned char* keyAt(const MapObject* map, int64_t position) {
    return map->table->keys.data + uint64_t(position) * uint64_t(map->keyType->size);
}
RT_HOT_INLINE unsigned char* valueAt(const MapObject* map, int64_t position) {
    return map->table->values.data + uint64_t(position) * uint64_t(map->valueType->size);
}

// ---- hashing and key equality ----

RT_HOT_INLINE uint64_t rotl5(uint64_t h) {
    return (h << 5) | (h >> 59);
}

RT_HOT_INLINE uint64_t finalMix(uint64_t h) {
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

RT_HOT_INLINE const StringObject* stringAt(const void* key) {
    return *static_cast<const StringObject* const*>(key);
}
RT_HOT_INLINE int64_t stringLength(const StringObject* s) {
    return s ? s->length : 0;
}

enum class KeyMode { Int, String, Generic };

template <KeyMode Mode> RT_HOT_INLINE uint64_t hashKey(const TypeInfo* keyType, const void* key) {
    if constexpr (Mode == KeyMode::Int) {
        uint64_t bits;
        std::memcpy(&bits, key, sizeof bits);
        return finalMix(bits);
    } else if constexpr (Mode == KeyMode::String) {
        const StringObject* s = stringAt(key);
        return finalMix(rt_map_string_hash(s ? s->bytes() : nullptr, stringLength(s)));
    } else {
        if (!keyType->hash) rt_abort_with("key type has no hash");
        return finalMix(keyType->hash(key));
    }
}

template <KeyMode Mode>
RT_HOT_INLINE bool keysEqual(const TypeInfo* keyType, const void* stored, const void* given) {
    if constexpr (Mode == KeyMode::Int) {
        return std::memcmp(stored, given, sizeof(uint64_t)) == 0;
    } else if constexpr (Mode == KeyMode::String) {
        const StringObject* a = stringAt(stored);
        const StringObject* b = stringAt(given);
        if (a == b) return true;
        int64_t length = stringLength(a);
        if (length != stringLength(b)) return false;
        return length == 0 || std::memcmp(a->bytes(), b->bytes(), uint64_t(length)) == 0;
    } else {
        if (!keyType->eq) rt_abort_with("key type has no eq");
        return keyType->eq(stored, given);
    }
}

// Calls f with the key mode of the type as a compile-time constant, so that integer and string keys
// are hashed and compared inline.
template <typename F> RT_HOT_INLINE decltype(auto) withKeyMode(const TypeInfo* keyType, F&& f) {
    switch (keyType->keyKind) {
    case rt::kKeyKindInt:
        return f(std::integral_constant<KeyMode, KeyMode::Int>{});
    case rt::kKeyKindString:
        return f(std::integral_constant<KeyMode, KeyMode::String>{});
    default:
        return f(std::integral_constant<KeyMode, KeyMode::Generic>{});
    }
}

// Position of the live entry whose key equals `key`, or -1. The table must have slots.
template <KeyMode Mode> RT_HOT_INLINE int64_t probe(const MapObject* map, const void* key, uint64_t hash) {
    const MapTable* table = map->table;
    const int32_t* slots = slotsOf(table);
    const uint64_t* hashes = hashesOf(table);
    const unsigned char* live = table->live.data;
    // While nothing was removed every entry is live, and the flags need not be read.
    bool anyRemoved = table->liveCount != table->live.length;
    uint64_t mask = uint64_t(table->slots.length) - 1;
    for (uint64_t i = hash & mask;; i = (i + 1) & mask) {
        int32_t p = slots[i];
        if (p < 0) return -1;
        if constexpr (Mode == KeyMode::Int) {
            // Equal integer keys have equal hashes: comparing the keys first saves a memory access.
            if (keysEqual<Mode>(map->keyType, keyAt(map, p), key) && (!anyRemoved || live[p])) return p;
        } else {
            if (hashes[p] == hash && (!anyRemoved || live[p]) && keysEqual<Mode>(map->keyType, keyAt(map, p), key))
                return p;
        }
    }
}

// Look-up that hashes only when there is something to look in.
template <KeyMode Mode> RT_HOT_INLINE int64_t find(const MapObject* map, const void* key) {
    if (map->table->slots.length == 0) return -1;
    return probe<Mode>(map, key, hashKey<Mode>(map->keyType, key));
}

RT_HOT_INLINE int64_t findAny(const MapObject* map, const void* key) {
    return withKeyMode(map->keyType, [&](auto mode) { return find<decltype(mode)::value>(map, key); });
}

void storeInFreeSlot(MapTable* table, uint64_t hash, int32_t position) {
    int32_t* slots = slotsOf(table);
    uint64_t mask = uint64_t(table->slots.length) - 1;
    uint64_t i = hash & mask;
    while (slots[i] >= 0)
        i = (i + 1) & mask;
    slots[i] = position;
}

// Compacts removed entries away and builds a fresh index with room for `extra` more entries.
void rebuild(MapObject* map, int64_t extra) {
    MapTable* table = map->table;
    int64_t entries = table->live.length;
    if (entries != table->liveCount) {
        uint64_t keySize = uint64_t(map->keyType->size);
        uint64_t valueSize = uint64_t(map->valueType->size);
        uint64_t* hashes = hashesOf(table);
        int64_t kept = 0;
        for (int64_t p = 0; p < entries; ++p) {
            if (!table->live.data[p]) continue;
            if (kept != p) {
                std::memcpy(keyAt(map, kept), keyAt(map, p), keySize);
                std::memcpy(valueAt(map, kept), valueAt(map, p), valueSize);
                hashes[kept] = hashes[p];
            }
            ++kept;
        }
        table->keys.length = table->values.length = table->hashes.length = table->live.length = kept;
        if (kept > 0) std::memset(table->live.data, 1, uint64_t(kept));
        entries = kept;
    }

    int64_t wanted = table->liveCount + extra;
    uint64_t q = uint64_t(wanted) * 4 / 3;
    int64_t slotCount = 8;
    while (uint64_t(slotCount) <= q)
        slotCount *= 2;
    if (slotCount != table->slots.length) {
        table->slots.data = static_cast<unsigned char*>(
            rt_realloc(table->slots.data, arrayBytes(slotCount, sizeof(int32_t))));
        table->slots.length = table->slots.capacity = slotCount;
    }
    std::memset(table->slots.data, 0xff, uint64_t(slotCount) * sizeof(int32_t)); // every slot -1
    const uint64_t* hashes = hashesOf(table);
    for (int64_t p = 0; p < entries; ++p)
        storeInFreeSlot(table, hashes[p], int32_t(p));
}

template <KeyMode Mode> void setIn(MapObject* map, void* key, void* value) {
    const TypeInfo* keyType = map->keyType;
    const TypeInfo* valueType = map->valueType;
    MapTable* table = map->table;
    uint64_t hash = hashKey<Mode>(keyType, key);
    if (table->slots.length != 0) {
        int64_t p = probe<Mode>(map, key, hash);
        if (p >= 0) {
            // Replace the value; the stored key stays and the caller's key is dropped.
            unsigned char* stored = valueAt(map, p);
            if (valueType->release) valueType->release(stored);
            std::memcpy(stored, value, uint64_t(valueType->size));
            if (keyType->release) keyType->release(key);
            return;
        }
    }
    int64_t entries = table->live.length;
    if (entries >= kMaxEntries) rt_fatal_out_of_memory();
    if (4 * (entries + 1) > 3 * table->slots.length) {
        rebuild(map, 1);
        entries = table->live.length;
    }
    std::memcpy(arrayGrowForOne(table->keys, keyType->size), key, uint64_t(keyType->size));
    std::memcpy(arrayGrowForOne(table->values, valueType->size), value, uint64_t(valueType->size));
    std::memcpy(arrayGrowForOne(table->hashes, sizeof(uint64_t)), &hash, sizeof hash);
    *arrayGrowForOne(table->live, 1) = 1;
    table->keys.length = table->values.length = table->hashes.length = table->live.length = entries + 1;
    table->liveCount += 1;
    storeInFreeSlot(table, hash, int32_t(entries));
}

MapObject* allocMap(const TypeInfo* keyType, const TypeInfo* valueType) {
    auto* map = static_cast<MapObject*>(rt_alloc(sizeof(MapObject)));
    map->header.count = 1;
    map->header.free = rt_map_free;
    map->keyType = keyType;
    map->valueType = valueType;
    map->table = static_cast<MapTable*>(rt_alloc(sizeof(MapTable)));
    std::memset(map->table, 0, sizeof(MapTable));
    return map;
}

// Calls f(key address, value address) for every live entry in insertion order.
template <typename F> void forEachLive(const MapObject* map, F&& f) {
    const MapTable* table = map->table;
    for (int64_t p = 0; p < table->live.length; ++p)
        if (table->live.data[p]) f(keyAt(map, p), valueAt(map, p));
}

ListObject* liveColumn(const MapObject* map, bool keys) {
    const TypeInfo* type = keys ? map->keyType : map->valueType;
    ListObject* list = rt_list_new(type, map->table->liveCount);
    uint64_t size = uint64_t(type->size);
    int64_t n = 0;
    forEachLive(map, [&](unsigned char* key, unsigned char* value) {
        unsigned char* out = list->buffer + uint64_t(n++) * size;
        std::memcpy(out, keys ? key : value, size);
        if (type->retain) type->retain(out);
    });
    list->length = n;
    return list;
}

// Scratch space for building sets: room for one key, and the integer 1 as the value.
struct SetBuilder {
    MapObject* map;
    unsigned char* key;
    unsigned char* one;

    SetBuilder(const TypeInfo* keyType, const TypeInfo* valueType) {
        map = allocMap(keyType, valueType);
        key = static_cast<unsigned char*>(rt_alloc(uint64_t(std::max<int64_t>(keyType->size, 0))));
        uint64_t valueBytes = uint64_t(std::max<int64_t>(valueType->size, sizeof(int64_t)));
        one = static_cast<unsigned char*>(rt_alloc(valueBytes));
        std::memset(one, 0, valueBytes);
        int64_t value = 1;
        std::memcpy(one, &value, sizeof value);
    }
    ~SetBuilder() {
        rt_free(key);
        rt_free(one);
    }
    SetBuilder(const SetBuilder&) = delete;
    SetBuilder& operator=(const SetBuilder&) = delete;

    // Inserts a retained copy of the key; a repeated key releases its copy again.
    void add(const void* source) {
        std::memcpy(key, source, uint64_t(map->keyType->size));
        if (map->keyType->retain) map->keyType->retain(key);
        rt_map_set(&map, key, one);
    }
};

} // namespace

extern "C" {

uint64_t rt_map_string_hash(const char* bytes, int64_t length) {
    constexpr uint64_t k = 0x517cc1b727220a95ull;
    uint64_t h = uint64_t(length) ^ 0xcbf29ce484222325ull;
    int64_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        h = (rotl5(h) ^ word) * k;
    }
    for (; i < length; ++i)
        h = (rotl5(h) ^ uint64_t(static_cast<unsigned char>(bytes[i]))) * k;
    return h;
}

uint64_t rt_map_key_hash(const TypeInfo* keyType, const void* key) {
    return withKeyMode(keyType, [&](auto mode) { return hashKey<decltype(mode)::value>(keyType, key); });
}

bool rt_map_key_eq(const TypeInfo* keyType, const void* a, const void* b) {
    return withKeyMode(keyType, [&](auto mode) { return keysEqual<decltype(mode)::value>(keyType, a, b); });
}

MapObject* rt_map_new(const TypeInfo* keyType, const TypeInfo* valueType) {
    return allocMap(keyType, valueType);
}

void rt_map_free(ObjectHeader* object) {
    auto* map = reinterpret_cast<MapObject*>(object);
    rt::ReleaseRoutine releaseKey = map->keyType->release;
    rt::ReleaseRoutine releaseValue = map->valueType->release;
    if (releaseKey || releaseValue) {
        forEachLive(map, [&](unsigned char* key, unsigned char* value) {
            if (releaseKey) releaseKey(key);
            if (releaseValue) releaseValue(value);
        });
    }
    MapTable* table = map->table;
    rt_free(table->keys.data);
    rt_free(table->values.data);
    rt_free(table->hashes.data);
    rt_free(table->live.data);
    rt_free(table->slots.data);
    rt_free(table);
    rt_free(map);
}

MapObject* rt_map_make_unique(MapObject** slot) {
    MapObject* map = *slot;
    if (rt::isUnique(&map->header)) return map;
    MapObject* copy = allocMap(map->keyType, map->valueType);
    const MapTable* from = map->table;
    MapTable* to = copy->table;
    arrayCopy(to->keys, from->keys, map->keyType->size);
    arrayCopy(to->values, from->values, map->valueType->size);
    arrayCopy(to->hashes, from->hashes, sizeof(uint64_t));
    arrayCopy(to->live, from->live, 1);
    arrayCopy(to->slots, from->slots, sizeof(int32_t));
    to->liveCount = from->liveCount;
    rt::RetainRoutine retainKey = map->keyType->retain;
    rt::RetainRoutine retainValue = map->valueType->retain;
    if (retainKey || retainValue) {
        forEachLive(copy, [&](unsigned char* key, unsigned char* value) {
            if (retainKey) retainKey(key);
            if (retainValue) retainValue(value);
        });
    }
    *slot = copy;
    rt_release(&map->header);
    return copy;
}

void rt_map_set(MapObject** slot, void* key, void* value) {
    MapObject* map = rt_map_make_unique(slot);
    withKeyMode(map->keyType, [&](auto mode) { setIn<decltype(mode)::value>(map, key, value); });
}

bool rt_map_get(const MapObject* map, const void* key, void* destination) {
    int64_t p = findAny(map, key);
    if (p < 0) return false;
    const TypeInfo* valueType = map->valueType;
    if (valueType->size == 8)
        std::memcpy(destination, valueAt(map, p), 8);
    else
        std::memcpy(destination, valueAt(map, p), uint64_t(valueType->size));
    if (valueType->retain) valueType->retain(destination);
    return true;
}

bool rt_map_contains(const MapObject* map, const void* key) {
    return findAny(map, key) >= 0;
}

void* rt_map_at_mut(MapObject** slot, const void* key) {
    int64_t p = findAny(*slot, key);
    if (p < 0) return nullptr;
    // The copy is exact, so the entry keeps its position.
    return valueAt(rt_map_make_unique(slot), p);
}

bool rt_map_remove(MapObject** slot, const void* key, void* destination) {
    // An absent key leaves a shared map alone.
    int64_t p = findAny(*slot, key);
    if (p < 0) return false;
    MapObject* map = rt_map_make_unique(slot);
    MapTable* table = map->table;
    unsigned char* value = valueAt(map, p);
    if (destination)
        std::memcpy(destination, value, uint64_t(map->valueType->size));
    else if (map->valueType->release)
        map->valueType->release(value); // nobody takes the value: drop its references
    if (map->keyType->release) map->keyType->release(keyAt(map, p));
    table->live.data[p] = 0;
    table->liveCount -= 1;
    // Compact only when removed entries outnumber live ones in a larger table, so that setting and
    // removing the same key over and over does not rebuild every time.
    int64_t entries = table->live.length;
    if (entries > 16 && table->liveCount < entries / 2) rebuild(map, 0);
    return true;
}

int64_t rt_map_count(const MapObject* map) {
    return map ? map->table->liveCount : 0;
}

ListObject* rt_map_keys(const MapObject* map) {
    return liveColumn(map, true);
}

ListObject* rt_map_values(const MapObject* map) {
    return liveColumn(map, false);
}

bool rt_map_eq(const MapObject* a, const MapObject* b) {
    if (a->table->liveCount != b->table->liveCount) return false;
    if (a->table->liveCount == 0) return true;
    rt::EqualRoutine valueEq = a->valueType->eq;
    return withKeyMode(b->keyType, [&](auto mode) {
        constexpr KeyMode Mode = decltype(mode)::value;
        const MapTable* table = a->table;
        for (int64_t p = 0; p < table->live.length; ++p) {
            if (!table->live.data[p]) continue;
            int64_t q = find<Mode>(b, keyAt(a, p));
            if (q < 0) return false;
            if (valueEq && !valueEq(valueAt(a, p), valueAt(b, q))) return false;
        }
        return true;
    });
}

void rt_map_share(MapObject* map, rt_elem_routine keyRoutine, rt_elem_routine valueRoutine) {
    if (!map) return;
    int64_t count = rt::countOf(&map->header);
    // Already shared or immortal: its entries were visited when it became so.
    if (count < 0 || count >= rt::kSharedBit) return;
    map->header.count = count | rt::kSharedBit;
    if (!keyRoutine && !valueRoutine) return;
    forEachLive(map, [&](unsigned char* key, unsigned char* value) {
        if (keyRoutine) keyRoutine(key);
        if (valueRoutine) valueRoutine(value);
    });
}

void rt_map_make_immortal(MapObject* map, rt_elem_routine keyRoutine, rt_elem_routine valueRoutine) {
    if (!map) return;
    int64_t count = rt::countOf(&map->header);
    if (count < 0 || count >= rt::kSharedBit) return;
    map->header.count = -1;
    if (!keyRoutine && !valueRoutine) return;
    forEachLive(map, [&](unsigned char* key, unsigned char* value) {
        if (keyRoutine) keyRoutine(key);
        if (valueRoutine) valueRoutine(value);
    });
}

int64_t rt_map_entries(const MapObject* map, MapEntryRef* out, int64_t capacity) {
    int64_t n = 0;
    forEachLive(map, [&](unsigned char* key, unsigned char* value) {
        if (n < capacity) out[n] = MapEntryRef{key, value};
        ++n;
    });
    return n;
}

MapObject* rt_set_from_list(const ListObject* list, const TypeInfo* valueType) {
    SetBuilder set(list->elemType, valueType);
    uint64_t size = uint64_t(list->elemType->size);
    for (int64_t i = 0; i < list->length; ++i)
        set.add(list->buffer + uint64_t(i) * size);
    return set.map;
}

MapObject* rt_set_union(const MapObject* a, const MapObject* b) {
    SetBuilder set(a->keyType, a->valueType);
    forEachLive(a, [&](unsigned char* key, unsigned char*) { set.add(key); });
    forEachLive(b, [&](unsigned char* key, unsigned char*) {
        if (!rt_map_contains(set.map, key)) set.add(key);
    });
    return set.map;
}

} // extern "C"
