// The Edit actions behind the Edit menu, the context menu and the window shortcuts: undo and redo
// on the current document's history (a running command is cancelled first), and copy and paste
// through the clipboard the application keeps beside the open documents, so that objects copied in
// one document paste into another with the block definitions they need.
//
//     shell::editUndo(binding);
//     shell::copyClip(binding);                 // COPYCLIP in the current document
//     shell::pasteClip(binding);                // the shared clipboard into the current document
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

void editUndo(AppStateBinding binding);
void editRedo(AppStateBinding binding);
void undoOrRedo(cmd::StateAccess state, bool undoFlag);
void copyClip(AppStateBinding binding);
void pasteClip(AppStateBinding binding);
void pasteInPlace(AppStateBinding binding);
rt::List<core::Block> clipboardBlocksFor(const AppState& app, int64_t index);
bool hasSelection(const AppState& app);

// Loads clipboard entities into a document: cancels a running command, merges the block
// definitions that travel with them, fills the document's own clipboard and starts PASTECLIP.
void pasteClipboard(cmd::StateAccess state, const rt::List<core::Entity>& entities, bool flag, double baseX,
                    double baseY, const rt::List<core::Entity>& companions, const rt::List<core::Block>& blocks);

} // namespace zed::shell
