// Evaluating quantity expressions, reading unit texts and converting typed values into a field's unit.
#include "units/dimensions.hpp"
#include "units/parse.hpp"
#include "units/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

using namespace rt::literals;
using unitstest::dims;

namespace {

rt::Result<units::ParsedQuantity> evaluate(const char* text, const char* fieldUnit = "") {
    rt::Result<units::ParsedUnit> u = units::parseUnitText(rt::Str(fieldUnit));
    EXPECT_TRUE(u.ok()) << fieldUnit;
    return units::parseQuantity(rt::Str(text), *u);
}

void expectNear(double actual, double expected, const std::string& what) {
    if (std::isinf(expected))
        EXPECT_EQ(actual, expected) << what;
    else
        EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

const units::DimensionVector kPlain = units::zeroDimensions();
const units::DimensionVector kLength = dims({1});

TEST(ParseQuantity, ValuesInBaseUnits) {
    struct Case {
        const char* text;
        const char* field;
        double value;
        units::DimensionVector dims;
        bool plain;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {"2 + 3", "", 5, kPlain, true},
        {"2 × 3 m", "", 6, kLength, false},
        {"6 m / 2 s", "", 3, dims({1, 0, -1}), false},
        {"6 m/s", "", 6, dims({1, 0, -1}), false},
        {"6 m / 2", "", 3, kLength, false},
        {"2.5 m", "", 2.5, kLength, false},
        {"m", "", 1, kLength, false},
        {"2 m + 300", "mm", 2.3, kLength, false},
        {"300 + 2 m", "mm", 2.3, kLength, false},
        {"20 + 5 K", "°C", 25, dims({0, 0, 0, 1}), false}, // only the field unit's factor counts
        {"3 ft 4 in", "", 1.016, kLength, false},
        {"-3 ft 4 in", "", -1.016, kLength, false},
        {"5'6\"", "", 1.6764, kLength, false},
        {"1 m 20 cm", "", 1.2, kLength, false},
        {"1 1/2 in", "", 0.0381, kLength, false},
        {"3/4 in", "", 0.01905, kLength, false},
        {"1/2 m", "", 0.5, kLength, false},
        {"-40 °C", "", 233.15, dims({0, 0, 0, 1}), false},
        {"-(40 °C)", "", -313.15, dims({0, 0, 0, 1}), false},
        {"-(20 °C)", "", -293.15, dims({0, 0, 0, 1}), false},
        {"20 °C", "", 293.15, dims({0, 0, 0, 1}), false},
        {"68 °F", "", 293.15, dims({0, 0, 0, 1}), false},
        {"(15 + 5) °C", "", 293.15, dims({0, 0, 0, 1}), false},
        {"(2 + 3) m", "", 5, kLength, false},
        {"20 dB", "", 100, kPlain, false},
        {"30 dBm", "", 1, dims({2, 1, -3}), false},
        {"sin(30)", "", 0.5, kPlain, true},
        {"sin(0.5236 rad)", "", std::sin(0.5236), kPlain, true},
        {"cos(60 deg)", "", 0.5, kPlain, true},
        {"tan(45)", "", 1, kPlain, true},
        {"asin(1)", "", pi / 2, dims({0, 0, 0, 0, 1}), false},
        {"acos(0)", "", pi / 2, dims({0, 0, 0, 0, 1}), false},
        {"atan(1)", "", pi / 4, dims({0, 0, 0, 0, 1}), false},
        {"log(1000)", "", 3, kPlain, true},
        {"ln(1)", "", 0, kPlain, true},
        {"exp(0)", "", 1, kPlain, true},
        {"sqrt(4 m²)", "", 2, kLength, false},
        {"sqrt(2) * 3 kN·m", "", std::sqrt(2.0) * 3000, dims({2, 1, -2}), false},
        {"abs(-3 m)", "", 3, kLength, false},
        {"round(2.5)", "", 3, kPlain, true},
        {"round(-2.5)", "", -3, kPlain, true},
        {"2^3^2", "", 512, kPlain, true},
        {"2^-1", "", 0.5, kPlain, true},
        {"10^-2", "", 0.01, kPlain, true},
        {"3²", "", 9, kPlain, true},
        {"(2 m)²", "", 4, dims({2}), false},
        {"2 m2", "", 2, dims({2}), false},
        {"2**3", "", 8, kPlain, true},
        {"--5", "", 5, kPlain, true},
        {"+-+5", "", -5, kPlain, true},
        {"9.81 m/s²", "", 9.81, dims({1, 0, -2}), false},
        {"5 kN m", "", 5000, dims({2, 1, -2}), false},
        {"2.5 m + 30 cm", "", 2.8, kLength, false},
        {"1 mi", "", 1609.344, kLength, false},
        {"1 acre", "", 4046.872609874251, dims({2}), false},
        {"2 c", "", 2 * 299792458.0, dims({1, 0, -1}), false},
        {"1 kWh", "", 3.6e6, dims({2, 1, -2}), false},
        {"100 psi", "", 689475.7293168361, dims({-1, 1, -2}), false},
        {"120 pcf", "", 18850.49566154956, dims({-2, 1, -2}), false},
        {"1 hp", "", 745.69987158227022, dims({2, 1, -3}), false},
        {"2 kips / ft", "", 29187.80587441274, dims({0, 1, -2}), false},
    };
    for (const Case& c : cases) {
        rt::Result<units::ParsedQuantity> q = evaluate(c.text, c.field);
        ASSERT_TRUE(q.ok()) << c.text << ": " << q.error().view();
        expectNear(q->value, c.value, c.text);
        EXPECT_EQ(q->dims, c.dims) << c.text;
        EXPECT_EQ(q->plain, c.plain) << c.text;
    }
}

TEST(ParseQuantity, Failures) {
    struct Case {
        const char* text;
        const char* field;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "type a number"},
        {" \t ", "", "type a number"},
        {"5 3", "", "an operator is missing before \"3\""},
        {"5 m)", "", "\")\" can't be here"},
        {"1/0", "", "division by zero"},
        {"1/0 m", "", "division by zero"},
        {"2 m + 3 s", "mm", "can't add a length and a time"},
        {"5 s - 2 m", "mm", "can't add a time and a length"},
        {"2 m + 3", "", "can't add a length and a plain number"},
        {"5 m 3 s", "", "\"5\" and \"3.0\" need an operator between them"},
        {"1.5 1/2 in", "", "an operator is missing before \"1\""},
        {"20 °C + 1 K", "",
         "a temperature in °C or °F, or a level in dB, can't be added to; type it on its own"},
        {"20 °C 5 °C", "", "\"20\" and \"5.0\" need an operator between them"},
        {"2 × 20 °C", "",
         "a temperature in °C or °F, or a level in dB, can't be multiplied; type it on its own"},
        {"(20 °C)²", "", "a temperature in °C or °F, or a level in dB, can't be raised to a power"},
        {"sqrt(20 °C)", "", "sqrt can't take a temperature in °C or °F, or a level in dB"},
        {"sin(2 m)", "", "sin needs an angle"},
        {"asin(2)", "", "asin needs a number from -1 to 1"},
        {"acos(1 m)", "", "acos needs a plain number"},
        {"exp(1 s)", "", "exp needs a plain number"},
        {"ln(0)", "", "ln needs a number above 0"},
        {"log(-1)", "", "log needs a number above 0"},
        {"sqrt(-4)", "", "the square root of a negative number"},
        {"2^(1 m)", "", "a power can't have a unit"},
        {"(2 + 3", "", "a ( isn't closed"},
        {"sqrt(4", "", "a ( isn't closed"},
        {"2 *", "", "a number is missing at the end"},
        {"* 2", "", "\"*\" can't be here"},
        {"²", "", "\"\" can't be here"},
        {"5 xyz", "", "\"xyz\" isn't a unit"},
        {"sin 30", "", "\"sin\" isn't a unit"},
        {"Sin(30)", "", "\"Sin\" isn't a unit"},
        {"5 kdegC", "", "\"degC\" can't have a prefix"},
        {"1/0 + 20 °C × 2", "", "division by zero"},
        {"m^x", "", "a unit's power must be a number"},
        {"3 dB²", "", "\"dB\" can't have a power"},
        {"3 dB m", "", "a log unit like dB can't be combined with others"},
        {"1,5", "", "\",\" can't be used here"},
        {"5\n", "", "\"\n\" can't be used here"},
        {"\n5", "mm", "\"\n\" can't be used here"},
    };
    for (const Case& c : cases) {
        rt::Result<units::ParsedQuantity> q = evaluate(c.text, c.field);
        EXPECT_FALSE(q.ok()) << c.text;
        EXPECT_EQ(q.error().view(), c.message) << c.text;
    }
}

TEST(ParseQuantity, NumericOverflowIsAValueNotAFailure) {
    rt::Result<units::ParsedQuantity> q = evaluate("(-8)^(1/3)");
    ASSERT_TRUE(q.ok());
    EXPECT_TRUE(std::isnan(q->value));
    q = evaluate("1e300 * 1e300");
    ASSERT_TRUE(q.ok());
    EXPECT_TRUE(std::isinf(q->value));
}

// A long run of brackets, signs or powers typed or pasted by a user ends in a message instead of
// exhausting the stack; moderate nesting still reads.
TEST(ParseQuantity, DeepNestingEndsInAMessage) {
    const std::string tooDeep = "the expression is nested too deeply";
    const size_t n = 20000;
    struct Case {
        std::string text;
    };
    const Case cases[] = {
        {std::string(n, '(') + "1"},
        {std::string(n, '(') + "1" + std::string(n, ')')},
        {std::string(n, '-') + "5"},
        {"sqrt(" + std::string(n, '-') + "5)"},
        {[&] {
            std::string s;
            for (size_t i = 0; i < n; ++i)
                s += "2^";
            return s + "1";
        }()},
        {[&] {
            std::string s;
            for (size_t i = 0; i < n; ++i)
                s += "sqrt(";
            return s + "4";
        }()},
    };
    for (const Case& c : cases) {
        rt::Result<units::ParsedQuantity> q = units::parseQuantity(rt::Str(c.text), units::ParsedUnit{});
        EXPECT_FALSE(q.ok());
        EXPECT_EQ(q.error().view(), tooDeep);
    }
    rt::Result<units::ParsedUnit> u = units::parseUnitText(rt::Str([&] {
        std::string s = "m";
        for (size_t i = 0; i < n; ++i)
            s += "^(m";
        return s;
    }()));
    EXPECT_FALSE(u.ok());
    EXPECT_EQ(u.error().view(), tooDeep);

    const size_t fine = 150;
    rt::Result<units::ParsedQuantity> q = units::parseQuantity(
        rt::Str(std::string(fine, '(') + "7 m" + std::string(fine, ')')), units::ParsedUnit{});
    ASSERT_TRUE(q.ok()) << q.error().view();
    EXPECT_EQ(q->value, 7);
    q = units::parseQuantity(rt::Str(std::string(fine, '-') + "5"), units::ParsedUnit{});
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q->value, 5);
    // Long flat sums and products are loops, not nesting.
    std::string sum = "1";
    for (int i = 0; i < 5000; ++i)
        sum += " + 1";
    q = units::parseQuantity(rt::Str(sum), units::ParsedUnit{});
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q->value, 5001);
}

