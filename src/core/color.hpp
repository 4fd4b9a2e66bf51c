// The colour index palette and the conversions between colour indexes and 24-bit colours.
//
//     int64_t rgb = core::aciToRgb(1);        // 0xFF0000; -1 for 7 (the foreground colour)
//     int64_t aci = core::nearestAci(0x7F7F7F); // 8
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace zed::core {

// The 256 palette values 0xRRGGBB, indexed by colour index.
const rt::List<int64_t>& aciTable();

// The palette value of 1..255 except 7; -1 (draw in the foreground colour) for 7, 0 and anything else.
int64_t aciToRgb(int64_t index);

// The index 1..255 whose colour is nearest to rgb; ties go to the lowest index.
int64_t nearestAci(int64_t rgb);

} // namespace zed::core
