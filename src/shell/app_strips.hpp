// The one-line strips between the document tabs and the working row, each drawn only while it has
// something to say about the current document: what opening it could not keep or find, and (once
// the block editor and reference editing exist) the edit-mode bar and the changed-references banner.
//
//     shell::openWarningsText(notes);   // "Missing font romans.shx · ... · and 2 more"
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

// The first three notes joined with " · ", then " · and N more" when there are more.
rt::Str openWarningsText(const rt::List<OpenWarning>& notes);

// Draws the strips of the current document (nothing without one).
//
// Stand-in: the block editor, in-place reference editing and watched references belong to later
// parts of the application; until they exist their bar and banner have nothing to say.
void documentStrips(AppStateAccessor access);

} // namespace zed::shell
