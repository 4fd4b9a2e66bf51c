// Lists: a growable array of values of one type, with value semantics through copy-on-write.
//
// The object layout (ListObject in rt/abi.hpp) is read directly by inlined application code, which
// appends in place when the count is exactly 1 and there is room, and tests 0 <= i < length itself
// before reading an element. Everything here must keep those fields consistent at every return.
#include "rt/abi.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

using rt::EqualRoutine;
using rt::ListObject;
using rt::LocationRecord;
using rt::ObjectHeader;
using rt::OrderRoutine;
using rt::ReleaseRoutine;
using rt::RetainRoutine;
using rt::StringObject;
using rt::TypeInfo;

namespace {

constexpr int64_t kMinCapacity = 4;

// Bytes of a buffer of `capacity` elements. A size that does not fit is reported as running out of
// memory: a wrapped product would give a small block and later writes far past its end.
uint64_t bufferBytes(int64_t capacity, int64_t elemSize) {
    uint64_t stride = elemSize > 1 ? uint64_t(elemSize) : 1;
    uint64_t bytes = 0;
    if (capacity < 0 || __builtin_mul_overflow(uint64_t(capacity), stride, &bytes)) rt_fatal_out_of_memory();
    return bytes;
}

unsigned char* elementAt(const ListObject* list, int64_t index) {
    return list->buffer + uint64_t(index) * uint64_t(list->elemType->size);
}

ListObject* allocList(const TypeInfo* type, int64_t capacity) {
    if (capacity < kMinCapacity) capacity = kMinCapacity;
    uint64_t bytes = bufferBytes(capacity, type->size);
    auto* list = static_cast<ListObject*>(rt_alloc(sizeof(ListObject)));
    list->header.count = 1;
    list->header.free = rt_list_free;
    list->length = 0;
    list->capacity = capacity;
    list->elemType = type;
    list->buffer = static_cast<unsigned char*>(rt_alloc(bytes));
    return list;
}

// Gives every element in [from, to) its own references after a bytewise copy.
void retainRange(const ListObject* list, int64_t from, int64_t to) {
    RetainRoutine retain = list->elemType->retain;
    if (!retain) return;
    int64_t size = list->elemType->size;
    unsigned char* p = elementAt(list, from);
    for (int64_t i = from; i < to; ++i, p += size)
        retain(p);
}

// Makes room for `needed` elements: the capacity at least doubles, so n appends cost O(n) copies.
void reserve(ListObject* list, int64_t needed) {
    if (needed <= list->capacity) return;
    int64_t doubled = list->capacity > INT64_MAX / 2 ? INT64_MAX : 2 * list->capacity;
    int64_t capacity = std::max(doubled, needed);
    list->buffer =
        static_cast<unsigned char*>(rt_realloc(list->buffer, bufferBytes(capacity, list->elemType->size)));
    list->capacity = capacity;
}

int64_t grownLength(int64_t length, int64_t extra) {
    int64_t sum = 0;
    if (__builtin_add_overflow(length, extra, &sum)) rt_fatal_out_of_memory();
    return sum;
}

bool inRange(int64_t index, int64_t length) {
    // One unsigned comparison covers negative indices too and cannot overflow.
    return uint64_t(index) < uint64_t(length);
}

void appendCopies(ListObject* dest, const ListObject* source, int64_t from, int64_t to) {
    int64_t count = to - from;
    if (count <= 0) return;
    int64_t start = dest->length;
    reserve(dest, grownLength(start, count));
    std::memcpy(elementAt(dest, start), elementAt(source, from),
                uint64_t(count) * uint64_t(source->elemType->size));
    dest->length = start + count;
    retainRange(dest, start, dest->length);
}

// A value handed to push or insert may be an element of the same list. Growing would free it and
// shifting would move it, so such a value is copied aside first.
class StableValue {
public:
    StableValue(const ListObject* list, const void* value) : value_(value) {
        auto at = reinterpret_cast<uintptr_t>(value);
        auto begin = reinterpret_cast<uintptr_t>(list->buffer);
        uint64_t size = uint64_t(list->elemType->size);
        if (at < begin || at - begin >= bufferBytes(list->capacity, list->elemType->size)) return;
        void* copy = local_;
        if (size > sizeof local_) copy = heap_ = rt_alloc(size);
        std::memcpy(copy, value, size);
        value_ = copy;
    }
    ~StableValue() { rt_free(heap_); }
    StableValue(const StableValue&) = delete;
    StableValue& operator=(const StableValue&) = delete;
    const void* get() const { return value_; }

private:
    alignas(16) unsigned char local_[64];
    void* heap_ = nullptr;
    const void* value_;
};

// ---- sorting ----

struct SortContext {
    const ListObject* list;
    rt_less_invoke invoke;
    void* context;
    OrderRoutine order;
};

// Three-way comparison of two elements: negative when x goes before y, positive when y goes before x.
// With a closure the question "does x go before y?" is asked in both orders when the first answer is no.
int compareAt(const SortContext& sort, int64_t x, int64_t y) {
    const unsigned char* a = elementAt(sort.list, x);
    const unsigned char* b = elementAt(sort.list, y);
    if (sort.invoke) {
        if (sort.invoke(sort.context, a, b)) return -1;
        return sort.invoke(sort.context, b, a) ? 1 : 0;
    }
    int64_t r = sort.order(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

constexpr int64_t kInsertionSortLimit = 20;

void insertionSort(const SortContext& sort, int64_t* indices, int64_t count) {
    for (int64_t i = 1; i < count; ++i) {
        int64_t current = indices[i];
        int64_t j = i;
        // Only an element that strictly goes before its neighbour moves, which keeps the sort stable.
        while (j > 0 && compareAt(sort, current, indices[j - 1]) < 0) {
            indices[j] = indices[j - 1];
            --j;
        }
        indices[j] = current;
    }
}

// Stable top-down merge sort of indices[0, count) using scratch of the same size.
void mergeSort(const SortContext& sort, int64_t* indices, int64_t* scratch, int64_t count) {
    if (count <= kInsertionSortLimit) {
        insertionSort(sort, indices, count);
        return;
    }
    int64_t half = count / 2;
    mergeSort(sort, indices, scratch, half);
    mergeSort(sort, indices + half, scratch, count - half);
    // Already in order across the seam: nothing to merge.
    if (compareAt(sort, indices[half], indices[half - 1]) >= 0) return;
    std::memcpy(scratch, indices, uint64_t(half) * sizeof(int64_t));
    int64_t left = 0, right = half, out = 0;
    while (left < half && right < count) {
        // Take from the right only when it strictly goes first: equal elements keep their order.
        if (compareAt(sort, indices[right], scratch[left]) < 0)
            indices[out++] = indices[right++];
        else
            indices[out++] = scratch[left++];
    }
    while (left < half)
        indices[out++] = scratch[left++];
}

// ---- removing duplicates ----

template <typename Position>
void uniqueHashed(const ListObject* list, ListObject* result, const TypeInfo* type) {
    int64_t length = list->length;
    int64_t size = type->size;
    uint64_t slotCount = 8;
    while (slotCount < 2 * uint64_t(length))
        slotCount *= 2;
    auto* slots = static_cast<Position*>(rt_alloc(bufferBytes(int64_t(slotCount), sizeof(Position))));
    std::memset(slots, 0xff, slotCount * sizeof(Position)); // every slot -1
    uint64_t mask = slotCount - 1;
    for (int64_t i = 0; i < length; ++i) {
        const unsigned char* element = elementAt(list, i);
        uint64_t at = rt_map_key_hash(type, element) & mask;
        bool seen = false;
        for (;;) {
            Position kept = slots[at];
            if (kept == Position(-1)) break;
            if (rt_map_key_eq(type, result->buffer + uint64_t(kept) * uint64_t(size), element)) {
                seen = true;
                break;
            }
            at = (at + 1) & mask;
        }
        if (seen) continue;
        slots[at] = Position(result->length);
        appendCopies(result, list, i, i + 1);
    }
    rt_free(slots);
}

} // namespace

extern "C" {

ListObject* rt_list_new(const TypeInfo* elemType, int64_t capacityHint) {
    return allocList(elemType, capacityHint >= 5 ? capacityHint : kMinCapacity);
}

void rt_list_free(ObjectHeader* object) {
    auto* list = reinterpret_cast<ListObject*>(object);
    if (ReleaseRoutine release = list->elemType->release) {
        int64_t size = list->elemType->size;
        unsigned char* p = list->buffer;
        for (int64_t i = 0; i < list->length; ++i, p += size)
            release(p);
    }
    rt_free(list->buffer);
    rt_free(list);
}

ListObject* rt_list_clone(const ListObject* list) {
    ListObject* copy = allocList(list->elemType, list->length);
    appendCopies(copy, list, 0, list->length);
    return copy;
}

ListObject* rt_list_make_unique(ListObject** slot) {
    ListObject* list = *slot;
    if (rt::isUnique(&list->header)) return list;
    ListObject* copy = rt_list_clone(list);
    *slot = copy;
    rt_release(&list->header);
    return copy;
}

void rt_list_push(ListObject** slot, void* value) {
    StableValue stable(*slot, value);
    ListObject* list = rt_list_make_unique(slot);
    int64_t length = list->length;
    reserve(list, grownLength(length, 1));
    std::memcpy(elementAt(list, length), stable.get(), uint64_t(list->elemType->size));
    list->length = length + 1;
}

void rt_list_insert_at(ListObject** slot, void* value, int64_t index, const LocationRecord* location) {
    int64_t length = (*slot)->length;
    if (index < 0 || index > length) rt_list_index_error(index, length, location);
    StableValue stable(*slot, value);
    ListObject* list = rt_list_make_unique(slot);
    reserve(list, grownLength(length, 1));
    uint64_t size = uint64_t(list->elemType->size);
    unsigned char* at = elementAt(list, index);
    std::memmove(at + size, at, uint64_t(length - index) * size);
    std::memcpy(at, stable.get(), size);
    list->length = length + 1;
}

void rt_list_remove_at(ListObject** slot, int64_t index, void* destination, const LocationRecord* location) {
    int64_t length = (*slot)->length;
    if (!inRange(index, length)) rt_list_index_error(index, length, location);
    ListObject* list = rt_list_make_unique(slot);
    uint64_t size = uint64_t(list->elemType->size);
    unsigned char* at = elementAt(list, index);
    if (destination)
        std::memcpy(destination, at, size);
    else if (list->elemType->release)
        list->elemType->release(at); // nobody takes the element: drop its references
    std::memmove(at, at + size, uint64_t(length - 1 - index) * size);
    list->length = length - 1;
}

void* rt_list_at(const ListObject* list, int64_t index, const LocationRecord* location) {
    if (!inRange(index, list->length)) rt_list_index_error(index, list->length, location);
    return elementAt(list, index);
}

void* rt_list_at_mut(ListObject** slot, int64_t index, const LocationRecord* location) {
    int64_t length = (*slot)->length;
    if (!inRange(index, length)) rt_list_index_error(index, length, location);
    return elementAt(rt_list_make_unique(slot), index);
}

ListObject* rt_list_concat(const ListObject* a, const ListObject* b) {
    ListObject* result = rt_list_clone(a);
    // Same rule as growth: at least double, so a chain of concatenations stays linear.
    reserve(result, grownLength(a->length, b->length));
    appendCopies(result, b, 0, b->length);
    return result;
}

ListObject* rt_list_slice(const ListObject* list, int64_t start, int64_t end) {
    int64_t length = list->length;
    start = std::clamp<int64_t>(start, 0, length);
    end = std::clamp<int64_t>(end, 0, length);
    if (start >= end) return allocList(list->elemType, kMinCapacity);
    ListObject* result = allocList(list->elemType, end - start);
    appendCopies(result, list, start, end);
    return result;
}

bool rt_list_contains(const ListObject* list, const void* value) {
    EqualRoutine eq = list->elemType->eq;
    if (!eq) return false;
    int64_t size = list->elemType->size;
    const unsigned char* p = list->buffer;
    for (int64_t i = 0; i < list->length; ++i, p += size)
        if (eq(p, value)) return true;
    return false;
}

bool rt_list_eq(const ListObject* a, const ListObject* b) {
    if (a->length != b->length) return false;
    EqualRoutine eq = a->elemType->eq;
    if (!eq) return true;
    int64_t size = a->elemType->size;
    const unsigned char* p = a->buffer;
    const unsigned char* q = b->buffer;
    for (int64_t i = 0; i < a->length; ++i, p += size, q += size)
        if (!eq(p, q)) return false;
    return true;
}

ListObject* rt_list_reversed(const ListObject* list) {
    ListObject* result = rt_list_clone(list);
    if (result->length < 2) return result;
    uint64_t size = uint64_t(result->elemType->size);
    unsigned char* low = result->buffer;
    unsigned char* high = elementAt(result, result->length - 1);
    for (int64_t i = 0; i < result->length / 2; ++i, low += size, high -= size)
        std::swap_ranges(low, low + size, high);
    return result;
}

ListObject* rt_list_sorted_by(const ListObject* list, rt_less_invoke invoke, void* context) {
    ListObject* result = rt_list_clone(list);
    int64_t length = result->length;
    OrderRoutine order = result->elemType->order;
    // Without a closure or an ordering every pair is equal, and a stable sort keeps the order.
    if (length < 2 || (!invoke && !order)) return result;

    uint64_t indexBytes = bufferBytes(length, sizeof(int64_t));
    auto* indices = static_cast<int64_t*>(rt_alloc(indexBytes));
    for (int64_t i = 0; i < length; ++i)
        indices[i] = i;
    SortContext sort{result, invoke, context, order};
    if (length <= kInsertionSortLimit) {
        insertionSort(sort, indices, length);
    } else {
        auto* scratch = static_cast<int64_t*>(rt_alloc(bufferBytes(length / 2, sizeof(int64_t))));
        mergeSort(sort, indices, scratch, length);
        rt_free(scratch);
    }

    // A permutation of the elements' bytes: the references the clone took stay balanced.
    uint64_t size = uint64_t(result->elemType->size);
    auto* buffer =
        static_cast<unsigned char*>(rt_alloc(bufferBytes(result->capacity, result->elemType->size)));
    for (int64_t i = 0; i < length; ++i)
        std::memcpy(buffer + uint64_t(i) * size, elementAt(result, indices[i]), size);
    rt_free(result->buffer);
    result->buffer = buffer;
    rt_free(indices);
    return result;
}

ListObject* rt_list_unique(const ListObject* list, const TypeInfo* elemType) {
    ListObject* result = allocList(elemType, kMinCapacity);
    int64_t length = list->length;
    if (!elemType->eq) {
        appendCopies(result, list, 0, length);
    } else if (elemType->keyKind != 0 || elemType->hash) {
        if (elemType->keyKind != rt::kKeyKindInt && elemType->keyKind != rt::kKeyKindString &&
            !elemType->hash)
            rt_abort_with("key type has no hash");
        if (length < INT32_MAX)
            uniqueHashed<int32_t>(list, result, elemType);
        else
            uniqueHashed<int64_t>(list, result, elemType);
    } else {
        int64_t size = elemType->size;
        for (int64_t i = 0; i < length; ++i) {
            const unsigned char* element = elementAt(list, i);
            bool seen = false;
            for (int64_t k = 0; k < result->length && !seen; ++k)
                seen = elemType->eq(result->buffer + uint64_t(k) * uint64_t(size), element);
            if (!seen) appendCopies(result, list, i, i + 1);
        }
    }
    return result;
}

StringObject* rt_list_join(const ListObject* strings, const StringObject* separator) {
    int64_t count = strings->length;
    auto items = reinterpret_cast<StringObject* const*>(strings->buffer);
    int64_t sepLength = separator ? separator->length : 0;
    uint64_t total = 0;
    for (int64_t i = 0; i < count; ++i) {
        uint64_t part = uint64_t(items[i] ? items[i]->length : 0) + (i > 0 ? uint64_t(sepLength) : 0);
        if (__builtin_add_overflow(total, part, &total)) rt_fatal_out_of_memory();
    }
    if (total > uint64_t(INT64_MAX) - sizeof(StringObject)) rt_fatal_out_of_memory();
    auto* result = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + total));
    result->header.count = 1;
    result->header.free = rt_block_free;
    result->length = int64_t(total);
    char* out = result->bytes();
    for (int64_t i = 0; i < count; ++i) {
        if (i > 0 && sepLength > 0) {
            std::memcpy(out, separator->bytes(), uint64_t(sepLength));
            out += sepLength;
        }
        if (items[i] && items[i]->length > 0) {
            std::memcpy(out, items[i]->bytes(), uint64_t(items[i]->length));
            out += items[i]->length;
        }
    }
    return result;
}

void rt_list_share(ListObject* list, rt_elem_routine routine) {
    if (!list) return;
    int64_t count = rt::countOf(&list->header);
    // Already shared or immortal: its elements were visited when it became so.
    if (count < 0 || count >= rt::kSharedBit) return;
    list->header.count = count | rt::kSharedBit;
    if (!routine) return;
    int64_t size = list->elemType->size;
    unsigned char* p = list->buffer;
    for (int64_t i = 0; i < list->length; ++i, p += size)
        routine(p);
}

void rt_list_make_immortal(ListObject* list, rt_elem_routine routine) {
    if (!list) return;
    int64_t count = rt::countOf(&list->header);
    if (count < 0 || count >= rt::kSharedBit) return;
    list->header.count = -1;
    if (!routine) return;
    int64_t size = list->elemType->size;
    unsigned char* p = list->buffer;
    for (int64_t i = 0; i < list->length; ++i, p += size)
        routine(p);
}

void rt_list_index_error(int64_t index, int64_t length, const LocationRecord* location) {
    char message[128];
    int n = std::snprintf(message, sizeof message, "index %lld is out of range for a list of %lld %s",
                          static_cast<long long>(index), static_cast<long long>(length),
                          length == 1 ? "item" : "items");
    ErrorReport(location, message, uint64_t(n));
}

} // extern "C"
