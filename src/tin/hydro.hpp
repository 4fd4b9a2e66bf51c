// The path of water dropped on a surface: down the fall line of each triangle, along valley edges
// from vertex to vertex, until a pit, a flat, the edge of the surface or the step limit.
//
//     tin::TriangleIndex index = tin::indexTriangles(surface);
//     rt::List<tin::Point3> path = tin::traceFlowPath(surface, index, 120.0, 340.0);
//     // empty when the start is off the surface; else the start, then every point passed
#pragma once

#include "tin/types.hpp"

namespace zed::tin {

rt::List<Point3> traceFlowPath(const Surface& surface, const TriangleIndex& index, double x, double y);

} // namespace zed::tin
