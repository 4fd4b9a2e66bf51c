#include "tin/mesh.hpp"

#include "tin/mesh_internal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zed::tin {

using namespace detail;

namespace {

// Quantised coordinates beyond this would make coordinate differences inexact.
constexpr double kMaxQuantised = 0x1p50;
constexpr int64_t kMaxIndex = std::numeric_limits<int32_t>::max() - 8;

void checkVertex(const TinMesh& m, int64_t v) {
    if (v < 0 || v >= m.vertexCount())
        rt::raise(rt::interp("vertex ", v, " is not in a mesh of ", m.vertexCount(), " vertices").view());
}

} // namespace

// ---- Making -------------------------------------------------------------------------------------

TinMesh newMeshForBox(double minX, double minY, double maxX, double maxY) {
    TinMesh m;
    if (!(minX <= maxX) || !(minY <= maxY)) {
        minX = minY = 0.0;
        maxX = maxY = 1.0;
    }
    m.originX = std::floor((minX + maxX) / 2.0);
    m.originY = std::floor((minY + maxY) / 2.0);
    double half = (std::max(maxX - minX, maxY - minY) * 0.5 + 1.0) * 4.0;
    double scale = 1048576.0;
    while (half * scale > 0x1p48) {
        scale *= 0.5;
        if (scale <= 1e-7) break;
    }
    m.scale = scale;
    return m;
}

