// The clean-up of a selection: lines of no length and exact repeats are deleted, collinear lines
// and arcs of one circle that overlap (or, asked for, touch) are merged into one.
//
//     edit::EditResult r = edit::overkill(drawing, selected, 1e-6, /*ignore*/ false,
//                                         /*partial*/ true, /*end*/ false);
//     // r.message: "2 duplicate(s) deleted, 1 overlapping object(s) or segment(s) deleted"
//
// Two objects count as repeats only when everything that shows differs by less than the
// tolerance: block references compare their attribute values and array spacings too, and
// polylines their vertex widths, so that objects which merely look alike are never deleted.
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"

namespace zed::edit {

EditResult overkill(const core::Drawing& drawing, const rt::List<Entity>& entities, double tolerance,
                    bool ignore, bool partial, bool end);

// The comparison key of one entity's geometry, or an empty text for kinds that never repeat.
rt::Str overkillGeometryKey(const Entity& e, double tolerance);

} // namespace zed::edit
