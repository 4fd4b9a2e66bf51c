// PROJ strings, the registry lookups, angle text, the letter tables and the datum shift.
#include "geodesy/crs.hpp"
#include "geodesy/geodesic.hpp"
#include "geodesy/mgrs.hpp"
#include "geodesy/projections.hpp"
#include "geodesy/tables.hpp"
#include "geodesy/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace rt::literals;

namespace {

rt::Result<geodesy::Crs> proj(const char* text) {
    return geodesy::readProjString(rt::Str(text));
}

TEST(ProjString, Failures) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"+ellps=WGS84", "the PROJ string has no +proj="},
        {"+PROJ=utm", "the PROJ string has no +proj="},
        {"+proj=utm +zone=0", "+proj=utm needs +zone from 1 to 60"},
        {"+proj=utm +zone=61", "+proj=utm needs +zone from 1 to 60"},
        {"+proj=utm", "+proj=utm needs +zone from 1 to 60"},
        {"+proj=utm+zone=5", "geodesy doesn't have the projection \"utm+zone=5\""},
        {"+proj=robin", "geodesy doesn't have the projection \"robin\""},
        {"+proj=longlat +datum=foo", "\"foo\" isn't a datum PROJ strings name"},
        {"+proj=longlat +ellps=wgs84", "\"wgs84\" isn't an ellipsoid PROJ knows"},
        {"+proj=longlat +towgs84=1,2", "+towgs84 needs 3 or 7 numbers, not 2"},
        {"+proj=longlat +towgs84=1,2,3,4,5,6", "+towgs84 needs 3 or 7 numbers, not 6"},
        {"+proj=longlat +pm=Paris", "\"Paris\" isn't a prime meridian PROJ knows"},
        {"+proj=tmerc +units=furlong", "\"furlong\" isn't a unit PROJ knows"},
        {"+proj=tmerc +units=US-FT", "\"US-FT\" isn't a unit PROJ knows"},
        {"+proj=tmerc +lat_0", "type an angle"},
        {"+proj=tmerc +lat_0=10d70'N", "minutes and seconds must be below 60 in \"10d70'N\""},
        {"+init=ESRI:102100", "geodesy doesn't have \"ESRI:102100\""},
        {"+init=epsg:99999999", "geodesy doesn't have \"epsg:99999999\""},
        {"+proj=longlat +a=0",
         "geodesy: ellipsoid: the radius must be above 0 and the flattening below 1, not a = 0.0, "
         "f = 0.0"},
        {"+proj=longlat +R=0",
         "geodesy: ellipsoid: the radius must be above 0 and the flattening below 1, not a = 0.0, "
         "f = 0.0"},
        {"+proj=longlat +a=6378137 +rf=0.5",
         "geodesy: ellipsoid: the radius must be above 0 and the flattening below 1, "
         "not a = 6378137.0, f = 2.0"},
        {"+proj=lcc +lat_1=30 +lat_2=-30 +datum=WGS84", "geodesy: the lcc projection can't be set up: the "
                                                        "standard parallels lie symmetric about the equator"},
        {"+proj=tmerc +k=0 +datum=WGS84",
         "geodesy: the tmerc projection can't be set up: the scale factor must be above 0"},
        {"+proj=tmerc +x_0=nan +datum=WGS84",
         "geodesy: the tmerc projection can't be set up: a parameter isn't a number"},
        {"+proj=cea +lat_ts=90 +datum=WGS84",
         "geodesy: the cea projection can't be set up: the standard parallel is a pole"},
        {"+proj=omerc +lat_0=40 +lat_1=40 +lon_1=10 +lat_2=40 +lon_2=10 +datum=WGS84",
         "geodesy: the omerc projection can't be set up: the two points of the central line coincide"},
        {"+proj=tmerc +to_meter=0", "geodesy: the unit must be a number of metres above 0, not 0.0"},
    };
    for (const Case& c : cases) {
        auto r = proj(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().str(), c.message) << c.text;
    }
}

