// Affine maps of curve primitives: the map of one array cell of a block reference, and the exact
// image of each curve kind under a map (a circle under unequal scales becomes an ellipse, an arc
// under a mirror runs the other way, bulges that cannot stay circular are flattened).
//
//     geom::AffineTransform t = geom::insertCellTransform(insert, block.baseX, block.baseY, 0, 0);
//     geom::Primitive p = geom::transformPrimitive(e.kind, e.payload, t);
#pragma once

#include "core/entity_types.hpp"
#include "geom/types.hpp"

namespace zed::geom {

// An entity kind with its payload, without the entity's common properties.
struct Primitive {
    core::EntityKind kind = core::EntityKind::LINE;
    core::EntityPayload payload;
    bool operator==(const Primitive&) const = default;
};

// The most cells of one block reference's array that are placed, row by row (row 0 first, columns
// inside a row); cells beyond are neither drawn nor considered. A file can ask for 32767 x 32767.
constexpr int64_t kMaxArrayCells = 65'536;

// The map that puts the block's base point at the insertion point of cell (row, column), scaled
// and rotated as the reference says.
AffineTransform insertCellTransform(const core::InsertData& insert, double baseX, double baseY, int64_t row,
                                    int64_t column);

// The image of an elliptical arc (running counter-clockwise from startParam to endParam), as an
// ELLIPSE payload with its major axis along the image's principal axis.
core::EllipseData transformEllipse(double centerX, double centerY, double majorX, double majorY, double ratio,
                                   double startParam, double endParam, const AffineTransform& t);

// The image of a curve primitive. Only a CIRCLE or ARC under a map that is not a similarity changes
// its kind (to ELLIPSE); kinds that are not curve primitives come back unchanged.
Primitive transformPrimitive(core::EntityKind kind, const core::EntityPayload& payload,
                             const AffineTransform& t);

// One closed LWPOLYLINE through the corners; nothing for 2 corners or fewer.
rt::List<Primitive> closedOutline(const rt::List<Point2>& corners);

} // namespace zed::geom
