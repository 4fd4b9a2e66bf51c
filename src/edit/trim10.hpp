// BREAK: the part of an entity between two points on it taken away, or the entity split at one
// point. Points off the entity are taken at its nearest point; everything is measured along the
// entity's path.
//
//     edit::EditResult r = edit::breakEntity(drawing, line, 3, 0, 6, 0);   // (0,0)-(3,0) + (6,0)-(10,0)
#pragma once

#include "core/drawing_types.hpp"
#include "edit/trim.hpp"
#include "edit/util.hpp"

namespace zed::edit {

// LENGTHEN to a new end point: the end nearer the pick moves so that the object passes through, or
// points at, the new point, keeping its own line, circle or ellipse.
EditResult lengthenToPoint(const core::Drawing& drawing, const Entity& entity, double pickX, double pickY,
                           double newX, double newY);

// Whether the pick chooses the end of a LINE, LWPOLYLINE, ARC or ELLIPSE rather than its start.
bool nearerToEnd(const Entity& entity, double x, double y);

// The bulge of the arc about the centre from one point to the other, negative when clockwise.
double bulgeFromCentre(Point2 centre, Point2 from, Point2 to, bool counterClockwise);

EditResult breakEntity(const core::Drawing& drawing, const Entity& entity, double x1, double y1, double x2,
                       double y2);

// TRIM by crossing window or polygon: every span (between neighbouring cuts) of every object that
// the window (window mode) or polygon touches goes. ok false with "No objects trimmed." when none.
EditResult trimByArea(const core::Drawing& drawing, const rt::List<Entity>& objects, const rt::List<CurvePiece>& edges,
                      bool windowMode, double xmin, double ymin, double xmax, double ymax,
                      const rt::List<Point2>& polygon, bool extendEdges);
bool polylineTouchesPolygon(const rt::List<Point2>& polyline, const rt::List<Point2>& polygon);
// Even-odd rule; fewer than three vertices have no inside.
bool pointInPolygon(double x, double y, const rt::List<Point2>& polygon);

} // namespace zed::edit
