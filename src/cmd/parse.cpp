#include "cmd/parse.hpp"

#include "core/drawing_types.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

namespace zed::cmd {

using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;
// Radians per degree and per grad, as one factor so that a huge number does not overflow on the way.
constexpr double kDegree = kPi / 180.0;
constexpr double kGrad = kPi / 200.0;

bool charIs(const ParseCursor& c, int64_t at, char ch) {
    if (at < 0 || at >= c.chars.size()) return false;
    std::string_view v = c.chars[at].view();
    return v.size() == 1 && v[0] == ch;
}

bool digitAt(const ParseCursor& c, int64_t at) {
    if (at < 0 || at >= c.chars.size()) return false;
    return isDigitChar(c.chars[at]);
}

// Appends the digits at the cursor to text and passes over them.
void readDigits(ParseCursor& c, std::string& text) {
    while (digitAt(c, c.pos)) {
        text += c.chars[c.pos].view();
        ++c.pos;
    }
}

double toNumber(const std::string& text) { return rt::Str(text).toFloat().value_or(0.0); }

// A plain float (no arithmetic), as the parts of degrees-minutes-seconds are read.
std::optional<double> plainFloat(const rt::Str& text) {
    rt::Str t = text.trimmed();
    if (t.empty()) return std::nullopt;
    return t.toFloat();
}

} // namespace

std::optional<double> scanDecimal(ParseCursor& c) {
    int64_t start = c.pos;
    std::string text;
    readDigits(c, text);
    bool whole = !text.empty();
    if (charIs(c, c.pos, '.') && digitAt(c, c.pos + 1)) {
        text += '.';
        ++c.pos;
        readDigits(c, text);
    } else if (charIs(c, c.pos, '.') && whole) {
        ++c.pos; // "5." reads as 5
    }
    if (text.empty()) {
        c.pos = start;
        return std::nullopt;
    }
    if (charIs(c, c.pos, 'e') || charIs(c, c.pos, 'E')) {
        bool sign = charIs(c, c.pos + 1, '+') || charIs(c, c.pos + 1, '-');
        if (digitAt(c, c.pos + 1) || (sign && digitAt(c, c.pos + 2))) {
            text += 'e';
            ++c.pos;
            if (sign) {
                text += c.chars[c.pos].view();
                ++c.pos;
            }
            readDigits(c, text);
        }
    }
    if (text[0] == '.') text.insert(text.begin(), '0');
    return toNumber(text);
}

std::optional<double> scanFraction(ParseCursor& c) {
    int64_t start = c.pos;
    std::string n, d;
    readDigits(c, n);
    if (n.empty() || !charIs(c, c.pos, '/') || !digitAt(c, c.pos + 1)) {
        c.pos = start;
        return std::nullopt;
    }
    ++c.pos;
    readDigits(c, d);
    double den = toNumber(d);
    if (den == 0.0) {
        c.pos = start;
        return std::nullopt;
    }
    return toNumber(n) / den;
}

std::optional<double> scanNumber(ParseCursor& c) {
    std::optional<double> n = scanDecimal(c);
    if (!n) return std::nullopt;

    if (charIs(c, c.pos, '\'')) {
        // Feet: scaled to inches whatever the drawing's units, with optional inches after the mark.
        ++c.pos;
        int64_t afterMark = c.pos;
        if (charIs(c, c.pos, '-') && digitAt(c, c.pos + 1)) ++c.pos;
        std::optional<double> inches = scanFraction(c);
        if (!inches) {
            inches = scanDecimal(c);
            if (inches && (charIs(c, c.pos, '-') || charIs(c, c.pos, ' ') || charIs(c, c.pos, '\t'))) {
                int64_t before = c.pos;
                ++c.pos;
                if (std::optional<double> f = scanFraction(c)) *inches += *f;
                else c.pos = before;
            }
        }
        if (!inches) {
            c.pos = afterMark;
            return *n * 12.0;
        }
        if (charIs(c, c.pos, '"')) ++c.pos;
        return *n * 12.0 + *inches;
    }
    if (charIs(c, c.pos, '"')) {
        ++c.pos;
        return n;
    }
    if ((c.unitsMode == 4 || c.unitsMode == 5) && charIs(c, c.pos, '-') && digitAt(c, c.pos + 1)) {
        // Architectural and fractional units write 1-1/2 for one and a half; elsewhere it is a minus.
        int64_t before = c.pos;
        ++c.pos;
        if (std::optional<double> f = scanFraction(c)) {
            if (charIs(c, c.pos, '"')) ++c.pos;
            return *n + *f;
        }
        c.pos = before;
    }
    return n;
}