TinMesh newMesh(const rt::List<Point3>& points) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const Point3& p : points) {
        if (std::isfinite(p.x)) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
        if (std::isfinite(p.y)) {
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return newMeshForBox(minX, minY, maxX, maxY);
}

int64_t addVertex(TinMesh& m, double x, double y, double z) {
    int64_t v = m.vertexCount();
    if (v >= kMaxIndex) rt::raise("the terrain mesh has more vertices than it can number");
    double qx = std::round((x - m.originX) * m.scale);
    double qy = std::round((y - m.originY) * m.scale);
    bool usable = std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::fabs(qx) < kMaxQuantised &&
                  std::fabs(qy) < kMaxQuantised;
    if (!usable) {
        // Kept in the lists so that indices stay in step with the caller's points, but never
        // pending: a point that is not a finite number never reaches the predicates.
        qx = qy = 0.0;
        ++m.droppedCount;
    }
    m.q.push_back({qx, qy});
    m.x.push_back(x);
    m.y.push_back(y);
    m.z.push_back(z);
    m.vertTri.push_back(-1);
    m.vertIn.push_back(0);
    m.vertAlias.push_back(usable ? -1 : static_cast<int32_t>(v));
    return v;
}

std::vector<int64_t> addVertices(TinMesh& m, const rt::List<Point3>& pts) {
    std::vector<int64_t> out;
    // Room for the new vertices, growing geometrically so that many short additions (breaklines
    // one by one) never copy the lists again and again.
    size_t want = m.x.size() + static_cast<size_t>(pts.size());
    if (want > m.x.capacity()) {
        want = std::max(want, 2 * m.x.capacity());
        m.q.reserve(want);
        for (auto* v : {&m.x, &m.y, &m.z})
            v->reserve(want);
        m.vertTri.reserve(want);
        m.vertIn.reserve(want);
        m.vertAlias.reserve(want);
    }
    out.reserve(static_cast<size_t>(pts.size()));
    for (const Point3& p : pts)
        out.push_back(addVertex(m, p.x, p.y, p.z));
    return out;
}

// ---- Topology steps -----------------------------------------------------------------------------

int64_t newTriangle(TinMesh& m) {
    int64_t t = m.triangleCount();
    if (t >= kMaxIndex) rt::raise("the terrain mesh has more triangles than it can number");
    m.tri.emplace_back();
    return t;
}

void setTriangle(TinMesh& m, int64_t t, int64_t a, int64_t b, int64_t c, int64_t na, int64_t nb, int64_t nc,
                 int fa, int fb, int fc) {
    int32_t* v = m.tri[t].v;
    int32_t* n = m.tri[t].n;
    uint8_t* f = m.tri[t].fixed;
    v[0] = static_cast<int32_t>(a);
    v[1] = static_cast<int32_t>(b);
    v[2] = static_cast<int32_t>(c);
    n[0] = static_cast<int32_t>(na);
    n[1] = static_cast<int32_t>(nb);
    n[2] = static_cast<int32_t>(nc);
    f[0] = static_cast<uint8_t>(fa);
    f[1] = static_cast<uint8_t>(fb);
    f[2] = static_cast<uint8_t>(fc);
    if (a >= 0) m.vertTri[a] = static_cast<int32_t>(t);
    if (b >= 0) m.vertTri[b] = static_cast<int32_t>(t);
    if (c >= 0) m.vertTri[c] = static_cast<int32_t>(t);
}

void setNeighbour(TinMesh& m, int64_t t, int64_t a, int64_t b, int64_t n) {
    if (t < 0) return;
    int32_t* v = m.tri[t].v;
    for (int j = 0; j < 3; ++j) {
        if (v[j] == a && v[j == 2 ? 0 : j + 1] == b) {
            m.tri[t].n[j] = static_cast<int32_t>(n);
            return;
        }
    }
}

int edgeSlot(const TinMesh& m, int64_t t, int64_t a, int64_t b) {
    if (t < 0 || t >= m.triangleCount()) return -1;
    const int32_t* v = m.tri[t].v;
    for (int j = 0; j < 3; ++j)
        if (v[j] == a && v[j == 2 ? 0 : j + 1] == b) return j;
    return -1;
}

bool isGhostTriangle(const TinMesh& m, int64_t t) {
    return ghost(m, t);
}

namespace {

void splitEdgeInto(TinMesh& m, int64_t t, int e, int64_t v, std::vector<int64_t>& out) {
    int e1 = (e + 1) % 3, e2 = (e + 2) % 3;
    int64_t a = corner(m, t, e), b = corner(m, t, e1), c = corner(m, t, e2);
    int64_t u = nbr(m, t, e);
    int j = edgeSlot(m, u, b, a);
    int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    int64_t d = corner(m, u, j2);
    int64_t nbc = nbr(m, t, e1), nca = nbr(m, t, e2);
    int fbc = m.tri[t].fixed[e1], fca = m.tri[t].fixed[e2], fab = m.tri[t].fixed[e];
    int64_t nad = nbr(m, u, j1), ndb = nbr(m, u, j2);
    int fad = m.tri[u].fixed[j1], fdb = m.tri[u].fixed[j2];
    uint8_t deadT = m.tri[t].dead, deadU = m.tri[u].dead;
    int64_t t1 = newTriangle(m), t2 = newTriangle(m);
    setTriangle(m, t, a, v, c, t2, t1, nca, fab, 0, fca);
    setTriangle(m, t1, v, b, c, u, nbc, t, fab, fbc, 0);
    setTriangle(m, u, b, v, d, t1, t2, ndb, fab, 0, fdb);
    setTriangle(m, t2, v, a, d, t, nad, u, fab, fad, 0);
    m.tri[t1].dead = deadT;
    m.tri[t2].dead = deadU;
    setNeighbour(m, nbc, c, b, t1);
    setNeighbour(m, nad, d, a, t2);
    m.vertTri[v] = static_cast<int32_t>(t);
    out.clear();
    out.push_back(t);
    out.push_back(t1);
    out.push_back(u);
    out.push_back(t2);
}

} // namespace

std::vector<int64_t> splitEdge(TinMesh& m, int64_t t, int e, int64_t v) {
    std::vector<int64_t> out;
    splitEdgeInto(m, t, e, v, out);
    return out;
}

void flipEdge(TinMesh& m, int64_t t, int e) {
    int e1 = (e + 1) % 3, e2 = (e + 2) % 3;
    int32_t* tv = m.tri[t].v;
    int32_t* tn = m.tri[t].n;
    uint8_t* tf = m.tri[t].fixed;
    int32_t a = tv[e], b = tv[e1], c = tv[e2];
    int32_t u = tn[e];
    int32_t* uv = m.tri[static_cast<int64_t>(u)].v;
    int32_t* un = m.tri[static_cast<int64_t>(u)].n;
    uint8_t* uf = m.tri[static_cast<int64_t>(u)].fixed;
    int j = uv[0] == b ? 0 : (uv[1] == b ? 1 : 2);
    int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    int32_t d = uv[j2];
    int32_t nbc = tn[e1], nca = tn[e2], nad = un[j1], ndb = un[j2];
    uint8_t fbc = tf[e1], fca = tf[e2], fad = uf[j1], fdb = uf[j2];
    tv[0] = c, tv[1] = a, tv[2] = d;
    tn[0] = nca, tn[1] = nad, tn[2] = u;
    tf[0] = fca, tf[1] = fad, tf[2] = 0;
    uv[0] = c, uv[1] = d, uv[2] = b;
    un[0] = static_cast<int32_t>(t), un[1] = ndb, un[2] = nbc;
    uf[0] = 0, uf[1] = fdb, uf[2] = fbc;
    // c and d are corners of both new triangles; a left u and b left t.
    if (a >= 0) m.vertTri[a] = static_cast<int32_t>(t);
    if (b >= 0) m.vertTri[b] = u;
    setNeighbour(m, nad, d, a, t);
    setNeighbour(m, nbc, c, b, u);
}

namespace {

inline bool inCircumcircleInline(const TinMesh& m, int64_t t, double px, double py) {
    const int32_t* c = m.tri[t].v;
    if (__builtin_expect(c[0] < 0 || c[1] < 0 || c[2] < 0, 0)) {
        int s = ghostEdgeSlot(m, t);
        int64_t a = c[s], b = c[(s + 1) % 3];
        double o = orientP(m, a, b, px, py);
        if (o > 0) return true;
        if (o < 0) return false;
        // On the hull edge's line: inside exactly when strictly between its ends, decided exactly.
        return strictlyBetween(m.q[a].x, m.q[a].y, m.q[b].x, m.q[b].y, px, py);
    }
    const QPoint &a = m.q[c[0]], &b = m.q[c[1]], &d = m.q[c[2]];
    return inCircle(a.x, a.y, b.x, b.y, d.x, d.y, px, py) > 0;
}

} // namespace

bool inCircumcircle(const TinMesh& m, int64_t t, double px, double py) {
    return inCircumcircleInline(m, t, px, py);
}

namespace {

// Lawson flips around the new vertex v. With `hullOnly`, only flips between ghost triangles: they
// keep the hull convex around a point that landed just outside it, and change no real triangle.
void flipAround(TinMesh& m, int64_t v, std::vector<int64_t>& stack, bool hullOnly) {
    double px = m.q[v].x, py = m.q[v].y;
    // Every flip adds an edge at v and no edge at v is ever flipped away, so with exact
    // predicates the flips end after at most as many as there are vertices. The cap only guards
    // against a damaged mesh.
    int64_t flips = 0, cap = 2 * m.vertexCount() + 1000;
    while (!stack.empty()) {
        int64_t t = stack.back();
        stack.pop_back();
        int k = cornerOf(m, t, v);
        if (k < 0) continue;
        if (hullOnly && !ghost(m, t)) continue;
        int e = (k + 1) % 3;
        if (m.tri[t].fixed[e]) continue;
        int64_t n = nbr(m, t, e);
        if (n < 0 || m.tri[t].dead != m.tri[n].dead) continue;
        if (inCircumcircleInline(m, n, px, py)) {
            if (++flips > cap) {
                ++m.limitCount;
                stack.clear();
                return;
            }
            flipEdge(m, t, e);
            stack.push_back(t);
            stack.push_back(n);
        }
    }
}

} // namespace

void legalize(TinMesh& m, int64_t v, std::vector<int64_t>& stack) {
    if (m.frozen) return;
    flipAround(m, v, stack, false);
}

// ---- Location -----------------------------------------------------------------------------------

namespace {

LocateResult classify(TinMesh& m, int64_t t, const double o[3], double px, double py) {
    m.lastTri = t;
    for (int k = 0; k < 3; ++k) {
        int64_t c = corner(m, t, k);
        if (m.q[c].x == px && m.q[c].y == py) return {2, t, k};
    }
    for (int k = 0; k < 3; ++k)
        if (o[k] == 0) return {1, t, k};
    return {0, t, 0};
}

LocateResult exhaustive(TinMesh& m, double px, double py) {
    int64_t nt = m.triangleCount();
    if (!m.hasTris || nt == 0) return {3, 0, 0};
    for (int64_t t = 0; t < nt; ++t) {
        if (corner(m, t, 0) == -2 || ghost(m, t)) continue;
        double o[3];
        bool ok = true;
        for (int k = 0; k < 3 && ok; ++k) {
            o[k] = orientP(m, corner(m, t, k), corner(m, t, (k + 1) % 3), px, py);
            ok = o[k] >= 0;
        }
        if (ok) return classify(m, t, o, px, py);
    }
    for (int64_t t = 0; t < nt; ++t) {
        if (corner(m, t, 0) == -2 || !ghost(m, t)) continue;
        for (int k = 0; k < 3; ++k) {
            int64_t a = corner(m, t, k), b = corner(m, t, (k + 1) % 3);
            if (a >= 0 && b >= 0 && orientP(m, a, b, px, py) > 0) {
                m.lastTri = t;
                return {3, t, k};
            }
        }
    }
    return {3, 0, 0};
}

} // namespace

LocateResult locate(TinMesh& m, double px, double py) {
    int64_t nt = m.triangleCount();
    if (!m.hasTris || nt == 0) return {3, 0, 0};
    int64_t t = (m.lastTri >= 0 && m.lastTri < nt) ? m.lastTri : 0;
    int64_t limit = 3 * nt + 1000;
    for (int64_t step = 0; step < limit; ++step) {
        const int32_t* c = m.tri[t].v;
        if (c[0] == -2) break;
        if (c[0] < 0 || c[1] < 0 || c[2] < 0) {
            int s = ghostEdgeSlot(m, t);
            int64_t a = c[s], b = c[(s + 1) % 3];
            if (orientP(m, a, b, px, py) > 0) {
                m.lastTri = t;
                return {3, t, s};
            }
            t = nbr(m, t, s);
            continue;
        }
        m.seed = (m.seed * 1103515245 + 12345) % 2147483648LL;
        int s = static_cast<int>((m.seed >> 8) % 3);
        double o[3];
        bool moved = false;
        for (int k = 0; k < 3; ++k) {
            int e = (s + k) % 3;
            o[e] = orientP(m, c[e], c[e == 2 ? 0 : e + 1], px, py);
            if (o[e] < 0) {
                t = nbr(m, t, e);
                moved = true;
                break;
            }
        }
        if (!moved) return classify(m, t, o, px, py);
    }
    ++m.limitCount;
    return exhaustive(m, px, py);
}

// ---- Insertion ----------------------------------------------------------------------------------

int64_t insertOrMerge(TinMesh& m, int64_t v) {
    checkVertex(m, v);
    if (m.vertIn[v]) return v;
    if (m.vertAlias[v] >= 0) return m.vertAlias[v] == v ? v : m.vertAlias[v];
    LocateResult r = locate(m, m.q[v].x, m.q[v].y);
    if (r.kind == 2) {
        int64_t w = corner(m, r.tri, r.slot);
        m.vertAlias[v] = static_cast<int32_t>(w);
        if (m.frozen) return w;
        if (std::fabs(m.z[v] - m.z[w]) <= std::max(std::fabs(m.z[w]), 1.0) * 1e-9) return w;
        ++m.dupCount;
        if (w < v) return w;
        m.z[w] = m.z[v];
        m.x[w] = m.x[v];
        m.y[w] = m.y[v];
        return w;
    }
    m.vertIn[v] = 1;
    static thread_local std::vector<int64_t> stack;
    if (r.kind == 1) {
        splitEdgeInto(m, r.tri, r.slot, v, stack);
        legalize(m, v, stack);
        return v;
    }
    int64_t t = r.tri;
    int64_t a = corner(m, t, 0), b = corner(m, t, 1), c = corner(m, t, 2);
    int64_t na = nbr(m, t, 0), nb = nbr(m, t, 1), nc = nbr(m, t, 2);
    int fa = m.tri[t].fixed[0], fb = m.tri[t].fixed[1], fc = m.tri[t].fixed[2];
    int64_t t1 = newTriangle(m), t2 = newTriangle(m);
    auto put = [&m](int64_t tri, int64_t p, int64_t q, int64_t r, int64_t np, int64_t nq, int64_t nr,
                    int fp) {
        int32_t* tv = m.tri[tri].v;
        int32_t* tn = m.tri[tri].n;
        uint8_t* tf = m.tri[tri].fixed;
        tv[0] = static_cast<int32_t>(p), tv[1] = static_cast<int32_t>(q), tv[2] = static_cast<int32_t>(r);
        tn[0] = static_cast<int32_t>(np), tn[1] = static_cast<int32_t>(nq), tn[2] = static_cast<int32_t>(nr);
        tf[0] = static_cast<uint8_t>(fp), tf[1] = 0, tf[2] = 0;
    };
    put(t, a, b, v, na, t1, t2, fa);
    put(t1, b, c, v, nb, t2, t, fb);
    put(t2, c, a, v, nc, t, t1, fc);
    m.tri[t1].dead = m.tri[t].dead;
    m.tri[t2].dead = m.tri[t].dead;
    setNeighbour(m, nb, c, b, t1);
    setNeighbour(m, nc, a, c, t2);
    // a and b stay corners of t; only c left it.
    if (c >= 0) m.vertTri[c] = static_cast<int32_t>(t1);
    m.vertTri[v] = static_cast<int32_t>(t);
    stack.clear();
    stack.push_back(t);
    stack.push_back(t1);
    stack.push_back(t2);
    if (m.frozen && r.kind == 3)
        flipAround(m, v, stack, true);
    else
        legalize(m, v, stack);
    return v;
}

int64_t insertVertex(TinMesh& m, int64_t v) {
    int64_t saved = m.dupCount;
    int64_t w = insertOrMerge(m, v);
    m.dupCount = saved;
    if (w != v) m.z[w] = m.z[v];
    return w;
}

std::vector<int64_t> hilbertOrder(const double* qx, const double* qy, int64_t n) {
    std::vector<int64_t> order;
    if (n <= 0) return order;
    if (n > 0xFFFFFFFFLL) rt::raise("too many points for one batch of the terrain mesh");
    double minX = qx[0], maxX = qx[0], minY = qy[0], maxY = qy[0];
    for (int64_t i = 1; i < n; ++i) {
        minX = std::min(minX, qx[i]);
        maxX = std::max(maxX, qx[i]);
        minY = std::min(minY, qy[i]);
        maxY = std::max(maxY, qy[i]);
    }
    double k = 65535.0 / std::max(maxX - minX, maxY - minY);
    if (!(k > 0) || !std::isfinite(k)) k = 0.0;
    // Key: the curve index in the high 32 bits, the position in the low 32 bits. Sorting by the
    // curve index alone with a stable sort keeps equal indices in position order, so no position
    // is ever lost or repeated, whatever the size of the batch.
    std::vector<uint64_t> keys(static_cast<size_t>(n)), tmp(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        double fx = (qx[i] - minX) * k, fy = (qy[i] - minY) * k;
        uint32_t hx = (fx >= 0 && fx <= 65535.0) ? static_cast<uint32_t>(fx) : (fx > 65535.0 ? 65535u : 0u);
        uint32_t hy = (fy >= 0 && fy <= 65535.0) ? static_cast<uint32_t>(fy) : (fy > 65535.0 ? 65535u : 0u);
        // The curve index, two bits per level from the top. The classic form rotates the whole
        // coordinates at every level; here the rotation is kept as a state (swap, complement) that
        // is applied to the next bits as they are read, which gives the same index.
        uint64_t d = 0;
        uint32_t swap = 0, flip = 0;
        for (int b = 15; b >= 0; --b) {
            uint32_t bx = (hx >> b) & 1u, by = (hy >> b) & 1u;
            uint32_t rx = (swap ? by : bx) ^ flip, ry = (swap ? bx : by) ^ flip;
            d = (d << 2) | ((3u * rx) ^ ry);
            if (ry == 0) {
                swap ^= 1u;
                flip ^= rx;
            }
        }
        keys[static_cast<size_t>(i)] = (d << 32) | static_cast<uint64_t>(i);
    }
    // Stable radix sort on the curve index: three passes of 11 bits, whose counters stay in cache.
    for (int pass = 0; pass < 3; ++pass) {
        int shift = 32 + 11 * pass;
        std::vector<int64_t> count(2049, 0);
        for (uint64_t key : keys)
            ++count[((key >> shift) & 0x7FF) + 1];
        for (int b = 0; b < 2048; ++b)
            count[b + 1] += count[b];
        for (uint64_t key : keys)
            tmp[static_cast<size_t>(count[(key >> shift) & 0x7FF]++)] = key;
        keys.swap(tmp);
    }
    order.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = static_cast<int64_t>(keys[i] & 0xFFFFFFFFu);
    return order;
}

bool triangulateAll(TinMesh& m) {
    std::vector<int64_t> pending;
    for (int64_t v = 0; v < m.vertexCount(); ++v)
        if (!m.vertIn[v] && m.vertAlias[v] < 0) pending.push_back(v);
    if (pending.empty()) return m.hasTris;
    std::vector<double> px(pending.size()), py(pending.size());
    for (size_t i = 0; i < pending.size(); ++i) {
        px[i] = m.q[pending[i]].x;
        py[i] = m.q[pending[i]].y;
    }
    std::vector<int64_t> order = hilbertOrder(px.data(), py.data(), static_cast<int64_t>(pending.size()));
    for (int64_t& i : order)
        i = pending[static_cast<size_t>(i)];
    px.clear();
    px.shrink_to_fit();
    py.clear();
    py.shrink_to_fit();
    if (!m.hasTris) {
        int64_t f = order[0], g = -1, h = -1;
        size_t i = 1;
        for (; i < order.size(); ++i) {
            int64_t c = order[i];
            if (m.q[c].x != m.q[f].x || m.q[c].y != m.q[f].y) {
                g = c;
                break;
            }
        }
        if (g < 0) return false;
        double o = 0;
        for (++i; i < order.size(); ++i) {
            o = orientQ(m, f, g, order[i]);
            if (o != 0) {
                h = order[i];
                break;
            }
        }
        if (h < 0) return false;
        int64_t A = o > 0 ? f : g, B = o > 0 ? g : f;
        int64_t T0 = newTriangle(m), G1 = newTriangle(m), G2 = newTriangle(m), G3 = newTriangle(m);
        setTriangle(m, T0, A, B, h, G1, G2, G3, 0, 0, 0);
        setTriangle(m, G1, B, A, -1, T0, G3, G2, 0, 0, 0);
        setTriangle(m, G2, h, B, -1, T0, G1, G3, 0, 0, 0);
        setTriangle(m, G3, A, h, -1, T0, G2, G1, 0, 0, 0);
        m.vertIn[A] = m.vertIn[B] = m.vertIn[h] = 1;
        m.hasTris = true;
        m.lastTri = T0;
    }
    m.tri.reserve(m.tri.size() + 2 * order.size() + 8);
    // The order jumps about the vertex lists; fetching a few vertices ahead hides most of the wait.
    const size_t ahead = 16;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + ahead < order.size()) {
            int64_t w = order[i + ahead];
            __builtin_prefetch(&m.q[w]);
            __builtin_prefetch(&m.vertIn[w]);
            __builtin_prefetch(&m.vertAlias[w]);
        }
        int64_t v = order[i];
        if (!m.vertIn[v] && m.vertAlias[v] < 0) insertOrMerge(m, v);
    }
    return true;
}

