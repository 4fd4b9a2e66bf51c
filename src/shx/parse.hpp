// Stroke fonts read from SHX files: shapes fonts (one byte per character), big fonts (two-byte
// East Asian codes) and unifonts (16-bit codes). A font is a plain value once read: its metrics,
// the byte code of every shape and, for fonts of moderate size, every shape already decoded.
//
//     std::optional<shx::ShxFont> f = shx::parseShxFont(bytes, "RomanS.shx");   // name "romans"
//     if (f) { const shx::ShxGlyph* a = f->glyphs.find('A'); }
//
// The data comes from outside: every count, length and position is checked against the bytes that
// are there, and a damaged file gives no font (or the shapes read before the damage), never a crash.
#pragma once

#include "rt/bytes.hpp"
#include "rt/rt.hpp"

#include <cstdint>
#include <optional>

namespace zed::shx {

// The strokes of one character in font units, y up, the pen starting at (0, 0).
struct ShxGlyph {
    rt::List<double> points;   // x, y alternating: every vertex of every polyline
    rt::List<int64_t> breaks;  // vertex index where each polyline after the first begins
    double advanceX = 0.0;     // pen position when the shape ends: where the next one begins
    double advanceY = 0.0;
    bool operator==(const ShxGlyph&) const = default;
};

struct ShxFont {
    rt::Str name;       // the font key ("romans")
    int32_t kind = 0;   // 0 shapes font, 1 big font, 2 unifont
    double above = 1.0; // height above the baseline in font units
    double below = 0.0;
    bool vertical = false;
    rt::Map<int64_t, ShxGlyph> glyphs;  // decoded at load time (fonts of at most 2000 shapes)
    rt::Map<int64_t, rt::Bytes> shapes; // byte code by shape number, shape 0 excluded
    bool standIn = false;               // serves in place of the font that was asked for
    rt::Str source;                     // path of the file, empty when parsed from bytes
    bool operator==(const ShxFont&) const = default;
};

// The drawing's loaded stroke fonts, by font key.
using ShxFontMap = rt::Map<rt::Str, ShxFont>;

// The header text of every SHX file starts with these 11 bytes (the blank included).
inline constexpr char kShxSignature[] = "autocad-86 ";

std::optional<ShxFont> parseShxFont(const rt::Bytes& data, const rt::Str& name);
// Reads the whole file and parses it; `source` is the path. Nothing when unreadable or no font.
std::optional<ShxFont> readShxFont(const rt::Str& path, const rt::Str& name);

// Little-endian values; 0 when the value does not lie wholly inside the data.
int64_t readU16(const rt::Bytes& data, int64_t position);
int64_t readU32(const rt::Bytes& data, int64_t position);
// The byte code of a shape record: what follows the first NUL inside [start, start + length),
// the end clamped to the data; empty when there is no NUL inside.
rt::Bytes shapeBytes(const rt::Bytes& data, int64_t start, int64_t length);
void applyFontInfo(ShxFont& font, const rt::Bytes& info);
bool parseShapeTable(const rt::Bytes& data, int64_t position, ShxFont& font);

} // namespace zed::shx
