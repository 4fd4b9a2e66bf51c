// Reading unit words (exact spellings, prefixes, plurals) and describing dimension vectors in words.
#include "units/dimensions.hpp"
#include "units/registry.hpp"
#include "units/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt::literals;
using unitstest::dims;

namespace {

struct Found {
    const char* word;
    double factor;
    units::DimensionVector dims;
};

TEST(LookupUnit, FindsWordsThroughSpellingsPrefixesAndPlurals) {
    const units::DimensionVector length = dims({1});
    const Found cases[] = {
        {"kilogram", 1, dims({0, 1})},
        {"kg", 1, dims({0, 1})}, // "k" and "g": 1000 × 0.001
        {"k", 1.380649e-23, dims({2, 1, -2, -1})},
        {"c", 299792458, dims({1, 0, -1})},
        {"kPa", 1000, dims({-1, 1, -2})},
        {"MPa", 1e6, dims({-1, 1, -2})},
        {"µm", 1e-6, length},
        {"μm", 1e-6, length},
        {"um", 1e-6, length},
        {"mm", 0.001, length},
        {"MM", 1e9, dims({-3, 0, 0, 0, 0, 0, 1})}, // mega-molar
        {"feet", 0.3048, length},
        {"inches", 0.0254, length},
        {"yds", 0.9144, length},
        {"min", 60, dims({0, 0, 1})},              // the minute, not milli-inch
        {"cd", 1, dims({0, 0, 0, 0, 0, 0, 0, 1})}, // the candela
        {"mas", 3.141592653589793 / 648000000, dims({0, 0, 0, 0, 1})},
        {"cms", 1, dims({3, 0, -1})}, // cubic metres per second
        {"Nm", 1000, dims({1, -1})},  // the textile number
        {"dam", 10, length},          // "d" leaves "am"; "da" and "m"
        {"ms", 0.001, dims({0, 0, 1})},
        {"hours", 3600, dims({0, 0, 1})},
        {"lbs", 0.45359237, dims({0, 1})},
        {"kft", 304.8, length},
        {"Kibyte", 8192, dims({0, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"degC", 1, dims({0, 0, 0, 1})},
        {"'", 0.3048, length},
        {"\"", 0.0254, length},
        {"kN", 1000, dims({1, 1, -2})},
        {"metres", 1, length},
    };
    for (const Found& c : cases) {
        units::UnitLookup u = units::lookupUnit(rt::Str(c.word));
        ASSERT_TRUE(u.ok) << c.word << ": " << u.error.view();
        EXPECT_NEAR(u.factor / c.factor, 1.0, 1e-15) << c.word;
        EXPECT_EQ(u.dims, c.dims) << c.word;
        EXPECT_EQ(u.text.view(), c.word);
        EXPECT_TRUE(u.error.empty());
    }
}

TEST(LookupUnit, OffsetAndLogarithmicUnitsKeepTheirNumbersButTakeNoPrefix) {
    units::UnitLookup c = units::lookupUnit("degC"_s);
    EXPECT_EQ(c.offset, 273.15);
    units::UnitLookup db = units::lookupUnit("dB"_s);
    EXPECT_EQ(db.logBase, 10);
    EXPECT_EQ(db.logFactor, 10);
    // A prefixed linear unit never carries an offset or a logarithm.
    units::UnitLookup km = units::lookupUnit("km"_s);
    EXPECT_EQ(km.offset, 0);
    EXPECT_EQ(km.logBase, 0);
}

TEST(LookupUnit, WordsThatAreNoUnitGiveTheirMessage) {
    struct Bad {
        const char* word;
        const char* message;
    };
    const Bad cases[] = {
        {"E", "\"E\" isn't a unit"},
        {"gs", "\"gs\" isn't a unit"},
        {"kms", "\"kms\" isn't a unit"},
        {"xyz", "\"xyz\" isn't a unit"},
        {"", "\"\" isn't a unit"},
        {"Sin", "\"Sin\" isn't a unit"},
        {"mdegC", "\"degC\" can't have a prefix"},
        {"kdegC", "\"degC\" can't have a prefix"},
        {"kdB", "\"dB\" can't have a prefix"},
        {"mNp", "\"Np\" can't have a prefix"},
    };
    for (const Bad& c : cases) {
        units::UnitLookup u = units::lookupUnit(rt::Str(c.word));
        EXPECT_FALSE(u.ok) << c.word;
        EXPECT_EQ(u.error.view(), c.message) << c.word;
        EXPECT_EQ(u.factor, 0);
        EXPECT_TRUE(u.dims.empty());
        EXPECT_TRUE(u.text.empty());
    }
}

TEST(LookupUnit, CaseMatters) {
    EXPECT_NE(units::lookupUnit("MM"_s).factor, units::lookupUnit("mm"_s).factor);
    EXPECT_EQ(units::lookupUnit("Pa"_s).factor, 1);
    EXPECT_FALSE(units::lookupUnit("KPa"_s).ok);
    EXPECT_EQ(units::lookupUnit("PA"_s).factor, 1e15); // peta-ampere
}

TEST(IsIdentChar, AcceptsAsciiLettersDigitsAndUnderscore) {
    for (const char* c : {"a", "z", "A", "Z", "0", "9", "_"})
        EXPECT_TRUE(units::isIdentChar(rt::Str(c))) << c;
    for (const char* c : {"µ", "°", " ", "-", "'", "\"", "é", "[", "`"})
        EXPECT_FALSE(units::isIdentChar(rt::Str(c))) << c;
}

TEST(DimensionVectors, BuildAndParse) {
    EXPECT_EQ(units::zeroDimensions().size(), 10);
    EXPECT_EQ(units::parseExponents("1,0,-2"_s), dims({1, 0, -2}));
    EXPECT_EQ(units::parseExponents("x,2,,1.5,0,0,0,0,0,0,7,8"_s), dims({0, 2, 0, 1.5}));
    EXPECT_EQ(units::mechanicalDims(-1, 1, -2), dims({-1, 1, -2}));
    units::DimensionVector a = units::zeroDimensions();
    units::DimensionVector b = units::withExponent(a, 4, 1);
    EXPECT_EQ(b, units::angleDimensions());
    EXPECT_EQ(a, units::zeroDimensions()); // the original is left alone
}

TEST(DescribeDimension, NamesOrSpellsAVector) {
    struct Case {
        units::DimensionVector dims;
        const char* text;
    };
    const Case cases[] = {
        {units::zeroDimensions(), "a plain number"},
        {dims({1}), "a length"},
        {dims({2}), "an area"},
        {dims({-1, 1, -2}), "a pressure"}, // not "a stress": the first name wins
        {dims({2, 1, -2}), "an energy"},
        {dims({1, 0, -1}), "a velocity"},
        {dims({0, 1, -2}), "a force per length"},
        {dims({-2, 1, -2}), "a unit weight"},
        {dims({0, 0, 0, 0, 1}), "an angle"},
        {dims({0, 0, -1, 0, 1}), "an angular velocity"},
        {dims({0, 0, 0, 0, 0, 0, 0, 0, 1}), "an information"},
        {dims({1.5, 0.5, -1}), "a gaussian charge"},
        {dims({-1}), "a wavenumber"},
        {dims({1, 0, -4}), "a quantity in m·s⁻⁴"},
        {dims({-1, 1, -3}), "a quantity in kg·m⁻¹·s⁻³"},
        {dims({0.5}), "a quantity in m^0.5"},
        {dims({-0.25, 0, 0, 0, 0, 0, 0, 0, 0, 12}), "a quantity in pixel¹²·m^-0.25"},
        {dims({0, 0, 1.0 / 3}), "a quantity in s^0.333333"},
        {dims({2, 0, 0, 1, 3, 0, 0, 0, 0, 0}), "a quantity in m²·K·rad³"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(units::describeDimension(c.dims).view(), c.text);
}

} // namespace
