// Contour lines of a built surface at every multiple of an interval, and the surface's statistics.
//
//     tin::ContourLevels c = tin::buildContours(surface, 0.5, 100.0, 120.0);
//     for (int64_t i = 0; i < c.levels.size(); ++i) draw(c.levels[i], c.lines[i]);
//     // a closed line ends with a point equal, bit for bit, to its first
//     tin::SurfaceStatistics st = tin::computeStatistics(surface);
#pragma once

#include "tin/types.hpp"

#include <vector>

namespace zed::tin {

ContourLevels buildContours(const Surface& surface, double interval, double first, double last);
bool edgeCrossesLevel(const std::vector<uint8_t>& above, const Surface& surface, int64_t t, int slot);
// Extends `line` from triangle t entered through `entry`, marking the triangles it passes done.
void traceContour(const std::vector<uint8_t>& above, std::vector<uint8_t>& done, double level,
                  const Surface& surface, int64_t t, int entry, rt::List<Point2>& line);
double polylineLength(const rt::List<Point2>& line);
Point2 contourPointAt(bool closed, int64_t n, const rt::List<Point2>& line, int64_t i);

// An ordering for a stable sort of indices: larger values first, equal values in index order.
struct ByValueDescending {
    rt::List<double> values;
    bool operator()(int64_t a, int64_t b) const { return values[a] > values[b]; }
};
ByValueDescending byValueDescending(const rt::List<double>& values);

SurfaceStatistics computeStatistics(const Surface& surface);

} // namespace zed::tin
