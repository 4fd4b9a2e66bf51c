// WKT: the text tree and its faults, the readers of geographic and projected systems, the writer, and
// a round trip writer → reader over every projection method.
#include "geodesy/crs.hpp"
#include "geodesy/projections.hpp"
#include "geodesy/wkt.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt::literals;

namespace {

geodesy::WktNode tree(const char* text, rt::Str* error = nullptr) {
    geodesy::WktReader r = geodesy::newWktReader(rt::Str(text));
    geodesy::WktNode n = geodesy::parseWktNode(r);
    if (error) *error = r.error;
    return n;
}

TEST(WktTree, ElementsAndFaults) {
    rt::Str err;
    auto n = tree("GEOGCS [ X , DATUM ( D ) ]", &err);
    EXPECT_TRUE(err.empty());
    EXPECT_EQ(n.keyword, "GEOGCS"_s);
    ASSERT_EQ(n.children.size(), 1u);
    EXPECT_EQ(n.children[0].words[0], "D"_s);
    EXPECT_EQ(n.words[0], "X"_s);
    n = tree("A[1e5,-.5,+2,1-2]", &err);
    ASSERT_EQ(n.numbers.size(), 4);
    EXPECT_EQ(n.numbers[0], 100000);
    EXPECT_EQ(n.numbers[1], -0.5);
    EXPECT_TRUE(std::isnan(n.numbers[3]));
    n = tree("A[2D]");
    EXPECT_EQ(n.numbers[0], 2);
    EXPECT_EQ(n.words[0], "D"_s);
    n = tree("P[\"a \"\"b\"\"\",7]");
    EXPECT_EQ(n.strings[0], "a \"b\""_s);
    n = tree("axis[y,north]");
    EXPECT_EQ(n.keyword, "AXIS"_s);
    EXPECT_EQ(n.words[1], "north"_s);
    struct Fault {
        const char* text;
        const char* message;
    };
    const Fault faults[] = {
        {"A[1)", "\")\" can't be here in WKT"},
        {"A[B[1)]", "\")\" can't be here in WKT"},
        {"A[x=1]", "\"=\" can't be here in WKT"},
        {"A[DATUMé]", "\"é\" can't be here in WKT"},
        {"Proj(B[1]", "the WKT ends inside Proj["},
        {"GEOGCS[\"x\"", "the WKT ends inside GEOGCS["},
        {"GEOGCS[\"x\",DATUM[\"d\"", "the WKT ends inside DATUM["},
    };
    for (const Fault& f : faults) {
        tree(f.text, &err);
        EXPECT_EQ(err.str(), f.message) << f.text;
    }
}

TEST(WktTree, NestingIsCapped) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "A[";
    rt::Str err;
    tree(deep.c_str(), &err);
    EXPECT_EQ(err.str(), "the WKT nests its elements deeper than 64 levels");
    auto r = geodesy::readWkt(rt::Str(deep));
    EXPECT_FALSE(r.ok());
    std::string fine;
    for (int i = 0; i < 60; ++i)
        fine += "A[";
    for (int i = 0; i < 60; ++i)
        fine += "]";
    tree(fine.c_str(), &err);
    EXPECT_TRUE(err.empty());
}

TEST(WktHelpers, NamesAndChildren) {
    EXPECT_EQ(geodesy::normalizeName("Lambert Conic Conformal (2SP)"_s), "lambertconicconformal2sp"_s);
    EXPECT_EQ(geodesy::normalizeName("False Easting (ft)"_s), "falseeastingft"_s);
    EXPECT_EQ(geodesy::normalizeName("Gauß-Krüger"_s), "gaukrger"_s);
    EXPECT_EQ(geodesy::normalizeName(""_s), ""_s);
    EXPECT_TRUE(geodesy::isDigit("7"_s));
    EXPECT_FALSE(geodesy::isDigit("a"_s));
    EXPECT_FALSE(geodesy::isDigit(""_s));
    auto n = tree("CONVERSION[PROJECTION[\"a\"],METHOD[\"b\"],X[PARAMETER[\"c\",1]]]");
    EXPECT_EQ(geodesy::wktChild(n, {"METHOD", "PROJECTION"})->strings[0], "a"_s);
    EXPECT_EQ(geodesy::wktChild(n, {"PARAMETER"}), nullptr);
    EXPECT_TRUE(geodesy::wktChildren(n, {}).empty());
}

