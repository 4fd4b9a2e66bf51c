// Raising runtime errors from C++ with the caller's source location, the checked integer helpers,
// and Result<T> for failures the user can cause.
//
// A runtime error is a fault of the program: it writes "error: <message>" and " --> ./path:line:col"
// to standard error and ends the process with exit code 101. It cannot be caught.
//
//     int64_t total = rt::addChecked(a, b);          // raises "integer overflow" when it overflows
//     if (index < 0) rt::raise("negative index");   // located at this line
//
// What a user can cause (a bad file, a mistyped value) is never raised: return rt::Result<T>.
//
//     rt::Result<double> parseLength(rt::Str text) {
//         if (auto v = text.toFloat()) return *v;
//         return rt::Result<double>::fail("not a number");
//     }
#pragma once

#include "rt/abi.hpp"
#include "rt/str.hpp"

#include <cmath>
#include <limits>
#include <source_location>
#include <string_view>
#include <utility>
#include <variant>

namespace rt {

// Ends the process with the runtime error report located at the caller.
[[noreturn]] void raise(std::string_view message, std::source_location location = std::source_location::current());

// The project-relative path ("./src/core/drawing.cpp") of a compiler-given file name.
std::string_view relativeSourcePath(const char* fileName);

namespace detail {
[[noreturn]] void raiseOverflow(const std::source_location& location);
} // namespace detail

inline int64_t addChecked(int64_t a, int64_t b, std::source_location loc = std::source_location::current()) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) detail::raiseOverflow(loc);
    return r;
}

inline int64_t subChecked(int64_t a, int64_t b, std::source_location loc = std::source_location::current()) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) detail::raiseOverflow(loc);
    return r;
}

inline int64_t mulChecked(int64_t a, int64_t b, std::source_location loc = std::source_location::current()) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) detail::raiseOverflow(loc);
    return r;
}

inline int64_t divChecked(int64_t a, int64_t b, std::source_location loc = std::source_location::current()) {
    if (b == 0) raise("division by zero", loc);
    if (a == std::numeric_limits<int64_t>::min() && b == -1) detail::raiseOverflow(loc);
    return a / b;
}

inline int64_t remChecked(int64_t a, int64_t b, std::source_location loc = std::source_location::current()) {
    if (b == 0) raise("division by zero", loc);
    if (b == -1) return 0;
    return a % b;
}

inline int64_t shlChecked(int64_t a, int64_t n, std::source_location loc = std::source_location::current()) {
    if (n < 0) raise("negative shift amount", loc);
    if (n >= 64) return 0;
    return static_cast<int64_t>(static_cast<uint64_t>(a) << n);
}

inline int64_t shrChecked(int64_t a, int64_t n, std::source_location loc = std::source_location::current()) {
    if (n < 0) raise("negative shift amount", loc);
    if (n >= 64) return a < 0 ? -1 : 0;
    return a >> n;
}

// A double turned into an integer: truncated toward zero, NaN gives 0, and values beyond the
// integer range give the nearest end of the range instead of undefined behaviour.
inline int64_t truncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The nearest integer (halves away from zero), with the same handling of NaN and range.
inline int64_t roundToInt(double value) { return truncToInt(std::round(value)); }

// The message of a failure the user caused.
struct Failure {
    Str message;
    bool operator==(const Failure&) const = default;
};

// A value or the message of a failure the user caused.
template <class T> class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}
    static Result fail(Str message) { return Result(Failure{std::move(message)}); }

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value(std::source_location loc = std::source_location::current()) const {
        if (!ok()) raise("the value of a failed result is used", loc);
        return std::get<0>(v_);
    }
    T& value(std::source_location loc = std::source_location::current()) {
        if (!ok()) raise("the value of a failed result is used", loc);
        return std::get<0>(v_);
    }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    Str error() const { return ok() ? Str() : std::get<1>(v_).message; }
    bool operator==(const Result&) const = default;

private:
    std::variant<T, Failure> v_;
};

// A success with no value, or the message of a failure.
template <> class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), message_(std::move(failure.message)) {}
    static Result fail(Str message) { return Result(Failure{std::move(message)}); }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    Str error() const { return message_; }
    bool operator==(const Result&) const = default;

private:
    bool failed_ = false;
    Str message_;
};

} // namespace rt
