#include "cmd/parse.hpp"

#include "core/drawing_types.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using namespace zed;
using namespace rt::literals;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr std::optional<double> kNone = std::nullopt;

struct RealCase {
    const char* text;
    int64_t mode;
    std::optional<double> want;
};

void expectNear(const std::optional<double>& got, const std::optional<double>& want, const char* text,
                double tol = 1e-12) {
    ASSERT_EQ(got.has_value(), want.has_value()) << "text: " << text;
    if (want) {
        EXPECT_NEAR(*got, *want, tol) << "text: " << text;
    }
}

} // namespace

// clang-format off
TEST(ParseReal, NumbersFeetInchesFractionsAndArithmetic) {
    const RealCase cases[] = {
        {"7", 2, 7.0}, {"7.", 2, 7.0}, {".5", 2, 0.5}, {"1e3", 2, 1000.0}, {"2.5E-2", 2, 0.025},
        {"1e+2", 2, 100.0}, {"1e", 2, kNone}, {"2(3)", 2, kNone}, {"3+", 2, kNone}, {"", 2, kNone},
        {"   ", 2, kNone}, {"  12.5  ", 2, 12.5}, {".", 2, kNone}, {"abc", 2, kNone}, {"1 2", 2, kNone},
        {"1+2*3", 2, 7.0}, {"(1+2)*3", 2, 9.0}, {"2^-1", 2, 0.5}, {"--3", 2, 3.0}, {"-2^2", 2, 4.0},
        {"-2*3", 2, -6.0}, {"2*3^2", 2, 36.0}, {"2^3^2", 2, 64.0}, {"8/2/2", 2, 2.0}, {"2-3-4", 2, -5.0},
        {"10/(5-5)", 2, kNone}, {"10/0.0", 2, kNone}, {"( 1 + 2 ) * 3", 2, 9.0}, {"\t4\t*\t2", 2, 8.0},
        {"(1+2", 2, kNone}, {"1+2)", 2, kNone}, {"1e999", 2, kNone}, {"1/0", 2, kNone}, {"1.5/2", 2, 0.75},
        {"3-2", 4, 1.0}, {"3-2", 2, 1.0}, {"25/2", 2, 12.5}, {"(10+15)/2", 2, 12.5},
        {"(-8)^(1/3)", 2, kNone},
    };
    for (const RealCase& c : cases) expectNear(cmd::parseReal(rt::Str(c.text), c.mode), c.want, c.text);
}

TEST(ParseReal, FeetAndInchesInEveryUnitsMode) {
    struct Case { const char* text; std::optional<double> want; };
    const Case cases[] = {
        {"5'", 60.0}, {"5'6", 66.0}, {"5'6\"", 66.0}, {"5'-6\"", 66.0}, {"5'6-1/2\"", 66.5},
        {"5'6 1/2\"", 66.5}, {"5'1/2", 60.5}, {"1.5'", 18.0}, {"60\"", 60.0}, {"5' 6", kNone},
        {"2'", 24.0}, {"2'+6", 30.0}, {"-5'6", -66.0}, {"5'6.25", 66.25}, {"5'-x", kNone}, {"5'6-1/0\"", kNone},
        {"1'2'", kNone}, {"3\"*2", 6.0},
    };
    for (int64_t mode = 1; mode <= 5; ++mode)
        for (const Case& c : cases) expectNear(cmd::parseReal(rt::Str(c.text), mode), c.want, c.text);
}

TEST(ParseReal, DashFractionsOnlyInArchitecturalAndFractionalUnits) {
    const RealCase cases[] = {
        {"1-1/2", 4, 1.5}, {"1-1/2", 5, 1.5}, {"1-1/2", 2, 0.5}, {"1-1/2", 1, 0.5}, {"1-1/2", 3, 0.5},
        {"1-1/2\"", 4, 1.5}, {"3/4", 4, 0.75}, {"1-1/0", 4, kNone}, {"2-3", 4, -1.0}, {"1/2/2", 2, 0.25},
    };
    for (const RealCase& c : cases) expectNear(cmd::parseReal(rt::Str(c.text), c.mode), c.want, c.text);
}
// clang-format on

TEST(ParseReal, ALongRunOfOpeningParenthesesIsNoNumberNotACrash) {
    for (const char* unit : {"(", "-", "+", "-("}) {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += unit;
        text += "1";
        EXPECT_EQ(cmd::parseReal(rt::Str(text), 2), std::nullopt) << unit;
    }
    // Nesting that a person types still works.
    std::string deep(50, '(');
    deep += "2";
    deep += std::string(50, ')');
    EXPECT_EQ(cmd::parseReal(rt::Str(deep), 2), 2.0);
}

TEST(ParseReal, ScannersLeaveTheCursorWhereItWasWhenTheyFindNothing) {
    cmd::ParseCursor c = cmd::makeParseCursor("x12"_s, 2);
    EXPECT_EQ(cmd::scanNumber(c), std::nullopt);
    EXPECT_EQ(c.pos, 0);
    c = cmd::makeParseCursor("3/0"_s, 2);
    EXPECT_EQ(cmd::scanFraction(c), std::nullopt);
    EXPECT_EQ(c.pos, 0);
    c = cmd::makeParseCursor("3/4x"_s, 2);
    EXPECT_EQ(cmd::scanFraction(c), 0.75);
    EXPECT_EQ(c.pos, 3);
    c = cmd::makeParseCursor("5.e"_s, 2);
    EXPECT_EQ(cmd::scanDecimal(c), 5.0);
    EXPECT_EQ(c.pos, 2); // the "." is passed over, the lone "e" is not an exponent
}

