// Annotation entities (dimensions, leaders, multileaders, tables, multilines, feature control
// frames) taken apart into the plain entities that draw them, each able to stand on its own: no
// handle yet, and what a part took from its parent (layer "0", ByBlock colour, linetype and
// lineweight, visibility) filled in from the parent and, through it, from the parent's layer.
//
//     rt::List<core::Entity> parts = edit::annotationParts(drawing, dimension);
//     for (core::Entity p : parts) add(p);     // the drawing gives each a handle
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"

namespace zed::edit {

// The parts of one annotation entity, in the order its builder draws them; empty for other kinds.
rt::List<Entity> annotationParts(const core::Drawing& drawing, const Entity& entity);
// The entities that draw a DIMENSION (at its annotation scale when annotative); empty otherwise.
rt::List<Entity> dimensionParts(const core::Drawing& drawing, const Entity& entity);
// One part made to stand on its own under its parent (the property rules above).
Entity standAlonePart(const core::Drawing& drawing, const Entity& parent, Entity part);

} // namespace zed::edit
