// Strings: immutable UTF-8 text objects, growable strings for in-place append, and every string
// operation the application calls. Positions, counts and widths are in characters (Unicode scalar
// values), never bytes. A null string argument is read as the empty string.
#include "rt/string.hpp"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <utility>

using rt::ListObject;
using rt::ObjectHeader;
using rt::StringObject;
using rt::text::addLength;

namespace {

struct Span {
    const char* p;
    int64_t n;
};

Span span(const StringObject* s) {
    return s ? Span{s->bytes(), s->length} : Span{"", 0};
}

ObjectHeader* header(const StringObject* s) {
    return reinterpret_cast<ObjectHeader*>(const_cast<StringObject*>(s));
}

int64_t mulLength(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) rt_fatal_out_of_memory();
    return r;
}

StringObject* makeString(const char* p, int64_t n) {
    StringObject* s = rt::text::newPlain(n);
    if (n > 0) std::memcpy(s->bytes(), p, static_cast<size_t>(n));
    return s;
}

// ---- UTF-8 scanning ----

inline unsigned char byteAt(const char* p, int64_t i) {
    return static_cast<unsigned char>(p[i]);
}

inline bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Bytes of the sequence that starts with this lead byte, never past the end of the text.
inline int64_t sequenceLength(const char* p, int64_t i, int64_t n) {
    unsigned char c = byteAt(p, i);
    int64_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return std::min(len, n - i);
}

inline uint64_t load64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// One bit (bit 7 of each byte) per continuation byte of the word.
inline uint64_t continuationBits(uint64_t w) {
    return w & ~(w << 1) & 0x8080808080808080ull;
}

// Number of continuation bytes among the 32 bytes at p.
inline int64_t continuationsIn32(const char* p) {
    uint64_t sum = (continuationBits(load64(p)) >> 7) + (continuationBits(load64(p + 8)) >> 7) +
                   (continuationBits(load64(p + 16)) >> 7) + (continuationBits(load64(p + 24)) >> 7);
    // Every byte of sum holds at most 4; the multiplication adds the eight bytes into the top one.
    return static_cast<int64_t>((sum * 0x0101010101010101ull) >> 56);
}

int64_t countChars(const char* p, int64_t n) {
    int64_t continuations = 0;
    int64_t i = 0;
    for (; i + 32 <= n; i += 32)
        continuations += continuationsIn32(p + i);
    for (; i < n; ++i)
        continuations += isContinuation(byteAt(p, i));
    return n - continuations;
}

// Byte offset of character k (k >= 0), or n when the text has k characters or fewer.
int64_t skipChars(const char* p, int64_t n, int64_t k) {
    int64_t i = 0;
    while (i + 32 <= n) {
        int64_t chars = 32 - continuationsIn32(p + i);
        if (chars > k) break;
        k -= chars;
        i += 32;
    }
    for (; i < n; ++i) {
        if (isContinuation(byteAt(p, i))) continue;
        if (k == 0) return i;
        --k;
    }
    return n;
}

// Length of the white space character at byte i, or 0 when the character there is not white space.
int64_t whiteSpaceAt(const char* p, int64_t i, int64_t n) {
    unsigned char c = byteAt(p, i);
    if (c < 0x80) return (c == 0x20 || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    if (c == 0xC2) {
        if (i + 1 >= n) return 0;
        unsigned char b = byteAt(p, i + 1);
        return (b == 0x85 || b == 0xA0) ? 2 : 0; // U+0085, U+00A0
    }
    if (c < 0xE1 || c > 0xE3 || i + 2 >= n) return 0;
    unsigned char b1 = byteAt(p, i + 1), b2 = byteAt(p, i + 2);
    switch (c) {
    case 0xE1: // U+1680
        return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;
    case 0xE2: // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
        if (b1 == 0x80) return ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) ? 3 : 0;
        return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;
    default: // U+3000
        return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;
    }
}

