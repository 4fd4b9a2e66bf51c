#include "tin/hydro.hpp"

#include "tin/output.hpp"
#include "tin/query.hpp"

#include <cmath>
#include <vector>

namespace zed::tin {

namespace {

struct Exit {
    int edge = -1;
    double s = 1e300;
};

// The edge through which the fall line from p leaves triangle t (s >= 0, or s > 0 when strict).
Exit exitEdge(const Surface& S, int64_t t, double gx, double gy, double px, double py, bool strict) {
    Exit best;
    for (int k = 0; k < 3; ++k) {
        const Point3& v0 = S.pts[S.tris[3 * t + k]];
        const Point3& v1 = S.pts[S.tris[3 * t + (k + 1) % 3]];
        double ex = v1.x - v0.x, ey = v1.y - v0.y;
        double den = gx * ey - gy * ex;
        if (!(den < 0)) continue;
        double s = (ex * (v0.y - py) - ey * (v0.x - px)) / den;
        if ((strict ? s > 0 : s >= 0) && s < best.s) best = {k, s};
    }
    return best;
}

} // namespace

rt::List<Point3> traceFlowPath(const Surface& surface, const TriangleIndex& index, double x, double y) {
    rt::List<Point3> path;
    int64_t t = findTriangle(surface, index, x, y);
    if (t < 0) return path;
    Surface S = normalizeSurface(surface);
    int64_t T = S.tris.size() / 3;
    std::vector<std::vector<int64_t>> around(static_cast<size_t>(S.pts.size()));
    for (int64_t i = 0; i < T; ++i)
        for (int k = 0; k < 3; ++k)
            around[static_cast<size_t>(S.tris[3 * i + k])].push_back(i);
    path.push({x, y, triangleElevation(S, t, x, y)});
    bool atVertex = false;
    int64_t v = -1;
    double px = x, py = y, last = 1e300;
    for (int step = 0; step < 100000; ++step) {
        if (atVertex) {
            const Point3& V = S.pts[v];
            double bestFace = 0, bestEdge = 0;
            int64_t face = -1, down = -1;
            for (int64_t u : around[static_cast<size_t>(v)]) {
                auto [gx, gy] = triangleGradient(S, u);
                double slope = std::sqrt(gx * gx + gy * gy);
                int k = S.tris[3 * u] == v ? 0 : (S.tris[3 * u + 1] == v ? 1 : 2);
                const Point3& A = S.pts[S.tris[3 * u + (k + 1) % 3]];
                const Point3& B = S.pts[S.tris[3 * u + (k + 2) % 3]];
                if (slope > bestFace && (A.y - V.y) * gx > (A.x - V.x) * gy &&
                    gy * (B.x - V.x) > gx * (B.y - V.y)) {
                    bestFace = slope;
                    face = u;
                }
            }
            for (int64_t u : around[static_cast<size_t>(v)])
                for (int k = 0; k < 3; ++k) {
                    int64_t w = S.tris[3 * u + k];
                    if (w == v) continue;
                    const Point3& W = S.pts[w];
                    double d = std::hypot(W.x - V.x, W.y - V.y);
                    if (W.z < V.z && d > 0 && (V.z - W.z) / d > bestEdge) {
                        bestEdge = (V.z - W.z) / d;
                        down = w;
                    }
                }
            if (face >= 0 && !(bestFace < bestEdge)) {
                atVertex = false;
                t = face;
                px = V.x;
                py = V.y;
            } else if (down >= 0) {
                path.push(S.pts[down]);
                v = down;
                continue;
            } else {
                return path;
            }
        }
        // A step across triangle t from (px, py).
        auto [gx, gy] = triangleGradient(S, t);
        if (gx == 0 && gy == 0) return path;
        Exit e = exitEdge(S, t, gx, gy, px, py, false);
        if (e.edge < 0) return path;
        double qx = px - e.s * gx, qy = py - e.s * gy;
        double zq = triangleElevation(S, t, qx, qy);
        if (zq > last + 1e-9) return path;
        path.push({qx, qy, zq});
        last = zq;
        int64_t n = S.neighbors[3 * t + e.edge];
        if (n < 0) return path;
        auto [nx, ny] = triangleGradient(S, n);
        if (!(nx == 0 && ny == 0)) {
            const Point3& a = S.pts[S.tris[3 * n]];
            const Point3& b = S.pts[S.tris[3 * n + 1]];
            const Point3& c = S.pts[S.tris[3 * n + 2]];
            Exit ne = exitEdge(S, n, nx, ny, (a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, true);
            if (ne.edge >= 0 && S.neighbors[3 * n + ne.edge] == t) {
                int64_t c0 = S.tris[3 * t + e.edge], c1 = S.tris[3 * t + (e.edge + 1) % 3];
                v = S.pts[c1].z < S.pts[c0].z ? c1 : c0;
                path.push(S.pts[v]);
                atVertex = true;
                continue;
            }
        }
        t = n;
        px = qx;
        py = qy;
    }
    return path;
}

} // namespace zed::tin
