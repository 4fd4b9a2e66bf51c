#include "query/track.hpp"

#include "query/mathx.hpp"

#include <cmath>

namespace zed::query {

namespace {

constexpr double kPi = kTwoPi / 2;
constexpr double kHysteresis = 1.35;

double fold(double a, bool repeat) {
    double v = norm2pi(a);
    if (v >= kPi - 1e-12) v -= kPi;
    while (repeat && v >= kPi - 1e-12)
        v -= kPi;
    return v;
}

// round(x) with halves away from zero, clamped to [1, limit]; not-a-number gives 1.
int64_t stepCount(double x, int64_t limit) {
    double r = std::round(x);
    if (!(r >= 1)) return 1;
    if (r > static_cast<double>(limit)) return limit;
    return static_cast<int64_t>(r);
}

double dist(Point2 a, Point2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool coincide(Point2 a, Point2 b) {
    return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9;
}

Point2 foot(Point2 c, Point2 p, double a) {
    double ux = std::cos(a), uy = std::sin(a);
    double m = (c.x - p.x) * ux + (c.y - p.y) * uy;
    return Point2{p.x + m * ux, p.y + m * uy};
}

double roundAway(double x) {
    return std::round(x);
}

} // namespace

rt::List<double> trackAngles(double theta, bool polarOn, double inc, bool isometric) {
    rt::List<double> out;
    if (isometric && !polarOn) {
        for (double a : {kPi / 6, kPi / 2, 5 * kPi / 6})
            out.push(fold(theta + a, true));
        return out;
    }
    if (polarOn && std::fabs(inc) > 1e-9) {
        int64_t n = stepCount(kPi / std::fabs(inc), kMaxPolarRays / 2);
        for (int64_t j = 0; j < n; ++j)
            out.push(fold(theta + static_cast<double>(j) * kPi / static_cast<double>(n), false));
        return out;
    }
    out.push(std::fmod(norm2pi(theta), kPi));
    out.push(std::fmod(norm2pi(theta + kPi / 2), kPi));
    return out;
}

rt::List<double> polarAngles(double theta, double inc) {
    rt::List<double> out;
    if (!(std::fabs(inc) > 1e-9)) return out;
    int64_t n = stepCount(kTwoPi / std::fabs(inc), kMaxPolarRays);
    for (int64_t j = 0; j < n; ++j)
        out.push(norm2pi(theta + static_cast<double>(j) * kTwoPi / static_cast<double>(n)));
    return out;
}

std::pair<double, double> isoPlaneAxes(int64_t isoPair, double theta) {
    double a = kPi / 2, b = 5 * kPi / 6;
    if (isoPair == 2)
        a = kPi / 6, b = kPi / 2;
    else if (isoPair == 1)
        a = kPi / 6, b = 5 * kPi / 6;
    return {norm2pi(theta + a), norm2pi(theta + b)};
}

std::optional<AlignmentResult> alignPoint(Point2 c, const rt::List<AcquiredPoint>& acquired,
                                          const rt::List<double>& angles, double ap,
                                          const rt::List<AlignmentPath>& previous) {
    // Crossings of two paths.
    std::optional<AlignmentResult> best;
    double bestD = 0;
    int64_t n = acquired.size();
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) {
            Point2 pi{acquired[i].x, acquired[i].y}, pj{acquired[j].x, acquired[j].y};
            for (double a1 : angles)
                for (double a2 : angles) {
                    double d = std::cos(a1) * std::sin(a2) - std::sin(a1) * std::cos(a2);
                    if (std::fabs(d) < 1e-9) continue;
                    double t = ((pj.x - pi.x) * std::sin(a2) - (pj.y - pi.y) * std::cos(a2)) / d;
                    Point2 x{pi.x + t * std::cos(a1), pi.y + t * std::sin(a1)};
                    if (coincide(x, pi) || coincide(x, pj)) continue;
                    double dx = dist(x, c);
                    if (best && !(dx < bestD)) continue;
                    bestD = dx;
                    best = AlignmentResult{
                        x.x, x.y, {AlignmentPath{pi.x, pi.y, a1}, AlignmentPath{pj.x, pj.y, a2}}, true};
                }
        }
    if (best && bestD <= (previous.size() >= 2 ? kHysteresis * ap : ap)) return best;
    if (previous.size() == 1) {
        const AlignmentPath& p = previous[0];
        Point2 f = foot(c, Point2{p.x, p.y}, p.angle);
        if (dist(c, f) <= kHysteresis * ap) return AlignmentResult{f.x, f.y, {p}, false};
    }
    std::optional<AlignmentResult> single;
    double singleD = 0;
    for (const AcquiredPoint& q : acquired)
        for (double a : angles) {
            Point2 p{q.x, q.y};
            Point2 f = foot(c, p, a);
            if (coincide(f, p)) continue;
            double d = dist(c, f);
            if (single && !(d < singleD)) continue;
            singleD = d;
            single = AlignmentResult{f.x, f.y, {AlignmentPath{p.x, p.y, a}}, false};
        }
    if (single && singleD <= ap) return single;
    return std::nullopt;
}

std::optional<PolarResult> polarPoint(Point2 c, Point2 b, const rt::List<double>& rays, double ap,
                                      std::optional<double> previous) {
    double dx = c.x - b.x, dy = c.y - b.y;
    if (std::hypot(dx, dy) < 1e-12) {
        if (previous) return PolarResult{b.x, b.y, *previous, 0};
        return std::nullopt;
    }
    if (previous) {
        double m = dx * std::cos(*previous) + dy * std::sin(*previous);
        if (m > 0) {
            Point2 f{b.x + m * std::cos(*previous), b.y + m * std::sin(*previous)};
            if (dist(c, f) <= kHysteresis * ap) return PolarResult{f.x, f.y, *previous, m};
        }
    }
    std::optional<PolarResult> best;
    double bestD = 0;
    for (double a : rays) {
        double m = dx * std::cos(a) + dy * std::sin(a);
        if (!(m > 0)) continue;
        Point2 f{b.x + m * std::cos(a), b.y + m * std::sin(a)};
        double d = dist(c, f);
        if (best && !(d < bestD)) continue;
        bestD = d;
        best = PolarResult{f.x, f.y, a, m};
    }
    if (best && bestD <= ap) return best;
    return std::nullopt;
}

Point2 orthoPoint(Point2 c, Point2 b, double theta, bool isometric, int64_t isoPair) {
    if (isometric) {
        auto [a1, a2] = isoPlaneAxes(isoPair, theta);
        Point2 f1 = foot(c, b, a1), f2 = foot(c, b, a2);
        return dist(c, f2) < dist(c, f1) ? f2 : f1;
    }
    double dx = c.x - b.x, dy = c.y - b.y;
    double ct = std::cos(theta), st = std::sin(theta);
    double x = ct * dx + st * dy, y = ct * dy - st * dx;
    if (std::fabs(y) <= std::fabs(x))
        y = 0;
    else
        x = 0;
    return Point2{b.x + ct * x - st * y, b.y + st * x + ct * y};
}

Point2 gridSnap(Point2 p, Point2 o, double theta, double snapX, double snapY, bool isometric) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return p;
    double ct = std::cos(theta), st = std::sin(theta);
    if (!isometric) {
        double px = p.x - o.x, py = p.y - o.y;
        double u = ct * px + st * py, v = ct * py - st * px;
        if (snapX > 0) u = snapX * roundAway(u / snapX);
        if (snapY > 0) v = snapY * roundAway(v / snapY);
        return Point2{o.x + u * ct - v * st, o.y + u * st + v * ct};
    }
    double s = snapY;
    if (!(s > 0)) return p;
    Point2 e1{s * std::cos(theta + kPi / 6), s * std::sin(theta + kPi / 6)};
    Point2 e2{s * std::cos(theta + 5 * kPi / 6), s * std::sin(theta + 5 * kPi / 6)};
    double det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-300) return p;
    double rx = p.x - o.x, ry = p.y - o.y;
    double alpha = (rx * e2.y - ry * e2.x) / det, beta = (e1.x * ry - e1.y * rx) / det;
    double a = std::floor(alpha), b = std::floor(beta);
    Point2 best = p;
    double bestD = 0;
    bool have = false;
    // Counted in integers: at huge coordinates a + 1 == a, and a loop on the reals would not end.
    for (int di = -1; di <= 2; ++di)
        for (int dj = -1; dj <= 2; ++dj) {
            double i = a + di, j = b + dj;
            Point2 q{o.x + i * e1.x + j * e2.x, o.y + i * e1.y + j * e2.y};
            double d = dist(p, q);
            if (have && !(d < bestD)) continue;
            have = true, bestD = d, best = q;
        }
    return best;
}

} // namespace zed::query
