// The unit registry: parsing the unit tables into look-up structures, and reading unit words.
#include "units/registry.hpp"

#include "units/dimensions.hpp"
#include "units/table.hpp"

namespace units {

using namespace rt::literals;

namespace {

double numberOr(const rt::Str& text, double fallback) {
    return text.toFloat().value_or(fallback);
}

UnitDef parseUnitRow(const rt::Str& row) {
    rt::List<rt::Str> f = row.split("|"_s);
    // The rows are built in; a short one is a fault of the table, not of anything a user did.
    if (f.size() < 8)
        rt::raise(rt::interp("the unit row \"", row, "\" has ", f.size(), " fields, not 8").view());
    UnitDef def;
    def.name = f[0];
    def.symbol = f[1];
    def.aliases = f[2].split(","_s);
    def.factor = numberOr(f[3], 1.0);
    def.dims = parseExponents(f[4]);
    def.offset = numberOr(f[5], 0.0);
    def.logBase = numberOr(f[6], 0.0);
    def.logFactor = numberOr(f[7], 0.0);
    return def;
}

struct QuantityKind {
    const char* name;
    double length, mass, time;
    int64_t otherPosition; // -1 for none
    double otherExponent;
};

// Quantity kinds come first in the dimension list, so that where several share a vector the
// engineering name is the one a message uses ("a pressure", "a moment" loses to "an energy").
constexpr QuantityKind kQuantityKinds[] = {
    {"length", 1, 0, 0, -1, 0},
    {"area", 2, 0, 0, -1, 0},
    {"volume", 3, 0, 0, -1, 0},
    {"mass", 0, 1, 0, -1, 0},
    {"time", 0, 0, 1, -1, 0},
    {"force", 1, 1, -2, -1, 0},
    {"pressure", -1, 1, -2, -1, 0},
    {"energy", 2, 1, -2, -1, 0},
    {"power", 2, 1, -3, -1, 0},
    {"velocity", 1, 0, -1, -1, 0},
    {"acceleration", 1, 0, -2, -1, 0},
    {"density", -3, 1, 0, -1, 0},
    {"unit_weight", -2, 1, -2, -1, 0},
    {"force_per_length", 0, 1, -2, -1, 0},
    {"volumetric_flow_rate", 3, 0, -1, -1, 0},
    {"frequency", 0, 0, -1, -1, 0},
    {"stress", -1, 1, -2, -1, 0},
    {"moment", 2, 1, -2, -1, 0},
    {"second_moment_of_area", 4, 0, 0, -1, 0},
    {"section_modulus", 3, 0, 0, -1, 0},
    {"stiffness", 0, 1, -2, -1, 0},
    {"rainfall_intensity", 1, 0, -1, -1, 0},
    {"angular_velocity", 0, 0, -1, anglePosition, 1},
    {"thermal_conductivity", 1, 1, -3, 3, -1},
    {"heat_transfer_coefficient", 0, 1, -3, 3, -1},
};

// The unit found for a spelling, with the numbers a look-up answers.
UnitLookup found(const UnitDef& def, const rt::Str& text) {
    return UnitLookup{true, def.factor, def.dims, def.offset, def.logBase, def.logFactor, text, rt::Str()};
}

UnitLookup notFound(rt::Str message) {
    return UnitLookup{false, 0, DimensionVector(), 0, 0, 0, rt::Str(), std::move(message)};
}

} // namespace

void UnitRegistry::makeImmortal() {
    for (const UnitDef& def : units) {
        UnitDef held = def; // the same objects, frozen through a second handle
        held.name.makeImmortal();
        held.symbol.makeImmortal();
        held.aliases.makeImmortal();
        held.dims.makeImmortal();
    }
    units.makeImmortal();
    aliasIndex.makeImmortal();
    prefixNames.makeImmortal();
    prefixFactors.makeImmortal();
    dimensionNames.makeImmortal();
    dimensionVectors.makeImmortal();
    nameChars.makeImmortal();
}

UnitRegistry buildRegistry() {
    UnitRegistry r;

    const rt::List<rt::Str>& rows = unitRows();
    r.units.reserve(rows.size());
    for (const rt::Str& row : rows) {
        UnitDef def = parseUnitRow(row);
        int64_t index = r.units.size();
        for (const rt::Str& alias : def.aliases) {
            // The first row that names a spelling keeps it.
            if (!r.aliasIndex.contains(alias)) r.aliasIndex.set(alias, index);
            for (const rt::Str& ch : alias.chars())
                if (!isIdentChar(ch)) r.nameChars.insert(ch);
        }
        r.units.push(std::move(def));
    }

    for (const rt::Str& row : prefixRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        r.prefixNames.push(f[0]);
        r.prefixFactors.push(f.size() > 1 ? numberOr(f[1], 1.0) : 1.0);
    }

    for (const QuantityKind& kind : kQuantityKinds) {
        DimensionVector v = mechanicalDims(kind.length, kind.mass, kind.time);
        if (kind.otherPosition >= 0) v = withExponent(v, kind.otherPosition, kind.otherExponent);
        r.dimensionNames.push(rt::Str(kind.name));
        r.dimensionVectors.push(v);
    }
    const rt::List<rt::Str>& names = baseNames();
    for (int64_t i = 0; i < dimensionCount; ++i) {
        r.dimensionNames.push(names[i]);
        r.dimensionVectors.push(withExponent(zeroDimensions(), i, 1));
    }
    for (const rt::Str& row : dimensionRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        if (r.dimensionNames.contains(f[0])) continue;
        r.dimensionNames.push(f[0]);
        r.dimensionVectors.push(parseExponents(f.size() > 1 ? f[1] : rt::Str()));
    }
    return r;
}

std::optional<UnitDef> findAlias(const rt::Str& text) {
    const UnitRegistry& r = reg();
    std::optional<int64_t> index = r.aliasIndex.get(text);
    if (!index) return std::nullopt;
    return r.units[*index];
}

UnitLookup lookupUnit(const rt::Str& text) {
    if (std::optional<UnitDef> def = findAlias(text)) return found(*def, text);

    const UnitRegistry& r = reg();
    static constexpr std::string_view kEndings[] = {"", "s"};
    for (std::string_view ending : kEndings) {
        std::string_view whole = text.view();
        if (whole.size() < ending.size() || whole.substr(whole.size() - ending.size()) != ending) continue;
        rt::Str stem(whole.substr(0, whole.size() - ending.size()));
        bool plural = !ending.empty();
        if (plural && stem.count() > 1) {
            if (std::optional<UnitDef> def = findAlias(stem)) return found(*def, text);
        }
        for (int64_t i = 0; i < r.prefixNames.size(); ++i) {
            const rt::Str& prefix = r.prefixNames[i];
            if (!stem.hasPrefix(prefix)) continue;
            rt::Str rest(stem.view().substr(static_cast<size_t>(prefix.byteSize())));
            // "kms" is not kilo-metres: a single letter after a prefix is never read as a plural.
            if (plural && rest.count() == 1) continue;
            std::optional<UnitDef> def = findAlias(rest);
            if (!def) continue;
            // A value that is not a number counts as nonzero here, so `!= 0` says exactly that.
            if (def->offset != 0 || def->logBase != 0)
                return notFound(rt::interp("\"", rest, "\" can't have a prefix"));
            return UnitLookup{true, def->factor * r.prefixFactors[i], def->dims, 0, 0, 0, text, rt::Str()};
        }
    }
    return notFound(rt::interp("\"", text, "\" isn't a unit"));
}

bool isIdentChar(const rt::Str& ch) {
    return ("a"_s <= ch && ch <= "z"_s) || ("A"_s <= ch && ch <= "Z"_s) || ("0"_s <= ch && ch <= "9"_s) ||
           ch == "_"_s;
}

} // namespace units
