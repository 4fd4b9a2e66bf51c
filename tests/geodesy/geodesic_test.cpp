// The geodesic problems against the published test set, and the cases with exact answers: meridians,
// the equator, antipodes, spheres and bad positions.
#include "geodesy/geodesic.hpp"
#include "geodesy/projections.hpp"
#include "geodesy/rhumb.hpp"
#include "reference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using geodesytest::num;

namespace {

const geodesy::Geodesic& wgs() {
    return geodesy::wgs84();
}

TEST(Geodesic, PublishedInverseAndDirectCases) {
    auto table = geodesytest::readReference("geodesic_wgs84.txt");
    ASSERT_GE(table.rows.size(), 20u);
    const double tolS = table.tol("s12"), tolAz = table.tol("azimuth"), tolPos = table.tol("position");
    for (const auto& r : table.rows) {
        double lat1 = num(r[0]), lon1 = num(r[1]), azi1 = num(r[2]), lat2 = num(r[3]), lon2 = num(r[4]),
               azi2 = num(r[5]), s12 = num(r[6]);
        auto inv = geodesy::geodesicInverse(wgs(), lat1, lon1, lat2, lon2);
        ASSERT_TRUE(inv.ok());
        EXPECT_NEAR(inv->s12, s12, tolS) << r[0] << " " << r[1];
        EXPECT_NEAR(inv->azi1, azi1, tolAz) << r[0] << " " << r[1];
        EXPECT_NEAR(inv->azi2, azi2, tolAz) << r[0] << " " << r[1];
        EXPECT_TRUE(inv->converged);
        auto dir = geodesy::geodesicDirect(wgs(), lat1, lon1, azi1, s12);
        ASSERT_TRUE(dir.ok());
        EXPECT_NEAR(dir->lat2, lat2, tolPos) << r[0] << " " << r[1];
        EXPECT_NEAR(dir->lon2, lon2, tolPos) << r[0] << " " << r[1];
    }
}

TEST(Geodesic, PrintedConstantsOfWgs84) {
    auto table = geodesytest::readReference("printed_constants.txt");
    const auto& g = wgs();
    auto sphere = *geodesy::newGeodesic(6371000, 0, rt::Str("s"));
    geodesy::Projection p;
    p.geodesic = g;
    std::map<std::string, double> computed = {
        {"b", g.b},
        {"e2", g.e2},
        {"ep2", g.ep2},
        {"n", g.n},
        {"authalic_radius", std::sqrt(g.c2)},
        {"inverse_tolerance", g.inverseTolerance},
        {"sphere_inverse_tolerance", sphere.inverseTolerance},
        {"meridian_arc_pole", geodesy::meridianArc(g, geodesy::halfPi)},
        {"meridian_arc_45", geodesy::meridianArc(g, M_PI / 4)},
        {"snyder_q_pole", geodesy::snyderQ(p, 1)},
        {"conformal_tan_45", std::tan(geodesy::conformalLatitude(p, M_PI / 4))},
    };
    ASSERT_EQ(table.rows.size(), computed.size());
    for (const auto& r : table.rows) {
        ASSERT_EQ(computed.count(r[0]), 1u) << r[0];
        EXPECT_NEAR(computed[r[0]], num(r[1]), num(r[2])) << r[0];
    }
    EXPECT_DOUBLE_EQ(sphere.a3Series[0], -3.0 / 128);
    EXPECT_TRUE(geodesy::newGeodesic(6378137, -0.01, rt::Str("prolate")).ok());
}

TEST(Geodesic, BadEllipsoidsAreRefusedWithTheMessage) {
    const double bad[][2] = {{0, 0},       {-1, 0},        {NAN, 0},      {INFINITY, 0},
                             {6378137, 1}, {6378137, 1.5}, {6378137, NAN}};
    for (const auto& c : bad) {
        auto g = geodesy::newGeodesic(c[0], c[1], rt::Str(""));
        ASSERT_FALSE(g.ok());
        EXPECT_EQ(g.error().view().substr(0, 72),
                  "geodesy: ellipsoid: the radius must be above 0 and the flattening below ");
    }
    EXPECT_EQ(
        geodesy::newGeodesic(0, 0.5, rt::Str("")).error().view(),
        "geodesy: ellipsoid: the radius must be above 0 and the flattening below 1, not a = 0.0, f = 0.5");
}

TEST(Geodesic, MeridianEquatorAndAntipodes) {
    const auto& g = wgs();
    // Antipodal points off the equator join along a meridian through the pole.
    auto anti = geodesy::geodesicInverse(g, 40, 0, -40, 180);
    ASSERT_TRUE(anti.ok());
    EXPECT_EQ(anti->azi1, 0);
    EXPECT_NEAR(anti->s12, g.b * (1 + geodesy::a1Minus1(g.n)) * M_PI, 1e-8);
    EXPECT_EQ(geodesy::geodesicInverse(g, -40, 0, 40, 180)->azi1, 180);
    // Same meridian: the arc between the latitudes.
    auto mer = geodesy::geodesicInverse(g, 10, 5, 50, 5);
    EXPECT_EQ(mer->azi1, 0);
    EXPECT_NEAR(mer->s12,
                geodesy::meridianArc(g, 50 * geodesy::degree) - geodesy::meridianArc(g, 10 * geodesy::degree),
                1e-8);
    // On the equator.
    auto eq = geodesy::geodesicInverse(g, 0, 10, 0, -20);
    EXPECT_EQ(eq->azi1, -90);
    EXPECT_NEAR(eq->s12, g.a * 30 * geodesy::degree, 1e-8);
    // Nearly antipodal points go through the astroid start and still converge.
    auto near = geodesy::geodesicInverse(g, -30, 0, 29.9, 179.8);
    ASSERT_TRUE(near.ok());
    EXPECT_TRUE(near->converged);
    auto back = geodesy::geodesicDirect(g, -30, 0, near->azi1, near->s12);
    EXPECT_NEAR(back->lat2, 29.9, 1e-12);
    EXPECT_NEAR(back->lon2, 179.8, 1e-12);
}

TEST(Geodesic, SphereHasClosedForms) {
    auto s = *geodesy::newGeodesic(6371000, 0, rt::Str(""));
    auto r = geodesy::geodesicInverse(s, 10, 20, -35, 100);
    double p1 = 10 * geodesy::degree, p2 = -35 * geodesy::degree, dl = 80 * geodesy::degree;
    double central = std::acos(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl));
    EXPECT_NEAR(r->s12, 6371000 * central, 1e-6);
    double az = std::atan2(std::sin(dl) * std::cos(p2),
                           std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
    EXPECT_NEAR(r->azi1, az / geodesy::degree, 1e-11);
}

TEST(Geodesic, BadPositionsAreRefused) {
    auto r = geodesy::geodesicInverse(wgs(), 90.5, 0, 10, 10);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().view(),
              "geodesy: inverse: a latitude must be from -90 to 90 and a longitude an ordinary "
              "number, not (90.5, 0.0)");
    EXPECT_FALSE(geodesy::geodesicInverse(wgs(), 0, 0, 10, INFINITY).ok());
    EXPECT_FALSE(geodesy::geodesicInverse(wgs(), NAN, 0, 10, 1).ok());
    auto l = geodesy::geodesicLine(wgs(), -91, 0, 10);
    ASSERT_FALSE(l.ok());
    EXPECT_EQ(l.error().view().substr(0, 14), "geodesy: line:");
}

