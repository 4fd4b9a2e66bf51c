// Byte buffers: making, reading and converting them, and the in-place append that strings and
// buffers share. A buffer is an exact-size string object (count 1, freed with rt_block_free) unless
// it grew through an append, in which case it is growable like a string.
#include "rt/bytes.hpp"

#include "rt/error.hpp"
#include "rt/string.hpp"

#include <cstring>
#include <string>

using rt::ListObject;
using rt::LocationRecord;
using rt::ObjectHeader;
using rt::StringObject;

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int64_t lengthOf(const StringObject* s) {
    return s ? s->length : 0;
}
const unsigned char* bytesOf(const StringObject* s) {
    return s ? reinterpret_cast<const unsigned char*>(s->bytes())
             : reinterpret_cast<const unsigned char*>("");
}

ObjectHeader* header(StringObject* s) {
    return reinterpret_cast<ObjectHeader*>(s);
}

[[noreturn]] void raiseAt(const std::string& message, const LocationRecord* location) {
    ErrorReport(location, message.data(), message.size());
}

[[noreturn]] void indexError(int64_t offset, int64_t length, const LocationRecord* location) {
    raiseAt("index " + std::to_string(offset) + " is out of range for data with " + std::to_string(length) +
                " bytes",
            location);
}

[[noreturn]] void rangeError(int64_t offset, int width, int64_t length, const LocationRecord* location) {
    // offset + width - 1 cannot overflow for a valid offset; for a huge one, show the wrapped-free sum.
    int64_t last = offset > INT64_MAX - (width - 1) ? INT64_MAX : offset + (width - 1);
    raiseAt("bytes " + std::to_string(offset) + " to " + std::to_string(last) +
                " are out of range for data with " + std::to_string(length) + " bytes",
            location);
}

uint64_t checkedLoad(const StringObject* buffer, int64_t offset, int width, uint8_t bigEndian,
                     const LocationRecord* location) {
    int64_t length = lengthOf(buffer);
    if (offset < 0 || offset > length - width) rangeError(offset, width, length, location);
    return rt::detail::loadBytes(bytesOf(buffer) + offset, width, bigEndian != 0);
}

ListObject* newIntList(int64_t length) {
    ListObject* list = rt_list_new(&rt_int_type_info, length < 4 ? 4 : length);
    list->length = length;
    return list;
}

int64_t* intsOf(ListObject* list) {
    return reinterpret_cast<int64_t*>(list->buffer);
}

ListObject* packBytes(uint64_t bits, int width, bool bigEndian) {
    ListObject* list = newIntList(width);
    int64_t* out = intsOf(list);
    for (int i = 0; i < width; ++i) {
        int64_t b = static_cast<int64_t>((bits >> (8 * i)) & 0xFF);
        out[bigEndian ? width - 1 - i : i] = b;
    }
    return list;
}

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

namespace rt::detail {

uint64_t loadBytes(const unsigned char* p, int width, bool bigEndian) {
    uint64_t v = 0;
    if (bigEndian) {
        for (int i = 0; i < width; ++i)
            v = (v << 8) | p[i];
    } else {
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | p[i];
    }
    return v;
}

void raiseBytesIndex(int64_t offset, int64_t length, const std::source_location& location) {
    raise("index " + std::to_string(offset) + " is out of range for data with " + std::to_string(length) +
              " bytes",
          location);
}

void raiseBytesRange(int64_t offset, int64_t width, int64_t length, const std::source_location& location) {
    int64_t last = offset > INT64_MAX - (width - 1) ? INT64_MAX : offset + (width - 1);
    raise("bytes " + std::to_string(offset) + " to " + std::to_string(last) +
              " are out of range for data with " + std::to_string(length) + " bytes",
          location);
}

} // namespace rt::detail

