// Unchecked inline access to the mesh for the hot paths of the mesh's own files.
#pragma once

#include "tin/mesh.hpp"
#include "tin/predicates.hpp"

namespace zed::tin::detail {

inline int32_t corner(const TinMesh& m, int64_t t, int k) {
    return m.tri[t].v[k];
}
inline int32_t nbr(const TinMesh& m, int64_t t, int k) {
    return m.tri[t].n[k];
}
inline bool ghost(const TinMesh& m, int64_t t) {
    return m.tri[t].v[0] < 0 || m.tri[t].v[1] < 0 || m.tri[t].v[2] < 0;
}
inline double orientQ(const TinMesh& m, int64_t a, int64_t b, int64_t c) {
    return orient2(m.q[a].x, m.q[a].y, m.q[b].x, m.q[b].y, m.q[c].x, m.q[c].y);
}
inline double orientP(const TinMesh& m, int64_t a, int64_t b, double px, double py) {
    return orient2(m.q[a].x, m.q[a].y, m.q[b].x, m.q[b].y, px, py);
}
inline int cornerOf(const TinMesh& m, int64_t t, int64_t v) {
    const int32_t* c = m.tri[t].v;
    return c[0] == v ? 0 : (c[1] == v ? 1 : (c[2] == v ? 2 : -1));
}
// The slot of a ghost triangle's finite edge (the outside lies on its left).
inline int ghostEdgeSlot(const TinMesh& m, int64_t t) {
    if (corner(m, t, 0) == -1) return 1;
    if (corner(m, t, 2) == -1) return 0;
    return 2;
}
// p lies strictly between a and b, given that it lies on their line: 0 < (p-a).(b-a) < |b-a|^2,
// decided exactly.
inline bool strictlyBetween(double ax, double ay, double bx, double by, double px, double py) {
    double ux = px - ax, uy = py - ay, vx = bx - ax, vy = by - ay;
    if (sumOfProductsSign(ux, vx, uy, vy) <= 0) return false;
    // |v|^2 - u.v = v.(b - p)
    return sumOfProductsSign(vx, bx - px, vy, by - py) > 0;
}

} // namespace zed::tin::detail
