// Adding, erasing and finding entities, the pick-first selection, and the services the draw
// commands share: a new entity with the current properties, its preview twin, the distance text.
//
//     core::Handle h = cmd::addNewEntity(state, core::LineData{0, 0, 100, 50});   // one undo step
//     cmd::eraseEntities(state, {h});
//     std::optional<core::Entity> e = cmd::findEntity(st, h);                    // none now
#pragma once

#include "cmd/editor_types.hpp"

#include <optional>
#include <utility>

namespace zed::cmd {

// The commands whose new objects are made annotative when their style is.
const rt::Set<rt::Str>& getCAnnoMakers();

// Puts a new entity into the current space: records the undo step, drops copied civil tags and
// associativity, gives it a handle of its own (a handle already in use is replaced by a new one),
// and queues it for the display and the index. Returns its handle.
Handle addEntity(StateAccess state, core::Entity entity);
// The entity of that payload with the current layer, colour, linetype, lineweight and scale.
core::Entity newEntityWithCurrentProperties(const EditorState& st, core::EntityPayload payload);
Handle addNewEntity(StateAccess state, core::EntityPayload payload);
// The same entity for a preview, tagged "preview" = "shape"; never added.
core::Entity makePreviewEntity(const EditorState& st, core::EntityPayload payload);
// A preview entity with the current properties and no tag (LINE and RAY use it).
core::Entity setPreviewEntity(const EditorState& st, core::EntityPayload payload);
// A rubber band LINE on layer "0", linetype "Continuous", tagged "preview" = "band".
core::Entity makeRubberBand(Point2 from, Point2 to);
bool plinegenEnabled(const EditorState& st);
rt::Str formatDistance(const core::Drawing& drawing, double value);
Point2 normalizeVector(double x, double y);
Point2 segmentEndDirection(double x1, double y1, double x2, double y2, double bulge);
bool isFlipped(const EditorState& st);

// Erases the entities of the current space; graphics drawn from civil objects and from the analysis
// and production features are left alone, with one report per command.
void eraseEntities(StateAccess state, const rt::List<Handle>& handles);
bool isProGraphic(const core::Entity& entity);
// The handles of plain drafting entities, and the civil objects the others were drawn from.
std::pair<rt::List<Handle>, rt::List<rt::Str>> splitCivilSelection(const EditorState& st,
                                                                   const rt::List<Handle>& handles);
int64_t countProGraphics(const EditorState& st, const rt::List<Handle>& handles);
void reportCivilLeftAlone(StateAccess state, int64_t count);
void reportProLeftAlone(StateAccess state, int64_t count);
std::optional<core::Entity> findEntity(const EditorState& st, Handle handle);
rt::List<core::Entity> findEntities(const EditorState& st, const rt::List<Handle>& handles);
// Adds the handles (with their groups) to the pick-first selection, or removes them.
void editPickFirst(StateAccess state, const rt::List<Handle>& handles, bool remove);
// The selectable groups (their indexes, ascending) of each entity that belongs to one.
rt::Map<Handle, rt::List<int64_t>> selectableGroupsByMember(const core::Drawing& drawing);
// The handles with the members of the selectable groups they belong to.
rt::List<Handle> expandGroups(const EditorState& st, const rt::List<Handle>& handles);
// (low, high) of the polygon projected on the direction, with a margin of 1e-4.
std::pair<double, double> extentAlongDirection(const rt::List<Point2>& vertices,
                                               const rt::List<double>& bulges, double a, double b);

} // namespace zed::cmd
