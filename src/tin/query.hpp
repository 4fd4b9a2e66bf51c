// The triangle under a point, through a uniform grid over a surface's triangles, and the queries
// built on it: the elevation at a point and the ground line under a polyline.
//
//     tin::TriangleIndex index = tin::indexTriangles(surface);     // once per batch of queries
//     auto [found, z] = tin::elevationAt(surface, index, 105.0, 220.0);
//     tin::SampleProfile line = tin::sampleAlong(surface, index, polyline);
//     // line.samples: (distance, elevation) at every edge crossing and vertex; line.gaps: off the surface
#pragma once

#include "tin/types.hpp"

#include <utility>

namespace zed::tin {

TriangleIndex indexTriangles(const Surface& surface);
// A triangle holding (x, y) (edges and corners included, with a relative tolerance), or -1; -1
// also when the index was built for a surface with another number of triangles.
int64_t findTriangle(const Surface& surface, const TriangleIndex& index, double x, double y);
// The plane through triangle t's corners at (x, y), not clamped to the triangle.
double triangleElevation(const Surface& surface, int64_t t, double x, double y);
// (dz/dx, dz/dy) of triangle t's plane; (0, 0) for a triangle of zero plan area.
std::pair<double, double> triangleGradient(const Surface& surface, int64_t t);

std::pair<bool, double> elevationAt(const Surface& surface, const TriangleIndex& index, double x, double y);
SampleProfile sampleAlong(const Surface& surface, const TriangleIndex& index,
                          const rt::List<Point2>& polyline);
void appendSample(rt::List<double>& samples, double d, double z);

// A surface with its index, answering elevation and sampling questions for code that never
// handles the surface itself.
struct BoundSurface {
    Surface surface;
    TriangleIndex index;
    std::pair<bool, double> elevationAt(double x, double y) const {
        return tin::elevationAt(surface, index, x, y);
    }
    SampleProfile sampleAlong(const rt::List<Point2>& line) const {
        return tin::sampleAlong(surface, index, line);
    }
};
BoundSurface bindSurface(const Surface& surface);

} // namespace zed::tin