struct ReadCase {
    const char* text;
    const char* error; // empty when it reads
};

TEST(WktReader, Failures) {
    const ReadCase cases[] = {
        {"EPSG:4326", "that isn't WKT, a PROJ string or an EPSG code"},
        {"", "that isn't WKT, a PROJ string or an EPSG code"},
        {"LOCAL_CS[\"x\"]", "geodesy can't use WKT's LOCAL_CS"},
        {"COMPD_CS[\"x\",GEOGCS[\"y\"]]", "geodesy can't use WKT's COMPD_CS"},
        {"PROJCS[\"p\",PROJECTION[\"Transverse_Mercator\"]]", "the WKT's PROJCS has no GEOGCS"},
        {"GEOGCS[\"g\",DATUM[\"d\"]]", "the WKT has no ellipsoid"},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137]]]",
         "the WKT's ellipsoid needs a radius and an inverse flattening"},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",0,298]]]",
         "geodesy: ellipsoid: the radius must be above 0 and the flattening below 1, not a = 0.0, f = "
         "0.003355704697986577"},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,0.5]]]",
         "geodesy: ellipsoid: the radius must be above 0 and the flattening below 1, not a = 6378137.0, f = "
         "2.0"},
        {"GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298],TOWGS84[1,2,3,4,5,6]]]",
         "the WKT's TOWGS84 needs 3 or 7 numbers, not 6"},
        {"PROJCS[\"p\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298]]],PROJECTION[\"Equidistant "
         "Conic\"]]",
         "geodesy doesn't have the projection \"Equidistant Conic\""},
        {"PROJCS[\"p\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298]]]]",
         "geodesy doesn't have the projection \"\""},
        {"PROJCS[\"p\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298]]],PROJECTION[\"Lambert_Conformal_"
         "Conic_2SP\"],"
         "PARAMETER[\"standard_parallel_1\",30],PARAMETER[\"standard_parallel_2\",-30]]",
         "geodesy: the lcc projection can't be set up: the standard parallels lie symmetric about the "
         "equator"},
    };
    for (const ReadCase& c : cases) {
        auto r = geodesy::readWkt(rt::Str(c.text));
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error().str(), c.error) << c.text;
    }
}

