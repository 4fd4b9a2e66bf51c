// Curve flattening for display: one chord-tolerance rule and one segment-count rule for circles,
// arcs and bulges; ellipses and splines ask the kernel first with the same tolerance.
#include "geom/path.hpp"
#include "render/build.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zed::render {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

double reducedSweep(double start, double end) {
    double d = end - start;
    double s = d - std::floor(d / kTwoPi) * kTwoPi;
    if (s >= kTwoPi) s -= kTwoPi;
    if (!(s >= 0)) s = 0;
    return s;
}

int64_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}
} // namespace

double chordTolerance(const RenderContext& ctx, double radius) {
    double r = std::fabs(radius);
    double rel = r * ctx.options.relTolerance;
    double inner = std::isnan(rel) ? ctx.tolerance : std::min(ctx.tolerance, rel);
    if (std::isnan(inner)) return r * 0.000005;
    return std::max(r * 0.000005, inner);
}

int64_t arcSegmentCount(double r, double s, double t) {
    if (!std::isfinite(r) || !std::isfinite(s) || !std::isfinite(t) || r <= 0 || s == 0) return 1;
    double c = std::max(1.0 - std::min(t / r, 1.0), -1.0);
    double step = 2 * std::acos(c);
    double as = std::fabs(s);
    int64_t byTolerance = step <= 0.0000001 ? 4096 : saturate(std::ceil(as / step));
    double turns = as / kTwoPi;
    int64_t atLeast = saturate(std::ceil(8 * turns));
    int64_t atMost = saturate(std::ceil(std::min(turns, 16.0) * 4096));
    int64_t n = std::min(std::max(byTolerance, atLeast), atMost);
    return n < 2 ? 1 : n;
}

rt::List<double> circlePoints(double cx, double cy, double r, int64_t n) {
    rt::List<double> out = rt::List<double>::withCapacity(2 * n);
    for (int64_t i = 0; i < n; ++i) {
        double a = kTwoPi * double(i) / double(n);
        out.push(cx + r * std::cos(a));
        out.push(cy + r * std::sin(a));
    }
    return out;
}

void arcPoints(rt::List<double>& out, double cx, double cy, double r, double start, double sweep, int64_t n) {
    out.reserve(out.size() + 2 * (n + 1));
    for (int64_t i = 0; i <= n; ++i) {
        double a = start + double(i) * sweep / double(n);
        out.push(cx + r * std::cos(a));
        out.push(cy + r * std::sin(a));
    }
}

BulgeArc bulgeArc(double x0, double y0, double x1, double y1, double bulge) {
    BulgeArc a;
    double s = 4 * std::atan(bulge);
    double c = std::hypot(x1 - x0, y1 - y0);
    a.r = c / (2 * std::fabs(std::sin(s / 2)));
    double d = a.r * std::cos(s / 2);
    if (!(bulge > 0)) d = -d;
    double nx = 0, ny = 0;
    if (c >= 0.000000001) {
        nx = -(y1 - y0) / c;
        ny = (x1 - x0) / c;
    }
    a.cx = (x0 + x1) / 2 + d * nx;
    a.cy = (y0 + y1) / 2 + d * ny;
    a.start = std::atan2(y0 - a.cy, x0 - a.cx);
    a.sweep = s;
    return a;
}

void bulgeSegmentPoints(const RenderContext& ctx, rt::List<double>& out, double x0, double y0, double x1,
                        double y1, double bulge, bool first) {
    if (!(std::fabs(bulge) >= 0.000000001) || std::hypot(x1 - x0, y1 - y0) < 0.000000000001) {
        if (first) {
            out.push(x0);
            out.push(y0);
        }
        out.push(x1);
        out.push(y1);
        return;
    }
    BulgeArc a = bulgeArc(x0, y0, x1, y1, bulge);
    int64_t n = arcSegmentCount(a.r, a.sweep, chordTolerance(ctx, a.r));
    for (int64_t i = first ? 0 : 1; i <= n; ++i) {
        if (i < n) {
            double ang = a.start + a.sweep * double(i) / double(n);
            out.push(a.cx + a.r * std::cos(ang));
            out.push(a.cy + a.r * std::sin(ang));
        } else {
            out.push(x1);
            out.push(y1);
        }
    }
}

rt::List<double> polylinePoints(const RenderContext& ctx, const rt::List<geom::Point2>& v,
                                const rt::List<double>& bulges, bool closed) {
    rt::List<double> out;
    int64_t n = v.size();
    if (n == 0) return out;
    if (n == 1) return {v[0].x, v[0].y};
    int64_t segments = closed ? n : n - 1;
    out.reserve(2 * (segments + 1));
    for (int64_t i = 0; i < segments; ++i) {
        const geom::Point2& p = v[i];
        const geom::Point2& q = v[(i + 1) % n];
        double b = i < bulges.size() ? bulges[i] : 0.0;
        bulgeSegmentPoints(ctx, out, p.x, p.y, q.x, q.y, b, i == 0);
    }
    if (closed && out.size() >= 4) {
        out.pop();
        out.pop();
    }
    return out;
}

rt::List<double> ellipsePoints(const RenderContext& ctx, const core::Entity& entity, const core::EllipseData& e,
                               bool& full) {
    double a = std::hypot(e.majorX, e.majorY);
    double t = chordTolerance(ctx, a);
    double s = reducedSweep(e.startParam, e.endParam);
    if (s < 0.000000000001 || std::fabs(s - kTwoPi) < 0.0000001) s = kTwoPi;
    full = s == kTwoPi;
    rt::List<double> out;
    if (std::isfinite(a) && a > 0) {
        auto pieces = geom::flattenEntity(entity.kind(), entity.payload, t);
        if (!pieces.empty() && pieces[0].size() > 1) {
            out.reserve(2 * pieces[0].size());
            for (const geom::Point2& p : pieces[0]) {
                out.push(p.x);
                out.push(p.y);
            }
            return out;
        }
    }
    int64_t n = (!std::isfinite(a) || !std::isfinite(t) || a == 0) ? 1 : arcSegmentCount(a, s, t);
    int64_t last = full ? n - 1 : n;
    for (int64_t i = 0; i <= last; ++i) {
        double u = e.startParam + double(i) * s / double(n);
        out.push(e.centerX + e.majorX * std::cos(u) - e.majorY * e.ratio * std::sin(u));
        out.push(e.centerY + e.majorY * std::cos(u) + e.majorX * e.ratio * std::sin(u));
    }
    return out;
}

rt::List<double> splinePoints(const RenderContext& ctx, const core::Entity& entity, const core::SplineData& s) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    auto add = [&](const geom::Point2& p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    for (const geom::Point2& p : s.controlPoints) add(p);
    for (const geom::Point2& p : s.fitPoints) add(p);
    double h = minX > maxX ? 0.5 : std::fabs(std::max(maxX - minX, maxY - minY)) / 2;
    auto pieces = geom::flattenEntity(entity.kind(), entity.payload, chordTolerance(ctx, h));
    rt::List<double> out;
    if (!pieces.empty() && pieces[0].size() > 1) {
        for (const auto& piece : pieces)
            for (const geom::Point2& p : piece) {
                out.push(p.x);
                out.push(p.y);
            }
        return out;
    }
    const rt::List<geom::Point2>& poly = s.fitPoints.size() >= 2 ? s.fitPoints : s.controlPoints;
    for (const geom::Point2& p : poly) {
        out.push(p.x);
        out.push(p.y);
    }
    return out;
}

} // namespace zed::render
