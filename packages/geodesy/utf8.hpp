// UTF-8 text as code points, for the readers of angle text and WKT that step through characters.
//
//     std::u32string chars = geodesy::detail::decodeUtf8("45°30'N");
#pragma once

#include <string>
#include <string_view>

namespace geodesy::detail {

// A truncated sequence at the end gives what its bytes hold; the readers then refuse the character.
inline std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

} // namespace geodesy::detail