TEST(WktReader, GeographicSystems) {
    auto r = geodesy::readWkt(
        "GEOGCS[\"My\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
        "UNIT[\"degree\",0.0174532925199433]]"_s);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->ellipsoid.ellipsoidName, "S"_s);
    EXPECT_FALSE(r->towgs84Known);
    EXPECT_EQ(r->angularUnit, 1);
    r = geodesy::readWkt("GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"S\",6378137,298.257223563]]]"_s);
    EXPECT_TRUE(r->towgs84Known);
    EXPECT_TRUE(r->towgs84.empty());
    r = geodesy::readWkt("GEOGCS[\"x\",DATUM[\"Luzon 1911\",SPHEROID[\"c\",6378206.4,294.9786982138982]]]"_s);
    ASSERT_EQ(r->towgs84.size(), 7);
    EXPECT_EQ(r->towgs84[0], -133);
    r = geodesy::readWkt("GEOGCS[\"x\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563],TOWGS84[1,2,3]]]"_s);
    EXPECT_EQ(r->towgs84.size(), 7);
    EXPECT_TRUE(r->towgs84Known);
    r = geodesy::readWkt(
        "GEOGCS[\"x\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563],TOWGS84[0,0,0,0,0,0,0]]]"_s);
    EXPECT_TRUE(r->towgs84.empty());
    r = geodesy::readWkt("GEOGCS[\"x\",DATUM[\"d\",SPHEROID[\"s\",6378249.2,293.4660212936269]],"
                         "PRIMEM[\"Paris\",2.33722917],UNIT[\"grad\",0.01570796326794897]]"_s);
    EXPECT_EQ(r->primeMeridian, 2.337229166666667);
    EXPECT_EQ(r->angularUnit, 0.9);
    r = geodesy::readWkt("GEOGCS[\"x\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.2572221]]]"_s);
    EXPECT_EQ(1 / r->ellipsoid.f, 298.257222101);
    r = geodesy::readWkt(
        "GEOGCS[\"whatever\",DATUM[\"d\",SPHEROID[\"s\",6000000,300]],AUTHORITY[\"EPSG\",\"4326\"]]"_s);
    EXPECT_EQ(r->name, "WGS 84"_s);
    EXPECT_EQ(r->code, 4326);
    r = geodesy::readWkt("geogcrs(\"w\",datum(\"d\",ellipsoid(\"s\",6378137,298.257223563)),"
                         "cs(ellipsoidal,2),axis(\"lat\",north,angleunit(\"grad\",0.015707963267949)))"_s);
    ASSERT_TRUE(r.ok()) << r.error().str();
    EXPECT_EQ(r->angularUnit, 0.9);
    r = geodesy::readWkt(
        "BOUNDCRS[SOURCECRS[GEOGCRS[\"g\",DATUM[\"d\",ELLIPSOID[\"s\",6378388,297]]]],"
        "TARGETCRS[GEOGCRS[\"WGS 84\"]],ABRIDGEDTRANSFORMATION[\"t\",METHOD[\"Coordinate Frame rotation\"],"
        "PARAMETER[\"X-axis translation\",-87],PARAMETER[\"Z-axis rotation\",1.5],"
        "PARAMETER[\"Scale difference\",2]]]"_s);
    ASSERT_TRUE(r.ok()) << r.error().str();
    EXPECT_EQ(r->ellipsoid.a, 6378388);
    EXPECT_EQ(r->towgs84[0], -87);
    EXPECT_EQ(r->towgs84[5], -1.5);
    EXPECT_EQ(r->towgs84[6], 2);
}

TEST(WktReader, ProjectedSystems) {
    auto r = geodesy::readWkt("PROJCS[\"x\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563]]],"
                              "PROJECTION[\"Transverse_Mercator\"],"
                              "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",121],"
                              "PARAMETER[\"scale_factor\",0.9996],"
                              "PARAMETER[\"false_easting\",1640416.666666667],PARAMETER[\"false_northing\",0]"
                              ",UNIT[\"US survey foot\",0.304800609601219],"
                              "AXIS[\"x\",west],AXIS[\"y\",north],AUTHORITY[\"EPSG\",\"999999\"]]"_s);
    ASSERT_TRUE(r.ok()) << r.error().str();
    EXPECT_EQ(r->code, 0);
    EXPECT_EQ(r->projection.method, "tmerc"_s);
    EXPECT_EQ(r->projection.lon0, 121);
    EXPECT_NEAR(r->projection.x0, 500000, 1e-6);
    EXPECT_EQ(r->toMeter, 0.304800609601219);
    EXPECT_EQ(r->axis, "wnu"_s);
    r = geodesy::readWkt(
        "PROJCS[\"x\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563]]],"
        "PROJECTION[\"Hotine_Oblique_Mercator_Azimuth_Center\"],PARAMETER[\"latitude_of_center\",46],"
        "PARAMETER[\"longitude_of_center\",7],PARAMETER[\"azimuth\",90],PARAMETER[\"scale_factor\",1]]"_s);
    EXPECT_EQ(r->projection.method, "somerc"_s);
    r = geodesy::readWkt(
        "PROJCS[\"x\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563]]],"
        "PROJECTION[\"Hotine_Oblique_Mercator_Azimuth_Center\"],PARAMETER[\"latitude_of_center\",46],"
        "PARAMETER[\"longitude_of_center\",7],PARAMETER[\"azimuth\",89.9],PARAMETER[\"scale_factor\",1]]"_s);
    EXPECT_EQ(r->projection.method, "omerc"_s);
    EXPECT_TRUE(std::isnan(r->projection.gamma));
    r = geodesy::readWkt(
        "PROJCS[\"x\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6378137,298.257223563]]],"
        "PROJECTION[\"Polar Stereographic (variant B)\"],PARAMETER[\"Latitude of standard parallel\",-71]]"_s);
    EXPECT_EQ(r->projection.lat0, -90);
    EXPECT_EQ(r->projection.latTs, -71);
    r = geodesy::readWkt("PROJCS[\"x\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",6377397.155,299.1528128]]],"
                         "PROJECTION[\"Krovak\"],PARAMETER[\"latitude_of_center\",49.5]]"_s);
    EXPECT_EQ(r->axis, "wsu"_s);
    EXPECT_EQ(r->projection.k0, 0.9999);
    auto reg = geodesy::readWkt(
        "PROJCS[\"anything\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,0]]],AUTHORITY[\"EPSG\",\"32651\"]]"_s);
    ASSERT_TRUE(reg.ok());
    EXPECT_EQ(reg->name, "WGS 84 / UTM zone 51N"_s);
}

