// Offsets: the curves at a given distance from an entity on the side of a picked point. Lines,
// rays, construction lines, circles and arcs are offset exactly; polylines piece by piece with
// joined corners; ellipses and splines by sampling and refitting. Raw offsets that cross themselves
// are cleaned: split at their crossings, purged of the parts nearer to the source than the
// distance, and chained back into polylines.
//
//     rt::List<core::Entity> copies = geom::offsetEntity(entity, 2.0, pickX, pickY);
//     // each copy keeps the source's properties, with handle 0 and the new geometry
#pragma once

#include "core/entity_types.hpp"
#include "geom/types.hpp"
#include "geom/xform.hpp"

namespace zed::geom {

// One offset segment of a polyline, or a join arc about a source vertex.
struct OffsetPiece {
    bool isArc = false;
    Point2 start;
    Point2 end;
    Point2 centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0; // signed, counter-clockwise positive
    Point2 sourceStart;
    Point2 sourceEnd;
    bool operator==(const OffsetPiece&) const = default;
};

// The offset copies of an entity at distance d on the side of (px, py); empty when d <= 0 or when no
// offset is possible.
rt::List<core::Entity> offsetEntity(const core::Entity& entity, double d, double px, double py);

// A polyline offset towards (px, py): LWPOLYLINE payloads.
rt::List<Primitive> offsetPolyline(const core::PolylineData& polyline, double d, double px, double py);

// A raw offset curve split at its own crossings, kept where it stays at distance d from the source
// (less the slack extra), and chained back into polylines.
rt::List<Primitive> cleanOffset(core::EntityKind kind, const core::EntityPayload& payload, bool closed,
                                const Path& sourcePath, double d, double tol, double extra);

// An ellipse or spline path offset by sampling, cleaning and refitting: SPLINE payloads.
rt::List<Primitive> offsetCurveSampled(const Path& path, double d, double px, double py);

} // namespace zed::geom
