// Polygon measures and boolean operations on polygon sets.
//
// A loop is a list of points without a repeated closing point; a polygon set is a list of loops
// read by the even-odd rule (a loop inside another makes a hole). Positive area means
// counter-clockwise in a y-up frame.
//
//     double a = geom::polygonArea(square);                      // +1 for the CCW unit square
//     bool in = geom::pointInPolygon(0.5, 0.5, square);          // true (edges count as inside)
//     auto both = geom::clipPolygon({square}, {other}, geom::kClipIntersection);
#pragma once

#include "geom/types.hpp"

namespace zed::geom {

// Signed area; 0 for fewer than 3 vertices.
double polygonArea(const rt::List<Point2>& vertices);

// Inside by the even-odd rule, or on the boundary within 10 x max(1e-9 M, 1e-12), M the largest
// absolute coordinate.
bool pointInPolygon(double x, double y, const rt::List<Point2>& vertices);

inline constexpr int64_t kClipUnion = 0;
inline constexpr int64_t kClipDifference = 1; // subject minus clip
inline constexpr int64_t kClipIntersection = 2;

// The boundary loops of the union, difference or intersection of two polygon sets: outer
// boundaries counter-clockwise, holes clockwise as separate loops. Empty when nothing is left.
rt::List<rt::List<Point2>> clipPolygon(const rt::List<rt::List<Point2>>& subject,
                                       const rt::List<rt::List<Point2>>& clip, int64_t mode);

} // namespace zed::geom