// Length of the white space character that ends at byte `end` (after `start`), or 0.
int64_t whiteSpaceBefore(const char* p, int64_t start, int64_t end) {
    int64_t j = end - 1;
    while (j > start && end - j < 4 && isContinuation(byteAt(p, j)))
        --j;
    int64_t w = whiteSpaceAt(p, j, end);
    return w == end - j ? w : 0;
}

// ---- byte search ----

int64_t findBytes(Span h, Span needle, int64_t from) {
    if (needle.n == 0) return from;
    if (needle.n > h.n - from) return -1;
    const void* hit =
        memmem(h.p + from, static_cast<size_t>(h.n - from), needle.p, static_cast<size_t>(needle.n));
    return hit ? static_cast<const char*>(hit) - h.p : -1;
}

int64_t findLastBytes(Span h, Span needle) {
    if (needle.n == 0) return h.n;
    if (needle.n > h.n) return -1;
    if (needle.n <= 32) {
        // Candidates by their first byte from the end; a short pattern keeps this linear.
        int64_t end = h.n - needle.n + 1;
        while (end > 0) {
            const void* q = memrchr(h.p, needle.p[0], static_cast<size_t>(end));
            if (!q) return -1;
            int64_t pos = static_cast<const char*>(q) - h.p;
            if (std::memcmp(h.p + pos, needle.p, static_cast<size_t>(needle.n)) == 0) return pos;
            end = pos;
        }
        return -1;
    }
    // A long pattern: the forward two-way search over both texts reversed stays linear.
    auto* buf = static_cast<char*>(rt_alloc(static_cast<uint64_t>(h.n) + static_cast<uint64_t>(needle.n)));
    std::reverse_copy(h.p, h.p + h.n, buf);
    std::reverse_copy(needle.p, needle.p + needle.n, buf + h.n);
    const void* hit = memmem(buf, static_cast<size_t>(h.n), buf + h.n, static_cast<size_t>(needle.n));
    int64_t pos = hit ? h.n - (static_cast<const char*>(hit) - buf) - needle.n : -1;
    rt_free(buf);
    return pos;
}

// ---- building ----

// memcpy for the short pieces that appends mostly add, without the call.
inline void copyBytes(char* dst, const char* src, int64_t n) {
    if (n <= 16) {
        if (n >= 8) {
            uint64_t a = load64(src), b = load64(src + n - 8);
            std::memcpy(dst, &a, 8);
            std::memcpy(dst + n - 8, &b, 8);
        } else {
            for (int64_t i = 0; i < n; ++i)
                dst[i] = src[i];
        }
        return;
    }
    std::memcpy(dst, src, static_cast<size_t>(n));
}

// Fills `total` bytes at dst by repeating the `n` bytes at src (doubling copies).
void fillRepeated(char* dst, const char* src, int64_t n, int64_t total) {
    if (total <= 0) return;
    int64_t first = std::min(n, total);
    std::memcpy(dst, src, static_cast<size_t>(first));
    int64_t filled = first;
    while (filled < total) {
        int64_t chunk = std::min(filled, total - filled);
        std::memcpy(dst + filled, dst, static_cast<size_t>(chunk));
        filled += chunk;
    }
}

// A plain string built piece by piece when its length is not known ahead; trimmed to size at the end.
class Builder {
public:
    explicit Builder(int64_t expected) {
        cap_ = std::max<int64_t>(expected, 16);
        s_ = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + static_cast<uint64_t>(cap_)));
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    ~Builder() { rt_free(s_); }

    // Room for at least `more` further bytes; returns where they go.
    char* reserve(int64_t more) {
        int64_t need = addLength(len_, more);
        if (need > cap_) {
            cap_ = std::max(need, cap_ > INT64_MAX / 2 ? INT64_MAX : cap_ * 2);
            s_ = static_cast<StringObject*>(
                rt_realloc(s_, sizeof(StringObject) + static_cast<uint64_t>(cap_)));
        }
        return s_->bytes() + len_;
    }
    int64_t room() const { return cap_ - len_; }
    void commit(int64_t n) { len_ += n; }
    void append(const char* p, int64_t n) {
        if (n <= 0) return;
        std::memcpy(reserve(n), p, static_cast<size_t>(n));
        len_ += n;
    }
    StringObject* finish() { return rt::text::finishPlain(std::exchange(s_, nullptr), len_); }