std::optional<double> parseReal(const rt::Str& text, int64_t unitsMode) {
    rt::Str t = text.trimmed();
    if (t.empty()) return std::nullopt;
    ParseCursor c = makeParseCursor(t, unitsMode);
    double v = parseSum(c);
    skipSpaces(c);
    if (!c.ok || c.pos != c.chars.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int64_t> parseInteger(const rt::Str& text) {
    std::optional<double> v = parseReal(text, 2);
    if (!v) return std::nullopt;
    double r = std::round(*v);
    if (std::fabs(*v - r) >= 1e-9 || std::fabs(r) >= 1e15) return std::nullopt;
    return static_cast<int64_t>(r);
}

AngleSettings angleSettingsOf(const core::Drawing& drawing) {
    return AngleSettings{drawing.header.angularUnits, drawing.header.angleBase, drawing.header.angleClockwise};
}

namespace {

// Scaling a huge typed number into radians can overflow, and a plain float may spell out "inf" or
// "nan": neither is a direction anyone can draw.
std::optional<double> finiteAngle(std::optional<double> a) {
    if (a && !std::isfinite(*a)) return std::nullopt;
    return a;
}

std::optional<double> angleOf(const rt::Str& text, int64_t angularUnitsMode) {
    rt::Str s = text.trimmed()
                    .lowercased()
                    .replacing("°"_s, "d"_s)
                    .replacing("º"_s, "d"_s)
                    .replacing("′"_s, "'"_s)
                    .replacing("″"_s, "\""_s);
    if (s.empty()) return std::nullopt;
    int64_t n = s.count();
    if (s.hasSuffix("r"_s)) return parseReal(s.slice(0, n - 1), 2);
    if (s.hasSuffix("g"_s)) {
        std::optional<double> g = parseReal(s.slice(0, n - 1), 2);
        if (!g) return std::nullopt;
        return *g * kGrad;
    }
    if (s.contains("d"_s) || s.contains("'"_s) || s.contains("\""_s)) {
        bool negative = s.hasPrefix("-"_s);
        if (negative) s = s.slice(1, n);
        int64_t d = s.indexOf("d"_s);
        if (d < 0) return std::nullopt;
        std::optional<double> degrees = plainFloat(s.slice(0, d));
        if (!degrees) return std::nullopt;
        rt::Str rest = s.slice(d + 1, s.count());
        double minutes = 0.0, seconds = 0.0;
        int64_t mark = rest.indexOf("'"_s);
        if (mark >= 0) {
            std::optional<double> m = plainFloat(rest.slice(0, mark));
            if (!m) return std::nullopt;
            minutes = *m;
            rest = rest.slice(mark + 1, rest.count());
        }
        rest = rest.replacing("\""_s, ""_s).trimmed();
        if (!rest.empty()) {
            std::optional<double> sec = plainFloat(rest);
            if (!sec) return std::nullopt;
            seconds = *sec;
        }
        double radians = (*degrees + minutes / 60.0 + seconds / 3600.0) * kDegree;
        return negative ? -radians : radians;
    }
    std::optional<double> v = parseReal(s, 2);
    if (!v) return std::nullopt;
    if (angularUnitsMode == 3) return *v;
    if (angularUnitsMode == 2) return *v * kGrad;
    return *v * kDegree;
}

} // namespace

std::optional<double> parseAngle(const rt::Str& text, int64_t angularUnitsMode) {
    return finiteAngle(angleOf(text, angularUnitsMode));
}

std::optional<double> parseAngleInput(const rt::Str& text, const AngleSettings& settings) {
    std::optional<double> a = parseAngle(text, settings.angularUnits);
    if (!a) return std::nullopt;
    return settings.angleClockwise ? -*a : *a;
}

std::optional<double> parseAngleInput(const rt::Str& text, const core::Drawing& drawing) {
    return parseAngleInput(text, angleSettingsOf(drawing));
}

std::optional<double> parseBearing(const rt::Str& text, const AngleSettings& settings) {
    rt::Str s = text.trimmed().uppercased().replacing(" "_s, ""_s).replacing("\t"_s, ""_s);
    if (s == "N"_s) return kPi / 2.0;
    if (s == "E"_s) return 0.0;
    if (s == "S"_s) return 3.0 * kPi / 2.0;
    if (s == "W"_s) return kPi;
    int64_t n = s.count();
    bool north = s.hasPrefix("N"_s), south = s.hasPrefix("S"_s);
    bool east = s.hasSuffix("E"_s), west = s.hasSuffix("W"_s);
    if (n > 2 && (north || south) && (east || west)) {
        // A surveyor's bearing: an angle of 0 to 90 degrees from north or south towards east or west.
        if (std::optional<double> a = parseAngle(s.slice(1, n - 1), 0)) {
            double g = *a * 180.0 / kPi;
            if (g >= -1e-9 && g <= 90.000000001) {
                g = std::clamp(g, 0.0, 90.0);
                double deg = north ? (east ? 90.0 - g : 90.0 + g) : (east ? 270.0 + g : 270.0 - g);
                return deg * kPi / 180.0;
            }
        }
    }
    std::optional<double> a = parseAngle(text, settings.angularUnits);
    if (!a) return std::nullopt;
    return finiteAngle((settings.angleClockwise ? -*a : *a) + settings.angleBase);
}

std::optional<double> parseBearing(const rt::Str& text, const core::Drawing& drawing) {
    return parseBearing(text, angleSettingsOf(drawing));
}

} // namespace zed::cmd
