// Small builders shared by the unit tests.
#pragma once

#include "units/dimensions.hpp"

#include <initializer_list>

namespace unitstest {

// A dimension vector from its leading exponents; the rest are 0.
inline units::DimensionVector dims(std::initializer_list<double> first) {
    units::DimensionVector v = units::zeroDimensions();
    int64_t i = 0;
    for (double e : first)
        v.set(i++, e);
    return v;
}

} // namespace unitstest
