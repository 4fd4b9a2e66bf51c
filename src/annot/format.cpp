#include "annot/format.hpp"

#include "annot/dim.hpp"
#include "rt/numbers.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <string>

namespace zed::annot {

using namespace rt::literals;

namespace {

constexpr const char* kInch = "\"";

// A rounded, saturating integer of a float (NaN gives 0).
int64_t roundToInt(double v) {
    return roundVar(v);
}

std::optional<double> readBack(const rt::Str& t) {
    return t.replacing(","_s, "."_s).toFloat();
}

rt::Str withSeparator(const rt::Str& t, const rt::Str& sep) {
    return sep == "."_s ? t : t.replacing("."_s, sep);
}

} // namespace

rt::Str decimalText(double value, int64_t decimals) {
    decimals = std::clamp<int64_t>(decimals, 0, 15);
    if (!std::isfinite(value)) return "0"_s;
    const double n = std::fabs(value) * 1e-12 + 1e-13;
    value = value >= 0 ? value + n : value - n;
    rt::Str t = rt::floatFormat(value, decimals);
    std::string_view v = t.view();
    if (!v.empty() && v[0] == '-' && v.find_first_not_of("-0.") == std::string_view::npos)
        return rt::Str(v.substr(1));
    return t;
}

rt::Str suppressZeros(const rt::Str& text, bool leading, bool trailing) {
    std::string t = text.str();
    if (trailing && t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0')
            t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    if (leading) {
        if (t.rfind("0.", 0) == 0)
            t = t.substr(1);
        else if (t.rfind("-0.", 0) == 0)
            t = "-" + t.substr(2);
    }
    if (t.empty() || t == "-" || t == "." || t == "-0") t = "0";
    return rt::Str(t);
}

std::array<int64_t, 3> fractionParts(double value, int64_t precision) {
    const int64_t p = std::clamp<int64_t>(precision, 0, 8);
    const int64_t d = int64_t{1} << p;
    const int64_t n = roundToInt(std::fabs(value) * static_cast<double>(d));
    const int64_t whole = n / d, r = n % d;
    if (r == 0) return {whole, 0, d};
    const int64_t g = std::gcd(r, d);
    return {whole, r / g, d / g};
}

rt::Str fractionText(int64_t numerator, int64_t denominator, int64_t format) {
    if (format == 0) return rt::interp("\\S", numerator, "/", denominator, ";");
    if (format == 1) return rt::interp("\\S", numerator, "#", denominator, ";");
    return rt::interp(numerator, "/", denominator);
}

rt::Str feetInchesText(int64_t feet, const rt::Str& inches, bool inchesZero, int64_t mode) {
    mode &= 3;
    if (feet != 0) {
        if (inchesZero) {
            if (mode == 1 || mode == 3) return rt::interp(feet, "'-0", kInch);
            return rt::interp(feet, "'");
        }
        return rt::interp(feet, "'-", inches, kInch);
    }
    if (mode == 1 || mode == 2) return rt::interp("0'-", inches, kInch);
    return rt::interp(inches, kInch);
}

rt::Str lengthText(double value, int64_t unit, int64_t precision, int64_t flags, const rt::Str& sep,
                   int64_t format) {
    if (!std::isfinite(value)) return "0"_s;
    const rt::Str sign = value < 0 ? "-"_s : rt::Str();
    precision = std::clamp<int64_t>(precision, 0, 8);
    const bool leading = flags & 4, trailing = flags & 8;
    const int64_t mode = flags & 3;
    const double a = std::fabs(value);
    switch (unit) {
    case 1: {
        if (value == 0)
            return withSeparator(suppressZeros(decimalText(0, precision), false, trailing), sep) + "E+00"_s;
        int64_t e = static_cast<int64_t>(std::floor(std::log10(a)));
        rt::Str m = decimalText(a / std::pow(10.0, static_cast<double>(e)), precision);
        if (readBack(m).value_or(0) >= 10) {
            ++e;
            m = decimalText(a / std::pow(10.0, static_cast<double>(e)), precision);
        }
        m = withSeparator(suppressZeros(m, false, trailing), sep);
        const int64_t ae = e < 0 ? -e : e;
        return rt::interp(sign, m, "E", e < 0 ? "-" : "+", ae < 10 ? "0" : "", ae);
    }
    case 3: {
        double f = std::floor(a / 12);
        int64_t feet = roundToInt(f);
        rt::Str i = decimalText(a - 12 * f, precision);
        if (readBack(i).value_or(0) >= 12) {
            feet += 1;
            i = decimalText(0, precision);
        }
        const std::optional<double> back = readBack(i);
        const bool zero = !back || *back == 0;
        i = withSeparator(suppressZeros(i, leading, trailing), sep);
        return sign + feetInchesText(feet, i, zero, mode);
    }
    case 4: {
        const auto [whole, num, den] = fractionParts(a, precision);
        const int64_t feet = whole / 12, inches = whole % 12;
        rt::Str it;
        bool zero = false;
        if (num == 0) {
            it = rt::interp(inches);
            zero = inches == 0;
        } else if (inches != 0) {
            it = rt::interp(inches, format == 2 ? " " : "", fractionText(num, den, format));
        } else {
            it = fractionText(num, den, format);
        }
        return sign + feetInchesText(feet, it, zero, mode);
    }
    case 5: {
        const auto [whole, num, den] = fractionParts(a, precision);
        if (num == 0) return rt::interp(sign, whole);
        if (whole == 0) return sign + fractionText(num, den, format);
        return rt::interp(sign, whole, format == 2 ? " " : "", fractionText(num, den, format));
    }
    default:
        return withSeparator(suppressZeros(decimalText(value, precision), leading, trailing), sep);
    }
}

rt::Str dmsText(double degrees, int64_t precision, bool suppress, const rt::Str& sep) {
    const rt::Str sign = degrees < 0 ? "-"_s : rt::Str();
    const double c = std::fabs(degrees);
    if (precision == 0) return rt::interp(sign, decimalText(c, 0), "°");
    if (precision < 3) {
        const int64_t M = roundToInt(60 * c);
        const int64_t deg = M / 60, min = M % 60;
        if (suppress && min == 0) return rt::interp(sign, deg, "°");
        return rt::interp(sign, deg, "°", min, "'");
    }
    const int64_t p = std::clamp<int64_t>(precision - 4, 0, 4);
    int64_t D = 1;
    for (int64_t i = 0; i < p; ++i)
        D *= 10;
    const int64_t T = roundToInt(c * 3600 * static_cast<double>(D));
    const int64_t deg = T / (3600 * D), r = T % (3600 * D), min = r / (60 * D), s = r % (60 * D);
    rt::Str st = decimalText(static_cast<double>(s) / static_cast<double>(D), p);
    if (suppress) st = suppressZeros(st, false, true);
    st = withSeparator(st, sep);
    if (suppress && s == 0) {
        if (min != 0) return rt::interp(sign, deg, "°", min, "'");
        return rt::interp(sign, deg, "°");
    }
    return rt::interp(sign, deg, "°", min, "'", st, kInch);
}

rt::Str angleText(double angle, int64_t unit, int64_t precision, int64_t flags, const rt::Str& sep) {
    constexpr double pi = std::numbers::pi;
    precision = std::clamp<int64_t>(precision, 0, 8);
    const bool leading = flags & 1, trailing = flags & 2;
    auto decimal = [&](double v, const char* suffix) {
        return withSeparator(suppressZeros(decimalText(v, precision), leading, trailing), sep) +
               rt::Str(suffix);
    };
    switch (unit) {
    case 1:
        return dmsText(angle * 180 / pi, precision, trailing, sep);
    case 2:
        return decimal(angle * 200 / pi, "g");
    case 3:
        return decimal(angle, "r");
    case 4: {
        if (!std::isfinite(angle)) angle = 0;
        double a = angle - std::floor(angle / (2 * pi)) * 2 * pi;
        if (a >= 2 * pi) a -= 2 * pi;
        if (!(a >= 0)) a = 0;
        const double deg = a * 180 / pi, t = 1e-7;
        if (std::fabs(deg - 90) < t) return "N"_s;
        if (std::fabs(deg - 270) < t) return "S"_s;
        if (deg < t || std::fabs(deg - 360) < t) return "E"_s;
        if (std::fabs(deg - 180) < t) return "W"_s;
        const char *first, *second;
        double from;
        if (deg < 90)
            first = "N", from = 90 - deg, second = "E";
        else if (deg < 180)
            first = "N", from = deg - 90, second = "W";
        else if (deg < 270)
            first = "S", from = 270 - deg, second = "W";
        else
            first = "S", from = deg - 270, second = "E";
        return rt::interp(first, " ", dmsText(from, precision >= 2 ? precision : 1, true, sep), " ", second);
    }
    default:
        return decimal(angle * 180 / pi, "°");
    }
}

rt::Str applyDimPost(const rt::Str& value, const rt::Str& postfix) {
    if (postfix.empty()) return value;
    if (postfix.contains("<>"_s)) return postfix.replacing("<>"_s, value);
    return value + postfix;
}

rt::Str toleranceValueText(const DimVarSource& vars, double deviation, bool upper) {
    const rt::Str t = lengthText(std::fabs(deviation), roundVar(dimVar(vars, "DIMLUNIT"_s)),
                                 roundVar(dimVar(vars, "DIMTDEC"_s)), roundVar(dimVar(vars, "DIMTZIN"_s)),
                                 decimalSeparator(vars), 2);
    if (std::optional<double> v = readBack(t); v && *v == 0) return t;
    const bool minus = upper ? deviation < 0 : deviation > 0;
    return (minus ? "-"_s : "+"_s) + t;
}

double dimMeasurement(const core::DimensionData& d) {
    switch (d.dimType) {
    case 0:
        return std::fabs(std::cos(d.angle) * (d.p2X - d.p1X) + std::sin(d.angle) * (d.p2Y - d.p1Y));
    case 2:
    case 3: {
        const AngularArc arc = angularDimArc(d);
        return arc.present ? arc.sweep : d.measurement;
    }
    case 4:
    case 5:
    case 8:
        return std::hypot(d.p3X - d.defX, d.p3Y - d.defY);
    case 6:
        return d.ordinateX ? std::fabs(d.p1X - d.defX) : std::fabs(d.p1Y - d.defY);
    case 7: {
        const ArcDimensionArc a = arcDimensionArc(d);
        return a.radius * a.sweep;
    }
    default:
        return std::hypot(d.p2X - d.p1X, d.p2Y - d.p1Y);
    }
}

rt::Str measurementText(const core::Drawing& drawing, const core::DimensionData& dim) {
    const DimVarSource vars = dimVarSource(drawing, dim);
    auto num = [&](const char* name) { return dimVar(vars, rt::Str(name)); };
    auto integer = [&](const char* name) { return roundVar(num(name)); };
    auto flag = [&](const char* name) { return num(name) != 0; };
    const rt::Str sep = decimalSeparator(vars);
    const double m = dimMeasurement(dim);
    if (dim.dimType == 2 || dim.dimType == 3) {
        int64_t decimals = integer("DIMADEC");
        if (decimals < 0) decimals = integer("DIMDEC");
        return angleText(m, integer("DIMAUNIT"), decimals, integer("DIMAZIN"), sep);
    }
    const double lfac = num("DIMLFAC");
    const double f = lfac == 0 ? 1.0 : std::fabs(lfac);
    double v = f * m;
    const double rnd = num("DIMRND");
    if (rnd > 0) v = rnd * std::round(v / rnd);
    const int64_t lunit = integer("DIMLUNIT"), dec = integer("DIMDEC"), zin = integer("DIMZIN"),
                  frac = integer("DIMFRAC");
    rt::Str text = lengthText(v, lunit, dec, zin, sep, frac);
    const bool lim = flag("DIMLIM");
    const double tp = num("DIMTP"), tm = num("DIMTM");
    if (lim) {
        const double x = f * m;
        text = rt::interp("\\S", lengthText(x + tp, lunit, dec, zin, sep, 2), "^",
                          lengthText(x - tm, lunit, dec, zin, sep, 2), ";");
    }
    if (dim.dimType == 5 || dim.dimType == 8)
        text = "R"_s + text;
    else if (dim.dimType == 4)
        text = "Ø"_s + text;
    text = applyDimPost(text, dimVarText(vars, "DIMPOST"_s));
    if (flag("DIMTOL") && !lim) {
        if (std::fabs(tp - tm) < 1e-12) {
            text += "±"_s + lengthText(std::fabs(tp), lunit, integer("DIMTDEC"), integer("DIMTZIN"), sep, 2);
        } else {
            const double tfac = num("DIMTFAC");
            const rt::Str h = suppressZeros(decimalText(tfac > 0 ? tfac : 1.0, 4), false, true);
            text += rt::interp("{\\H", h, "x;\\S", toleranceValueText(vars, tp, true), "^",
                               toleranceValueText(vars, tm, false), ";}");
        }
    }
    if (flag("DIMALT")) {
        const double altf = num("DIMALTF");
        double a = m * f * (altf == 0 ? 1.0 : altf);
        const double altrnd = num("DIMALTRND");
        if (altrnd > 0) a = altrnd * std::round(a / altrnd);
        const rt::Str t =
            lengthText(a, integer("DIMALTU"), integer("DIMALTD"), integer("DIMALTZ"), sep, frac);
        const rt::Str apost = dimVarText(vars, "DIMAPOST"_s);
        rt::Str alt;
        if (apost.empty())
            alt = "["_s + t + "]"_s;
        else if (apost.contains("[]"_s))
            alt = apost.replacing("[]"_s, t);
        else
            alt = "["_s + applyDimPost(t, apost) + "]"_s;
        text += " "_s + alt;
    }
    return text;
}

rt::Str dimensionText(const core::Drawing& drawing, const core::DimensionData& dim) {
    // The command layer's rule for a dimension's text override, kept beside the formatter it calls.
    const rt::Str& o = dim.textOverride;
    if (o == " "_s) return rt::Str();
    if (o.empty() || o == "<>"_s) return measurementText(drawing, dim);
    if (o.contains("<>"_s)) return o.replacing("<>"_s, measurementText(drawing, dim));
    return o;
}

} // namespace zed::annot
