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

// One open document: its id, the command engine's state, the name on its tab, its space, and the
// shell's copy of its clipboard (which tells the action runner whether the document copied anew).
struct OpenDocument {
    int64_t id = 0;
    cmd::EditorState state;
    rt::Str displayName;
    rt::Str spaceMode = "model"_s;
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
    rt::List<OpenDocument> documents;
    int64_t currentDocument = -1;
    rt::Str commandInput;
    bool projectShown = true;
    rt::Str helpKey = "start"_s;
    rt::List<rt::Str> appMessages;
    UserSettings settings;
    bool scriptedRun = false;
    // The modal dialog slot ("CLOSE" asks whether to save a document before it closes).
    bool dialogOpen = false;
    app::AppDialogState dialog;

    // The shared clipboard: entities copied in one document, their base point, the companion list
    // the copy commands keep beside them, the source document's id and its block definitions.
    rt::List<core::Entity> clipboardEntities;
    cmd::Point2 clipboardBasePoint;
    rt::List<core::Entity> clipboardBlocks;
    int64_t clipboardSource = 0;
    rt::List<core::Block> clipboardDefinitions;

    // QuickCalc
    bool quickCalcShown = false;
    rt::Str quickCalcInput;
    rt::Str quickCalcResult;
    rt::Str quickCalcError;
    rt::List<rt::Str> quickCalcHistory;
    rt::Str quickCalcFromUnit = "Meters"_s;
    rt::Str quickCalcToUnit = "Feet"_s;
    rt::Str quickCalcValue;

    // Extended-feature windows: their flags, the pages other parts of the application asked for
    // (feature key -> page), and whether the data-shortcut refresh runs.
    FeatureWindows features;
    rt::Map<rt::Str, rt::Str> pendingPages;
    bool dataShortcutRefresh = false;

    // The main window's title as last set (the frame hands it to the host).
    rt::Str windowTitle = "Zedarez"_s;
    int64_t nextDocumentId = 1;
    int64_t nextProjectNumber = 1;
    bool operator==(const AppState&) const = default;
};

// The route from a component or an action to the one application state.
using AppStateBinding = rt::Lens<AppState>;

// Whether the index names an open document.
inline bool hasCurrentDocument(const AppState& app) {
    return app.currentDocument >= 0 && app.currentDocument < app.documents.size();
}

} // namespace zed::shell
