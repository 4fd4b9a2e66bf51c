// rt::Str: an immutable UTF-8 string as a one-pointer handle.
//
// Positions, counts and widths are in characters (Unicode scalar values), never bytes. Literals
// written with the _s suffix are immortal constants that cost nothing to copy; other strings are
// counted. Appending in one variable grows the string in place.
//
//     using namespace rt::literals;
//     rt::Str name = "Layer "_s;
//     name += rt::Str::of(3);                        // "Layer 3"
//     rt::Str msg = rt::interp("x = ", 3, ", y = ", 2.0);  // "x = 3, y = 2.0"
//     for (rt::Str w : name.words()) { ... }
//     std::string_view bytes = name.view();
//
// Text from outside (files, the clipboard, the network) goes through Str::fromUtf8, which checks it,
// or Str::fromUtf8Lossy, which repairs it; Str(std::string_view) trusts its caller.
#pragma once

#include "rt/list.hpp"
#include "rt/ref.hpp"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

namespace detail {
inline constinit StringObject kEmptyStr = {{-1, nullptr}, 0};
inline StringObject* emptyStr() { return &kEmptyStr; }

template <size_t N> struct StaticStr {
    ObjectHeader header;
    int64_t length;
    char bytes[N > 0 ? N : 1];
};

template <size_t N> struct FixedText {
    char text[N];
    constexpr FixedText(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <FixedText S> inline constinit StaticStr<sizeof(S.text) - 1> kLiteral = [] {
    StaticStr<sizeof(S.text) - 1> s{{-1, nullptr}, static_cast<int64_t>(sizeof(S.text) - 1), {}};
    for (size_t i = 0; i + 1 < sizeof(S.text); ++i) s.bytes[i] = S.text[i];
    return s;
}();
} // namespace detail

class Str {
public:
    using RtHandle = void;
    static constexpr uint64_t kRtKeyKind = kKeyKindString;

    Str() noexcept = default;
    // Copies the bytes, which the caller promises are valid UTF-8.
    Str(std::string_view text) : p_(rt_string_from_bytes(text.data(), static_cast<int64_t>(text.size()))) {}
    Str(const char* text) : Str(std::string_view(text)) {}
    Str(const std::string& text) : Str(std::string_view(text)) {}
    // Adopts a +1 string object.
    static Str adopt(StringObject* object) { return Str(object, 0); }
    // Borrows a static (immortal) object without counting.
    static Str fromStatic(StringObject* object) { return Str(object, 0); }

    // Checked text from outside: nullopt when the bytes are not valid UTF-8.
    static std::optional<Str> fromUtf8(std::string_view bytes);
    // Text from outside with every invalid sequence replaced by U+FFFD.
    static Str fromUtf8Lossy(std::string_view bytes);

    template <std::integral I>
        requires(!std::same_as<I, bool>)
    static Str of(I v) {
        return adopt(rt_int_to_text(static_cast<int64_t>(v)));
    }
    static Str of(double v) { return adopt(rt_float_to_text(v)); }
    static Str of(bool v) { return adopt(rt_bool_to_text(v)); }

    // Bytes.
    int64_t byteSize() const { return p_->length; }
    bool empty() const { return p_->length == 0; }
    std::string_view view() const { return {p_->bytes(), static_cast<size_t>(p_->length)}; }
    std::string str() const { return std::string(view()); }
    const char* data() const { return p_->bytes(); }

    // Characters.
    int64_t count() const { return rt_string_count(p_); }
    std::optional<Str> charAt(int64_t position) const {
        StringObject* c = rt_string_char_at(p_, position);
        if (!c) return std::nullopt;
        return adopt(c);
    }
    Str slice(int64_t start, int64_t end) const { return adopt(rt_string_slice(p_, start, end)); }
    bool hasPrefix(const Str& s) const { return rt_string_has_prefix(p_, s.p_); }
    bool hasSuffix(const Str& s) const { return rt_string_has_suffix(p_, s.p_); }
    bool contains(const Str& s) const { return rt_string_contains(p_, s.p_); }
    int64_t indexOf(const Str& s) const { return rt_string_index_of(p_, s.p_); }
    std::optional<int64_t> lastIndexOf(const Str& s) const {
        int64_t r = 0;
        if (!rt_string_last_index_of(p_, s.p_, &r)) return std::nullopt;
        return r;
    }
    List<Str> chars() const;
    List<Str> split(const Str& separator) const;
    List<Str> lines() const;
    List<Str> words() const;
    Str trimmed() const { return adopt(rt_string_trimmed(p_)); }
    Str trimmedStart() const { return adopt(rt_string_trimmed_start(p_)); }
    Str trimmedEnd() const { return adopt(rt_string_trimmed_end(p_)); }
    Str lowercased() const { return adopt(rt_string_lowercased(p_)); }
    Str uppercased() const { return adopt(rt_string_uppercased(p_)); }
    Str capitalized() const { return adopt(rt_string_capitalized(p_)); }
    Str paddedStart(int64_t width, const Str& pad) const { return adopt(rt_string_padded_start(p_, width, pad.p_)); }
    Str paddedEnd(int64_t width, const Str& pad) const { return adopt(rt_string_padded_end(p_, width, pad.p_)); }
    Str repeated(int64_t n) const { return adopt(rt_string_repeated(p_, n)); }
    Str replacing(const Str& search, const Str& replacement) const {
        return adopt(rt_string_replacing(p_, search.p_, replacement.p_));
    }
    Str reversed() const { return adopt(rt_string_reversed(p_)); }
    std::optional<int64_t> toInt() const {
        int64_t v = 0;
        if (!rt_string_to_int(p_, &v)) return std::nullopt;
        return v;
    }
    std::optional<double> toFloat() const {
        double v = 0;
        if (!rt_string_to_float(p_, &v)) return std::nullopt;
        return v;
    }

    Str& operator+=(const Str& s) {
        rt_string_append(p_.slot(), s.p_);
        return *this;
    }
    friend Str operator+(const Str& a, const Str& b) {
        const StringObject* parts[2] = {a.p_, b.p_};
        return adopt(rt_string_concat(parts, 2));
    }
    friend bool operator==(const Str& a, const Str& b) {
        return a.p_ == b.p_ || (a.p_->length == b.p_->length &&
                                std::memcmp(a.p_->bytes(), b.p_->bytes(), static_cast<size_t>(a.p_->length)) == 0);
    }
    friend std::strong_ordering operator<=>(const Str& a, const Str& b) {
        int64_t c = rt_string_compare(a.p_, b.p_);
        return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
    friend uint64_t hashValue(const Str& s) { return rt_string_hash(s.p_); }

    void share() { rt_share(&p_->header); }
    void makeImmortal() { rt_make_immortal(&p_->header); }
    StringObject* raw() const { return p_; }
    StringObject* release() { return p_.take(); }

private:
    Str(StringObject* object, int) : p_(object) {}
    detail::Ref<StringObject, &detail::emptyStr> p_;
};

// The separator's text between the strings' texts.
inline Str join(const List<Str>& parts, const Str& separator) {
    return Str::adopt(rt_list_join(parts.raw(), separator.raw()));
}

namespace detail {
template <std::integral I>
    requires(!std::same_as<I, bool>)
void interpPart(InterpolationPart& part, I v) {
    part = {1, static_cast<uint64_t>(static_cast<int64_t>(v))};
}
inline void interpPart(InterpolationPart& part, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    part = {2, bits};
}
inline void interpPart(InterpolationPart& part, const Str& s) { part = {0, reinterpret_cast<uint64_t>(s.raw())}; }
template <class T> const T& keepAlive(const T& v) { return v; }
inline Str keepAlive(const char* s) { return Str(s); }
inline Str keepAlive(std::string_view s) { return Str(s); }
inline Str keepAlive(bool b) { return Str::of(b); }
} // namespace detail

// Assembles a string from texts, integers and floats in one allocation ("x = 3, y = 2.0").
template <class... Parts> Str interp(const Parts&... parts) {
    auto call = [](const auto&... held) {
        InterpolationPart array[sizeof...(held) > 0 ? sizeof...(held) : 1];
        size_t i = 0;
        (detail::interpPart(array[i++], held), ...);
        return Str::adopt(rt_string_interpolate(array, static_cast<int64_t>(sizeof...(held))));
    };
    return call(detail::keepAlive(parts)...);
}

// Appends the UTF-8 form of a code point (the caller passes a scalar value, not a surrogate).
inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline namespace literals {
// An immortal string constant: "Layer"_s.
template <detail::FixedText S> Str operator""_s() {
    return Str::fromStatic(reinterpret_cast<StringObject*>(&detail::kLiteral<S>));
}
} // namespace literals

} // namespace rt
