// The curves along which a drawn annotation can break a dimension: of the entities that draw it,
// the lines, polylines, arcs and splines, in order.
//
//     rt::List<geom::Primitive> curves = annot::breakCurvePieces(annot::mleaderGeometry(drawing, ml));
#pragma once

#include "core/drawing_types.hpp"
#include "geom/xform.hpp"

namespace zed::annot {

rt::List<geom::Primitive> breakCurvePieces(const rt::List<core::Entity>& entities);

} // namespace zed::annot
