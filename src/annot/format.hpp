// Numbers as drafting writes them: lengths in five unit forms, angles in five, with precision, zero
// suppression, separators and stacked fractions; and the text a dimension shows for its measurement.
//
//     annot::lengthText(30.5, 4, 1, 0, "."_s, 2);       // 2'-6 1/2" (architectural)
//     annot::angleText(pi / 4, 0, 2, 2, "."_s);          // 45°
//     annot::measurementText(drawing, dim);               // "R12.50", "50.00{\H1x;\S+0.10^-0.05;}"
#pragma once

#include "annot/dimvars.hpp"

#include <array>

namespace zed::annot {

// A number with a fixed count of decimals (0..15), halves away from zero; "-0.00" loses its sign.
rt::Str decimalText(double value, int64_t decimals);
// Leading and trailing zeros of a decimal text left out; "", "-", "." and "-0" become "0".
rt::Str suppressZeros(const rt::Str& text, bool leading, bool trailing);
// |value| as whole units and a reduced fraction of denominator 2^precision: {whole, num, den}.
std::array<int64_t, 3> fractionParts(double value, int64_t precision);
// "\Sn/d;" (format 0), "\Sn#d;" (format 1) or "n/d".
rt::Str fractionText(int64_t numerator, int64_t denominator, int64_t format);
// Feet and an inch text joined by the feet-and-inches mode 0..3.
rt::Str feetInchesText(int64_t feet, const rt::Str& inches, bool inchesZero, int64_t mode);
// A length: unit 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional.
rt::Str lengthText(double value, int64_t unit, int64_t precision, int64_t zeroFlags, const rt::Str& separator,
                   int64_t fractionFormat);
// Degrees, minutes and seconds of an angle given in degrees.
rt::Str dmsText(double degrees, int64_t precision, bool suppressZeroParts, const rt::Str& separator);
// An angle in radians: unit 0 degrees, 1 d°m's", 2 gradians, 3 radians, 4 surveyor's bearing.
rt::Str angleText(double angle, int64_t unit, int64_t precision, int64_t zeroFlags, const rt::Str& separator);

// The value text put into a postfix: replaces every "<>", or is followed by the postfix.
rt::Str applyDimPost(const rt::Str& value, const rt::Str& postfix);
// One tolerance deviation with its sign ("+0.10", "-0.05", "0").
rt::Str toleranceValueText(const DimVarSource& vars, double deviation, bool upper);

// The measured value of a dimension: a length, or an angle in radians for the angular subtypes.
double dimMeasurement(const core::DimensionData& dim);
// The measured text of a dimension from its variables (value, limits, tolerance, prefixes, alternate).
rt::Str measurementText(const core::Drawing& drawing, const core::DimensionData& dim);
// The text a dimension shows: its override, with "<>" standing for the measured text; a single blank
// means no text.
rt::Str dimensionText(const core::Drawing& drawing, const core::DimensionData& dim);

} // namespace zed::annot
