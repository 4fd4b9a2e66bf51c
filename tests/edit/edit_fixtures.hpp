// Small builders of entities for the editing tests.
#pragma once

#include "core/drawing.hpp"
#include "core/entity_types.hpp"
#include "edit/util.hpp"

#include <numbers>

namespace zed::edit::test {

inline constexpr double kPi = std::numbers::pi;

inline core::Entity entity(core::Handle h, auto payload, const char* layer = "0") {
    core::Entity e;
    e.handle = h;
    e.layer = rt::Str(layer);
    core::setPayload(e, payload);
    return e;
}

inline core::Entity line(core::Handle h, double x1, double y1, double x2, double y2, const char* layer = "0") {
    return entity(h, core::LineData{x1, y1, x2, y2}, layer);
}

inline core::Entity arc(core::Handle h, double cx, double cy, double r, double a0, double a1) {
    return entity(h, core::ArcData{cx, cy, r, a0, a1});
}

inline core::Entity polyline(core::Handle h, rt::List<geom::Point2> vs, rt::List<double> bulges, bool closed) {
    core::PolylineData p;
    p.vertices = vs;
    p.bulges = bulges;
    p.closed = closed;
    return entity(h, p);
}

inline double deg(double d) {
    return d * kPi / 180.0;
}

} // namespace zed::edit::test
