#include "geom/cut.hpp"

#include "geom/nurbs.hpp"
#include "geom/path.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace geom = zed::geom;
namespace core = zed::core;
using core::EntityKind;
using geom::Point2;
using geom::Primitive;
using geomtest::as;
using geomtest::kPi;
using geomtest::kTwoPi;
using geomtest::payload;

namespace {

core::EntityPayload lineP(double x0, double y0, double x1, double y1) {
    return payload(core::LineData{x0, y0, x1, y1});
}

core::EntityPayload squareP() {
    core::PolylineData d;
    d.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    d.closed = true;
    return payload(d);
}

core::SplineData closedSpline() {
    core::SplineData d;
    d.degree = 3;
    d.closed = true;
    d.controlPoints = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    return d;
}

double pathLength(const Primitive& p) {
    return geom::entityPath(p.kind, p.payload).length;
}

} // namespace

TEST(SubCurve, Lines) {
    struct Case {
        double from, to;
        bool some;
        double x0, x1;
    } cases[] = {{7, 2, true, 2, 7}, {-5, 3, true, 0, 3}, {4, 4, false, 0, 0}, {8, 30, true, 8, 10}};
    for (const Case& c : cases) {
        auto r = geom::subCurve(EntityKind::LINE, lineP(0, 0, 10, 0), c.from, c.to);
        ASSERT_EQ(r.has_value(), c.some);
        if (!r) continue;
        EXPECT_EQ(r->kind, EntityKind::LINE);
        EXPECT_NEAR(as<core::LineData>(r->payload).startX, c.x0, 1e-12);
        EXPECT_NEAR(as<core::LineData>(r->payload).endX, c.x1, 1e-12);
    }
}

TEST(SubCurve, CirclesArcsAndEllipses) {
    const core::EntityPayload circle = payload(core::CircleData{0, 0, 1});
    auto r = geom::subCurve(EntityKind::CIRCLE, circle, 0, kTwoPi);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, EntityKind::ARC);
    EXPECT_EQ(as<core::ArcData>(r->payload).startAngle, 0.0);
    EXPECT_NEAR(as<core::ArcData>(r->payload).endAngle, 0.0, 1e-12);
    r = geom::subCurve(EntityKind::CIRCLE, circle, 5, 1);
    EXPECT_NEAR(as<core::ArcData>(r->payload).startAngle, 5, 1e-12);
    EXPECT_NEAR(as<core::ArcData>(r->payload).endAngle, 1, 1e-12);
    EXPECT_NEAR(pathLength(*r), kTwoPi - 4, 1e-9);

    core::ArcData arc{0, 0, 2, kPi / 2, kPi};
    r = geom::subCurve(EntityKind::ARC, payload(arc), 0, kPi / 2);
    EXPECT_NEAR(as<core::ArcData>(r->payload).startAngle, kPi / 2, 1e-12);
    EXPECT_NEAR(as<core::ArcData>(r->payload).endAngle, 3 * kPi / 4, 1e-12);

    core::EllipseData e{0, 0, 2, 0, 0.5, 0, kTwoPi};
    const double L = geom::entityPath(EntityKind::ELLIPSE, payload(e)).length;
    r = geom::subCurve(EntityKind::ELLIPSE, payload(e), L / 4, L / 2);
    ASSERT_TRUE(r);
    EXPECT_NEAR(as<core::EllipseData>(r->payload).startParam, kPi / 2, 1e-6);
    EXPECT_NEAR(as<core::EllipseData>(r->payload).endParam, kPi, 1e-6);
    EXPECT_NEAR(pathLength(*r), L / 4, 1e-6);
}

