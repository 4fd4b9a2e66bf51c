// The records of the geodesy package: an ellipsoid with its geodesic constants, a map projection
// with its derived constants, and a coordinate reference system. Angles are degrees in every field,
// lengths metres; the formulas work in radians inside.
//
//     geodesy::Crs utm = *geodesy::crsByCode(32651);                 // WGS 84 / UTM zone 51N
//     geodesy::XY p = geodesy::forward(utm, 121.0, 14.5);            // easting, northing
//     geodesy::XY back = geodesy::inverse(utm, p.x, p.y);            // longitude, latitude
#pragma once

#include "rt/list.hpp"
#include "rt/str.hpp"

#include <cstdint>
#include <limits>

namespace geodesy {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two numbers: (x, y) or (longitude, latitude), by context.
struct XY {
    double x = 0;
    double y = 0;
    bool operator==(const XY&) const = default;
};

// An ellipsoid of revolution with the constants of the geodesic series, built only by newGeodesic.
struct Geodesic {
    double a = 0; // equatorial radius
    double f = 0; // flattening (negative for a prolate figure)
    rt::Str ellipsoidName;
    double b = 0;
    double oneMinusF = 0;
    double e2 = 0;  // eccentricity squared
    double ep2 = 0; // second eccentricity squared
    double n = 0;   // third flattening
    double c2 = 0;  // authalic radius squared
    double inverseTolerance = 0;
    rt::List<double> a3Series; // 6 values, eps^5 first
    rt::List<double> c3Series; // 15 values
    rt::List<double> c4Series; // 21 values
    bool operator==(const Geodesic&) const = default;
};

// A map projection with its parameters and, after setUpProjection, its derived constants.
struct Projection {
    rt::Str method;
    Geodesic geodesic;
    double lat0 = 0;
    double lon0 = 0;
    double lat1 = 0;
    double lat2 = 0;
    double latTs = 0;
    double k0 = 1;
    double x0 = 0;
    double y0 = 0;
    bool hasLat2 = false;
    bool hasLatTs = false;
    bool hyperbolic = false;
    double azimuth = kNaN;
    double gamma = kNaN;
    double lonc = 0;
    double lon1 = kNaN;
    double lon2 = kNaN;
    bool noOff = false;
    bool noRot = false;
    bool czech = false;
    bool guam = false;
    double h0 = 0;
    double azi = 0;
    rt::List<double> constants;
    rt::List<double> krugerAlpha;
    rt::List<double> krugerBeta;
    int64_t mode = 0;
    bool operator==(const Projection&) const = default;
};

// One coordinate reference system. Every builder sets the projection up last.
struct Crs {
    rt::Str name;
    int64_t code = 0;
    Projection projection;
    rt::List<double> towgs84; // empty, or dx dy dz (m), rx ry rz (arc-seconds), ds (ppm)
    bool towgs84Known = true;
    double primeMeridian = 0;
    double toMeter = 1;
    double angularUnit = 1;
    rt::Str axis; // "enu" unless given
    rt::Str geographicName;
    Geodesic ellipsoid;
    double altMeridian = kNaN;
    bool operator==(const Crs&) const = default;
};

} // namespace geodesy