TEST(Geodesic, LinePositionsAlongAndAround) {
    auto l = *geodesy::geodesicLine(wgs(), 0, 0, 90);
    auto p0 = geodesy::linePosition(l, 0);
    EXPECT_NEAR(p0.lat2, 0, 1e-15);
    EXPECT_NEAR(p0.lon2, 0, 1e-15);
    auto round = geodesy::linePosition(l, 2 * M_PI * wgs().a);
    EXPECT_GT(round.lon2, 359);
    auto back = geodesy::linePosition(l, -1000);
    EXPECT_LT(back.lon2, 0);
}

TEST(AngleHelpers, ExactQuarterTurnsAndReductions) {
    auto sc = geodesy::sinCosDegrees(90);
    EXPECT_EQ(sc.x, 1);
    EXPECT_EQ(sc.y, 0);
    sc = geodesy::sinCosDegrees(180);
    EXPECT_EQ(sc.y, -1);
    EXPECT_FALSE(std::signbit(sc.x));
    sc = geodesy::sinCosDegrees(-180);
    EXPECT_TRUE(std::signbit(sc.x));
    sc = geodesy::sinCosDegrees(-0.0);
    EXPECT_TRUE(std::signbit(sc.x));
    EXPECT_EQ(sc.y, 1);
    EXPECT_TRUE(std::isnan(geodesy::sinCosDegrees(NAN).x));
    const double norm[][2] = {{180, 180}, {-180, -180}, {540, 180}, {-540, -180}, {190, -170}, {360, 0}};
    for (const auto& c : norm)
        EXPECT_EQ(geodesy::angleNormalize(c[0]), c[1]) << c[0];
    EXPECT_EQ(geodesy::angleDifference(0, 180).d, 180);
    EXPECT_EQ(geodesy::angleDifference(180, 0).d, -180);
    EXPECT_EQ(geodesy::angleDifference(0, -180).d, -180);
    auto z = geodesy::angleDifference(-180, 180);
    EXPECT_EQ(z.d, 0);
    EXPECT_FALSE(std::signbit(z.d));
    EXPECT_EQ(geodesy::angleDifference(179, -179).d, 2);
}

TEST(MeridianArc, PublishedConstantsAndInverse) {
    const auto& g = wgs();
    EXPECT_NEAR(geodesy::meridianArc(g, geodesy::halfPi), 10001965.729312722, 1e-8);
    EXPECT_NEAR(geodesy::meridianArc(g, M_PI / 4), 4984944.377977743, 1e-8);
    EXPECT_EQ(geodesy::meridianArc(g, -M_PI / 4), -geodesy::meridianArc(g, M_PI / 4));
    EXPECT_NEAR(geodesy::footpointLatitude(g, 10001965.729312722), geodesy::halfPi, 1e-15);
    EXPECT_NEAR(geodesy::footpointLatitude(g, 4984944.377977743), M_PI / 4, 1e-15);
    auto sphere = *geodesy::newGeodesic(6371000, 0, rt::Str(""));
    EXPECT_NEAR(geodesy::meridianArc(sphere, 0.7), 6371000 * 0.7, 1e-8);
    // Latitudes beyond the poles and infinities give NaN at once instead of unbounded panels.
    EXPECT_TRUE(std::isnan(geodesy::meridianArc(g, 1e300)));
    EXPECT_TRUE(std::isnan(geodesy::meridianArc(g, INFINITY)));
    EXPECT_TRUE(std::isnan(geodesy::meridianArc(g, NAN)));
    bool converged = true;
    double phi = geodesy::footpointLatitude(g, 3e7, &converged);
    EXPECT_FALSE(converged);
    EXPECT_LE(std::fabs(phi), geodesy::halfPi);
    // The weights integrate x² exactly.
    double sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += geodesy::glWeights()[i] * 2 * geodesy::glNodes()[i] * geodesy::glNodes()[i];
    EXPECT_NEAR(sum, 2.0 / 3, 1e-15);
}

} // namespace
