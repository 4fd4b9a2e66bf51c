// Lines without elevations laid onto the mesh as constrained edges without changing its shape.
#include "tin/mesh.hpp"

#include "tin/mesh_internal.hpp"

#include <algorithm>
#include <cmath>

namespace zed::tin {

using namespace detail;

Point3 edgeCrossing(const TinMesh& m, int64_t a, int64_t b, double x1, double y1, double x2, double y2) {
    double B = (x2 - x1) * (m.y[b] - m.y[a]) - (y2 - y1) * (m.x[b] - m.x[a]);
    if (B == 0) return {(m.x[a] + m.x[b]) / 2, (m.y[a] + m.y[b]) / 2, (m.z[a] + m.z[b]) / 2};
    double s = std::clamp(((y2 - y1) * (m.x[a] - x1) - (x2 - x1) * (m.y[a] - y1)) / B, 0.0, 1.0);
    return {m.x[a] + s * (m.x[b] - m.x[a]), m.y[a] + s * (m.y[b] - m.y[a]), m.z[a] + s * (m.z[b] - m.z[a])};
}

namespace {

struct HullEdge {
    double ax, ay, az, bx, by, bz;
};

struct Record {
    Point3 p;
    int64_t P = -1, Q = -1; // -1, -1 for a vertex record
};

struct Clip {
    bool inside = false;
    double tEnter = 0, tExit = 1, zEnter = 0, zExit = 0;
};

Clip clipToHull(const std::vector<HullEdge>& hull, Point2 p0, Point2 p1) {
    Clip c;
    double dx = p1.x - p0.x, dy = p1.y - p0.y;
    for (const HullEdge& e : hull) {
        double ex = e.bx - e.ax, ey = e.by - e.ay;
        double len = std::hypot(ex, ey);
        double tol = len * 1e-9 * (std::hypot(dx, dy) + len);
        double d0 = ex * (p0.y - e.ay) - ey * (p0.x - e.ax);
        double d1 = ex * (p1.y - e.ay) - ey * (p1.x - e.ax);
        if (std::fabs(d0) <= tol) d0 = 0;
        if (std::fabs(d1) <= tol) d1 = 0;
        if (d0 > 0 && d1 > 0) return c;
        if (d0 <= 0 && d1 <= 0) continue;
        double s = d0 / (d0 - d1);
        double px = p0.x + s * dx, py = p0.y + s * dy;
        double u = len == 0 ? 0.0 : ((px - e.ax) * ex + (py - e.ay) * ey) / (len * len);
        double z = e.az + std::clamp(u, 0.0, 1.0) * (e.bz - e.az);
        bool onEdge = u >= -1e-9 && u <= 1.000000001;
        if (d0 <= 0) {
            if (s < c.tExit - 1e-9 || (std::fabs(s - c.tExit) <= 1e-9 && onEdge)) {
                c.tExit = std::min(c.tExit, s);
                c.zExit = z;
            }
        } else {
            if (s > c.tEnter + 1e-9 || (std::fabs(s - c.tEnter) <= 1e-9 && onEdge)) {
                c.tEnter = std::max(c.tEnter, s);
                c.zEnter = z;
            }
        }
    }
    c.inside = c.tExit > c.tEnter;
    return c;
}

// The triangles and vertices the segment E -> X passes, on quantised coordinates.
std::vector<Record> walk(TinMesh& m, Point2 E, Point2 X) {
    std::vector<Record> out;
    double ex = std::round((E.x - m.originX) * m.scale), ey = std::round((E.y - m.originY) * m.scale);
    double xx = std::round((X.x - m.originX) * m.scale), xy = std::round((X.y - m.originY) * m.scale);
    if (ex == xx && ey == xy) return out;
    double lx = xx - ex, ly = xy - ey, len2 = lx * lx + ly * ly;
    double tol = 2.0 * std::sqrt(len2);
    auto side = [&](int64_t v) {
        double o = orient2(ex, ey, xx, xy, m.q[v].x, m.q[v].y);
        return std::fabs(o) <= tol ? 0.0 : o;
    };
    auto along = [&](int64_t v, double wx, double wy) {
        return (m.q[v].x - wx) * (xx - wx) + (m.q[v].y - wy) * (xy - wy);
    };
    auto xLeftOf = [&](int64_t P, int64_t Q) {
        return orient2(m.q[P].x, m.q[P].y, m.q[Q].x, m.q[Q].y, xx, xy) >= 0;
    };
    LocateResult r = locate(m, ex, ey);
    if (r.kind == 3) return out;
    int64_t t = r.tri, W = -1;
    int entry = -1;
    bool start = true;
    if (r.kind == 2) W = corner(m, t, r.slot);
    for (int step = 0; step < 1000000; ++step) {
        bool moved = false;
        if (W < 0) {
            int64_t e0 = entry >= 0 ? corner(m, t, entry) : -1,
                    e1 = entry >= 0 ? corner(m, t, (entry + 1) % 3) : -1;
            for (int s = 0; s < 3 && !moved; ++s) {
                if (s == entry) continue;
                int64_t P = corner(m, t, s), Q = corner(m, t, (s + 1) % 3);
                int64_t V = -1;
                if (side(P) == 0 && P != e0 && P != e1)
                    V = P;
                else if (side(Q) == 0 && Q != e0 && Q != e1)
                    V = Q;
                // In the first triangle a vertex behind E is not on the way to X.
                if (V >= 0 && start && along(V, ex, ey) <= 0) V = -1;
                if (V >= 0) {
                    if (along(V, ex, ey) >= len2) return out;
                    out.push_back({{m.x[V], m.y[V], m.z[V]}, -1, -1});
                    W = V;
                    moved = true;
                } else if (side(P) < 0 && side(Q) > 0) {
                    if (xLeftOf(P, Q)) return out;
                    out.push_back({edgeCrossing(m, P, Q, E.x, E.y, X.x, X.y), P, Q});
                    int64_t n = nbr(m, t, s);
                    if (ghost(m, n)) return out;
                    entry = edgeSlot(m, n, Q, P);
                    t = n;
                    moved = true;
                }
            }
        } else {
            double wx = m.q[W].x, wy = m.q[W].y;
            for (int64_t u : trianglesAround(m, W)) {
                if (ghost(m, u)) continue;
                int k = cornerOf(m, u, W);
                int64_t P = corner(m, u, (k + 1) % 3), Q = corner(m, u, (k + 2) % 3);
                int64_t V = -1;
                if (side(P) == 0 && along(P, wx, wy) > 0)
                    V = P;
                else if (side(Q) == 0 && along(Q, wx, wy) > 0)
                    V = Q;
                if (V >= 0) {
                    double dvx = m.q[V].x - wx, dvy = m.q[V].y - wy;
                    if (along(V, wx, wy) <= dvx * dvx + dvy * dvy) return out;
                    out.push_back({{m.x[V], m.y[V], m.z[V]}, -1, -1});
                    W = V;
                    moved = true;
                    break;
                }
                if (side(P) < 0 && side(Q) > 0) {
                    if (xLeftOf(P, Q)) return out;
                    out.push_back({edgeCrossing(m, P, Q, E.x, E.y, X.x, X.y), P, Q});
                    int s = (k + 1) % 3;
                    int64_t n = nbr(m, u, s);
                    if (ghost(m, n)) return out;
                    entry = edgeSlot(m, n, Q, P);
                    t = n;
                    W = -1;
                    moved = true;
                    break;
                }
            }
        }
        start = false;
        if (!moved) return out;
    }
    ++m.limitCount;
    return out;
}

int64_t insertRecord(TinMesh& m, const Record& r) {
    int64_t h = addVertex(m, r.p.x, r.p.y, r.p.z);
    if (m.vertAlias[h] == h) return -1;
    if (r.P < 0) return insertOrMerge(m, h);
    auto [t, s] = findEdge(m, r.P, r.Q);
    if (t < 0 || ghost(m, t) || (m.q[h].x == m.q[r.P].x && m.q[h].y == m.q[r.P].y) ||
        (m.q[h].x == m.q[r.Q].x && m.q[h].y == m.q[r.Q].y))
        return insertOrMerge(m, h);
    int64_t c = corner(m, t, (s + 2) % 3);
    int64_t n = nbr(m, t, s);
    int j = edgeSlot(m, n, r.Q, r.P);
    int64_t d = j >= 0 ? corner(m, n, (j + 2) % 3) : -1;
    // On the hull's side of the edge, h must not lie outside it: a split there would dent the hull.
    bool okC =
        c < 0 ? orientQ(m, r.Q, r.P, h) >= 0 : (orientQ(m, r.P, h, c) > 0 && orientQ(m, h, r.Q, c) > 0);
    bool okD =
        d < 0 ? orientQ(m, r.P, r.Q, h) >= 0 : (orientQ(m, r.Q, h, d) > 0 && orientQ(m, h, r.P, d) > 0);
    if (okC && okD) {
        m.vertIn[h] = 1;
        splitEdge(m, t, s, h);
        return h;
    }
    return insertOrMerge(m, h);
}

} // namespace

void insertDrapedPolyline(TinMesh& m, const rt::List<Point2>& input, bool closed) {
    rt::List<Point2> pts = input;
    if (closed && pts.size() >= 3) pts.push(pts[0]);
    if (pts.size() < 2 || !m.hasTris) return;
    m.frozen = true;
    std::vector<HullEdge> hull;
    for (int64_t t = 0; t < m.triangleCount(); ++t) {
        if (corner(m, t, 0) == -2 || !ghost(m, t)) continue;
        int s = ghostEdgeSlot(m, t);
        int64_t a = corner(m, t, s), b = corner(m, t, (s + 1) % 3);
        hull.push_back({m.x[a], m.y[a], m.z[a], m.x[b], m.y[b], m.z[b]});
    }
    std::vector<int64_t> chain;
    auto flush = [&]() {
        forceChain(m, chain);
        chain.clear();
    };
    auto append = [&](int64_t v) {
        if (v >= 0 && (chain.empty() || chain.back() != v)) chain.push_back(v);
    };
    for (int64_t i = 1; i < pts.size(); ++i) {
        Point2 p0 = pts[i - 1], p1 = pts[i];
        if (p0 == p1) continue;
        if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y)) {
            flush();
            continue;
        }
        Clip c = clipToHull(hull, p0, p1);
        if (!c.inside) {
            flush();
            continue;
        }
        Point2 E{p0.x + c.tEnter * (p1.x - p0.x), p0.y + c.tEnter * (p1.y - p0.y)};
        Point2 X{p0.x + c.tExit * (p1.x - p0.x), p0.y + c.tExit * (p1.y - p0.y)};
        double zE = c.zEnter;
        if (c.tEnter <= 0) {
            auto [found, z] = meshElevationAt(m, E.x, E.y);
            if (found) zE = z;
        } else {
            flush();
        }
        std::vector<Record> records = walk(m, E, X);
        double zX = c.zExit;
        if (c.tExit >= 1) {
            auto [found, z] = meshElevationAt(m, X.x, X.y);
            if (found) zX = z;
        }
        if (chain.empty()) append(insertOrMerge(m, addVertex(m, E.x, E.y, zE)));
        for (const Record& r : records)
            append(insertRecord(m, r));
        append(insertOrMerge(m, addVertex(m, X.x, X.y, zX)));
        if (c.tExit < 1) flush();
    }
    flush();
    m.frozen = false;
}

} // namespace zed::tin
