#include "dxf/tags.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace zed::dxf {

namespace {

constexpr std::string_view kSentinel = "\x41\x75\x74\x6f\x43\x41\x44" " Binary DXF";

// windows-1252 for 0x80..0x9F; the five unassigned bytes keep their own value.
constexpr uint16_t kCp1252High[32] = {8364, 129,  8218, 402,  8222, 8230, 8224, 8225, 710,  8240, 352,
                                      8249, 338,  141,  381,  143,  144,  8216, 8217, 8220, 8221, 8226,
                                      8211, 8212, 732,  8482, 353,  8250, 339,  157,  382,  376};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A whole decimal integer with optional sign and no overflow.
std::optional<int64_t> strictInt(std::string_view s) {
    if (s.empty()) return std::nullopt;
    size_t i = 0;
    if (s[0] == '+') i = 1;
    if (i == s.size()) return std::nullopt;
    int64_t v = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    if (s[0] == '+' && s.size() > 1 && s[1] == '-') return std::nullopt;
    return v;
}

} // namespace

namespace {

int32_t narrowCode(int64_t code) {
    return (code < std::numeric_limits<int32_t>::min() || code > std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::min()
               : static_cast<int32_t>(code);
}

} // namespace

// Callers keep lengths within kMaxValueBytes and offsets within kMaxOffset (readTags refuses larger).
void pushTag(DxfTags& tags, int64_t code, std::string_view text) {
    uint64_t offset = tags.extra.size();
    tags.extra.append(text);
    tags.codes.push_back(narrowCode(code));
    tags.spans.push_back(offset << 25 | std::min<uint64_t>(text.size(), DxfTags::kMaxValueBytes) << 1 | 1);
}

void pushSourceTag(DxfTags& tags, int64_t code, uint64_t offset, uint64_t length) {
    tags.codes.push_back(narrowCode(code));
    tags.spans.push_back(offset << 25 | std::min<uint64_t>(length, DxfTags::kMaxValueBytes) << 1);
}

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string decodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char b : bytes) {
        if (b < 0x80) out.push_back(static_cast<char>(b));
        else if (b < 0xA0) appendUtf8(out, kCp1252High[b - 0x80]);
        else appendUtf8(out, b);
    }
    return out;
}

bool validUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        if (i + static_cast<size_t>(len) > n) return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

rt::Str charFromCode(int64_t cp) {
    if (cp <= 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    std::string s;
    appendUtf8(s, static_cast<uint32_t>(cp));
    return rt::Str(s);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

rt::Str decodeEscapes(std::string_view s) {
    if (s.find("\\U+") == std::string_view::npos && s.find("\\u+") == std::string_view::npos) return rt::Str(s);
    auto unitAt = [&](size_t i) -> int {
        if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+') return -1;
        int v = 0;
        for (size_t k = 3; k < 7; ++k) {
            int d = hexDigit(s[i + k]);
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    };
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        int u = unitAt(i);
        if (u < 0) {
            out.push_back(s[i++]);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            int lo = unitAt(i + 7);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                appendUtf8(out, 0x10000u + static_cast<uint32_t>(u - 0xD800) * 1024u + static_cast<uint32_t>(lo - 0xDC00));
                i += 14;
                continue;
            }
        }
        if (u == 0 || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
        appendUtf8(out, static_cast<uint32_t>(u));
        i += 7;
    }
    return rt::Str(out);
}

namespace {

// Plain decimals ("-123.456789") whose digits make an integer of at most 2^53: that integer divided
// by an exact power of ten is the correctly rounded value, without the general parser.
std::optional<double> fastDecimal(std::string_view s) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* end = p + s.size();
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
    uint64_t m = 0;
    int digits = 0, fraction = 0;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) m = m * 10 + static_cast<uint64_t>(*p++ - '0'), ++digits;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && static_cast<unsigned>(*p - '0') < 10)
            m = m * 10 + static_cast<uint64_t>(*p++ - '0'), ++digits, ++fraction;
    }
    if (p != end || digits == 0 || digits > 18 || fraction > 22 || m > (uint64_t(1) << 53)) return std::nullopt;
    double v = static_cast<double>(m) / kPow10[fraction];
    return neg ? -v : v;
}

} // namespace

