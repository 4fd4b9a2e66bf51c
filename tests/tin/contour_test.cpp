#include "fixtures.hpp"
#include "tin/contour.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed;
using namespace zed::tin;
using zed::tin::testing::gridSurface;
using zed::tin::testing::surfaceOf;

namespace {

// A square pyramid over [-a, a]^2 with its apex at height h; the four ridges are breaklines, so
// every triangle lies in one face and the surface is the pyramid exactly.
Surface pyramid(int n, double a, double h) {
    auto f = [a, h](double x, double y) { return h * (1 - std::max(std::fabs(x), std::fabs(y)) / a); };
    int c = n / 2;
    return gridSurface(n, 2 * a / n, -a, -a, f,
                       {{{0, 0}, {c, c}}, {{n, 0}, {c, c}}, {{n, n}, {c, c}}, {{0, n}, {c, c}}});
}

} // namespace

TEST(TinContours, EmptyCases) {
    Surface s = gridSurface(4, 1, 0, 0, [](double x, double) { return x; });
    EXPECT_EQ(buildContours(s, 0, 0, 4), ContourLevels{});
    EXPECT_EQ(buildContours(s, -1, 0, 4), ContourLevels{});
    EXPECT_EQ(buildContours(s, 1, 3, 2), ContourLevels{});
    EXPECT_EQ(buildContours(Surface{}, 1, 0, 4), ContourLevels{});
}

TEST(TinContours, SingleTriangleFromTheEdgeCases) {
    Surface s = surfaceOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 2}}, {0, 1, 2});
    ContourLevels c = buildContours(s, 1, 0, 2);
    ASSERT_EQ(c.levels, (rt::List<double>{1}));
    ASSERT_EQ(c.lines[0].size(), 1);
    EXPECT_EQ(c.lines[0][0].size(), 2);
    // Levels 1, 2 and 3 are tried for first 0.3, last 3.0: level 3 just inside the last.
    Surface tall = surfaceOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 4}}, {0, 1, 2});
    EXPECT_EQ(buildContours(tall, 1, 0.3, 3.0).levels, (rt::List<double>{1, 2, 3}));
}

TEST(TinContours, PlaneGivesStraightOpenLines) {
    Surface s = gridSurface(10, 1, 0, 0, [](double x, double y) { return 0.5 * x + 0 * y; });
    ContourLevels c = buildContours(s, 1.25, 0, 5);
    // Level 0 crosses nothing (every corner is at or above it); level 5 runs along the edge x = 10,
    // whose corners are exactly at the level and so count as above.
    ASSERT_EQ(c.levels, (rt::List<double>{1.25, 2.5, 3.75, 5}));
    for (int64_t i = 0; i < c.levels.size(); ++i) {
        ASSERT_EQ(c.lines[i].size(), 1);
        const rt::List<Point2>& line = c.lines[i][0];
        EXPECT_NEAR(polylineLength(line), 10, 1e-9);
        for (const Point2& p : line)
            EXPECT_NEAR(p.x, c.levels[i] * 2, 1e-12);
    }
}

TEST(TinContours, PyramidGivesClosedSquares) {
    const double a = 10, h = 8;
    Surface s = pyramid(20, a, h);
    ContourLevels c = buildContours(s, 2, 1, 7);
    ASSERT_EQ(c.levels, (rt::List<double>{2, 4, 6}));
    for (int64_t i = 0; i < c.levels.size(); ++i) {
        ASSERT_EQ(c.lines[i].size(), 1) << c.levels[i];
        const rt::List<Point2>& line = c.lines[i][0];
        double half = a * (1 - c.levels[i] / h);
        EXPECT_EQ(line[0], line[line.size() - 1]); // closed, bit for bit
        EXPECT_NEAR(polylineLength(line), 8 * half, 1e-9);
        for (const Point2& p : line)
            EXPECT_NEAR(std::max(std::fabs(p.x), std::fabs(p.y)), half, 1e-9);
    }
}

TEST(TinContours, ParaboloidContoursLieOnTheInterpolant) {
    // z = x^2 + y^2 on a grid of spacing 0.5: every contour point lies on a grid edge where the
    // linear interpolant reaches the level, so x^2 + y^2 lies between the level less the
    // interpolant's largest error over an edge (h^2/2 on a diagonal of length h sqrt 2) and the level.
    const double h = 0.5;
    Surface s = gridSurface(40, h, -10, -10, [](double x, double y) { return x * x + y * y; });
    ContourLevels c = buildContours(s, 10, 10, 90);
    ASSERT_EQ(c.levels.size(), 9);
    for (int64_t i = 0; i < c.levels.size(); ++i) {
        double L = c.levels[i];
        ASSERT_EQ(c.lines[i].size(), 1);
        const rt::List<Point2>& line = c.lines[i][0];
        EXPECT_EQ(line[0], line[line.size() - 1]);
        for (const Point2& p : line) {
            double r2 = p.x * p.x + p.y * p.y;
            EXPECT_LE(r2, L + 1e-9);
            EXPECT_GE(r2, L - h * h / 2 - 1e-9);
        }
        // The length approaches the circle's circumference.
        EXPECT_NEAR(polylineLength(line), 2 * M_PI * std::sqrt(L), 0.02 * 2 * M_PI * std::sqrt(L));
    }
}

TEST(TinContours, PointHelpers) {
    rt::List<Point2> five{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    EXPECT_EQ(contourPointAt(true, 5, five, -1), (Point2{4, 0}));
    EXPECT_EQ(contourPointAt(true, 5, five, 5), (Point2{0, 0}));
    EXPECT_EQ(contourPointAt(false, 5, five, -1), (Point2{0, 0}));
    EXPECT_EQ(contourPointAt(false, 5, five, 7), (Point2{4, 0}));
    rt::List<int64_t> order{0, 1, 2, 3};
    rt::List<double> values{1, 3, 3, 2};
    EXPECT_EQ(order.sortedBy(byValueDescending(values)), (rt::List<int64_t>{1, 2, 3, 0}));
}
