// Intersections: candidate pairs from overlapping boxes, the parameters and end contacts of
// segments, closed-form and numerical segment-pair intersections, entity intersections with merged
// hits, and the places where one entity crosses itself.
//
//     auto hits = geom::intersectEntities(core::EntityKind::LINE, line, core::EntityKind::CIRCLE, circle,
//     false); for (const geom::EntityHit& h : hits) { /* h.x, h.y, h.distance1 along the line, h.distance2 */
//     }
//
//     rt::List<geom::SegmentHit> s = geom::intersectSegments(a, b, 1e-9);   // u1 on a, u2 on b
#pragma once

#include "core/entity_types.hpp"
#include "geom/path.hpp"
#include "geom/types.hpp"

#include <vector>

namespace zed::geom {

// ---- Overlapping box pairs -----------------------------------------------------------------------

struct IndexPair {
    int64_t i = 0;
    int64_t j = 0;
    bool operator==(const IndexPair&) const = default;
};

// Touching boxes overlap; a NaN coordinate overlaps everything on its axis.
inline bool boxesOverlap(const Box& a, const Box& b) {
    return !(b.minX > a.maxX || a.minX > b.maxX || b.minY > a.maxY || a.minY > b.maxY);
}

// 0, 1, ..., n - 1 (empty for n < 1).
rt::List<int64_t> indexRange(int64_t n);

// Every (i, j) with a[i] overlapping b[j], once each: all pairs in row order for small inputs (64
// pairs or fewer), otherwise in the order of a sweep along x.
rt::List<IndexPair> overlappingBoxPairs(const rt::List<Box>& a, const rt::List<Box>& b);

// Every pair of distinct overlapping boxes, smaller index first, in sweep order.
rt::List<IndexPair> selfOverlappingBoxPairs(const rt::List<Box>& boxes);

// The same searches over plain vectors, for callers with many boxes of their own.
std::vector<IndexPair> overlappingBoxPairs(const std::vector<Box>& a, const std::vector<Box>& b);
std::vector<IndexPair> selfOverlappingBoxPairs(const std::vector<Box>& boxes);

// ---- Segment parameters and end contacts ---------------------------------------------------------

// An end point of a segment: its local parameter and the point.
struct SegmentEndPoint {
    double u = 0.0;
    double x = 0.0;
    double y = 0.0;
    bool operator==(const SegmentEndPoint&) const = default;
};

// The length tolerances are measured with: |end - start| for a line (1 for rays and construction
// lines), |sweep| radius for an arc, the stored length otherwise.
double toleranceLength(const PathSegment& segment);
// A distance tolerance as a parameter slack on the segment (0 on a segment without length).
double paramSlack(const PathSegment& segment, double tol);
// Whether u lies on the segment within the slack (or past an end that is extended).
bool withinReach(const PathSegment& segment, double u, double slack);
// u pulled onto the segment.
double clampParam(const PathSegment& segment, double u);

// The parameter of a point on or near the segment (a line's carrier parameter, unlimited).
double segmentParamOfPoint(const PathSegment& segment, double x, double y);

// The nearest point, searching the whole circle or ellipse when the segment has an extend flag.
SegmentNearest nearestOnSegmentExtended(const PathSegment& segment, double x, double y);

// The end points that bound the segment (none for a closed arc or an unbounded side).
rt::List<SegmentEndPoint> segmentEndPoints(const PathSegment& segment);

// The places where an end of one segment lies on the other, reported at the end point itself.
rt::List<SegmentHit> segmentEndContacts(const PathSegment& first, const PathSegment& second, double tol);

// The hits with a new one appended unless an earlier one lies within radius of it.
rt::List<SegmentHit> addHitUnlessNear(rt::List<SegmentHit> hits, double u1, double u2, double x, double y,
                                      double radius);

rt::List<SegmentHit> swapHitParams(rt::List<SegmentHit> hits);

// ---- Segment pair intersections ------------------------------------------------------------------

// Where two segments meet within tol: u1 on the first, u2 on the second.
rt::List<SegmentHit> intersectSegments(const PathSegment& first, const PathSegment& second, double tol);

rt::List<SegmentHit> intersectLineLine(const PathSegment& first, const PathSegment& second, double tol);

// Where the infinite line through p1 and p2 meets the circle (one point for a tangent within tol).
rt::List<Point2> lineCircleIntersections(Point2 p1, Point2 p2, Point2 center, double radius, double tol);

rt::List<SegmentHit> intersectLineArc(const PathSegment& line, const PathSegment& arc, double tol);
rt::List<SegmentHit> intersectLineEllipse(const PathSegment& line, const PathSegment& ellipse, double tol);

// ---- Curve intersections -------------------------------------------------------------------------

// A segment prepared for the curve solver: a line cut to a box, an extended arc or ellipse made
// whole. A parameter w on the copy is a + b w on a line segment itself.
struct IntersectionWorkCopy {
    PathSegment copy;
    double a = 0.0;
    double b = 1.0;
    bool operator==(const IntersectionWorkCopy&) const = default;
};

IntersectionWorkCopy intersectionWorkCopy(const PathSegment& segment, double minX, double minY, double maxX,
                                          double maxY);
double workParamToSegment(const PathSegment& segment, const PathSegment& copy, double a, double b, double w);

// A line against a curved segment; with swap, u1 belongs to the curve.
rt::List<SegmentHit> intersectLineCurve(const PathSegment& line, const PathSegment& curve, double tol,
                                        bool swap);

// Two segments intersected numerically: flattened, seeded from crossing chords, refined, and with
// tangential touches and overlapping stretches reduced to one hit or to their two ends.
rt::List<SegmentHit> intersectCurves(const PathSegment& first, const PathSegment& second, double tol);

// ---- Entity intersections ------------------------------------------------------------------------

// Where two entities cross or touch, sorted by the distance along the first. With extend, the open
// ends of both are followed further (splines excepted).
rt::List<EntityHit> intersectEntities(core::EntityKind kind1, const core::EntityPayload& payload1,
                                      core::EntityKind kind2, const core::EntityPayload& payload2,
                                      bool extend);
rt::List<EntityHit> intersectPaths(const Path& path1, const Path& path2, bool extend);

// The path with its open ends made extendable (closed paths and splines unchanged).
Path extendPathEnds(Path path);

struct PolylineEnds {
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
    bool operator==(const PolylineEnds&) const = default;
};

// The first and the last vertex of an LWPOLYLINE; zeros for any other kind or for no vertices.
PolylineEnds polylineEndPoints(core::EntityKind kind, const core::EntityPayload& payload);

// ---- Self-intersections --------------------------------------------------------------------------

// Where one entity crosses or touches itself (joints between consecutive segments excepted), with
// distance1 <= distance2, sorted by distance1.
rt::List<EntityHit> selfIntersections(core::EntityKind kind, const core::EntityPayload& payload);

} // namespace zed::geom
