// Default dimension variables, the text-valued dimension variable lookup and the default table style.
//
//     core::DimVars vars = annot::defaultDimVars(true);   // 65 entries, DIMSCALE first
//     rt::Str blk = annot::dimVarText(drawing, "ISO-25"_s, overrides, "DIMBLK"_s);
#pragma once

#include "core/types.hpp"

namespace zed::annot {

// A new map of the 65 numeric dimension variables with the metric (ISO) or imperial defaults.
core::DimVars defaultDimVars(bool metric);

// A dimension variable's text value: the entity's own override, else the named style's, else empty.
rt::Str dimVarText(const core::Drawing& drawing, const rt::Str& styleName,
                   const rt::Map<rt::Str, rt::Str>& overrides, const rt::Str& varName);

// Fills the fields of a new table style that its maker does not set: empty description, downward
// flow and no handle.
void tableStyleTailDefaults(core::TableStyle& style);

// The default table style: three cell styles (title, header, data) in text style "Standard".
core::TableStyle tableStyleDefaults();

} // namespace zed::annot
