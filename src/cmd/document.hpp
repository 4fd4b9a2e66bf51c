// Changes committed into the open document, which is reached through a lens: a new site, entities or
// tables marked changed, and the removal of named table records. Each change records its undo step
// (one per running command) and keeps the drawing's change counters moving.
//
//     core::Boxed<query::DocumentState> box(query::DocumentState{core::newDrawing(true)});
//     rt::Lens<query::DocumentState> doc = cmd::documentLens(box);
//     cmd::commitSiteFrom(doc, "Create Surface"_s, site);
//     cmd::purgeRecord(doc, "LA"_s, "MyLayer"_s);
#pragma once

#include "query/document_types.hpp"

namespace zed::cmd {

using query::DocumentState;

// A lens onto a document held in a box.
rt::Lens<DocumentState> documentLens(core::Boxed<DocumentState>& box);

// Records one undo step (a snapshot of the current drawing, labelled with the running command) at
// the first change of a command; later calls within the same command record nothing.
void beginUndoStep(rt::Lens<DocumentState> document);
// Opens the undo step of a civil change, unless the running command already has one; a non-empty
// label then names the newest step.
void beginCivilUndo(rt::Lens<DocumentState> document, const rt::Str& label);
// Records the change's undo step and installs the new drawing, whose entityRevision is kept above
// the old one's. Returns the resulting document state.
DocumentState commitDocument(rt::Lens<DocumentState> document, core::Drawing drawing);

// Commits a new site into a copy of the document's drawing; returns the committed document state.
DocumentState commitSite(rt::Lens<DocumentState> document, core::Site site);
// The same under an undo step named label, followed by a refresh of the spatial index.
void commitSiteFrom(rt::Lens<DocumentState> document, const rt::Str& label, core::Site site);

// Marks the document's entities (touchTables: and tables) changed.
void touchEntities(rt::Lens<DocumentState> document);
void touchTables(rt::Lens<DocumentState> document);

// Removes every record whose name matches (without regard to case) from the table of the code:
// "LA" layers, "LT" linetypes, "ST" text styles, "D" dimension styles, "MU" multileader styles,
// "B" blocks, "G" groups. Always one undoable change that moves both counters.
void purgeRecord(rt::Lens<DocumentState> document, const rt::Str& tableCode, const rt::Str& name);

} // namespace zed::cmd
