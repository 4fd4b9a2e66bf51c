// Numbers as the short texts shown in property rows and messages.
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace units {

// value with at most `decimals` decimals (0 to 15; a negative count counts as 0) and no trailing zeros:
// "2.5", "12", "0.333333". Infinities and values that are not a number give the runtime's text of
// the real; a result that reads "-0" is "0".
rt::Str formatNumber(double value, int64_t decimals);

// value in fixed notation with the number of decimals clamped to 0..15; a result made only of "-",
// zeros and a point loses its "-".
rt::Str fixedText(double value, int64_t decimals);

} // namespace units
