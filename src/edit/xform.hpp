// Entities under a 2D affine map: points map, circles stay circles under a similarity and become
// ellipses otherwise, arcs keep running counter-clockwise (a mirror swaps their ends), polyline
// bulges flip sign under a mirror, and a block reference stays a reference while its axes stay
// perpendicular, otherwise it is replaced by its block's entities.
//
//     edit::Matrix m = edit::placement(10, 0, 2, 2, 0);          // scale by 2, move 10 right
//     rt::List<core::Entity> out = edit::transformEntities(drawing, circle, m);
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"

namespace zed::edit {

// The images of one entity (usually one; a reference that cannot stay one gives its parts).
// Every result keeps the entity's handle and properties except the parts of an exploded reference,
// which carry handle 0. `blockStack` names the blocks being expanded, so that a block that holds a
// reference to itself stops instead of expanding without end.
rt::List<Entity> transformEntities(const core::Drawing& drawing, const Entity& entity, const Matrix& m,
                                   const rt::List<rt::Str>& blockStack = {});

// The image of an elliptical arc: a POINT when it collapses, a CIRCLE or ARC when it stays round,
// otherwise an ELLIPSE.
core::EntityPayload transformArc(double cx, double cy, double mx, double my, double ratio, double start,
                                 double end, const Matrix& m);

// A matrix that keeps shapes (equal scale in every direction, possibly mirrored).
bool isSimilarity(const Matrix& m);

} // namespace zed::edit
