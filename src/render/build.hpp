// Display building: a drawing's entities turned into display items, and the lookups made on a
// finished display list. Builders never return item lists: they append, in painting order, to the
// caller's list, and read and update the build's RenderContext, so nested builds (block contents,
// generated entities) write into one list in order.
//
//     render::DisplayList list = render::buildDisplayList(drawing, render::DisplayOptions{});
//     rt::List<render::DisplayItem> items = render::itemsOfHandle(list, lineHandle);
//     // items[0] is a Stroke with the line's two points in the layer's colour
#pragma once

#include "render/display_types.hpp"

#include <array>
#include <optional>

namespace zed::render {

// ---- display list lookups ------------------------------------------------------------------------

DisplayList newDisplayList();
rt::List<DisplayItem> itemsOfHandle(const DisplayList& list, int64_t handle);
// min x, min y, max x, max y; the empty box (+1e300, +1e300, -1e300, -1e300) for an unknown handle.
std::array<double, 4> entityBounds(const DisplayList& list, int64_t handle);
int64_t itemCount(const DisplayList& list);
// The box of an item's points, or the one-point box (x, y) when it has fewer than one pair.
std::array<double, 4> itemBox(const DisplayItem& item);

// ---- context and properties ----------------------------------------------------------------------

RenderContext buildRenderContext(const core::Drawing& drawing, const DisplayOptions& options);
// The same with a tolerance and ray length already worked out (by an earlier full build), without
// scanning the drawing's entities.
RenderContext buildRenderContext(const core::Drawing& drawing, const DisplayOptions& options,
                                 double tolerance, double rayLength);
std::optional<LayerDisplay> layerDisplay(const RenderContext& ctx, const rt::Str& layer);
ResolvedProps resolveProps(const RenderContext& ctx, const core::Entity& entity,
                           const InheritedProps& inherited, bool ignoreLayerState);
// The same for the display fields of an attribute or any record that carries them.
ResolvedProps resolvePropsOf(const RenderContext& ctx, const rt::Str& layer, const core::Color& color,
                             const rt::Str& linetype, int64_t lineweight, double linetypeScale,
                             int64_t transparency, bool visible, const InheritedProps& inherited,
                             bool ignoreLayerState);
DisplayItem propsItem(int32_t kind, int64_t color, int64_t lineweight, double opacity);
// What a container hands to its generated entities.
InheritedProps inheritFrom(const ResolvedProps& props, double ownLinetypeScale);

// ---- curve flattening ----------------------------------------------------------------------------

double chordTolerance(const RenderContext& ctx, double radius);
int64_t arcSegmentCount(double r, double sweep, double t);
rt::List<double> circlePoints(double cx, double cy, double r, int64_t n);
void arcPoints(rt::List<double>& out, double cx, double cy, double r, double start, double sweep, int64_t n);
struct BulgeArc {
    double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
};
BulgeArc bulgeArc(double x0, double y0, double x1, double y1, double bulge);
void bulgeSegmentPoints(const RenderContext& ctx, rt::List<double>& out, double x0, double y0, double x1,
                        double y1, double bulge, bool first);
rt::List<double> polylinePoints(const RenderContext& ctx, const rt::List<geom::Point2>& vertices,
                                const rt::List<double>& bulges, bool closed);
// The points of an ellipse or elliptical arc, and whether it is a full turn (stroked closed).
rt::List<double> ellipsePoints(const RenderContext& ctx, const core::Entity& entity,
                               const core::EllipseData& e, bool& full);
rt::List<double> splinePoints(const RenderContext& ctx, const core::Entity& entity,
                              const core::SplineData& s);

// ---- strokes, polylines and solids ---------------------------------------------------------------

double pathLength(const rt::List<double>& points, bool closed);
void strokePath(const RenderContext& ctx, rt::List<DisplayItem>& out, const rt::List<double>& points,
                bool closed, const ResolvedProps& props);
void mergePieces(rt::List<DisplayItem>& out, const rt::List<rt::List<double>>& pieces, int64_t color,
                 int64_t lineweight, double opacity);
DisplayItem lineItem(double x1, double y1, double x2, double y2, int64_t color, int64_t lineweight,
                     double opacity);
std::pair<double, double> segmentWidths(int64_t i, double constantWidth, const rt::List<double>& widths);
struct MitredOutline {
    rt::List<double> points;
    rt::List<int64_t> breaks;
};
std::optional<MitredOutline> mitredOutline(const rt::List<double>& points, bool closed, double width);
void lwpolylineItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::PolylineData& pl,
                     const ResolvedProps& props, bool linetypeGeneration);
void widePolylineItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::PolylineData& pl,
                       const ResolvedProps& props);
// A wide polyline with a linetype, fill mode on: filled dashes, each of its own interpolated width;
// the pattern restarts at every vertex unless linetypeGeneration runs it along the whole polyline.
void dashedWidePolylineItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const core::PolylineData& pl,
                             const ResolvedProps& props, bool linetypeGeneration);
void solidItems(const RenderContext& ctx, rt::List<DisplayItem>& out, const rt::List<geom::Point2>& corners,
                const ResolvedProps& props);

// ---- entities and blocks -------------------------------------------------------------------------

// Appends the display items of one entity. Top-level callers pass InheritedProps{}.
void entityItems(RenderContext& ctx, const core::Entity& entity, const InheritedProps& inherited,
                 bool ignoreLayerState, rt::List<DisplayItem>& out);

DisplayItem transformItem(const DisplayItem& item, const ItemMatrix& m);
// Cuts an item by a clip polygon (kept inside, or outside when inverted); appends what survives.
void clipItem(const DisplayItem& item, const rt::List<geom::Point2>& polygon, bool inverted,
              rt::List<DisplayItem>& out, bool clipRangeMode);
// The items of a block's entities relative to its base point; none when the block does not exist.
std::optional<rt::List<DisplayItem>> blockItems(RenderContext& ctx, const rt::Str& name,
                                                const InheritedProps& inherited);
void insertItems(RenderContext& ctx, rt::List<DisplayItem>& out, const core::Entity& entity,
                 const core::InsertData& ins, const ResolvedProps& props, bool contentVisible,
                 bool ignoreLayerState);

// ---- the drawing display list --------------------------------------------------------------------

// The display record of one top-level entity: its items, their boxes and its clip ranges.
EntityDisplay entityDisplay(RenderContext& ctx, const core::Entity& entity);
// The whole display list of the drawing's current space.
DisplayList buildDisplayList(const core::Drawing& drawing, const DisplayOptions& options);

} // namespace zed::render

namespace zed::render {

// ---- culling grid and incremental update ---------------------------------------------------------

rt::List<int64_t> drawRanks(int64_t entryCount, const rt::List<int64_t>& drawOrder);
// Fills the grid fields, drawRank and gridEntryCount of the list from its entities and draw order.
void buildCullGrid(DisplayList& list, double minX, double minY, double maxX, double maxY);
void gridInsert(DisplayList& list, const EntityDisplay& entry, int64_t index);
void gridRemove(DisplayList& list, int64_t index, double minX, double minY, double maxX, double maxY,
                bool unbounded);
int64_t gridCellOf(const DisplayList& list, double minX, double minY, double maxX, double maxY,
                   bool unbounded);

// A number in its shortest round-trip decimal form ("1", "0.25"), as cache and build keys write it.
rt::Str numberKey(double v);

// The header settings and annotation choice that change how every entity looks.
rt::Str displayKey(const core::Drawing& drawing, const DisplayOptions& options);
// The list brought up to date after the entities with these handles were added or changed
// (deleted entities need not be named); a change of tables or of the build key rebuilds it whole.
// A moved entity (draw order) must be named too. Entities whose display reads a changed or deleted
// entity (see DisplayList::dependents) are built again with it.
DisplayList updateDisplayList(const DisplayList& list, const core::Drawing& drawing,
                              const rt::Set<int64_t>& changed);
// Files the entities this one's display reads under their handles in list.dependents.
void noteDependencies(DisplayList& list, const core::Entity& entity);

} // namespace zed::render