std::optional<double> parseReal(std::string_view text) {
    std::string_view s = trim(text);
    if (auto v = fastDecimal(s)) return v;
    if (s.empty()) return std::nullopt;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        s.remove_prefix(1);
        if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    }
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow reads as the infinity or zero the text stands for.
        bool bigExp = false;
        for (char c : s)
            if (c == 'e' || c == 'E') bigExp = true;
        v = bigExp && s.find("e-") == std::string_view::npos && s.find("E-") == std::string_view::npos
                ? std::numeric_limits<double>::infinity()
                : 0.0;
    } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return neg ? -v : v;
}

int64_t parseInt(std::string_view text) {
    std::string_view s = trim(text);
    if (auto v = strictInt(s)) return *v;
    std::optional<double> d = parseReal(s);
    if (!d || std::isnan(*d)) return 0;
    double t = std::trunc(*d);
    if (t >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}

core::Handle parseHandle(std::string_view text) {
    std::string_view s = trim(text);
    uint64_t v = 0;
    for (char c : s) {
        int d = hexDigit(c);
        if (d < 0) return 0;
        v = ((v & 0x07FFFFFFFFFFFFFFull) << 4) | static_cast<uint64_t>(d);
    }
    return static_cast<core::Handle>(v);
}

int64_t versionNumber(std::string_view text) {
    if (text.size() != 6 || text[0] != 'A' || text[1] != 'C') return 0;
    int64_t v = 0;
    for (size_t i = 2; i < 6; ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        v = v * 10 + (text[i] - '0');
    }
    return v - 1000;
}

double findReal(const DxfTags& t, int64_t start, int64_t end, int code, double fallback) {
    for (int64_t i = start; i < end; ++i)
        if (t.code(i) == code) return parseReal(t.value(i)).value_or(fallback);
    return fallback;
}

rt::Str findText(const DxfTags& t, int64_t start, int64_t end, int code, const rt::Str& fallback) {
    for (int64_t i = start; i < end; ++i)
        if (t.code(i) == code) return decodeEscapes(t.value(i));
    return fallback;
}

int64_t findInt(const DxfTags& t, int64_t start, int64_t end, int code, int64_t fallback) {
    for (int64_t i = start; i < end; ++i)
        if (t.code(i) == code) return parseInt(t.value(i));
    return fallback;
}

core::Handle findHandle(const DxfTags& t, int64_t start, int64_t end, int code) {
    for (int64_t i = start; i < end; ++i)
        if (t.code(i) == code) return parseHandle(t.value(i));
    return 0;
}

int64_t recordEnd(const DxfTags& t, int64_t index) {
    int64_t i = index + 1;
    while (i < t.size() && t.code(i) != 0) ++i;
    return i < t.size() ? i : t.size();
}

int64_t xdataStart(const DxfTags& t, int64_t start, int64_t end) {
    for (int64_t i = start; i < end; ++i)
        if (t.code(i) == 1001) return i;
    return end;
}

// ---- Telling a DXF file -------------------------------------------------------------------------

std::string_view binaryDxfSentinel() { return kSentinel; }

bool isBinaryDxf(std::string_view bytes) { return bytes.size() > 21 && bytes.substr(0, 18) == kSentinel; }

bool isDxf(std::string_view bytes) {
    if (isBinaryDxf(bytes)) return true;
    std::string_view head = bytes.substr(0, 2048);
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
    size_t zero = head.find('\0');
    if (zero != std::string_view::npos) head = head.substr(0, zero);
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos <= head.size()) {
        size_t nl = head.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back(head.substr(pos));
            break;
        }
        lines.push_back(head.substr(pos, nl - pos));
        pos = nl + 1;
    }
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (trim(lines[i]) == "999") continue;
        return trim(lines[i]) == "0" && trim(lines[i + 1]) == "SECTION";
    }
    return false;
}

// ---- Binary files -------------------------------------------------------------------------------

namespace {

enum class BinKind { Real, Int16, Int32, Int64, Byte, Chunk, Text };

BinKind binKind(int64_t c) {
    auto in = [c](int64_t a, int64_t b) { return c >= a && c <= b; };
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return BinKind::Real;
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
        return BinKind::Int16;
    if (in(90, 99) || in(420, 429) || in(440, 459) || c == 1071) return BinKind::Int32;
    if (in(160, 169)) return BinKind::Int64;
    if (in(290, 299)) return BinKind::Byte;
    if (in(310, 319) || c == 1004) return BinKind::Chunk;
    return BinKind::Text;
}

template <class T> T readLe(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T)); // the build targets little-endian machines only
    return v;
}

} // namespace

