// The application state: the one record the main window keeps between frames. The frame stores it in
// the state slot of its root view on the first frame and hands every region, control and handler an
// accessor to it, so that a change made inside a callback is what the next frame draws.
//
//     shell::AppState st = shell::initialAppState();     // no document: the start page shows
//     shell::AppStateAccessor access = rt::Lens<shell::AppState>::of(st);
//     access().currentDocument = -1;
//
// Only the UI thread reads or writes the record; background work answers through closures that the
// host runs on the UI thread.
#pragma once

#include "app/dialog_state.hpp"
#include "cmd/editor_types.hpp"
#include "core/table_types.hpp"

namespace zed::shell {

using namespace rt::literals;

// The user preferences kept in settings.json, as far as the frame reads and changes them.
//
// Stand-in: the documents-and-settings subsystem owns the whole record and its reader and writer;
// this holds the keys the menus, the start page, the command line and the status bar use, and
// readSettings below reads just those.
struct UserSettings {
    rt::List<rt::Str> recent; // newest first, at most 10
    bool showProps = false;
    bool showLayers = false;
    bool showBrowser = true;
    bool splitProfile = false;
    bool showHistory = false;
    rt::Str qnewTemplate;
    rt::Str newStandard = "DPWH"_s;
    int64_t historyLines = 4;
    rt::Str appearance = "system"_s;
    cmd::DraftingSettings drafting;
    bool operator==(const UserSettings&) const = default;
};

// A note of what could not be kept or found when a file was opened, with the handles it names.
struct OpenWarning {
    rt::Str text;
    rt::List<int64_t> handles;
    bool operator==(const OpenWarning&) const = default;
};

// One open document.
//
// Stand-in: the documents subsystem owns the full record (views, caches, viewports, file versions);
// this carries what the frame draws and what the command engine needs to run in it.
struct OpenDocument {
    int64_t id = 0;
    rt::Str filePath;     // empty for a document never saved
    rt::Str displayName;  // "Drawing1.dwg"
    rt::Str fileFormat;   // "dwg", "dxf", "zedarez"
    rt::Str spaceMode = "model"_s; // "model", "paper", "mspace" or "vpmax"
    cmd::EditorState state;
    rt::List<OpenWarning> openWarnings;
    // Changes to what its view shows other than its drawing, and the shell's copy of its clipboard
    // (which tells the action runner whether the document copied anew).
    int64_t viewRevision = 0;
    rt::List<core::Entity> shellClipboard;
    bool operator==(const OpenDocument&) const = default;
};

// The update checker's state (its remembered preferences live in updates.json).
struct UpdaterState {
    rt::Str status; // "", "checking", "available", "quiet", "ready", "downloading", "installing", "current", "failed"
    rt::Str offeredVersion;
    rt::Str url;
    rt::Str sha256;
    int64_t size = 0;
    rt::Str notes;
    rt::Str setup;
    rt::Str setupSha256;
    double setupSize = 0;
    double progress = 0;
    rt::Str errorText;
    bool askedByHand = false;
    int64_t downloadRequest = 0;
    rt::Str exePath;
    bool autoCheck = true;
    bool autoInstall = true;
    double lastCheck = 0; // seconds since 1970
    rt::Str skip;
    rt::Str installerPath;
    double loadedAt = 0;
    bool operator==(const UpdaterState&) const = default;
};

// The four texts of the report branding, in their stored order.
struct ReportBranding {
    rt::Str firm;
    rt::Str preparedBy;
    rt::Str checkedBy;
    rt::Str logo;
    bool operator==(const ReportBranding&) const = default;
};

// The cursor as the drawing view last tracked it.
struct Tracking {
    bool pointerInCanvas = false;
    cmd::Point2 cursorPoint;
    cmd::Point2 snappedPoint;
    bool operator==(const Tracking&) const = default;
};

// The QuickCalc fields among the forms of the drafting dialogs.
struct DraftingForms {
    rt::Str dialogMessage;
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

// The external references palette, the drawing area's size and the help windows.
struct Panels {
    bool xrefPaletteShown = false;
    double xrefCheckedAt = 0;
    double viewWidth = 0;
    double viewHeight = 0;
    bool qnewRemember = true;
    bool helpVisible = false;
    rt::Str helpKey = "start"_s;
    rt::Str helpSearch;
    bool cmdListShown = false;
    rt::Str cmdListQuery;
    rt::Str cmdListCategory = "All"_s;
    rt::Str cmdListSelected;
    bool whatsNewShown = false;
    int64_t openWarningsSelected = -1;
    bool operator==(const Panels&) const = default;
};

struct BlocksForms {
    bool blocksPaletteVisible = false;
    double paletteWidth = 380.0;
    bool operator==(const BlocksForms&) const = default;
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
    // Tutorial and report branding.
    bool tutorialShown = false;
    int64_t tutorialStep = 0;
    rt::Str tutorialSurveyFile;
    rt::Str tutorialMessage;
    rt::List<int64_t> tutorialShownMe;
    bool tutorialFolded = false;
    bool brandingShown = false;
    ReportBranding reportBrandingForm;
    ReportBranding reportBranding;
    rt::Map<rt::Str, rt::Str> requestedPages;
    ReportBranding appliedBranding;

