// Dimension vectors: the base symbols, building and comparing vectors, and describing one in words for
// the messages of the quantity parser ("a length", "a quantity in kg·m⁻¹·s⁻³").
#pragma once

#include "units/types.hpp"

namespace units {

namespace detail {
rt::List<rt::Str> makeBaseSymbols();
rt::List<int64_t> makeSymbolOrder();
} // namespace detail

// The number of base dimensions.
inline constexpr int64_t dimensionCount = 10;
// Position of the angle in a dimension vector.
inline constexpr int64_t anglePosition = 4;

// The coherent unit of each base position: "m", "kg", "s", "K", "rad", "A", "mol", "cd", "bit", "pixel".
inline constinit rt::ModuleConst<rt::List<rt::Str>> baseSymbols{"units.baseSymbols",
                                                                &detail::makeBaseSymbols};

// The order in which base symbols are spelled out: kg, m, s, A, K, mol, cd, rad, bit, pixel.
inline constinit rt::ModuleConst<rt::List<int64_t>> symbolOrder{"units.symbolOrder",
                                                                &detail::makeSymbolOrder};

// A new vector of ten zeros (a plain number).
DimensionVector zeroDimensions();
// The vector of a plain angle: exponent 1 at the angle position.
DimensionVector angleDimensions();
// True when every exponent is 0 (an empty list counts as zero too).
bool isZeroDimensions(const DimensionVector& dims);

// A vector from a comma-separated list: the first ten entries fill the positions in order; an entry
// that is not a number gives 0, entries past the tenth are ignored, missing ones stay 0.
DimensionVector parseExponents(const rt::Str& text);
// The vector with the given length, mass and time exponents and zeros elsewhere.
DimensionVector mechanicalDims(double length, double mass, double time);
// A copy of dims with one position replaced.
DimensionVector withExponent(DimensionVector dims, int64_t position, double value);

// "a plain number", "a length", "an area", "a unit weight", "a quantity in kg·m⁻¹·s⁻³".
rt::Str describeDimension(const DimensionVector& dims);

} // namespace units
