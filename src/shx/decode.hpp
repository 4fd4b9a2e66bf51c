// The shape byte code of SHX fonts run into strokes: 16-direction vectors, pen up and down, scale
// changes, a position stack, subshape calls, arcs and displacements.
//
//     std::optional<shx::ShxGlyph> g = shx::decodeShape(font, 'A', false);
//     // g->points: x, y of every vertex in font units; g->advanceX: where the next letter begins
//
// The byte code comes from a file: every operand read is bounded by the code's length, subshape
// calls nest at most 8 levels (a shape that calls itself stops there), and arcs have a fixed
// number of chords, so no byte sequence reads outside the code or runs without bound.
#pragma once

#include "shx/parse.hpp"

namespace zed::shx {

// The x and y components of the 16 vector directions (points on the square of half-side 1).
const rt::List<double>& shxDirX();
const rt::List<double>& shxDirY();

// Nothing when the font has no shape of that number; otherwise its strokes and end pen position.
// In vertical mode the vertical-only commands run; otherwise they are skipped.
std::optional<ShxGlyph> decodeShape(const ShxFont& font, int64_t code, bool verticalMode);

} // namespace zed::shx