TEST(ProjString, DatumsEllipsoidsAndUnits) {
    auto r = proj("+proj=longlat +datum=WGS84 +no_defs");
    EXPECT_EQ(r->projection.method, "longlat"_s);
    EXPECT_TRUE(r->towgs84.empty());
    EXPECT_TRUE(r->towgs84Known);
    EXPECT_EQ(r->name, "+proj=longlat +datum=WGS84 +no_defs"_s);
    r = proj("+proj=longlat +ellps=GRS80");
    EXPECT_FALSE(r->towgs84Known);
    EXPECT_EQ(r->geographicName, "GRS80"_s);
    EXPECT_TRUE(proj("+proj=longlat +ellps=GRS80 +towgs84=0,0,0")->towgs84.empty());
    EXPECT_EQ(proj("+proj=longlat +ellps=bessel +towgs84=0,0,0")->towgs84.size(), 7);
    r = proj("+proj=longlat +a=6378388");
    EXPECT_EQ(r->ellipsoid.f, 0);
    EXPECT_FALSE(r->towgs84Known);
    EXPECT_EQ(r->geographicName, "unnamed"_s);
    EXPECT_EQ(proj("+proj=longlat +rf=300")->ellipsoid.a, 6378137);
    r = proj("+proj=utm +zone=51 +south +datum=WGS84");
    EXPECT_EQ(r->projection.method, "tmerc"_s);
    EXPECT_EQ(r->projection.lon0, 123);
    EXPECT_EQ(r->projection.y0, 10000000);
    EXPECT_EQ(proj("+proj=ups +south")->projection.lat0, -90);
    EXPECT_EQ(proj("+init=EPSG:4326")->code, 4326);
    EXPECT_FALSE(proj("+proj=longlat +ellps=WGS84 +nadgrids=ntv1.gsb")->towgs84Known);
    EXPECT_EQ(proj("+proj=longlat +pm=paris")->primeMeridian, 2.337229166666667);
    EXPECT_EQ(proj("+proj=longlat +pm=2.5")->primeMeridian, 2.5);
    EXPECT_NEAR(proj("+proj=longlat +pm=madrid")->primeMeridian, -3.687375, 1e-15);
    EXPECT_EQ(proj("+proj=tmerc +units=us-ft")->toMeter, 0.3048006096012192);
    EXPECT_EQ(proj("+proj=tmerc +to_meter=1200/3937")->toMeter, 1200.0 / 3937);
    EXPECT_EQ(proj("+proj=longlat +units=ft")->toMeter, 1);
    EXPECT_EQ(proj("+proj=lcc +lat_0=46.5 +lat_2=44")->projection.lat1, 46.5);
    r = proj("+proj=webmerc +datum=WGS84");
    EXPECT_EQ(r->projection.geodesic.f, 0);
    EXPECT_EQ(r->ellipsoid.f, 1 / 298.257223563);
    EXPECT_EQ(proj("+proj=tmerc +x_0")->projection.x0, 0);
    r = proj("+proj=omerc +lat_0=4 +lonc=115 +alpha=53 +datum=WGS84");
    EXPECT_TRUE(std::isnan(r->projection.gamma));
    r = proj("+proj=krovak");
    EXPECT_EQ(r->projection.lat0, 49.5);
    EXPECT_EQ(r->projection.k0, 0.9999);
    auto ra = proj("+proj=laea +R_A +ellps=clrk66");
    EXPECT_EQ(ra->projection.geodesic.f, 0);
    EXPECT_NEAR(ra->projection.geodesic.a, 6370997.24, 0.01);
}

