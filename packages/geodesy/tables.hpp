// The geodetic parameter registry as text rows, fields separated by "|", kept in the form in which
// they are specified so that each row can be checked against its source: ellipsoids, linear units,
// prime meridians, geographic and projected coordinate reference systems by EPSG code, and folded
// datum names. Lookups walk a table in stored order and take the first row that begins with the key.
//
//     for (const rt::Str& row : geodesy::ellipsoidRows()) ...     // "WGS84|6378137|298.257223563|WGS 84"
#pragma once

#include "rt/module_const.hpp"
#include "rt/str.hpp"

namespace geodesy {

rt::List<rt::Str> buildEllipsoidRows();
rt::List<rt::Str> buildUnitRows();
rt::List<rt::Str> buildMeridianRows();
rt::List<rt::Str> buildGeographicRows();
rt::List<rt::Str> buildProjectedRows();
rt::List<rt::Str> buildDatumRows();

// id|a|rf|name; rf 0 marks a sphere.
inline constinit rt::ModuleConst<rt::List<rt::Str>> ellipsoidRows{"geodesy.ellipsoidRows",
                                                                  &buildEllipsoidRows};
// id|metres per unit|name.
inline constinit rt::ModuleConst<rt::List<rt::Str>> unitRows{"geodesy.unitRows", &buildUnitRows};
// name|angle text (degrees d, minutes ', seconds ", hemisphere E or W).
inline constinit rt::ModuleConst<rt::List<rt::Str>> meridianRows{"geodesy.meridianRows", &buildMeridianRows};
// code|name|a|rf|prime meridian|degrees per angular unit|shift known|towgs84|shift meridian|
inline constinit rt::ModuleConst<rt::List<rt::Str>> geographicRows{"geodesy.geographicRows",
                                                                   &buildGeographicRows};
// code|name|base geographic code|PROJ definition without "+".
inline constinit rt::ModuleConst<rt::List<rt::Str>> projectedRows{"geodesy.projectedRows",
                                                                  &buildProjectedRows};
// folded datum or system name|geographic code.
inline constinit rt::ModuleConst<rt::List<rt::Str>> datumRows{"geodesy.datumRows", &buildDatumRows};

// Builds every table in the start-up order (ellipsoids, units, meridians, geographic, projected,
// datum names).
void forceTables();

} // namespace geodesy