TEST(SubCurve, PolylinesWrapAndSkipZeroLengthStarts) {
    auto r = geom::subCurve(EntityKind::LWPOLYLINE, squareP(), 35, 5);
    ASSERT_TRUE(r);
    const auto& p = as<core::PolylineData>(r->payload);
    EXPECT_FALSE(p.closed);
    EXPECT_EQ(p.vertices, (rt::List<Point2>{{0, 5}, {0, 0}, {5, 0}}));
    // Starting exactly on a vertex starts at the next segment: no zero-length first segment.
    r = geom::subCurve(EntityKind::LWPOLYLINE, squareP(), 10, 15);
    EXPECT_EQ(as<core::PolylineData>(r->payload).vertices, (rt::List<Point2>{{10, 0}, {10, 5}}));
    // Bulges are cut with the arc: half of a half circle keeps a quarter sweep.
    core::PolylineData b;
    b.vertices = {{0, 0}, {2, 0}};
    b.bulges = {1, 0};
    b.widths = {0, 2, 0, 0};
    r = geom::subCurve(EntityKind::LWPOLYLINE, payload(b), 0, kPi / 2);
    const auto& q = as<core::PolylineData>(r->payload);
    EXPECT_NEAR(q.bulges[0], std::tan(kPi / 8), 1e-12);
    EXPECT_EQ(q.widths.size(), 4);
    EXPECT_NEAR(q.widths[1], 1.0, 1e-12);
}

TEST(SubCurve, RaysAndConstructionLines) {
    const core::EntityPayload ray = payload(core::RayData{0, 0, 1, 0});
    auto r = geom::subCurve(EntityKind::RAY, ray, 3, 1e300);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, EntityKind::RAY);
    EXPECT_EQ(as<core::RayData>(r->payload).baseX, 3.0);
    r = geom::subCurve(EntityKind::RAY, ray, -4, 2);
    EXPECT_EQ(r->kind, EntityKind::LINE);
    EXPECT_EQ(as<core::LineData>(r->payload).startX, 0.0);
    EXPECT_EQ(as<core::LineData>(r->payload).endX, 2.0);
    r = geom::subCurve(EntityKind::XLINE, ray, -1e300, 5);
    EXPECT_EQ(r->kind, EntityKind::RAY);
    EXPECT_EQ(as<core::RayData>(r->payload).baseX, 5.0);
    EXPECT_EQ(as<core::RayData>(r->payload).dirX, -1.0);
    // The whole construction line stays a construction line.
    r = geom::subCurve(EntityKind::XLINE, ray, -1e300, 1e300);
    EXPECT_EQ(r->kind, EntityKind::XLINE);
    EXPECT_FALSE(geom::subCurve(EntityKind::TEXT, payload(core::TextData{}), 0, 1));
}

TEST(SubCurve, ClosedSplineAcrossItsStart) {
    const core::SplineData d = closedSpline();
    const geom::Path path = geom::entityPath(EntityKind::SPLINE, payload(d));
    const double L = path.length;
    auto r = geom::subCurve(EntityKind::SPLINE, payload(d), L - 1, 1);
    ASSERT_TRUE(r);
    const geom::Path piece = geom::entityPath(r->kind, r->payload);
    EXPECT_NEAR(piece.length, 2.0, 1e-3);
    // It starts 1 before the end and ends 1 after the start of the source.
    auto startPoint = geom::pointAtDistanceOnPath(path, L - 1);
    auto endPoint = geom::pointAtDistanceOnPath(path, 1);
    EXPECT_NEAR(piece.segments[0].start.x, startPoint->x, 1e-6);
    EXPECT_NEAR(piece.segments[piece.segments.size() - 1].end.y, endPoint->y, 1e-6);
}

TEST(SplitAtDistances, Lines) {
    const auto parts =
        geom::splitAtDistances(EntityKind::LINE, lineP(0, 0, 10, 0), {7, 3, 3.0000000001, 10, 0});
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(as<core::LineData>(parts[0].payload).endX, 3.0);
    EXPECT_EQ(as<core::LineData>(parts[1].payload).endX, 7.0);
    EXPECT_EQ(as<core::LineData>(parts[2].payload).endX, 10.0);
    for (double d : {0.0, 10.0, std::nan("")}) {
        const auto same = geom::splitAtDistances(EntityKind::LINE, lineP(0, 0, 10, 0), {d});
        ASSERT_EQ(same.size(), 1);
        EXPECT_EQ(same[0].payload, lineP(0, 0, 10, 0));
    }
    EXPECT_TRUE(geom::splitAtDistances(EntityKind::POINT, payload(core::PointData{}), {1}).empty());
}

