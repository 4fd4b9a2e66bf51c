#include "geom/hatch.hpp"
#include "geom/patdata.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace rt::literals;
using zed::geom::HatchFamily;
using zed::geom::HatchPattern;
using zed::geom::Point2;
namespace geom = zed::geom;

namespace {

rt::List<rt::List<Point2>> square(double x0, double y0, double x1, double y1) {
    return {rt::List<Point2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

HatchPattern onePattern(HatchFamily f) {
    HatchPattern p;
    p.name = "T"_s;
    p.families.push(f);
    return p;
}

// Sums the lengths of the segments in a hatch result.
double totalLength(const rt::List<double>& xy) {
    double sum = 0;
    for (int64_t i = 0; i + 3 < xy.size(); i += 4)
        sum += std::hypot(xy[i + 2] - xy[i], xy[i + 3] - xy[i + 1]);
    return sum;
}

// The x extents of the horizontal segments that lie on the line at height y.
std::vector<std::pair<double, double>> spansAtHeight(const rt::List<double>& xy, double y) {
    std::vector<std::pair<double, double>> spans;
    for (int64_t i = 0; i < xy.size(); i += 4)
        if (std::fabs(xy[i + 1] - y) < 1e-12) spans.push_back({xy[i], xy[i + 2]});
    return spans;
}

int64_t countHeaders(const rt::List<rt::Str>& lines) {
    int64_t n = 0;
    for (const rt::Str& l : lines)
        if (l.view().front() == '*') ++n;
    return n;
}

} // namespace

TEST(HatchCatalogue, TextConstantsHaveTheirLineAndPatternCounts) {
    EXPECT_EQ(geom::gPatInch().size(), 292);
    EXPECT_EQ(countHeaders(geom::gPatInch()), 54);
    EXPECT_EQ(geom::gPatMM().size(), 44);
    EXPECT_EQ(countHeaders(geom::gPatMM()), 17);
    EXPECT_EQ(geom::gPatExtra().size(), 63);
    EXPECT_EQ(countHeaders(geom::gPatExtra()), 16);
    // Every family line parses: the counts of parsed families and family lines agree.
    for (const auto* text : {&geom::gPatInch(), &geom::gPatMM(), &geom::gPatExtra()}) {
        int64_t families = 0;
        for (const HatchPattern& p : geom::parsePatterns(*text, 1.0))
            families += p.families.size();
        EXPECT_EQ(families + countHeaders(*text), text->size());
    }
}

TEST(HatchCatalogue, TablesHaveTheNamesInOrder) {
    const char* expected[] = {"SOLID",
                              "ANGLE",
                              "ANSI31",
                              "ANSI32",
                              "ANSI33",
                              "ANSI34",
                              "ANSI35",
                              "ANSI36",
                              "ANSI37",
                              "ANSI38",
                              "AR-B816",
                              "AR-B816C",
                              "AR-B88",
                              "AR-BRELM",
                              "AR-BRSTD",
                              "AR-CONC",
                              "AR-HBONE",
                              "AR-PARQ1",
                              "AR-RROOF",
                              "AR-RSHKE",
                              "AR-SAND",
                              "BOX",
                              "BRASS",
                              "BRICK",
                              "BRSTONE",
                              "CLAY",
                              "CORK",
                              "CROSS",
                              "DASH",
                              "DOLMIT",
                              "DOTS",
                              "EARTH",
                              "FLEX",
                              "GRASS",
                              "GRATE",
                              "GRAVEL",
                              "HEX",
                              "HONEY",
                              "HOUND",
                              "INSUL",
                              "LINE",
                              "MUDST",
                              "NET",
                              "NET3",
                              "PLAST",
                              "PLASTI",
                              "SACNCR",
                              "SQUARE",
                              "STARS",
                              "STEEL",
                              "SWAMP",
                              "TRANS",
                              "TRIANG",
                              "ZIGZAG",
                              "ESCHER",
                              "ACAD_ISO02W100",
                              "ACAD_ISO03W100",
                              "ACAD_ISO04W100",
                              "ACAD_ISO05W100",
                              "ACAD_ISO06W100",
                              "ACAD_ISO07W100",
                              "ACAD_ISO08W100",
                              "ACAD_ISO09W100",
                              "ACAD_ISO10W100",
                              "ACAD_ISO11W100",
                              "ACAD_ISO12W100",
                              "ACAD_ISO13W100",
                              "ACAD_ISO14W100",
                              "ACAD_ISO15W100",
                              "GOST_GLASS",
                              "GOST_WOOD",
                              "GOST_GROUND",
                              "DP-CONCRETE",
                              "DP-CONCRETE-R",
                              "DP-BRICK",
                              "DP-BLOCK",
                              "DP-BRICK-SECT",
                              "DP-INSUL-BATT",
                              "DP-INSUL-RIGID",
                              "DP-EARTH",
                              "DP-FILL",
                              "DP-SAND",
                              "DP-GRAVEL",
                              "DP-TIMBER",
                              "DP-TIMBER-END",
                              "DP-STEEL",
                              "DP-PLASTER",
                              "DP-WATER"};
    const auto& inch = geom::hatchPatternsInch();
    const auto& mm = geom::hatchPatternsMM();
    ASSERT_EQ(inch.size(), 88);
    ASSERT_EQ(mm.size(), 88);
    for (int64_t i = 0; i < 88; ++i) {
        EXPECT_EQ(inch[i].name, rt::Str(expected[i])) << i;
        EXPECT_EQ(mm[i].name, rt::Str(expected[i])) << i;
        if (i > 0) {
            EXPECT_FALSE(inch[i].families.empty()) << expected[i];
        }
    }
    EXPECT_EQ(inch[0].description, "Solid fill"_s);
    EXPECT_TRUE(inch[0].families.empty());
}

TEST(HatchCatalogue, TellingRowsAndUnitConversion) {
    const HatchPattern ansi31 = *geom::findHatchPattern("ANSI31"_s, true);
    EXPECT_EQ(ansi31.description, "ANSI Iron, Brick, Stone masonry"_s);
    ASSERT_EQ(ansi31.families.size(), 1);
    EXPECT_DOUBLE_EQ(ansi31.families[0].angle, 45.0);
    EXPECT_DOUBLE_EQ(ansi31.families[0].deltaY, 3.175);

    const HatchPattern ansi32 = *geom::findHatchPattern("ANSI32"_s, false);
    ASSERT_EQ(ansi32.families.size(), 2);
    EXPECT_EQ(ansi32.families[1], (HatchFamily{45, 0.176776695, 0, 0, 0.375, {}}));

    const HatchPattern dots = *geom::findHatchPattern("DOTS"_s, false);
    EXPECT_EQ(dots.families[0], (HatchFamily{0, 0, 0, 0.03125, 0.0625, {0.0, -0.0625}}));
    const HatchPattern conc = *geom::findHatchPattern("AR-CONC"_s, false);
    EXPECT_EQ(conc.families[0], (HatchFamily{50, 0, 0, 4.12975034, -5.89789472, {0.75, -8.25}}));

    const HatchPattern iso = *geom::findHatchPattern("ACAD_ISO02W100"_s, false);
    EXPECT_DOUBLE_EQ(iso.families[0].deltaY, 5 / 25.4);
    ASSERT_EQ(iso.families[0].dashes.size(), 2);
    EXPECT_DOUBLE_EQ(iso.families[0].dashes[0], 12 / 25.4);
    EXPECT_DOUBLE_EQ(iso.families[0].dashes[1], -3 / 25.4);

    const HatchPattern glass = *geom::findHatchPattern("GOST_GLASS"_s, true);
    ASSERT_EQ(glass.families.size(), 3);
    EXPECT_EQ(glass.families[2], (HatchFamily{45, 0, 2.12132, 6, -6, {2.0, -10.0}}));

    for (bool metric : {false, true}) {
        const HatchPattern brick = *geom::findHatchPattern("DP-BRICK"_s, metric);
        EXPECT_DOUBLE_EQ(brick.families[0].deltaY, 86.0);
        EXPECT_EQ(geom::findHatchPattern("DP-CONCRETE-R"_s, metric)->families.size(), 7);
    }
}

TEST(HatchCatalogue, Lookup) {
    EXPECT_EQ(geom::findHatchPattern("  ansi31 "_s, false)->name, "ANSI31"_s);
    EXPECT_EQ(geom::findHatchPattern("solid"_s, true)->name, "SOLID"_s);
    EXPECT_FALSE(geom::findHatchPattern("_USER"_s, false));
    EXPECT_FALSE(geom::findHatchPattern("NO-SUCH"_s, true));
}

TEST(HatchCatalogue, ParsingRules) {
    const rt::List<rt::Str> text{"0, 0, 0, 0, 1"_s,                  // before any header: dropped
                                 "*  a-one ,  Some words, more  "_s, // trimmed name in upper case
                                 "0, 0, 0, 0, 1, 0.5, -0.5"_s,
                                 "0, 0, 0, 1"_s,     // four numbers
                                 "0, 0, x, 0, 1"_s,  // not a number
                                 "0, 0, 0, 0, 1,"_s, // trailing comma
                                 "; a comment"_s,
                                 ""_s,
                                 "  90,1,2,3,4  "_s,
                                 "*B"_s,  // no comma: empty description, no families
                                 "*B"_s}; // duplicates are kept
    const rt::List<HatchPattern> p = geom::parsePatterns(text, 2.0);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].name, "A-ONE"_s);
    EXPECT_EQ(p[0].description, "Some words, more"_s);
    ASSERT_EQ(p[0].families.size(), 2);
    EXPECT_EQ(p[0].families[0], (HatchFamily{0, 0, 0, 0, 2, {1.0, -1.0}}));
    EXPECT_EQ(p[0].families[1], (HatchFamily{90, 2, 4, 6, 8, {}}));
    EXPECT_EQ(p[1].name, "B"_s);
    EXPECT_TRUE(p[1].description.empty());
    EXPECT_TRUE(p[1].families.empty());
    EXPECT_EQ(p[2].name, "B"_s);
}

