#include "geom/polygon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace geom = zed::geom;
using zed::geom::Point2;
using Loop = rt::List<Point2>;
using Loops = rt::List<rt::List<Point2>>;

namespace {

Loop rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double signedTotal(const Loops& loops) {
    double sum = 0;
    for (const Loop& l : loops)
        sum += geom::polygonArea(l);
    return sum;
}

// A simple star-shaped polygon with n vertices at random radii around (cx, cy).
Loop randomStar(std::mt19937_64& rng, double cx, double cy, int n) {
    std::uniform_real_distribution<double> radius(2.0, 10.0);
    Loop out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = radius(rng);
        out.push({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return out;
}

} // namespace

TEST(PolygonMeasures, Area) {
    EXPECT_EQ(geom::polygonArea({}), 0.0);
    EXPECT_EQ(geom::polygonArea({{0, 0}, {1, 1}}), 0.0);
    EXPECT_DOUBLE_EQ(geom::polygonArea(rect(0, 0, 1, 1)), 1.0);
    EXPECT_DOUBLE_EQ(geom::polygonArea({{0, 1}, {1, 1}, {1, 0}, {0, 0}}), -1.0);
    EXPECT_DOUBLE_EQ(geom::polygonArea({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), 1.0);
    EXPECT_EQ(geom::polygonArea({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), 0.0);
    // Far from the origin the fan form keeps the exact value.
    EXPECT_DOUBLE_EQ(geom::polygonArea(rect(1e8, 1e8, 1e8 + 3, 1e8 + 2)), 6.0);
    // A triangle with a known area.
    EXPECT_DOUBLE_EQ(geom::polygonArea({{0, 0}, {4, 0}, {0, 3}}), 6.0);
}

TEST(PolygonMeasures, PointInPolygon) {
    const Loop sq = rect(0, 0, 10, 10);
    const double tol = 10 * std::max(10 * 1e-9, 1e-12); // M = 10
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {5, 5, true},
        {15, 5, false},
        {10, 5, true}, // on an edge
        {0, 0, true},  // on a vertex
        {10 + 0.9 * tol, 5, true},
        {10 + 1.1 * tol, 5, false},
        {-1, 0, false},
        {5, -1e-3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geom::pointInPolygon(c.x, c.y, sq), c.inside) << c.x << ", " << c.y;
    EXPECT_FALSE(geom::pointInPolygon(0, 0, {{0, 0}, {1, 1}}));
    // Even-odd: a loop that winds twice around the same square reads its inside as outside.
    const Loop twice{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.001}, {10, 0.001}, {10, 10}, {0, 10}};
    EXPECT_FALSE(geom::pointInPolygon(5, 5, twice));
    // A vertex at the point's height counts once where the boundary passes through.
    const Loop diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    EXPECT_TRUE(geom::pointInPolygon(0, 0, diamond));
    EXPECT_FALSE(geom::pointInPolygon(-2, 0, diamond));
    // A zero-length edge is measured to its start.
    EXPECT_TRUE(geom::pointInPolygon(1, 1, {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}));
}

TEST(PolygonBoolean, TwoOverlappingSquares) {
    const Loops a{rect(0, 0, 1, 1)}, b{rect(0.5, 0, 1.5, 1)};
    struct Case {
        int64_t mode;
        double area;
    } cases[] = {{geom::kClipIntersection, 0.5}, {geom::kClipUnion, 1.5}, {geom::kClipDifference, 0.5}};
    for (const Case& c : cases) {
        const Loops r = geom::clipPolygon(a, b, c.mode);
        ASSERT_EQ(r.size(), 1) << c.mode;
        EXPECT_NEAR(geom::polygonArea(r[0]), c.area, 1e-12) << c.mode;
        EXPECT_EQ(r[0].size(), 4) << c.mode; // collinear points removed
    }
}

TEST(PolygonBoolean, HoleInside) {
    const Loops outer{rect(0, 0, 10, 10)}, inner{rect(2, 2, 4, 4)};
    Loops r = geom::clipPolygon(outer, inner, geom::kClipIntersection);
    ASSERT_EQ(r.size(), 1);
    EXPECT_NEAR(geom::polygonArea(r[0]), 4, 1e-12);
    r = geom::clipPolygon(outer, inner, geom::kClipDifference);
    ASSERT_EQ(r.size(), 2);
    double areas[2] = {geom::polygonArea(r[0]), geom::polygonArea(r[1])};
    std::sort(areas, areas + 2);
    EXPECT_NEAR(areas[0], -4, 1e-12); // the hole runs clockwise
    EXPECT_NEAR(areas[1], 100, 1e-12);
    r = geom::clipPolygon(outer, inner, geom::kClipUnion);
    ASSERT_EQ(r.size(), 1);
    EXPECT_NEAR(geom::polygonArea(r[0]), 100, 1e-12);

    // A subject with a hole (two loops, even-odd) united with a square over the hole's edge.
    const Loops holed{rect(0, 0, 10, 10), rect(3, 3, 7, 7)};
    const Loops bar{rect(5, 4, 12, 6)};
    EXPECT_NEAR(signedTotal(geom::clipPolygon(holed, bar, geom::kClipUnion)), 84 + 8, 1e-9);
    EXPECT_NEAR(signedTotal(geom::clipPolygon(holed, bar, geom::kClipIntersection)), 6 + 0, 1e-9);
    EXPECT_NEAR(signedTotal(geom::clipPolygon(holed, bar, geom::kClipDifference)), 84 - 6, 1e-9);
}

TEST(PolygonBoolean, IdenticalAndTouching) {
    const Loops a{rect(0, 0, 1, 1)};
    EXPECT_NEAR(signedTotal(geom::clipPolygon(a, a, geom::kClipIntersection)), 1, 1e-12);
    EXPECT_EQ(geom::clipPolygon(a, a, geom::kClipIntersection).size(), 1);
    EXPECT_EQ(geom::clipPolygon(a, a, geom::kClipUnion).size(), 1);
    EXPECT_TRUE(geom::clipPolygon(a, a, geom::kClipDifference).empty());

    // Sharing an edge: the union is one rectangle of 4 corners; the intersection is empty.
    const Loops right{rect(1, 0, 2, 1)};
    Loops u = geom::clipPolygon(a, right, geom::kClipUnion);
    ASSERT_EQ(u.size(), 1);
    EXPECT_EQ(u[0].size(), 4);
    EXPECT_NEAR(geom::polygonArea(u[0]), 2, 1e-12);
    EXPECT_TRUE(geom::clipPolygon(a, right, geom::kClipIntersection).empty());
    EXPECT_NEAR(signedTotal(geom::clipPolygon(a, right, geom::kClipDifference)), 1, 1e-12);

    // Touching at a corner: the union keeps two loops.
    u = geom::clipPolygon(a, {rect(1, 1, 2, 2)}, geom::kClipUnion);
    ASSERT_EQ(u.size(), 2);
    EXPECT_NEAR(geom::polygonArea(u[0]), 1, 1e-12);
    EXPECT_NEAR(geom::polygonArea(u[1]), 1, 1e-12);
}

TEST(PolygonBoolean, DegenerateInput) {
    EXPECT_TRUE(geom::clipPolygon({}, {}, geom::kClipUnion).empty());
    EXPECT_TRUE(geom::clipPolygon({Loop{{0, 0}}}, {Loop{{1, 1}, {2, 2}}}, geom::kClipUnion).empty());
    // Points closer than tol snap together; a tiny edge disappears, the square stays.
    const Loop nearlyRepeated{{0, 0}, {1, 0}, {1, 1e-13}, {1, 1}, {0, 1}};
    Loops r = geom::clipPolygon({nearlyRepeated}, {}, geom::kClipUnion);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].size(), 4);
    // A sliver whose area is at most tol^2 is dropped.
    EXPECT_TRUE(geom::clipPolygon({Loop{{0, 0}, {1, 0}, {0.5, 1e-13}}}, {}, geom::kClipUnion).empty());
    // Coordinates that are not numbers or are infinite do not crash.
    (void)geom::clipPolygon({Loop{{0, 0}, {NAN, 0}, {1, 1}}}, {rect(0, 0, 1, 1)}, geom::kClipUnion);
    (void)geom::clipPolygon({Loop{{0, 0}, {INFINITY, 0}, {1, 1}}}, {rect(0, 0, 1, 1)},
                            geom::kClipIntersection);
    // A loop that winds twice: even-odd, so the doubly covered square is outside.
    const Loop fig8{{0, 0}, {2, 2}, {2, 0}, {0, 2}}; // a bow tie: two triangles of area 1
    EXPECT_NEAR(std::fabs(signedTotal(geom::clipPolygon({fig8}, {}, geom::kClipUnion))), 2, 1e-12);
}

TEST(PolygonBoolean, RandomAreaIdentities) {
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 40; ++round) {
        const int n = 5 + static_cast<int>(rng() % 40), m = 5 + static_cast<int>(rng() % 40);
        std::uniform_real_distribution<double> off(-8, 8);
        const Loop a = randomStar(rng, 0, 0, n);
        const Loop b = randomStar(rng, off(rng), off(rng), m);
        const double A = geom::polygonArea(a), B = geom::polygonArea(b);
        const double U = signedTotal(geom::clipPolygon({a}, {b}, geom::kClipUnion));
        const double I = signedTotal(geom::clipPolygon({a}, {b}, geom::kClipIntersection));
        const double D = signedTotal(geom::clipPolygon({a}, {b}, geom::kClipDifference));
        const double E = signedTotal(geom::clipPolygon({b}, {a}, geom::kClipDifference));
        const double tol = 1e-7 * (A + B);
        EXPECT_NEAR(U, A + B - I, tol) << round;
        EXPECT_NEAR(D, A - I, tol) << round;
        EXPECT_NEAR(U, D + E + I, tol) << round;
        EXPECT_GE(I, -tol);
        EXPECT_LE(I, std::min(A, B) + tol);
    }
}