TEST(ParseUnitText, Units) {
    struct Case {
        const char* text;
        double factor;
        units::DimensionVector dims;
        double offset, logBase, logFactor;
        const char* kept;
    };
    const Case cases[] = {
        {"", 1, kPlain, 0, 0, 0, ""},
        {"  ", 1, kPlain, 0, 0, 0, ""},
        {"1", 1, kPlain, 0, 0, 0, "1"},
        {"dimensionless", 1, kPlain, 0, 0, 0, "dimensionless"},
        {"mm", 0.001, kLength, 0, 0, 0, "mm"},
        {" mm\n", 0.001, kLength, 0, 0, 0, "mm"},
        {"°C", 1, dims({0, 0, 0, 1}), 273.15, 0, 0, "°C"},
        {"dB", 1, kPlain, 0, 10, 10, "dB"},
        {"dBm", 0.001, dims({2, 1, -3}), 0, 10, 10, "dBm"},
        {"m²", 1, dims({2}), 0, 0, 0, "m²"},
        {"m2", 1, dims({2}), 0, 0, 0, "m2"},
        {"s⁻¹", 1, dims({0, 0, -1}), 0, 0, 0, "s⁻¹"},
        {"kN·m", 1000, dims({2, 1, -2}), 0, 0, 0, "kN·m"},
        {"kN m", 1000, dims({2, 1, -2}), 0, 0, 0, "kN m"},
        {"m/s²", 1, dims({1, 0, -2}), 0, 0, 0, "m/s²"},
        {"(m/s)^2", 1, dims({2, 0, -2}), 0, 0, 0, "(m/s)^2"},
        {"m^-1", 1, dims({-1}), 0, 0, 0, "m^-1"},
        {"m^+3", 1, dims({3}), 0, 0, 0, "m^+3"},
        {"m^(1/2)", 1, dims({0.5}), 0, 0, 0, "m^(1/2)"},
        {"1000 m", 1000, kLength, 0, 0, 0, "1000 m"},
        {"100", 100, kPlain, 0, 0, 0, "100"},
        {"°C/m", 1, dims({-1, 0, 0, 1}), 0, 0, 0, "°C/m"},
        {"°C²", 1, dims({0, 0, 0, 2}), 0, 0, 0, "°C²"},
        {"kN/m³", 1000, dims({-2, 1, -2}), 0, 0, 0, "kN/m³"},
        {"ft³/s", 0.02831684659199999, dims({3, 0, -1}), 0, 0, 0, "ft³/s"},
    };
    for (const Case& c : cases) {
        rt::Result<units::ParsedUnit> u = units::parseUnitText(rt::Str(c.text));
        ASSERT_TRUE(u.ok()) << c.text << ": " << u.error().view();
        expectNear(u->factor, c.factor, c.text);
        EXPECT_EQ(u->dims, c.dims) << c.text;
        EXPECT_EQ(u->offset, c.offset) << c.text;
        EXPECT_EQ(u->logBase, c.logBase) << c.text;
        EXPECT_EQ(u->logFactor, c.logFactor) << c.text;
        EXPECT_EQ(u->text.view(), c.kept) << c.text;
    }
}

