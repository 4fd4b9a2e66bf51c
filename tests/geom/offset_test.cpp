#include "geom/offset.hpp"

#include "geom/nurbs.hpp"
#include "geom/path.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt::literals;
namespace geom = zed::geom;
namespace core = zed::core;
using core::EntityKind;
using geom::Point2;
using geom::Primitive;
using geomtest::as;
using geomtest::kPi;
using geomtest::payload;
using geomtest::polylineData;

namespace {

core::Entity entity(EntityKind kind, core::EntityPayload p) {
    core::Entity e = geomtest::entityOf(kind, std::move(p));
    e.handle = 42;
    e.layer = "Walls"_s;
    e.color = core::Color::index(3);
    return e;
}

const core::PolylineData& polyOf(const Primitive& p) {
    return as<core::PolylineData>(p.payload);
}

// The largest deviation of the offset's flattened points from the distance d to the source.
double worstDeviation(const Primitive& offset, const geom::Path& source, double d) {
    double worst = 0;
    for (const auto& line : geom::flattenEntity(offset.kind, offset.payload, 1e-4))
        for (const Point2& p : line)
            worst = std::max(worst, std::fabs(geom::nearestOnPath(source, p.x, p.y).distance - d));
    return worst;
}

// The smallest distance of the offset's flattened points from the source.
double nearestApproach(const Primitive& offset, const geom::Path& source) {
    double nearest = 1e300;
    for (const auto& line : geom::flattenEntity(offset.kind, offset.payload, 1e-4))
        for (const Point2& p : line)
            nearest = std::min(nearest, geom::nearestOnPath(source, p.x, p.y).distance);
    return nearest;
}

} // namespace

TEST(OffsetEntity, LinesRaysCirclesArcs) {
    const core::Entity line = entity(EntityKind::LINE, payload(core::LineData{0, 0, 10, 0}));
    struct Case {
        double px, py, y;
    } cases[] = {{5, 1, 2}, {5, -1, -2}, {20, 0, 2}};
    for (const Case& c : cases) {
        const auto out = geom::offsetEntity(line, 2, c.px, c.py);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].payload, payload(core::LineData{0, c.y, 10, c.y}));
        EXPECT_EQ(out[0].handle, 0);
        EXPECT_EQ(out[0].layer, "Walls"_s);
        EXPECT_EQ(out[0].color, core::Color::index(3));
    }
    // A distance that is not a finite positive number gives nothing, for every kind.
    const core::Entity circleOf5 = entity(EntityKind::CIRCLE, payload(core::CircleData{0, 0, 5}));
    for (double d : {0.0, -1.0, std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_TRUE(geom::offsetEntity(line, d, 5, 1).empty()) << d;
        EXPECT_TRUE(geom::offsetEntity(circleOf5, d, 10, 0).empty()) << d;
    }
    EXPECT_TRUE(
        geom::offsetEntity(entity(EntityKind::LINE, payload(core::LineData{1, 1, 1, 1 + 1e-10})), 1, 5, 5)
            .empty());

    const core::Entity circle = entity(EntityKind::CIRCLE, payload(core::CircleData{0, 0, 5}));
    EXPECT_EQ(as<core::CircleData>(geom::offsetEntity(circle, 2, 10, 0)[0].payload).radius, 7);
    EXPECT_EQ(as<core::CircleData>(geom::offsetEntity(circle, 2, 1, 0)[0].payload).radius, 3);
    EXPECT_EQ(as<core::CircleData>(geom::offsetEntity(circle, 2, 5, 0)[0].payload).radius, 3);
    EXPECT_TRUE(geom::offsetEntity(circle, 5, 1, 0).empty());

    // An arc is judged against its whole circle and keeps its angles.
    const core::Entity arc = entity(EntityKind::ARC, payload(core::ArcData{0, 0, 5, 0, kPi / 2}));
    const auto a = geom::offsetEntity(arc, 1, -1, -1);
    EXPECT_EQ(as<core::ArcData>(a[0].payload), (core::ArcData{0, 0, 4, 0, kPi / 2}));

    const core::Entity ray = entity(EntityKind::RAY, payload(core::RayData{0, 0, 2, 0}));
    const auto r = geom::offsetEntity(ray, 1, 3, -4);
    EXPECT_EQ(r[0].kind(), EntityKind::RAY);
    EXPECT_EQ(as<core::RayData>(r[0].payload),
              (core::RayData{0, -2, 2, 0})); // the stored direction is not rescaled
    // A construction line stays one: the kind comes with its payload.
    const auto x = geom::offsetEntity(entity(EntityKind::XLINE, payload(core::RayData{0, 0, 2, 0})), 1, 3, 4);
    ASSERT_EQ(x.size(), 1);
    EXPECT_EQ(x[0].kind(), EntityKind::XLINE);
    EXPECT_EQ(core::payloadOf<core::RayData>(x[0]), (core::RayData{0, 2, 2, 0}));

    for (const core::EntityPayload& p :
         {payload(core::PointData{}), payload(core::TextData{}), payload(core::HatchData{})})
        EXPECT_TRUE(geom::offsetEntity(entity(core::kindOfPayload(p), p), 1, 0, 0).empty());
}