private:
    StringObject* s_;
    int64_t len_ = 0;
    int64_t cap_;
};

// Append when the string in the slot must grow or be copied first.
[[gnu::noinline]] void appendSlow(StringObject** slot, const StringObject* string) {
    StringObject* old = *slot;
    const char* add = string->bytes();
    int64_t more = string->length;
    int64_t oldLength = old ? old->length : 0;
    int64_t length = addLength(oldLength, more);
    uint64_t capacity = rt::text::growableCapacity(static_cast<uint64_t>(length));
    if (old && rt::isUnique(&old->header) && old->header.free == rt_growable_free) {
        bool self = string == old; // a string appended to itself: its bytes move with the block
        old = static_cast<StringObject*>(rt_realloc(old, sizeof(StringObject) + capacity));
        *slot = old;
        if (self) add = old->bytes();
        std::memcpy(old->bytes() + oldLength, add, static_cast<size_t>(more));
        old->length = length;
        return;
    }
    auto* fresh = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + capacity));
    fresh->header.count = 1;
    fresh->header.free = rt_growable_free;
    fresh->length = length;
    if (oldLength) std::memcpy(fresh->bytes(), old->bytes(), static_cast<size_t>(oldLength));
    std::memcpy(fresh->bytes() + oldLength, add, static_cast<size_t>(more)); // read before the old one goes
    *slot = fresh;
    rt_release(header(old));
}

// ---- lists of strings ----

ListObject* newStringList() {
    return rt_list_new(&StringTypeInfo, 4);
}

void pushString(ListObject** list, const char* p, int64_t n) {
    StringObject* s = makeString(p, n);
    rt_list_push(list, &s);
}

ListObject* charList(Span s) {
    ListObject* list = newStringList();
    for (int64_t i = 0; i < s.n;) {
        int64_t len = sequenceLength(s.p, i, s.n);
        pushString(&list, s.p + i, len);
        i += len;
    }
    return list;
}

// ---- case mapping ----

bool isAscii(const char* p, int64_t n) {
    int64_t i = 0;
    uint64_t any = 0;
    for (; i + 8 <= n; i += 8)
        any |= load64(p + i);
    for (; i < n; ++i)
        any |= byteAt(p, i);
    return (any & 0x8080808080808080ull) == 0;
}

UCaseMap* openCaseMap() {
    UErrorCode error = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &error); // the root locale: no language-specific rules
    if (U_FAILURE(error)) rt_abort_with("case mapping is not available");
    return map;
}

using CaseMapRoutine = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

// Maps one piece of at most a few hundred megabytes (so that ICU's 32-bit lengths hold even when
// the mapped text grows threefold) onto the end of the builder.
void mapPiece(Builder& out, const UCaseMap* map, CaseMapRoutine routine, const char* p, int64_t n) {
    char* dst = out.reserve(std::max<int64_t>(n, 1));
    int32_t cap = static_cast<int32_t>(std::min<int64_t>(out.room(), INT32_MAX));
    UErrorCode error = U_ZERO_ERROR;
    int32_t written = routine(map, dst, cap, p, static_cast<int32_t>(n), &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        dst = out.reserve(written);
        error = U_ZERO_ERROR;
        written = routine(map, dst, written, p, static_cast<int32_t>(n), &error);
    }
    if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING) rt_abort_with("case mapping failed");
    out.commit(written);
}

