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

std::optional<double> parseReal(std::string_view text) {
    std::string_view s = trim(text);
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

rt::Result<TagsRead> readBinary(std::string_view bytes) {
    TagsRead out;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), at = 22;
    if (n < 23) return out;
    bool wide = n > 24 && p[22] == 0 && p[23] == 0;
    auto cut = [] { return rt::Result<TagsRead>::fail("this binary DXF file is cut short"); };
    auto tooLong = [] { return rt::Result<TagsRead>::fail("this DXF file holds a value longer than 16 MB"); };
    if (n > DxfTags::kMaxOffset) return rt::Result<TagsRead>::fail("this DXF file is too large to open");
    out.tags.source = bytes;
    out.tags.codes.reserve(n / 12);
    out.tags.spans.reserve(n / 12);
    char num[32];
    while (at < n) {
        int64_t code;
        if (wide) {
            if (n - at < 2) return cut();
            code = readLe<int16_t>(p + at);
            at += 2;
        } else {
            code = p[at++];
            if (code == 255) {
                if (n - at < 2) return cut();
                code = readLe<int16_t>(p + at);
                at += 2;
            }
        }
        std::string_view value;
        std::string scratch;
        switch (binKind(code)) {
        case BinKind::Real: {
            if (n - at < 8) return cut();
            auto r = std::to_chars(num, num + sizeof num, readLe<double>(p + at));
            value = std::string_view(num, static_cast<size_t>(r.ptr - num));
            at += 8;
            break;
        }
        case BinKind::Int16:
        case BinKind::Int32:
        case BinKind::Int64:
        case BinKind::Byte: {
            BinKind k = binKind(code);
            size_t w = k == BinKind::Int16 ? 2 : k == BinKind::Int32 ? 4 : k == BinKind::Int64 ? 8 : 1;
            if (n - at < w) return cut();
            int64_t v = w == 2 ? readLe<int16_t>(p + at) : w == 4 ? readLe<int32_t>(p + at)
                        : w == 8 ? readLe<int64_t>(p + at) : p[at];
            auto r = std::to_chars(num, num + sizeof num, v);
            value = std::string_view(num, static_cast<size_t>(r.ptr - num));
            at += w;
            break;
        }
        case BinKind::Chunk: {
            if (n - at < 1) return cut();
            size_t len = p[at++];
            if (n - at < len) return cut();
            static const char* hex = "0123456789ABCDEF";
            scratch.reserve(len * 2);
            for (size_t k = 0; k < len; ++k) {
                scratch.push_back(hex[p[at + k] >> 4]);
                scratch.push_back(hex[p[at + k] & 15]);
            }
            at += len;
            value = scratch;
            break;
        }
        case BinKind::Text: {
            const void* z = std::memchr(p + at, 0, n - at);
            if (!z) return cut();
            size_t len = static_cast<size_t>(static_cast<const unsigned char*>(z) - (p + at));
            if (len > DxfTags::kMaxValueBytes) return tooLong();
            value = bytes.substr(at, len);
            at += len + 1;
            if (validUtf8(value)) {
                pushSourceTag(out.tags, code, static_cast<uint64_t>(value.data() - bytes.data()), len);
                if (code == 0 && value == "EOF") return out;
                continue;
            }
            scratch = decodeWindows1252(value);
            value = scratch;
            if (value.size() > DxfTags::kMaxValueBytes) return tooLong();
            break;
        }
        }
        pushTag(out.tags, code, value);
        if (code == 0 && value == "EOF") break;
    }
    return out;
}

} // namespace

// ---- ASCII and the entry point ------------------------------------------------------------------

rt::Result<TagsRead> readTags(std::string_view bytes) {
    if (isBinaryDxf(bytes)) return readBinary(bytes);
    TagsRead out;
    // A byte-order mark is not part of the first code line.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Each value line is decoded on its own: a file that is UTF-8 throughout but for one stray byte
    // keeps its UTF-8 text, and only the damaged line is read as windows-1252.
    bool anyWindows1252 = false;
    size_t pos = 0, n = bytes.size();
    int64_t line = 0; // index of the next line
    if (n > DxfTags::kMaxOffset) return rt::Result<TagsRead>::fail("this DXF file is too large to open");
    out.tags.source = bytes;
    // One group per two lines: counting them first keeps the lists at their final size.
    size_t lines = 1;
    for (size_t at = 0; at < n;) {
        const void* nl = std::memchr(bytes.data() + at, '\n', n - at);
        if (!nl) break;
        ++lines;
        at = static_cast<size_t>(static_cast<const char*>(nl) - bytes.data()) + 1;
    }
    out.tags.codes.reserve(lines / 2 + 1);
    out.tags.spans.reserve(lines / 2 + 1);
    std::string scratch;
    std::optional<int64_t> damagedAt;
    auto nextLine = [&](std::string_view& l) {
        if (pos > n || (pos == n)) return false;
        const void* nl = std::memchr(bytes.data() + pos, '\n', n - pos);
        size_t e = nl ? static_cast<size_t>(static_cast<const char*>(nl) - bytes.data()) : n;
        l = bytes.substr(pos, e - pos);
        pos = nl ? e + 1 : n + 1;
        ++line;
        return true;
    };
    while (true) {
        std::string_view codeLine, valueLine;
        size_t savePos = pos;
        int64_t saveLine = line;
        if (!nextLine(codeLine)) break;
        if (!nextLine(valueLine)) {
            pos = savePos, line = saveLine;
            break;
        }
        std::optional<int64_t> code = strictInt(trim(codeLine));
        if (!code) {
            int64_t lineNo = saveLine + 1;
            if (out.tags.size() == 0)
                return rt::Result<TagsRead>::fail(rt::Str("this isn't a DXF file (line " + std::to_string(lineNo) +
                                                          " isn't a group code)"));
            damagedAt = lineNo;
            break;
        }
        if (!valueLine.empty() && valueLine.back() == '\r') valueLine.remove_suffix(1);
        bool ascii = true;
        for (char c : valueLine)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        if (valueLine.size() > DxfTags::kMaxValueBytes)
            return rt::Result<TagsRead>::fail(rt::Str("this DXF file is damaged: line " + std::to_string(saveLine + 2) +
                                                      " is longer than 16 MB"));
        if (!ascii && !validUtf8(valueLine)) {
            anyWindows1252 = true;
            scratch = decodeWindows1252(valueLine);
            if (scratch.size() > DxfTags::kMaxValueBytes)
                return rt::Result<TagsRead>::fail(rt::Str("this DXF file is damaged: line " +
                                                          std::to_string(saveLine + 2) + " is longer than 16 MB"));
            pushTag(out.tags, *code, scratch);
        } else {
            pushSourceTag(out.tags, *code, static_cast<uint64_t>(valueLine.data() - bytes.data()), valueLine.size());
        }
        if (*code == 0 && valueLine == "EOF") break;
    }
    if (anyWindows1252) {
        int64_t limit = std::min<int64_t>(40, out.tags.size());
        for (int64_t i = 0; i < limit && i + 1 < out.tags.size(); ++i) {
            if (out.tags.value(i) != "$DWGCODEPAGE") continue;
            std::string page(trim(out.tags.value(i + 1)));
            for (char& c : page)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (!page.empty() && page != "ANSI_1252" && page != "ISO8859-1" && page != "ANSI_28591")
                out.notes.push(rt::Str("Text in code page " + page + " was read as windows-1252"));
        }
    }
    if (damagedAt)
        out.notes.push(rt::Str("The file is damaged from line " + std::to_string(*damagedAt) + ": the rest was skipped"));
    return out;
}

} // namespace zed::dxf
