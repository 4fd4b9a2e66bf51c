// The projection drivers and every method: the guidance note's worked examples, round trips over each
// method's area of use, and what happens at the edges (poles, NaN, points outside the domain).
#include "geodesy/crs.hpp"
#include "geodesy/geodesic.hpp"
#include "geodesy/projections.hpp"
#include "geodesy/rhumb.hpp"
#include "geodesy/text.hpp"
#include "reference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace rt::literals;

namespace {

std::vector<std::string> splitBar(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string f;
    while (std::getline(s, f, '|'))
        out.push_back(f);
    return out;
}

geodesy::Crs proj(const std::string& text) {
    auto c = geodesy::readProjString(rt::Str(text));
    EXPECT_TRUE(c.ok()) << text << ": " << c.error().str();
    return c.ok() ? *c : geodesy::Crs{};
}

double angle(const std::string& text) {
    return geodesy::parseAngle(rt::Str(text)).value();
}

TEST(Projections, NumericalExamplesOfTheManual) {
    std::ifstream in(geodesytest::dataPath("snyder_examples.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto f = splitBar(line);
        ASSERT_EQ(f.size(), 7u) << line;
        geodesy::XY p = geodesy::forward(proj(f[1]), angle(f[2]), angle(f[3]));
        EXPECT_NEAR(p.x, std::stod(f[4]), std::stod(f[6])) << f[0];
        EXPECT_NEAR(p.y, std::stod(f[5]), std::stod(f[6])) << f[0];
        ++cases;
    }
    EXPECT_EQ(cases, 4);
}

TEST(Projections, WorkedExamplesOfTheGuidanceNote) {
    std::ifstream in(geodesytest::dataPath("projection_examples.txt"));
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto f = splitBar(line);
        ASSERT_EQ(f.size(), 7u) << line;
        geodesy::Crs crs = proj(f[1]);
        double lon = angle(f[2]), lat = angle(f[3]), x = std::stod(f[4]), y = std::stod(f[5]),
               tol = std::stod(f[6]);
        geodesy::XY p = geodesy::forward(crs, lon, lat);
        EXPECT_NEAR(p.x, x, tol) << f[0];
        EXPECT_NEAR(p.y, y, tol) << f[0];
        bool converged = false;
        geodesy::XY back = geodesy::inverse(crs, p.x, p.y, &converged);
        // The Guam inverse takes three fixed steps and the Colombia inverse is a closed-form
        // approximation; both are good to a millimetre or better here.
        double tolBack = f[0] == "guam" ? 1e-7 : f[0] == "col_urban" ? 1e-8 : 1e-9;
        EXPECT_NEAR(back.x, lon, tolBack) << f[0];
        EXPECT_NEAR(back.y, lat, tolBack) << f[0];
        ++cases;
    }
    EXPECT_EQ(cases, 16);
}

struct RoundTrip {
    const char* name;
    const char* definition;
    double west, east, south, north; // area of use
};

// One system per method (and per variant), with a box of its area of use.
const RoundTrip kRoundTrips[] = {
    {"utm", "+proj=utm +zone=51 +datum=WGS84", 120, 126, -80, 84},
    {"tmerc", "+proj=tmerc +lat_0=45 +lon_0=10 +k=1 +x_0=0 +y_0=0 +ellps=GRS80", 0, 20, 30, 60},
    {"merc", "+proj=merc +lon_0=0 +k=1 +x_0=0 +y_0=0 +datum=WGS84", -180, 180, -80, 84},
    {"webmerc", "+proj=webmerc +datum=WGS84", -180, 180, -85, 85},
    {"eqc", "+proj=eqc +lat_ts=30 +lat_0=0 +lon_0=0 +datum=WGS84", -180, 180, -90, 90},
    {"lcc2", "+proj=lcc +lat_0=46.5 +lon_0=3 +lat_1=49 +lat_2=44 +x_0=700000 +y_0=6600000 +ellps=GRS80", -6,
     10, 41, 52},
    {"lcc_south", "+proj=lcc +lat_0=-30 +lon_0=135 +lat_1=-18 +lat_2=-36 +ellps=GRS80", 110, 155, -45, -10},
    {"aea", "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +datum=NAD83", -125, -66, 24, 50},
    {"stere_n", "+proj=ups +datum=WGS84", -180, 180, 84, 90},
    {"stere_s", "+proj=stere +lat_0=-90 +lat_ts=-71 +lon_0=0 +datum=WGS84", -180, 180, -90, -60},
    {"stere_obl", "+proj=stere +lat_0=40 +lon_0=10 +k=0.9999 +ellps=intl", 0, 20, 30, 50},
    {"stere_eq", "+proj=stere +lat_0=0 +lon_0=10 +ellps=intl", -20, 40, -30, 30},
    {"sterea",
     "+proj=sterea +lat_0=52.1561605555556 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 "
     "+y_0=463000 +ellps=bessel",
     3.2, 7.3, 50.7, 53.7},
    {"laea_obl", "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80", -30, 45, 25, 75},
    {"laea_n", "+proj=laea +lat_0=90 +lon_0=0 +ellps=GRS80", -180, 180, 30, 89.9},
    {"laea_eq", "+proj=laea +lat_0=0 +lon_0=0 +ellps=GRS80", -60, 60, -60, 60},
    {"cass",
     "+proj=cass +lat_0=25.3823611111111 +lon_0=50.7613888888889 +x_0=100000 +y_0=100000 +ellps=helmert",
     50.5, 51.7, 24.5, 26.2},
    {"cass_hyp",
     "+proj=cass +hyperbolic +lat_0=-16.25 +lon_0=179.333333333333 +x_0=251727.9155424 "
     "+y_0=334519.953768 +ellps=clrk80 +units=link",
     178.4, 180, -17.1, -16.1},
    {"omerc_b",
     "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.3158204722222 +gamma=53.1301023611111 +k=0.99984 "
     "+x_0=590476.87 +y_0=442857.65 +ellps=evrstSS",
     109, 119.5, 0.8, 7.5},
    {"omerc_a",
     "+proj=omerc +no_uoff +lat_0=45.3091666666667 +lonc=-86 +alpha=337.25556 +gamma=337.25556 "
     "+k=0.9996 +x_0=2546731.496 +y_0=-4354009.816 +datum=NAD83",
     -90.5, -82.1, 41.6, 48.3},
    {"omerc_2pt", "+proj=omerc +lat_0=40 +lat_1=38 +lon_1=-110 +lat_2=44 +lon_2=-100 +k=1 +ellps=GRS80", -112,
     -98, 36, 46},
    {"somerc",
     "+proj=somerc +lat_0=46.9524055555556 +lon_0=7.43958333333333 +k_0=1 +x_0=2600000 +y_0=1200000 "
     "+ellps=bessel",
     5.9, 10.5, 45.8, 47.8},
    {"krovak", "+proj=krovak +ellps=bessel", 12, 22.6, 47.7, 51.1},
    {"col_urban",
     "+proj=col_urban +lat_0=4.68048611111111 +lon_0=-74.1465916666667 +x_0=92334.879 "
     "+y_0=109320.965 +h_0=2550 +ellps=GRS80",
     -74.25, -74.0, 4.5, 4.85},
    {"poly", "+proj=poly +lat_0=8.25 +lon_0=-81 +x_0=914391.7962 +y_0=999404.721715486 +ellps=clrk66", -83,
     -77, 7, 10},
    {"poly_sphere", "+proj=poly +lat_0=30 +lon_0=0 +R=6371000", -20, 20, -10, 70},
    {"aeqd", "+proj=aeqd +lat_0=9.54670833333333 +lon_0=138.168744444444 +x_0=40000 +y_0=60000 +ellps=clrk66",
     -180, 180, -89, 89},
    {"aeqd_n", "+proj=aeqd +lat_0=90 +lon_0=0 +datum=WGS84", -180, 180, -80, 90},
    {"cea", "+proj=cea +lat_ts=30 +lon_0=0 +datum=WGS84", -180, 180, -85, 85},
    {"eqearth", "+proj=eqearth +lon_0=0 +datum=WGS84", -180, 180, -88, 88},
    {"eqearth_sphere", "+proj=eqearth +lon_0=150 +R=6371000", -180, 180, -88, 88},
    {"labrd",
     "+proj=labrd +lat_0=-18.9 +lon_0=46.4372291666667 +azi=18.9 +k=0.9995 +x_0=400000 +y_0=800000 "
     "+ellps=intl",
     43.2, 50.5, -25.6, -11.9},
    {"nzmg", "+proj=nzmg +ellps=intl", 166.4, 178.6, -47.4, -34.1},
};

TEST(Projections, RoundTripWithinAMillimetreOverTheAreaOfUse) {
    for (const RoundTrip& c : kRoundTrips) {
        geodesy::Crs crs = proj(c.definition);
        const double a = crs.ellipsoid.a;
        double worst = 0;
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) {
                double lon = c.west + (c.east - c.west) * i / 12,
                       lat = c.south + (c.north - c.south) * j / 12;
                geodesy::XY p = geodesy::forward(crs, lon, lat);
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name << " " << lon << " " << lat;
                bool converged = false;
                geodesy::XY q = geodesy::inverse(crs, p.x, p.y, &converged);
                double dlon = geodesy::angleDifference(lon, q.x).d;
                double dy = (q.y - lat) * geodesy::degree * a;
                double dx =
                    std::fabs(lat) == 90 ? 0 : dlon * geodesy::degree * a * std::cos(lat * geodesy::degree);
                worst = std::max(worst, std::hypot(dx, dy));
                EXPECT_TRUE(converged) << c.name << " " << lon << " " << lat;
            }
        EXPECT_LT(worst, 1e-3) << c.name;
    }
}

