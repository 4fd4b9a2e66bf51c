// Entity paths, flattening and path queries.
//
// Every curve operation sees an entity through its Path: the ordered segments of its exact geometry.
//
//     geom::Path p = geom::entityPath(e.kind, e.payload);
//     if (p.extent != geom::PathExtent::None) {
//         auto polylines = geom::flattenEntity(e.kind, e.payload, 0.0);   // automatic tolerance
//         std::optional<geom::Point2> q = geom::pointAtDistance(e.kind, e.payload, p.length / 2);
//     }
#pragma once

#include "core/entity_types.hpp"
#include "geom/types.hpp"

#include <optional>

namespace zed::geom {

// ---- Entity paths --------------------------------------------------------------------------------

// The exact geometry of one entity as a finished path. Kinds without a path, payloads that do not
// match the kind and splines that cannot be evaluated give a path with `extent` None and no segments.
Path entityPath(core::EntityKind kind, const core::EntityPayload& payload);
inline Path entityPath(const core::Entity& entity) {
    return entityPath(entity.kind(), entity.payload);
}

// Whether every number that places a curve payload (LINE, RAY, XLINE, CIRCLE, ARC, ELLIPSE,
// LWPOLYLINE, SPLINE) is finite. A curve with a coordinate that is not a number has no place in
// the plane: the operations on curves give nothing for it. False for other kinds.
bool finiteCurve(core::EntityKind kind, const core::EntityPayload& payload);

// The path of a polyline with bulges (missing bulges count as 0) and, optionally, a start and an
// end width per vertex.
Path polylinePath(const rt::List<Point2>& vertices, const rt::List<double>& bulges, bool closed,
                  double constantWidth, const rt::List<double>& widths);

// ---- Flattening ----------------------------------------------------------------------------------
// A tolerance is the largest allowed chord height; 0 or below selects a thousandth of the curve's size.

// The number of chords for a circular arc of the given radius and sweep (1 to 100000).
int64_t arcPieceCount(double radius, double sweep, double tolerance);

// The whole entity as one polyline (a closed curve without its first point repeated), or an empty
// list when the entity has no geometry.
rt::List<rt::List<Point2>> flattenEntity(core::EntityKind kind, const core::EntityPayload& payload,
                                         double tolerance);
// The same for a path already built; empty when the path has no points.
rt::List<Point2> flattenPath(const Path& path, double tolerance);

// Increasing local parameters, exactly 0 first and exactly 1 last, at which to sample the segment.
rt::List<double> flattenParams(const PathSegment& segment, double tolerance);

// A vertex list with bulges flattened without building a path.
rt::List<Point2> flattenBulgePolyline(const rt::List<Point2>& vertices, const rt::List<double>& bulges,
                                      bool closed, double tolerance);

// ---- Path queries --------------------------------------------------------------------------------

// A place on a path: the segment and the local parameter on it.
struct PathPlace {
    int64_t index = 0;
    double u = 0.0;
    bool operator==(const PathPlace&) const = default;
};

struct SegmentNearest {
    double u = 0.0;
    double x = 0.0;
    double y = 0.0;
    double distance = 0.0;
    bool operator==(const SegmentNearest&) const = default;
};

struct PathNearest {
    int64_t index = 0;
    double u = 0.0;
    double x = 0.0;
    double y = 0.0;
    double distance = 0.0;
    bool operator==(const PathNearest&) const = default;
};

// Where the distance s along the path falls. On a vertex it gives the segment that starts there.
PathPlace locateDistance(const Path& path, double s);

// Like locateDistance, but a distance on the end of a segment gives the start of the next one.
PathPlace locateDistanceOutgoing(const Path& path, double s);

// The distance along the path at a place (growing on past the ends of lines, arcs and ellipses).
double distanceAtParam(const Path& path, int64_t index, double u);

// The point at distance s along the entity; nothing beyond the ends (with a small tolerance).
std::optional<Point2> pointAtDistance(core::EntityKind kind, const core::EntityPayload& payload, double s);
std::optional<Point2> pointAtDistanceOnPath(const Path& path, double s);

// The unit direction at distance s along the entity (the outgoing one at a vertex); (1, 0) when
// there is none.
Point2 tangentAtDistance(core::EntityKind kind, const core::EntityPayload& payload, double s);
Point2 tangentAtDistanceOnPath(const Path& path, double s);

SegmentNearest nearestOnSegment(const PathSegment& segment, double x, double y);

// The nearest point of the path; an empty path gives distance 1e300.
PathNearest nearestOnPath(const Path& path, double x, double y);

// +1 when the point lies left of the path's direction of travel (or on it), -1 when right.
double sideOfPath(const Path& path, double px, double py);

// The signed area of a closed polyline with bulges, positive counter-clockwise.
double bulgePolygonArea(const rt::List<Point2>& vertices, const rt::List<double>& bulges);

} // namespace zed::geom
