// The curves that break a dimension where it crosses another object: each breaking object reduced
// to curve primitives in world coordinates (curves themselves, the box of a text, the contents of
// block references carried through their placement and array cells with their attribute boxes, the
// lines of dimensions, leaders and multileaders).
//
//     rt::List<geom::Primitive> cutters = annot::breakGeometry(drawing, entity, 0);
#pragma once

#include "core/drawing_types.hpp"
#include "geom/xform.hpp"

#include <optional>

namespace zed::annot {

// The most primitives one call gives: arrays of references nested in arrays multiply, and what lies
// beyond this many curves is left out (cells in row order, curves in block order).
constexpr int64_t kMaxBreakPrimitives = 250'000;

// The entity as curve primitives. Block contents are expanded while depth is below 4, which also
// ends blocks that insert themselves; an array places at most geom::kMaxArrayCells cells. Callers
// start with depth 0.
rt::List<geom::Primitive> breakGeometry(const core::Drawing& drawing, const core::Entity& entity,
                                        int64_t depth);

// A DIMENSION's payload with its annotation scale applied: when the entity is annotative, the
// override "DIMSCALE" is its annotation scale factor. None for other kinds.
std::optional<core::DimensionData> annoScaledDimension(const core::Drawing& drawing,
                                                       const core::Entity& entity);

} // namespace zed::annot
