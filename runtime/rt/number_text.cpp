// Numbers as text and text as numbers, and string interpolation. These texts are what users see and
// what files hold, so they are exact and locale-free: an integral float always shows one decimal, no
// float text has an exponent, integers have no separators.
#include "rt/string.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using rt::InterpolationPart;
using rt::StringObject;
using rt::text::addLength;

namespace {

// The longest float text: a subnormal with 17 significant digits, written positionally.
constexpr int64_t kMaxFloatText = 340;

// Writes the integer text into a buffer of at least 20 bytes; returns its length.
int64_t intText(int64_t value, char* out) {
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int64_t digits = 1;
    for (uint64_t m = magnitude; m >= 10; m /= 10)
        ++digits;
    int64_t length = digits + (value < 0 ? 1 : 0);
    char* p = out + length;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) out[0] = '-';
    return length;
}

// Writes the float text into out when it fits in capacity bytes; returns its length, or -1.
int64_t floatText(double value, char* out, int64_t capacity) {
    if (std::isnan(value)) {
        if (capacity < 3) return -1;
        std::memcpy(out, "NaN", 3);
        return 3;
    }
    bool negative = std::signbit(value);
    if (std::isinf(value)) {
        if (capacity < 3 + negative) return -1;
        std::memcpy(out, negative ? "-inf" : "inf", static_cast<size_t>(3 + negative));
        return 3 + negative;
    }
    double magnitude = std::fabs(value);
    if (magnitude < 1e16 && magnitude == std::trunc(magnitude)) {
        // Integral values below 1e16 are exact in 64-bit integers.
        char digits[20];
        int64_t n = intText(static_cast<int64_t>(magnitude), digits);
        int64_t length = negative + n + 2;
        if (length > capacity) return -1;
        char* p = out;
        if (negative) *p++ = '-';
        std::memcpy(p, digits, static_cast<size_t>(n));
        std::memcpy(p + n, ".0", 2);
        return length;
    }

    // The shortest digits that read back as the same float, then laid out without an exponent.
    char sci[32];
    auto [end, ec] = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific);
    (void)ec; // 32 bytes always hold "d.dddddddddddddddde+ddd"
    char digits[20];
    int64_t nd = 0;
    const char* p = sci;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') digits[nd++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);

    int64_t length;
    if (exponent >= nd - 1)
        length = exponent + 1; // an integer: digits then zeros
    else if (exponent >= 0)
        length = nd + 1; // digits with the point inside
    else
        length = 1 + 1 + (-exponent - 1) + nd; // "0." then zeros then digits
    length += negative;
    if (length > capacity) return -1;

    char* o = out;
    if (negative) *o++ = '-';
    if (exponent >= nd - 1) {
        std::memcpy(o, digits, static_cast<size_t>(nd));
        std::memset(o + nd, '0', static_cast<size_t>(exponent + 1 - nd));
    } else if (exponent >= 0) {
        std::memcpy(o, digits, static_cast<size_t>(exponent + 1));
        o[exponent + 1] = '.';
        std::memcpy(o + exponent + 2, digits + exponent + 1, static_cast<size_t>(nd - exponent - 1));
    } else {
        o[0] = '0';
        o[1] = '.';
        std::memset(o + 2, '0', static_cast<size_t>(-exponent - 1));
        std::memcpy(o + 2 + (-exponent - 1), digits, static_cast<size_t>(nd));
    }
    return length;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when [p, e) is the word, ignoring case (the word is lower case).
bool equalsIgnoringCase(const char* p, const char* e, const char* word) {
    size_t n = std::strlen(word);
    if (static_cast<size_t>(e - p) != n) return false;
    for (size_t i = 0; i < n; ++i)
        if ((p[i] >= 'A' && p[i] <= 'Z' ? p[i] | 0x20 : p[i]) != word[i]) return false;
    return true;
}

