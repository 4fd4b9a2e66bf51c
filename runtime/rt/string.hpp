// Helpers shared by the runtime's string and number-text code (not for application code, which uses
// rt/str.hpp).
#pragma once

#include "rt/abi.hpp"

#include <cstdint>

namespace rt::text {

// A new plain string (count 1, free routine rt_block_free) of `length` bytes left for the caller to fill.
StringObject* newPlain(int64_t length);

// The block of a buffer that was grown while being written (or null), trimmed to exactly `length`
// bytes and made a plain string like newPlain's. The block belongs to the result afterwards.
StringObject* finishPlain(StringObject* block, int64_t length);

// a + b for the length of a string being built; a length that does not fit ends the process as out of
// memory.
inline int64_t addLength(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) rt_fatal_out_of_memory();
    return r;
}

// The byte range [*start, *end) of bytes[0, length) without leading and trailing white space.
void trimRange(const char* bytes, int64_t length, int64_t* start, int64_t* end);

// The bytes a growable string of `length` bytes has room for: max(16, the smallest power of two >= length).
inline uint64_t growableCapacity(uint64_t length) {
    if (length <= 16) return 16;
    return uint64_t(1) << (64 - __builtin_clzll(length - 1));
}

} // namespace rt::text