TEST(Projections, BadPointsGiveNaNNeverACrash) {
    geodesy::Crs utm = *geodesy::crsByCode(32651);
    const double bad[][2] = {{0, 90.5}, {0, -1e300}, {NAN, 10}, {10, NAN}, {INFINITY, 0}, {123, INFINITY}};
    for (const auto& b : bad) {
        geodesy::XY p = geodesy::forward(utm, b[0], b[1]);
        EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y)) << b[0] << " " << b[1];
    }
    // A quarter turn from the central meridian the transverse Mercator has no point.
    EXPECT_TRUE(std::isnan(geodesy::forward(utm, 123 + 90, 0).x));
    EXPECT_TRUE(std::isnan(geodesy::forward(utm, 123 - 120, 10).x));
    EXPECT_TRUE(std::isnan(geodesy::inverse(utm, NAN, 0).x));
    EXPECT_TRUE(std::isnan(geodesy::inverse(utm, 1e300, 1e300).x));
    // Mercator at the pole, the far pole of a conic, outside an azimuthal boundary.
    EXPECT_TRUE(std::isnan(geodesy::forward(proj("+proj=merc +datum=WGS84"), 0, 90).y));
    geodesy::Crs lcc = proj("+proj=lcc +lat_1=40 +lat_2=50 +lat_0=45 +datum=WGS84");
    EXPECT_TRUE(std::isnan(geodesy::forward(lcc, 0, -90).x));
    geodesy::Crs laea = proj("+proj=laea +lat_0=52 +lon_0=10 +ellps=GRS80");
    EXPECT_TRUE(std::isnan(geodesy::inverse(laea, 3e7, 3e7).x));
    geodesy::Crs ee = proj("+proj=eqearth +datum=WGS84");
    EXPECT_TRUE(std::isnan(geodesy::inverse(ee, 4e7, 0).x));
    // The oblique azimuthal equidistant refuses an impossible latitude through NaN.
    geodesy::Crs aeqd = proj("+proj=aeqd +lat_0=10 +lon_0=20 +datum=WGS84");
    EXPECT_TRUE(std::isnan(geodesy::forward(aeqd, 0, 100).x));
}

