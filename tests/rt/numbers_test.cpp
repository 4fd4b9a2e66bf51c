// Clamps and fixed-decimal number text.
#include "rt/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(Numbers, FloatFormat) {
    struct Case {
        double value;
        int64_t decimals;
        const char* expected;
    };
    const Case cases[] = {
        {-0.004, 2, "0.00"},
        {-0.005, 2, "-0.01"}, // the binary value lies just beyond the tie
        {-0.0, 0, "0"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.125, 2, "0.12"}, // an exact tie rounds to the even digit
        {1e20, 0, "100000000000000000000"},
        {3.14159, 99, "3.141590000000000"},
        {1.5, -3, "2"},
        {12.3456, 2, "12.35"},
        {-7.25, 1, "-7.2"},
        {1e-7, 3, "0.000"},
        {NAN, 2, "NaN"},
        {INFINITY, 2, "inf"},
        {-INFINITY, 0, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::floatFormat(c.value, c.decimals).str(), c.expected) << c.value;
    EXPECT_EQ(rt::floatFormat(1.7976931348623157e308, 15).byteSize(), 309 + 16);
}

TEST(Numbers, Clamps) {
    struct Case {
        double value, low, high, expected;
    };
    const Case cases[] = {
        {NAN, 0, 1, 0}, {5, NAN, 1, 1}, {5, 3, 1, 1}, {0.5, 0, 1, 0.5}, {-2, 0, 1, 0}, {7, 0, NAN, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::floatClamp(c.value, c.low, c.high), c.expected);
    EXPECT_EQ(rt::floatClamp(NAN, NAN, 4), 4);
    EXPECT_TRUE(std::isnan(rt::floatClamp(NAN, NAN, NAN)));
    EXPECT_EQ(rt::intClamp(5, 10, 1), 1);
    EXPECT_EQ(rt::intClamp(5, 1, 10), 5);
    EXPECT_EQ(rt::intClamp(INT64_MIN, -3, 3), -3);
    EXPECT_TRUE(rt::floatIsFinite(1e308));
    EXPECT_FALSE(rt::floatIsFinite(INFINITY));
    EXPECT_FALSE(rt::floatIsFinite(NAN));
    EXPECT_TRUE(rt::floatIsNan(NAN));
    EXPECT_FALSE(rt::floatIsNan(INFINITY));
}

} // namespace
