// Dimension vectors and their descriptions in words.
#include "units/dimensions.hpp"

#include "units/format.hpp"
#include "units/registry.hpp"

#include <cmath>
#include <string>

namespace units {

using namespace rt::literals;

namespace detail {

rt::List<rt::Str> makeBaseSymbols() {
    return {"m"_s, "kg"_s, "s"_s, "K"_s, "rad"_s, "A"_s, "mol"_s, "cd"_s, "bit"_s, "pixel"_s};
}

rt::List<int64_t> makeSymbolOrder() {
    return {1, 0, 2, 5, 3, 6, 7, 4, 8, 9};
}

} // namespace detail

DimensionVector zeroDimensions() {
    DimensionVector v = DimensionVector::withCapacity(dimensionCount);
    for (int64_t i = 0; i < dimensionCount; ++i)
        v.push(0.0);
    return v;
}

DimensionVector angleDimensions() {
    return withExponent(zeroDimensions(), anglePosition, 1);
}

bool isZeroDimensions(const DimensionVector& dims) {
    for (double e : dims)
        if (e != 0) return false;
    return true;
}

DimensionVector parseExponents(const rt::Str& text) {
    DimensionVector v = zeroDimensions();
    rt::List<rt::Str> parts = text.split(","_s);
    for (int64_t i = 0; i < parts.size() && i < dimensionCount; ++i)
        v.set(i, parts[i].toFloat().value_or(0.0));
    return v;
}

DimensionVector mechanicalDims(double length, double mass, double time) {
    DimensionVector v = zeroDimensions();
    v.set(0, length);
    v.set(1, mass);
    v.set(2, time);
    return v;
}

DimensionVector withExponent(DimensionVector dims, int64_t position, double value) {
    dims.set(position, value); // copies first when the list is shared
    return dims;
}

namespace {

// The decimal digits of a whole number in superscript digits.
std::string superscriptDigits(double magnitude) {
    static constexpr const char* kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string plain = std::to_string(rt::truncToInt(magnitude));
    std::string out;
    for (char d : plain)
        out += kDigits[d - '0'];
    return out;
}

// One base symbol with its exponent: "m", "s⁻²", "m^0.5".
std::string symbolPart(const rt::Str& symbol, double v) {
    std::string part(symbol.view());
    if (v == 1) return part;
    if (std::trunc(v) != v) return part + "^" + std::string(formatNumber(v, 6).view());
    if (v < 0) part += "⁻";
    return part + superscriptDigits(std::fabs(v));
}

} // namespace

rt::Str describeDimension(const DimensionVector& dims) {
    if (isZeroDimensions(dims)) return "a plain number"_s;

    const UnitRegistry& r = reg();
    for (int64_t i = 0; i < r.dimensionNames.size(); ++i) {
        if (!(r.dimensionVectors[i] == dims)) continue;
        rt::Str name = r.dimensionNames[i].replacing("_"_s, " "_s);
        char first = name.empty() ? '\0' : name.view()[0];
        bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u';
        bool an = vowel && !name.hasPrefix("uni"_s);
        return (an ? "an "_s : "a "_s) + name;
    }

    const rt::List<rt::Str>& symbols = baseSymbols();
    const rt::List<int64_t>& order = symbolOrder();
    std::string spelled;
    for (int pass = 0; pass < 2; ++pass) {
        for (int64_t position : order) {
            double v = position < dims.size() ? dims[position] : 0.0;
            if (v == 0 || (pass == 0 ? !(v > 0) : !(v < 0))) continue;
            if (!spelled.empty()) spelled += "·";
            spelled += symbolPart(symbols[position], v);
        }
    }
    return "a quantity in "_s + rt::Str(spelled);
}

} // namespace units