// ---- Queries ------------------------------------------------------------------------------------

double orient(const TinMesh& m, int64_t a, int64_t b, int64_t c) {
    checkVertex(m, a);
    checkVertex(m, b);
    checkVertex(m, c);
    return orientQ(m, a, b, c);
}

double orientToPoint(const TinMesh& m, int64_t a, int64_t b, double px, double py) {
    checkVertex(m, a);
    checkVertex(m, b);
    return orientP(m, a, b, px, py);
}

std::pair<bool, double> meshElevationAt(TinMesh& m, double x, double y) {
    if (!m.hasTris) return {false, 0.0};
    LocateResult r = locate(m, std::round((x - m.originX) * m.scale), std::round((y - m.originY) * m.scale));
    if (r.kind == 3) return {false, 0.0};
    int64_t a = corner(m, r.tri, 0), b = corner(m, r.tri, 1), c = corner(m, r.tri, 2);
    double d = (m.x[b] - m.x[a]) * (m.y[c] - m.y[a]) - (m.x[c] - m.x[a]) * (m.y[b] - m.y[a]);
    if (d == 0) return {true, (m.z[a] + m.z[b] + m.z[c]) / 3.0};
    double wa = ((m.x[b] - x) * (m.y[c] - y) - (m.y[b] - y) * (m.x[c] - x)) / d;
    double wb = ((m.x[c] - x) * (m.y[a] - y) - (m.y[c] - y) * (m.x[a] - x)) / d;
    double wc = 1.0 - wa - wb;
    return {true, wa * m.z[a] + wb * m.z[b] + wc * m.z[c]};
}