TEST(SplitAtDistances, ClosedCurves) {
    const core::EntityPayload circle = payload(core::CircleData{0, 0, 1});
    auto parts = geom::splitAtDistances(EntityKind::CIRCLE, circle, {1});
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(as<core::ArcData>(parts[0].payload).startAngle, as<core::ArcData>(parts[0].payload).endAngle);
    EXPECT_NEAR(as<core::ArcData>(parts[0].payload).startAngle, 1, 1e-12);

    parts = geom::splitAtDistances(EntityKind::CIRCLE, circle, {4, 1});
    ASSERT_EQ(parts.size(), 2);
    EXPECT_NEAR(pathLength(parts[0]) + pathLength(parts[1]), kTwoPi, 1e-9);
    EXPECT_NEAR(as<core::ArcData>(parts[1].payload).startAngle, 4, 1e-12);
    EXPECT_NEAR(as<core::ArcData>(parts[1].payload).endAngle, 1, 1e-12);

    // L - tol/2 reduces to 0 and merges with 0: one full arc from angle 0.
    const double tol = 10 * 3.0 * 1e-9; // the unit circle's size measure is 2 + 1
    parts = geom::splitAtDistances(EntityKind::CIRCLE, circle, {0, kTwoPi - tol / 4});
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(as<core::ArcData>(parts[0].payload).startAngle, 0.0);

    // A closed square cut once: one open polyline from the cut round all four corners back to it.
    parts = geom::splitAtDistances(EntityKind::LWPOLYLINE, squareP(), {5});
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(as<core::PolylineData>(parts[0].payload).vertices,
              (rt::List<Point2>{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));

    // A closed spline cut at its start comes back whole as one open spline.
    parts = geom::splitAtDistances(EntityKind::SPLINE, payload(closedSpline()), {0});
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].kind, EntityKind::SPLINE);
    EXPECT_FALSE(as<core::SplineData>(parts[0].payload).closed);
    const double L = geom::entityPath(EntityKind::SPLINE, payload(closedSpline())).length;
    EXPECT_NEAR(pathLength(parts[0]), L, 1e-6);
    // Cut in the middle of its domain it still gives one open spline of the full length.
    parts = geom::splitAtDistances(EntityKind::SPLINE, payload(closedSpline()), {L / 3});
    ASSERT_EQ(parts.size(), 1);
    EXPECT_NEAR(pathLength(parts[0]), L, 1e-4);

    // An ellipse cut once is a full ellipse starting at the cut.
    core::EllipseData e{0, 0, 2, 0, 0.5, 0, kTwoPi};
    parts = geom::splitAtDistances(EntityKind::ELLIPSE, payload(e), {1});
    ASSERT_EQ(parts.size(), 1);
    const auto& pe = as<core::EllipseData>(parts[0].payload);
    EXPECT_NEAR(pe.endParam - pe.startParam, kTwoPi, 1e-12);
}

TEST(SplitAtDistances, RaysAndConstructionLines) {
    const core::EntityPayload ray = payload(core::RayData{0, 0, 1, 0});
    auto parts = geom::splitAtDistances(EntityKind::XLINE, ray, {2});
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].kind, EntityKind::RAY);
    EXPECT_EQ(parts[1].kind, EntityKind::RAY);
    EXPECT_EQ(as<core::RayData>(parts[0].payload).dirX, -1.0);
    EXPECT_EQ(as<core::RayData>(parts[1].payload).dirX, 1.0);
    parts = geom::splitAtDistances(EntityKind::RAY, ray, {2});
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].kind, EntityKind::LINE);
    EXPECT_EQ(parts[1].kind, EntityKind::RAY);
    parts = geom::splitAtDistances(EntityKind::RAY, ray, {1e-12});
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].payload, ray);
}
