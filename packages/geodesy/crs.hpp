// Coordinate reference systems from PROJ strings and from the registry by EPSG code, and the
// seven-parameter datum shift between geocentric coordinates.
//
//     auto crs = geodesy::readProjString("+proj=utm +zone=51 +datum=WGS84");   // or its message
//     std::optional<geodesy::Crs> prs = geodesy::crsByCode(3123);
//     geodesy::Geocentric wgs = geodesy::helmert(prs->towgs84, {x, y, z}, false);
#pragma once

#include "geodesy/types.hpp"
#include "rt/error.hpp"
#include "rt/map.hpp"

#include <optional>

namespace geodesy {

// The defaults of every field but the projection.
void defaultCrs(Crs& crs);

// The key map of a PROJ string: terms split at blanks and tabs, a leading "+" dropped, key and
// value split at the first "="; a later term of the same key wins.
rt::Map<rt::Str, rt::Str> tokenizeProj(const rt::Str& text);

// A whole PROJ definition ("+proj=... +ellps=... +towgs84=...") or "+init=epsg:CODE".
rt::Result<Crs> readProjString(const rt::Str& text);
// The projection terms of a definition laid over a base geographic system.
rt::Result<Crs> readProjTerms(const rt::Str& text, const Crs& base);

// The geographic system of one registry row split at "|".
Crs crsFromGeographicRow(const rt::List<rt::Str>& columns);
// The columns of the first geographic row for the code.
std::optional<rt::List<rt::Str>> geographicRow(int64_t code);
// The complete system for an EPSG code, geographic or projected; nothing for an unknown code.
std::optional<Crs> crsByCode(int64_t code);
// Metres per unit of a PROJ unit id ("us-ft"); case-sensitive.
std::optional<double> unitToMeter(const rt::Str& id);
// An ellipsoid of the registry by its PROJ id ("WGS84", "intl"), named by the id.
std::optional<Geodesic> findEllipsoid(const rt::Str& id);

struct Geocentric {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Geocentric&) const = default;
};

// The datum shift of a towgs84 list (dx, dy, dz in metres, rx, ry, rz in arc-seconds, ds in ppm,
// position-vector convention): the list's datum to WGS 84, or back with `inverse`. A list of three
// numbers shifts by translation only; any other length of fewer than seven leaves the point as it is.
Geocentric helmert(const rt::List<double>& towgs84, Geocentric p, bool inverse);

// Geodetic longitude, latitude (degrees) and height on an ellipsoid to geocentric coordinates.
Geocentric toGeocentric(const Geodesic& g, double lon, double lat, double h);

} // namespace geodesy
