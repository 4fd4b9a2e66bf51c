// The document services the frame's components call: reaching a document's editor state, handing a
// shell action to its engine, carrying out what the engine left for the shell, creating a project,
// closing a document and the window title.
//
//     shell::DocRoute route{binding, binding().currentDocument};
//     cmd::cancelCommand(shell::docAccess(route), true);
//     shell::runMenuCommand(binding, "LINE"_s);
//
// The full document manager (opening and saving files, the save-changes dialog's buttons, panel
// requests) is built with the documents subsystem; what stands here is the part the components
// need, and each function says where it stops short.
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

// A route to document `index` of the application state; the StateAccess made from it is valid as
// long as the route lives (use it within one call).
struct DocRoute {
    AppStateBinding app;
    int64_t index = 0;
};
cmd::StateAccess docAccess(DocRoute& route);

// The title of the main window: the product name, and while a document is current " — ", its name
// and "*" when it has unsaved changes. Stores it in the state for the frame to hand to the host.
rt::Str windowTitleFor(const AppState& app);
void updateWindowTitle(AppState& app);

// Brings the per-document shell state in line after the current document changed.
void syncDocumentContext(AppStateBinding binding);

// A new document's record: a fresh editor state on the drawing with the drafting settings in force.
OpenDocument newOpenDocument(AppState& app, core::Drawing drawing, const rt::Str& displayName);

// Appends a new project document ("Project<n>.zedarez") under the design standard and makes it current.
void createProject(AppStateBinding binding, const rt::Str& standard);

// Closes the document with that id (see the .cpp for the index rules); a document with unsaved
// changes becomes current and the "CLOSE" dialog asks first.
void closeDocument(AppStateBinding binding, int64_t documentId);

// Stand-in for the command entry's runner: runs a command in the current document as a menu item
// would; the command line is emptied and the name goes to the engine as the shell action uiCommand.
void runMenuCommand(AppStateBinding binding, const rt::Str& name);

// Hands one shell action to the current document's engine, then carries out what it left.
void dispatchUiAction(AppStateBinding binding, int32_t kind, const cmd::UiPayload& payload);

// After each engine step: the shell request, the view request, the drafting settings and the
// shared clipboard.
void runDocumentActions(AppStateBinding binding, int64_t index, const core::Drawing& before, bool flag);

} // namespace zed::shell
