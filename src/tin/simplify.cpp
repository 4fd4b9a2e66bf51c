// Thinning point sets by grid cell or by decimation to a vertical tolerance, and the triangulation
// of point-cloud selections.
#include "tin/build.hpp"

#include "tin/mesh_internal.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>

namespace zed::tin {

using namespace detail;

int64_t decimate(TinMesh& m, double tolerance) {
    int64_t n = m.vertexCount();
    std::vector<double> E(static_cast<size_t>(n), 0.0);
    int64_t removed = 0;
    for (int pass = 0; pass < 8; ++pass) {
        bool changed = false;
        for (int64_t v = 0; v < n; ++v) {
            if (!m.vertIn[v]) continue;
            std::vector<int64_t> R = vertexLoop(m, v);
            if (R.size() < 3) continue;
            std::vector<int64_t> T = triangulateHole(m, R);
            if (T.size() != 3 * (R.size() - 2)) continue;
            int64_t a = -1, b = -1, c = -1;
            for (size_t i = 0; i < T.size(); i += 3) {
                int64_t A = R[T[i]], B = R[T[i + 1]], C = R[T[i + 2]];
                if (orientQ(m, A, B, v) >= 0 && orientQ(m, B, C, v) >= 0 && orientQ(m, C, A, v) >= 0) {
                    a = A;
                    b = B;
                    c = C;
                    break;
                }
            }
            if (a < 0) continue;
            double det = (m.x[b] - m.x[a]) * (m.y[c] - m.y[a]) - (m.x[c] - m.x[a]) * (m.y[b] - m.y[a]);
            double zi;
            if (det == 0) {
                zi = (m.z[a] + m.z[b] + m.z[c]) / 3;
            } else {
                auto area = [&](int64_t p, int64_t q, double x, double y) {
                    return (m.x[q] - m.x[p]) * (y - m.y[p]) - (x - m.x[p]) * (m.y[q] - m.y[p]);
                };
                double wa = area(b, c, m.x[v], m.y[v]) / det, wb = area(c, a, m.x[v], m.y[v]) / det;
                zi = wa * m.z[a] + wb * m.z[b] + (1 - wa - wb) * m.z[c];
            }
            double err = E[static_cast<size_t>(v)];
            for (int64_t u : R)
                err = std::max(err, E[static_cast<size_t>(u)]);
            err += std::fabs(zi - m.z[v]);
            if (err > tolerance) continue;
            if (removeVertex(m, v)) {
                ++removed;
                for (int64_t u : R)
                    E[static_cast<size_t>(u)] = std::max(E[static_cast<size_t>(u)], err);
                changed = true;
            }
        }
        if (!changed) break;
    }
    return removed;
}

rt::List<Point3> simplifySurface(const rt::List<Point3>& points, double size, const rt::Str& modeIn) {
    if (!(size > 0) || points.empty()) return points;
    rt::Str mode = modeIn.lowercased();
    if (mode == rt::Str("tolerance")) {
        TinMesh m = newMesh(points);
        addVertices(m, points);
        if (!triangulateAll(m)) return points;
        decimate(m, size);
        rt::List<Point3> out;
        for (int64_t v = 0; v < m.vertexCount(); ++v)
            if (m.vertIn[v]) out.push({m.x[v], m.y[v], m.z[v]});
        return out;
    }
    double ox = 1e300, oy = 1e300;
    for (const Point3& p : points) {
        if (p.x < ox) ox = p.x;
        if (p.y < oy) oy = p.y;
    }
    auto cellOf = [size](double v) -> int64_t {
        double q = std::floor(v / size);
        if (std::isnan(q)) return 0;
        if (q >= 9.2e18) return std::numeric_limits<int64_t>::max();
        if (q <= -9.2e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(q);
    };
    bool isMax = mode == rt::Str("max"), isMean = mode == rt::Str("mean");
    // The key holds row and column whole (a pair, not a packed 32-bit row and column), so a cell size
    // far too small for the extent of the points still keeps every cell apart.
    struct Key {
        int64_t r, c;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<int64_t>()(k.r * 1000003) ^ std::hash<int64_t>()(k.c);
        }
    };
    std::unordered_map<Key, size_t, KeyHash> cells;
    std::vector<Point3> reps;
    std::vector<double> sx, sy, sz;
    std::vector<int64_t> count;
    for (const Point3& p : points) {
        Key k{cellOf(p.y - oy), cellOf(p.x - ox)};
        auto [it, fresh] = cells.emplace(k, reps.size());
        if (fresh) {
            reps.push_back(p);
            sx.push_back(p.x);
            sy.push_back(p.y);
            sz.push_back(p.z);
            count.push_back(1);
            continue;
        }
        size_t i = it->second;
        if (isMean) {
            sx[i] += p.x;
            sy[i] += p.y;
            sz[i] += p.z;
            ++count[i];
        } else if (isMax ? p.z > reps[i].z : p.z < reps[i].z) {
            reps[i] = p;
        }
    }
    rt::List<Point3> out = rt::List<Point3>::withCapacity(static_cast<int64_t>(reps.size()));
    for (size_t i = 0; i < reps.size(); ++i) {
        if (isMean)
            out.push({sx[i] / double(count[i]), sy[i] / double(count[i]), sz[i] / double(count[i])});
        else
            out.push(reps[i]);
    }
    return out;
}

Surface triangulateCloud(const rt::List<Point3>& points, const rt::List<int64_t>& classes,
                         const rt::List<int64_t>& accepted) {
    rt::List<Point3> taken;
    int64_t n = std::min(points.size(), classes.size());
    for (int64_t i = 0; i < n; ++i)
        if (accepted.contains(classes[i])) taken.push(points[i]);
    if (taken.size() > 400000) {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Point3& p : taken) {
            if (std::isfinite(p.x)) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
            }
            if (std::isfinite(p.y)) {
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
        double cell = std::sqrt(std::max((x1 - x0) * (y1 - y0), 1e-9) / 300000.0);
        taken = simplifySurface(taken, cell, rt::Str("min"));
    }
    TinMesh m = newMesh(taken);
    addVertices(m, taken);
    if (!triangulateAll(m)) {
        Surface s;
        s.notes.push(rt::Str("the points are all on one line (or fewer than three): no triangles"));
        return s;
    }
    Surface s = surfaceFromMesh(m, {});
    s.notes = meshNotes(m);
    return s;
}

} // namespace zed::tin
