// Trimming: one curve cut back between the cutting edges nearest a pick point, the replacement of
// an entity by the pieces it became, and the fence trim that trims every curve a fence crosses.
//
//     auto [ok, pieces] = edit::trimAtPoint(EntityKind::LINE, line.payload, edges, 5, 0, false);
//     edit::EditResult r = edit::replaceByPieces(line, pieces);   // first piece keeps the handle
//
// The fence trim computes the whole outcome and changes nothing: its caller commits the result once,
// as a single undo step, so that one fence is undone by one undo.
#pragma once

#include "core/drawing_types.hpp"
#include "edit/util.hpp"
#include "geom/xform.hpp"

#include <optional>
#include <utility>

namespace zed::edit {

// A curve without the common entity properties: a kind and its payload.
using CurvePiece = geom::Primitive;

struct TrimOutcome {
    bool ok = false;
    rt::List<CurvePiece> pieces;
};

// The sorted values without any that lie within tol of the last value kept.
rt::List<double> distinctSorted(rt::List<double> values, double tol);
// 10 × max(1e-9 × max(path length, coordinate scale), 1e-6).
double trimTolerance(EntityKind kind, const core::EntityPayload& payload);
// Ascending, distinct lengths along the curve where it meets the edges.
rt::List<double> cutLengths(EntityKind kind, const core::EntityPayload& payload, const rt::List<CurvePiece>& edges,
                            bool extendEdges);
TrimOutcome trimInfiniteLine(bool isRay, double bx, double by, double dx, double dy, rt::List<double> cuts,
                             double pick);
TrimOutcome trimAtPoint(EntityKind kind, const core::EntityPayload& payload, const rt::List<CurvePiece>& edges,
                        double px, double py, bool extendEdges);
EditResult replaceByPieces(const Entity& entity, const rt::List<CurvePiece>& pieces);

// EXTEND: the end nearer the pick grows along the curve's own line, circle or ellipse (or through a
// polyline's end segment) to the nearest boundary edge beyond it.
EditResult extendAtPoint(const core::Drawing& drawing, const Entity& entity, const rt::List<CurvePiece>& edges,
                         double px, double py, bool extendEdges);
// Where the curve taken whole (a line infinite, an arc its circle) meets the edges.
rt::List<Point2> extensionHits(EntityKind kind, const core::EntityPayload& payload, const rt::List<CurvePiece>& edges,
                               bool extendEdges);
// The nearest hit beyond the chosen end of the segment A–B along its line.
std::optional<Point2> lineExtensionPoint(Point2 a, Point2 b, bool towardsEnd, const rt::List<Point2>& points);
// The smallest turn δ past the chosen end that reaches one of the angles without passing the other end.
std::optional<double> arcExtensionAngle(double start, double end, bool towardsEnd, const rt::List<double>& angles);

// The cutting-edge pieces of an edge entity: a curve gives itself, a block reference the pieces of
// its block's entities placed (nested references followed to a depth of 16), a hatch or wipeout its
// boundary loops, a solid its outline; other kinds give nothing.
rt::List<CurvePiece> trimEntityAt(const core::Drawing& drawing, const Entity& entity, int64_t depth = 0);

// The points where a curve crosses the fence, segment by segment.
rt::List<Point2> fencePoints(EntityKind kind, const core::EntityPayload& payload, const rt::List<Point2>& fence);

// TRIM along a fence: every curve among `objects` is trimmed at each fence crossing by the edges
// made of `edgeEntities`. ok false with "No objects trimmed." when nothing changed.
EditResult fenceTrim(const core::Drawing& drawing, const rt::List<Entity>& objects,
                     const rt::List<Entity>& edgeEntities, const rt::List<Point2>& fence, bool extendEdges);

// EXTEND along a fence: every object the fence crosses is extended at its first crossing.
// ok false with "No objects extended." when nothing changed.
EditResult fenceExtend(const core::Drawing& drawing, const rt::List<Entity>& objects,
                       const rt::List<Entity>& edgeEntities, const rt::List<Point2>& fence, bool extendEdges);

} // namespace zed::edit
