// The small helpers the kernel shares with the spatial index: angle reduction, box union, unit vectors.
#include "geom/basics.hpp"
#include "geom/vec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zed::geom;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(SmallHelpers, ReduceAngleIsTheExactRemainderInZeroToTwoPi) {
    const double twoPi = kTwoPi;
    struct Case {
        double in, out;
    } cases[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {-1.0, twoPi - 1.0},
        {twoPi, 0.0},
        {-1e-20, 0.0}, // would round up to 2 pi
        {3.0 * twoPi + 0.5, std::fmod(3.0 * twoPi + 0.5, twoPi)},
        {1e6, std::fmod(1e6, twoPi)}, // exact, where a - 2 pi floor(a / 2 pi) loses bits
        {-1e6, std::fmod(-1e6, twoPi) + twoPi},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reduceAngle(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(reduceAngle(kNaN)));
}

TEST(SmallHelpers, UnionBoxSkipsEmptyBoxes) {
    const Box a{0, 0, 1, 1}, b{-1, 0.5, 0.5, 3};
    Box u = a;
    unionBox(u, b);
    EXPECT_EQ(u, (Box{-1, 0, 1, 3}));
    Box empty;
    unionBox(empty, b);
    EXPECT_EQ(empty, b);
    u = a;
    unionBox(u, Box{});
    EXPECT_EQ(u, a);
    unionBox(u, Box{5, 5, 4, 6}); // inverted in x: empty
    EXPECT_EQ(u, a);
    EXPECT_EQ(unitOrZero({3, 4}), (Point2{0.6, 0.8}));
    EXPECT_EQ(unitOrZero({1e-10, 0}), (Point2{}));
    EXPECT_EQ(unitOrZero({kNaN, 1}), (Point2{}));
}
