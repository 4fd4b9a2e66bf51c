#include "cmd/format.hpp"

#include "core/drawing_types.hpp"
#include "rt/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zed::cmd {

using namespace rt::literals;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kSnap = 1e-9;

// A float turned into a count: NaN is 0 and the ends of the range saturate.
int64_t toCount(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.223372036854775807e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.223372036854775808e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

double readBack(const rt::Str& text) {
    return text.toFloat().value_or(std::numeric_limits<double>::quiet_NaN());
}

bool readsAsZero(const rt::Str& text) {
    std::optional<double> v = text.toFloat();
    return v && *v == 0.0;
}

// Reduces num/den while both are even, as the finest fraction shows the fewest digits.
void reduce(int64_t& num, int64_t& den) {
    while (num > 0 && num % 2 == 0) {
        num /= 2;
        den /= 2;
    }
}

double wrapTurn(double a) {
    double b = a - std::floor(a / kTwoPi) * kTwoPi;
    if (b >= kTwoPi) b -= kTwoPi;
    if (b < 0.0) b = 0.0;
    return b;
}

rt::Str scientific(double a, int64_t precision) {
    if (a == 0.0) return formatFixed(0.0, precision) + "E+00"_s;
    int64_t e = toCount(std::floor(std::log10(a)));
    rt::Str m = formatFixed(a / std::pow(10.0, static_cast<double>(e)), precision);
    if (readBack(m) >= 10.0) {
        // Rounding carried the mantissa to 10: one more in the exponent.
        e = rt::addChecked(e, 1);
        m = formatFixed(a / std::pow(10.0, static_cast<double>(e)), precision);
    }
    uint64_t digits = e < 0 ? 0 - static_cast<uint64_t>(e) : static_cast<uint64_t>(e);
    rt::Str exponent = rt::Str(std::to_string(digits)).paddedStart(2, "0"_s);
    return m + (e < 0 ? "E-"_s : "E+"_s) + exponent;
}

rt::Str engineering(double a, int64_t precision) {
    double feetValue = std::floor(a / 12.0);
    int64_t feet = toCount(feetValue);
    rt::Str inches = formatFixed(a - 12.0 * feetValue, precision);
    if (readBack(inches) >= 12.0) {
        feet = rt::addChecked(feet, 1);
        inches = formatFixed(0.0, precision);
    }
    return rt::interp(feet, "'-", inches, "\"");
}

rt::Str architectural(double a, int64_t precision) {
    int64_t den = int64_t{1} << std::clamp<int64_t>(precision, 0, 8);
    double feetValue = std::floor(a / 12.0);
    int64_t feet = toCount(feetValue);
    int64_t n = toCount(std::round(static_cast<double>(den) * (a - 12.0 * feetValue)));
    int64_t whole = n / den, num = n % den;
    reduce(num, den);
    if (whole >= 12) {
        feet = rt::addChecked(feet, 1);
        whole -= 12;
    }
    if (num == 0) return rt::interp(feet, "'-", whole, "\"");
    return rt::interp(feet, "'-", whole, " ", num, "/", den, "\"");
}

rt::Str fractional(double a, int64_t precision) {
    int64_t den = int64_t{1} << std::clamp<int64_t>(precision, 0, 8);
    int64_t n = toCount(std::round(static_cast<double>(den) * a));
    int64_t whole = n / den, num = n % den;
    reduce(num, den);
    if (num == 0) return rt::Str::of(whole);
    if (whole == 0) return rt::interp(num, "/", den);
    return rt::interp(whole, " ", num, "/", den);
}

} // namespace

rt::Str formatFixed(double value, int64_t decimals) {
    rt::Str t = rt::floatFormat(value, std::clamp<int64_t>(decimals, 0, 15));
    if (t == "-0"_s || (t.hasPrefix("-0."_s) && readsAsZero(t))) return t.slice(1, t.count());
    return t;
}

