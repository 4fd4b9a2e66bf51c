// EXPLODE of one entity: a polyline into lines and arcs, a block reference into its block's
// entities, a hatch into its pattern lines and boundaries, a solid or wipeout into its outline.
//
//     edit::EditResult r = edit::explodeEntities(drawing, entity, /*attributesAsText*/ false);
//     // r.added: the pieces (handle 0); r.deleted: the entity; r.message "1 object exploded into 4"
//
// A hatch whose pattern would give more lines than the display draws of one hatch (a zero or tiny
// spacing) is refused with a message instead of making millions of lines, and a block reference
// whose block holds a reference to itself is refused instead of expanding without end.
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"

namespace zed::edit {

EditResult explodeEntities(const core::Drawing& drawing, const Entity& entity, bool attributesAsText);

// The polygon of a bulged loop: straight segments kept, each arc replaced by 2 to 512 chords.
rt::List<Point2> flattenLoop(const rt::List<Point2>& vertices, const rt::List<double>& bulges, double tolerance);

} // namespace zed::edit
