// Cutting curves: the piece of a curve entity between two distances along it, and a curve split at
// a list of distances. Distances are arc lengths from the start of the entity's path; on closed
// curves a piece may run through the start point.
//
//     auto piece = geom::subCurve(core::EntityKind::LINE, line, 2.0, 7.0);    // LINE from 2 to 7
//     auto parts = geom::splitAtDistances(core::EntityKind::CIRCLE, circle, {1.0, 4.0});  // two ARCs
#pragma once

#include "core/entity_types.hpp"
#include "geom/types.hpp"
#include "geom/xform.hpp"

#include <optional>

namespace zed::geom {

// A part of one path segment between two local parameters.
struct PathPiece {
    int64_t segmentIndex = 0;
    double t0 = 0.0;
    double t1 = 0.0;
    bool operator==(const PathPiece&) const = default;
};

// The piece between two distances as a new payload (LINE, RAY, LWPOLYLINE, ARC, ELLIPSE or SPLINE);
// nothing when the piece is too short, the entity has no geometry or its kind cannot be cut.
std::optional<Primitive> subCurve(core::EntityKind kind, const core::EntityPayload& payload, double from,
                                  double to);

// The segment pieces that cover the path between two distances.
rt::List<PathPiece> pathPieces(const Path& path, double from, double to);

// An open polyline through the pieces (bulges and widths carried over); nothing when no piece is used.
std::optional<core::PolylineData> polylineFromPieces(const Path& path, const rt::List<PathPiece>& pieces);

// The spline parameter at a distance along a SPLINE's path.
double splineParamAtDistance(const Path& path, double distance);
// The ellipse parameter at a distance along an ELLIPSE's path (clamped to the curve).
double ellipseParamAtDistance(const Path& path, double distance);

// A SPLINE payload that carries exactly the given curve (open, no fit points).
core::SplineData splineDataFromCurve(const SplineCurve& curve);

// The pieces of the curve cut at the distances, in order along it. Distances too near an end or
// another cut are dropped; with none left the entity itself comes back. A closed curve cut once
// becomes one open curve that starts and ends at the cut. Empty for an entity without geometry.
rt::List<Primitive> splitAtDistances(core::EntityKind kind, const core::EntityPayload& payload,
                                     const rt::List<double>& distances);

} // namespace zed::geom
