// The unit tables and the registry built from them: row counts and order, the rows' numbers against
// known definitions and physical constants, spellings, and the derived look-up structures.
#include "units/dimensions.hpp"
#include "units/registry.hpp"
#include "units/table.hpp"
#include "units/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace rt::literals;
using unitstest::dims;

namespace {

const units::UnitDef& unitNamed(std::string_view name) {
    const units::UnitRegistry& r = units::reg();
    for (const units::UnitDef& d : r.units)
        if (d.name.view() == name) return d;
    ADD_FAILURE() << "no unit row named " << name;
    return r.units[0];
}

TEST(UnitTables, HaveTheirRowCounts) {
    EXPECT_EQ(units::unitRows().size(), 440);
    EXPECT_EQ(units::prefixRows().size(), 72);
    EXPECT_EQ(units::dimensionRows().size(), 69);
    EXPECT_EQ(units::baseNames().size(), 10);
    EXPECT_EQ(units::baseSymbols().size(), 10);
    EXPECT_EQ(units::symbolOrder(), (rt::List<int64_t>{1, 0, 2, 5, 3, 6, 7, 4, 8, 9}));
    EXPECT_EQ(units::baseNames()[9], "printing_unit"_s);
    EXPECT_EQ(units::baseSymbols()[1], "kg"_s);
}

TEST(UnitTables, EveryUnitRowHasEightFieldsAndTenExponents) {
    for (const rt::Str& row : units::unitRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        ASSERT_EQ(f.size(), 8) << row.view();
        EXPECT_EQ(f[4].split(","_s).size(), 10) << row.view();
        EXPECT_TRUE(f[3].toFloat().has_value()) << row.view();
    }
}

TEST(UnitTables, RowsKeepTheirPlaces) {
    const rt::List<rt::Str>& rows = units::unitRows();
    EXPECT_EQ(rows[0], "meter|m|meter,m,metre|1|1,0,0,0,0,0,0,0,0,0|0|0|0"_s);
    EXPECT_EQ(rows[4], "gram|g|gram,g|0.001|0,1,0,0,0,0,0,0,0,0|0|0|0"_s);
    EXPECT_EQ(rows[10], "pi|π|pi,π|3.141592653589793|0,0,0,0,0,0,0,0,0,0|0|0|0"_s);
    EXPECT_EQ(rows[439], "millimeter|mm|millimeter|0.001|1,0,0,0,0,0,0,0,0,0|0|0|0"_s);
    EXPECT_EQ(rows[427], "centimeter|cm|centimeter|0.01|1,0,0,0,0,0,0,0,0,0|0|0|0"_s);
    EXPECT_EQ(units::prefixRows()[0], "quecto|1e-30"_s);
    EXPECT_EQ(units::prefixRows()[71], "sesqui|1.5"_s);
    EXPECT_EQ(units::dimensionRows()[0], "area|2,0,0,0,0,0,0,0,0,0"_s);
    EXPECT_EQ(units::dimensionRows()[68], "esu_magnetic_dipole|3.5,0.5,-2,0,0,0,0,0,0,0"_s);
    // A few positions further in, which a unit index stands for.
    const units::UnitRegistry& r = units::reg();
    EXPECT_EQ(r.units[16].name, "speed_of_light"_s);
    EXPECT_EQ(r.units[113].name, "degree_Celsius"_s);
    EXPECT_EQ(r.units[277].name, "inch"_s);
    EXPECT_EQ(r.units[426].name, "dozen"_s);
}

TEST(UnitTables, NoSpellingBelongsToTwoRows) {
    std::set<std::string> seen;
    for (const units::UnitDef& d : units::reg().units)
        for (const rt::Str& a : d.aliases)
            EXPECT_TRUE(seen.insert(a.str()).second) << a.view();
    EXPECT_EQ(static_cast<int64_t>(seen.size()), units::reg().aliasIndex.size());
}

TEST(UnitTables, AllButTheLastThirteenRowsListNameAndSymbol) {
    const units::UnitRegistry& r = units::reg();
    for (int64_t i = 0; i < r.units.size(); ++i) {
        const units::UnitDef& d = r.units[i];
        EXPECT_TRUE(d.aliases.contains(d.name)) << d.name.view();
        if (i < 427)
            EXPECT_TRUE(d.aliases.contains(d.symbol)) << d.name.view();
        else
            EXPECT_EQ(d.aliases, rt::List<rt::Str>{d.name}) << d.name.view();
    }
    EXPECT_FALSE(units::findAlias("kg"_s).has_value());
    EXPECT_FALSE(units::findAlias("mm"_s).has_value());
    EXPECT_EQ(units::findAlias("millimeter"_s)->factor, 0.001);
}

TEST(UnitTables, MassIsBasedOnTheKilogram) {
    EXPECT_EQ(unitNamed("kilogram").factor, 1.0);
    EXPECT_EQ(unitNamed("gram").factor, 0.001);
}

TEST(UnitTables, TemperatureScalesCarryTheirOffsets) {
    const units::UnitDef& f = unitNamed("degree_Fahrenheit");
    EXPECT_NEAR(32 * f.factor + f.offset, 273.15, 1e-12);
    EXPECT_NEAR(212 * f.factor + f.offset, 373.15, 1e-12);
    EXPECT_EQ(unitNamed("delta_degree_Fahrenheit").factor, f.factor);
    EXPECT_EQ(unitNamed("delta_degree_Fahrenheit").offset, 0.0);
    EXPECT_EQ(unitNamed("delta_degree_Celsius").offset, 0.0);
    EXPECT_EQ(unitNamed("degree_Reaumur").factor, 0.8);
    EXPECT_EQ(unitNamed("degree_Reaumur").offset, 273.15);
    EXPECT_EQ(unitNamed("degree_Celsius").offset, 273.15);
    EXPECT_EQ(unitNamed("degree_Rankine").offset, 0.0);
}

TEST(UnitTables, LogarithmicRowsAndOnlyThem) {
    struct Log {
        const char* name;
        double base, factor;
    };
    const Log logs[] = {{"decibelwatt", 10, 10},
                        {"decibelmilliwatt", 10, 10},
                        {"decibelmicrowatt", 10, 10},
                        {"decibel", 10, 10},
                        {"decade", 10, 1},
                        {"octave", 2, 1},
                        {"neper", 2.718281828459045, 0.5}};
    for (const Log& l : logs) {
        EXPECT_EQ(unitNamed(l.name).logBase, l.base) << l.name;
        EXPECT_EQ(unitNamed(l.name).logFactor, l.factor) << l.name;
    }
    int logRows = 0, offsetRows = 0;
    for (const units::UnitDef& d : units::reg().units) {
        logRows += d.logBase != 0;
        offsetRows += d.offset != 0;
    }
    EXPECT_EQ(logRows, 7);
    EXPECT_EQ(offsetRows, 3);
}

TEST(UnitTables, FractionalExponentsKeepTheirHalves) {
    EXPECT_EQ(unitNamed("franklin").dims, dims({1.5, 0.5, -1}));
    EXPECT_EQ(unitNamed("stattesla").dims, dims({-1.5, 0.5, 0}));
    EXPECT_EQ(unitNamed("statohm").dims, dims({-1, 0, 1}));
    EXPECT_EQ(unitNamed("stathenry").dims, dims({-1, 0, 2}));
}

TEST(UnitTables, FootAndInchMarksAreTheLastAliases) {
    EXPECT_EQ(unitNamed("inch").aliases.back(), "\""_s);
    EXPECT_EQ(unitNamed("foot").aliases.back(), "'"_s);
    const units::UnitDef& a = unitNamed("angstrom");
    EXPECT_TRUE(a.aliases.contains("\u00c5"_s));
    EXPECT_TRUE(a.aliases.contains("\u212b"_s));
}

// Factors against definitions and CODATA 2018 values, as relative differences.
TEST(UnitTables, FactorsMatchDefinitionsAndConstants) {
    struct Case {
        const char* name;
        double value;
        double tolerance;
    };
    const double survey = 1200.0 / 3937.0;
    const Case cases[] = {
        // Exact SI and CODATA 2018 values.
        {"speed_of_light", 299792458, 0},
        {"planck_constant", 6.62607015e-34, 1e-15},
        {"elementary_charge", 1.602176634e-19, 1e-15},
        {"boltzmann_constant", 1.380649e-23, 1e-15},
        {"avogadro_constant", 6.02214076e23, 1e-15},
        {"standard_gravity", 9.80665, 0},
        {"standard_atmosphere", 101325, 0},
        {"dirac_constant", 1.054571817e-34, 1e-9},
        {"molar_gas_constant", 8.314462618, 1e-9},
        {"faraday_constant", 96485.33212, 1e-9},
        {"newtonian_constant_of_gravitation", 6.67430e-11, 1e-12},
        {"electron_mass", 9.1093837015e-31, 1e-12},
        {"proton_mass", 1.67262192369e-27, 1e-12},
        {"fine_structure_constant", 7.2973525693e-3, 1e-12},
        {"vacuum_permeability", 1.25663706212e-6, 1e-10},
        {"vacuum_permittivity", 8.8541878128e-12, 1e-10},
        {"impedance_of_free_space", 376.730313668, 1e-10},
        {"rydberg_constant", 10973731.568160, 1e-14},
        {"bohr", 5.29177210903e-11, 1e-10},
        {"hartree", 4.3597447222071e-18, 1e-12},
        {"electron_volt", 1.602176634e-19, 1e-15},
        {"stefan_boltzmann_constant", 5.670374419e-8, 1e-9},
        {"josephson_constant", 483597.8484e9, 1e-10},
        {"von_klitzing_constant", 25812.807459304, 1e-12},
        {"magnetic_flux_quantum", 2.067833848e-15, 1e-9},
        {"classical_electron_radius", 2.8179403262e-15, 1e-10},
        {"thomson_cross_section", 6.6524587321e-29, 1e-10},
        {"atomic_unit_of_time", 2.4188843265857e-17, 1e-11},
        {"second_radiation_constant", 1.438776877e-2, 1e-9},
        {"wien_wavelength_displacement_law_constant", 2.897771955e-3, 1e-9},
        {"bohr_magneton", 9.2740100783e-24, 1e-10},
        // Astronomy and time.
        {"light_year", 9460730472580800, 0},
        {"astronomical_unit", 149597870700, 0},
        {"parsec", 3.0856775814913673e16, 1e-15},
        {"year", 31557600, 0},
        {"gregorian_year", 31556952, 0},
        {"fortnight", 1209600, 0},
        // Customary and survey units by their legal definitions.
        {"inch", 0.0254, 0},
        {"foot", 0.3048, 0},
        {"mile", 1609.344, 0},
        {"survey_foot", survey, 1e-15},
        {"survey_mile", 5280 * survey, 1e-15},
        {"chain", 66 * survey, 1e-15},
        {"furlong", 660 * survey, 1e-15},
        {"acre", 43560 * survey * survey, 1e-15},
        {"nautical_mile", 1852, 0},
        {"pound", 0.45359237, 0},
        {"ounce", 0.45359237 / 16, 1e-15},
        {"grain", 64.79891e-6, 1e-15},
        {"troy_ounce", 31.1034768e-3, 1e-15},
        {"force_pound", 4.4482216152605, 1e-15},
        {"pound_force_per_square_inch", 6894.757293168361, 1e-14},
        {"gallon", 3.785411784e-3, 1e-15},
        {"imperial_gallon", 4.54609e-3, 1e-15},
        {"fluid_ounce", 29.5735295625e-6, 1e-14},
        {"bushel", 35.23907016688e-3, 1e-14},
        {"oil_barrel", 158.987294928e-3, 1e-14},
        {"international_british_thermal_unit", 1055.05585262, 1e-12},
        {"international_calorie", 4.1868, 0},
        {"horsepower", 745.69987158227022, 1e-14},
        {"metric_horsepower", 735.49875, 1e-15},
        {"knot", 1852.0 / 3600, 1e-15},
        {"millimeter_Hg", 133.322387415, 1e-12},
        {"inch_Hg", 3386.388640341, 1e-12},
        {"acre_foot", 43560 * survey * survey * survey, 1e-14},
        {"hectare", 1e4, 0},
        {"liter", 1e-3, 0},
        {"degree", 3.141592653589793 / 180, 1e-15},
        {"byte", 8, 0},
    };
    for (const Case& c : cases) {
        double f = unitNamed(c.name).factor;
        if (c.tolerance == 0)
            EXPECT_EQ(f, c.value) << c.name;
        else
            EXPECT_NEAR(f / c.value, 1.0, c.tolerance) << c.name << " = " << f;
    }
}

TEST(UnitTables, DimensionsOfKinds) {
    EXPECT_EQ(unitNamed("newton").dims, units::mechanicalDims(1, 1, -2));
    EXPECT_EQ(unitNamed("pound_force_per_cubic_foot").dims, units::mechanicalDims(-2, 1, -2));
    EXPECT_EQ(unitNamed("kip_per_linear_foot").dims, units::mechanicalDims(0, 1, -2));
    EXPECT_EQ(unitNamed("ohm").dims, dims({2, 1, -3, 0, 0, -2}));
    EXPECT_EQ(unitNamed("farad").dims, dims({-2, -1, 4, 0, 0, 2}));
    EXPECT_EQ(unitNamed("boltzmann_constant").dims, dims({2, 1, -2, -1}));
    EXPECT_EQ(unitNamed("revolutions_per_minute").dims, dims({0, 0, -1, 0, 1}));
    EXPECT_EQ(unitNamed("byte").dims, dims({0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(unitNamed("pixels_per_inch").dims, dims({-1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(unitNamed("molar").dims, dims({-3, 0, 0, 0, 0, 0, 1}));
}

TEST(UnitRegistry, HasItsPrefixesDimensionsAndNameCharacters) {
    const units::UnitRegistry& r = units::reg();
    ASSERT_EQ(r.prefixNames.size(), 72);
    EXPECT_EQ(r.prefixFactors.size(), 72);
    EXPECT_EQ(r.prefixNames[17], "µ"_s);
    EXPECT_EQ(r.prefixFactors[17], 1e-6);
    EXPECT_EQ(r.prefixNames[30], "deka"_s);
    EXPECT_EQ(r.prefixFactors[65], 1.180591620717411e+21);

    ASSERT_EQ(r.dimensionNames.size(), 93);
    EXPECT_EQ(r.dimensionVectors.size(), 93);
    EXPECT_EQ(r.dimensionNames[24], "heat_transfer_coefficient"_s);
    EXPECT_EQ(r.dimensionVectors[24], dims({0, 1, -3, -1}));
    EXPECT_EQ(r.dimensionNames[25], "length"_s); // the base names follow, "length" a second time
    EXPECT_EQ(r.dimensionNames[34], "printing_unit"_s);
    EXPECT_EQ(r.dimensionNames[35], "wavenumber"_s); // the first dimension row not yet present
    EXPECT_EQ(r.dimensionNames[92], "esu_magnetic_dipole"_s);

    const char* expected[] = {"°", "π", "ℎ",      "ζ", "ħ", "Φ", "σ", "∞", "α", "µ", "ε",  "%", "‰", "\u00c5",
                              "å", "ö", "\u212b", "μ", "Δ", "é", "ℓ", "λ", "Ω", "γ", "\"", "'", "ø"};
    rt::List<rt::Str> chars = r.nameChars.toList();
    ASSERT_EQ(chars.size(), 27);
    for (int64_t i = 0; i < 27; ++i)
        EXPECT_EQ(chars[i].view(), expected[i]) << i;
}

TEST(UnitRegistry, TheRegistryConstantIsImmortal) {
    const units::UnitRegistry& r = units::reg();
    EXPECT_LT(r.units.raw()->header.count, 0);
    EXPECT_LT(r.units[0].name.raw()->header.count, 0);
    EXPECT_LT(r.units[0].aliases.raw()->header.count, 0);
    EXPECT_LT(r.dimensionVectors[0].raw()->header.count, 0);
}

} // namespace
