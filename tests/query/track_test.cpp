#include "query/track.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::query;

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
} // namespace

TEST(TrackAngles, SetsAndCounts) {
    struct Case {
        const char* what;
        double inc;
        int64_t tracking, rays;
    } cases[] = {
        {"90 degrees", 90 * kDeg, 2, 4},
        {"45 degrees", 45 * kDeg, 4, 8},
        {"7 degrees", 7 * kDeg, 26, 51},
        {"zero", 0, 2, 0},
        {"negative 90", -90 * kDeg, 2, 4},
        // An increment from a damaged settings file must not ask for millions of rays per cursor move.
        {"1e-8 radians", 1e-8, 180, 360},
        {"not a number", NAN, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trackAngles(0, true, c.inc, false).size(), c.tracking) << c.what;
        EXPECT_EQ(polarAngles(0, c.inc).size(), c.rays) << c.what;
    }
    rt::List<double> r = polarAngles(0, 90 * kDeg);
    for (int64_t j = 0; j < 4; ++j)
        EXPECT_NEAR(r[j], j * kPi / 2, 1e-12);
    rt::List<double> t = trackAngles(0.25, false, 0, false);
    EXPECT_NEAR(t[0], 0.25, 1e-12);
    EXPECT_NEAR(t[1], 0.25 + kPi / 2, 1e-12);
    rt::List<double> iso = trackAngles(0, false, 0, true);
    ASSERT_EQ(iso.size(), 3);
    EXPECT_NEAR(iso[2], 5 * kPi / 6, 1e-12);
}

TEST(TrackAlignment, CrossingsAndSinglePaths) {
    rt::List<double> angles{0, kPi / 2};
    // On one horizontal line the crossings fall on the acquired points and are skipped.
    rt::List<AcquiredPoint> level{AcquiredPoint{0, 0, 0, 1}, AcquiredPoint{10, 0, 0, 2}};
    auto r = alignPoint(Point2{5, 0.2}, level, angles, 0.5, {});
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->twoPaths);
    EXPECT_NEAR(r->x, 5, 1e-12);
    EXPECT_NEAR(r->y, 0, 1e-12);
    rt::List<AcquiredPoint> offset{AcquiredPoint{0, 0, 0, 1}, AcquiredPoint{10, 5, 0, 2}};
    r = alignPoint(Point2{9.8, 0.3}, offset, angles, 0.5, {});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->twoPaths);
    EXPECT_NEAR(r->x, 10, 1e-12);
    EXPECT_NEAR(r->y, 0, 1e-12);
    r = alignPoint(Point2{0.3, 4.8}, offset, angles, 0.5, {});
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->x, 0, 1e-12);
    EXPECT_NEAR(r->y, 5, 1e-12);
    EXPECT_FALSE(alignPoint(Point2{30, 30}, offset, angles, 0.5, {}));
}

TEST(TrackPolar, RaysOrthoAndGrid) {
    rt::List<double> rays = polarAngles(0, 45 * kDeg);
    EXPECT_FALSE(polarPoint(Point2{1, 1}, Point2{1, 1}, rays, 0.5, std::nullopt));
    auto p = polarPoint(Point2{1, 1}, Point2{1, 1}, rays, 0.5, kPi / 4);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->distance, 0);
    p = polarPoint(Point2{10, 0.3}, Point2{0, 0}, rays, 0.5, std::nullopt);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 10, 1e-12);
    EXPECT_NEAR(p->y, 0, 1e-12);
    // Behind a single ray there is nothing.
    EXPECT_FALSE(polarPoint(Point2{-10, 0.1}, Point2{0, 0}, {0.0}, 0.5, std::nullopt));

    Point2 o = orthoPoint(Point2{3, 3}, Point2{0, 0}, 0, false, 0);
    EXPECT_EQ(o, (Point2{3, 0}));
    o = orthoPoint(Point2{1, 3}, Point2{0, 0}, 0, false, 0);
    EXPECT_EQ(o, (Point2{0, 3}));

    EXPECT_EQ(gridSnap(Point2{14, 17}, Point2{0, 0}, 0, 10, 0, false), (Point2{10, 17}));
    EXPECT_EQ(gridSnap(Point2{15, -15}, Point2{0, 0}, 0, 10, 10, false), (Point2{20, -20}));
    EXPECT_EQ(gridSnap(Point2{3, 4}, Point2{0, 0}, 0, 10, 0, true), (Point2{3, 4}));
    Point2 g = gridSnap(Point2{0.1, 0.05}, Point2{0, 0}, 0, 0, 1, true);
    EXPECT_NEAR(g.x, 0, 1e-12);
    EXPECT_NEAR(g.y, 0, 1e-12);
    // Huge coordinates finish.
    g = gridSnap(Point2{1e18, 1e18}, Point2{0, 0}, 0, 0, 1, true);
    EXPECT_TRUE(std::isfinite(g.x));
}