TEST(OffsetPolyline, SquareInsideAndOutside) {
    const core::PolylineData sq = polylineData({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    auto in = geom::offsetPolyline(sq, 1, 5, 5);
    ASSERT_EQ(in.size(), 1);
    EXPECT_TRUE(polyOf(in[0]).closed);
    EXPECT_NEAR(geom::bulgePolygonArea(polyOf(in[0]).vertices, polyOf(in[0]).bulges), 64, 1e-9);
    auto out = geom::offsetPolyline(sq, 1, 20, 5);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(polyOf(out[0]).vertices.size(), 4); // sharp corners
    EXPECT_NEAR(geom::bulgePolygonArea(polyOf(out[0]).vertices, polyOf(out[0]).bulges), 144, 1e-9);
    // Too deep inside: the reversed remainder lies nearer than the distance and goes.
    EXPECT_TRUE(
        geom::offsetPolyline(polylineData({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, true), 3, 5, 2).empty());
}

TEST(OffsetPolyline, OpenShapesSpikesAndAcuteCorners) {
    // One segment: two vertices.
    auto one = geom::offsetPolyline(polylineData({{0, 0}, {10, 0}}, false), 1, 5, 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(polyOf(one[0]).vertices, (rt::List<Point2>{{0, 1}, {10, 1}}));
    // Collinear segments in the same direction: one straight run.
    auto straight = geom::offsetPolyline(polylineData({{0, 0}, {5, 0}, {10, 0}}, false), 1, 5, 1);
    ASSERT_EQ(straight.size(), 1);
    EXPECT_EQ(polyOf(straight[0]).vertices.front(), (Point2{0, 1}));
    EXPECT_EQ(polyOf(straight[0]).vertices.back(), (Point2{10, 1}));
    // A 180-degree spike: the outer side gets a half-circle join.
    auto spike = geom::offsetPolyline(polylineData({{0, 0}, {10, 0}, {0, 0.0}}, false), 1, 5, 1);
    ASSERT_FALSE(spike.empty());
    bool halfCircle = false;
    for (const Primitive& p : spike)
        for (double b : polyOf(p).bulges)
            if (std::fabs(std::fabs(b) - 1.0) < 1e-9) halfCircle = true;
    EXPECT_TRUE(halfCircle);
    // A corner sharper than about 2.29 degrees gets a join arc instead of a far miter.
    const double a = 2.0 * kPi / 180;
    auto sharp = geom::offsetPolyline(
        polylineData({{0, 0}, {10, 0}, {10 - 10 * std::cos(a), 10 * std::sin(a)}}, false), 1, 5, -1);
    ASSERT_FALSE(sharp.empty());
    bool arcJoin = false;
    for (const Primitive& p : sharp)
        for (double b : polyOf(p).bulges)
            if (b != 0) arcJoin = true;
    EXPECT_TRUE(arcJoin);
    // The result stays at the distance from the source everywhere.
    const geom::Path src = geom::entityPath(
        EntityKind::LWPOLYLINE,
        payload(polylineData({{0, 0}, {10, 0}, {10 - 10 * std::cos(a), 10 * std::sin(a)}}, false)));
    for (const Primitive& p : sharp)
        EXPECT_LE(worstDeviation(p, src, 1), 1e-3);
}

TEST(OffsetPolyline, BulgesAndWidths) {
    // Quarter arc of radius 5 counter-clockwise, offset to the left (centre side) by 1: radius 4.
    core::PolylineData q = polylineData({{5, 0}, {0, 5}}, false, {std::tan(kPi / 8), 0});
    q.constantWidth = 0.5;
    q.widths = {1, 2, 2, 1};
    auto r = geom::offsetPolyline(q, 1, 0, 0);
    ASSERT_EQ(r.size(), 1);
    const core::PolylineData& p = polyOf(r[0]);
    EXPECT_NEAR(p.vertices[0].x, 4, 1e-12);
    EXPECT_NEAR(p.vertices[1].y, 4, 1e-12);
    EXPECT_NEAR(p.bulges[0], std::tan(kPi / 8), 1e-12);
    EXPECT_EQ(p.constantWidth, 0.5);
    EXPECT_TRUE(p.widths.empty());
    // Offset by more than the radius towards the centre: the arc collapses; the straight legs are
    // joined across it.
    const core::PolylineData legs = polylineData({{-10, 0}, {-1, 0}, {1, 0}, {10, 0}}, false,
                                                 {0, -1, 0, 0}); // a small clockwise half circle bump
    auto j = geom::offsetPolyline(legs, 2, 0, -5);
    ASSERT_EQ(j.size(), 1);
    EXPECT_EQ(polyOf(j[0]).vertices.front(), (Point2{-10, -2}));
    EXPECT_EQ(polyOf(j[0]).vertices.back(), (Point2{10, -2}));
    // The join arc about the source vertex bridges the gap; it never comes nearer than the distance.
    EXPECT_GE(nearestApproach(j[0], geom::entityPath(EntityKind::LWPOLYLINE, payload(legs))), 2 - 1e-9);
    // Segments all shorter than the tolerance: nothing.
    EXPECT_TRUE(geom::offsetPolyline(polylineData({{0, 0}, {1e-12, 0}}, false), 1, 0, 1).empty());
}

TEST(OffsetCleanUp, LoopsAreCutOut) {
    // A square with a notch narrower than twice the distance: inside, the offsets of the notch's
    // sides cross, and the loop between them comes out; what remains is one closed outline at the
    // distance everywhere.
    const core::PolylineData notched =
        polylineData({{0, 0}, {9, 0}, {9, 10}, {11, 10}, {11, 0}, {20, 0}, {20, 20}, {0, 20}}, true);
    const geom::Path src = geom::entityPath(EntityKind::LWPOLYLINE, payload(notched));
    auto r = geom::offsetPolyline(notched, 1.5, 5, 15);
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(polyOf(r[0]).closed);
    EXPECT_GE(nearestApproach(r[0], src), 1.5 - 1e-9); // mitred corners lie farther, never nearer
    // 17 x 17 less the part of the notch's offset band (5 wide, 11.5 high) inside it.
    EXPECT_NEAR(geom::bulgePolygonArea(polyOf(r[0]).vertices, polyOf(r[0]).bulges), 17 * 17 - 5 * 10, 1e-6);
    // Without crossings and at the distance everywhere, a raw curve comes back unchanged.
    const core::EntityPayload raw = payload(polylineData({{0, 1}, {10, 1}}, false));
    const geom::Path line = geom::entityPath(EntityKind::LINE, payload(core::LineData{0, 0, 10, 0}));
    auto same = geom::cleanOffset(EntityKind::LWPOLYLINE, raw, false, line, 1, 1e-8, 0);
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same[0].payload, raw);
    // Nearer than the distance: dropped.
    EXPECT_TRUE(geom::cleanOffset(EntityKind::LWPOLYLINE, raw, false, line, 2, 1e-8, 0).empty());
    // A bow tie at distance from a far source: split at its crossing, both loops kept.
    const geom::Path far = geom::entityPath(EntityKind::LINE, payload(core::LineData{0, -100, 10, -100}));
    auto bow = geom::cleanOffset(EntityKind::LWPOLYLINE,
                                 payload(polylineData({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true)), true, far, 1,
                                 1e-8, 0);
    // Each half starts and ends at the crossing, so each closes on itself.
    ASSERT_EQ(bow.size(), 2);
    EXPECT_TRUE(polyOf(bow[0]).closed);
    EXPECT_TRUE(polyOf(bow[1]).closed);
    EXPECT_EQ(polyOf(bow[0]).vertices.size(), 3);
}

TEST(OffsetSampled, EllipseOutwardAndInward) {
    const core::EllipseData e{0, 0, 10, 0, 0.5, 0, 2 * kPi};
    const core::Entity ent = entity(EntityKind::ELLIPSE, payload(e));
    const geom::Path src = geom::entityPath(EntityKind::ELLIPSE, payload(e));
    auto out = geom::offsetEntity(ent, 1, 20, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind(), EntityKind::SPLINE);
    EXPECT_TRUE(as<core::SplineData>(out[0].payload).closed);
    EXPECT_LE(worstDeviation({out[0].kind(), out[0].payload}, src, 1), 2e-5 * src.length * 4);
    // Deeper than the smallest radius of curvature (2.5): the cusped loops are cut out; the rest
    // is still at the distance.
    auto in = geom::offsetEntity(ent, 3, 0, 0);
    ASSERT_FALSE(in.empty());
    for (const core::Entity& p : in)
        EXPECT_LE(worstDeviation({p.kind(), p.payload}, src, 3), 0.05);
    // Deeper than the minor semi-axis: nothing stays at the distance.
    EXPECT_TRUE(geom::offsetEntity(ent, 6, 0, 0).empty());
}

TEST(OffsetSampled, OpenSpline) {
    core::SplineData s;
    s.degree = 3;
    s.controlPoints = {{0, 0}, {5, 5}, {10, -5}, {15, 0}};
    const core::Entity ent = entity(EntityKind::SPLINE, payload(s));
    const geom::Path src = geom::entityPath(EntityKind::SPLINE, payload(s));
    auto out = geom::offsetEntity(ent, 0.5, 5, 10);
    ASSERT_EQ(out.size(), 1);
    const core::SplineData& d = as<core::SplineData>(out[0].payload);
    EXPECT_TRUE(d.fitPoints.empty());
    EXPECT_FALSE(d.closed);
    EXPECT_LE(worstDeviation({out[0].kind(), out[0].payload}, src, 0.5), 0.01);
}
