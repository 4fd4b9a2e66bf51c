// Where two entity pieces cross or touch. Extended, segments and rays count as whole lines, arcs as
// full circles and elliptical arcs as full ellipses (apparent intersections of the object snap).
//
//     rt::List<Point2> hits = query::intersectPieces(a, b, false);
#pragma once

#include "query/types.hpp"

namespace zed::query {

// The parametric form of a line-like piece or a circular arc.
struct PieceForm {
    bool isLine = true;
    double ox = 0.0;
    double oy = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    double tMin = 0.0;
    double tMax = 0.0;
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0;
    bool operator==(const PieceForm&) const = default;
};

PieceForm pieceParamForm(const EntityPiece& piece, bool extended);
// Whether a point (at parameter t on a line form) lies on the piece, with a small tolerance.
bool onPieceRange(const PieceForm& form, Point2 point, double t);
rt::List<Point2> lineCircleRoots(const PieceForm& line, const PieceForm& arc);
rt::List<Point2> intersectPieces(const EntityPiece& a, const EntityPiece& b, bool extended);

} // namespace zed::query
