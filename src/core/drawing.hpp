// The drawing value and the operations on its current entity list: new entities take the next
// handle, entities are replaced and deleted by handle, the current space is switched between model
// space and a layout by swapping lists, and every change moves the drawing's change counters.
//
//     core::Drawing d = core::newDrawing(true);     // metric, with its standard tables
//     core::Entity line;                            // a LINE on layer "0"
//     core::setPayload(line, core::LineData{0, 0, 10, 0});
//     core::Handle h = core::addEntity(d, line);    // 266, the next handle of a new metric drawing
//     core::Drawing before = d;                     // an undo snapshot shares every list
//     core::deleteEntities(d, {h});                 // `before` still holds the line
#pragma once

#include "core/drawing_types.hpp"

#include <optional>

namespace zed::core {

// ---- entities -----------------------------------------------------------------------------------

// Resets the defaulted part of an entity (handle 0, plane, extended data, annotation scales, array
// link and associations); the display properties and the kind are left as they are.
void entityDefaults(Entity& entity);
// The same without touching the handle.
void entityDefaultsKeepHandle(Entity& entity);

// ---- the drawing --------------------------------------------------------------------------------

DrawingHeader headerDefaults();
Drawing emptyDrawing();

// A new metric (millimetre, ISO) or imperial (inch) drawing with its standard tables and layouts.
Drawing newDrawing(bool metric);

// Hands out the next handle and moves the counter ("integer overflow" at the largest value).
Handle takeHandle(Drawing& drawing);

// Gives the entity a handle when it has none, appends it to the current space and returns its handle.
Handle addEntity(Drawing& drawing, Entity entity);
// Replaces the first entity with the same handle; false (and nothing changes) when there is none.
bool replaceEntity(Drawing& drawing, Entity entity);
// Removes the entities with these handles and the handles from every group; returns how many went.
int64_t deleteEntities(Drawing& drawing, const rt::Set<Handle>& handles);

// Position of each entity of the current space by handle; a repeated handle maps to its last position.
rt::Map<Handle, int64_t> entityIndexByHandle(const Drawing& drawing);
// Position of the first entity with that handle, through the list's handle index.
std::optional<int64_t> entityIndexOfHandle(const Drawing& drawing, Handle handle);
// Indexes, ascending, of the groups whose members hold the handle.
rt::List<int64_t> groupsContaining(const Drawing& drawing, Handle handle);

// Makes layout n the current space (-1, or an index beyond the layouts: model space).
void setCurrentLayout(Drawing& drawing, int64_t n);
// The model-space entities, wherever they are held while a layout is current.
const EntityList& modelSpaceEntities(const Drawing& drawing);

// Bumps entityRevision and then tableRevision; returns the new tableRevision.
int64_t bumpRevisions(Drawing& drawing);
// Bumps entityRevision alone.
void bumpEntityRevision(Drawing& drawing);

// Fills the defaulted fields of a new multileader style, leaving its name, four sizes and handle.
void mleaderStyleTailDefaults(MLeaderStyle& style);

// The default page setup: ISO A3 in millimetres, plotting the layout at 1:1.
PageSetup defaultPageSetup();

// Fills the page-setup defaults other than the paper (name, size, margins and inches flag).
void defaultLayout(PageSetup& setup);

} // namespace zed::core