rt::Str formatNumber(double value, int64_t mode, int64_t precision) {
    if (std::isnan(value)) return "NaN"_s;
    double a = std::fabs(value);
    rt::Str body;
    switch (mode) {
    case 1: body = scientific(a, precision); break;
    case 3: body = engineering(a, precision); break;
    case 4: body = architectural(a, precision); break;
    case 5: body = fractional(a, precision); break;
    default: body = formatFixed(a, precision); break;
    }
    // Feet-and-inch and fraction texts never read back as numbers, so they keep their sign even
    // when they round to zero; a plain zero never shows one.
    if (value < 0.0 && !readsAsZero(body)) return "-"_s + body;
    return body;
}

rt::Str formatLength(const core::Drawing& drawing, double value) {
    return formatNumber(value, drawing.header.linearUnits, drawing.header.linearPrecision);
}

rt::Str padLeft(const rt::Str& text, int64_t width) { return text.paddedStart(width, " "_s); }

AngleFormat angleFormatOf(const core::Drawing& drawing) {
    const core::DrawingHeader& h = drawing.header;
    return AngleFormat{h.angularUnits, h.angularPrecision, h.angleBase, h.angleClockwise};
}

rt::Str formatBearing(const AngleFormat& format, double angle) {
    double a = format.angleClockwise ? format.angleBase - angle : angle - format.angleBase;
    double b = wrapTurn(a);
    double c = 180.0 * b / kPi;
    if (std::fabs(c - 360.0) < kSnap) c = 0.0;
    int64_t prec = format.angularPrecision;
    switch (format.angularUnits) {
    case 1: return formatDms(c, prec);
    case 2: return formatFixed(c / 0.9, prec) + "g"_s;
    case 3: return formatFixed(b, prec) + "r"_s;
    case 4: {
        // Bearings are absolute: the base angle and direction do not apply.
        double d = wrapTurn(angle) * 180.0 / kPi;
        if (std::fabs(d - 90.0) < kSnap) return "N"_s;
        if (std::fabs(d - 270.0) < kSnap) return "S"_s;
        if (std::fabs(d) < kSnap || std::fabs(d - 360.0) < kSnap) return "E"_s;
        if (std::fabs(d - 180.0) < kSnap) return "W"_s;
        if (d < 90.0) return "N "_s + formatDms(90.0 - d, prec) + " E"_s;
        if (d < 180.0) return "N "_s + formatDms(d - 90.0, prec) + " W"_s;
        if (d < 270.0) return "S "_s + formatDms(270.0 - d, prec) + " W"_s;
        return "S "_s + formatDms(d - 270.0, prec) + " E"_s;
    }
    default: return formatFixed(c, prec);
    }
}

rt::Str formatBearing(const core::Drawing& drawing, double angle) {
    return formatBearing(angleFormatOf(drawing), angle);
}

rt::Str formatDms(double degrees, int64_t precision) {
    if (precision <= 0) return rt::interp(toCount(std::round(degrees)), "d");
    double whole = std::floor(degrees);
    int64_t d = toCount(whole);
    if (precision <= 2) {
        int64_t m = toCount(std::round((degrees - whole) * 60.0));
        if (m > 59) {
            d = rt::addChecked(d, 1);
            m -= 60;
        }
        return rt::interp(d, "d", m, "'");
    }
    double minutes = (degrees - whole) * 60.0;
    double minuteFloor = std::floor(minutes);
    int64_t m = toCount(minuteFloor);
    int64_t decimals = std::max<int64_t>(precision - 4, 0);
    rt::Str s = formatFixed((minutes - minuteFloor) * 60.0, decimals);
    if (readBack(s) >= 60.0) {
        s = formatFixed(0.0, decimals);
        m = rt::addChecked(m, 1);
        if (m >= 60) {
            d = rt::addChecked(d, 1);
            m = 0;
        }
    }
    return rt::interp(d, "d", m, "'", s, "\"");
}

} // namespace zed::cmd
