// The records of the units package: dimension vectors, parsed unit rows and the registry built from
// them, the tokens of a quantity expression, the state of one parse and what it yields.
#pragma once

#include "rt/rt.hpp"

#include <cstdint>

namespace units {

// Ten exponents in the base order length, mass, time, temperature, angle, current, substance,
// luminosity, information, printing_unit. Exponents may be fractional (the Gaussian rows use halves).
using DimensionVector = rt::List<double>;

// One parsed unit row.
struct UnitDef {
    rt::Str name;
    rt::Str symbol;
    rt::List<rt::Str> aliases;
    double factor = 0;
    DimensionVector dims;
    double offset = 0;
    double logBase = 0;
    double logFactor = 0;
    bool operator==(const UnitDef&) const = default;
};

// The lookup structures built once from the unit tables.
struct UnitRegistry {
    rt::List<UnitDef> units;
    rt::Map<rt::Str, int64_t> aliasIndex;
    rt::List<rt::Str> prefixNames;
    rt::List<double> prefixFactors;
    rt::List<rt::Str> dimensionNames;
    rt::List<DimensionVector> dimensionVectors;
    rt::Set<rt::Str> nameChars;
    bool operator==(const UnitRegistry&) const = default;

    // Freezes every object the registry holds, the unit rows' own texts and lists included, so that
    // the constant can be read from any thread without counting.
    void makeImmortal();
};

// The answer of a unit word look-up. When ok is false the numbers are 0, dims and text are empty and
// error holds the message.
struct UnitLookup {
    bool ok = false;
    double factor = 0;
    DimensionVector dims;
    double offset = 0;
    double logBase = 0;
    double logFactor = 0;
    rt::Str text;
    rt::Str error;
    bool operator==(const UnitLookup&) const = default;
};

enum class QuantityTokenKind : int64_t { number = 0, word = 1, op = 2, power = 3, end = 4 };

struct QuantityToken {
    QuantityTokenKind kind = QuantityTokenKind::end;
    rt::Str text;
    double number = 0;
    bool spaced = false;
    bool operator==(const QuantityToken&) const = default;
};

// A unit as read from a word or a unit text: n in it stands for n × factor + offset base units, or
// factor × logBase ^ (n / logFactor) for a logarithmic unit.
struct ParsedUnit {
    double factor = 1;
    DimensionVector dims;
    double offset = 0;
    double logBase = 0;
    double logFactor = 0;
    rt::Str text;
    bool operator==(const ParsedUnit&) const = default;
};

// The value of an expression (or part of one) in base units.
struct ParsedQuantity {
    double value = 0;
    DimensionVector dims;
    bool plain = true;        // no unit was written anywhere in it
    bool offsetOrLog = false; // written with °C/°F or dB: admits no arithmetic
    bool operator==(const ParsedQuantity&) const = default;
};

// The state of one parse.
struct QuantityParser {
    rt::List<QuantityToken> tokens;
    ParsedUnit fieldUnit;
    bool unitOnly = false;
    int64_t pos = 0;
    rt::Str error;
    // How deeply the rules are nested right now; bounded so that a long run of "(" or "-" ends in a
    // message rather than exhausting the stack.
    int64_t depth = 0;
    bool operator==(const QuantityParser&) const = default;
};

} // namespace units
