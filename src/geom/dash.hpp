// Linetype dashes: a flattened curve cut into the drawn pieces of a dash pattern, laid out so that
// whole repetitions are centred along the curve and, when the pattern begins with a dash, the
// curve starts and ends with a drawn dash.
//
//     // a line of length 10 with dash 1, gap 1: [0, 1.5], [2.5, 3.5], [4.5, 5.5], [6.5, 7.5], [8.5, 10]
//     auto pieces = geom::dashPolyline({0.0, 0.0, 10.0, 0.0}, false, {1.0, -1.0}, 1.0);
#pragma once

#include "geom/types.hpp"

namespace zed::geom {

// coords: x0, y0, x1, y1, ... (an odd last number is ignored). dashes: positive a dash, negative a gap,
// 0 a dot; every length is multiplied by scale. Each piece is a flat point list of at least two
// points (a dot is two equal points). A pattern that cannot be laid out gives the whole curve as one
// piece; a pattern of gaps only gives nothing.
rt::List<rt::List<double>> dashPolyline(const rt::List<double>& coords, bool closed,
                                        const rt::List<double>& dashes, double scale);

// The point at length s on segment i of a polyline with cumulative lengths (clamped to the segment).
Point2 pointAlongSegment(const rt::List<Point2>& points, const rt::List<double>& cumulative, int64_t i,
                         double s);

} // namespace zed::geom
