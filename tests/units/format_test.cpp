// Number text with at most a given number of decimals and no trailing zeros.
#include "units/format.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FormatNumber, DropsTrailingZerosAndKeepsTheDecimalsLimit) {
    struct Case {
        double value;
        int64_t decimals;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2.5, 3, "2.5"},
        {2, 3, "2"},
        {12.345678, 2, "12.35"},
        {0.1 + 0.2, 15, "0.3"},
        {100, 0, "100"},
        {2.5, -1, "2"}, // written with 0 decimals: the tie goes to the even neighbour of the exact value
        {2.7, -1, "3"},
        {-0.0001, 2, "0"},
        {-0.0, 3, "0"},
        {-1.25, 1, "-1.2"},
        {-1.5, 3, "-1.5"},
        {1e20, 2, "100000000000000000000"},
        {1.0 / 3, 6, "0.333333"},
        {1.0 / 3, 40, "0.333333333333333"}, // at most 15 decimals
        {1234.5, 1, "1234.5"},
        {inf, 2, "inf"},
        {-inf, 2, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(units::formatNumber(c.value, c.decimals).view(), c.text) << c.value;
}

TEST(FixedText, ClampsDecimalsAndDropsTheSignOfZero) {
    EXPECT_EQ(units::fixedText(2.5, 3).view(), "2.500");
    EXPECT_EQ(units::fixedText(-0.0001, 2).view(), "0.00");
    EXPECT_EQ(units::fixedText(-0.004, -3).view(), "0");
    EXPECT_EQ(units::fixedText(1, 99).view(), "1.000000000000000");
}

} // namespace