TEST(HatchCatalogue, NewHatchDefaults) {
    const zed::core::HatchData h = geom::solidHatchPattern();
    EXPECT_EQ(h.patternName, "SOLID"_s);
    EXPECT_TRUE(h.solidFill);
    EXPECT_EQ(h.patternScale, 1.0);
    EXPECT_EQ(h.patternSpacing, 1.0);
    EXPECT_EQ(h.gradientColor1, 0x0000FF);
    EXPECT_EQ(h.gradientColor2, 0xFFFF00);
    EXPECT_FALSE(h.gradientOneColor);
    EXPECT_TRUE(h.loops.empty());
}

TEST(HatchLines, Ansi31InTheUnitSquare) {
    const HatchPattern p = *geom::findHatchPattern("ANSI31"_s, false);
    const rt::List<double> xy = geom::hatchLines(square(0, 0, 1, 1), p, 1.0, 0.0, 0.0, 0.0, 0);
    ASSERT_EQ(xy.size(), 44);
    // The middle line (k = 0) is the diagonal.
    EXPECT_NEAR(xy[20], 0.0, 1e-12);
    EXPECT_NEAR(xy[21], 0.0, 1e-12);
    EXPECT_NEAR(xy[22], 1.0, 1e-12);
    EXPECT_NEAR(xy[23], 1.0, 1e-12);
    // Every segment runs from edge to edge of the square.
    for (int64_t i = 0; i < xy.size(); i += 2) {
        const double x = xy[i], y = xy[i + 1];
        const bool onEdge = std::fabs(x) < 1e-12 || std::fabs(x - 1) < 1e-12 || std::fabs(y) < 1e-12 ||
                            std::fabs(y - 1) < 1e-12;
        EXPECT_TRUE(onEdge) << x << ", " << y;
    }
    // A negative scale is its absolute value; scale 0 and the solid pattern draw nothing.
    EXPECT_EQ(geom::hatchLines(square(0, 0, 1, 1), p, -1.0, 0.0, 0.0, 0.0, 0), xy);
    EXPECT_TRUE(geom::hatchLines(square(0, 0, 1, 1), p, 0.0, 0.0, 0.0, 0.0, 0).empty());
    EXPECT_TRUE(geom::hatchLines(square(0, 0, 1, 1), p, NAN, 0.0, 0.0, 0.0, 0).empty());
    EXPECT_TRUE(geom::hatchLines(square(0, 0, 1, 1), *geom::findHatchPattern("SOLID"_s, false), 1, 0, 0, 0, 0)
                    .empty());
}

