// Removing a vertex from the mesh and re-triangulating its hole with Delaunay-preferring ears.
#include "tin/mesh.hpp"

#include "tin/mesh_internal.hpp"

namespace zed::tin {

using namespace detail;

namespace {

// Whether the triangles found around v close into a full turn (a rotation cut short by its step
// limit, or by a damaged neighbour, does not).
bool closedTurn(const TinMesh& m, int64_t v, const std::vector<int64_t>& around) {
    if (around.empty()) return false;
    int64_t last = around.back();
    int k = cornerOf(m, last, v);
    return k >= 0 && nbr(m, last, (k + 2) % 3) == around.front();
}

} // namespace

std::vector<int64_t> vertexLoop(TinMesh& m, int64_t v) {
    std::vector<int64_t> out;
    if (v < 0 || !m.vertIn.at(static_cast<size_t>(v))) return out;
    std::vector<int64_t> around = trianglesAround(m, v);
    if (!closedTurn(m, v, around)) return out;
    for (int64_t t : around) {
        int k = cornerOf(m, t, v);
        if (ghost(m, t) || m.tri[t].dead || m.tri[t].fixed[k]) return {};
        out.push_back(corner(m, t, (k + 1) % 3));
    }
    return out;
}

std::vector<int64_t> triangulateHole(TinMesh& m, const std::vector<int64_t>& loop) {
    std::vector<int64_t> out;
    std::vector<int64_t> pos;
    for (size_t i = 0; i < loop.size(); ++i)
        pos.push_back(static_cast<int64_t>(i));
    auto V = [&](int64_t p) { return loop[static_cast<size_t>(p)]; };
    int ears = 0;
    while (pos.size() >= 4) {
        if (ears >= 10000) {
            ++m.limitCount;
            break;
        }
        size_t n = pos.size();
        int64_t fallback = -1, chosen = -1;
        for (size_t i = 0; i < n && chosen < 0; ++i) {
            int64_t A = V(pos[(i + n - 1) % n]), B = V(pos[i]), C = V(pos[(i + 1) % n]);
            if (!(orientQ(m, A, B, C) > 0)) continue;
            bool blocked = false, inside = false;
            for (size_t j = 0; j < n && !blocked; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
                int64_t D = V(pos[j]);
                if (orientQ(m, A, B, D) >= 0 && orientQ(m, B, C, D) >= 0 && orientQ(m, C, A, D) >= 0)
                    blocked = true;
                else if (inCircle(m.q[A].x, m.q[A].y, m.q[B].x, m.q[B].y, m.q[C].x, m.q[C].y, m.q[D].x,
                                  m.q[D].y) > 0)
                    inside = true;
            }
            if (blocked) continue;
            if (fallback < 0) fallback = static_cast<int64_t>(i);
            if (!inside) chosen = static_cast<int64_t>(i);
        }
        if (chosen < 0) chosen = fallback;
        if (chosen < 0) break;
        size_t i = static_cast<size_t>(chosen);
        out.push_back(pos[(i + n - 1) % n]);
        out.push_back(pos[i]);
        out.push_back(pos[(i + 1) % n]);
        pos.erase(pos.begin() + static_cast<std::ptrdiff_t>(i));
        ++ears;
    }
    if (pos.size() == 3 && orientQ(m, V(pos[0]), V(pos[1]), V(pos[2])) > 0) {
        out.push_back(pos[0]);
        out.push_back(pos[1]);
        out.push_back(pos[2]);
    }
    return out;
}

bool removeVertex(TinMesh& m, int64_t v) {
    if (v < 0 || v >= m.vertexCount() || !m.vertIn[v]) return false;
    std::vector<int64_t> around = trianglesAround(m, v);
    if (around.empty()) return false;
    auto dropWhole = [&]() {
        for (int64_t t : around)
            if (!ghost(m, t)) m.tri[t].dead = 1;
        m.vertIn[v] = 0;
        m.vertAlias[v] = static_cast<int32_t>(v);
    };
    bool open = around.size() < 3 || !closedTurn(m, v, around);
    for (int64_t t : around)
        if (ghost(m, t) || m.tri[t].dead) open = true;
    if (open) {
        dropWhole();
        return true;
    }
    size_t n = around.size();
    std::vector<int64_t> loop, outer, spokes;
    std::vector<uint8_t> outerFixed;
    for (int64_t t : around) {
        int k = cornerOf(m, t, v);
        int k1 = (k + 1) % 3;
        loop.push_back(corner(m, t, k1));
        outer.push_back(nbr(m, t, k1));
        outerFixed.push_back(m.tri[t].fixed[k1]);
        if (m.tri[t].fixed[k]) spokes.push_back(corner(m, t, k1));
    }
    std::vector<int64_t> tri = triangulateHole(m, loop);
    if (tri.size() != 3 * (n - 2)) {
        // The hole could not be filled: its triangles leave the surface, and that is counted.
        ++m.holeCount;
        for (int64_t t : around)
            m.tri[t].dead = 1;
        m.vertIn[v] = 0;
        m.vertAlias[v] = static_cast<int32_t>(v);
        return true;
    }
    for (size_t k = 0; k + 2 < n; ++k) {
        int64_t t = around[k];
        setTriangle(m, t, loop[tri[3 * k]], loop[tri[3 * k + 1]], loop[tri[3 * k + 2]], -1, -1, -1, 0, 0, 0);
        m.tri[t].dead = 0;
    }
    for (size_t k = n - 2; k < n; ++k) {
        int64_t t = around[k];
        for (int i = 0; i < 3; ++i) {
            m.tri[t].v[i] = -2;
            m.tri[t].n[i] = -1;
            m.tri[t].fixed[i] = 0;
        }
        m.tri[t].dead = 1;
    }
    for (size_t k = 0; k + 2 < n; ++k) {
        int64_t t = around[k];
        for (int i = 0; i < 3; ++i) {
            int64_t g = tri[3 * k + i], h = tri[3 * k + (i + 1) % 3];
            if (h == static_cast<int64_t>((static_cast<size_t>(g) + 1) % n)) {
                m.tri[t].n[i] = static_cast<int32_t>(outer[g]);
                m.tri[t].fixed[i] = outerFixed[g];
                setNeighbour(m, outer[g], loop[h], loop[g], t);
            } else {
                for (size_t o = 0; o + 2 < n; ++o) {
                    if (o == k) continue;
                    for (int j = 0; j < 3; ++j)
                        if (tri[3 * o + j] == h && tri[3 * o + (j + 1) % 3] == g)
                            m.tri[t].n[i] = static_cast<int32_t>(around[o]);
                }
            }
        }
    }
    for (size_t k = 0; k + 2 < n; ++k)
        for (int i = 0; i < 3; ++i)
            m.vertTri[corner(m, around[k], i)] = static_cast<int32_t>(around[k]);
    m.vertIn[v] = 0;
    m.vertAlias[v] = static_cast<int32_t>(v);
    m.vertTri[v] = -1;
    m.lastTri = around[0];
    if (spokes.size() == 2) forceEdge(m, spokes[0], spokes[1]);
    return true;
}

} // namespace zed::tin
