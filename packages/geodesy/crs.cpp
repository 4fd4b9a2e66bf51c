// PROJ strings, the EPSG registry lookups and the datum shift.
#include "geodesy/crs.hpp"

#include "geodesy/geodesic.hpp"
#include "geodesy/projections.hpp"
#include "geodesy/tables.hpp"
#include "geodesy/text.hpp"

#include <cmath>

namespace geodesy {

namespace {

using namespace rt::literals;
using Terms = rt::Map<rt::Str, rt::Str>;

rt::Str quoted(const rt::Str& s) {
    return rt::interp("\"", s, "\"");
}

double numberOr(const rt::Str& text, double fallback) {
    auto v = text.toFloat();
    return v ? *v : fallback;
}

rt::Str keyFor(int64_t code) {
    return rt::interp(code, "|");
}

rt::Result<rt::List<double>> readTowgs84(const rt::Str& text, double a) {
    rt::List<double> values;
    for (const rt::Str& piece : text.split(","_s))
        values.push(numberOr(piece.trimmed(), 0));
    if (values.size() != 3 && values.size() != 7)
        return rt::Result<rt::List<double>>::fail(
            rt::interp("+towgs84 needs 3 or 7 numbers, not ", values.size()));
    if (values.size() == 3)
        for (int i = 0; i < 4; ++i)
            values.push(0);
    bool allZero = true;
    for (double v : values)
        allZero = allZero && v == 0;
    if (allZero && a == 6378137.0) values = {};
    return values;
}

struct DatumRow {
    const char* name;
    const char* ellipsoid;
    const char* shift;
};
constexpr DatumRow kDatums[] = {
    {"WGS84", "WGS84", ""},
    {"NAD83", "GRS80", ""},
    {"GGRS87", "GRS80", "-199.87,74.79,246.62"},
    {"potsdam", "bessel", "598.1,73.7,418.2,0.202,0.045,-2.455,6.7"},
    {"carthage", "clrk80ign", "-263.0,6.0,431.0"},
    {"hermannskogel", "bessel", "577.326,90.129,463.919,5.137,1.474,5.297,2.4232"},
    {"ire65", "mod_airy", "482.530,-130.596,564.557,-1.042,-0.214,-0.631,8.15"},
    {"nzgd49", "intl", "59.47,-5.04,187.44,0.47,-0.1,1.024,-4.5993"},
    {"OSGB36", "airy", "446.448,-125.157,542.060,0.1502,0.2470,0.8421,-20.4894"},
    {"NAD27", "clrk66", "?"},
};

// A meridian of the table by name; nothing when no row has the name or its angle does not read.
std::optional<double> meridianByName(const rt::Str& name) {
    for (const rt::Str& row : meridianRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        if (f.size() < 2 || !(f[0] == name)) continue;
        if (auto v = f[1].toFloat()) return *v;
        auto a = parseAngle(f[1]);
        if (a.ok()) return *a;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

void defaultCrs(Crs& crs) {
    crs.name = rt::Str();
    crs.code = 0;
    crs.towgs84 = {};
    crs.towgs84Known = true;
    crs.primeMeridian = 0;
    crs.toMeter = 1;
    crs.angularUnit = 1;
    crs.axis = "enu"_s;
    crs.geographicName = rt::Str();
    crs.ellipsoid = wgs84();
    crs.altMeridian = kNaN;
}

Terms tokenizeProj(const rt::Str& text) {
    Terms terms;
    rt::Str spaced = text.replacing("\t"_s, " "_s);
    for (rt::Str piece : spaced.split(" "_s)) {
        if (piece.hasPrefix("+"_s)) piece = piece.slice(1, piece.count());
        if (piece.empty()) continue;
        int64_t eq = piece.indexOf("="_s);
        if (eq < 0)
            terms.set(piece, rt::Str());
        else
            terms.set(piece.slice(0, eq), piece.slice(eq + 1, piece.count()));
    }
    return terms;
}

std::optional<Geodesic> findEllipsoid(const rt::Str& id) {
    for (const rt::Str& row : ellipsoidRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        if (!(f[0] == id)) continue;
        double a = numberOr(f[1], 0), rf = numberOr(f[2], 0);
        auto g = newGeodesic(a, rf == 0 ? 0 : 1 / rf, id);
        if (!g.ok()) return std::nullopt;
        return *g;
    }
    return std::nullopt;
}

std::optional<double> unitToMeter(const rt::Str& id) {
    for (const rt::Str& row : unitRows()) {
        rt::List<rt::Str> f = row.split("|"_s);
        if (f[0] == id) return f[1].toFloat();
    }
    return std::nullopt;
}

std::optional<rt::List<rt::Str>> geographicRow(int64_t code) {
    rt::Str key = keyFor(code);
    for (const rt::Str& row : geographicRows())
        if (row.hasPrefix(key)) return row.split("|"_s);
    return std::nullopt;
}

Crs crsFromGeographicRow(const rt::List<rt::Str>& f) {
    Crs crs;
    defaultCrs(crs);
    crs.code = f[0].toInt().value_or(0);
    crs.name = f[1];
    crs.geographicName = f[1];
    double a = numberOr(f[2], 6378137), rf = numberOr(f[3], 0);
    // Registry rows always make an ellipsoid; a damaged row falls back on WGS 84 rather than fail.
    auto g = newGeodesic(a, rf == 0 ? 0 : 1 / rf, rt::Str());
    crs.ellipsoid = g.ok() ? *g : wgs84();
    crs.primeMeridian = numberOr(f[4], 0);
    crs.angularUnit = numberOr(f[5], 1);
    crs.towgs84Known = f[6] == "1"_s;
    if (!f[7].empty())
        for (const rt::Str& piece : f[7].split(","_s))
            crs.towgs84.push(numberOr(piece, 0));
    crs.altMeridian = f.size() > 8 && !f[8].empty() ? numberOr(f[8], kNaN) : kNaN;
    crs.projection = longlatProjection(crs.ellipsoid);
    return crs;
}

std::optional<Crs> crsByCode(int64_t code) {
    if (auto row = geographicRow(code)) return crsFromGeographicRow(*row);
    rt::Str key = keyFor(code);
    for (const rt::Str& row : projectedRows()) {
        if (!row.hasPrefix(key)) continue;
        rt::List<rt::Str> f = row.split("|"_s);
        auto baseRow = geographicRow(f[2].toInt().value_or(0));
        if (!baseRow) continue;
        rt::Result<Crs> crs = readProjTerms(f[3], crsFromGeographicRow(*baseRow));
        if (!crs.ok()) return std::nullopt;
        Crs out = *crs;
        out.name = f[1];
        out.code = code;
        return out;
    }
    return std::nullopt;
}

rt::Result<Crs> readProjString(const rt::Str& text) {
    using R = rt::Result<Crs>;
    Terms t = tokenizeProj(text);
    if (auto init = t.get("init"_s)) {
        rt::Str lower = init->lowercased();
        if (lower.hasPrefix("epsg:"_s)) {
            int64_t code = lower.slice(5, lower.count()).toInt().value_or(0);
            if (auto crs = crsByCode(code)) return *crs;
        }
        return R::fail(rt::interp("geodesy doesn't have ", quoted(*init)));
    }
    if (!t.contains("proj"_s)) return R::fail("the PROJ string has no +proj="_s);
    Geodesic ell = wgs84();
    rt::List<double> towgs84;
    bool known = true;
    rt::Str datumName = "WGS 84"_s;
    bool hasDatum = false, hasEllps = false;
    if (auto d = t.get("datum"_s)) {
        hasDatum = true;
        const DatumRow* found = nullptr;
        for (const DatumRow& row : kDatums)
            if (d->view() == row.name) found = &row;
        if (!found) return R::fail(rt::interp(quoted(*d), " isn't a datum PROJ strings name"));
        ell = findEllipsoid(rt::Str(found->ellipsoid)).value_or(wgs84());
        datumName = *d;
        std::string_view shift = found->shift;
        known = shift != "?";
        if (!shift.empty() && known)
            for (const rt::Str& piece : rt::Str(shift).split(","_s))
                towgs84.push(numberOr(piece, 0));
        if (towgs84.size() == 3)
            for (int i = 0; i < 4; ++i)
                towgs84.push(0);
    }
    if (auto e = t.get("ellps"_s)) {
        hasEllps = true;
        auto g = findEllipsoid(*e);
        if (!g) return R::fail(rt::interp(quoted(*e), " isn't an ellipsoid PROJ knows"));
        ell = *g;
        if (!hasDatum) {
            datumName = *e;
            known = t.contains("towgs84"_s) || *e == "WGS84"_s;
        }
    }
    auto method = t.get("proj"_s).value_or(rt::Str());
    if (auto r = t.get("R"_s); r && !(method == "webmerc"_s)) {
        auto g = newGeodesic(numberOr(*r, 6370997), 0, rt::Str());
        if (!g.ok()) return R::fail(g.error());
        ell = *g;
    }
    if (auto av = t.get("a"_s)) {
        double a = numberOr(*av, 6378137.0), f = 0;
        if (auto b = t.get("b"_s))
            f = (a - numberOr(*b, a)) / a;
        else if (auto rf = t.get("rf"_s)) {
            double r = numberOr(*rf, 0);
            f = r == 0 ? 0 : 1 / r;
        } else if (auto fv = t.get("f"_s))
            f = numberOr(*fv, 0);
        auto g = newGeodesic(a, f, rt::Str());
        if (!g.ok()) return R::fail(g.error());
        ell = *g;
        if (!hasDatum && !hasEllps) {
            datumName = "unnamed"_s;
            known = t.contains("towgs84"_s);
        }
    }
    if (auto tw = t.get("towgs84"_s)) {
        auto values = readTowgs84(*tw, ell.a);
        if (!values.ok()) return R::fail(values.error());
        towgs84 = *values;
        known = true;
    }
    if (auto grids = t.get("nadgrids"_s)) {
        if (*grids == "@null"_s) {
            known = true;
            towgs84 = {};
        } else {
            known = false;
        }
    }
    double pm = 0;
    if (auto pmv = t.get("pm"_s)) {
        if (auto v = pmv->toFloat())
            pm = *v;
        else if (auto m = meridianByName(*pmv))
            pm = *m;
        else
            return R::fail(rt::interp(quoted(*pmv), " isn't a prime meridian PROJ knows"));
    }
    Crs base;
    defaultCrs(base);
    base.ellipsoid = ell;
    base.towgs84 = towgs84;
    base.towgs84Known = known;
    base.primeMeridian = pm;
    base.geographicName = datumName;
    base.projection = longlatProjection(ell);
    R out = readProjTerms(text, base);
    if (!out.ok()) return out;
    Crs crs = *out;
    crs.name = text.trimmed();
    return crs;
}

rt::Result<Crs> readProjTerms(const rt::Str& text, const Crs& base) {
    using R = rt::Result<Crs>;
    Terms t = tokenizeProj(text);
    rt::Str method = t.get("proj"_s).value_or(rt::Str());
    if (method == "latlong"_s || method == "lonlat"_s || method == "latlon"_s) method = "longlat"_s;
    Projection p;
    p.geodesic = base.ellipsoid;
    double lat2 = kNaN, latTs = kNaN;
    struct AngleKey {
        const char* key;
        double* out;
        double fallback;
    };
    double lat0 = 0, lon0 = 0, lat1 = 0;
    for (AngleKey k : {AngleKey{"lat_0", &lat0, 0}, AngleKey{"lon_0", &lon0, 0}, AngleKey{"lat_1", &lat1, 0},
                       AngleKey{"lat_2", &lat2, kNaN}, AngleKey{"lat_ts", &latTs, kNaN}}) {
        auto v = angleParam(t, rt::Str(k.key), k.fallback);
        if (!v.ok()) return R::fail(v.error());
        *k.out = *v;
    }
    rt::Str kText = t.get("k_0"_s).value_or(t.get("k"_s).value_or(rt::Str()));
    double k0 = t.contains("k_0"_s) || t.contains("k"_s) ? numberOr(kText, 1) : 1;
    double x0 = numberOr(t.get("x_0"_s).value_or(rt::Str()), 0),
           y0 = numberOr(t.get("y_0"_s).value_or(rt::Str()), 0);
    double toMeter = 1;
    if (auto u = t.get("units"_s)) {
        auto m = unitToMeter(*u);
        if (!m) return R::fail(rt::interp(quoted(*u), " isn't a unit PROJ knows"));
        toMeter = *m;
    }
    if (auto tm = t.get("to_meter"_s)) {
        if (auto v = tm->toFloat())
            toMeter = *v;
        else if (int64_t slash = tm->indexOf("/"_s); slash >= 0)
            toMeter = numberOr(tm->slice(0, slash), 1) / numberOr(tm->slice(slash + 1, tm->count()), 1);
    }
    if (method == "utm"_s) {
        int64_t zone = t.get("zone"_s).value_or(rt::Str()).toInt().value_or(0);
        if (zone < 1 || zone > 60) return R::fail("+proj=utm needs +zone from 1 to 60"_s);
        method = "tmerc"_s;
        lat0 = 0;
        lon0 = 6.0 * static_cast<double>(zone) - 183;
        k0 = 0.9996;
        x0 = 500000;
        y0 = t.contains("south"_s) ? 10000000 : 0;
    } else if (method == "ups"_s) {
        method = "stere"_s;
        k0 = 0.994;
        x0 = y0 = 2000000;
        lat0 = t.contains("south"_s) ? -90 : 90;
    }
    if (method == "webmerc"_s) {
        double r = numberOr(t.get("R"_s).value_or(rt::Str()), base.ellipsoid.a);
        auto g = newGeodesic(r, 0, rt::Str());
        if (!g.ok()) return R::fail(g.error());
        p.geodesic = *g;
    }
    if (t.contains("R_A"_s)) {
        double a = p.geodesic.a, e2 = p.geodesic.e2;
        auto g = newGeodesic(a * (1 - e2 * (1.0 / 6 + e2 * (17.0 / 360 + e2 * 67.0 / 3024))), 0, rt::Str());
        if (!g.ok()) return R::fail(g.error());
        p.geodesic = *g;
    }
    if (method == "krovak"_s) {
        if (!t.contains("lat_0"_s)) lat0 = 49.5;
        if (!t.contains("lon_0"_s)) lon0 = 24.833333333333332;
        if (!t.contains("k"_s) && !t.contains("k_0"_s)) k0 = 0.9999;
    }
    if (method.empty()) return R::fail("the PROJ string has no +proj="_s);
    if (!isProjectionMethod(method))
        return R::fail(rt::interp("geodesy doesn't have the projection ", quoted(method)));
    if ((method == "lcc"_s || method == "aea"_s) && !t.contains("lat_1"_s)) lat1 = lat0;
    p.method = method;
    p.lat0 = lat0;
    p.lon0 = lon0;
    p.lat1 = lat1;
    p.hasLat2 = !std::isnan(lat2);
    p.lat2 = p.hasLat2 ? lat2 : 0;
    p.hasLatTs = !std::isnan(latTs);
    p.latTs = p.hasLatTs ? latTs : 0;
    p.k0 = k0;
    p.x0 = x0;
    p.y0 = y0;
    p.hyperbolic = method == "cass"_s && t.contains("hyperbolic"_s);
    if (method == "omerc"_s) {
        // An absent azimuth or grid angle stays NaN: that is how the set-up tells the two-point form
        // and the azimuth-only form apart.
        for (AngleKey k : {AngleKey{"alpha", &p.azimuth, kNaN}, AngleKey{"gamma", &p.gamma, kNaN},
                           AngleKey{"lonc", &p.lonc, 0}, AngleKey{"lon_1", &p.lon1, kNaN},
                           AngleKey{"lon_2", &p.lon2, kNaN}}) {
            auto v = angleParam(t, rt::Str(k.key), k.fallback);
            if (!v.ok()) return R::fail(v.error());
            *k.out = *v;
        }
        p.noOff = t.contains("no_off"_s) || t.contains("no_uoff"_s);
        p.noRot = t.contains("no_rot"_s);
    }
    p.czech = t.contains("czech"_s);
    p.guam = t.contains("guam"_s);
    p.h0 = numberOr(t.get("h_0"_s).value_or(rt::Str()), 0);
    auto azi = angleParam(t, "azi"_s, 0);
    if (!azi.ok()) return R::fail(azi.error());
    p.azi = *azi;
    p = setUpProjection(std::move(p));
    if (auto ok = checkProjection(p); !ok.ok()) return R::fail(ok.error());
    if (!(std::isfinite(toMeter) && toMeter > 0))
        return R::fail(rt::interp("geodesy: the unit must be a number of metres above 0, not ", toMeter));
    Crs crs = base;
    crs.projection = p;
    crs.toMeter = method == "longlat"_s ? 1 : toMeter;
    crs.axis = t.get("axis"_s).value_or("enu"_s);
    return crs;
}

Geocentric helmert(const rt::List<double>& w, Geocentric p, bool inverse) {
    if (w.size() < 3) return p;
    const double dx = w[0], dy = w[1], dz = w[2];
    const bool full = w.size() >= 7;
    const double k = degree / 3600;
    const double rx = full ? w[3] * k : 0, ry = full ? w[4] * k : 0, rz = full ? w[5] * k : 0;
    const double m = (full ? w[6] : 0) * 0.000001 + 1;
    if (!inverse)
        return {m * ((p.x - p.y * rz) + p.z * ry) + dx, m * ((rz * p.x + p.y) - rx * p.z) + dy,
                m * ((rx * p.y - ry * p.x) + p.z) + dz};
    double x = (p.x - dx) / m, y = (p.y - dy) / m, z = (p.z - dz) / m;
    return {(y * rz + x) - ry * z, rx * z + (y - rz * x), z + (ry * x - rx * y)};
}

Geocentric toGeocentric(const Geodesic& g, double lon, double lat, double h) {
    XY sl = sinCosDegrees(lat), so = sinCosDegrees(lon);
    double n = g.a / std::sqrt(1 - g.e2 * sl.x * sl.x);
    return {(n + h) * sl.y * so.y, (n + h) * sl.y * so.x, (n * (1 - g.e2) + h) * sl.x};
}

} // namespace geodesy
