#include "tin/output.hpp"

#include "tin/api.hpp"

#include <cmath>
#include <unordered_map>

namespace zed::tin {

Surface surfaceFromMesh(const TinMesh& m, const TriangleMask& mask) {
    Surface s = defaultSurface();
    int64_t nt = m.triangleCount();
    std::vector<int32_t> newTri(static_cast<size_t>(nt), -1);
    std::vector<int32_t> newVert(static_cast<size_t>(m.vertexCount()), -1);
    int64_t kept = 0;
    for (int64_t t = 0; t < nt; ++t) {
        const int32_t* c = m.tri[t].v;
        if (c[0] < 0 || c[1] < 0 || c[2] < 0 || m.tri[t].dead) continue;
        if (!mask.empty() && mask[static_cast<size_t>(t)]) continue;
        newTri[static_cast<size_t>(t)] = static_cast<int32_t>(kept++);
        for (int k = 0; k < 3; ++k)
            newVert[static_cast<size_t>(c[k])] = 0;
    }
    int64_t used = 0;
    rt::List<Point3> pts;
    for (int64_t v = 0; v < m.vertexCount(); ++v) {
        if (newVert[static_cast<size_t>(v)] < 0) continue;
        newVert[static_cast<size_t>(v)] = static_cast<int32_t>(used++);
    }
    pts = rt::List<Point3>::withCapacity(used);
    for (int64_t v = 0; v < m.vertexCount(); ++v)
        if (newVert[static_cast<size_t>(v)] >= 0) pts.push({m.x[v], m.y[v], m.z[v]});
    rt::List<int64_t> tris = rt::List<int64_t>::withCapacity(3 * kept);
    rt::List<int64_t> nbrs = rt::List<int64_t>::withCapacity(3 * kept);
    for (int64_t t = 0; t < nt; ++t) {
        if (newTri[static_cast<size_t>(t)] < 0) continue;
        for (int k = 0; k < 3; ++k) {
            tris.push(newVert[static_cast<size_t>(m.tri[t].v[k])]);
            int32_t n = m.tri[t].n[k];
            nbrs.push(n >= 0 ? newTri[static_cast<size_t>(n)] : -1);
        }
    }
    s.pts = std::move(pts);
    s.tris = std::move(tris);
    s.neighbors = std::move(nbrs);
    return s;
}

rt::List<int64_t> triangleNeighbors(int64_t n, const rt::List<int64_t>& tris) {
    int64_t T = tris.size() / 3;
    rt::List<int64_t> out = rt::List<int64_t>::withCapacity(3 * T);
    if (T == 0) return out;
    const int64_t* v = tris.begin();
    auto key = [n](int64_t a, int64_t b) {
        return static_cast<uint64_t>(a) * static_cast<uint64_t>(n) + static_cast<uint64_t>(b);
    };
    std::unordered_map<uint64_t, int64_t> slots;
    slots.reserve(static_cast<size_t>(3 * T));
    for (int64_t s = 0; s < 3 * T; ++s) {
        int64_t t = s / 3, i = s % 3;
        slots[key(v[s], v[3 * t + (i + 1) % 3])] = s;
    }
    for (int64_t s = 0; s < 3 * T; ++s) {
        int64_t t = s / 3, i = s % 3;
        auto it = slots.find(key(v[3 * t + (i + 1) % 3], v[s]));
        out.push(it == slots.end() ? -1 : it->second / 3);
    }
    return out;
}

Surface normalizeSurface(Surface s) {
    int64_t T = s.tris.size() / 3;
    bool swapped = false;
    if (s.tris.size() >= 3) {
        rt::List<int64_t> tris = s.tris;
        for (int64_t t = 0; t < T; ++t) {
            const Point3& a = s.pts[tris[3 * t]];
            const Point3& b = s.pts[tris[3 * t + 1]];
            const Point3& c = s.pts[tris[3 * t + 2]];
            // A sliver whose sign is within the rounding of its own products has no orientation
            // of its own: the mesh that made it decided it on exact grid coordinates, and
            // swapping it would cut it off from its neighbours.
            double left = (c.x - a.x) * (b.y - a.y), right = (b.x - a.x) * (c.y - a.y);
            if (left > right && left - right > 1e-12 * (std::fabs(left) + std::fabs(right))) {
                int64_t b1 = tris[3 * t + 1], c2 = tris[3 * t + 2];
                tris.set(3 * t + 1, c2);
                tris.set(3 * t + 2, b1);
                swapped = true;
            }
        }
        if (swapped) s.tris = std::move(tris);
    }
    // A neighbour list that names a triangle the surface does not have (a damaged file) is made
    // again too, so that no reader walks off the triangles.
    bool valid = s.neighbors.size() == s.tris.size();
    for (int64_t i = 0; valid && i < s.neighbors.size(); ++i)
        valid = s.neighbors[i] >= -1 && s.neighbors[i] < T;
    if (swapped || !valid) s.neighbors = triangleNeighbors(s.pts.size(), s.tris);
    return s;
}

} // namespace zed::tin
