// BREAK: the part of an entity between two points on it taken away, or the entity split at one
// point. Points off the entity are taken at its nearest point; everything is measured along the
// entity's path.
//
//     edit::EditResult r = edit::breakEntity(drawing, line, 3, 0, 6, 0);   // (0,0)-(3,0) + (6,0)-(10,0)
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"

namespace zed::edit {

EditResult breakEntity(const core::Drawing& drawing, const Entity& entity, double x1, double y1, double x2,
                       double y2);

} // namespace zed::edit
