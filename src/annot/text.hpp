// In-line codes of single-line text and the font-family tables of annotation text.
//
// TEXT strings, attribute values and MTEXT runs carry "%%" control codes and "\U+XXXX" escapes.
// The expander turns them into characters and three whole-string decorations:
//
//     annot::ExpandedText t = annot::expandTextCodes("%%uDia %%c50");
//     // t.text == "Dia Ø50", t.underline == true
//     annot::fontFileKey("C:\\Fonts\\ArialBD.TTF");     // "arialbd"
//     annot::measureTextWidth("Hello", 2.5, "DejaVu Sans", false, false);   // drawing units
#pragma once

#include "rt/rt.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zed::annot {

struct ExpandedText {
    rt::Str text;
    bool underline = false;
    bool overline = false;
    bool strikethrough = false;
    bool operator==(const ExpandedText&) const = default;
};

// The family and face of a TrueType font file key.
struct TtfFace {
    rt::Str family;
    bool bold = false;
    bool italic = false;
    bool operator==(const TtfFace&) const = default;
};

ExpandedText expandTextCodes(const rt::Str& text);
// "c" Ø, "d" °, "p" ± (either case); the empty text for anything else.
rt::Str percentSymbol(const rt::Str& letter);
// Hexadecimal digits to a code point; nothing for the empty text, a non-digit or a value past U+10FFFF.
std::optional<int64_t> parseHexCode(const rt::Str& digits);
// The code point of the first character; 0 for the empty text.
int64_t firstCodePoint(const rt::Str& s);
// Lower-cased, trimmed, without folders and without the extension.
rt::Str fontFileKey(const rt::Str& fileName);
// The one-character text of a code point (UTF-8); empty for surrogates and values past U+10FFFF.
rt::Str charOfCode(int64_t code);

// What measuring a face gave at start-up; only the presence of its key is ever read.
struct FaceMeasure {
    double first = 0.0;
    double second = 0.0;
    bool operator==(const FaceMeasure&) const = default;
};

// Font file key -> family and face, 44 entries in a fixed order.
const rt::Map<rt::Str, TtfFace>& annotTtfNames();
// Lower-cased installed family name -> the name as installed.
const rt::Map<rt::Str, rt::Str>& annotFamilyIndex();
// Face key ("Arial|10") -> the measurement that loaded the face at start-up.
const rt::Map<rt::Str, FaceMeasure>& annotRatioTable();
// The installed "Arial", else "Helvetica", else the empty text (the system family).
rt::Str defaultFamily();

// Stand-ins for the application frame's text measuring (not yet built there): the width of the text
// set in a TrueType family and face at a size (0 for the empty text or a size not above 0), and the
// pair measured from a sample at size 100, which loads the face.
double measureTextWidth(const rt::Str& text, double size, const rt::Str& family, bool bold, bool italic);
FaceMeasure measureFace(const rt::Str& family, bool bold, bool italic);

// UTF-8 <-> code points, for the code readers of the text modules.
std::u32string toCodePoints(std::string_view utf8);
void appendUtf8(std::string& out, char32_t c);

} // namespace zed::annot
