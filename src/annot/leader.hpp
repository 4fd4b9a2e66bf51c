// LEADER entities turned into the entities that draw them: the line or spline (with a hook line
// toward its annotation where one is due), then the arrowhead. Every piece lies on layer "0" and
// takes its colour, linetype and lineweight from the dimension variables (ByBlock by default).
//
//     rt::List<core::Entity> parts = annot::leaderGeometry(drawing, leaderEntity);
//     // parts[0] the LINE / LWPOLYLINE / SPLINE path, then the arrowhead entities
#pragma once

#include "annot/arrows.hpp"

#include <optional>

namespace zed::annot {

rt::List<core::Entity> leaderGeometry(const core::Drawing& drawing, const core::Entity& leader);

// The path of a leader: a LINE for two points, a SPLINE through the points (spline and more than two
// points), else an open LWPOLYLINE; the first point moved `trim` toward the second when trim is
// positive and shorter than the first segment. None for fewer than two points.
std::optional<core::Entity> leaderLineEntity(const rt::List<geom::Point2>& points, double trim, bool spline,
                                             const CurrentProperties& props);

} // namespace zed::annot