// The float nearest to a checked decimal number [p, e) without sign: digits with at most one point
// and at least one digit, optionally an exponent. Written as "I.Fe±X" with both digit runs present
// before it is handed to the locale-free reader.
double readDecimal(const char* intBegin, const char* intEnd, const char* fracBegin, const char* fracEnd,
                   bool expNegative, const char* expBegin, const char* expEnd) {
    // A mantissa of zeros is zero at any exponent.
    int64_t firstNonZero = -1; // position of the first non-zero digit, in digits after the first one
    int64_t intDigits = intEnd - intBegin;
    for (const char* q = intBegin; q < intEnd && firstNonZero < 0; ++q)
        if (*q != '0') firstNonZero = q - intBegin;
    for (const char* q = fracBegin; q < fracEnd && firstNonZero < 0; ++q)
        if (*q != '0') firstNonZero = intDigits + (q - fracBegin);
    if (firstNonZero < 0) return 0.0;

    int64_t length = (intEnd - intBegin) + (fracEnd - fracBegin) + (expEnd - expBegin) + 5;
    char small[128];
    char* buffer = length <= static_cast<int64_t>(sizeof small)
                       ? small
                       : static_cast<char*>(rt_alloc(static_cast<uint64_t>(length)));
    char* o = buffer;
    if (intBegin == intEnd) *o++ = '0';
    o = std::copy(intBegin, intEnd, o);
    if (fracBegin != fracEnd) {
        *o++ = '.';
        o = std::copy(fracBegin, fracEnd, o);
    }
    if (expBegin != expEnd) {
        *o++ = 'e';
        if (expNegative) *o++ = '-';
        o = std::copy(expBegin, expEnd, o);
    }
    double value = 0.0;
    auto [end, ec] = std::from_chars(buffer, o, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float range: the decimal magnitude tells an overflow from an underflow.
        int64_t exponent = 0;
        for (const char* q = expBegin; q < expEnd; ++q)
            exponent = std::min<int64_t>(exponent * 10 + (*q - '0'), 1000000000);
        if (expNegative) exponent = -exponent;
        int64_t magnitude = intDigits - firstNonZero + exponent; // value is below 10^magnitude
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != o) {
        value = std::numeric_limits<double>::quiet_NaN(); // not reached: the text was checked
    }
    if (buffer != small) rt_free(buffer);
    return value;
}

// Steps over a leading sign: true when it was a minus.
bool takeSign(const char*& p, const char* e) {
    if (p < e && (*p == '+' || *p == '-')) return *p++ == '-';
    return false;
}

// The bytes [p, e) of a number text without the white space around it, its sign taken off.
struct SignedText {
    const char* p;
    const char* e;
    bool negative;
};

SignedText signedText(const StringObject* string) {
    int64_t start, end;
    rt::text::trimRange(string->bytes(), string->length, &start, &end);
    SignedText t{string->bytes() + start, string->bytes() + end, false};
    t.negative = takeSign(t.p, t.e);
    return t;
}

// Interpolation when some float text is longer than the stack buffer: every number becomes a heap
// text of its own, then one concatenation.
StringObject* interpolateViaHeap(const InterpolationPart* parts, int64_t count) {
    auto** texts = static_cast<const StringObject**>(rt_alloc(static_cast<uint64_t>(count) * sizeof(void*)));
    for (int64_t i = 0; i < count; ++i) {
        const InterpolationPart& part = parts[i];
        if (part.tag == 1)
            texts[i] = rt_int_to_text(static_cast<int64_t>(part.value));
        else if (part.tag == 2)
            texts[i] = rt_float_to_text(std::bit_cast<double>(part.value));
        else
            texts[i] = reinterpret_cast<const StringObject*>(part.value);
    }
    StringObject* result = rt_string_concat(texts, count);
    for (int64_t i = 0; i < count; ++i)
        if (parts[i].tag == 1 || parts[i].tag == 2)
            rt_release(reinterpret_cast<rt::ObjectHeader*>(const_cast<StringObject*>(texts[i])));
    rt_free(texts);
    return result;
}

} // namespace

