// Entities reduced to extent records: their primitive pieces, text outlines, filled regions, snap
// points and bounding box, as the spatial index files them and picking and snapping read them.
//
//     query::BlockPiecesCache cache;
//     query::EntityExtent x = query::entityPiecesFull(drawing, entity, cache);
//     if (!x.unbounded && x.minX <= x.maxX) use(x.minX, x.minY, x.maxX, x.maxY);
#pragma once

#include "core/drawing_types.hpp"
#include "query/types.hpp"

namespace zed::query {

// A fresh record: empty lists, the empty box, layer key "0", shown.
EntityExtent newEntityExtent();

// The finished extent record of one entity of the drawing. Block definitions are decomposed once
// into the cache, which the caller keeps for a whole run of calls.
EntityExtent entityPiecesFull(const core::Drawing& drawing, const core::Entity& entity,
                              BlockPiecesCache& cache);

// Appends the pieces, outlines, regions and snaps of one entity (nested one level per depth).
void addEntityPieces(EntityExtent& out, const core::Drawing& drawing, const core::Entity& entity,
                     BlockPiecesCache& cache, int64_t depth);

// The lower-cased key of a layer or block name, worked out once per cache.
rt::Str nameKey(BlockPiecesCache& cache, const rt::Str& name);

// The DXF name of an entity kind ("LINE", ..., "ACAD_TABLE", ...).
rt::Str entityKindName(core::EntityKind kind);

// Whether an annotative entity is shown at a scale: an empty scale means the drawing's current one;
// showAll -1 follows the drawing's ANNOALLVISIBLE, 1 shows every scale, other values only the scale.
bool isShownAtAnnoScale(const core::Drawing& drawing, const core::Entity& entity, const rt::Str& scale,
                        int64_t showAll);

// The bounding box of one piece; rays and construction lines reach 1e7 along their direction.
Box pieceBox(const EntityPiece& piece);

// ---- emitters -----------------------------------------------------------------------------------

void addSegmentPiece(EntityExtent& out, double x1, double y1, double x2, double y2, bool geometry,
                     double halfWidth);
void addArcPiece(EntityExtent& out, double cx, double cy, double radius, double start, double sweep,
                 double halfWidth);
void addSnapPoint(EntityExtent& out, double x, double y, SnapKind kind, bool toCenterList);
void addPolylinePieces(EntityExtent& out, const rt::List<Point2>& points, bool closed, bool geometry);
void addTextBoxPieces(EntityExtent& out, const rt::List<Point2>& corners);
void addBulgePolylinePieces(EntityExtent& out, const rt::List<Point2>& vertices,
                            const rt::List<double>& bulges, bool closed, double constantWidth,
                            const rt::List<double>& widths, bool withSnaps);
// The point halfway along a polyline, or none for an empty one.
std::optional<Point2> polylineMidpoint(const rt::List<Point2>& points);

// Text boxes estimated from the entity's fields: four corners, lower-left first.
rt::List<Point2> approxTextBox(double x, double y, double height, double rotation, double widthFactor,
                               int64_t h, int64_t v, Point2 align, const rt::Str& text);
rt::List<Point2> approxMtextBox(const core::MTextData& mtext);
// The box of a TEXT, MTEXT or ATTDEF (shown by its tag) as its text is laid out, else estimated;
// empty for other kinds.
rt::List<Point2> textBox(const core::Drawing& drawing, const core::Entity& entity);
// The text box and insertion snap of a TEXT, MTEXT or ATTDEF.
void addTextPieces(EntityExtent& out, const core::Drawing& drawing, const core::Entity& entity);
// The plain text of MTEXT contents: runs joined, breaks as new lines, tabs as tabs, stacks as a/b.
rt::Str textOfEntity(const rt::Str& contents);

// Tables (grid lines, outline, insertion), multilines (their drawn entities, vertex snaps) and
// images (frame or clip boundary).
void addTablePieces(EntityExtent& out, const core::Drawing& drawing, const core::Entity& entity,
                    BlockPiecesCache& cache, int64_t depth);
void addMlinePieces(EntityExtent& out, const core::Drawing& drawing, const core::Entity& entity,
                    BlockPiecesCache& cache, int64_t depth);
void addImagePieces(EntityExtent& out, const core::ImageData& image);
// An image's corners: P, P + width u, P + width u + height v, P + height v.
rt::List<Point2> imageFrameCorners(Point2 insertion, Point2 u, Point2 v, double width, double height);

// The sweep of an elliptical arc from start to end parameter, in (0, 2 pi].
double ellipseSweep(double start, double end);
// Points along an elliptical arc, both ends included unless it is a full turn.
rt::List<Point2> ellipsePoints(double cx, double cy, double mx, double my, double ratio, double start,
                               double end);

} // namespace zed::query
