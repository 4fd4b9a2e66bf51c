// Small surfaces for the terrain tests: analytic functions sampled on a square grid and
// triangulated by the mesh, with optional breaklines between grid nodes.
#pragma once

#include "tin/mesh.hpp"
#include "tin/output.hpp"

#include <functional>
#include <utility>
#include <vector>

namespace zed::tin::testing {

// The nodes (x0 + i h, y0 + j h), i, j = 0 .. n, with elevation f(x, y); `lines` are pairs of node
// positions ((i1, j1), (i2, j2)) forced as breaklines.
inline Surface
gridSurface(int n, double h, double x0, double y0, const std::function<double(double, double)>& f,
            const std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>>& lines = {}) {
    rt::List<Point3> pts;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            double x = x0 + i * h, y = y0 + j * h;
            pts.push({x, y, f(x, y)});
        }
    TinMesh m = newMesh(pts);
    addVertices(m, pts);
    triangulateAll(m);
    for (const auto& [a, b] : lines)
        forceEdge(m, a.second * (n + 1) + a.first, b.second * (n + 1) + b.first);
    return surfaceFromMesh(m, {});
}

inline Surface surfaceOf(std::vector<Point3> pts, std::vector<int64_t> tris) {
    Surface s;
    for (const Point3& p : pts)
        s.pts.push(p);
    for (int64_t t : tris)
        s.tris.push(t);
    s.neighbors = triangleNeighbors(s.pts.size(), s.tris);
    return s;
}

} // namespace zed::tin::testing
