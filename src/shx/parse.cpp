#include "shx/parse.hpp"

#include "rt/files.hpp"
#include "shx/decode.hpp"
#include "shx/names.hpp"

#include <string>

namespace zed::shx {

namespace {

// Fonts with more shapes than this decode their glyphs when text needs them, not at load.
constexpr int64_t kPredecodeLimit = 2000;

bool parseUnifont(const rt::Bytes& data, int64_t j, ShxFont& font) {
    const int64_t size = data.size();
    if (size < j + 7) return false;
    const int64_t infoLength = readU16(data, j + 5);
    if (size < j + 7 + infoLength) return false;
    applyFontInfo(font, shapeBytes(data, j + 7, infoLength));
    int64_t p = j + 7 + infoLength;
    while (size - p >= 4) {
        const int64_t code = readU16(data, p), n = readU16(data, p + 2);
        if (p + 4 + n > size) break;
        if (code != 0) font.shapes.set(code, shapeBytes(data, p + 4, n));
        p += 4 + n;
    }
    return true;
}

bool parseBigFont(const rt::Bytes& data, int64_t j, ShxFont& font) {
    const int64_t size = data.size();
    if (size < j + 7) return false;
    const int64_t countA = readU16(data, j + 1), countB = readU16(data, j + 3), ranges = readU16(data, j + 5);
    const int64_t index = j + 7 + 4 * ranges;
    if (size < index) return false;
    const int64_t endA = index + 8 * countA;
    bool soundA = endA <= size;
    for (int64_t k = 0; soundA && k < countA; ++k) {
        const int64_t at = index + 8 * k;
        const int64_t length = readU16(data, at + 2), position = readU32(data, at + 4);
        if (length == 0 && position == 0) continue;
        if (position < endA || position + length > size) soundA = false;
    }
    const int64_t count = soundA ? countA : countB;
    for (int64_t k = 0; k < count; ++k) {
        const int64_t at = index + 8 * k;
        if (at + 8 > size) break;
        const int64_t number = readU16(data, at), length = readU16(data, at + 2), position = readU32(data, at + 4);
        if (length == 0 || position + length > size || position < index) continue;
        rt::Bytes code = shapeBytes(data, position, length);
        if (number == 0) {
            applyFontInfo(font, code);
            font.below = 0.0;
        } else {
            font.shapes.set(number, std::move(code));
        }
    }
    return true;
}

} // namespace

int64_t readU16(const rt::Bytes& data, int64_t position) {
    if (position < 0 || position > data.size() - 2) return 0;
    const unsigned char* d = data.data() + position;
    return int64_t(d[0]) | (int64_t(d[1]) << 8);
}

int64_t readU32(const rt::Bytes& data, int64_t position) {
    if (position < 0 || position > data.size() - 4) return 0;
    const unsigned char* d = data.data() + position;
    return int64_t(d[0]) | (int64_t(d[1]) << 8) | (int64_t(d[2]) << 16) | (int64_t(d[3]) << 24);
}

rt::Bytes shapeBytes(const rt::Bytes& data, int64_t start, int64_t length) {
    if (start < 0 || length <= 0 || start >= data.size()) return {};
    const int64_t end = length > data.size() - start ? data.size() : start + length;
    const unsigned char* d = data.data();
    for (int64_t i = start; i < end; ++i)
        if (d[i] == 0) return data.slice(i + 1, end);
    return {};
}

void applyFontInfo(ShxFont& font, const rt::Bytes& info) {
    const unsigned char* d = info.data();
    if (info.size() >= 1 && d[0] != 0) font.above = d[0];
    if (info.size() >= 2) font.below = d[1];
    if (info.size() >= 3) font.vertical = d[2] == 2;
}

bool parseShapeTable(const rt::Bytes& data, int64_t a, ShxFont& font) {
    const int64_t size = data.size();
    if (size < a + 6) return false;
    const int64_t count = readU16(data, a + 4);
    int64_t e = a + 6 + 4 * count;
    if (size < e) return false;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t number = readU16(data, a + 6 + 4 * i), n = readU16(data, a + 6 + 4 * i + 2);
        if (e + n > size) break;
        rt::Bytes code = shapeBytes(data, e, n);
        if (number == 0)
            applyFontInfo(font, code);
        else
            font.shapes.set(number, std::move(code));
        e += n;
    }
    return true;
}

std::optional<ShxFont> parseShxFont(const rt::Bytes& data, const rt::Str& name) {
    const int64_t size = data.size();
    if (size < 24) return std::nullopt;
    const unsigned char* d = data.data();
    int64_t j = -1;
    for (int64_t i = 0; i < size && i < 48; ++i)
        if (d[i] == 0x1A) {
            j = i;
            break;
        }
    if (j < 0) return std::nullopt;
    std::string header;
    for (int64_t i = 0; i < j && d[i] != 0; ++i) {
        unsigned char c = d[i];
        header.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
    }
    if (header.rfind(kShxSignature, 0) != 0) return std::nullopt;

    ShxFont font;
    font.name = normalizeFontName(name);
    if (font.name.empty()) font.name = name.lowercased();
    bool ok = false;
    if (header.find("unifont") != std::string::npos) {
        font.kind = 2;
        ok = parseUnifont(data, j, font);
    } else if (header.find("bigfont") != std::string::npos) {
        font.kind = 1;
        ok = parseBigFont(data, j, font);
    } else if (header.find("shapes") != std::string::npos) {
        font.kind = 0;
        ok = parseShapeTable(data, j + 1, font);
    }
    if (!ok) return std::nullopt;
    if (font.shapes.size() <= kPredecodeLimit) {
        for (auto [code, bytes] : font.shapes)
            if (std::optional<ShxGlyph> g = decodeShape(font, code, false)) font.glyphs.set(code, *g);
    }
    return font;
}

std::optional<ShxFont> readShxFont(const rt::Str& path, const rt::Str& name) {
    // A font file is small; anything above this is no font worth reading whole.
    constexpr int64_t kMaxFontBytes = int64_t(64) << 20;
    rt::StringObject* raw = rt_file_read_bytes_limited(path.raw(), 0, INT64_MAX, kMaxFontBytes);
    if (!raw) return std::nullopt;
    rt::Bytes data = rt::Bytes::adopt(raw);
    std::optional<ShxFont> font = parseShxFont(data, name);
    if (font) font->source = path;
    return font;
}

} // namespace zed::shx
