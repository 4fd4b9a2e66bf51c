// Smoothing a surface by resampling it on a grid of nodes with natural-neighbour elevations.
#include "tin/build.hpp"

#include "tin/api.hpp"
#include "tin/query.hpp"

#include <cmath>
#include <unordered_set>

namespace zed::tin {

namespace {

// Plan circumcentre of a, b, c; false when the determinant is exactly zero.
bool circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& ux, double& uy) {
    double d = 2 * ((bx - ax) * (cy - ay) - (cx - ax) * (by - ay));
    if (d == 0) return false;
    double b2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    double c2 = (cx - ax) * (cx - ax) + (cy - ay) * (cy - ay);
    ux = ax + ((cy - ay) * b2 - (by - ay) * c2) / d;
    uy = ay + ((bx - ax) * c2 - (cx - ax) * b2) / d;
    return true;
}

double sibson(const Surface& S, int64_t t, double px, double py) {
    double zLinear = triangleElevation(S, t, px, py);
    if (S.neighbors.size() != S.tris.size()) return zLinear;
    std::vector<int64_t> C{t};
    std::unordered_set<int64_t> visited{t};
    auto P = [&](int64_t tri, int k) -> const Point3& { return S.pts[S.tris[3 * tri + k]]; };
    for (size_t i = 0; i < C.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            int64_t n = S.neighbors[3 * C[i] + k];
            if (n == -1) return zLinear;
            if (!visited.insert(n).second) continue;
            const Point3 &a = P(n, 0), &b = P(n, 1), &c = P(n, 2);
            double adx = a.x - px, ady = a.y - py, bdx = b.x - px, bdy = b.y - py, cdx = c.x - px,
                   cdy = c.y - py;
            double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                         (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                         (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
            if (det > 0) C.push_back(n);
            if (C.size() > 200) return zLinear;
        }
    }
    double total = 0, sum = 0;
    for (int64_t u : C) {
        const Point3* A[3] = {&P(u, 0), &P(u, 1), &P(u, 2)};
        double Ux, Uy, gx[3], gy[3];
        if (!circumcentre(A[0]->x, A[0]->y, A[1]->x, A[1]->y, A[2]->x, A[2]->y, Ux, Uy)) return zLinear;
        for (int k = 0; k < 3; ++k)
            if (!circumcentre(px, py, A[k]->x, A[k]->y, A[(k + 1) % 3]->x, A[(k + 1) % 3]->y, gx[k], gy[k]))
                return zLinear;
        for (int k = 0; k < 3; ++k) {
            int km = (k + 2) % 3;
            double w = (gx[k] - Ux) * (gy[km] - Uy) - (gy[k] - Uy) * (gx[km] - Ux);
            total += w;
            sum += w * A[k]->z;
        }
    }
    return total == 0 ? zLinear : sum / total;
}

} // namespace

void smoothMesh(BuildWork& work, double spacing, const rt::List<Point2>& regionIn) {
    if (!(spacing > 0)) return;
    Surface S = surfaceFromMesh(work.mesh, {});
    if (S.tris.empty()) return;
    TriangleIndex index = indexTriangles(S);
    rt::List<Point2> region = openPolygon(regionIn);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto grow = [&](double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    };
    if (region.size() >= 3) {
        for (const Point2& p : region)
            grow(p.x, p.y);
    } else {
        for (const Point3& p : S.pts)
            grow(p.x, p.y);
    }
    double fc = std::floor((x1 - x0) / spacing) + 1, fr = std::floor((y1 - y0) / spacing) + 1;
    if (!(fc * fr <= 4000000.0)) {
        auto count = [](double v) {
            return v < 9.2e18 ? rt::Str::of(static_cast<int64_t>(v)) : rt::Str("more than 9.2e18");
        };
        work.messages.push(rt::interp("smooth: the grid is too fine (", count(fc), " × ", count(fr), ")"));
        return;
    }
    int64_t cols = static_cast<int64_t>(fc), rows = static_cast<int64_t>(fr);
    std::vector<Point3> nodes;
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) {
            double x = x0 + double(c) * spacing, y = y0 + double(r) * spacing;
            if (region.size() >= 3 && !pointInPolygon(region, x, y)) continue;
            int64_t t = findTriangle(S, index, x, y);
            if (t < 0) continue;
            nodes.push_back({x, y, sibson(S, t, x, y)});
        }
    for (const Point3& p : nodes)
        insertVertex(work.mesh, addVertex(work.mesh, p.x, p.y, p.z));
    work.messages.push(rt::interp("smooth: ", static_cast<int64_t>(nodes.size()), " points added"));
}

} // namespace zed::tin
