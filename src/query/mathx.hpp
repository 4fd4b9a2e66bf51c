// Geometry of single entity pieces and of vertex lists, shared by picking and snapping: the nearest
// point of a piece, ellipse sampling, a piece as points, and even-odd inside tests.
//
//     Point2 n = query::nearestOnPiece(piece, Point2{5, 3});
//     bool in = query::pointInLoops(x, y, extent.regions[0]);
#pragma once

#include "query/types.hpp"

namespace zed::query {

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// Coordinates beyond this size are damaged geometry: such pieces never pick and never snap.
inline constexpr double kHugeCoordinate = 1e15;

// An angle brought to [0, 2 pi).
double norm2pi(double a);
// Whether an angle lies on an arc from start over sweep, with an angular tolerance; a sweep of at
// least 2 pi - 1e-12 holds every angle.
bool onArcAngle(double angle, double start, double sweep, double tol = 1e-9);
// Whether a piece's parameters are all numbers of a sane size; other pieces are skipped.
bool pieceValid(const EntityPiece& piece);
// Whether every piece of an extent is valid and its box holds no damaged number.
bool extentSound(const EntityExtent& extent);

// The point of the piece nearest to q.
Point2 nearestOnPiece(const EntityPiece& piece, Point2 q);
// The distance from q to the piece, less its half width, never below 0.
double distanceToPiece(const EntityPiece& piece, Point2 q);
// A point of an elliptical arc piece at parameter t.
Point2 ellipsePoint(const EntityPiece& e, double t);
// start + i sweep / n for i = 0..n-1 on a full turn, i = 0..n otherwise (n at least 1).
rt::List<double> ellipseParams(double start, double sweep, int64_t n);
// An elliptical arc as 96 line pieces (a full ellipse closes back to its first point).
rt::List<EntityPiece> ellipseToLines(const EntityPiece& e);
// A piece as points: ends of segments, arcs in steps of at most pi/16, ellipses at 33 (or 32) points.
rt::List<Point2> pieceToPoints(const EntityPiece& piece);

double polylineLength(const rt::List<Point2>& points, bool closed);
// Signed: positive for counter-clockwise order.
double polygonArea(const rt::List<Point2>& points);
Point2 polygonCentroid(const rt::List<Point2>& points);
// Even-odd rule; two vertices or fewer never hold a point.
bool pointInPolygon(double x, double y, const rt::List<Point2>& points);
// The exclusive or over all loops: a point in a hole is outside.
bool pointInLoops(double x, double y, const rt::List<rt::List<Point2>>& loops);
// A closed polyline with bulges as points, arcs divided in steps of at most maxStep radians.
rt::List<Point2> flattenBulgeLoop(const rt::List<Point2>& points, const rt::List<double>& bulges,
                                  double maxStep);

} // namespace zed::query