TagStream::TagStream(std::string_view bytes) : bytes_(bytes) {
    if (isBinaryDxf(bytes)) {
        binary_ = true;
        pos_ = 22;
        wide_ = bytes.size() > 24 && bytes[22] == 0 && bytes[23] == 0;
        if (bytes.size() < 23) done_ = true;
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        // A byte-order mark is not part of the first code line.
        pos_ = 3;
    }
    if (bytes.size() > DxfTags::kMaxOffset) fail("this DXF file is too large to open");
}

void TagStream::fail(std::string message) {
    error_ = std::move(message);
    done_ = true;
}

void TagStream::seen(int32_t code, std::string_view value) {
    // The code page a header names is only reported, when text had to be read as windows-1252.
    if (groups_ < 40) {
        if (afterCodePageName_) codePage_ = std::string(trim(value));
        afterCodePageName_ = code == 9 && value == "$DWGCODEPAGE";
    }
    ++groups_;
    if (code == 0 && value == "EOF") done_ = true;
}

bool TagStream::next(DxfTags& tags) {
    if (done_) return false;
    return binary_ ? nextBinary(tags) : nextAscii(tags);
}

bool TagStream::nextBinary(DxfTags& tags) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
    size_t n = bytes_.size();
    if (pos_ >= n) {
        done_ = true;
        return false;
    }
    auto cut = [&] {
        fail("this binary DXF file is cut short");
        return false;
    };
    int64_t code;
    if (wide_) {
        if (n - pos_ < 2) return cut();
        code = readLe<int16_t>(p + pos_);
        pos_ += 2;
    } else {
        code = p[pos_++];
        if (code == 255) {
            if (n - pos_ < 2) return cut();
            code = readLe<int16_t>(p + pos_);
            pos_ += 2;
        }
    }
    char num[32];
    std::string_view value;
    switch (binKind(code)) {
    case BinKind::Real: {
        if (n - pos_ < 8) return cut();
        auto r = std::to_chars(num, num + sizeof num, readLe<double>(p + pos_));
        value = std::string_view(num, static_cast<size_t>(r.ptr - num));
        pos_ += 8;
        break;
    }
    case BinKind::Int16:
    case BinKind::Int32:
    case BinKind::Int64:
    case BinKind::Byte: {
        BinKind k = binKind(code);
        size_t w = k == BinKind::Int16 ? 2 : k == BinKind::Int32 ? 4 : k == BinKind::Int64 ? 8 : 1;
        if (n - pos_ < w) return cut();
        int64_t v = w == 2 ? readLe<int16_t>(p + pos_) : w == 4 ? readLe<int32_t>(p + pos_)
                    : w == 8 ? readLe<int64_t>(p + pos_) : p[pos_];
        auto r = std::to_chars(num, num + sizeof num, v);
        value = std::string_view(num, static_cast<size_t>(r.ptr - num));
        pos_ += w;
        break;
    }
    case BinKind::Chunk: {
        if (n - pos_ < 1) return cut();
        size_t len = p[pos_++];
        if (n - pos_ < len) return cut();
        static const char* hex = "0123456789ABCDEF";
        scratch_.clear();
        for (size_t k = 0; k < len; ++k) {
            scratch_.push_back(hex[p[pos_ + k] >> 4]);
            scratch_.push_back(hex[p[pos_ + k] & 15]);
        }
        pos_ += len;
        value = scratch_;
        break;
    }
    case BinKind::Text: {
        const void* z = std::memchr(p + pos_, 0, n - pos_);
        if (!z) return cut();
        size_t len = static_cast<size_t>(static_cast<const unsigned char*>(z) - (p + pos_));
        if (len > DxfTags::kMaxValueBytes) {
            fail("this DXF file holds a value longer than 16 MB");
            return false;
        }
        value = bytes_.substr(pos_, len);
        pos_ += len + 1;
        if (validUtf8(value)) {
            pushSourceTag(tags, code, static_cast<uint64_t>(value.data() - bytes_.data()), len);
            seen(tags.code(tags.size() - 1), value);
            return true;
        }
        windows1252_ = true;
        scratch_ = decodeWindows1252(value);
        value = scratch_;
        if (value.size() > DxfTags::kMaxValueBytes) {
            fail("this DXF file holds a value longer than 16 MB");
            return false;
        }
        break;
    }
    }
    pushTag(tags, code, value);
    seen(tags.code(tags.size() - 1), value);
    return true;
}

