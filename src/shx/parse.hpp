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

#include "shx/font_types.hpp"

#include <cstdint>
#include <optional>

namespace zed::shx {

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
