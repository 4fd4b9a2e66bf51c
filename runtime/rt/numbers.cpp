// Number helpers: clamps that are defined for every input, and fixed-decimal text.
#include "rt/numbers.hpp"

#include <charconv>
#include <cmath>

namespace {

// The larger (or smaller) of two floats, where a NaN gives way to the other operand.
double maxIgnoringNan(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

double minIgnoringNan(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}

} // namespace

extern "C" {

int64_t rt_int_clamp(int64_t value, int64_t low, int64_t high) {
    int64_t m = value > low ? value : low;
    return m < high ? m : high;
}

double rt_float_clamp(double value, double low, double high) {
    return minIgnoringNan(maxIgnoringNan(value, low), high);
}

bool rt_float_is_finite(double value) {
    return std::isfinite(value);
}

bool rt_float_is_nan(double value) {
    return std::isnan(value);
}

rt::StringObject* rt_float_format(double value, int64_t decimals) {
    if (std::isnan(value)) return rt_string_from_bytes("NaN", 3);
    if (std::isinf(value))
        return value < 0 ? rt_string_from_bytes("-inf", 4) : rt_string_from_bytes("inf", 3);
    int d = decimals < 0 ? 0 : (decimals > 15 ? 15 : static_cast<int>(decimals));
    // The largest double has 309 integer digits; with a sign, a point and 15 decimals 330 bytes do.
    char buffer[340];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, d);
    (void)ec;
    const char* begin = buffer;
    if (buffer[0] == '-') {
        bool zero = true;
        for (const char* p = buffer + 1; p < end; ++p)
            if (*p != '0' && *p != '.') zero = false;
        if (zero) ++begin; // a negative value that rounds to zero prints without its sign
    }
    return rt_string_from_bytes(begin, end - begin);
}

} // extern "C"