bool TagStream::nextAscii(DxfTags& tags) {
    size_t n = bytes_.size();
    auto nextLine = [&](std::string_view& l) {
        if (pos_ >= n) return false;
        const void* nl = std::memchr(bytes_.data() + pos_, '\n', n - pos_);
        size_t e = nl ? static_cast<size_t>(static_cast<const char*>(nl) - bytes_.data()) : n;
        l = bytes_.substr(pos_, e - pos_);
        pos_ = nl ? e + 1 : n;
        ++line_;
        return true;
    };
    std::string_view codeLine, valueLine;
    int64_t codeLineNo = line_ + 1;
    if (!nextLine(codeLine) || !nextLine(valueLine)) {
        done_ = true;
        return false;
    }
    // Most code lines are a few digits: read them without the general parser.
    int64_t code = 0;
    bool ok = !codeLine.empty() && codeLine.size() <= 7;
    if (ok) {
        size_t b = 0, e = codeLine.size();
        while (b < e && codeLine[b] == ' ') ++b;
        if (e > b && codeLine[e - 1] == '\r') --e;
        ok = b < e;
        for (size_t k = b; k < e && ok; ++k) {
            char c = codeLine[k];
            ok = c >= '0' && c <= '9';
            code = code * 10 + (c - '0');
        }
    }
    if (!ok) {
        std::optional<int64_t> parsed = strictInt(trim(codeLine));
        if (!parsed) {
            if (groups_ == 0)
                fail("this isn't a DXF file (line " + std::to_string(codeLineNo) + " isn't a group code)");
            else
                damagedAt_ = codeLineNo, done_ = true;
            return false;
        }
        code = *parsed;
    }
    if (!valueLine.empty() && valueLine.back() == '\r') valueLine.remove_suffix(1);
    if (valueLine.size() > DxfTags::kMaxValueBytes) {
        fail("this DXF file is damaged: line " + std::to_string(codeLineNo + 1) + " is longer than 16 MB");
        return false;
    }
    // Eight bytes at a time: any byte with its top bit set makes the line other than ASCII.
    bool ascii = true;
    {
        const char* d = valueLine.data();
        size_t len = valueLine.size(), k = 0;
        uint64_t bits = 0;
        for (; k + 8 <= len; k += 8) {
            uint64_t w;
            std::memcpy(&w, d + k, 8);
            bits |= w;
        }
        for (; k < len; ++k) bits |= static_cast<unsigned char>(d[k]);
        ascii = (bits & 0x8080808080808080ull) == 0;
    }
    // Each value line is decoded on its own: a file that is UTF-8 throughout but for one stray byte
    // keeps its UTF-8 text, and only the damaged line is read as windows-1252.
    if (!ascii && !validUtf8(valueLine)) {
        windows1252_ = true;
        scratch_ = decodeWindows1252(valueLine);
        if (scratch_.size() > DxfTags::kMaxValueBytes) {
            fail("this DXF file is damaged: line " + std::to_string(codeLineNo + 1) + " is longer than 16 MB");
            return false;
        }
        pushTag(tags, code, scratch_);
    } else {
        pushSourceTag(tags, code, static_cast<uint64_t>(valueLine.data() - bytes_.data()), valueLine.size());
    }
    seen(tags.code(tags.size() - 1), valueLine);
    return true;
}

rt::List<rt::Str> TagStream::notes() const {
    rt::List<rt::Str> out;
    if (windows1252_ && !codePage_.empty()) {
        std::string page = codePage_;
        for (char& c : page)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (page != "ANSI_1252" && page != "ISO8859-1" && page != "ANSI_28591")
            out.push(rt::Str("Text in code page " + page + " was read as windows-1252"));
    }
    if (damagedAt_ > 0)
        out.push(rt::Str("The file is damaged from line " + std::to_string(damagedAt_) + ": the rest was skipped"));
    return out;
}

// ---- All groups at once -------------------------------------------------------------------------

rt::Result<TagsRead> readTags(std::string_view bytes) {
    TagsRead out;
    TagStream stream(bytes);
    out.tags.source = bytes;
    while (stream.next(out.tags)) {
    }
    if (stream.error()) return rt::Result<TagsRead>::fail(rt::Str(*stream.error()));
    out.notes = stream.notes();
    return out;
}

} // namespace zed::dxf
