// The curves that break a dimension where it crosses another object: each breaking object reduced
// to curve primitives in world coordinates (curves themselves, the contents of block references
// carried through their placement and array cells).
//
//     rt::List<geom::Primitive> cutters = annot::breakGeometry(drawing, entity, 0);
#pragma once

#include "core/drawing_types.hpp"
#include "geom/xform.hpp"

namespace zed::annot {

// The entity as curve primitives. Block contents are expanded while depth is below 4, which also
// ends blocks that insert themselves. Callers start with depth 0.
rt::List<geom::Primitive> breakGeometry(const core::Drawing& drawing, const core::Entity& entity,
                                        int64_t depth);

} // namespace zed::annot