TEST(ParseUnitText, Failures) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"dB/m", "a log unit like dB can't be combined with others"},
        {"xyz", "\"xyz\" isn't a unit"},
        {"m)", "\")\" can't be here"},
        {"dB²", "\"dB\" can't have a power"},
        {"m^x", "a unit's power must be a number"},
        {"m^(2 m)", "a unit's power must be a number"},
        {"kN xyz", "\"xyz\" can't be here"},
        {"10 dB", "a log unit like dB can't be combined with others"},
        {"m,s", "\",\" can't be used here"},
        {"kdegC", "\"degC\" can't have a prefix"},
    };
    for (const Case& c : cases) {
        rt::Result<units::ParsedUnit> u = units::parseUnitText(rt::Str(c.text));
        EXPECT_FALSE(u.ok()) << c.text;
        EXPECT_EQ(u.error().view(), c.message) << c.text;
    }
}

TEST(ParseInUnit, ConvertsIntoTheFieldsUnit) {
    struct Case {
        const char* text;
        const char* unit;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"25", "mm", 25},
        {"2.5 cm", "mm", 25},
        {"1 in", "mm", 25.4},
        {"2 m + 300", "mm", 2300},
        {"3 ft 4 in", "in", 40},
        {"1 1/2 in", "mm", 38.1},
        {"20", "°C", 20},
        {"68 °F", "°C", 20},
        {"300 K", "°C", 26.85},
        {"20 °C", "°C", 20},
        {"-40 °C", "°F", -40},
        {"100 °C", "degF", 212},
        {"1 W", "dBm", 30},
        {"30 dBm", "dBm", 30},
        {"0 W", "dBm", -inf},
        {"100", "dB", 100},
        {"7", "", 7},
        {"30 deg", "", 30 * std::numbers::pi / 180},
        {"1 mi", "km", 1.609344},
        {"1 survey_mile", "sft", 5280},
        {"1 acre", "sq_ft", 43560.0 * 1200 / 3937 * 1200 / 3937 / 0.09290304},
        {"1 atm", "kPa", 101.325},
        {"14.7 psi", "kPa", 101.35293220957495},
        {"1 kip", "kN", 4.4482216152605},
        {"1 gal", "l", 3.785411784},
        {"1 cfs", "l/s", 28.316846592},
        {"1 mph", "km/h", 1.609344},
        {"1 ly", "au", 63241.07708426628},
        {"1 eV", "J", 1.602176634e-19},
        {"1 lbf", "N", 4.4482216152605},
        {"1 ksi", "MPa", 6.894757293168361},
        {"9.81 m/s²", "ft/s²", 32.18503937007874},
        {"2 kN·m", "N m", 2000},
        {"1 ha", "m²", 10000},
        {"45 deg", "rad", std::numbers::pi / 4},
        {"1 turn", "deg", 360},
        {"100 gon", "deg", 90},
        {"1 h 30 min", "min", 90},
        {"1 kWh", "MJ", 3.6},
    };
    for (const Case& c : cases) {
        rt::Result<double> v = units::parseInUnit(rt::Str(c.text), rt::Str(c.unit));
        ASSERT_TRUE(v.ok()) << c.text << " in " << c.unit << ": " << v.error().view();
        expectNear(*v, c.value, std::string(c.text) + " in " + c.unit);
    }
}