extern "C" {

StringObject* rt_bytes_from_raw(const void* bytes, int64_t length) {
    StringObject* s = rt::text::newPlain(length);
    if (length > 0) std::memcpy(s->bytes(), bytes, static_cast<size_t>(length));
    return s;
}

StringObject* rt_string_to_bytes(const StringObject* textOrBuffer) {
    return rt_bytes_from_raw(bytesOf(textOrBuffer), lengthOf(textOrBuffer));
}

int64_t rt_bytes_count(const StringObject* buffer) {
    return lengthOf(buffer);
}

bool rt_string_is_empty(const StringObject* textOrBuffer) {
    return lengthOf(textOrBuffer) == 0;
}

bool rt_string_eq(const StringObject* a, const StringObject* b) {
    if (a == b) return true;
    int64_t n = lengthOf(a);
    return n == lengthOf(b) && (n == 0 || std::memcmp(bytesOf(a), bytesOf(b), static_cast<size_t>(n)) == 0);
}

StringObject* rt_bytes_slice(const StringObject* buffer, int64_t start, int64_t end) {
    int64_t n = lengthOf(buffer);
    int64_t s = start < 0 ? 0 : (start > n ? n : start);
    int64_t e = end < s ? s : (end > n ? n : end);
    return rt_bytes_from_raw(bytesOf(buffer) + s, e - s);
}

int64_t rt_bytes_at(const StringObject* buffer, int64_t offset, const LocationRecord* location) {
    int64_t n = lengthOf(buffer);
    if (offset < 0 || offset >= n) indexError(offset, n, location);
    return bytesOf(buffer)[offset];
}

int64_t rt_bytes_read_uint8(const StringObject* buffer, int64_t offset, uint8_t,
                            const LocationRecord* location) {
    return static_cast<int64_t>(checkedLoad(buffer, offset, 1, 0, location));
}

int64_t rt_bytes_read_int16(const StringObject* buffer, int64_t offset, uint8_t bigEndian,
                            const LocationRecord* location) {
    return static_cast<int16_t>(checkedLoad(buffer, offset, 2, bigEndian, location));
}

int64_t rt_bytes_read_uint16(const StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const LocationRecord* location) {
    return static_cast<int64_t>(checkedLoad(buffer, offset, 2, bigEndian, location));
}

int64_t rt_bytes_read_int32(const StringObject* buffer, int64_t offset, uint8_t bigEndian,
                            const LocationRecord* location) {
    return static_cast<int32_t>(checkedLoad(buffer, offset, 4, bigEndian, location));
}

int64_t rt_bytes_read_uint32(const StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const LocationRecord* location) {
    return static_cast<int64_t>(checkedLoad(buffer, offset, 4, bigEndian, location));
}

int64_t rt_bytes_read_int64(const StringObject* buffer, int64_t offset, uint8_t bigEndian,
                            const LocationRecord* location) {
    return static_cast<int64_t>(checkedLoad(buffer, offset, 8, bigEndian, location));
}

double rt_bytes_read_float32(const StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const LocationRecord* location) {
    uint32_t bits = static_cast<uint32_t>(checkedLoad(buffer, offset, 4, bigEndian, location));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double rt_bytes_read_float64(const StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const LocationRecord* location) {
    uint64_t bits = checkedLoad(buffer, offset, 8, bigEndian, location);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

StringObject* rt_bytes_to_string(const StringObject* buffer) {
    int64_t n = lengthOf(buffer);
    const char* p = reinterpret_cast<const char*>(bytesOf(buffer));
    if (!rt_utf8_valid(p, n)) return nullptr;
    return rt_bytes_from_raw(p, n);
}

StringObject* rt_bytes_to_text_latin1(const StringObject* buffer) {
    int64_t n = lengthOf(buffer);
    const unsigned char* p = bytesOf(buffer);
    const void* zero = n > 0 ? std::memchr(p, 0, static_cast<size_t>(n)) : nullptr;
    if (zero) n = static_cast<const unsigned char*>(zero) - p;
    int64_t high = 0;
    for (int64_t i = 0; i < n; ++i)
        high += p[i] >= 0x80;
    StringObject* s = rt::text::newPlain(n + high);
    char* o = s->bytes();
    for (int64_t i = 0; i < n; ++i) {
        unsigned char c = p[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

ListObject* rt_bytes_to_list(const StringObject* buffer) {
    int64_t n = lengthOf(buffer);
    ListObject* list = newIntList(n);
    const unsigned char* p = bytesOf(buffer);
    int64_t* out = intsOf(list);
    for (int64_t i = 0; i < n; ++i)
        out[i] = p[i];
    return list;
}

StringObject* rt_bytes_from_list(const ListObject* list) {
    int64_t n = list ? list->length : 0;
    StringObject* s = rt::text::newPlain(n);
    const auto* in = n ? reinterpret_cast<const int64_t*>(list->buffer) : nullptr;
    for (int64_t i = 0; i < n; ++i)
        s->bytes()[i] = static_cast<char>(static_cast<uint64_t>(in[i]) & 0xFF);
    return s;
}

StringObject* rt_bytes_to_hex(const StringObject* buffer) {
    int64_t n = lengthOf(buffer);
    if (n > INT64_MAX / 2) rt_fatal_out_of_memory();
    StringObject* s = rt::text::newPlain(2 * n);
    const unsigned char* p = bytesOf(buffer);
    char* o = s->bytes();
    for (int64_t i = 0; i < n; ++i) {
        o[2 * i] = kHexDigits[p[i] >> 4];
        o[2 * i + 1] = kHexDigits[p[i] & 0xF];
    }
    return s;
}

StringObject* rt_base64_decode_raw(const char* text, int64_t length) {
    int64_t start = 0, end = 0;
    rt::text::trimRange(text, length, &start, &end);
    text += start;
    length = end - start;
    while (length > 0 && text[length - 1] == '=')
        --length;
    // Every four characters give three bytes; a remainder of r characters gives r - 1 bytes.
    int64_t out = length / 4 * 3 + (length % 4 > 1 ? length % 4 - 1 : 0);
    StringObject* s = rt::text::newPlain(out);
    auto* o = reinterpret_cast<unsigned char*>(s->bytes());
    uint32_t acc = 0;
    int bits = 0;
    int64_t k = 0;
    for (int64_t i = 0; i < length; ++i) {
        int v = base64Value(static_cast<unsigned char>(text[i]));
        if (v < 0) {
            rt_release(header(s));
            return nullptr;
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            o[k++] = static_cast<unsigned char>((acc >> bits) & 0xFF);
        }
    }
    return s;
}

StringObject* rt_base64_decode(const StringObject* text) {
    return rt_base64_decode_raw(reinterpret_cast<const char*>(bytesOf(text)), lengthOf(text));
}

StringObject* rt_base64_encode(const void* bytes, int64_t length) {
    if (length < 0) length = 0;
    if (length > INT64_MAX / 4 * 3 - 3) rt_fatal_out_of_memory();
    const auto* p = static_cast<const unsigned char*>(bytes);
    StringObject* s = rt::text::newPlain((length + 2) / 3 * 4);
    char* o = s->bytes();
    int64_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        *o++ = kBase64Alphabet[v >> 18];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = kBase64Alphabet[(v >> 6) & 63];
        *o++ = kBase64Alphabet[v & 63];
    }
    if (length - i == 1) {
        uint32_t v = uint32_t(p[i]) << 16;
        *o++ = kBase64Alphabet[v >> 18];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (length - i == 2) {
        uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
        *o++ = kBase64Alphabet[v >> 18];
        *o++ = kBase64Alphabet[(v >> 12) & 63];
        *o++ = kBase64Alphabet[(v >> 6) & 63];
        *o++ = '=';
    }
    return s;
}

StringObject* rt_bytes_to_base64(const StringObject* buffer) {
    return rt_base64_encode(bytesOf(buffer), lengthOf(buffer));
}

ListObject* rt_int_to_bytes(int64_t value, int64_t width, uint8_t bigEndian) {
    int w = width < 2 ? 1 : (width > 8 ? 8 : static_cast<int>(width));
    return packBytes(static_cast<uint64_t>(value), w, bigEndian != 0);
}

ListObject* rt_float_to_bytes(double value, int64_t width, uint8_t bigEndian) {
    if (width == 4) {
        float f = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return packBytes(bits, 4, bigEndian != 0);
    }
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return packBytes(bits, 8, bigEndian != 0);
}

void rt_string_append_raw(StringObject** variable, const void* bytes, int64_t count) {
    if (count <= 0) return;
    StringObject* old = *variable;
    int64_t n = lengthOf(old);
    int64_t m;
    if (__builtin_add_overflow(n, count, &m)) rt_fatal_out_of_memory();
    // Bytes that come from the variable's own object must survive a move of that object.
    std::string aside;
    const char* src = static_cast<const char*>(bytes);
    if (old && src >= old->bytes() && src < old->bytes() + n) {
        aside.assign(src, static_cast<size_t>(count));
        src = aside.data();
    }
    uint64_t capacity = rt::text::growableCapacity(static_cast<uint64_t>(m));
    if (old && old->header.free == rt_growable_free && rt::isUnique(&old->header)) {
        if (capacity > rt::text::growableCapacity(static_cast<uint64_t>(n))) {
            old = static_cast<StringObject*>(rt_realloc(old, sizeof(StringObject) + capacity));
            *variable = old;
        }
        std::memcpy(old->bytes() + n, src, static_cast<size_t>(count));
        old->length = m;
        return;
    }
    auto* fresh = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + capacity));
    fresh->header.count = 1;
    fresh->header.free = rt_growable_free;
    fresh->length = m;
    if (n) std::memcpy(fresh->bytes(), old->bytes(), static_cast<size_t>(n));
    std::memcpy(fresh->bytes() + n, src, static_cast<size_t>(count));
    *variable = fresh;
    rt_release(header(old));
}

void rt_string_append_impl(StringObject** variable, const StringObject* text) {
    rt_string_append_raw(variable, bytesOf(text), lengthOf(text));
}

void rt_string_append_byte(StringObject** variable, int64_t byte) {
    unsigned char b = static_cast<unsigned char>(static_cast<uint64_t>(byte) & 0xFF);
    rt_string_append_raw(variable, &b, 1);
}

StringObject* rt_string_concat_two(const StringObject* a, const StringObject* b) {
    static StringObject empty = {{-1, nullptr}, 0};
    StringObject* s = &empty;
    rt_string_append_raw(&s, bytesOf(a), lengthOf(a));
    rt_string_append_raw(&s, bytesOf(b), lengthOf(b));
    if (s == &empty) {
        // Both empty: still a new growable string of capacity 16, as callers may append in place.
        s = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + 16));
        s->header.count = 1;
        s->header.free = rt_growable_free;
        s->length = 0;
    }
    return s;
}

} // extern "C"