int64_t nearestVertex(const TinMesh& m, double x, double y, double radius) {
    double best = radius * radius;
    int64_t found = -1;
    for (int64_t v = 0; v < m.vertexCount(); ++v) {
        if (!m.vertIn[v]) continue;
        double dx = m.x[v] - x, dy = m.y[v] - y;
        double d2 = dx * dx + dy * dy;
        if (d2 <= best) {
            best = d2;
            found = v;
        }
    }
    return found;
}

std::vector<int64_t> trianglesAround(TinMesh& m, int64_t v) {
    std::vector<int64_t> out;
    checkVertex(m, v);
    int64_t start = m.vertTri[v];
    if (start < 0) return out;
    int64_t t = start;
    for (int step = 0; step < 100000; ++step) {
        int k = cornerOf(m, t, v);
        if (k < 0) return out;
        out.push_back(t);
        t = nbr(m, t, (k + 2) % 3);
        if (t == start) return out;
        if (t < 0) return out;
    }
    ++m.limitCount;
    return out;
}

std::pair<int64_t, int> findEdge(TinMesh& m, int64_t a, int64_t b) {
    if (a < 0 || a >= m.vertexCount()) return {-1, -1};
    int64_t start = m.vertTri[a];
    if (start < 0) return {-1, -1};
    int64_t t = start;
    for (int step = 0; step < 100000; ++step) {
        int k = cornerOf(m, t, a);
        if (k < 0) return {-1, -1};
        if (corner(m, t, (k + 1) % 3) == b) return {t, k};
        t = nbr(m, t, (k + 2) % 3);
        if (t == start || t < 0) return {-1, -1};
    }
    ++m.limitCount;
    return {-1, -1};
}