TEST(Projections, TransverseMercatorProperties) {
    geodesy::Crs utm = *geodesy::crsByCode(32651);
    EXPECT_EQ(geodesy::forward(utm, 123, 0), (geodesy::XY{500000, 0}));
    const double arc = geodesy::meridianArc(utm.ellipsoid, 40 * geodesy::degree);
    geodesy::XY cm = geodesy::forward(utm, 123, 40);
    EXPECT_EQ(cm.x, 500000);
    EXPECT_NEAR(cm.y, 0.9996 * arc, 1e-6);
    geodesy::XY e = geodesy::forward(utm, 126, 40), w = geodesy::forward(utm, 120, 40);
    EXPECT_NEAR(e.x - 500000, 500000 - w.x, 1e-6);
    EXPECT_EQ(e.y, w.y);
    EXPECT_GT(e.y, cm.y);
    geodesy::XY pole = geodesy::forward(utm, 100, 90);
    EXPECT_NEAR(pole.x, 500000, 1e-6);
    geodesy::Crs south = *geodesy::crsByCode(32751);
    geodesy::XY s = geodesy::forward(south, 121, -20);
    EXPECT_LT(s.y, 10000000);
    EXPECT_NEAR(geodesy::inverse(south, s.x, s.y).y, -20, 1e-12);
    // On a sphere the series reduces to the closed form.
    geodesy::Crs sph = proj("+proj=tmerc +lat_0=0 +lon_0=0 +k=1 +R=6371000");
    double lam = 0.2, phi = 0.7;
    geodesy::XY t = geodesy::forward(sph, lam / geodesy::degree, phi / geodesy::degree);
    EXPECT_NEAR(t.x, 6371000 * std::asinh(std::sin(lam) / std::hypot(std::tan(phi), std::cos(lam))), 1e-6);
    EXPECT_NEAR(t.y, 6371000 * std::atan2(std::tan(phi), std::cos(lam)), 1e-6);
    // A latitude of origin moves the northing by N0.
    geodesy::Crs o = proj("+proj=tmerc +lat_0=45 +lon_0=10 +k=1 +datum=WGS84");
    geodesy::XY origin = geodesy::forward(o, 10, 45);
    EXPECT_NEAR(origin.x, 0, 1e-8);
    EXPECT_NEAR(origin.y, 0, 1e-8);
}

