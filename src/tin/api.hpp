// The defaults of the surface records and small helpers shared by the surface builds: open
// polygons, the even-odd point-in-polygon rule and the position text of messages.
//
//     tin::Surface s = tin::defaultSurface();                 // id 0, empty name: set them
//     bool in = tin::pointInPolygon(square, 0.5, 0.5);
//     rt::Str at = tin::formatXy(100.0, 200.5);               // "(100.000, 200.500)"
#pragma once

#include "tin/types.hpp"

namespace zed::tin {

Surface defaultSurface();
SurfaceDefinition defaultSurfaceDefinition();
// Every field but id, name, kind and definition set to its default.
Surface surfaceDefaults(Surface s);
// Every field but pts set to its default.
SurfaceDefinition surfaceDefinitionDefaults(SurfaceDefinition d);

// The polygon without a last vertex that repeats the first within 1e-9 in x and y.
rt::List<Point2> openPolygon(const rt::List<Point2>& pts);
// Even-odd rule with a ray towards +x; fewer than three vertices contain nothing.
bool pointInPolygon(const rt::List<Point2>& polygon, double x, double y);
rt::Str formatXy(double x, double y);

} // namespace zed::tin
