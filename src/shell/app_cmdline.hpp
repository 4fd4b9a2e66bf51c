// The command line area between the drawing area and the status bar: the last message lines of the
// current document (or the application's own while no document is open) and the input row with the
// prompt, the typed text and the caret. Also the busy card of long operations, and the line
// processing and key handling that feed the command line.
//
//     shell::commandLineArea(access);
//     shell::runCommandLine(access, "NEW"_s);      // no document open: a new drawing
#pragma once

#include "shell/app_state.hpp"
#include "ui/input/events.hpp"

namespace zed::shell {

// The history lines shown: the last N of the source, topped up with blank lines (" ") to N.
rt::List<rt::Str> historyBlock(const rt::List<rt::Str>& source, int64_t n);
// The reach of the current document's editor state (valid while a document is current).
cmd::StateAccess currentEditor(AppStateAccessor access);

void commandLineArea(AppStateAccessor access);
void busyCard(AppStateAccessor access);

// A line submitted with Enter.
//
// Stand-in: the command-entry subsystem will add the diagnostic words, completion and the
// dialog-command path; this keeps the history, hands drafting lines to the engine and, with no
// document open, understands QNEW, HELP, ?, NEW, OPEN and ABOUT.
void runCommandLine(AppStateAccessor access, const rt::Str& line);
// A key pressed in the main window (typed text, Backspace, Enter, Escape, F2).
//
// Stand-in for the main window's key handler of the command-entry subsystem.
void handleKey(AppStateAccessor access, const ui::KeyEvent& e);
// Runs a drafting command in the current document, as menus and ribbon buttons do; nothing without
// a document.
void runCommand(AppStateAccessor access, const rt::Str& name);

} // namespace zed::shell
