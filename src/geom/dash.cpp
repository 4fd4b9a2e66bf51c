#include "geom/dash.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::geom {

namespace {

struct Interval {
    double a;
    double b;
};

Point2 alongSegment(const std::vector<Point2>& P, const std::vector<double>& C, size_t i, double s) {
    const double len = C[i + 1] - C[i];
    if (!(len > 0)) return P[i];
    const double t = std::clamp((s - C[i]) / len, 0.0, 1.0);
    return {P[i].x + t * (P[i + 1].x - P[i].x), P[i].y + t * (P[i + 1].y - P[i].y)};
}

rt::List<double> flat(const std::vector<Point2>& points) {
    rt::List<double> out = rt::List<double>::withCapacity(static_cast<int64_t>(points.size() * 2));
    for (const Point2& p : points) {
        out.push(p.x);
        out.push(p.y);
    }
    return out;
}

constexpr double kMaxRepetitions = 2'000'000.0;

} // namespace

Point2 pointAlongSegment(const rt::List<Point2>& points, const rt::List<double>& cumulative, int64_t i,
                         double s) {
    const double len = cumulative[i + 1] - cumulative[i];
    if (!(len > 0)) return points[i];
    const double t = std::clamp((s - cumulative[i]) / len, 0.0, 1.0);
    const Point2 a = points[i], b = points[i + 1];
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

rt::List<rt::List<double>> dashPolyline(const rt::List<double>& coords, bool closed,
                                        const rt::List<double>& dashes, double scale) {
    // A curve with a coordinate that is not a number has no place to draw it.
    for (double v : coords)
        if (!std::isfinite(v)) return {};
    double sum = 0.0;
    for (double d : dashes)
        sum += std::fabs(d);
    if (!(scale > 0) || dashes.empty() || coords.size() < 4 || !(sum * scale > 0)) return {coords};

    std::vector<Point2> P;
    for (int64_t i = 0; i + 1 < coords.size(); i += 2)
        P.push_back({coords[i], coords[i + 1]});
    if (closed) P.push_back(P.front());
    const size_t n = P.size();
    std::vector<double> C(n, 0.0);
    for (size_t i = 1; i < n; ++i)
        C[i] = C[i - 1] + std::hypot(P[i].x - P[i - 1].x, P[i].y - P[i - 1].y);
    const double W = C[n - 1];

    const int64_t m = dashes.size();
    int64_t f = -1;
    for (int64_t i = 0; i < m; ++i)
        if (dashes[i] >= 0) {
            f = i;
            break;
        }
    if (f < 0) return {};
    std::vector<double> D(static_cast<size_t>(m));
    double T = 0.0;
    for (int64_t j = 0; j < m; ++j) {
        D[static_cast<size_t>(j)] = dashes[(f + j) % m] * scale;
        T += std::fabs(D[static_cast<size_t>(j)]);
    }

    if (!std::isfinite(W) || !std::isfinite(T) || W < T || W / T > kMaxRepetitions) return {flat(P)};

    const double D0 = D[0];
    const int64_t R = std::max<int64_t>(1, static_cast<int64_t>(std::floor((W - D0) / T)));
    double K = (W - (static_cast<double>(R) * T + D0)) / 2;
    std::vector<Interval> intervals;
    for (int64_t r = 0; r < R; ++r) {
        for (double d : D) {
            if (d > 0)
                intervals.push_back({K, K + d});
            else if (d == 0)
                intervals.push_back({K, K});
            K += std::fabs(d);
        }
    }
    if (D0 > 0) {
        intervals.push_back({K, K + D0});
        intervals.front().a = 0;
        intervals.back().b = W;
    } else {
        intervals.push_back({K, K});
    }

    rt::List<rt::List<double>> pieces;
    size_t seg = 0;
    for (Interval iv : intervals) {
        const double a = std::max(iv.a, 0.0), b = std::min(iv.b, W);
        if (a > b) continue;
        while (seg < n - 2 && C[seg + 1] < a)
            ++seg;
        std::vector<Point2> piece{alongSegment(P, C, seg, a)};
        if (a < b) {
            size_t last = seg;
            for (size_t j = seg + 1; j <= n - 2 && C[j] < b; ++j) {
                piece.push_back(P[j]);
                last = j;
            }
            piece.push_back(alongSegment(P, C, last, b));
        } else {
            piece.push_back(piece.front());
        }
        pieces.push(flat(piece));
    }
    return pieces;
}

} // namespace zed::geom
