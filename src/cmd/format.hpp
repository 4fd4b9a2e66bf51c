// Numbers, lengths and angles as the user reads them: in the drawing's linear units (scientific,
// decimal, engineering, architectural, fractional) and angular units (degrees, degrees-minutes-
// seconds, grads, radians, surveyor's bearings). No text here is ever a negative zero.
//
//     cmd::formatNumber(1234.5678, 4, 4);             // "102'-10 9/16\""
//     cmd::formatLength(drawing, 12.5);               // "12.5000" in a new metric drawing
//     cmd::formatBearing(drawing, std::numbers::pi / 4); // "45" in decimal degrees, precision 0
//     cmd::formatDms(45.3, 2);                        // "45d18'"
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace zed::core {
struct Drawing;
}

namespace zed::cmd {

// Fixed-point text with decimals clamped to 0..15, ties to even, never "-0".
rt::Str formatFixed(double value, int64_t decimals);
// The value in a linear units mode (LUNITS: 1 scientific, 2 decimal, 3 engineering,
// 4 architectural, 5 fractional, anything else decimal) at a precision (LUPREC).
rt::Str formatNumber(double value, int64_t mode, int64_t precision);
// formatNumber with the drawing's LUNITS and LUPREC.
rt::Str formatLength(const core::Drawing& drawing, double value);
// The text preceded by spaces up to width characters.
rt::Str padLeft(const rt::Str& text, int64_t width);

// The drawing's angle display settings (AUNITS, AUPREC, ANGBASE, ANGDIR).
struct AngleFormat {
    int64_t angularUnits = 0; // 0 degrees, 1 d-m-s, 2 grads, 3 radians, 4 surveyor's; else degrees
    int64_t angularPrecision = 0;
    double angleBase = 0.0; // radians
    bool angleClockwise = false;
    bool operator==(const AngleFormat&) const = default;
};
AngleFormat angleFormatOf(const core::Drawing& drawing);

// An angle in radians (counter-clockwise from the X axis) in the drawing's angular units; bearings
// are absolute, the other units measure from the base angle in the drawing's direction.
rt::Str formatBearing(const AngleFormat& format, double angle);
rt::Str formatBearing(const core::Drawing& drawing, double angle);
// Degrees (0 to 360) as "45d", "45d18'" or "45d18'0.0\"" by precision.
rt::Str formatDms(double degrees, int64_t precision);

} // namespace zed::cmd