TEST(WktWriter, RegistrySystemsAsPrjText) {
    EXPECT_EQ(geodesy::writeWkt(*geodesy::crsByCode(4326)).str(),
              "GEOGCS[\"WGS 84\",DATUM[\"WGS "
              "84\",SPHEROID[\"unnamed\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
              "UNIT[\"degree\",0.017453292519943295],AXIS[\"Longitude\",EAST],AXIS[\"Latitude\",NORTH],"
              "AUTHORITY[\"EPSG\",\"4326\"]]");
    EXPECT_EQ(
        geodesy::writeWkt(*geodesy::crsByCode(32651)).str(),
        "PROJCS[\"WGS 84 / UTM zone 51N\",GEOGCS[\"WGS 84\",DATUM[\"WGS 84\",SPHEROID[\"unnamed\",6378137,"
        "298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.017453292519943295]],"
        "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_"
        "meridian\",123],"
        "PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\","
        "0],"
        "UNIT[\"metre\",1],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH],AUTHORITY[\"EPSG\",\"32651\"]]");
    std::string prs = geodesy::writeWkt(*geodesy::crsByCode(3123)).str();
    EXPECT_NE(prs.find("TOWGS84[-127.62,-67.24,-47.04,-3.068,4.903,1.578,-1.06]"), std::string::npos);
    std::string ft = geodesy::writeWkt(*geodesy::crsByCode(2276)).str();
    EXPECT_NE(ft.find("UNIT[\"US survey foot\",0.3048006096012192]"), std::string::npos);
    std::string grads = geodesy::writeWkt(*geodesy::crsByCode(27571)).str();
    // The registry writes its grad as 0.899999999999999 degrees, so the unit is a grad to 1e-15.
    EXPECT_NE(grads.find("UNIT[\"grad\",0.01570796326794895"), std::string::npos);
    EXPECT_NE(grads.find("PARAMETER[\"latitude_of_origin\",55.0000000000000"), std::string::npos);
    auto back = geodesy::readWkt(rt::Str(grads));
    ASSERT_TRUE(back.ok());
    EXPECT_NEAR(back->projection.lat0, 49.5, 1e-12);
}

