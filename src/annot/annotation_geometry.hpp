// The lines that draw dimensions, leaders and multileaders, as entities, for the code that cuts other
// objects against them (dimension breaks), and the filter that keeps only their curves.
//
//     rt::List<core::Entity> parts = annot::dimensionGeometry(drawing, dim, false, 0);
//     rt::List<geom::Primitive> curves = annot::keepCurveShapes(parts);
//
// Stand-in: the dimension and leader subsystems draw these objects whole (arrowheads, text, every
// dimension kind). Until they are in place this draws their lines only: linear and aligned
// dimensions (dimension line and extension lines with their offset and extension), and the paths of
// leaders and multileaders. Other dimension kinds give no entities.
#pragma once

#include "core/drawing_types.hpp"
#include "geom/xform.hpp"

namespace zed::annot {

// The LINE, LWPOLYLINE, ARC and SPLINE entities, in order, as kind and payload; others dropped.
rt::List<geom::Primitive> keepCurveShapes(const rt::List<core::Entity>& entities);

// The entities that draw the dimension; its own overrides (DIMSCALE among them) come before its
// style's variables. `withBreaks` and `handle` are kept for the whole builder; the lines drawn here
// are never broken.
rt::List<core::Entity> dimensionGeometry(const core::Drawing& drawing, const core::DimensionData& dim,
                                         bool withBreaks, int64_t handle);

// The entities that draw a LEADER or a MULTILEADER; empty for other kinds.
rt::List<core::Entity> leaderGeometry(const core::Drawing& drawing, const core::Entity& leader);
rt::List<core::Entity> mleaderGeometry(const core::Drawing& drawing, const core::Entity& mleader);

} // namespace zed::annot
