// The clip polygon of a raster image in drawing coordinates, from its boundary in pixel
// coordinates (y down from the top row, pixel centres on whole numbers).
//
//     rt::List<geom::Point2> poly = annot::imageClipPolygon(image);   // empty: not clipped
#pragma once

#include "core/entity_types.hpp"

namespace zed::annot {

rt::List<geom::Point2> imageClipPolygon(const core::ImageData& image);
// The same polygon under the name the display and pick code use for it.
inline rt::List<geom::Point2> imageFrame(const core::ImageData& image) { return imageClipPolygon(image); }

} // namespace zed::annot
