#include "annot/format.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace annot = zed::annot;
namespace core = zed::core;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

// The inch mark is written [in] in the tables below.
rt::Str inches(const std::string& s) {
    std::string out = s;
    for (size_t at = out.find("[in]"); at != std::string::npos; at = out.find("[in]"))
        out.replace(at, 4, "\"");
    return rt::Str(out);
}

struct LengthCase {
    double value;
    int64_t unit, precision, flags;
    const char* separator;
    int64_t format;
    const char* text;
};

TEST(NumberText, LengthsInEveryForm) {
    const LengthCase cases[] = {
        {1234.5, 1, 2, 0, ".", 0, "1.23E+03"},
        {9.9999, 1, 2, 0, ".", 0, "1.00E+01"},
        {0, 1, 2, 8, ".", 0, "0E+00"},
        {-0.00056, 1, 2, 0, ".", 0, "-5.60E-04"},
        {2.5e-15, 1, 1, 8, ",", 0, "2,5E-15"},
        {1e100, 1, 0, 0, ".", 0, "1E+100"},
        {0.5, 2, 3, 4, ".", 0, ".500"},
        {0.5, 2, 3, 12, ".", 0, ".5"},
        {-0.5, 2, 3, 4, ",", 0, "-,500"},
        {0, 2, 2, 12, ".", 0, "0"},
        {1.25, 6, 2, 0, ".", 0, "1.25"},
        {30.5, 3, 2, 0, ".", 0, "2'-6.50[in]"},
        {23.999, 3, 2, 0, ".", 0, "2'"},
        {24, 3, 2, 1, ".", 0, "2'-0[in]"},
        {6.5, 3, 2, 1, ".", 0, "0'-6.50[in]"},
        {6.5, 3, 2, 2, ".", 0, "0'-6.50[in]"},
        {6.5, 3, 2, 0, ".", 0, "6.50[in]"},
        {6.5, 3, 2, 3, ".", 0, "6.50[in]"},
        {-0.001, 3, 2, 0, ".", 0, "-0.00[in]"},
        {30.5, 4, 1, 0, ".", 0, "2'-6\\S1/2;[in]"},
        {30.5, 4, 1, 0, ".", 1, "2'-6\\S1#2;[in]"},
        {30.5, 4, 1, 0, ".", 2, "2'-6 1/2[in]"},
        {24.25, 4, 2, 0, ".", 2, "2'-1/4[in]"},
        {0.25, 4, 2, 1, ".", 2, "0'-1/4[in]"},
        {11.99, 4, 2, 0, ".", 0, "1'"},
        {0, 4, 0, 0, ".", 0, "0[in]"},
        {0, 4, 0, 1, ".", 0, "0'-0[in]"},
        {2.5, 5, 3, 0, ".", 2, "2 1/2"},
        {2.5, 5, 3, 0, ".", 0, "2\\S1/2;"},
        {0.375, 5, 3, 0, ".", 1, "\\S3#8;"},
        {-0.001, 5, 2, 0, ".", 0, "-0"},
        {NAN, 1, 2, 0, ".", 0, "0"},
        {INFINITY, 4, 2, 0, ".", 0, "0"},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(annot::lengthText(c.value, c.unit, c.precision, c.flags, rt::Str(c.separator), c.format),
                  inches(c.text))
            << c.value << " unit " << c.unit << " precision " << c.precision << " flags " << c.flags;
}

TEST(NumberText, DecimalsRoundHalvesAwayFromZero) {
    EXPECT_EQ(annot::decimalText(2.675, 2), "2.68"_s);
    EXPECT_EQ(annot::decimalText(1.005, 2), "1.01"_s);
    EXPECT_EQ(annot::decimalText(0.5, 0), "1"_s);
    EXPECT_EQ(annot::decimalText(-0.5, 0), "-1"_s);
    EXPECT_EQ(annot::decimalText(-0.004, 2), "0.00"_s);
    EXPECT_EQ(annot::suppressZeros("12.500"_s, false, true), "12.5"_s);
    EXPECT_EQ(annot::suppressZeros("12.000"_s, false, true), "12"_s);
    EXPECT_EQ(annot::suppressZeros("0.50"_s, true, true), ".5"_s);
    EXPECT_EQ(annot::suppressZeros("-0.0"_s, true, true), "0"_s);
    EXPECT_EQ(annot::suppressZeros("100"_s, false, true), "100"_s);
    const auto parts = annot::fractionParts(2.3, 2);
    EXPECT_EQ(parts, (std::array<int64_t, 3>{2, 1, 4}));
    EXPECT_EQ(annot::fractionParts(11.99, 2), (std::array<int64_t, 3>{12, 0, 4}));
    EXPECT_EQ(annot::fractionParts(NAN, 2), (std::array<int64_t, 3>{0, 0, 4}));
}

struct AngleCase {
    double angle;
    int64_t unit, precision, flags;
    const char* text;
};

TEST(NumberText, AnglesInEveryForm) {
    const AngleCase cases[] = {
        {kPi / 4, 2, 2, 0, "50.00g"},
        {kPi / 4, 3, 3, 1, ".785r"},
        {kPi / 4, 0, 2, 2, "45°"},
        {30 * kPi / 180, 4, 0, 0, "N 60° E"},
        {120.5 * kPi / 180, 4, 2, 0, "N 30°30' W"},
        {315 * kPi / 180, 4, 4, 0, "S 45° E"},
        {kPi / 2, 4, 0, 0, "N"},
        {kPi, 4, 0, 0, "W"},
        {2 * kPi, 4, 0, 0, "E"},
        {-kPi / 2, 4, 0, 0, "S"},
        {45.5 * kPi / 180, 1, 1, 0, "45°30'"},
    };
    for (const AngleCase& c : cases)
        EXPECT_EQ(annot::angleText(c.angle, c.unit, c.precision, c.flags, "."_s), rt::Str(c.text))
            << c.angle << " unit " << c.unit;
    EXPECT_EQ(annot::dmsText(45.0, 1, true, "."_s), "45°"_s);
    EXPECT_EQ(annot::dmsText(45.0, 1, false, "."_s), "45°0'"_s);
    EXPECT_EQ(annot::dmsText(12.3456, 5, false, "."_s), inches("12°20'44.2[in]"));
    EXPECT_EQ(annot::dmsText(12.0025, 6, true, "."_s), inches("12°0'9[in]"));
    EXPECT_EQ(annot::dmsText(10.99999, 4, false, "."_s), inches("11°0'0[in]"));
}

// A dimension measuring `m` of the subtype, with the plain variables the table assumes.
core::DimensionData measured(int32_t subtype, double m) {
    core::DimensionData d;
    d.dimType = subtype;
    switch (subtype) {
    case 2: // first line along x, second at the angle, arc point inside the angle
        d.p1X = 0, d.p1Y = 0, d.p2X = 10, d.p2Y = 0;
        d.p3X = 0, d.p3Y = 0, d.defX = 10 * std::cos(m), d.defY = 10 * std::sin(m);
        d.p4X = 5 * std::cos(m / 2), d.p4Y = 5 * std::sin(m / 2);
        break;
    case 3:
        d.p3X = 0, d.p3Y = 0, d.p1X = 1, d.p1Y = 0, d.p2X = std::cos(m), d.p2Y = std::sin(m);
        break;
    case 4:
    case 5:
    case 8:
        d.p3X = m;
        break;
    case 7: // a half circle of radius m / pi
        d.p3X = 0, d.p3Y = 0, d.p1X = m / kPi, d.p2X = -m / kPi, d.defX = 0, d.defY = m / kPi + 5;
        break;
    default:
        d.p2X = m;
        break;
    }
    const std::pair<const char*, double> plain[] = {
        {"DIMLUNIT", 2}, {"DIMDEC", 2},   {"DIMZIN", 0},    {"DIMFRAC", 0}, {"DIMLFAC", 1},  {"DIMRND", 0},
        {"DIMTDEC", 2},  {"DIMTZIN", 0},  {"DIMTFAC", 1},   {"DIMALTF", 25.4}, {"DIMALTU", 2}, {"DIMALTD", 2},
        {"DIMALTZ", 0},  {"DIMADEC", -1}, {"DIMAUNIT", 0},  {"DIMAZIN", 0}, {"DIMDSEP", 0},  {"DIMLIM", 0},
        {"DIMTOL", 0},   {"DIMALT", 0},   {"DIMTP", 0},     {"DIMTM", 0},   {"DIMALTRND", 0}};
    for (const auto& [name, v] : plain) d.overrides.set(rt::Str(name), v);
    return d;
}

struct TextCase {
    int32_t subtype;
    double m;
    std::vector<std::pair<const char*, double>> vars;
    std::vector<std::pair<const char*, const char*>> texts;
    const char* text;
};

TEST(DimensionText, MeasuredTextFollowsTheVariables) {
    const TextCase cases[] = {
        {0, 50, {}, {}, "50.00"},
        {5, 12.5, {}, {}, "R12.50"},
        {8, 12.5, {}, {}, "R12.50"},
        {4, 25, {}, {}, "Ø25.00"},
        {7, 31.4159, {}, {}, "31.42"},
        {0, 10, {{"DIMLFAC", -2}}, {}, "20.00"},
        {0, 10, {{"DIMLFAC", 0}}, {}, "10.00"},
        {0, 12.375, {{"DIMRND", 0.25}}, {}, "12.50"},
        {0, 12.3, {{"DIMRND", 5}, {"DIMDEC", 0}}, {}, "10"},
        {0, 50, {{"DIMLIM", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.05}}, {}, "\\S50.10^49.95;"},
        {0, 50.02, {{"DIMLIM", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.05}, {"DIMRND", 0.5}}, {}, "\\S50.12^49.97;"},
        {5, 12.5, {{"DIMLIM", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.1}}, {}, "R\\S12.60^12.40;"},
        {0, 50, {{"DIMLIM", 1}, {"DIMTOL", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.05}}, {}, "\\S50.10^49.95;"},
        {0, 50, {{"DIMTOL", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.1}}, {}, "50.00±0.10"},
        {0, 50, {{"DIMTOL", 1}}, {}, "50.00±0.00"},
        {0, 50, {{"DIMTOL", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.05}}, {}, "50.00{\\H1x;\\S+0.10^-0.05;}"},
        {0, 50, {{"DIMTOL", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.05}, {"DIMTFAC", 0.7}}, {}, "50.00{\\H0.7x;\\S+0.10^-0.05;}"},
        {0, 50, {{"DIMTOL", 1}, {"DIMTP", 0.1}, {"DIMTM", -0.02}}, {}, "50.00{\\H1x;\\S+0.10^+0.02;}"},
        {0, 50, {{"DIMTOL", 1}, {"DIMTP", 0}, {"DIMTM", 0.05}, {"DIMTZIN", 8}}, {}, "50.00{\\H1x;\\S0^-0.05;}"},
        {0, 50, {}, {{"DIMPOST", "<> mm"}}, "50.00 mm"},
        {5, 12.5, {}, {{"DIMPOST", "<> TYP"}}, "R12.50 TYP"},
        {0, 50, {{"DIMTOL", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.1}}, {{"DIMPOST", " mm"}}, "50.00 mm±0.10"},
        {0, 1, {{"DIMALT", 1}}, {}, "1.00 [25.40]"},
        {0, 1, {{"DIMALT", 1}}, {{"DIMAPOST", " mm"}}, "1.00 [25.40 mm]"},
        {0, 1, {{"DIMALT", 1}}, {{"DIMAPOST", "([] mm)"}}, "1.00 (25.40 mm)"},
        {0, 1, {{"DIMALT", 1}, {"DIMLFAC", 2}}, {}, "2.00 [50.80]"},
        {0, 1, {{"DIMALT", 1}, {"DIMALTRND", 0.5}}, {}, "1.00 [25.50]"},
        {0, 1, {{"DIMALT", 1}, {"DIMTOL", 1}, {"DIMTP", 0.01}, {"DIMTM", 0.01}}, {}, "1.00±0.01 [25.40]"},
        {0, 38.1, {{"DIMALT", 1}, {"DIMALTF", 1 / 25.4}, {"DIMALTU", 5}, {"DIMALTD", 3}, {"DIMFRAC", 2}}, {}, "38.10 [1 1/2]"},
        {0, 38.1, {{"DIMALT", 1}, {"DIMALTF", 1 / 25.4}, {"DIMALTU", 5}, {"DIMALTD", 3}}, {}, "38.10 [1\\S1/2;]"},
        {0, 12.5, {{"DIMDSEP", 44}}, {}, "12,50"},
        {0, 12.5, {{"DIMDSEP", 44}, {"DIMTOL", 1}, {"DIMTM", 0.05}}, {}, "12,50{\\H1x;\\S0,00^-0,05;}"},
        {2, kPi / 4, {}, {}, "45.00°"},
        {3, kPi / 4, {{"DIMADEC", 0}}, {}, "45°"},
        {2, 45.5 * kPi / 180, {{"DIMAUNIT", 1}, {"DIMADEC", 1}}, {}, "45°30'"},
        {2, kPi / 4, {{"DIMTOL", 1}, {"DIMTP", 0.1}, {"DIMTM", 0.1}, {"DIMALT", 1}}, {{"DIMPOST", "<> x"}}, "45.00°"},
        {0, 30.5, {{"DIMLUNIT", 4}, {"DIMDEC", 1}}, {}, "2'-6\\S1/2;[in]"},
    };
    const core::Drawing drawing = core::newDrawing(true);
    for (const TextCase& c : cases) {
        core::DimensionData d = measured(c.subtype, c.m);
        for (const auto& [name, v] : c.vars) d.overrides.set(rt::Str(name), v);
        for (const auto& [name, v] : c.texts) d.textOverrides.set(rt::Str(name), rt::Str(v));
        EXPECT_EQ(annot::measurementText(drawing, d), inches(c.text)) << "subtype " << c.subtype << " value " << c.m;
    }
}

TEST(DimensionText, OverrideRules) {
    const core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d = measured(0, 50);
    EXPECT_EQ(annot::dimensionText(drawing, d), "50.00"_s);
    d.textOverride = " "_s;
    EXPECT_EQ(annot::dimensionText(drawing, d), ""_s); // a single blank: no text
    d.textOverride = "<>"_s;
    EXPECT_EQ(annot::dimensionText(drawing, d), "50.00"_s);
    d.textOverride = "L=<> (<>)"_s;
    EXPECT_EQ(annot::dimensionText(drawing, d), "L=50.00 (50.00)"_s);
    d.textOverride = "TYP"_s;
    EXPECT_EQ(annot::dimensionText(drawing, d), "TYP"_s);
}

TEST(DimensionText, MeasurementsBySubtype) {
    core::DimensionData d;
    d.p2X = 30, d.p2Y = 40;
    d.angle = kPi / 2;
    EXPECT_NEAR(annot::dimMeasurement(d), 40, 1e-12); // rotated at 90 degrees
    d.dimType = 1;
    EXPECT_NEAR(annot::dimMeasurement(d), 50, 1e-12); // aligned
    core::DimensionData o;
    o.dimType = 6;
    o.defX = 1, o.defY = 10, o.p1X = 4, o.p1Y = 2;
    EXPECT_NEAR(annot::dimMeasurement(o), 8, 1e-12); // y ordinate, never negative
    // An arc length whose arc point lies on the reflex side measures the longer arc.
    core::DimensionData a;
    a.dimType = 7;
    a.p1X = 1, a.p2Y = 1, a.defX = -1, a.defY = -1;
    EXPECT_NEAR(annot::dimMeasurement(a), 1.5 * kPi, 1e-12);
    // Parallel lines give no angle: the stored measurement stands.
    core::DimensionData p;
    p.dimType = 2;
    p.p2X = 1, p.p3Y = 1, p.defX = 1, p.defY = 1, p.measurement = 0.25;
    EXPECT_EQ(annot::dimMeasurement(p), 0.25);
}

} // namespace
