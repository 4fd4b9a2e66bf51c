// The geometric records that the drawing model and the geometry kernel share: points, boxes, path
// segments and paths, the evaluation form of a spline, affine maps and intersection hits.
//
// Types only: this header includes nothing but the value layer, so that the drawing model's own
// types header can include it.
#pragma once

#include "rt/list.hpp"

#include <cstdint>

namespace zed::geom {

// A point or a vector in the plane, in drawing units.
struct Point2 {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point2&) const = default;
};

// An axis-aligned box. The default is the empty box; any box with minX > maxX or minY > maxY is empty.
struct Box {
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    bool operator==(const Box&) const = default;
};

// What a path segment is. Each is parameterised by a local u from 0 (start) to 1 (end).
enum class SegmentKind : int64_t { Line = 0, Arc = 1, Ellipse = 2, Spline = 3 };

// How far a path reaches.
enum class PathExtent : int64_t {
    Bounded = 0,
    UnboundedEnd = 1,  // a ray
    UnboundedBoth = 2, // a construction line
    None = 3,          // no geometry
};

// What a path was built from.
enum class PathShape : int64_t {
    Line = 0,
    Ray = 1,
    ConstructionLine = 2,
    Polyline = 3,
    Circle = 4,
    Arc = 5,
    Ellipse = 6,
    Spline = 7,
    None = 8,
};

// A non-uniform rational B-spline in the plane, in the form every spline is evaluated in.
struct SplineCurve {
    int64_t degree = 0;
    rt::List<Point2> controlPoints;
    rt::List<double> weights;
    rt::List<double> knots;
    // Kept for writers; evaluation always applies the weights.
    bool rational = false;
    bool operator==(const SplineCurve&) const = default;
};

// One piece of a curve: a line, a circular arc, an elliptical arc or one knot span of a spline.
struct PathSegment {
    SegmentKind kind = SegmentKind::Line;
    Point2 start;
    Point2 end;
    Point2 center;
    double radius = 0.0;
    // Arc: start angle; ellipse: start parameter angle; spline: knot value where the span begins.
    double paramStart = 0.0;
    // Arc: signed sweep (negative = clockwise); ellipse: signed parameter sweep; spline: knot interval.
    double paramSpan = 0.0;
    Point2 majorAxis{1.0, 0.0};
    double ratio = 1.0;
    // The whole spline this span belongs to (shared by all its spans).
    SplineCurve spline{.degree = 3};
    double length = 0.0;
    // Arc-length table of ellipses and spline spans: local parameters and the cumulative lengths.
    rt::List<double> lengthParams;
    rt::List<double> lengthTable;
    // The part of a line's carrier that belongs to the segment; beyond 1e299 in size means unbounded.
    double lineParamMin = 0.0;
    double lineParamMax = 1.0;
    // Arc or ellipse taken as its whole circle or ellipse when intersecting with extended ends.
    bool extendStart = false;
    bool extendEnd = false;
    // Polyline segments: widths at the two vertices and the index of the vertex the segment starts at.
    double startWidth = 0.0;
    double endWidth = 0.0;
    int64_t sourceIndex = 0;
    bool operator==(const PathSegment&) const = default;
};

// The geometry of one entity: its segments in order along the curve, with start distances and box.
struct Path {
    rt::List<PathSegment> segments;
    rt::List<double> segmentStarts;
    double length = 0.0;
    bool closed = false;
    PathExtent extent = PathExtent::Bounded;
    PathShape shape = PathShape::None;
    // SPLINE paths: the prepared spline, and the entity's periodic flag.
    SplineCurve spline{.degree = 3};
    bool splinePeriodic = false;
    bool hasSpline = false;
    // LWPOLYLINE paths: the constant width, and whether per-vertex widths went into the segments.
    double constantWidth = 0.0;
    bool hasVertexWidths = false;
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    bool operator==(const Path&) const = default;
};

// (x, y) maps to (a x + c y + e, b x + d y + f).
struct AffineTransform {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;
    bool operator==(const AffineTransform&) const = default;
};

// An intersection of two entities, with the distances along both paths.
struct EntityHit {
    double x = 0.0;
    double y = 0.0;
    double distance1 = 0.0;
    double distance2 = 0.0;
    bool operator==(const EntityHit&) const = default;
};

// An intersection of two segments, with the local parameters on both.
struct SegmentHit {
    double u1 = 0.0;
    double u2 = 0.0;
    double x = 0.0;
    double y = 0.0;
    bool operator==(const SegmentHit&) const = default;
};

} // namespace zed::geom
