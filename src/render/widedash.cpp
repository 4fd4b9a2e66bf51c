// Dashed wide polylines: the centre line cut by the dash pattern, each dash filled at the width
// interpolated along its own segment.
#include "geom/dash.hpp"
#include "render/build.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::render {

namespace {

struct CentrePoint {
    double x = 0, y = 0, half = 0, at = 0; // position, half width, length along the run
};

CentrePoint between(const CentrePoint& p, const CentrePoint& q, double at) {
    double span = q.at - p.at;
    double f = span > 0 ? (at - p.at) / span : 0.0;
    return {p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), p.half + f * (q.half - p.half), at};
}

// The part of the run between the lengths a and b, its ends interpolated.
std::vector<CentrePoint> cut(const std::vector<CentrePoint>& run, double a, double b) {
    std::vector<CentrePoint> out;
    for (size_t i = 0; i + 1 < run.size(); ++i) {
        const CentrePoint &p = run[i], &q = run[i + 1];
        if (q.at < a || p.at > b) continue;
        if (out.empty()) out.push_back(p.at >= a ? p : between(p, q, a));
        if (q.at <= b) {
            out.push_back(q);
        } else {
            out.push_back(between(p, q, b));
            break;
        }
    }
    return out;
}

void dashItem(rt::List<DisplayItem>& out, const std::vector<CentrePoint>& line, const ResolvedProps& props) {
    if (line.size() < 2) return;
    bool wide = false;
    for (const CentrePoint& c : line)
        wide = wide || c.half > 0;
    if (!wide) {
        DisplayItem s = propsItem(Stroke, props.color, props.lineweight, props.opacity);
        for (const CentrePoint& c : line) {
            s.points.push(c.x);
            s.points.push(c.y);
        }
        out.push(std::move(s));
        return;
    }
    size_t n = line.size();
    auto normalOf = [&](size_t i, size_t j) {
        double dx = line[j].x - line[i].x, dy = line[j].y - line[i].y, len = std::hypot(dx, dy);
        return len < 1e-9 ? geom::Point2{0, 0} : geom::Point2{-dy / len, dx / len};
    };
    std::vector<double> left, right;
    for (size_t i = 0; i < n; ++i) {
        geom::Point2 in = i > 0 ? normalOf(i - 1, i) : geom::Point2{0, 0};
        geom::Point2 outN = i + 1 < n ? normalOf(i, i + 1) : geom::Point2{0, 0};
        geom::Point2 N;
        if (i == 0)
            N = outN;
        else if (i + 1 == n)
            N = in;
        else {
            double sx = in.x + outN.x, sy = in.y + outN.y, len = std::hypot(sx, sy);
            N = len < 1e-12 ? in : geom::Point2{sx / len, sy / len};
        }
        double h = line[i].half;
        left.insert(left.end(), {line[i].x + N.x * h, line[i].y + N.y * h});
        right.insert(right.end(), {line[i].x - N.x * h, line[i].y - N.y * h});
    }
    DisplayItem f = propsItem(Fill, props.color, props.lineweight, props.opacity);
    f.closed = true;
    for (double v : left)
        f.points.push(v);
    for (size_t k = right.size() / 2; k-- > 0;) {
        f.points.push(right[2 * k]);
        f.points.push(right[2 * k + 1]);
    }
    out.push(std::move(f));
}

void runItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const std::vector<CentrePoint>& run,
              const ResolvedProps& props) {
    if (run.size() < 2) return;
    double L = run.back().at;
    if (!(L > 0) || !std::isfinite(L)) return;
    double pattern = 0;
    for (double d : props.dashes)
        pattern += std::fabs(d);
    pattern *= props.ltscale;
    std::vector<std::pair<double, double>> intervals;
    if (!(pattern > 0) || L < pattern / 2 || L / pattern > double(ctx.options.maxDashCycles)) {
        intervals.push_back({0, L});
    } else {
        for (const rt::List<double>& piece :
             geom::dashPolyline({0.0, 0.0, L, 0.0}, false, props.dashes, props.ltscale))
            if (piece.size() >= 4) intervals.push_back({piece[0], piece[piece.size() - 2]});
    }
    for (auto [a, b] : intervals) {
        a = std::clamp(a, 0.0, L);
        b = std::clamp(b, 0.0, L);
        if (b - a <= 1e-12) continue;
        dashItem(out, cut(run, a, b), props);
    }
}

} // namespace

void dashedWidePolylineItems(const RenderContext& ctx, rt::List<DisplayItem>& out,
                             const core::PolylineData& pl, const ResolvedProps& props,
                             bool linetypeGeneration) {
    int64_t n = pl.vertices.size();
    if (n < 2) return;
    int64_t segs = pl.closed ? n : n - 1;
    std::vector<CentrePoint> run;
    for (int64_t i = 0; i < segs; ++i) {
        const geom::Point2 &S = pl.vertices[i], &E = pl.vertices[(i + 1) % n];
        auto [w0, w1] = segmentWidths(i, pl.constantWidth, pl.widths);
        rt::List<double> pts;
        bulgeSegmentPoints(ctx, pts, S.x, S.y, E.x, E.y, i < pl.bulges.size() ? pl.bulges[i] : 0.0, true);
        double segLength = pathLength(pts, false);
        double base = run.empty() ? 0.0 : run.back().at;
        double walked = 0;
        for (int64_t k = 0; k + 1 < pts.size(); k += 2) {
            if (k > 0) walked += std::hypot(pts[k] - pts[k - 2], pts[k + 1] - pts[k - 1]);
            // A run that spans segments keeps one point where they meet.
            if (k == 0 && !run.empty()) continue;
            double half = (walked * (w1 - w0) / std::max(segLength, 1e-300) + w0) / 2;
            run.push_back({pts[k], pts[k + 1], half, base + walked});
        }
        if (!linetypeGeneration) {
            runItems(ctx, out, run, props);
            run.clear();
        }
    }
    if (linetypeGeneration) runItems(ctx, out, run, props);
}

} // namespace zed::render
