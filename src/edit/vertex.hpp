// Polyline vertex editing and smoothing: break at a vertex, insert, move, straighten, segment
// widths, close or open, and the Fit (biarcs through every vertex) and Spline (a uniform cubic
// B-spline over the vertices, eight straight pieces per span) forms that stay polylines.
//
//     auto r = edit::insertVertex(polyline, 0, {0.5, 0.0});   // nothing when the index is out of range
//     if (r) replace(*r);                                     // same handle, new payload
#pragma once

#include "edit/util.hpp"

#include <optional>

namespace zed::edit {

// Opens a closed polyline at vertex i, or cuts an open one in two that share vertex i.
EditResult breakPolylineAtVertex(const Entity& e, int64_t i);
std::optional<Entity> insertVertex(const Entity& e, int64_t i, Point2 p);
std::optional<Entity> moveVertex(const Entity& e, int64_t i, Point2 p);
std::optional<Entity> setSegmentWidths(const Entity& e, int64_t i, double startWidth, double endWidth);
std::optional<Entity> straightenBetween(const Entity& e, int64_t a, int64_t b);
// "C" closes; any other option opens.
std::optional<Entity> closeOrOpenPolyline(const Entity& e, const rt::Str& option);

std::optional<Entity> fitPolyline(const Entity& e);
std::optional<Entity> splinePolyline(const Entity& e);
// Control point k: wrapped round a closed polyline, held at the ends of an open one.
Point2 splineControlPoint(bool closed, int64_t n, const rt::List<Point2>& vertices, int64_t k);
// The point at u in [0, 1] of span a of the uniform cubic B-spline over the control points
// (the control points wrap or are held as `splineControlPoint` says for a closed flag).
Point2 bsplinePoint(const rt::List<Point2>& controls, bool closed, int64_t a, double u);

} // namespace zed::edit
