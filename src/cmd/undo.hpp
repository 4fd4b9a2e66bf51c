// Undo and redo over whole-drawing snapshots. A drawing is a value whose entity list is a persistent
// sequence, so a snapshot shares everything a later change does not touch: a step after a
// one-entity change costs what that change copies, not the size of the drawing.
//
//     cmd::beginUndoStep(state);            // before the command's first change; once per command
//     ... change st.drawing ...
//     cmd::undoSteps(state, 1);             // log: the step's label upper-cased
//     cmd::redoOnce(state);
#pragma once

#include "cmd/editor_types.hpp"

namespace zed::cmd {

// Undo steps kept at most.
inline constexpr int64_t kUndoLimit = 200;

// Records the running command's undo step unless it has one.
void beginUndoStep(StateAccess state);
// The label of a step made by the command: its catalog title, with the engine's own names.
rt::Str undoLabelFor(const rt::Str& commandName);
// Undoes up to count steps and stops at the first empty stack.
void undoSteps(StateAccess state, int64_t count);
void redoOnce(StateAccess state);
// Makes a stored drawing current, queueing what changed for the display and the index.
void applySnapshot(StateAccess state, core::Drawing drawing);
// The handles that differ between two versions of a drawing's current space.
rt::Map<Handle, bool> changedHandles(const core::Drawing& a, const core::Drawing& b);
// The running command's own Undo option; true when a step was taken back.
bool undoCommandStep(StateAccess state);
// Pushes the current drawing on the running command's own history.
void recordCommandStep(StateAccess state);
// An undo step for a change made outside any command, under its own label.
void recordUndoWithLabel(StateAccess state, const rt::Str& label);

void undoStep(StateAccess state, int32_t kind, const InputEvent& payload);
void redoStep(StateAccess state, int32_t kind, const InputEvent& payload);
void mredoStep(StateAccess state, int32_t kind, const InputEvent& payload);

// A count typed at UNDO or MREDO as an integer: truncated, the largest integer above it, 0 for NaN.
int64_t truncateCount(double value);

} // namespace zed::cmd
