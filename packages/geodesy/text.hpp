// Angle text: decimal degrees, or degrees, minutes and seconds with their signs (d ° º, ' ′ ’ m,
// " ″ ” s), blanks or colons between the numbers, a hemisphere letter at either end and a sign.
//
//     geodesy::parseAngle("2d20'14.025\"E")   // 2.337229166666667
//     geodesy::parseAngle("33 52 S")          // -33.86666666666667
//     geodesy::parseAngle("12 60")            // the message "minutes and seconds must be below 60 in ..."
#pragma once

#include "rt/error.hpp"
#include "rt/map.hpp"
#include "rt/str.hpp"

namespace geodesy {

rt::Result<double> parseAngle(const rt::Str& text);

// One angle term of a PROJ key map: the fallback when the key is absent, a plain number as degrees,
// otherwise parseAngle of the value.
rt::Result<double> angleParam(const rt::Map<rt::Str, rt::Str>& terms, const rt::Str& key, double fallback);

} // namespace geodesy