TEST(Projections, DriversApplyUnitsAxesAndMeridians) {
    EXPECT_EQ(geodesy::axisSigns("enu"_s), (geodesy::XY{1, 1}));
    EXPECT_EQ(geodesy::axisSigns("wsu"_s), (geodesy::XY{-1, -1}));
    EXPECT_EQ(geodesy::axisSigns("esu"_s), (geodesy::XY{1, -1}));
    EXPECT_EQ(geodesy::axisSigns("neu"_s), (geodesy::XY{1, 1}));
    EXPECT_EQ(geodesy::axisSigns("w"_s), (geodesy::XY{-1, 1}));
    EXPECT_EQ(geodesy::axisSigns(""_s), (geodesy::XY{1, 1}));
    EXPECT_EQ(geodesy::axisSigns("enw"_s), (geodesy::XY{1, 1}));
    geodesy::Crs ll = *geodesy::crsByCode(4807);
    geodesy::XY g = geodesy::forward(ll, 2.337229166666667, 45);
    EXPECT_NEAR(g.x, 0, 1e-12);
    EXPECT_NEAR(g.y, 50, 1e-12);
    geodesy::Crs wgs = *geodesy::crsByCode(4326);
    EXPECT_EQ(geodesy::inverse(wgs, 190, 0).x, -170);
    EXPECT_EQ(geodesy::inverse(wgs, 540, 0).x, 180);
    EXPECT_EQ(geodesy::inverse(wgs, -180, 0).x, -180);
    geodesy::Crs wm = *geodesy::crsByCode(3857);
    EXPECT_NEAR(geodesy::forward(wm, 180, 0).x, 6378137 * M_PI, 1e-6);
    geodesy::Crs tm = proj("+proj=tmerc +lon_0=179 +datum=WGS84");
    EXPECT_GT(geodesy::forward(tm, -179, 0).x, 0);
    geodesy::Crs feet = proj("+proj=tmerc +lon_0=0 +k=1 +datum=WGS84 +units=ft +axis=wsu");
    geodesy::XY f = geodesy::forward(feet, 0, 0);
    EXPECT_EQ(f.x, 0);
    geodesy::Crs merc = proj("+proj=merc +R=6378137"), web = proj("+proj=webmerc +R=6378137");
    EXPECT_NEAR(geodesy::forward(merc, 10, 50).y, geodesy::forward(web, 10, 50).y, 1e-6);
    // An unknown method (only reachable by building a system by hand) gives NaN both ways.
    geodesy::Crs foo = wgs;
    foo.projection.method = "foo"_s;
    EXPECT_TRUE(std::isnan(geodesy::forward(foo, 1, 1).x));
    EXPECT_TRUE(std::isnan(geodesy::inverse(foo, 1, 1).y));
}

