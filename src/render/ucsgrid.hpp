// The drafting grid's canvas operations: which lattice indices can reach a view rectangle, one
// family of parallel grid lines (every N-th a major line), the lattice as dots, and the clipping of
// a segment to a rectangle. The lattice is O + i A + j B, so rotated and isometric grids share the
// code. Lines and dots above a fixed count are skipped, so that no zoom makes a repaint unbounded.
//
//     int64_t drawn = 0;
//     render::gridLines(50, 50, 2, 200, 200, 0, 0, 100, 100, {0, 0}, {10, 0}, {0, 1}, 5,
//                       minor, major, drawn);   // 11 vertical lines, 0, 50 and 100 major
#pragma once

#include "geom/types.hpp"
#include "ui/paint/canvas.hpp"

#include <cstdint>

namespace zed::render {

struct LatticeRange {
    int64_t first = 0;
    int64_t last = -1;
    double low = 0.0;
    double high = 0.0;
    bool operator==(const LatticeRange&) const = default;
};

struct ClippedSegment {
    bool kept = false;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    bool operator==(const ClippedSegment&) const = default;
};

// A grid line as drawn: its clipped ends in drawing units, and whether it is a major line.
struct GridSegment {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    bool major = false;
    bool operator==(const GridSegment&) const = default;
};

// The most lines of one family, and the most dots, that one repaint draws.
inline constexpr int64_t kMaxGridLineSpan = 4000; // last - first
inline constexpr int64_t kMaxGridDots = 40000;

// The indices i of the lattice lines O + i A + t B that can meet the rectangle, and the range of t
// over its corners. An empty range (first > last) for parallel A and B or damaged input.
LatticeRange latticeRange(double x0, double y0, double x1, double y1, geom::Point2 O, geom::Point2 A,
                          geom::Point2 B);
ClippedSegment clipSegment(double x1, double y1, double x2, double y2, double x0, double y0, double x3,
                           double y3);
// The lines gridLines draws, in drawing units; none above the line cap.
rt::List<GridSegment> gridLineSegments(double x0, double y0, double x1, double y1, geom::Point2 O,
                                       geom::Point2 A, geom::Point2 B, int64_t majorEvery);
// The lattice points gridDots draws (x, y pairs); none above the dot cap.
rt::List<double> gridDotPoints(double x0, double y0, double x1, double y1, geom::Point2 O, geom::Point2 A,
                               geom::Point2 B);
void gridLines(double cx, double cy, double s, double width, double height, double x0, double y0, double x1,
               double y1, geom::Point2 O, geom::Point2 A, geom::Point2 B, int64_t majorEvery,
               const ui::CanvasColor& minor, const ui::CanvasColor& major, int64_t& counter);
void gridDots(double cx, double cy, double s, double width, double height, double x0, double y0, double x1,
              double y1, geom::Point2 O, geom::Point2 A, geom::Point2 B, const ui::CanvasColor& dot,
              int64_t& counter);

} // namespace zed::render
