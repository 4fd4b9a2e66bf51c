// The national double-byte code pages of big fonts (simplified and traditional Chinese, Japanese,
// Korean): which pages apply to a big font, and the lookup of a character in a page's table.
//
//     rt::List<rt::Str> pages = shx::codePagesFor(bigFont);          // {"gb2312"} for gbcbig
//     std::optional<int64_t> code = shx::codePageLookup("gb2312"_s, 0x4E2D);   // 0xD6D0
#pragma once

#include "shx/parse.hpp"

#include <optional>

namespace zed::shx {

// The tables: 8-digit records (code point, double-byte code), ascending by code point.
extern const char* const kCpGb2312;
extern const char* const kCpBig5;
extern const char* const kCpSjis;
extern const char* const kCpKsc;

const rt::Str& shxCpGb2312();
const rt::Str& shxCpBig5();
const rt::Str& shxCpSjis();
const rt::Str& shxCpKsc();

// The four hexadecimal digits at the offset.
int64_t hexWordAt(std::string_view table, int64_t offset);
// The code pages to try for a big font, in order.
rt::List<rt::Str> codePagesFor(const ShxFont& bigFont);
// The double-byte code of a character in a code page, or nothing.
std::optional<int64_t> codePageLookup(const rt::Str& page, int64_t code);

} // namespace zed::shx
