// Test-side helpers for calling the runtime's string entry points directly: arguments owned by the
// test, and +1 results read back and released.
#pragma once

#include "rt/abi.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace rawstrings {

inline rt::ObjectHeader* hdr(const void* object) {
    return static_cast<rt::ObjectHeader*>(const_cast<void*>(object));
}

// A string argument owned by the test.
class S {
public:
    S(std::string_view text) : p_(rt_string_from_bytes(text.data(), static_cast<int64_t>(text.size()))) {}
    S(const S&) = delete;
    ~S() { rt_release(hdr(p_)); }
    operator rt::StringObject*() const { return p_; }

private:
    rt::StringObject* p_;
};

inline std::string text(const rt::StringObject* s) {
    return std::string(s->bytes(), static_cast<size_t>(s->length));
}

// Reads and releases a +1 string result.
inline std::string take(rt::StringObject* s) {
    EXPECT_NE(s, nullptr);
    EXPECT_EQ(s->header.count, 1);
    std::string r = text(s);
    rt_release(hdr(s));
    return r;
}

} // namespace rawstrings
