// The unit tables: the names of the ten base dimensions, and the unit, prefix and named-dimension rows
// in their "|"-separated text form. The registry parses them once; the row order is part of the
// contract (a unit's index is its row position, and the first matching prefix wins).
#pragma once

#include "rt/rt.hpp"

namespace units {

namespace detail {
rt::List<rt::Str> makeBaseNames();
rt::List<rt::Str> makeUnitRows();
rt::List<rt::Str> makePrefixRows();
rt::List<rt::Str> makeDimensionRows();
} // namespace detail

// "length", "mass", ... "printing_unit", in base order.
inline constinit rt::ModuleConst<rt::List<rt::Str>> baseNames{"units.baseNames", &detail::makeBaseNames};

// 440 rows "name|symbol|aliases|factor|exponents|offset|logBase|logFactor".
inline constinit rt::ModuleConst<rt::List<rt::Str>> unitRows{"units.unitRows", &detail::makeUnitRows};

// 72 rows "prefix|factor", in the order prefixes are tried.
inline constinit rt::ModuleConst<rt::List<rt::Str>> prefixRows{"units.prefixRows", &detail::makePrefixRows};

// 69 rows "name|exponents".
inline constinit rt::ModuleConst<rt::List<rt::Str>> dimensionRows{"units.dimensionRows",
                                                                  &detail::makeDimensionRows};

} // namespace units