TEST(HatchLines, IslandStyles) {
    const HatchPattern lines = onePattern({0, 0, 0, 0, 1, {}});
    auto nested = [](int depth) {
        rt::List<rt::List<Point2>> loops;
        for (int i = 0; i < depth; ++i)
            loops.append(square(i * 10, i * 10, 100 - i * 10, 100 - i * 10));
        return loops;
    };
    // Two squares: the inner one stays empty for styles 0 and 1, and is hatched over for style 2.
    // An edge counts the line through its lower end, so the lines y = 0 .. 99 cross the outer square
    // (width 100), y = 10 .. 89 the middle one (80) and y = 20 .. 79 the inner one (60).
    struct Case {
        int depth;
        int64_t style;
        double length;
    } cases[] = {
        {2, 0, 100 * 100 - 80 * 80}, {2, 1, 100 * 100 - 80 * 80},
        {2, 2, 100 * 100},           {3, 0, 100 * 100 - 80 * 80 + 60 * 60},
        {3, 1, 100 * 100 - 80 * 80}, {3, 7, 100 * 100 - 80 * 80 + 60 * 60},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(totalLength(geom::hatchLines(nested(c.depth), lines, 1, 0, 0, 0, c.style)), c.length,
                    1e-6)
            << c.depth << " " << c.style;
}

TEST(HatchLines, DashesShiftPerLineAndNegativeSpacingReverses) {
    // Dash 1, gap 1; each next line shifted by 0.5 along itself.
    const rt::List<double> up =
        geom::hatchLines(square(0, 0, 4, 1.5), onePattern({0, 0, 0, 0.5, 1, {1, -1}}), 1, 0, 0, 0, 0);
    // Line k = 1 (y = 1) has its sequence shifted by 0.5: dashes at 0.5 .. 1.5 and 2.5 .. 3.5.
    const std::vector<std::pair<double, double>> line1 = spansAtHeight(up, 1.0);
    ASSERT_EQ(line1.size(), 2u);
    EXPECT_NEAR(line1[0].first, 0.5, 1e-12);
    EXPECT_NEAR(line1[0].second, 1.5, 1e-12);
    EXPECT_NEAR(line1[1].first, 2.5, 1e-12);

    const rt::List<double> down =
        geom::hatchLines(square(0, 0, 4, 1.5), onePattern({0, 0, 0, 0.5, -1, {1, -1}}), 1, 0, 0, 0, 0);
    const std::vector<std::pair<double, double>> line1b = spansAtHeight(down, 1.0);
    // Shift -0.5: dashes at [-0.5, 0.5], [1.5, 2.5], [3.5, 4.5] clipped to [0, 4].
    ASSERT_EQ(line1b.size(), 3u);
    EXPECT_NEAR(line1b[0].first, 0.0, 1e-12);
    EXPECT_NEAR(line1b[0].second, 0.5, 1e-12);
    EXPECT_NEAR(line1b[2].second, 4.0, 1e-12);

    // Only dots of zero length: T = 0 draws solid lines.
    const rt::List<double> zeros =
        geom::hatchLines(square(0, 0, 4, 1.5), onePattern({0, 0, 0, 0, 1, {0, 0}}), 1, 0, 0, 0, 0);
    EXPECT_NEAR(totalLength(zeros), 8.0, 1e-12); // the lines y = 0 and y = 1, each 4 long
}

TEST(HatchLines, DotsAreZeroLengthSegments) {
    const HatchPattern dots = onePattern({0, 0, 0, 0, 1, {0, -1}});
    const rt::List<double> xy = geom::hatchLines(square(0.5, 0.5, 3.5, 1.5), dots, 1, 0, 0, 0, 0);
    // Line y = 1, dots at x = 1, 2, 3.
    ASSERT_EQ(xy.size(), 12);
    for (int64_t i = 0; i < 12; i += 4) {
        EXPECT_EQ(xy[i], xy[i + 2]);
        EXPECT_EQ(xy[i + 1], xy[i + 3]);
    }
    EXPECT_NEAR(xy[0], 1.0, 1e-12);
    EXPECT_NEAR(xy[8], 3.0, 1e-12);
}

TEST(HatchLines, VertexOnALine) {
    const HatchPattern lines = onePattern({0, 0, 0, 0, 1, {}});
    // A diamond whose side vertices lie on y = 1: one crossing each, so the line y = 1 is one segment.
    const rt::List<rt::List<Point2>> diamond{rt::List<Point2>{{0, 0}, {1, 1}, {0, 2}, {-1, 1}}};
    const rt::List<double> xy = geom::hatchLines(diamond, lines, 1, 0, 0, 0, 0);
    ASSERT_EQ(xy.size(), 4);
    EXPECT_NEAR(xy[0], -1.0, 1e-12);
    EXPECT_NEAR(xy[2], 1.0, 1e-12);
    // A V touching y = 1 from above at its bottom vertex: two equal crossings, one empty interval.
    const rt::List<rt::List<Point2>> vee{rt::List<Point2>{{-1, 2}, {0, 1}, {1, 2}, {1, 3}, {-1, 3}}};
    const rt::List<double> v = geom::hatchLines(vee, lines, 1, 0, 0, 0, 0);
    for (int64_t i = 0; i < v.size(); i += 4)
        EXPECT_NE(v[i + 1], 1.0);
}

TEST(HatchLines, LimitsAndDegenerateInput) {
    const HatchPattern fine = onePattern({0, 0, 0, 0, 1e-4, {}});
    const HatchPattern coarse = onePattern({0, 0, 0, 0, 1, {}});
    HatchPattern both = coarse;
    both.families.push(fine.families[0]);
    // 1000 / 1e-4 lines is more than 4,000,000: the whole result is empty, also the first family's lines.
    EXPECT_TRUE(geom::hatchLines(square(0, 0, 1000, 1000), both, 1, 0, 0, 0, 0).empty());
    // Loops of fewer than 3 points are ignored.
    const rt::List<rt::List<Point2>> two{rt::List<Point2>{{0, 0}, {1, 1}}};
    EXPECT_TRUE(geom::hatchLines(two, coarse, 1, 0, 0, 0, 0).empty());
    // Points that are not numbers do not crash the generator.
    const rt::List<rt::List<Point2>> bad{rt::List<Point2>{{0, 0}, {NAN, 1}, {5, 5}, {0, 5}},
                                         rt::List<Point2>{{INFINITY, 0}, {1e300, 1}, {0, -1e300}}};
    (void)geom::hatchLines(bad, coarse, 1, 0, 0, 0, 0);
    // Zero spacing draws nothing for that family.
    EXPECT_TRUE(geom::hatchLines(square(0, 0, 5, 5), onePattern({0, 0, 0, 0, 0, {}}), 1, 0, 0, 0, 0).empty());
}

TEST(HatchLines, AngleAndOriginMoveTheLines) {
    // Horizontal lines turned by 90 degrees become vertical lines through the origin's x plus k.
    const HatchPattern lines = onePattern({0, 0.25, 0, 0, 1, {}});
    const rt::List<double> xy = geom::hatchLines(square(0, 0, 3, 3), lines, 1, M_PI / 2, 0.5, 0, 0);
    ASSERT_FALSE(xy.empty());
    for (int64_t i = 0; i < xy.size(); i += 4) {
        EXPECT_NEAR(xy[i], xy[i + 2], 1e-9);
        const double frac = xy[i] - std::floor(xy[i]);
        EXPECT_NEAR(frac, 0.5, 1e-9); // the family origin (0.25, 0) turned is (0, 0.25): x stays 0.5 + k
    }
}
