// Number texts, number parsing and string interpolation.
#include "rt/abi.hpp"
#include "rt/raw_strings.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using rawstrings::S;
using rawstrings::take;
using rt::InterpolationPart;
using rt::StringObject;

namespace {

std::string floatText(double v) {
    return take(rt_float_to_text(v));
}

std::optional<int64_t> toInt(std::string_view t) {
    int64_t v = 12345;
    if (!rt_string_to_int(S(t), &v)) {
        EXPECT_EQ(v, 12345) << "written on failure: " << t;
        return std::nullopt;
    }
    return v;
}

std::optional<double> toFloat(std::string_view t) {
    double v = 0.25;
    if (!rt_string_to_float(S(t), &v)) {
        EXPECT_EQ(v, 0.25) << "written on failure: " << t;
        return std::nullopt;
    }
    return v;
}

InterpolationPart textPart(const StringObject* s) {
    return {0, reinterpret_cast<uint64_t>(s)};
}
InterpolationPart intPart(int64_t v) {
    return {1, static_cast<uint64_t>(v)};
}
InterpolationPart floatPart(double v) {
    return {2, std::bit_cast<uint64_t>(v)};
}

TEST(NumberText, BoolsAndIntegers) {
    EXPECT_EQ(take(rt_bool_to_text(true)), "true");
    EXPECT_EQ(take(rt_bool_to_text(false)), "false");
    struct Case {
        int64_t value;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-1, "-1"},
                 {1000000, "1000000"},
                 {INT64_MAX, "9223372036854775807"},
                 {INT64_MIN, "-9223372036854775808"}};
    for (const Case& c : cases)
        EXPECT_EQ(take(rt_int_to_text(c.value)), c.text);
}

TEST(NumberText, FloatText) {
    struct Case {
        double value;
        std::string text;
    } cases[] = {
        {0.30000000000000004, "0.30000000000000004"},
        {0.1, "0.1"},
        {2.5, "2.5"},
        {-2.5, "-2.5"},
        {2.0, "2.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-3.0, "-3.0"},
        {1e-7, "0.0000001"},
        {-1.25e-5, "-0.0000125"},
        {123.456, "123.456"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"}, // the largest float below 1e16
        {9007199254740993.0, "9007199254740992.0"}, // not representable: the nearest float
        {1e16, "1" + std::string(16, '0')},
        {1.5e16, "15" + std::string(15, '0')},
        {1e300, "1" + std::string(300, '0')},
        {-1e21, "-1" + std::string(21, '0')},
        {DBL_MAX, "17976931348623157" + std::string(292, '0')},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {std::nan(""), "NaN"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(floatText(c.value), c.text) << c.text;
}

TEST(NumberText, FloatTextReadsBackAsTheSameFloat) {
    std::vector<double> values = {0.1,
                                  1.0 / 3,
                                  -2.0 / 3,
                                  1e-300,
                                  4.9406564584124654e-324,
                                  2.2250738585072014e-308,
                                  123456789.123456789,
                                  1e22,
                                  1.7976931348623157e308,
                                  6.02214076e23,
                                  1e16 - 2};
    for (double v : values) {
        std::string t = floatText(v);
        EXPECT_EQ(t.find('e'), std::string::npos) << t;
        std::optional<double> back = toFloat(t);
        ASSERT_TRUE(back) << t;
        EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(v)) << t;
    }
}

TEST(NumberText, FloatTextIntoReportsWhatDoesNotFit) {
    char buffer[400];
    EXPECT_EQ(rt_float_text_into(1e-7, buffer, 40), 9);
    EXPECT_EQ(std::string(buffer, 9), "0.0000001");
    EXPECT_EQ(rt_float_text_into(1e-300, buffer, 40), -1);
    EXPECT_EQ(rt_float_text_into(1e-300, buffer, 400), 302);
    EXPECT_EQ(rt_float_text_into(-2.0, buffer, 4), 4);
    EXPECT_EQ(rt_float_text_into(-2.0, buffer, 3), -1);
    EXPECT_EQ(rt_float_text_into(-INFINITY, buffer, 3), -1);
}

TEST(NumberText, TextToInteger) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {
        {" +42 ", 42},
        {"-17", -17},
        {"007", 7},
        {"\u00a0\u3000-5\u2029", -5},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"1_000", std::nullopt},
        {"1,000", std::nullopt},
        {"0x10", std::nullopt},
        {"+-1", std::nullopt},
        {"1.0", std::nullopt},
        {"١٢", std::nullopt}, // only ASCII digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(toInt(c.text), c.value) << c.text;
}

TEST(NumberText, TextToFloat) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {" 1e3 ", 1000.0},
        {"INF", inf},
        {"-Infinity", -inf},
        {"+inf", inf},
        {"1,5", std::nullopt},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"1e99999999999999999999999", inf},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5e1", -5.0},
        {"2.5E-3", 0.0025},
        {"1e+2", 100.0},
        {"0.1", 0.1},
        {"\u00a012.5\u3000", 12.5},
        {"9007199254740993", 9007199254740992.0}, // halfway: ties to even
        {"9007199254740995", 9007199254740996.0},
        {"2.4703282292062328e-324", 5e-324},
        {"2.4703282292062327e-324", 0.0},
        {"0e99999", 0.0},
        {"000123.4500", 123.45},
        {".", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1..2", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
        {"1_000.5", std::nullopt},
        {"1 000", std::nullopt},
        {"infinit", std::nullopt},
        {"infinityy", std::nullopt},
        {"nan1", std::nullopt},
        {"++1", std::nullopt},
        {"1e5.0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toFloat(c.text), c.value) << c.text;

    std::optional<double> negativeZero = toFloat("-0");
    ASSERT_TRUE(negativeZero);
    EXPECT_TRUE(std::signbit(*negativeZero));
    std::optional<double> nan = toFloat(" NaN ");
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));

    // Many digits are read exactly, not cut short.
    std::string longDigits = "0." + std::string(300, '0') + "1" + std::string(200, '0') + "e300";
    EXPECT_EQ(toFloat(longDigits), 0.1);
}

TEST(NumberText, InterpolationJoinsTextsAndNumbers) {
    S x("x = "), y(", y = ");
    InterpolationPart parts[] = {textPart(x), intPart(3), textPart(y), floatPart(2.0)};
    EXPECT_EQ(take(rt_string_interpolate(parts, 4)), "x = 3, y = 2.0");
    EXPECT_EQ(take(rt_string_interpolate(parts, 0)), "");

    // More floats than the measuring pass keeps, among integers at the extremes.
    std::vector<InterpolationPart> many;
    std::string expected;
    S comma(",");
    for (int i = 0; i < 20; ++i) {
        double v = (i % 2 ? -1.0 : 1.0) * (i + 0.5) * 1e-3;
        many.push_back(floatPart(v));
        many.push_back(textPart(comma));
        many.push_back(intPart(i % 3 == 0 ? INT64_MIN : i));
        expected += floatText(v) + "," + take(rt_int_to_text(i % 3 == 0 ? INT64_MIN : i));
    }
    EXPECT_EQ(take(rt_string_interpolate(many.data(), static_cast<int64_t>(many.size()))), expected);
}

TEST(NumberText, InterpolationOfLongFloatTextsMatchesFloatText) {
    S before("v="), after(" end");
    for (double v : {1e-300, -1e300, 5e-324}) {
        InterpolationPart parts[] = {textPart(before), floatPart(v), intPart(-12), textPart(after),
                                     floatPart(0.5)};
        EXPECT_EQ(take(rt_string_interpolate(parts, 5)), "v=" + floatText(v) + "-12 end0.5");
    }
}

} // namespace
