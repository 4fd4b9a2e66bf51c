// The defaults a new drawing's dimension and table styles start from: the 65 numeric dimension
// variables of a new dimension style and the default table style.
//
//     core::DimVars vars = core::defaultDimVars(true);   // 65 entries, DIMSCALE first
//     core::TableStyle style = core::tableStyleDefaults();
#pragma once

#include "core/table_types.hpp"

namespace zed::core {

// A new map of the 65 numeric dimension variables with the metric (ISO) or imperial defaults.
DimVars defaultDimVars(bool metric);

// Fills the fields of a new table style that its maker does not set: empty description, downward
// flow and no handle.
void tableStyleTailDefaults(TableStyle& style);

// The default table style: three cell styles (title, header, data) in text style "Standard".
TableStyle tableStyleDefaults();

} // namespace zed::core
