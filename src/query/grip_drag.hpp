// Grip drag: one cursor position during a grip edit turned into the entities as they would be. In
// the Stretch mode every hot grip of every gripped entity follows the cursor; in the Move, Rotate,
// Scale and Mirror modes the whole selection is transformed about the base point. Nothing changes in
// the drawing: the command engine previews the result and commits it on the picked point.
//
//     query::GripEditState g;
//     g.basePoints = {Point2{2, 0}};                // the clicked grip
//     g.values.set("hot:300"_s, "1"_s);             // grip 1 of the line with handle 300
//     g.gripped = {300};
//     rt::List<core::Entity> preview = query::applyGripDrag(drawing, g, Point2{5, 1});
#pragma once

#include "core/drawing_types.hpp"
#include "geom/types.hpp"
#include "query/types.hpp"

namespace zed::query {

// The grip command's part of the command engine's editor state.
// Stand-in: the command engine's editor state is not built yet; these are the fields of it that a
// grip drag reads, and the engine hands them over when it lands.
struct GripEditState {
    rt::List<Point2> basePoints;      // the first is the position of the clicked grip
    rt::Map<rt::Str, rt::Str> values; // "mode" ("ST", "MO", "RO", "SC", "MI"), "hot:<handle>"
    rt::Map<rt::Str, double> numbers; // "ref": reference angle or length of Rotate and Scale
    rt::List<core::Handle> selection; // transformed by the non-Stretch modes
    rt::List<core::Handle> gripped;   // stretched in the Stretch mode
    double viewHeight = 1.0;          // drawing units
    bool operator==(const GripEditState&) const = default;
};

// The hot grip indexes of an entity, parsed from its "hot:" value (unparsable pieces dropped).
rt::List<int64_t> hotGrips(const GripEditState& state, core::Handle handle);
// The map of the grip command's mode for the point p ("MO" when no mode is set).
geom::AffineTransform gripModeTransform(const GripEditState& state, Point2 p);
// False when the drawing keeps mirrored text unmirrored.
bool mirrorsText(const core::Drawing& drawing);
// The entities under the map, in input order.
rt::List<core::Entity> transformEntities(const core::Drawing& drawing, const rt::List<core::Entity>& entities,
                                         const geom::AffineTransform& t, bool mirrorText);
// The entities as they would be with the cursor at p; empty without a base point or for a point that
// is not a number.
rt::List<core::Entity> applyGripDrag(const core::Drawing& drawing, const GripEditState& state, Point2 p);

} // namespace zed::query
