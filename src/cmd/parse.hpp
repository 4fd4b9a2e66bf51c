// Reading typed numbers, angles and directions: decimals with exponents, feet and inches (2'6-1/2"),
// fractions, angles in degrees, degrees-minutes-seconds, grads and radians, and surveyor's bearings.
//
//     cmd::parseReal("5'6-1/2\""_s, 2);               // 66.5 (inches)
//     cmd::parseAngle("45d30'"_s, 0);                  // 45.5 degrees in radians
//     cmd::parseBearing("N45dE"_s, cmd::AngleSettings{}); // 45 degrees in radians
//
// Nothing here writes a message: "not found" is an ordinary answer and the prompt decides what to
// say. A scanner that finds nothing leaves the cursor where it was.
#pragma once

#include "cmd/expr.hpp"

#include <optional>

namespace zed::core {
struct Drawing;
}

namespace zed::cmd {

// The number token of the grammars and its two parts. Inches where feet or inch marks are used.
std::optional<double> scanNumber(ParseCursor& c);
std::optional<double> scanDecimal(ParseCursor& c);
std::optional<double> scanFraction(ParseCursor& c);

// A whole answer as an expression: found when it parses to the end and is finite.
std::optional<double> parseReal(const rt::Str& text, int64_t unitsMode);
// parseReal in mode 2, rounded; found only for a whole number below 1e15 in size.
std::optional<int64_t> parseInteger(const rt::Str& text);

// The drawing's angle settings that typed angles obey (AUNITS, ANGBASE, ANGDIR).
struct AngleSettings {
    int64_t angularUnits = 0; // 2 grads, 3 radians, anything else degrees
    double angleBase = 0.0;   // radians
    bool angleClockwise = false;
    bool operator==(const AngleSettings&) const = default;
};
AngleSettings angleSettingsOf(const core::Drawing& drawing);

// An angle in radians from "90", "100g", "1.5r", "45d30'15\"" and the like; mode 0 for degrees.
std::optional<double> parseAngle(const rt::Str& text, int64_t angularUnitsMode);
// The answer to an angle prompt: the drawing's units and direction, not its base angle.
std::optional<double> parseAngleInput(const rt::Str& text, const AngleSettings& settings);
std::optional<double> parseAngleInput(const rt::Str& text, const core::Drawing& drawing);
// The answer to a direction prompt: N/E/S/W, a bearing such as "S30d15'W", or an angle measured
// from the drawing's base angle in its direction.
std::optional<double> parseBearing(const rt::Str& text, const AngleSettings& settings);
std::optional<double> parseBearing(const rt::Str& text, const core::Drawing& drawing);

} // namespace zed::cmd
