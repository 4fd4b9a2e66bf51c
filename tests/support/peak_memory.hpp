// The most heap a piece of code holds at once, for tests of work whose memory must stay bounded
// whatever the input asks for. Measured through the address sanitizer's allocator, so it is only
// available in sanitized builds (the test configuration); elsewhere `available()` is false.
//
//     PeakMemory peak;                       // starts measuring
//     auto lines = geom::hatchLines(...);
//     EXPECT_LT(peak.bytes(), 64 << 20);     // never more than 64 MiB above the start
#pragma once

#include <cstddef>

namespace zed::test {

class PeakMemory {
public:
    PeakMemory();
    ~PeakMemory();
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;

    static bool available();
    // The highest count of allocated bytes seen since construction, less the count at construction.
    size_t bytes() const;
};

} // namespace zed::test