extern "C" {

StringObject* rt_bool_to_text(bool value) {
    return value ? rt_string_from_bytes("true", 4) : rt_string_from_bytes("false", 5);
}

StringObject* rt_int_to_text(int64_t value) {
    char buffer[20];
    return rt_string_from_bytes(buffer, intText(value, buffer));
}

StringObject* rt_float_to_text(double value) {
    char buffer[kMaxFloatText];
    return rt_string_from_bytes(buffer, floatText(value, buffer, kMaxFloatText));
}

int64_t rt_float_text_into(double value, char* buffer, int64_t capacity) {
    return floatText(value, buffer, capacity);
}

bool rt_string_to_int(const StringObject* string, int64_t* result) {
    if (!string) return false;
    auto [p, e, negative] = signedText(string);
    if (p == e) return false;
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    uint64_t magnitude = 0;
    for (; p < e; ++p) {
        if (!isDigit(*p)) return false;
        uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    *result = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

bool rt_string_to_float(const StringObject* string, double* result) {
    if (!string) return false;
    auto [p, e, negative] = signedText(string);
    double value;
    if (equalsIgnoringCase(p, e, "inf") || equalsIgnoringCase(p, e, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringCase(p, e, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        const char* intBegin = p;
        while (p < e && isDigit(*p))
            ++p;
        const char* intEnd = p;
        const char* fracBegin = p;
        const char* fracEnd = p;
        if (p < e && *p == '.') {
            fracBegin = ++p;
            while (p < e && isDigit(*p))
                ++p;
            fracEnd = p;
        }
        if (intBegin == intEnd && fracBegin == fracEnd) return false;
        bool expNegative = false;
        const char* expBegin = p;
        const char* expEnd = p;
        if (p < e && (*p == 'e' || *p == 'E')) {
            ++p;
            expNegative = takeSign(p, e);
            expBegin = p;
            while (p < e && isDigit(*p))
                ++p;
            expEnd = p;
            if (expBegin == expEnd) return false;
        }
        if (p != e) return false;
        value = readDecimal(intBegin, intEnd, fracBegin, fracEnd, expNegative, expBegin, expEnd);
    }
    *result = negative ? -value : value;
    return true;
}

StringObject* rt_string_interpolate(const InterpolationPart* parts, int64_t count) {
    // The first few float texts are kept from the measuring pass for the writing pass.
    constexpr int kKeptFloats = 8;
    char kept[kKeptFloats][40];
    int64_t keptLength[kKeptFloats];
    int keptCount = 0;

    int64_t total = 0;
    for (int64_t i = 0; i < count; ++i) {
        const InterpolationPart& part = parts[i];
        int64_t length;
        if (part.tag == 1) {
            char buffer[20];
            length = intText(static_cast<int64_t>(part.value), buffer);
        } else if (part.tag == 2) {
            double value = std::bit_cast<double>(part.value);
            if (keptCount < kKeptFloats) {
                length = floatText(value, kept[keptCount], 40);
                keptLength[keptCount++] = length;
            } else {
                char buffer[40];
                length = floatText(value, buffer, 40);
            }
            if (length < 0) return interpolateViaHeap(parts, count);
        } else {
            const auto* s = reinterpret_cast<const StringObject*>(part.value);
            length = s ? s->length : 0;
        }
        total = addLength(total, length);
    }

    StringObject* result = rt::text::newPlain(total);
    char* o = result->bytes();
    int floatIndex = 0;
    for (int64_t i = 0; i < count; ++i) {
        const InterpolationPart& part = parts[i];
        if (part.tag == 1) {
            char buffer[20];
            int64_t n = intText(static_cast<int64_t>(part.value), buffer);
            std::memcpy(o, buffer, static_cast<size_t>(n));
            o += n;
        } else if (part.tag == 2) {
            if (floatIndex < keptCount) {
                std::memcpy(o, kept[floatIndex], static_cast<size_t>(keptLength[floatIndex]));
                o += keptLength[floatIndex++];
            } else {
                char buffer[40];
                int64_t n = floatText(std::bit_cast<double>(part.value), buffer, 40);
                std::memcpy(o, buffer, static_cast<size_t>(n));
                o += n;
            }
        } else if (const auto* s = reinterpret_cast<const StringObject*>(part.value); s && s->length > 0) {
            std::memcpy(o, s->bytes(), static_cast<size_t>(s->length));
            o += s->length;
        }
    }
    return result;
}

} // extern "C"