TEST(Projections, AspectsAndSpecialPoints) {
    geodesy::Crs ups = proj("+proj=ups +datum=WGS84");
    EXPECT_EQ(ups.projection.mode, 1);
    EXPECT_EQ(geodesy::forward(ups, 0, 90), (geodesy::XY{2000000, 2000000}));
    EXPECT_TRUE(std::isnan(geodesy::forward(ups, 0, -90).x));
    geodesy::XY below = geodesy::forward(ups, 0, 85);
    EXPECT_NEAR(below.x, 2000000, 1e-9);
    EXPECT_LT(below.y, 2000000);
    geodesy::Crs upsS = proj("+proj=ups +south +datum=WGS84");
    geodesy::XY n = geodesy::forward(ups, 10, 80), s = geodesy::forward(upsS, 10, -80);
    EXPECT_NEAR(n.x, s.x, 1e-6);
    EXPECT_NEAR(n.y + s.y, 4000000, 1e-6);
    EXPECT_EQ(proj("+proj=stere +lat_0=1e-11 +datum=WGS84").projection.mode, 4);
    EXPECT_EQ(proj("+proj=stere +lat_0=1e-8 +datum=WGS84").projection.mode, 3);
    geodesy::Crs laeaN = proj("+proj=laea +lat_0=90 +ellps=GRS80");
    EXPECT_EQ(geodesy::forward(laeaN, 0, 90), (geodesy::XY{0, 0}));
    EXPECT_EQ(geodesy::inverse(laeaN, 0, 0).y, 90);
    geodesy::Crs nz = proj("+proj=nzmg +lat_0=10 +x_0=5 +ellps=intl");
    EXPECT_EQ(geodesy::forward(nz, 173, -41), (geodesy::XY{2510000, 6023150}));
    geodesy::XY back = geodesy::inverse(nz, 2510000, 6023150);
    EXPECT_NEAR(back.x, 173, 1e-12);
    EXPECT_NEAR(back.y, -41, 1e-12);
    geodesy::Crs kr = proj("+proj=krovak +ellps=bessel"), krc = proj("+proj=krovak +czech +datum=WGS84");
    geodesy::XY k1 = geodesy::forward(kr, 14.42, 50.08), k2 = geodesy::forward(krc, 14.42, 50.08);
    EXPECT_LT(k1.x, 0);
    EXPECT_NEAR(k1.x, -k2.x, 1e-6);
    EXPECT_NEAR(k1.y, -k2.y, 1e-6);
    // The oblique Mercator centre maps to the false origin.
    geodesy::Crs om = proj("+proj=omerc +lat_0=4 +lonc=115 +alpha=53.3158204722222 +gamma=53.1301023611111 "
                           "+k=0.99984 +x_0=590476.87 +y_0=442857.65 +ellps=evrstSS");
    EXPECT_NEAR(om.projection.lon0, 109.68552020, 1e-6);
    geodesy::XY c = geodesy::forward(om, 115, 4);
    EXPECT_NEAR(c.x, 590476.87, 1e-6);
    EXPECT_NEAR(c.y, 442857.65, 1e-6);
    geodesy::Crs so = *geodesy::crsByCode(2056);
    geodesy::XY o = geodesy::forward(so, 7.43958333333333, 46.9524055555556);
    EXPECT_NEAR(o.x, 2600000, 1e-3);
    EXPECT_NEAR(o.y, 1200000, 1e-3);
    geodesy::Crs lab = *geodesy::crsByCode(8441);
    geodesy::XY lo = geodesy::forward(lab, 46.4372291666667, -18.9);
    EXPECT_NEAR(lo.x, 400000, 1e-6);
    EXPECT_NEAR(lo.y, 800000, 1e-6);
    // aeqd: the centre is exact, a point due north lies on x0.
    geodesy::Crs aq = *geodesy::crsByCode(3295);
    EXPECT_EQ(geodesy::forward(aq, 138.168744444444, 9.54670833333333), (geodesy::XY{40000, 60000}));
    EXPECT_EQ(geodesy::forward(aq, 138.168744444444, 12).x, 40000);
}

} // namespace

namespace {

// Every method meets extreme and non-finite input with NaN or numbers, never a crash, a hang or
// undefined behaviour (the sanitizers watch).
TEST(Projections, ExtremeInputNeverCrashes) {
    const double values[] = {0,   -0.0, 1e-300, 89.999999, 90,  -90,      180,      -180,
                             1e6, -1e6, 1e300,  -1e300,    NAN, INFINITY, -INFINITY};
    for (const RoundTrip& c : kRoundTrips) {
        geodesy::Crs crs = proj(c.definition);
        for (double u : values)
            for (double v : values) {
                geodesy::XY p = geodesy::forward(crs, u, v);
                geodesy::XY q = geodesy::inverse(crs, u * 1e3, v * 1e3);
                if (!(std::fabs(v) <= 90) || !std::isfinite(u)) {
                    EXPECT_TRUE(std::isnan(p.x)) << c.name;
                }
                EXPECT_TRUE(std::isnan(q.y) || std::fabs(q.y) <= 90) << c.name;
            }
    }
}

} // namespace