StringObject* mapCase(const StringObject* string, bool upper) {
    Span s = span(string);
    if (isAscii(s.p, s.n)) {
        StringObject* r = rt::text::newPlain(s.n);
        char* d = r->bytes();
        for (int64_t i = 0; i < s.n; ++i) {
            char c = s.p[i];
            if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c ^= 0x20;
            d[i] = c;
        }
        return r;
    }
    CaseMapRoutine routine = upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
    UCaseMap* map = openCaseMap();
    Builder out(s.n + s.n / 8);
    constexpr int64_t kPiece = int64_t(1) << 28;
    int64_t i = 0;
    while (i < s.n) {
        int64_t end = s.n;
        if (s.n - i > kPiece) {
            // Cut after a white space byte where one is near: white space ends every casing
            // context (final sigma), so the pieces map exactly as the whole would.
            end = i + kPiece;
            int64_t cut = end;
            while (cut > end - 4096 && !(byteAt(s.p, cut - 1) == ' ' || byteAt(s.p, cut - 1) == '\n'))
                --cut;
            if (cut > end - 4096)
                end = cut;
            else
                while (isContinuation(byteAt(s.p, end)))
                    --end;
        }
        mapPiece(out, map, routine, s.p + i, end - i);
        i = end;
    }
    ucasemap_close(map);
    return out.finish();
}

// ---- padding ----

StringObject* padded(const StringObject* string, int64_t width, const StringObject* pad, bool atStart) {
    Span s = span(string), p = span(pad);
    int64_t chars = countChars(s.p, s.n);
    int64_t w = std::max<int64_t>(width, 0);
    if (p.n == 0 || chars >= w) return makeString(s.p, s.n);
    int64_t missing = w - chars;
    int64_t padChars = countChars(p.p, p.n);
    int64_t padBytes = addLength(mulLength(missing / padChars, p.n), skipChars(p.p, p.n, missing % padChars));
    StringObject* r = rt::text::newPlain(addLength(padBytes, s.n));
    char* d = r->bytes();
    if (atStart) {
        fillRepeated(d, p.p, p.n, padBytes);
        if (s.n) std::memcpy(d + padBytes, s.p, static_cast<size_t>(s.n));
    } else {
        if (s.n) std::memcpy(d, s.p, static_cast<size_t>(s.n));
        fillRepeated(d + s.n, p.p, p.n, padBytes);
    }
    return r;
}

// ---- UTF-8 validation ----

// Length of the well-formed sequence at i (valid = true), or of the maximal invalid subpart there:
// the lead byte and the continuation bytes that could still have started a valid sequence.
int64_t checkSequence(const char* p, int64_t i, int64_t n, bool* valid) {
    unsigned char c = byteAt(p, i);
    *valid = false;
    if (c < 0x80) {
        *valid = true;
        return 1;
    }
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        need = 1;
    else if (c == 0xE0)
        need = 2, lo = 0xA0; // no overlongs
    else if (c == 0xED)
        need = 2, hi = 0x9F; // no surrogates
    else if (c >= 0xE1 && c <= 0xEF)
        need = 2;
    else if (c == 0xF0)
        need = 3, lo = 0x90; // no overlongs
    else if (c == 0xF4)
        need = 3, hi = 0x8F; // nothing above U+10FFFF
    else if (c >= 0xF1 && c <= 0xF3)
        need = 3;
    else
        return 1;
    int64_t j = i + 1;
    for (int k = 0; k < need; ++k, ++j) {
        if (j >= n) return j - i;
        unsigned char b = byteAt(p, j);
        if (b < lo || b > hi) return j - i;
        lo = 0x80;
        hi = 0xBF;
    }
    *valid = true;
    return j - i;
}

// Byte offset of the first invalid sequence, or n.
int64_t firstInvalid(const char* p, int64_t n) {
    int64_t i = 0;
    while (i < n) {
        if (i + 8 <= n && (load64(p + i) & 0x8080808080808080ull) == 0) {
            i += 8;
            continue;
        }
        bool valid;
        int64_t len = checkSequence(p, i, n, &valid);
        if (!valid) return i;
        i += len;
    }
    return n;
}

} // namespace

