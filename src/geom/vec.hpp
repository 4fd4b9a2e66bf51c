// Small vector arithmetic on points of the plane, angle reduction and the circle constants.
//
//     geom::Point2 a{3, 0}, b{0, 4};
//     geom::cross(a, b);            // 12: positive when b turns left from a
//     geom::norm(geom::sub(b, a));  // 5
//     geom::unitOrZero({1e-12, 0}); // (0, 0): too short to have a direction
#pragma once

#include "geom/types.hpp"

#include <cmath>
#include <numbers>

namespace zed::geom {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline double cross(Point2 a, Point2 b) {
    return a.x * b.y - a.y * b.x;
}
inline double dot(Point2 a, Point2 b) {
    return a.x * b.x + a.y * b.y;
}
inline Point2 sub(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Point2 add(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Point2 mul(Point2 a, double k) {
    return {a.x * k, a.y * k};
}
inline double norm(double x, double y) {
    return std::hypot(x, y);
}
inline double norm(Point2 a) {
    return std::hypot(a.x, a.y);
}
inline double dist(Point2 a, Point2 b) {
    return norm(sub(a, b));
}

// An angle brought into [0, 2pi); rounding that would leave it at 2pi gives 0. The remainder is
// taken with fmod, which is exact, rather than as a - 2pi floor(a / 2pi), which loses bits for large
// angles; the two agree on every angle within (-2pi, 4pi).
inline double reduceAngle(double a) {
    double r = std::fmod(a, kTwoPi);
    if (r < 0) r += kTwoPi;
    if (r >= kTwoPi || r < 0) r = 0.0;
    return r;
}

// The unit vector; a vector shorter than 1e-9 (or not a number) has no direction and gives (0, 0).
inline Point2 unitOrZero(Point2 v) {
    const double l = norm(v);
    if (!(l >= 1e-9)) return {};
    return {v.x / l, v.y / l};
}

// A measured line segment from a to b.
inline PathSegment lineSegment(Point2 a, Point2 b) {
    PathSegment s;
    s.kind = SegmentKind::Line;
    s.start = a;
    s.end = b;
    s.length = dist(b, a);
    return s;
}

} // namespace zed::geom
