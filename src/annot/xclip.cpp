// Reference clip boundaries and polyline clipping.
#include "annot/xclip.hpp"

#include "geom/polygon.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::annot {

using geom::Point2;

namespace {
bool samePoint(Point2 a, Point2 b) { return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12; }
} // namespace

rt::List<Point2> xclipBoundary(const core::InsertData& ins) {
    const rt::List<Point2>& b = ins.clipBoundary;
    if (!ins.clipEnabled || b.size() < 2) return {};
    if (b.size() == 2) {
        double x0 = std::min(b[0].x, b[1].x), x1 = std::max(b[0].x, b[1].x);
        double y0 = std::min(b[0].y, b[1].y), y1 = std::max(b[0].y, b[1].y);
        return {Point2{x0, y0}, Point2{x1, y0}, Point2{x1, y1}, Point2{x0, y1}};
    }
    rt::List<Point2> pts = b;
    if (pts.size() >= 4 && samePoint(pts[0], pts[pts.size() - 1])) pts = pts.slice(0, pts.size() - 1);
    if (pts.size() <= 2) return {};
    return pts;
}

rt::List<rt::List<Point2>> clipPolyline(const rt::List<Point2>& points, bool closed, const rt::List<Point2>& poly,
                                        bool inverted) {
    if (poly.size() <= 2) return {points};
    rt::List<Point2> p = points;
    if (closed && p.size() > 2) p.push(p[0]);
    rt::List<rt::List<Point2>> result;
    rt::List<Point2> run;
    int64_t m = poly.size();
    std::vector<double> ts;
    for (int64_t i = 0; i + 1 < p.size(); ++i) {
        Point2 a = p[i], q = p[i + 1];
        double gx = q.x - a.x, gy = q.y - a.y;
        ts.assign({0.0, 1.0});
        for (int64_t k = 0; k < m; ++k) {
            Point2 e0 = poly[k], e1 = poly[(k + 1) % m];
            double ex = e1.x - e0.x, ey = e1.y - e0.y;
            double cr = gx * ey - gy * ex;
            if (!(std::fabs(cr) >= 1e-300)) continue;
            double wx = e0.x - a.x, wy = e0.y - a.y;
            double t = (wx * ey - wy * ex) / cr;
            double s = (wx * gy - wy * gx) / cr;
            if (t > 0 && t < 1 && s >= 0 && s <= 1) ts.push_back(t);
        }
        std::sort(ts.begin(), ts.end());
        for (size_t j = 0; j + 1 < ts.size(); ++j) {
            double t0 = ts[j], t1 = ts[j + 1];
            if (!(t1 - t0 >= 1e-12)) continue;
            double tm = (t0 + t1) / 2;
            bool in = geom::pointInPolygon(a.x + gx * tm, a.y + gy * tm, poly);
            if (in == inverted) {
                if (!run.empty()) result.push(run), run = {};
                continue;
            }
            Point2 s{a.x + gx * t0, a.y + gy * t0}, e{a.x + gx * t1, a.y + gy * t1};
            if (run.empty()) {
                run = {s, e};
            } else if (samePoint(run[run.size() - 1], s)) {
                run.push(e);
            } else {
                result.push(run);
                run = {s, e};
            }
        }
    }
    if (!run.empty()) result.push(run);
    if (closed && result.size() >= 2) {
        const rt::List<Point2>& first = result[0];
        const rt::List<Point2>& last = result[result.size() - 1];
        if (samePoint(first[0], last[last.size() - 1])) {
            rt::List<Point2> joined = last + first.slice(1, first.size());
            result.set(0, joined);
            result.pop();
        }
    }
    return result;
}

} // namespace zed::annot
