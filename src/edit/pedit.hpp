// Polyline segments: the one nearest a pick, one segment as a fillet curve, the bulge of a cut arc,
// and the fillet or chamfer between two segments of one polyline.
//
//     edit::EditResult r = edit::filletPolylineSegments(pl, verts, bulges, false, {5, 0}, {10, 5},
//                                                       2.0, true, false, 0, 0, 0, 0, false);
#pragma once

#include "edit/fillet.hpp"
#include "edit/util.hpp"

#include <optional>

namespace zed::edit {

// The index of the segment nearest the point (the lower index on a tie).
int64_t nearestSegment(const rt::List<Point2>& vertices, const rt::List<double>& bulges, bool closed, Point2 p);
// Segment i as a line or arc; nothing for a segment shorter than 1e-12.
std::optional<FilletCurve> segmentCurve(const rt::List<Point2>& vertices, const rt::List<double>& bulges, int64_t i);
double cutArcBulge(const FilletCurve& curve, double oldBulge);
double filletArcBulge(const FilletArc& arc);

// Two lines chamfered: by two distances from their corner, or (angle method) by a length along
// the first and an angle from it.
FilletResult chamferLines(const FilletCurve& a, Point2 pickA, const FilletCurve& b, Point2 pickB, double distance1,
                          double distance2, double length, double angle, bool angleMethod);

EditResult filletPolylineSegments(const Entity& polyline, const rt::List<Point2>& vertices,
                                  const rt::List<double>& bulges, bool closed, Point2 pick1, Point2 pick2,
                                  double radius, bool trim, bool chamfer, double distance1, double distance2,
                                  double length, double angle, bool angleMethod);

} // namespace zed::edit
