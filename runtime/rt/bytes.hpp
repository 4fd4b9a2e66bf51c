// rt::Bytes: an immutable byte buffer with value semantics, as a one-pointer handle.
//
// A buffer has exactly the layout of a string object (header, length, bytes), so the string entry
// points that only look at bytes (equality, emptiness, append) serve both. The content is arbitrary
// binary data, not necessarily UTF-8. Reads at a byte offset are bounds-checked and report a bad
// offset at the caller's line.
//
//     rt::Bytes data = rt::Bytes::of("\x01\x02");
//     int64_t v = data.readUint16(0, /*bigEndian=*/true);   // 258
//     rt::Str hex = data.toHex();                           // "0102"
//     std::optional<rt::Bytes> raw = rt::Bytes::fromBase64("QUJD"_s);
//     data += raw.value_or(rt::Bytes());                     // grows in place when not shared
//
// Whole-buffer conversions to text (toStr) return nullopt for bytes that are not UTF-8.
#pragma once

#include "rt/list.hpp"
#include "rt/str.hpp"

#include <cstring>
#include <optional>
#include <source_location>
#include <string_view>

extern "C" {

// ---- basics (a byte buffer is a StringObject holding arbitrary bytes) ----
rt::StringObject* rt_string_to_bytes(const rt::StringObject* textOrBuffer);
int64_t rt_bytes_count(const rt::StringObject* buffer);
bool rt_string_is_empty(const rt::StringObject* textOrBuffer);
bool rt_string_eq(const rt::StringObject* a, const rt::StringObject* b);
rt::StringObject* rt_bytes_slice(const rt::StringObject* buffer, int64_t start, int64_t end);
// A new buffer (count 1) of `length` bytes copied from `bytes`.
rt::StringObject* rt_bytes_from_raw(const void* bytes, int64_t length);

// ---- bounds-checked reads; a bad offset is a runtime error at `location` ----
int64_t rt_bytes_at(const rt::StringObject* buffer, int64_t offset, const rt::LocationRecord* location);
int64_t rt_bytes_read_uint8(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                            const rt::LocationRecord* location);
int64_t rt_bytes_read_int16(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                            const rt::LocationRecord* location);
int64_t rt_bytes_read_uint16(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const rt::LocationRecord* location);
int64_t rt_bytes_read_int32(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                            const rt::LocationRecord* location);
int64_t rt_bytes_read_uint32(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const rt::LocationRecord* location);
int64_t rt_bytes_read_int64(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                            const rt::LocationRecord* location);
double rt_bytes_read_float32(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const rt::LocationRecord* location);
double rt_bytes_read_float64(const rt::StringObject* buffer, int64_t offset, uint8_t bigEndian,
                             const rt::LocationRecord* location);

// ---- conversions ----
rt::StringObject* rt_bytes_to_string(const rt::StringObject* buffer); // null when not UTF-8
rt::StringObject* rt_bytes_to_text_latin1(const rt::StringObject* buffer);
rt::ListObject* rt_bytes_to_list(const rt::StringObject* buffer);
rt::StringObject* rt_bytes_from_list(const rt::ListObject* list);
rt::StringObject* rt_bytes_to_hex(const rt::StringObject* buffer);
rt::StringObject* rt_base64_decode(const rt::StringObject* text); // null when rejected
// The decoding core over raw text: trims white space, drops trailing "=", then decodes.
rt::StringObject* rt_base64_decode_raw(const char* text, int64_t length);
// Standard base64 (RFC 4648 alphabet with + and /, padded with =).
rt::StringObject* rt_base64_encode(const void* bytes, int64_t length);
rt::StringObject* rt_bytes_to_base64(const rt::StringObject* buffer);
rt::ListObject* rt_int_to_bytes(int64_t value, int64_t width, uint8_t bigEndian);
rt::ListObject* rt_float_to_bytes(double value, int64_t width, uint8_t bigEndian);

// ---- appending to a variable holding a string or a buffer ----
void rt_string_append_raw(rt::StringObject** variable, const void* bytes, int64_t count);
void rt_string_append_impl(rt::StringObject** variable, const rt::StringObject* text);
void rt_string_append_byte(rt::StringObject** variable, int64_t byte);
rt::StringObject* rt_string_concat_two(const rt::StringObject* a, const rt::StringObject* b);

} // extern "C"

namespace rt {

namespace detail {
[[noreturn]] void raiseBytesIndex(int64_t offset, int64_t length, const std::source_location& location);
[[noreturn]] void raiseBytesRange(int64_t offset, int64_t width, int64_t length,
                                  const std::source_location& location);
uint64_t loadBytes(const unsigned char* p, int width, bool bigEndian);
} // namespace detail

class Bytes {
public:
    using RtHandle = void;
    // Buffers are keyed by their bytes, exactly like strings.
    static constexpr uint64_t kRtKeyKind = kKeyKindString;

    Bytes() noexcept = default;
    // Adopts a +1 buffer object.
    static Bytes adopt(StringObject* object) { return Bytes(object); }
    static Bytes of(std::string_view bytes) {
        return adopt(rt_bytes_from_raw(bytes.data(), static_cast<int64_t>(bytes.size())));
    }
    static Bytes of(const void* bytes, int64_t length) { return adopt(rt_bytes_from_raw(bytes, length)); }
    // The UTF-8 bytes of a text.
    static Bytes fromStr(const Str& text) { return adopt(rt_string_to_bytes(text.raw())); }
    // One byte per element: the low 8 bits of each value.
    static Bytes fromList(const List<int64_t>& values) { return adopt(rt_bytes_from_list(values.raw())); }
    static std::optional<Bytes> fromBase64(const Str& text) {
        StringObject* b = rt_base64_decode(text.raw());
        if (!b) return std::nullopt;
        return adopt(b);
    }