// ---- Checks -------------------------------------------------------------------------------------

std::string checkMesh(const TinMesh& m, bool delaunay) {
    int64_t nt = m.triangleCount();
    auto at = [&](int64_t t) { return std::string(" (triangle ") + std::to_string(t) + ")"; };
    for (int64_t t = 0; t < nt; ++t) {
        if (corner(m, t, 0) == -2) continue;
        for (int k = 0; k < 3; ++k) {
            int64_t a = corner(m, t, k), b = corner(m, t, (k + 1) % 3), n = nbr(m, t, k);
            if (n < 0 || n >= nt) return "a triangle edge has no neighbour" + at(t);
            int j = edgeSlot(m, n, b, a);
            if (j < 0 || nbr(m, n, j) != t) return "neighbours are not symmetric" + at(t);
            if (m.tri[t].fixed[k] != m.tri[n].fixed[j])
                return "a constrained flag differs across its edge" + at(t);
        }
        if (!ghost(m, t)) {
            if (orientQ(m, corner(m, t, 0), corner(m, t, 1), corner(m, t, 2)) <= 0)
                return "a triangle is not counter-clockwise" + at(t);
            if (delaunay) {
                for (int k = 0; k < 3; ++k) {
                    int64_t n = nbr(m, t, k);
                    if (m.tri[t].fixed[k] || ghost(m, n) || m.tri[n].dead != m.tri[t].dead) continue;
                    int j = edgeSlot(m, n, corner(m, t, (k + 1) % 3), corner(m, t, k));
                    int64_t d = corner(m, n, (j + 2) % 3);
                    int64_t a = corner(m, t, 0), b = corner(m, t, 1), c = corner(m, t, 2);
                    if (inCircle(m.q[a].x, m.q[a].y, m.q[b].x, m.q[b].y, m.q[c].x, m.q[c].y, m.q[d].x,
                                 m.q[d].y) > 0)
                        return "an edge is not locally Delaunay" + at(t);
                }
            }
        } else {
            int s = ghostEdgeSlot(m, t);
            int64_t p = corner(m, t, s), q = corner(m, t, (s + 1) % 3);
            if (p < 0 || q < 0) return "a ghost triangle has two ghost corners" + at(t);
            // The next hull edge starts at q; the hull runs clockwise, so every turn is to the right.
            int64_t h = nbr(m, t, (s + 1) % 3);
            int hs = ghostEdgeSlot(m, h);
            if (corner(m, h, hs) != q) return "the hull is not a closed loop" + at(t);
            int64_t r = corner(m, h, (hs + 1) % 3);
            if (orientQ(m, p, q, r) > 0) return "the hull is not convex" + at(t);
        }
    }
    return {};
}

} // namespace zed::tin