// Every method, with the variants whose parameters the writer must carry for the reader.
const char* const kDefinitions[] = {
    "+proj=utm +zone=51 +datum=WGS84",
    "+proj=tmerc +lat_0=10 +lon_0=20 +k=0.9999 +x_0=100 +y_0=200 +ellps=GRS80 +units=us-ft +axis=wsu",
    "+proj=merc +lon_0=10 +k=0.99 +datum=WGS84",
    "+proj=merc +lat_ts=42 +lon_0=51 +ellps=krass",
    "+proj=webmerc +datum=WGS84",
    "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000 +ellps=clrk66",
    "+proj=lcc +lat_1=49 +lat_0=46.5 +lon_0=3 +k_0=0.9999 +ellps=GRS80",
    "+proj=lcc +lat_1=49 +lat_2=44 +lat_0=46.5 +lon_0=3 +x_0=700000 +y_0=6600000 +ellps=GRS80",
    "+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +datum=NAD83",
    "+proj=stere +lat_0=-90 +lat_ts=71 +lon_0=70 +x_0=6000000 +y_0=6000000 +datum=WGS84",
    "+proj=ups +datum=WGS84",
    "+proj=stere +lat_0=40 +lon_0=10 +k=0.9999 +ellps=intl",
    "+proj=sterea +lat_0=52.1561605555556 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 +y_0=463000 "
    "+ellps=bessel",
    "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80",
    "+proj=eqc +lat_ts=30 +lat_0=20 +lon_0=10 +datum=WGS84",
    "+proj=cass +lat_0=25.38 +lon_0=50.76 +x_0=100000 +y_0=100000 +ellps=helmert",
    "+proj=cass +hyperbolic +lat_0=-16.25 +lon_0=179.33 +x_0=251727.9 +y_0=334519.9 +ellps=clrk80 "
    "+units=link",
    "+proj=omerc +lat_0=4 +lonc=115 +alpha=53.3158 +gamma=53.1301 +k=0.99984 +x_0=590476 +y_0=442857 "
    "+ellps=evrstSS",
    "+proj=omerc +no_uoff +lat_0=45.3 +lonc=-86 +alpha=337.25556 +k=0.9996 +datum=NAD83",
    "+proj=omerc +lat_0=45.3 +lonc=-86 +gamma=337.25556 +k=0.9996 +datum=NAD83",
    "+proj=omerc +lat_0=40 +lat_1=38 +lon_1=-110 +lat_2=44 +lon_2=-100 +k=1 +ellps=GRS80",
    "+proj=omerc +no_off +lat_0=40 +lat_1=38 +lon_1=-110 +lat_2=44 +lon_2=-100 +k=1 +ellps=GRS80",
    "+proj=somerc +lat_0=46.95 +lon_0=7.44 +k_0=1 +x_0=2600000 +y_0=1200000 +ellps=bessel",
    "+proj=krovak +ellps=bessel",
    "+proj=krovak +czech +ellps=bessel",
    "+proj=col_urban +lat_0=4.68 +lon_0=-74.15 +x_0=92334.879 +y_0=109320.965 +h_0=2550 +ellps=GRS80",
    "+proj=poly +lat_0=8.25 +lon_0=-81 +x_0=914391.7962 +y_0=999404.72 +ellps=clrk66",
    "+proj=aeqd +lat_0=9.55 +lon_0=138.17 +x_0=40000 +y_0=60000 +ellps=clrk66",
    "+proj=aeqd +guam +lat_0=13.47 +lon_0=144.75 +x_0=50000 +y_0=50000 +ellps=clrk66",
    "+proj=cea +lat_ts=30 +lon_0=0 +datum=WGS84",
    "+proj=cea +k_0=0.7 +lon_0=10 +datum=WGS84",
    "+proj=eqearth +lon_0=150 +datum=WGS84",
    "+proj=labrd +lat_0=-18.9 +lon_0=46.44 +azi=18.9 +k=0.9995 +x_0=400000 +y_0=800000 +ellps=intl",
    "+proj=nzmg +ellps=intl",
    "+proj=longlat +ellps=intl +towgs84=-87,-98,-121",
};