    int64_t size() const { return p_->length; }
    bool empty() const { return p_->length == 0; }
    std::string_view view() const { return {p_->bytes(), static_cast<size_t>(p_->length)}; }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(p_->bytes()); }

    // The byte at an offset, 0..255.
    int64_t at(int64_t offset, std::source_location loc = std::source_location::current()) const {
        if (static_cast<uint64_t>(offset) >= static_cast<uint64_t>(p_->length))
            detail::raiseBytesIndex(offset, p_->length, loc);
        return data()[offset];
    }
    int64_t readUint8(int64_t offset, bool bigEndian = false,
                      std::source_location loc = std::source_location::current()) const {
        return static_cast<int64_t>(load(offset, 1, bigEndian, loc));
    }
    int64_t readInt16(int64_t offset, bool bigEndian = false,
                      std::source_location loc = std::source_location::current()) const {
        return static_cast<int16_t>(load(offset, 2, bigEndian, loc));
    }
    int64_t readUint16(int64_t offset, bool bigEndian = false,
                       std::source_location loc = std::source_location::current()) const {
        return static_cast<int64_t>(load(offset, 2, bigEndian, loc));
    }
    int64_t readInt32(int64_t offset, bool bigEndian = false,
                      std::source_location loc = std::source_location::current()) const {
        return static_cast<int32_t>(load(offset, 4, bigEndian, loc));
    }
    int64_t readUint32(int64_t offset, bool bigEndian = false,
                       std::source_location loc = std::source_location::current()) const {
        return static_cast<int64_t>(load(offset, 4, bigEndian, loc));
    }
    int64_t readInt64(int64_t offset, bool bigEndian = false,
                      std::source_location loc = std::source_location::current()) const {
        return static_cast<int64_t>(load(offset, 8, bigEndian, loc));
    }
    double readFloat32(int64_t offset, bool bigEndian = false,
                       std::source_location loc = std::source_location::current()) const {
        uint32_t bits = static_cast<uint32_t>(load(offset, 4, bigEndian, loc));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    double readFloat64(int64_t offset, bool bigEndian = false,
                       std::source_location loc = std::source_location::current()) const {
        uint64_t bits = load(offset, 8, bigEndian, loc);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    // Bytes start..end, both clamped into the buffer; never fails.
    Bytes slice(int64_t start, int64_t end) const { return adopt(rt_bytes_slice(p_, start, end)); }
    std::optional<Str> toStr() const {
        StringObject* s = rt_bytes_to_string(p_);
        if (!s) return std::nullopt;
        return Str::adopt(s);
    }
    // Each byte as the character U+00xx, up to the first zero byte.
    Str toTextLatin1() const { return Str::adopt(rt_bytes_to_text_latin1(p_)); }
    List<int64_t> toList() const { return List<int64_t>::adopt(rt_bytes_to_list(p_)); }
    Str toHex() const { return Str::adopt(rt_bytes_to_hex(p_)); }
    Str toBase64() const { return Str::adopt(rt_bytes_to_base64(p_)); }

    Bytes& operator+=(const Bytes& more) {
        rt_string_append_impl(p_.slot(), more.p_);
        return *this;
    }
    void append(std::string_view more) {
        rt_string_append_raw(p_.slot(), more.data(), static_cast<int64_t>(more.size()));
    }
    void appendByte(int64_t byte) { rt_string_append_byte(p_.slot(), byte); }

    friend bool operator==(const Bytes& a, const Bytes& b) { return rt_string_eq(a.p_, b.p_); }
    friend std::strong_ordering operator<=>(const Bytes& a, const Bytes& b) {
        int64_t c = rt_string_compare(a.p_, b.p_);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    friend uint64_t hashValue(const Bytes& b) { return rt_string_hash(b.p_); }

    void share() { rt_share(&p_->header); }
    void makeImmortal() { rt_make_immortal(&p_->header); }
    StringObject* raw() const { return p_; }
    StringObject* release() { return p_.take(); }

private:
    explicit Bytes(StringObject* object) : p_(object) {}
    uint64_t load(int64_t offset, int width, bool bigEndian, const std::source_location& loc) const {
        if (offset < 0 || offset > p_->length - width)
            detail::raiseBytesRange(offset, width, p_->length, loc);
        return detail::loadBytes(data() + offset, width, bigEndian);
    }
    detail::Ref<StringObject, &detail::emptyStr> p_;
};

// The low `width` bytes (clamped to 1..8) of the two's-complement value, least significant first
// unless bigEndian.
inline List<int64_t> intToBytes(int64_t value, int64_t width, bool bigEndian) {
    return List<int64_t>::adopt(rt_int_to_bytes(value, width, bigEndian));
}
// Width 4 packs an IEEE single, every other width an IEEE double.
inline List<int64_t> floatToBytes(double value, int64_t width, bool bigEndian) {
    return List<int64_t>::adopt(rt_float_to_bytes(value, width, bigEndian));
}

} // namespace rt
