// The application state as the frame's components see it: the open documents and which one is
// current, the command line's text, the user settings, the shared clipboard, QuickCalc's fields and
// the extended-feature windows' flags. One record, kept by the frame; components reach it through an
// AppStateBinding, called again for every access.
//
//     shell::AppState app;
//     shell::AppStateBinding b = shell::AppStateBinding::of(app);
//     b().currentDocument = -1;            // the start page
//
// The record holds the fields the components use; the main window's frame adds its own.
#pragma once

#include "app/dialog_state.hpp"
#include "cmd/editor_types.hpp"
#include "core/table_types.hpp"

namespace zed::shell {

using namespace rt::literals;

// One open document: its id, the command engine's state, the name on its tab, its space, the
// counter of changes to what its view shows other than its drawing, and the shell's copy of its
// clipboard (which tells the action runner whether the document copied anew).
struct OpenDocument {
    int64_t id = 0;
    rt::Str displayName;
    rt::Str spaceMode = "model"_s;
    cmd::EditorState state;
    int64_t viewRevision = 0;
    rt::List<core::Entity> shellClipboard;
    bool operator==(const OpenDocument&) const = default;
};

// The user settings the components touch; the whole file is read and written by app_prefs.
struct UserSettings {
    rt::Str newStandard = "DPWH"_s;
    rt::Str appearance = "system"_s;
    cmd::DraftingSettings drafting;
    bool operator==(const UserSettings&) const = default;
};

// QuickCalc's fields among the forms of the drafting dialogs.
struct DraftingForms {
    bool qcShown = false;
    rt::Str qcExpr;
    rt::Str qcAnswer;
    rt::Str qcError;
    rt::List<rt::Str> qcHistory;
    rt::Str qcFrom = "Millimeters"_s;
    rt::Str qcTo = "Inches"_s;
    rt::Str qcValue = "1"_s;
    bool operator==(const DraftingForms&) const = default;
};

// The help windows.
struct Panels {
    rt::Str helpKey = "start"_s;
    bool operator==(const Panels&) const = default;
};

// The analysis and production windows that float over the main window; each has its shown flag.
struct FeatureWindows {
    bool boqShown = false;
    bool turningShown = false;
    bool junctionShown = false;
    bool hydroShown = false;
    bool waternetShown = false;
    bool surveyShown = false;
    bool cloudShown = false;
    bool sheetSetShown = false;
    bool exportShown = false;
    bool optimiseShown = false;
    bool view3dShown = false;
    bool view3dLarge = false;
    rt::Str view3dSceneKey;
    rt::Str junctionInput;
    bool operator==(const FeatureWindows&) const = default;
};

struct AppState {
    // The pages other parts of the application asked the feature windows to open (key -> page).
    rt::Map<rt::Str, rt::Str> requestedPages;

    rt::List<OpenDocument> documents;
    int64_t currentDocument = -1;
    int64_t nextDocumentId = 1;
    rt::Str commandInput;

    bool dialogOpen = false;
    app::AppDialogState dialog; // the modal dialog ("CLOSE" asks whether to save a document first)
    UserSettings settings;
    bool scriptedRun = false;
    rt::List<rt::Str> appMessages;

    // The shared clipboard: entities copied in one document, their base point, the companion list
    // the copy commands keep beside them, the source document's id and its block definitions.
    rt::List<core::Entity> clipboardEntities;
    cmd::Point2 clipboardBasePoint;
    rt::List<core::Entity> clipboardBlocks;
    int64_t clipboardSource = 0;
    rt::List<core::Block> clipboardDefinitions;

    DraftingForms draftingForms;
    Panels panels;

    // Held by the frame's components: the Project panel's shown flag, the feature windows, whether
    // the data-shortcut refresh runs, the window title as last set, and the next project number.
    bool projectShown = true;
    FeatureWindows features;
    bool dataShortcutRefresh = false;
    rt::Str windowTitle = "Zedarez"_s;
    int64_t nextProjectNumber = 1;
    bool operator==(const AppState&) const = default;
};

// The route from a component or an action to the one application state.
using AppStateAccessor = rt::Lens<AppState>;
using AppStateBinding = AppStateAccessor;

// Whether the index names an open document.
inline bool hasCurrentDocument(const AppState& app) {
    return app.currentDocument >= 0 && app.currentDocument < app.documents.size();
}

} // namespace zed::shell