namespace rt::text {

StringObject* newPlain(int64_t length) {
    if (length < 0) length = 0;
    auto* s = static_cast<StringObject*>(rt_alloc(sizeof(StringObject) + static_cast<uint64_t>(length)));
    s->header.count = 1;
    s->header.free = rt_block_free;
    s->length = length;
    return s;
}

StringObject* finishPlain(StringObject* block, int64_t length) {
    auto* s =
        static_cast<StringObject*>(rt_realloc(block, sizeof(StringObject) + static_cast<uint64_t>(length)));
    s->header.count = 1;
    s->header.free = rt_block_free;
    s->length = length;
    return s;
}

void trimRange(const char* bytes, int64_t length, int64_t* start, int64_t* end) {
    int64_t s = 0, e = length, w;
    while (s < e && (w = whiteSpaceAt(bytes, s, e)) > 0)
        s += w;
    while (e > s && (w = whiteSpaceBefore(bytes, s, e)) > 0)
        e -= w;
    *start = s;
    *end = e;
}

} // namespace rt::text

extern "C" {

StringObject* rt_string_empty(void) {
    static StringObject empty = {{-1, nullptr}, 0};
    return &empty;
}

StringObject* rt_string_from_bytes(const char* bytes, int64_t length) {
    return makeString(bytes, length);
}

bool rt_utf8_valid(const char* bytes, int64_t length) {
    return length <= 0 || firstInvalid(bytes, length) == length;
}

StringObject* rt_string_from_bytes_lossy(const char* bytes, int64_t length) {
    if (length <= 0) return makeString(bytes, 0);
    int64_t i = firstInvalid(bytes, length);
    if (i == length) return makeString(bytes, length);
    Builder out(length + 16);
    out.append(bytes, i);
    while (i < length) {
        int64_t valid = firstInvalid(bytes + i, length - i);
        out.append(bytes + i, valid);
        i += valid;
        if (i >= length) break;
        bool ok;
        i += checkSequence(bytes, i, length, &ok);
        out.append("\xEF\xBF\xBD", 3);
    }
    return out.finish();
}

StringObject* rt_string_concat(const StringObject* const* strings, int64_t count) {
    int64_t total = 0;
    for (int64_t i = 0; i < count; ++i)
        total = addLength(total, span(strings[i]).n);
    StringObject* r = rt::text::newPlain(total);
    char* d = r->bytes();
    for (int64_t i = 0; i < count; ++i) {
        Span s = span(strings[i]);
        if (s.n) std::memcpy(d, s.p, static_cast<size_t>(s.n));
        d += s.n;
    }
    return r;
}

void rt_string_append(StringObject** slot, const StringObject* string) {
    if (!string || string->length == 0) return;
    StringObject* old = *slot;
    // The common case, kept free of calls: a private growable string with room for the new bytes.
    if (old && rt::isUnique(&old->header) && old->header.free == rt_growable_free) {
        int64_t oldLength = old->length;
        int64_t length;
        if (!__builtin_add_overflow(oldLength, string->length, &length) &&
            static_cast<uint64_t>(length) <= rt::text::growableCapacity(static_cast<uint64_t>(oldLength))) {
            copyBytes(old->bytes() + oldLength, string->bytes(), string->length);
            old->length = length;
            return;
        }
    }
    appendSlow(slot, string);
}

int64_t rt_string_compare(const StringObject* a, const StringObject* b) {
    Span x = span(a), y = span(b);
    int64_t common = std::min(x.n, y.n);
    int c = common > 0 ? std::memcmp(x.p, y.p, static_cast<size_t>(common)) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    return x.n < y.n ? -1 : (x.n > y.n ? 1 : 0);
}

uint64_t rt_string_hash(const StringObject* string) {
    Span s = span(string);
    uint64_t h = 0xcbf29ce484222325ull;
    for (int64_t i = 0; i < s.n; ++i)
        h = (h ^ byteAt(s.p, i)) * 0x100000001b3ull;
    return h;
}

int64_t rt_string_count(const StringObject* string) {
    Span s = span(string);
    return countChars(s.p, s.n);
}

bool rt_string_has_prefix(const StringObject* string, const StringObject* prefix) {
    Span s = span(string), p = span(prefix);
    return p.n <= s.n && (p.n == 0 || std::memcmp(s.p, p.p, static_cast<size_t>(p.n)) == 0);
}

bool rt_string_has_suffix(const StringObject* string, const StringObject* suffix) {
    Span s = span(string), p = span(suffix);
    return p.n <= s.n && (p.n == 0 || std::memcmp(s.p + s.n - p.n, p.p, static_cast<size_t>(p.n)) == 0);
}

bool rt_string_contains(const StringObject* string, const StringObject* part) {
    return findBytes(span(string), span(part), 0) >= 0;
}

int64_t rt_string_index_of(const StringObject* string, const StringObject* part) {
    Span s = span(string);
    int64_t at = findBytes(s, span(part), 0);
    return at < 0 ? -1 : countChars(s.p, at);
}

bool rt_string_last_index_of(const StringObject* string, const StringObject* part, int64_t* result) {
    Span s = span(string);
    int64_t at = findLastBytes(s, span(part));
    if (at < 0) return false;
    *result = countChars(s.p, at);
    return true;
}

StringObject* rt_string_char_at(const StringObject* string, int64_t position) {
    Span s = span(string);
    if (position < 0) return nullptr;
    int64_t at = skipChars(s.p, s.n, position);
    if (at >= s.n) return nullptr;
    return makeString(s.p + at, sequenceLength(s.p, at, s.n));
}

StringObject* rt_string_slice(const StringObject* string, int64_t start, int64_t end) {
    Span s = span(string);
    start = std::max<int64_t>(start, 0);
    if (start >= end) return makeString(s.p, 0);
    int64_t from = skipChars(s.p, s.n, start);
    int64_t to = from + skipChars(s.p + from, s.n - from, end - start);
    return makeString(s.p + from, to - from);
}

ListObject* rt_string_chars(const StringObject* string) {
    return charList(span(string));
}

ListObject* rt_string_split(const StringObject* string, const StringObject* separator) {
    Span s = span(string), sep = span(separator);
    if (sep.n == 0) return charList(s);
    ListObject* list = newStringList();
    int64_t pos = 0;
    for (int64_t at; (at = findBytes(s, sep, pos)) >= 0; pos = at + sep.n)
        pushString(&list, s.p + pos, at - pos);
    pushString(&list, s.p + pos, s.n - pos);
    return list;
}

ListObject* rt_string_lines(const StringObject* string) {
    Span s = span(string);
    ListObject* list = newStringList();
    int64_t pos = 0;
    while (pos < s.n) {
        const void* lf = std::memchr(s.p + pos, '\n', static_cast<size_t>(s.n - pos));
        if (!lf) {
            pushString(&list, s.p + pos, s.n - pos);
            break;
        }
        int64_t at = static_cast<const char*>(lf) - s.p;
        int64_t end = (at > pos && s.p[at - 1] == '\r') ? at - 1 : at;
        pushString(&list, s.p + pos, end - pos);
        pos = at + 1;
    }
    return list;
}

ListObject* rt_string_words(const StringObject* string) {
    Span s = span(string);
    ListObject* list = newStringList();
    int64_t i = 0;
    while (i < s.n) {
        int64_t w = whiteSpaceAt(s.p, i, s.n);
        if (w > 0) {
            i += w;
            continue;
        }
        int64_t start = i;
        while (i < s.n && whiteSpaceAt(s.p, i, s.n) == 0)
            i += sequenceLength(s.p, i, s.n);
        pushString(&list, s.p + start, i - start);
    }
    return list;
}

StringObject* rt_string_trimmed(const StringObject* string) {
    Span s = span(string);
    int64_t start, end;
    rt::text::trimRange(s.p, s.n, &start, &end);
    return makeString(s.p + start, end - start);
}

StringObject* rt_string_trimmed_start(const StringObject* string) {
    Span s = span(string);
    int64_t i = 0, w;
    while (i < s.n && (w = whiteSpaceAt(s.p, i, s.n)) > 0)
        i += w;
    return makeString(s.p + i, s.n - i);
}

StringObject* rt_string_trimmed_end(const StringObject* string) {
    Span s = span(string);
    int64_t e = s.n, w;
    while (e > 0 && (w = whiteSpaceBefore(s.p, 0, e)) > 0)
        e -= w;
    return makeString(s.p, e);
}

StringObject* rt_string_lowercased(const StringObject* string) {
    return mapCase(string, false);
}

StringObject* rt_string_uppercased(const StringObject* string) {
    return mapCase(string, true);
}

StringObject* rt_string_capitalized(const StringObject* string) {
    Span s = span(string);
    Builder out(s.n + 8);
    UCaseMap* map = nullptr;
    bool wordStart = true;
    for (int64_t i = 0; i < s.n;) {
        int64_t len = sequenceLength(s.p, i, s.n);
        unsigned char c = byteAt(s.p, i);
        if (c < 0x80) {
            bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
            if (wordStart && letter) {
                char upper = static_cast<char>(c >= 'a' ? c ^ 0x20 : c);
                out.append(&upper, 1);
                wordStart = false;
            } else {
                out.append(s.p + i, 1);
                wordStart = !letter && whiteSpaceAt(s.p, i, s.n) > 0;
            }
            i += 1;
            continue;
        }
        int32_t offset = 0;
        UChar32 cp;
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.p + i), offset, static_cast<int32_t>(len), cp);
        if (wordStart && cp >= 0 && u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) {
            if (!map) map = openCaseMap();
            mapPiece(out, map, ucasemap_utf8ToUpper, s.p + i, len);
            wordStart = false;
        } else {
            out.append(s.p + i, len);
            wordStart = whiteSpaceAt(s.p, i, s.n) > 0;
        }
        i += len;
    }
    if (map) ucasemap_close(map);
    return out.finish();
}

