// The drafting grid: lattice index ranges, grid lines and dots, and Liang-Barsky segment clipping.
#include "render/ucsgrid.hpp"

#include <algorithm>
#include <cmath>

namespace zed::render {

namespace {

// Lattice indices are kept within this magnitude before they become integers, so that a damaged or
// far-away lattice cannot overflow; such a range is far above the line cap and draws nothing.
constexpr double kIndexLimit = 1e15;

bool finite(geom::Point2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double toCanvasX(double x, double cx, double s, double width) {
    return width / 2 + (x - cx) * s;
}
double toCanvasY(double y, double cy, double s, double height) {
    return height / 2 - (y - cy) * s;
}

} // namespace

LatticeRange latticeRange(double x0, double y0, double x1, double y1, geom::Point2 O, geom::Point2 A,
                          geom::Point2 B) {
    LatticeRange r;
    double det = A.x * B.y - A.y * B.x;
    if (!finite(O) || !finite(A) || !finite(B) || !std::isfinite(x0) || !std::isfinite(y0) ||
        !std::isfinite(x1) || !std::isfinite(y1) || det == 0 || !std::isfinite(det))
        return r;
    double aLo = INFINITY, aHi = -INFINITY, bLo = INFINITY, bHi = -INFINITY;
    const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const auto& c : corners) {
        double px = c[0] - O.x, py = c[1] - O.y;
        double alpha = (px * B.y - py * B.x) / det;
        double beta = (A.x * py - A.y * px) / det;
        aLo = std::min(aLo, alpha);
        aHi = std::max(aHi, alpha);
        bLo = std::min(bLo, beta);
        bHi = std::max(bHi, beta);
    }
    if (!std::isfinite(aLo) || !std::isfinite(aHi)) return r;
    r.first = int64_t(std::clamp(std::floor(aLo), -kIndexLimit, kIndexLimit));
    r.last = int64_t(std::clamp(std::ceil(aHi), -kIndexLimit, kIndexLimit));
    r.low = bLo;
    r.high = bHi;
    return r;
}

ClippedSegment clipSegment(double x1, double y1, double x2, double y2, double x0, double y0, double x3,
                           double y3) {
    ClippedSegment out;
    double dx = x2 - x1, dy = y2 - y1;
    const double pq[4][2] = {{-dx, x1 - x0}, {dx, x3 - x1}, {-dy, y1 - y0}, {dy, y3 - y1}};
    double t0 = 0, t1 = 1;
    for (const auto& [p, q] : pq) {
        if (std::fabs(p) < 1e-300) {
            if (q < 0) return out;
            continue;
        }
        double r = q / p;
        if (p < 0) {
            if (r > t1) return out;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return out;
            t1 = std::min(t1, r);
        }
    }
    // A NaN anywhere leaves the comparisons false; such a segment is not kept.
    if (!(t0 <= t1)) return out;
    out.kept = true;
    out.x1 = x1 + t0 * dx;
    out.y1 = y1 + t0 * dy;
    out.x2 = x1 + t1 * dx;
    out.y2 = y1 + t1 * dy;
    return out;
}

rt::List<GridSegment> gridLineSegments(double x0, double y0, double x1, double y1, geom::Point2 O,
                                       geom::Point2 A, geom::Point2 B, int64_t majorEvery) {
    rt::List<GridSegment> out;
    LatticeRange r = latticeRange(x0, y0, x1, y1, O, A, B);
    if (r.first > r.last || r.last - r.first > kMaxGridLineSpan) return out;
    for (int64_t i = r.first; i <= r.last; ++i) {
        double bx = O.x + double(i) * A.x, by = O.y + double(i) * A.y;
        ClippedSegment c = clipSegment(bx + (r.low - 1) * B.x, by + (r.low - 1) * B.y,
                                       bx + (r.high + 1) * B.x, by + (r.high + 1) * B.y, x0, y0, x1, y1);
        if (!c.kept) continue;
        bool major = majorEvery >= 1 && i % majorEvery == 0;
        out.push(GridSegment{c.x1, c.y1, c.x2, c.y2, major});
    }
    return out;
}

rt::List<double> gridDotPoints(double x0, double y0, double x1, double y1, geom::Point2 O, geom::Point2 A,
                               geom::Point2 B) {
    rt::List<double> out;
    LatticeRange ri = latticeRange(x0, y0, x1, y1, O, A, B);
    LatticeRange rj = latticeRange(x0, y0, x1, y1, O, B, A);
    if (ri.first > ri.last || rj.first > rj.last) return out;
    // Both spans are bounded by the index limit, so the product is computed in doubles.
    double candidates = (double(ri.last) - double(ri.first) + 1) * (double(rj.last) - double(rj.first) + 1);
    if (candidates > double(kMaxGridDots)) return out;
    for (int64_t i = ri.first; i <= ri.last; ++i)
        for (int64_t j = rj.first; j <= rj.last; ++j) {
            double px = O.x + double(i) * A.x + double(j) * B.x, py = O.y + double(i) * A.y + double(j) * B.y;
            if (x0 <= px && px <= x1 && y0 <= py && py <= y1) {
                out.push(px);
                out.push(py);
            }
        }
    return out;
}

void gridLines(double cx, double cy, double s, double width, double height, double x0, double y0, double x1,
               double y1, geom::Point2 O, geom::Point2 A, geom::Point2 B, int64_t majorEvery,
               const ui::CanvasColor& minor, const ui::CanvasColor& major, int64_t& counter) {
    for (const GridSegment& g : gridLineSegments(x0, y0, x1, y1, O, A, B, majorEvery)) {
        ui::ui_canvas_line(toCanvasX(g.x1, cx, s, width), toCanvasY(g.y1, cy, s, height),
                           toCanvasX(g.x2, cx, s, width), toCanvasY(g.y2, cy, s, height),
                           g.major ? major : minor, 1.0);
        ++counter;
    }
}

void gridDots(double cx, double cy, double s, double width, double height, double x0, double y0, double x1,
              double y1, geom::Point2 O, geom::Point2 A, geom::Point2 B, const ui::CanvasColor& dot,
              int64_t& counter) {
    rt::List<double> pts = gridDotPoints(x0, y0, x1, y1, O, A, B);
    for (int64_t k = 0; k + 1 < pts.size(); k += 2) {
        ui::ui_canvas_fill_rect(toCanvasX(pts[k], cx, s, width) - 1, toCanvasY(pts[k + 1], cy, s, height) - 1,
                                2, 2, dot, 0);
        ++counter;
    }
}

} // namespace zed::render
