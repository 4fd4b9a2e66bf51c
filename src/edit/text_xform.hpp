// Single-line text under an affine map: height, rotation, width factor and oblique angle follow
// the map, and a mirroring map either shows the text mirrored or keeps it readable in the place
// where its mirrored box would stand.
//
//     core::TextData t = edit::applyTextMatrix(text, {2, 0, 0, 1, 0, 0});   // wider, same height
//     t = edit::transformText(drawing, entity, text, edit::Matrix{-1, 0, 0, 1, 0, 0}, false);
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"

namespace zed::edit {

// The text geometry mapped through m; unchanged when m flattens the text direction to nothing.
core::TextData applyTextMatrix(const core::TextData& text, const Matrix& m);
// As `applyTextMatrix`, but a mirroring m first reflects the text about its up or base line so that
// it runs left to right (or upwards); with `mirrorText` the backward or upside-down flag then shows
// it mirrored, without it the text stays readable with its box where the mirrored box would be.
// `carrier` is the entity that holds the text; its properties are used to measure the text box.
core::TextData transformText(const core::Drawing& drawing, const Entity& carrier, const core::TextData& text,
                             const Matrix& m, bool mirrorText);

} // namespace zed::edit
