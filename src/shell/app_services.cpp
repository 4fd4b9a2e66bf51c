#include "shell/app_services.hpp"

#include "cmd/engine.hpp"
#include "cmd/shell_actions.hpp"
#include "core/drawing.hpp"
#include "shell/app_prefs.hpp"

namespace zed::shell {

cmd::StateAccess docAccess(DocRoute& route) {
    return cmd::StateAccess::make(&route, [](void* c) -> cmd::EditorState& {
        auto* r = static_cast<DocRoute*>(c);
        return r->app().documents.mut(r->index).state;
    });
}

rt::Str windowTitleFor(const AppState& app) {
    rt::Str title = "Zedarez"_s;
    if (!hasCurrentDocument(app)) return title;
    const OpenDocument& d = app.documents[app.currentDocument];
    title = title + " \u2014 "_s + d.displayName;
    if (d.state.undoCount > 0) title = title + "*"_s;
    return title;
}

void updateWindowTitle(AppState& app) {
    app.windowTitle = windowTitleFor(app);
}

// Stand-in: the contextual ribbon tabs (array, table cell) that follow the current document belong
// to the main window's ribbon, which is not built yet; nothing else depends on the document here.
void syncDocumentContext(AppStateBinding) {}

OpenDocument newOpenDocument(AppState& app, core::Drawing drawing, const rt::Str& displayName) {
    OpenDocument d;
    d.id = app.nextDocumentId;
    app.nextDocumentId = rt::addChecked(app.nextDocumentId, int64_t(1));
    d.state = cmd::newEditorState(std::move(drawing));
    d.state.settings = app.settings.drafting;
    d.displayName = displayName;
    return d;
}

// Stand-in: a new project is an empty metric drawing; the design standard's templates and the
// project's civil set-up come with the civil command framework.
void createProject(AppStateBinding binding, const rt::Str& standard) {
    (void)standard;
    AppState& app = binding();
    const rt::Str name = "Project"_s + rt::Str::of(app.nextProjectNumber) + ".zedarez"_s;
    app.nextProjectNumber = rt::addChecked(app.nextProjectNumber, int64_t(1));
    OpenDocument d = newOpenDocument(app, core::newDrawing(true), name);
    app.documents.push(std::move(d));
    app.currentDocument = app.documents.size() - 1;
    updateWindowTitle(app);
}

void closeDocument(AppStateBinding binding, int64_t documentId) {
    AppState& app = binding();
    int64_t at = -1;
    for (int64_t i = 0; i < app.documents.size(); ++i)
        if (app.documents[i].id == documentId) at = i;
    if (at < 0) return;
    if (app.documents[at].state.undoCount > 0) {
        // The dialog's buttons (save, discard, cancel) are the modal dialog host's.
        app.currentDocument = at;
        app.dialog = app::dialogStateDefaults();
        app.dialog.dialogName = "CLOSE"_s;
        app.dialogOpen = true;
        updateWindowTitle(app);
        return;
    }
    const int64_t current = app.currentDocument;
    app.documents.removeAt(at);
    const int64_t left = app.documents.size();
    if (left == 0) {
        app.currentDocument = -1;
    } else if (at < current || current >= left) {
        app.currentDocument = std::max<int64_t>(0, current - 1);
    }
    updateWindowTitle(app);
}

void runMenuCommand(AppStateBinding binding, const rt::Str& name) {
    binding().commandInput = rt::Str();
    if (!hasCurrentDocument(binding())) return;
    cmd::UiPayload p;
    p.text = name;
    dispatchUiAction(binding, cmd::uiCommand, p);
}

void dispatchUiAction(AppStateBinding binding, int32_t kind, const cmd::UiPayload& payload) {
    if (!hasCurrentDocument(binding())) return;
    DocRoute route{binding, binding().currentDocument};
    const int64_t undoBefore = binding().documents[route.index].state.undoCount;
    const core::Drawing before = binding().documents[route.index].state.drawing;
    cmd::handleUiAction(docAccess(route), kind, payload);
    runDocumentActions(binding, route.index, before, false);
    if (hasCurrentDocument(binding()) && binding().documents[route.index].state.undoCount != undoBefore)
        updateWindowTitle(binding());
}

void runDocumentActions(AppStateBinding binding, int64_t index, const core::Drawing& before, bool flag) {
    (void)before;
    (void)flag;
    AppState& app = binding();
    if (index < 0 || index >= app.documents.size()) return;
    const int32_t request = app.documents[index].state.shellRequestKind;
    const rt::Str requestName = app.documents[index].state.shellRequest.name;
    app.documents.update(index, [](OpenDocument& d) {
        d.state.shellRequestKind = 0;
        d.state.shellRequest = cmd::ShellRequest{};
        // Stand-in: the drawing view applies view requests; until it is here they are dropped.
        d.state.viewRequestKind = 0;
        d.state.viewRequest = cmd::ViewRequest{};
    });
    if (request == 9) {
        closeDocument(binding, binding().documents[index].id);
    } else if (request != 0) {
        // Stand-in: new, open, save, export, plot, quit and panel requests are the document
        // manager's and the main window's; until they are built the user is told so.
        const rt::Str what = requestName.empty() ? "This command"_s : requestName;
        binding().documents.update(index, [&](OpenDocument& d) {
            d.state.log.push(what + " is not available in this version yet."_s);
        });
    }
    AppState& a = binding();
    if (index >= a.documents.size()) return;
    // One set of drafting aids for every document: a change made in one document reaches all.
    if (!(a.documents[index].state.settings == a.settings.drafting)) {
        const cmd::DraftingSettings changed = a.documents[index].state.settings;
        setDraftingSettings(binding, changed);
    }
    AppState& b = binding();
    const OpenDocument& d = b.documents[index];
    if (!(d.state.clipboardEntities == d.shellClipboard)) {
        const rt::List<core::Entity> copied = d.state.clipboardEntities;
        b.documents.update(index, [&](OpenDocument& doc) { doc.shellClipboard = copied; });
        if (!copied.empty()) {
            const OpenDocument& src = b.documents[index];
            b.clipboardEntities = copied;
            b.clipboardBasePoint = src.state.clipboardBase;
            b.clipboardBlocks = src.state.clipboardCompanions;
            b.clipboardSource = src.id;
            b.clipboardDefinitions = src.state.drawing.blocks;
        }
    }
}

} // namespace zed::shell
