// Font names and keys of stroke fonts, and finding the fonts a drawing names on disk.
//
//     shx::normalizeFontName("C:\\Fonts\\ROMANS.shx");   // "romans"
//     shx::normalizeFontName("arial");                   // "" (a TrueType family)
//     shx::ShxFontMap fonts = shx::loadFonts({"romans"_s}, docFolder, searchFolders, "simplex"_s);
#pragma once

#include "shx/parse.hpp"

namespace zed::shx {

// Lower-case TrueType family names that are never taken for stroke fonts.
const rt::List<rt::Str>& shxTtfFamilies();
// Keys of big fonts: a missing one gets no fallback font.
const rt::List<rt::Str>& shxBigFontNames();

// The path trimmed, cut after its last backslash and then after its last slash.
rt::Str baseName(const rt::Str& path);
// Whether a font name names a stroke font: a base name that ends in ".shx" (5 characters at least),
// or has no "." and is no TrueType family of the table above.
bool isShxFontName(const rt::Str& name);
// The font key: the base name, lower-cased, without ".shx"; empty for a name that is no stroke font.
rt::Str normalizeFontName(const rt::Str& name);

// The path of key + ".shx" in the first folder whose index (lower-cased file name -> name as
// listed) holds it; empty when none does.
rt::Str fontFilePath(const rt::Str& key, const rt::List<rt::Str>& folders,
                     const rt::List<rt::Map<rt::Str, rt::Str>>& indexes);

// The fonts for the names a drawing uses: from the document folder or the search folders, else a
// built-in substitute, else the default font standing in; keys in the order first asked for.
ShxFontMap loadFonts(const rt::List<rt::Str>& names, const rt::Str& documentFolder,
                     const rt::List<rt::Str>& searchFolders, const rt::Str& defaultFont);

} // namespace zed::shx
