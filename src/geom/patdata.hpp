// The built-in hatch pattern text as module constants: patterns in inches, patterns in millimetres,
// and the system's own extra patterns. The pattern tables (geom/hatch.hpp) are parsed from these.
//
//     for (const rt::Str& line : geom::gPatInch()) { ... }   // "*ANSI31,...", "45, 0, 0, 0, 0.125", ...
#pragma once

#include "rt/list.hpp"
#include "rt/module_const.hpp"
#include "rt/str.hpp"

namespace zed::geom {

rt::List<rt::Str> patInchLines();
rt::List<rt::Str> patMMLines();
rt::List<rt::Str> patExtraLines();

// 292 lines, 54 patterns, in inches.
inline constinit rt::ModuleConst<rt::List<rt::Str>> gPatInch{"geom.gPatInch", &patInchLines};
// 44 lines, 17 patterns, in millimetres.
inline constinit rt::ModuleConst<rt::List<rt::Str>> gPatMM{"geom.gPatMM", &patMMLines};
// 63 lines, 16 patterns, used as written in both tables.
inline constinit rt::ModuleConst<rt::List<rt::Str>> gPatExtra{"geom.gPatExtra", &patExtraLines};

} // namespace zed::geom
