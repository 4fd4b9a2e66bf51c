// Image clip polygons.
#include "annot/image.hpp"

#include <cmath>

namespace zed::annot {

namespace {
bool samePoint(geom::Point2 a, geom::Point2 b) {
    return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12;
}
} // namespace

rt::List<geom::Point2> imageClipPolygon(const core::ImageData& im) {
    const rt::List<geom::Point2>& b = im.clipBoundary;
    if (!im.clipping || b.size() < 2) return {};
    rt::List<geom::Point2> pts;
    if (b.size() == 2) {
        pts = {b[0], geom::Point2{b[1].x, b[0].y}, b[1], geom::Point2{b[0].x, b[1].y}};
    } else {
        pts = b;
        if (pts.size() >= 4 && samePoint(pts[0], pts[pts.size() - 1])) pts = pts.slice(0, pts.size() - 1);
        if (pts.size() <= 2) return {};
    }
    double h = static_cast<double>(im.heightPixels);
    return pts.map([&](geom::Point2 q) {
        double a = q.x + 0.5, c = h - q.y - 0.5;
        return geom::Point2{im.x + a * im.uX + c * im.vX, im.y + a * im.uY + c * im.vY};
    });
}

} // namespace zed::annot
