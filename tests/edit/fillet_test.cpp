#include "edit/fillet.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;

void expectPoint(Point2 p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

FilletCurve xline(double x1, double y1, double x2, double y2) {
    FilletCurve c = lineCurve(x1, y1, x2, y2);
    c.kind = FilletKind::XLine;
    return c;
}

FilletCurve circle(double x, double y, double r) {
    FilletCurve c;
    c.kind = FilletKind::Circle;
    c.centre = {x, y};
    c.radius = r;
    return c;
}

TEST(Fillet, Failures) {
    struct Case {
        FilletCurve a;
        Point2 pa;
        FilletCurve b;
        Point2 pb;
        double radius;
        const char* message;
    } cases[] = {
        {lineCurve(0, 0, 10, 0), {1, 0}, lineCurve(0, 1e-8, 10, 1e-8), {1, 0}, 1, "Lines are collinear."},
        {xline(0, 0, 1, 0), {1, 0}, lineCurve(0, 10, 10, 10), {1, 10}, 1, "First object must be a line or ray."},
        {lineCurve(0, 0, 10, 0), {8, 0}, lineCurve(0, 0, 0, 4), {0, 3}, 5, "Radius is too large."},
        {lineCurve(0, 0, 10, 0), {8, 0}, circle(5, 10, 2), {5, 8}, 0, "Objects do not meet."},
        {circle(0, 0, 1), {1, 0}, circle(100, 0, 1), {99, 0}, 5, "Radius is too large."},
    };
    for (const Case& c : cases) {
        FilletResult r = filletCurves(c.a, c.pa, c.b, c.pb, c.radius);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, rt::Str(c.message));
    }
}

TEST(Fillet, RightAngleWithRadius) {
    FilletResult r = filletCurves(lineCurve(0, 0, 10, 0), {8, 0}, lineCurve(0, 0, 0, 10), {0, 8}, 5);
    ASSERT_TRUE(r.ok) << r.message.view();
    EXPECT_TRUE(r.arc.present);
    expectPoint(r.arc.start, 5, 0);
    expectPoint(r.arc.end, 0, 5);
    expectPoint(r.arc.centre, 5, 5);
    EXPECT_NEAR(r.arc.radius, 5, 1e-12);
    // The arc is the quarter nearest the corner: from 180° to 270°.
    EXPECT_NEAR(r.arc.startAngle, kPi, 1e-9);
    EXPECT_NEAR(r.arc.endAngle, 1.5 * kPi, 1e-9);
    expectPoint(r.first.first, 5, 0);
    expectPoint(r.first.second, 10, 0);
    expectPoint(r.second.first, 0, 5);
    expectPoint(r.second.second, 0, 10);
}

TEST(Fillet, CornerKeepsThePickedSides) {
    FilletResult r = filletCurves(lineCurve(-5, 0, 10, 0), {8, 0}, lineCurve(3, -5, 3, 10), {3, -4}, 0);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.arc.present);
    expectPoint(r.arc.start, 3, 0);
    expectPoint(r.first.first, 3, 0);
    expectPoint(r.first.second, 10, 0);
    expectPoint(r.second.first, 3, -5);
    expectPoint(r.second.second, 3, 0);
}

TEST(Fillet, ParallelLinesGetAHalfCircle) {
    FilletResult r = filletCurves(lineCurve(0, 0, 10, 0), {9, 0}, lineCurve(0, 10, 12, 10), {9, 10}, 1);
    ASSERT_TRUE(r.ok);
    expectPoint(r.arc.centre, 10, 5);
    EXPECT_NEAR(r.arc.radius, 5, 1e-12);
    EXPECT_EQ(r.first, lineCurve(0, 0, 10, 0));
    expectPoint(r.second.first, 0, 10);
    expectPoint(r.second.second, 10, 10);
    // In the other order the construction line becomes a ray from the foot point.
    FilletResult x = filletCurves(lineCurve(0, 10, 12, 10), {11, 10}, xline(0, 0, 1, 0), {5, 0}, 1);
    ASSERT_TRUE(x.ok);
    EXPECT_EQ(x.second.kind, FilletKind::Ray);
    expectPoint(x.second.first, 12, 0);
}

TEST(Fillet, LineAndCircleNearestToThePicks) {
    // A line y = 0 and a circle about (0, 5) of radius 2, 3 apart: radius 1 cannot span the gap.
    EXPECT_EQ(filletCurves(lineCurve(-10, 0, 10, 0), {5, 0}, circle(0, 5, 2), {2, 5}, 1).message,
              "Radius is too large."_s);
    // Radius 2: centres at y = 2, 4 from the circle's centre, so x = ±√7; the picks choose +√7.
    FilletResult r = filletCurves(lineCurve(-10, 0, 10, 0), {5, 0}, circle(0, 5, 2), {2, 5}, 2);
    ASSERT_TRUE(r.ok) << r.message.view();
    expectPoint(r.arc.centre, std::sqrt(7.0), 2);
    expectPoint(r.arc.start, std::sqrt(7.0), 0);
    expectPoint(r.arc.end, 2 * std::sqrt(7.0) / 4, 5 - 2 * 3.0 / 4);
    EXPECT_EQ(r.second.kind, FilletKind::Circle); // a circle stays whole
    expectPoint(r.first.first, std::sqrt(7.0), 0);
    expectPoint(r.first.second, 10, 0);
}

TEST(Fillet, ArcExtendedToItsCorner) {
    FilletCurve a;
    a.kind = FilletKind::Arc;
    a.centre = {0, 0};
    a.radius = 5;
    a.startAngle = kPi / 4;
    a.endAngle = kPi / 2;
    // The line x = 4 meets the full circle at (4, 3), at 36.87°, before the arc's start at 45°.
    FilletResult r = filletCurves(a, {0, 5}, lineCurve(4, -10, 4, 10), {4, 8}, 0);
    ASSERT_TRUE(r.ok) << r.message.view();
    expectPoint(r.arc.start, 4, 3);
    EXPECT_NEAR(r.first.startAngle, std::atan2(3.0, 4.0), 1e-12);
    EXPECT_NEAR(r.first.endAngle, kPi / 2, 1e-12);
}

TEST(Fillet, NotANumberGivesAMessage) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    FilletResult r = filletCurves(lineCurve(nan, 0, 10, 0), {1, 0}, lineCurve(0, 0, 0, 10), {0, 1}, 1);
    EXPECT_FALSE(r.ok);
    r = filletCurves(circle(nan, 0, 1), {1, 0}, lineCurve(0, 0, 0, 10), {0, 1}, 1);
    EXPECT_FALSE(r.ok);
}

} // namespace
} // namespace zed::edit
