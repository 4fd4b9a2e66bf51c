// Heap objects: allocation and the three regimes of the reference count.
#include "rt/abi.hpp"

#include <atomic>
#include <cstdlib>

using rt::ObjectHeader;

namespace {

std::atomic_ref<int64_t> atomicCount(ObjectHeader* object) { return std::atomic_ref<int64_t>(object->count); }

} // namespace

extern "C" {

void* rt_alloc(uint64_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) rt_fatal_out_of_memory();
    return block;
}

void* rt_realloc(void* block, uint64_t size) {
    void* grown = std::realloc(block, size == 0 ? 1 : size);
    if (!grown) rt_fatal_out_of_memory();
    return grown;
}

void rt_free(void* block) { std::free(block); }

// The count that picks the path is read with one relaxed atomic load (rt::countOf): a plain count
// belongs to this thread and cannot change under it, while a shared one may be counted by another
// thread at the same moment, and only an atomic read of it is free of a data race.
void rt_retain(ObjectHeader* object) {
    if (!object) return;
    int64_t count = rt::countOf(object);
    if (count < 0) return;
    if (count < rt::kSharedBit) {
        object->count = count + 1;
        return;
    }
    atomicCount(object).fetch_add(1, std::memory_order_relaxed);
}

void rt_release(ObjectHeader* object) {
    if (!object) return;
    int64_t count = rt::countOf(object);
    if (count < 0) return;
    if (count < rt::kSharedBit) {
        object->count = count - 1;
        if (count == 1) object->free(object);
        return;
    }
    if (atomicCount(object).fetch_sub(1, std::memory_order_acq_rel) == rt::kSharedBit + 1) object->free(object);
}

void rt_share(ObjectHeader* object) {
    if (!object) return;
    int64_t count = rt::countOf(object);
    if (count >= 0 && count < rt::kSharedBit) object->count = count | rt::kSharedBit;
}

void rt_make_immortal(ObjectHeader* object) {
    if (!object) return;
    int64_t count = rt::countOf(object);
    if (count >= 0 && count < rt::kSharedBit) object->count = -1;
}

void* rt_ptr_offset(void* address, int64_t offset) {
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) + static_cast<uintptr_t>(offset));
}

int64_t rt_int_mul_wrapping(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

void rt_block_free(ObjectHeader* object) { std::free(object); }

void rt_growable_free(ObjectHeader* object) { std::free(object); }

} // extern "C"