TEST(ParseInUnit, Failures) {
    struct Case {
        const char* text;
        const char* unit;
        const char* message;
    };
    const Case cases[] = {
        {"5 s", "mm", "mm is a length, not a time"},
        {"5 m", "", "type a plain number, not a length"},
        {"5 m", "1", "1 is a plain number, not a length"},
        {"5 m", " kPa ", "kPa is a pressure, not a length"},
        {"5", "xyz", "\"xyz\" isn't a unit"},
        {"", "mm", "type a number"},
        {"5 m", "°C", "°C is a temperature, not a length"},
        {"2 kN", "kN/m", "kN/m is a force per length, not a force"},
    };
    for (const Case& c : cases) {
        rt::Result<double> v = units::parseInUnit(rt::Str(c.text), rt::Str(c.unit));
        EXPECT_FALSE(v.ok()) << c.text << " in " << c.unit;
        EXPECT_EQ(v.error().view(), c.message) << c.text << " in " << c.unit;
    }
}

TEST(MatchNumberBeforeUnit, RecognisesThePatterns) {
    auto match = [](const char* text) {
        units::Tokenized t = units::tokenize(rt::Str(text));
        units::QuantityParser p{t.tokens, units::ParsedUnit{}, false, 0, rt::Str(), 0};
        return units::matchNumberBeforeUnit(p);
    };
    auto m = match("5 m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value, 5);
    EXPECT_EQ(m->count, 1);
    m = match("3/4 in");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value, 0.75);
    EXPECT_EQ(m->count, 3);
    m = match("1 1/2 in");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value, 1.5);
    EXPECT_EQ(m->count, 4);
    EXPECT_FALSE(match("1/0 m"));
    EXPECT_FALSE(match("1.5 1/2 in"));
    EXPECT_FALSE(match("m 5"));
    EXPECT_FALSE(match("5 sqrt(4)"));
}

} // namespace
