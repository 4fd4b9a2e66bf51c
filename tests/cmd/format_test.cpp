#include "cmd/format.hpp"

#include "core/drawing_types.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace zed;
using namespace rt::literals;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

std::string s(const rt::Str& t) { return t.str(); }

} // namespace

// clang-format off
TEST(FormatNumber, EveryModeAtPrecisions0248) {
    const struct { double value; int64_t mode; const char* p0; const char* p2; const char* p4; const char* p8; } rows[] = {
        {1234.5678, 1, "1E+03", "1.23E+03", "1.2346E+03", "1.23456780E+03"},
        {1234.5678, 2, "1235", "1234.57", "1234.5678", "1234.56780000"},
        {1234.5678, 3, "102'-11\"", "102'-10.57\"", "102'-10.5678\"", "102'-10.56780000\""},
        {1234.5678, 4, "102'-11\"", "102'-10 1/2\"", "102'-10 9/16\"", "102'-10 145/256\""},
        {1234.5678, 5, "1235", "1234 1/2", "1234 9/16", "1234 145/256"},
        {-0.4, 1, "-4E-01", "-4.00E-01", "-4.0000E-01", "-4.00000000E-01"},
        {-0.4, 2, "0", "-0.40", "-0.4000", "-0.40000000"},
        {-0.4, 3, "-0'-0\"", "-0'-0.40\"", "-0'-0.4000\"", "-0'-0.40000000\""},
        {-0.4, 4, "-0'-0\"", "-0'-0 1/2\"", "-0'-0 3/8\"", "-0'-0 51/128\""},
        {-0.4, 5, "0", "-1/2", "-3/8", "-51/128"},
        {0.0, 1, "0E+00", "0.00E+00", "0.0000E+00", "0.00000000E+00"},
        {0.0, 3, "0'-0\"", "0'-0.00\"", "0'-0.0000\"", "0'-0.00000000\""},
        {147.5, 3, "12'-4\"", "12'-3.50\"", "12'-3.5000\"", "12'-3.50000000\""},
        {147.5, 4, "12'-4\"", "12'-3 1/2\"", "12'-3 1/2\"", "12'-3 1/2\""},
        {11.999, 3, "1'-0\"", "1'-0.00\"", "0'-11.9990\"", "0'-11.99900000\""},
        {11.999, 4, "1'-0\"", "1'-0\"", "1'-0\"", "1'-0\""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(s(cmd::formatNumber(r.value, r.mode, 0)), r.p0) << r.value << " mode " << r.mode;
        EXPECT_EQ(s(cmd::formatNumber(r.value, r.mode, 2)), r.p2) << r.value << " mode " << r.mode;
        EXPECT_EQ(s(cmd::formatNumber(r.value, r.mode, 4)), r.p4) << r.value << " mode " << r.mode;
        EXPECT_EQ(s(cmd::formatNumber(r.value, r.mode, 8)), r.p8) << r.value << " mode " << r.mode;
    }
}

TEST(FormatNumber, RoundingCarriesNegativeZeroAndOutOfRangeCodes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct { double value; int64_t mode, prec; const char* want; } cases[] = {
        {0.03125, 2, 4, "0.0312"}, {2.5, 2, 0, "2"}, {147.5, 2, 0, "148"}, {9.9999, 1, 2, "1.00E+01"},
        {0.0004, 1, 2, "4.00E-04"}, {1e-300, 1, 2, "1.00E-300"}, {-0.00001, 2, 4, "0.0000"},
        {-0.00001, 4, 4, "-0'-0\""}, {-0.00001, 5, 4, "0"}, {-0.00001, 1, 2, "-1.00E-05"},
        {1.0 / 3.0, 4, 9, "0'-0 85/256\""}, {1.0 / 3.0, 5, 100, "85/256"}, {1.0 / 3.0, 2, 16, "0.333333333333333"},
        {2.75, 5, -1, "3"}, {2.75, 2, -3, "3"}, {1.5, 0, 2, "1.50"}, {1.5, 7, 2, "1.50"}, {1.5, -1, 1, "1.5"},
        {nan, 1, 2, "NaN"}, {nan, 4, 2, "NaN"}, {inf, 2, 2, "inf"}, {-inf, 2, 2, "-inf"},
        {-12.0, 4, 0, "-1'-0\""}, {-12.0, 3, 0, "-1'-0\""}, {-5.75, 5, 2, "-5 3/4"}, {-3.0, 5, 2, "-3"},
        {143.99, 4, 2, "12'-0\""}, {0.5, 5, 0, "1"}, {1.5, 5, 0, "2"}, {12345.0, 1, 0, "1E+04"},
        {-0.0, 2, 2, "0.00"}, {-0.0, 4, 2, "0'-0\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(cmd::formatNumber(c.value, c.mode, c.prec)), c.want) << c.value << " mode " << c.mode << " prec " << c.prec;
}
// clang-format on

TEST(FormatNumber, FixedPadAndLength) {
    EXPECT_EQ(s(cmd::formatFixed(-0.0001, 2)), "0.00");
    EXPECT_EQ(s(cmd::formatFixed(-0.0, 0)), "0");
    EXPECT_EQ(s(cmd::formatFixed(2.675, 2)), "2.67"); // the binary value lies below the tie
    EXPECT_EQ(s(cmd::formatFixed(1.0, 40)), "1.000000000000000");
    EXPECT_EQ(s(cmd::padLeft("12.5000"_s, 9)), "  12.5000");
    EXPECT_EQ(s(cmd::padLeft("1234.56789"_s, 9)), "1234.56789");
    EXPECT_EQ(s(cmd::padLeft("ä"_s, 3)), "  ä"); // characters, not bytes
    core::Drawing d;
    EXPECT_EQ(s(cmd::formatLength(d, 12.5)), "12.5000");
    d.header.linearUnits = 4;
    d.header.linearPrecision = 4;
    EXPECT_EQ(s(cmd::formatLength(d, 66.5)), "5'-6 1/2\"");
}

// clang-format off
TEST(FormatBearing, EveryAngularUnitAtPrecisions0245) {
    const struct { double degrees; int64_t units; const char* p0; const char* p2; const char* p4; const char* p5; } rows[] = {
        {45.3, 0, "45", "45.30", "45.3000", "45.30000"},
        {45.3, 1, "45d", "45d18'", "45d18'0\"", "45d18'0.0\""},
        {300.123456, 1, "300d", "300d7'", "300d7'24\"", "300d7'24.4\""},
        {45.3, 2, "50g", "50.33g", "50.3333g", "50.33333g"},
        {45.3, 3, "1r", "0.79r", "0.7906r", "0.79063r"},
        {45.3, 4, "N 45d E", "N 44d42' E", "N 44d42'0\" E", "N 44d42'0.0\" E"},
        {135.25, 4, "N 45d W", "N 45d15' W", "N 45d15'0\" W", "N 45d15'0.0\" W"},
        {200, 4, "S 70d W", "S 70d0' W", "S 70d0'0\" W", "S 70d0'0.0\" W"},
        {300.123456, 4, "S 30d E", "S 30d7' E", "S 30d7'24\" E", "S 30d7'24.4\" E"},
        {90, 4, "N", "N", "N", "N"},
    };
    for (const auto& r : rows) {
        const int64_t precs[] = {0, 2, 4, 5};
        const char* wants[] = {r.p0, r.p2, r.p4, r.p5};
        for (int i = 0; i < 4; ++i) {
            cmd::AngleFormat f{r.units, precs[i], 0.0, false};
            EXPECT_EQ(s(cmd::formatBearing(f, r.degrees * kDeg)), wants[i]) << r.degrees << " units " << r.units << " prec " << precs[i];
        }
    }
}

TEST(FormatBearing, BaseDirectionSnapAndCardinals) {
    const struct { cmd::AngleFormat f; double angle; const char* want; } cases[] = {
        {{0, 2, 10 * kDeg, false}, 30 * kDeg, "20.00"},
        {{0, 2, 10 * kDeg, true}, 30 * kDeg, "340.00"},
        {{0, 2, 0, false}, 2 * M_PI - 1e-13, "0.00"},
        {{3, 2, 0, false}, 2 * M_PI - 1e-13, "6.28r"},
        {{0, 0, 0, false}, -90 * kDeg, "270"},
        {{0, 1, 0, false}, 725 * kDeg, "5.0"},
        {{4, 2, 90 * kDeg, true}, 90 * kDeg, "N"},
        {{4, 0, 0, false}, 0.0, "E"}, {{4, 0, 0, false}, M_PI, "W"}, {{4, 0, 0, false}, 1.5 * M_PI, "S"},
        {{4, 0, 0, false}, 2 * M_PI, "E"}, {{4, 0, 0, false}, -M_PI / 2, "S"},
        {{9, 1, 0, false}, 45 * kDeg, "45.0"}, {{-1, 0, 0, false}, 45 * kDeg, "45"},
        {{2, 0, 0, false}, 90 * kDeg, "100g"},
    };
    for (const auto& c : cases) EXPECT_EQ(s(cmd::formatBearing(c.f, c.angle)), c.want) << c.angle;
    core::Drawing d;
    d.header.angularUnits = 1;
    d.header.angularPrecision = 2;
    EXPECT_EQ(s(cmd::formatBearing(d, 45.3 * kDeg)), "45d18'");
}

TEST(FormatDms, CarriesAndPrecisions) {
    const struct { double degrees; int64_t prec; const char* want; } cases[] = {
        {359.9999, 2, "360d0'"}, {10.5, 0, "11d"}, {10.5, 3, "10d30'0\""}, {44.99999, 5, "45d0'0.0\""},
        {10.5, -2, "11d"}, {0.0, 8, "0d0'0.0000\""}, {12.25, 1, "12d15'"}, {29.999, 4, "29d59'56\""},
        {29.99999999, 4, "30d0'0\""}, {7.0, 3, "7d0'0\""},
    };
    for (const auto& c : cases) EXPECT_EQ(s(cmd::formatDms(c.degrees, c.prec)), c.want) << c.degrees << " prec " << c.prec;
}
// clang-format on
