// The main window's menu bar: the application menu and File, Edit, View, Insert, Format, Tools,
// Draw, Dimension, Modify, Window and Help, described anew on every frame from the application
// state, and the frame shortcuts that have no menu item (undo, redo, clipboard, palette ...).
//
//     ui::views::menuList(1, [&] { shell::menuBar(access); });
//
// Items whose command or window belongs to a part of the application that is not here yet stay in
// place and say so on the command line when picked.
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

// The Undo and Redo titles: "Undo " and the newest step's label ("Undo " alone with none).
rt::Str undoTitle(const AppState& st);
rt::Str redoTitle(const AppState& st);
// The titles of the Open Recent items: the last part of each path.
rt::List<rt::Str> recentTitles(const rt::List<rt::Str>& recent);
// Whether a store copy's sandbox is named (the update items are then left out).
bool sandboxed();

// Flips the command palette and resets its query and highlight.
void togglePalette(AppStateAccessor access);
void undo(AppStateAccessor access);
void redo(AppStateAccessor access);

// Names a dialog, palette or window by its command name.
//
// Stand-in for the application command runner of the command-entry subsystem: the few names the
// frame itself serves (ABOUT, HELP, QUICKCALC ...) set their flags; the rest report that they are
// not available yet, and with no document open only the names that make sense without a drawing
// answer at all.
void runAppCommand(AppStateAccessor access, const rt::Str& name, const rt::Str& title);

void menuBar(AppStateAccessor access);

} // namespace zed::shell