TEST(Registry, LookupsByCode) {
    auto wgs = geodesy::crsByCode(4326);
    ASSERT_TRUE(wgs);
    EXPECT_EQ(wgs->name, "WGS 84"_s);
    EXPECT_TRUE(wgs->towgs84Known);
    EXPECT_TRUE(std::isnan(wgs->altMeridian));
    auto ntf = geodesy::crsByCode(4807);
    EXPECT_EQ(ntf->primeMeridian, 2.337229166666667);
    EXPECT_EQ(ntf->angularUnit, 0.899999999999999);
    EXPECT_EQ(ntf->towgs84, (rt::List<double>{-168, -60, 320, 0, 0, 0, 0}));
    EXPECT_EQ(geodesy::crsByCode(4805)->altMeridian, -17.6627833333333);
    auto utm = geodesy::crsByCode(32651);
    EXPECT_EQ(utm->name, "WGS 84 / UTM zone 51N"_s);
    EXPECT_EQ(utm->geographicName, "WGS 84"_s);
    EXPECT_EQ(utm->projection.lon0, 123);
    auto prs = geodesy::crsByCode(3123);
    EXPECT_EQ(prs->towgs84, (rt::List<double>{-127.62, -67.24, -47.04, -3.068, 4.903, 1.578, -1.06}));
    EXPECT_EQ(geodesy::crsByCode(2276)->toMeter, 0.3048006096012192);
    EXPECT_EQ(geodesy::crsByCode(2084)->projection.lon0, -69);
    EXPECT_EQ(geodesy::crsByCode(3857)->projection.geodesic.a, 6378137);
    EXPECT_EQ(geodesy::crsByCode(3408)->projection.geodesic.a, 6371228);
    EXPECT_EQ(geodesy::crsByCode(2222)->projection.x0, 213360);
    EXPECT_EQ(geodesy::crsByCode(5513)->axis, "wsu"_s);
    EXPECT_EQ(geodesy::crsByCode(5514)->axis, "enu"_s);
    EXPECT_EQ(geodesy::crsByCode(9990)->towgs84[6], -0.00005109);
    EXPECT_EQ(geodesy::crsByCode(10346)->ellipsoid.f, 0);
    for (int64_t bad : {0, -1, 99999999, 2008, 432, 43260, 20})
        EXPECT_FALSE(geodesy::crsByCode(bad)) << bad;
    EXPECT_EQ(geodesy::unitToMeter("us-ft"_s), 0.3048006096012192);
    EXPECT_EQ(geodesy::unitToMeter("m"_s), 1);
    EXPECT_FALSE(geodesy::unitToMeter("metre"_s));
    EXPECT_EQ(geodesy::geographicRow(4326)->size(), 9);
    auto wgsEll = geodesy::findEllipsoid("WGS84"_s);
    EXPECT_EQ(wgsEll->ellipsoidName, "WGS84"_s);
    EXPECT_FALSE(geodesy::findEllipsoid("wgs84"_s));
    EXPECT_EQ(geodesy::findEllipsoid("sphere"_s)->f, 0);
}

TEST(Registry, TablesAreWellFormed) {
    geodesy::forceConstants();
    EXPECT_EQ(geodesy::ellipsoidRows().size(), 46);
    EXPECT_EQ(geodesy::ellipsoidRows()[0], "APL4.9|6378137|298.25|Appl. Physics. 1965"_s);
    EXPECT_EQ(geodesy::unitRows().size(), 21);
    EXPECT_EQ(geodesy::meridianRows().size(), 14);
    // Every meridian reads, and Madrid carries the value of the Madrid 1870 system.
    for (const rt::Str& row : geodesy::meridianRows())
        EXPECT_TRUE(geodesy::parseAngle(row.split("|"_s)[1]).ok()) << row.str();
    EXPECT_NEAR(*geodesy::parseAngle("3d41'14.55\"W"_s), -3.687375, 1e-15);
    std::set<int64_t> geographic;
    int64_t last = 0;
    for (const rt::Str& row : geodesy::geographicRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        ASSERT_EQ(f.size(), 9) << row.str();
        int64_t code = *f[0].toInt();
        EXPECT_GT(code, last);
        last = code;
        geographic.insert(code);
        EXPECT_TRUE(f[7].empty() || f[7].split(","_s).size() == 7) << row.str();
        EXPECT_TRUE(f[6] == "1"_s || f[7].empty()) << row.str();
    }
    last = 0;
    for (const rt::Str& row : geodesy::projectedRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        ASSERT_EQ(f.size(), 4) << row.str();
        int64_t code = *f[0].toInt();
        EXPECT_GT(code, last);
        last = code;
        EXPECT_EQ(geographic.count(code), 0u);
        EXPECT_EQ(geographic.count(*f[2].toInt()), 1u) << row.str();
        auto crs = geodesy::crsByCode(code);
        ASSERT_TRUE(crs) << row.str();
        EXPECT_EQ(crs->name, f[1]);
    }
    for (const rt::Str& row : geodesy::datumRows())
        EXPECT_EQ(geographic.count(*row.split("|"_s)[1].toInt()), 1u) << row.str();
    EXPECT_EQ(geodesy::projectionMethods().size(), 21);
    EXPECT_EQ(geodesy::projectionMethods()[14], "col_urban"_s);
}

TEST(Registry, LetterTables) {
    EXPECT_EQ(geodesy::bandLetters().count(), 20);
    EXPECT_EQ(geodesy::utmRows().count(), 20);
    EXPECT_EQ(geodesy::upsRows()[0].count(), 24);
    EXPECT_EQ(geodesy::upsRows()[1].count(), 14);
    EXPECT_EQ(geodesy::upsColumns()[2], "RSTUXYZ"_s);
    for (const auto* list : {&geodesy::utmColumns(), &geodesy::upsColumns(), &geodesy::upsRows()})
        for (const rt::Str& s : *list) {
            EXPECT_FALSE(s.contains("I"_s));
            EXPECT_FALSE(s.contains("O"_s));
        }
}

