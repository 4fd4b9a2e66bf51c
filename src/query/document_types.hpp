// One open document as the model's operations and the spatial index see it: the drawing, the undo
// and redo bookkeeping, and the spatial index with the handles changed since it was last made
// current. It lives beside the index so that the drawing model below it knows nothing of the index.
//
// Types only: this header includes nothing but the value layer and other types headers.
//
//     query::DocumentState state{core::newDrawing(true)};
//     state.changedHandles.insert(h);     // query::refreshIndex then brings the index up to date
#pragma once

#include "core/drawing_types.hpp"
#include "query/types.hpp"
#include "rt/rt.hpp"

#include <cstdint>

namespace zed::query {

using namespace rt::literals;

// ---- The open document --------------------------------------------------------------------------

// One open document as the model's operations reach it through a lens: its drawing, the undo and
// redo bookkeeping, the flags the commit operations read and set, and the spatial index with the
// handles of the entities changed since the index was last brought up to date. The command engine
// owns the further state of a document.
struct DocumentState {
    core::Drawing drawing;
    rt::List<core::Drawing> undoStack;
    rt::List<rt::Str> undoLabels;
    rt::List<core::Drawing> redoStack;
    int64_t undoCount = 0; // the document counts as modified while this is above 0
    rt::List<rt::Str> redoLabels;
    rt::List<int64_t> undoMarks;
    bool modified = false;
    bool undoStepOpen = false; // the running command has recorded its undo step
    rt::Str commandName;       // empty when no command is running
    SpatialIndex spatialIndex;
    rt::Set<core::Handle> changedHandles;
    bool indexFresh = false;
    bool operator==(const DocumentState&) const = default;
};

} // namespace zed::query
