// A mesh's kept triangles as a surface's flat arrays, and the neighbour list of bare triangles.
//
//     tin::Surface s = tin::surfaceFromMesh(mesh, {});           // every live triangle kept
//     s = tin::normalizeSurface(s);                              // a surface from elsewhere, made CCW
//     rt::List<int64_t> n = tin::triangleNeighbors(4, {0, 1, 2, 2, 1, 3});   // -1 1 -1  0 -1 -1
#pragma once

#include "tin/mesh.hpp"
#include "tin/types.hpp"

#include <vector>

namespace zed::tin {

// A triangle mask: one flag per mesh triangle, set for a triangle left out; empty leaves none out.
using TriangleMask = std::vector<uint8_t>;

Surface surfaceFromMesh(const TinMesh& mesh, const TriangleMask& mask);
rt::List<int64_t> triangleNeighbors(int64_t vertexCount, const rt::List<int64_t>& tris);
Surface normalizeSurface(Surface surface);

} // namespace zed::tin
