// JOIN: collinear lines into one line, arcs of one circle into one arc or a circle, arcs of one
// ellipse into one elliptical arc or an ellipse, and everything else (lines, arcs and open
// polylines meeting end to end) into one polyline.
//
//     edit::EditResult r = edit::joinEntities(drawing, source, others);
//     // the caller commits r once (one undo step) and prints edit::joinReport(r, others.size())
//
// Joining into a polyline looks the candidates' end points up in a grid keyed by position, so
// 100,000 segments meeting end to end join in n log n, not by comparing every pair.
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"

namespace zed::edit {

// The source keeps its handle and becomes the joined object; the others joined to it are deleted.
EditResult joinEntities(const core::Drawing& drawing, const Entity& source, const rt::List<Entity>& others);

// Lines, arcs and open polylines whose ends meet within the tolerance, joined into one LWPOLYLINE
// that replaces the source. With bridge set a gap is closed by a straight segment; otherwise the
// joined piece's end moves onto the joint.
EditResult joinToPolyline(const core::Drawing& drawing, const Entity& source, const rt::List<Entity>& candidates,
                          double tolerance, bool bridge);

// The lines JOIN prints for an outcome, given how many objects were handed to it.
rt::List<rt::Str> joinReport(const EditResult& outcome, int64_t given);

} // namespace zed::edit
