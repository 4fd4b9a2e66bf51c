// Services of the text and annotation-scale commands that the geometry of other objects needs: the
// laid-out box of a text, and the annotation scale that applies to an annotative object.
//
//     rt::List<geom::Point2> corners = cmd::textBoxCorners(drawing, textEntity);   // 4 corners
//     double f = cmd::getAnnoScaleFactor(drawing, dimension);                      // 50 at "1:50"
#pragma once

#include "core/drawing_types.hpp"

namespace zed::cmd {

// For a TEXT, MTEXT or ATTDEF: the four corners, in order around it, of the rotated box that
// encloses the laid-out text; empty for any other kind.
rt::List<core::Point2> textBoxCorners(const core::Drawing& drawing, const core::Entity& entity);

// 1 for an object that is not annotative; otherwise the ratio of the annotation scale that applies
// to it: the drawing's current scale when the object's list is empty or holds it, else the first of
// its list. A scale the drawing does not list counts as 1:1.
double getAnnoScaleFactor(const core::Drawing& drawing, const core::Entity& entity);

} // namespace zed::cmd