TEST(ParseInteger, WholeNumbersOnly) {
    const struct {
        const char* text;
        std::optional<int64_t> want;
    } cases[] = {{"3", 3}, {"-4", -4}, {"6/2", 3}, {"2.5", std::nullopt}, {"1e15", std::nullopt},
                 {"999999999999999", 999999999999999}, {"x", std::nullopt}, {"0.9999999999999", 1}};
    for (const auto& c : cases) EXPECT_EQ(cmd::parseInteger(rt::Str(c.text)), c.want) << c.text;
}

// clang-format off
TEST(ParseAngle, EveryUnitForm) {
    const RealCase cases[] = {
        {"90", 0, 90 * kDeg}, {"100g", 0, 90 * kDeg}, {"1.5r", 0, 1.5}, {"45d30'", 0, 45.5 * kDeg},
        {"45d30'36\"", 0, 45.51 * kDeg}, {"45°30′", 0, 45.5 * kDeg}, {"45º30′18″", 0, 45.505 * kDeg},
        {"-45d", 0, -45 * kDeg}, {"45d30", 0, (45 + 30.0 / 3600) * kDeg}, {"30'", 0, kNone},
        {"1.5", 3, 1.5}, {"100", 2, 90 * kDeg}, {"45", 1, 45 * kDeg}, {"45", 4, 45 * kDeg},
        {"200G", 0, 180 * kDeg}, {"2R", 2, 2.0}, {"90/2", 0, 45 * kDeg}, {"", 0, kNone}, {"r", 0, kNone},
        {"  -10.5  ", 0, -10.5 * kDeg}, {"xd", 0, kNone}, {"10dx'", 0, kNone}, {"10d5'x", 0, kNone},
        {"infd", 0, kNone}, {"nand", 0, kNone}, {"1e999r", 0, kNone}, {"12D", 0, 12 * kDeg},
        // Huge numbers stay finite on their way into radians; a sum of parts that overflows is no angle.
        {"1.00000203e308", 2, 1.00000203e308 * (M_PI / 200)}, {"1.7e308g", 0, 1.7e308 * (M_PI / 200)},
        {"1e308", 0, 1e308 * kDeg}, {"1.797e308d1.797e308'", 0, kNone},
    };
    for (const RealCase& c : cases) expectNear(cmd::parseAngle(rt::Str(c.text), c.mode), c.want, c.text);
}

TEST(ParseBearing, SurveyorsBearingsLettersAndAngles) {
    struct Case { const char* text; cmd::AngleSettings s; std::optional<double> want; };
    const cmd::AngleSettings plain{};
    const cmd::AngleSettings base90{0, 90 * kDeg, false};
    const cmd::AngleSettings clockwise{0, 10 * kDeg, true};
    const cmd::AngleSettings grads{2, 0.0, false};
    const Case cases[] = {
        {"N45E", plain, 45 * kDeg}, {"N45W", plain, 135 * kDeg}, {"S45E", plain, 315 * kDeg},
        {"S45W", plain, 225 * kDeg}, {"n 30 d e", plain, 60 * kDeg}, {"N90E", plain, 0.0},
        {"N0E", plain, 90 * kDeg}, {"N91E", plain, kNone}, {"N45d30'E", plain, 44.5 * kDeg},
        {"s12.5w", plain, 257.5 * kDeg}, {"N", plain, 90 * kDeg}, {"E", plain, 0.0},
        {"S", plain, 270 * kDeg}, {"W", plain, 180 * kDeg}, {"E", base90, 0.0}, {"0", base90, 90 * kDeg},
        {"N45E", base90, 45 * kDeg}, {"30", clockwise, -20 * kDeg}, {"S45E", clockwise, 315 * kDeg},
        {"100", grads, 90 * kDeg}, {"NE", plain, kNone}, {"", plain, kNone}, {"N-1E", plain, kNone},
    };
    for (const Case& c : cases) expectNear(cmd::parseBearing(rt::Str(c.text), c.s), c.want, c.text);
}
// clang-format on

TEST(ParseAngleInput, FollowsTheDrawingsUnitsAndDirectionButNotItsBase) {
    core::Drawing d;
    d.header.angleClockwise = true;
    d.header.angleBase = 45 * kDeg;
    expectNear(cmd::parseAngleInput("30"_s, d), -30 * kDeg, "30");
    expectNear(cmd::parseBearing("30"_s, d), 15 * kDeg, "30");
    d.header.angularUnits = 3;
    d.header.angleClockwise = false;
    expectNear(cmd::parseAngleInput("1.5"_s, d), 1.5, "1.5");
    expectNear(cmd::parseAngleInput("junk"_s, d), std::nullopt, "junk");
}
