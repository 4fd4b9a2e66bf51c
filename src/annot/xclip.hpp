// Clip boundaries of block references and the clipping of polylines against a clip polygon,
// keeping what lies inside (or outside, for an inverted clip).
//
//     rt::List<geom::Point2> poly = annot::xclipBoundary(insert);     // block coordinates
//     auto runs = annot::clipPolyline({{-5, 1}, {15, 1}}, false, square, false);  // the part inside
#pragma once

#include "core/entity_types.hpp"

namespace zed::annot {

rt::List<geom::Point2> xclipBoundary(const core::InsertData& insert);
rt::List<rt::List<geom::Point2>> clipPolyline(const rt::List<geom::Point2>& points, bool closed,
                                              const rt::List<geom::Point2>& polygon, bool inverted);

} // namespace zed::annot