StringObject* rt_string_padded_start(const StringObject* string, int64_t width, const StringObject* pad) {
    return padded(string, width, pad, true);
}

StringObject* rt_string_padded_end(const StringObject* string, int64_t width, const StringObject* pad) {
    return padded(string, width, pad, false);
}

StringObject* rt_string_repeated(const StringObject* string, int64_t count) {
    Span s = span(string);
    if (count < 1 || s.n == 0) return makeString(s.p, 0);
    int64_t total = mulLength(s.n, count);
    StringObject* r = rt::text::newPlain(total);
    fillRepeated(r->bytes(), s.p, s.n, total);
    return r;
}

StringObject* rt_string_replacing(const StringObject* string, const StringObject* search,
                                  const StringObject* replacement) {
    Span s = span(string), find = span(search), with = span(replacement);
    if (find.n == 0) return makeString(s.p, s.n);
    int64_t hits = 0;
    for (int64_t pos = 0, at; (at = findBytes(s, find, pos)) >= 0; pos = at + find.n)
        ++hits;
    if (hits == 0) return makeString(s.p, s.n);
    int64_t total = addLength(s.n - hits * find.n, mulLength(hits, with.n));
    StringObject* r = rt::text::newPlain(total);
    char* d = r->bytes();
    int64_t pos = 0;
    for (int64_t at; (at = findBytes(s, find, pos)) >= 0; pos = at + find.n) {
        std::memcpy(d, s.p + pos, static_cast<size_t>(at - pos));
        d += at - pos;
        if (with.n) std::memcpy(d, with.p, static_cast<size_t>(with.n));
        d += with.n;
    }
    std::memcpy(d, s.p + pos, static_cast<size_t>(s.n - pos));
    return r;
}

StringObject* rt_string_reversed(const StringObject* string) {
    Span s = span(string);
    StringObject* r = rt::text::newPlain(s.n);
    char* d = r->bytes();
    for (int64_t i = 0; i < s.n;) {
        int64_t len = sequenceLength(s.p, i, s.n);
        std::memcpy(d + s.n - i - len, s.p + i, static_cast<size_t>(len));
        i += len;
    }
    return r;
}

} // extern "C"
