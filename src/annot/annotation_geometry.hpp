// The entities that draw dimensions, leaders, multileaders and feature control frames, gathered for
// the code that takes them apart (dimension breaks, picking), and the filter that keeps only their
// curves.
//
//     annot::DimGeometry g = annot::dimensionGeometry(drawing, dim, false, 0);
//     rt::List<geom::Primitive> curves = annot::keepCurveShapes(g.entities);
#pragma once

#include "annot/dim7.hpp"
#include "annot/leader.hpp"
#include "annot/mleader7.hpp"
#include "annot/tolerance.hpp"
#include "geom/xform.hpp"

namespace zed::annot {

// The LINE, LWPOLYLINE, ARC and SPLINE entities, in order, as kind and payload; others dropped.
rt::List<geom::Primitive> keepCurveShapes(const rt::List<core::Entity>& entities);

} // namespace zed::annot