TEST(AngleText, ReadsDegreesMinutesAndSeconds) {
    struct Case {
        const char* text;
        double value;
    };
    const Case values[] = {
        {"12.5", 12.5},
        {"-12.5", -12.5},
        {"−12.5", -12.5},
        {"+12.5", 12.5},
        {"12,5", 12.5},
        {"12°30'", 12.5},
        {"12 30 36", 12.51},
        {"12:30:36", 12.51},
        {"12d30'36″", 12.51},
        {"2d20'14.025\"E", 2.337229166666667},
        {"33 52 S", -33.86666666666667},
        {"S33 52", -33.86666666666667},
        {"s 33 52", -33.86666666666667},
        {"12d30m36s", -12.51},
        {"W-75", 75},
        {"30'", 0.5},
        {"30' 36", 0.51},
        {"12d 15d", 15},
        {"400", 400},
        {"5e", 5},
        {"N12S", 0.0033333333333333335},
    };
    for (const Case& c : values) {
        auto r = geodesy::parseAngle(rt::Str(c.text));
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().str();
        EXPECT_NEAR(*r, c.value, 1e-14) << c.text;
    }
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        {"", "type an angle"},
        {"   ", "type an angle"},
        {"N", "\"N\" isn't an angle"},
        {"-", "\"-\" isn't an angle"},
        {"1 2 3 4", "\"1 2 3 4\" isn't an angle"},
        {"10 20″ 30", "\"10 20″ 30\" has too many numbers"},
        {"12 60", "minutes and seconds must be below 60 in \"12 60\""},
        {"12x", "\"x\" can't be in an angle"},
        {"10-20", "\"-\" can't be in an angle"},
        {"°12", "\"°\" needs a number before it"},
        {"12°°", "\"°\" needs a number before it"},
        {"1.2.3", "\"1.2.3\" isn't a number"},
    };
    for (const Bad& b : bad) {
        auto r = geodesy::parseAngle(rt::Str(b.text));
        ASSERT_FALSE(r.ok()) << b.text;
        EXPECT_EQ(r.error().str(), b.message) << b.text;
    }
    rt::Map<rt::Str, rt::Str> terms;
    terms.set("a"_s, "1e1"_s);
    terms.set("b"_s, "10d30'N"_s);
    terms.set("c"_s, ""_s);
    EXPECT_EQ(*geodesy::angleParam(terms, "a"_s, 0), 10);
    EXPECT_EQ(*geodesy::angleParam(terms, "b"_s, 0), 10.5);
    EXPECT_TRUE(std::isnan(*geodesy::angleParam(terms, "z"_s, NAN)));
    EXPECT_EQ(geodesy::angleParam(terms, "c"_s, 0).error().str(), "type an angle");
}

TEST(DatumShift, SevenParameters) {
    geodesy::Geocentric p = geodesy::toGeocentric(geodesy::wgs84(), 121, 14.5, 0);
    rt::List<double> zero = {0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(geodesy::helmert(zero, p, false), p);
    EXPECT_EQ(geodesy::helmert(zero, p, true), p);
    rt::List<double> luzon = {-133, -77, -51, 0, 0, 0, 0};
    geodesy::Geocentric f = geodesy::helmert(luzon, p, false);
    EXPECT_EQ(f.x, p.x - 133);
    EXPECT_EQ(f.y, p.y - 77);
    EXPECT_EQ(f.z, p.z - 51);
    EXPECT_EQ(geodesy::helmert(luzon, f, true), p);
    rt::List<double> prs = {-127.62, -67.24, -47.04, -3.068, 4.903, 1.578, -1.06};
    geodesy::Geocentric back = geodesy::helmert(prs, geodesy::helmert(prs, p, false), true);
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    EXPECT_NEAR(back.z, p.z, 1e-4);
    EXPECT_GT(std::fabs(back.x - p.x) + std::fabs(back.y - p.y) + std::fabs(back.z - p.z), 0);
    rt::List<double> scale = {0, 0, 0, 0, 0, 0, 1};
    EXPECT_NEAR(geodesy::helmert(scale, p, false).x, p.x * 1.000001, 1e-6);
    // A short list never reads past its end.
    rt::List<double> three = {1, 2, 3};
    EXPECT_EQ(geodesy::helmert(three, p, false).x, p.x + 1);
    rt::List<double> two = {1, 2};
    EXPECT_EQ(geodesy::helmert(two, p, false), p);
}

} // namespace
