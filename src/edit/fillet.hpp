// FILLET between two curves: the connecting arc of a radius (or the sharp corner for radius 0) and
// both curves cut back or extended to meet it. Lines, rays, construction lines, arcs and circles.
//
//     edit::FilletCurve a = edit::lineCurve(0, 0, 10, 0), b = edit::lineCurve(0, 0, 0, 10);
//     edit::FilletResult r = edit::filletCurves(a, {8, 0}, b, {0, 8}, 5);
//     // r.arc: from (5,0) to (0,5) about (5,5); r.first (5,0)-(10,0); r.second (0,5)-(0,10)
#pragma once

#include "edit/util.hpp"

#include <optional>
#include <utility>

namespace zed::edit {

enum class FilletKind : int32_t { Line = 0, Arc = 1, Circle = 2, Ray = 3, XLine = 4 };

struct FilletCurve {
    FilletKind kind = FilletKind::Line;
    Point2 first;
    Point2 second;
    Point2 centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    bool operator==(const FilletCurve&) const = default;
};

struct FilletArc {
    Point2 start;
    Point2 end;
    bool present = false;
    Point2 centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    bool startsAtFirst = true;
    bool operator==(const FilletArc&) const = default;
};

struct FilletResult {
    bool ok = false;
    FilletArc arc;
    FilletCurve first;
    FilletCurve second;
    rt::Str message;
};

FilletCurve lineCurve(double x1, double y1, double x2, double y2);
// The curve of a LINE (not shorter than 1e-12), RAY, XLINE, CIRCLE or ARC entity.
std::optional<FilletCurve> filletCurveOf(const Entity& e);
// The entity payload of a curve (LINE, ARC, CIRCLE, RAY or XLINE).
core::EntityPayload payloadOfCurve(const FilletCurve& c);

FilletResult filletCurves(const FilletCurve& a, Point2 pickA, const FilletCurve& b, Point2 pickB, double radius);
rt::List<FilletCurve> offsetFilletCurve(const FilletCurve& c, double distance);
FilletCurve cutLinearCurve(const FilletCurve& c, Point2 x, Point2 direction);
struct ArcAngles {
    bool startsAtFirst = true;
    double startAngle = 0.0;
    double endAngle = 0.0;
};
ArcAngles filletArcAngles(Point2 centre, Point2 p1, Point2 p2, Point2 t1, Point2 t2);
// Where the two curves meet, lines taken as infinite and arcs as their full circles.
rt::List<Point2> curveIntersections(const FilletCurve& a, const FilletCurve& b);
// The curve cut (or extended) to end at x, keeping the pick's side, and the unit tangent into it.
std::pair<FilletCurve, Point2> cutCurveAt(const FilletCurve& c, Point2 x, Point2 pick);

} // namespace zed::edit
