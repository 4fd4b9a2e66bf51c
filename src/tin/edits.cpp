// The surface edits, replayed on the build's mesh in list order. An edit names its place by plan
// position, never by vertex number; one that finds nothing says so in the build's notes.
#include "tin/build.hpp"

#include "tin/api.hpp"
#include "tin/mesh_internal.hpp"
#include "tin/query.hpp"

#include <cmath>

namespace zed::tin {

using namespace detail;

void trimLongEdgesEdit(BuildWork& work, double length, bool everywhere) {
    TriangleMask mask = longEdgeMask(work.mesh, {}, length, everywhere);
    for (size_t t = 0; t < mask.size(); ++t)
        if (mask[t]) work.mesh.tri[t].dead = 1;
}

namespace {

constexpr double kNear = 0.001;

void paste(const SurfaceSite& site, BuildWork& work, int64_t id) {
    TinMesh& m = work.mesh;
    const Surface* found = nullptr;
    for (const Surface& s : site.surfaces)
        if (s.id == id) {
            found = &s;
            break;
        }
    if (!found) {
        work.messages.push(rt::interp("paste: surface ", id, " is missing"));
        return;
    }
    Surface p = normalizeSurface(*found);
    // A pasted surface without triangles changes nothing, not even by its points.
    if (p.tris.size() < 3) return;
    pasteInto(m, p);
}

void swapEdge(BuildWork& work, const SwapEdgeEdit& e) {
    TinMesh& m = work.mesh;
    int64_t i = nearestVertex(m, e.a.x, e.a.y, kNear), j = nearestVertex(m, e.b.x, e.b.y, kNear);
    auto [t, s] = i >= 0 && j >= 0 ? findEdge(m, i, j) : std::pair<int64_t, int>{-1, -1};
    if (t < 0) {
        work.messages.push(rt::Str("swap edge: no edge there"));
        return;
    }
    int64_t n = nbr(m, t, s);
    int64_t c = corner(m, t, (s + 2) % 3);
    int ns = edgeSlot(m, n, j, i);
    int64_t d = ns >= 0 ? corner(m, n, (ns + 2) % 3) : -1;
    bool convex = c >= 0 && d >= 0 && orientQ(m, c, d, i) * orientQ(m, c, d, j) < 0;
    if (ghost(m, t) || ghost(m, n) || m.tri[t].dead || !convex || m.tri[n].dead) {
        work.messages.push(rt::interp("swap edge: the edge at ", formatXy(e.a.x, e.a.y),
                                      " can't be swapped (not inside a convex pair of triangles)"));
        return;
    }
    if (m.tri[t].fixed[s]) {
        work.messages.push(rt::interp("swap edge: the edge at ", formatXy(e.a.x, e.a.y), " is a breakline"));
        return;
    }
    flipEdge(m, t, s);
}

} // namespace

void replayEdit(const SurfaceSite& site, BuildWork& work, const SurfaceEdit& edit) {
    TinMesh& m = work.mesh;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, AddPointEdit>) {
                insertVertex(m, addVertex(m, e.at.x, e.at.y, e.at.z));
            } else if constexpr (std::is_same_v<E, DeletePointEdit>) {
                int64_t v = nearestVertex(m, e.at.x, e.at.y, kNear);
                if (v < 0 || !removeVertex(m, v))
                    work.messages.push(rt::interp("delete point: no point at ", formatXy(e.at.x, e.at.y)));
            } else if constexpr (std::is_same_v<E, MovePointEdit>) {
                int64_t v = nearestVertex(m, e.from.x, e.from.y, kNear);
                if (v < 0) {
                    work.messages.push(rt::interp("move point: no point at ", formatXy(e.from.x, e.from.y)));
                    return;
                }
                double z = m.z[v];
                removeVertex(m, v);
                insertVertex(m, addVertex(m, e.to.x, e.to.y, z));
            } else if constexpr (std::is_same_v<E, ModifyPointEdit>) {
                int64_t v = nearestVertex(m, e.at.x, e.at.y, kNear);
                if (v < 0)
                    work.messages.push(rt::interp("modify point: no point at ", formatXy(e.at.x, e.at.y)));
                else if (!std::isfinite(e.z)) // a damaged edit never spoils the surface's elevations
                    work.messages.push(rt::interp("modify point: the elevation for ",
                                                  formatXy(e.at.x, e.at.y), " is not a finite number"));
                else
                    m.z[v] = e.z;
            } else if constexpr (std::is_same_v<E, AddLineEdit>) {
                int64_t i = nearestVertex(m, e.a.x, e.a.y, kNear), j = nearestVertex(m, e.b.x, e.b.y, kNear);
                if (i < 0 || j < 0)
                    work.messages.push(rt::Str("add line: no points at its ends"));
                else
                    forceEdge(m, i, j);
            } else if constexpr (std::is_same_v<E, DeleteLineEdit>) {
                int64_t i = nearestVertex(m, e.a.x, e.a.y, kNear), j = nearestVertex(m, e.b.x, e.b.y, kNear);
                auto [t, s] = i >= 0 && j >= 0 ? findEdge(m, i, j) : std::pair<int64_t, int>{-1, -1};
                if (t < 0) {
                    work.messages.push(rt::Str("delete line: no line there"));
                    return;
                }
                int64_t n = nbr(m, t, s);
                if (!ghost(m, t)) m.tri[t].dead = 1;
                if (n >= 0 && !ghost(m, n)) m.tri[n].dead = 1;
            } else if constexpr (std::is_same_v<E, SwapEdgeEdit>) {
                swapEdge(work, e);
            } else if constexpr (std::is_same_v<E, RaiseLowerEdit>) {
                if (!std::isfinite(e.dz)) {
                    work.messages.push(rt::Str("raise or lower: the change is not a finite number"));
                    return;
                }
                for (double& z : m.z)
                    z += e.dz;
            } else if constexpr (std::is_same_v<E, MaxEdgeLengthEdit>) {
                trimLongEdgesEdit(work, e.length, false);
            } else if constexpr (std::is_same_v<E, DeleteLongEdgesEdit>) {
                trimLongEdgesEdit(work, e.length, true);
            } else if constexpr (std::is_same_v<E, SmoothEdit>) {
                smoothMesh(work, e.spacing, e.region);
            } else if constexpr (std::is_same_v<E, SimplifyEdit>) {
                if (e.maxChange > 0)
                    work.messages.push(rt::interp("simplify: ", decimate(m, e.maxChange), " points removed"));
            } else if constexpr (std::is_same_v<E, PasteEdit>) {
                paste(site, work, e.surface);
            }
        },
        edit.payload);
}

} // namespace zed::tin
