// The text-valued dimension variable lookup: an entity's own override, else its dimension style's.
//
//     rt::Str blk = annot::dimVarText(drawing, "ISO-25"_s, overrides, "DIMBLK"_s);
#pragma once

#include "core/drawing_types.hpp"

namespace zed::annot {

// A dimension variable's text value: the entity's own override, else the named style's, else empty.
rt::Str dimVarText(const core::Drawing& drawing, const rt::Str& styleName,
                   const rt::Map<rt::Str, rt::Str>& overrides, const rt::Str& varName);

} // namespace zed::annot