    // Documents and the command line.
    rt::List<OpenDocument> documents;
    int64_t currentDocument = -1;
    int64_t nextDocumentId = 1;
    int64_t drawingCounter = 0;
    rt::Str ribbonTab = "Survey"_s;
    rt::Str commandInput;
    rt::List<rt::Str> commandHistory;
    int64_t historyPosition = -1;
    int64_t completionIndex = 0;
    bool historyExpanded = false;
    Tracking tracking;

    // Dialogs, windows and settings.
    bool dialogOpen = false;
    app::AppDialogState dialog = app::dialogStateDefaults(); // the modal dialog's name and working values
    bool aboutVisible = false;
    bool busy = false;
    rt::Str busyText;
    UserSettings settings;
    UserSettings savedSettings; // as last read from or written to settings.json
    rt::Str dataFolder;
    bool scriptedRun = false;
    bool benchmarkRun = false;
    rt::List<rt::Str> appMessages;
    rt::List<core::Entity> clipboardEntities;
    cmd::Point2 clipboardBasePoint;
    rt::List<core::Entity> clipboardBlocks;
    int64_t clipboardSource = 0;
    rt::List<core::Block> clipboardDefinitions;
    double startTime = 0;
    bool annoScaleMenuShown = false;
    bool viewportScaleMenuShown = false;
    rt::List<rt::Str> selectedLayouts;
    DraftingForms draftingForms;
    Panels panels;
    BlocksForms blocksForms;
    UpdaterState update;
    bool paletteOpen = false;
    rt::Str paletteQuery;
    int64_t paletteSelection = 0;
    bool started = false;   // the first-frame start-up has run
    bool closeWarned = false; // the user was told that closing loses unsaved changes

    // Held by the frame's components: the Project panel's shown flag, the feature windows, whether
    // the data-shortcut refresh runs, the window title as last set, and the next project number.
    bool projectShown = true;
    FeatureWindows features;
    bool dataShortcutRefresh = false;
    rt::Str windowTitle = "Zedarez"_s;
    int64_t nextProjectNumber = 1;
    bool operator==(const AppState&) const = default;
};

// Reaches the application state in place; called again for every access.
using AppStateAccessor = rt::Lens<AppState>;
using AppStateBinding = AppStateAccessor;

// The record the frame puts into its state slot on the first frame.
AppState initialAppState();

// Whether `currentDocument` names an open document.
inline bool hasCurrentDocument(const AppState& st) {
    return st.currentDocument >= 0 && st.currentDocument < st.documents.size();
}

// Appends a message line to the current document's history, or to appMessages with no document.
void postMessage(AppStateAccessor access, const rt::Str& text);

// Opens a new empty metric drawing as the current document, "Drawing" with a running number and
// ".dwg", and posts its name followed by " created".
//
// Stand-in: the documents subsystem will own documents, their files and their views.
void newDrawingDocument(AppStateAccessor access);

// Whether a document holds changes made since it was opened or created.
bool hasUnsavedChanges(const OpenDocument& doc);
// Closes the current document; one with unsaved changes stays open on the first request and is
// closed on the second, since it can't be saved in this version yet.
void closeCurrentDocument(AppStateAccessor access);
// The main window's close box: with unsaved changes the first request only warns; otherwise the
// application ends (the caller writes the settings first).
bool quitRequested(AppStateAccessor access);

// The message a menu item, card or panel posts when what it opens belongs to a part of the
// application that is not in this version yet.
rt::Str notAvailableText(const rt::Str& what);
void reportNotAvailable(AppStateAccessor access, const rt::Str& what);

} // namespace zed::shell
