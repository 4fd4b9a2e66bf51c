// The loaded stroke font record and its decoded glyphs, shared by the font reader, the text code
// and display building, which keeps the drawing's loaded fonts among its options.
//
// Types only: this header includes nothing but the value layer.
//
//     shx::ShxFontMap fonts;                       // font key -> font
//     fonts.set("romans"_s, *shx::parseShxFont(bytes, "romans"_s));
#pragma once

#include "rt/bytes.hpp"
#include "rt/rt.hpp"

#include <cstdint>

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

} // namespace zed::shx
