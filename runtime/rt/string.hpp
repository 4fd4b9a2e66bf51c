// Helpers shared by the runtime's string and number-text code (not for application code, which uses
// rt/str.hpp).
#pragma once

#include "rt/abi.hpp"

#include <cstdint>

namespace rt::text {

// A new plain string (count 1, free routine rt_block_free) of `length` bytes left for the caller to fill.
StringObject* newPlain(int64_t length);

// The byte range [*start, *end) of bytes[0, length) without leading and trailing white space.
void trimRange(const char* bytes, int64_t length, int64_t* start, int64_t* end);

// The bytes a growable string of `length` bytes has room for: max(16, the smallest power of two >= length).
inline uint64_t growableCapacity(uint64_t length) {
    if (length <= 16) return 16;
    return uint64_t(1) << (64 - __builtin_clzll(length - 1));
}

} // namespace rt::text
