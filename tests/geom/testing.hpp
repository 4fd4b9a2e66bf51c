// Small builders shared by the geometry tests.
#pragma once

#include "core/entity_types.hpp"
#include "geom/basics.hpp"
#include "geom/types.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

namespace zed::geom {
inline void PrintTo(const Point2& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
} // namespace zed::geom

namespace rt {
template <class T> void PrintTo(const List<T>& list, std::ostream* os) {
    *os << "[";
    for (int64_t i = 0; i < list.size(); ++i) {
        if (i) *os << ", ";
        *os << ::testing::PrintToString(list[i]);
    }
    *os << "]";
}
} // namespace rt

namespace geomtest {

using zed::geom::Point2;

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

template <class T> zed::core::EntityPayload payload(T data) {
    if constexpr (zed::core::kInlinePayload<T>)
        return zed::core::EntityPayload(std::move(data));
    else
        return zed::core::EntityPayload(zed::core::Boxed<T>(std::move(data)));
}

template <class T> const T& as(const zed::core::EntityPayload& p) {
    if constexpr (zed::core::kInlinePayload<T>)
        return std::get<T>(p);
    else
        return std::get<zed::core::Boxed<T>>(p).get();
}

// An entity of the kind with the payload and nothing else set.
inline zed::core::Entity entityOf(zed::core::EntityKind kind, zed::core::EntityPayload p) {
    zed::core::Entity e;
    zed::core::setPayload(e, kind, std::move(p));
    return e;
}

inline zed::core::PolylineData polylineData(rt::List<Point2> vertices, bool closed,
                                            rt::List<double> bulges = {}) {
    zed::core::PolylineData d;
    d.vertices = std::move(vertices);
    d.bulges = std::move(bulges);
    d.closed = closed;
    return d;
}

inline double dist(Point2 a, Point2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline zed::geom::PathSegment line(Point2 a, Point2 b) {
    zed::geom::PathSegment s;
    s.kind = zed::geom::SegmentKind::Line;
    s.start = a;
    s.end = b;
    s.length = dist(a, b);
    return s;
}

inline zed::geom::PathSegment arc(Point2 c, double r, double start, double span) {
    zed::geom::PathSegment s;
    s.kind = zed::geom::SegmentKind::Arc;
    s.center = c;
    s.radius = r;
    s.paramStart = start;
    s.paramSpan = span;
    s.start = {c.x + r * std::cos(start), c.y + r * std::sin(start)};
    s.end = {c.x + r * std::cos(start + span), c.y + r * std::sin(start + span)};
    s.length = std::fabs(span) * r;
    return s;
}

// An elliptical arc segment, measured.
inline zed::geom::PathSegment ellipse(Point2 c, Point2 major, double ratio, double start, double span) {
    zed::geom::PathSegment s;
    s.kind = zed::geom::SegmentKind::Ellipse;
    s.center = c;
    s.majorAxis = major;
    s.ratio = ratio;
    s.paramStart = start;
    s.paramSpan = span;
    s.start = zed::geom::segmentPointAt(s, 0.0);
    s.end = zed::geom::segmentPointAt(s, 1.0);
    return zed::geom::measureSegment(s);
}

} // namespace geomtest
