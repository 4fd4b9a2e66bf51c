// Operations on single path segments (point, derivative, length, arc-length table, parameter at a
// distance, box) and the step that finishes a path once its segments are built.
//
//     geom::PathSegment s;                      // a line from (0, 0) to (3, 4)
//     s.kind = geom::SegmentKind::Line; s.end = {3, 4}; s.length = 5;
//     geom::Point2 mid = geom::segmentPointAt(s, 0.5);          // (1.5, 2)
//     geom::Path path; path.segments.push(s);
//     path = geom::finishPath(path);            // segmentStarts [0], length 5, box (0,0)-(3,4)
#pragma once

#include "geom/types.hpp"

namespace zed::geom {

// Nodes and weights of the 5-point Gauss-Legendre rule on [-1, 1].
inline constexpr double gGaussX[5] = {-0.906179845938664, -0.5384693101056831, 0.0, 0.5384693101056831,
                                      0.906179845938664};
inline constexpr double gGaussW[5] = {0.23692688505618908, 0.47862867049936647, 0.5688888888888889,
                                      0.47862867049936647, 0.23692688505618908};

// The point at local parameter u.
Point2 segmentPointAt(const PathSegment& segment, double u);

// dP/du at local parameter u.
Point2 segmentDerivative(const PathSegment& segment, double u);

// The local parameter of a direction angle on an arc (or of a parameter angle on an elliptical arc).
// An angle outside the sweep reads as past the end or before the start, by the extend flags and,
// failing those, by whichever end is nearer.
double arcParamOfAngle(double paramStart, double paramSpan, double angle, bool extendStart, bool extendEnd);

// The path's extent plus its distance from the origin: the size its tolerances scale with.
double pathScale(const Path& path);

// Arc length from u = a to u = b (negative when b < a).
double segmentLengthBetween(const PathSegment& segment, double a, double b);

// Local parameters from 0 to 1 at which the segment's smoothness may break.
rt::List<double> segmentBreakpoints(const PathSegment& segment);

// The segment with its length, and for ellipses and splines its arc-length table, filled in.
PathSegment measureSegment(PathSegment segment);

// The local parameter at arc length d from the start (clamped to [0, 1] for ellipses and splines).
double segmentParamAtDistance(const PathSegment& segment, double d);

Box segmentBounds(const PathSegment& segment);

// Fills the start distances, the total length and the box from the segments.
Path finishPath(Path path);

// True when minX > maxX or minY > maxY.
inline bool boxIsEmpty(const Box& box) {
    return box.minX > box.maxX || box.minY > box.maxY;
}

// Grows into to hold b; an empty b changes nothing, and an empty into becomes b.
inline void unionBox(Box& into, const Box& b) {
    if (boxIsEmpty(b)) return;
    if (boxIsEmpty(into)) {
        into = b;
        return;
    }
    into.minX = into.minX < b.minX ? into.minX : b.minX;
    into.minY = into.minY < b.minY ? into.minY : b.minY;
    into.maxX = into.maxX > b.maxX ? into.maxX : b.maxX;
    into.maxY = into.maxY > b.maxY ? into.maxY : b.maxY;
}

} // namespace zed::geom
