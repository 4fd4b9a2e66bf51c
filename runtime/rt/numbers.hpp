// Clamping and fixed-decimal text of numbers.
//
//     int64_t column = rt::intClamp(requested, 0, last);
//     double t = rt::floatClamp(value, 0.0, 1.0);        // a NaN bound is ignored, a NaN value gives low
//     rt::Str shown = rt::floatFormat(12.3456, 2);       // "12.35", never an exponent
#pragma once

#include "rt/str.hpp"

extern "C" {

int64_t rt_int_clamp(int64_t value, int64_t low, int64_t high);
double rt_float_clamp(double value, double low, double high);
bool rt_float_is_finite(double value);
bool rt_float_is_nan(double value);
// Fixed-point text with `decimals` (clamped to 0..15) digits after the point, correctly rounded.
rt::StringObject* rt_float_format(double value, int64_t decimals);

} // extern "C"

namespace rt {

inline int64_t intClamp(int64_t value, int64_t low, int64_t high) {
    return rt_int_clamp(value, low, high);
}
inline double floatClamp(double value, double low, double high) {
    return rt_float_clamp(value, low, high);
}
inline bool floatIsFinite(double value) {
    return rt_float_is_finite(value);
}
inline bool floatIsNan(double value) {
    return rt_float_is_nan(value);
}
inline Str floatFormat(double value, int64_t decimals) {
    return Str::adopt(rt_float_format(value, decimals));
}

} // namespace rt