TEST(WktWriter, RoundTripOverEveryMethod) {
    for (const char* def : kDefinitions) {
        auto a = geodesy::readProjString(rt::Str(def));
        ASSERT_TRUE(a.ok()) << def << ": " << a.error().str();
        rt::Str text = geodesy::writeWkt(*a);
        auto b = geodesy::readWkt(text);
        ASSERT_TRUE(b.ok()) << def << ": " << b.error().str() << "\n" << text.str();
        EXPECT_EQ(b->projection.method, a->projection.method) << def;
        EXPECT_EQ(b->towgs84, a->towgs84) << def;
        EXPECT_EQ(b->toMeter, a->toMeter) << def;
        const geodesy::Projection& pa = a->projection;
        // Points around the origin of each system.
        double lon0 = pa.method == "omerc"_s ? pa.lonc : pa.method == "nzmg"_s ? 173 : pa.lon0;
        double lat0 = std::clamp(pa.lat0, -80.0, 80.0);
        for (double dl : {-0.7, 0.0, 0.9})
            for (double dp : {-0.6, 0.0, 0.8}) {
                double lon = lon0 + dl, lat = lat0 + dp;
                geodesy::XY p = geodesy::forward(*a, lon, lat), q = geodesy::forward(*b, lon, lat);
                EXPECT_NEAR(p.x, q.x, 1e-6) << def << "\n" << text.str();
                EXPECT_NEAR(p.y, q.y, 1e-6) << def;
            }
    }
}

} // namespace

namespace {

// A .prj text as GIS software writes it, and a WKT 2 text, both of UTM zone 51N without an EPSG code:
// read from the text, they project as the registry's system does.
TEST(WktReader, PrjAndWkt2TextsOfOneSystem) {
    const char* esri =
        "PROJCS[\"WGS_1984_UTM_Zone_51N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
        "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
        "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_"
        "Northing\",0.0],"
        "PARAMETER[\"Central_Meridian\",123.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_"
        "Origin\",0.0],"
        "UNIT[\"Meter\",1.0]]";
    const char* wkt2 =
        "PROJCRS[\"WGS 84 / UTM zone 51N\",\n BASEGEOGCRS[\"WGS 84\",\n  DATUM[\"World Geodetic System "
        "1984\",\n"
        "   ELLIPSOID[\"WGS 84\",6378137,298.257223563,LENGTHUNIT[\"metre\",1]]],\n"
        "  PRIMEM[\"Greenwich\",0,ANGLEUNIT[\"degree\",0.0174532925199433]]],\n"
        " CONVERSION[\"UTM zone 51N\",\n  METHOD[\"Transverse Mercator\",ID[\"EPSG\",9807]],\n"
        "  PARAMETER[\"Latitude of natural origin\",0,ANGLEUNIT[\"degree\",0.0174532925199433]],\n"
        "  PARAMETER[\"Longitude of natural origin\",123,ANGLEUNIT[\"degree\",0.0174532925199433]],\n"
        "  PARAMETER[\"Scale factor at natural origin\",0.9996,SCALEUNIT[\"unity\",1]],\n"
        "  PARAMETER[\"False easting\",500000,LENGTHUNIT[\"metre\",1]],\n"
        "  PARAMETER[\"False northing\",0,LENGTHUNIT[\"metre\",1]]],\n"
        " CS[Cartesian,2],\n  AXIS[\"(E)\",east,ORDER[1],LENGTHUNIT[\"metre\",1]],\n"
        "  AXIS[\"(N)\",north,ORDER[2],LENGTHUNIT[\"metre\",1]]]";
    geodesy::Crs reg = *geodesy::crsByCode(32651);
    for (const char* text : {esri, wkt2}) {
        auto r = geodesy::readWkt(rt::Str(text));
        ASSERT_TRUE(r.ok()) << r.error().str();
        EXPECT_EQ(r->code, 0);
        EXPECT_TRUE(r->towgs84Known);
        EXPECT_TRUE(r->towgs84.empty());
        EXPECT_EQ(r->axis, "enu"_s);
        geodesy::XY a = geodesy::forward(reg, 121.5, 14.6), b = geodesy::forward(*r, 121.5, 14.6);
        EXPECT_EQ(a, b);
    }
}

} // namespace
