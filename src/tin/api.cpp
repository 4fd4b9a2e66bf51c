#include "tin/api.hpp"

#include "rt/numbers.hpp"

#include <cmath>

namespace zed::tin {

Surface defaultSurface() {
    return Surface{};
}

SurfaceDefinition defaultSurfaceDefinition() {
    return SurfaceDefinition{};
}

Surface surfaceDefaults(Surface s) {
    Surface d;
    d.id = s.id;
    d.name = s.name;
    d.kind = s.kind;
    d.definition = s.definition;
    return d;
}

SurfaceDefinition surfaceDefinitionDefaults(SurfaceDefinition s) {
    SurfaceDefinition d;
    d.pts = s.pts;
    return d;
}

rt::List<Point2> openPolygon(const rt::List<Point2>& pts) {
    int64_t n = pts.size();
    if (n > 1 && std::fabs(pts[n - 1].x - pts[0].x) <= 1e-9 && std::fabs(pts[n - 1].y - pts[0].y) <= 1e-9)
        return pts.slice(0, n - 1);
    return pts;
}

bool pointInPolygon(const rt::List<Point2>& poly, double x, double y) {
    int64_t n = poly.size();
    if (n < 3) return false;
    bool inside = false;
    const Point2* p = poly.begin();
    for (int64_t i = 0, j = n - 1; i < n; j = i++) {
        if ((p[i].y > y) != (p[j].y > y)) {
            double cx = (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x;
            if (cx > x) inside = !inside;
        }
    }
    return inside;
}

rt::Str formatXy(double x, double y) {
    return rt::interp("(", rt::floatFormat(x, 3), ", ", rt::floatFormat(y, 3), ")");
}

} // namespace zed::tin
