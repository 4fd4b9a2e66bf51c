#include "shell/app_edit.hpp"

#include "cmd/engine.hpp"
#include "cmd/undo.hpp"
#include "shell/app_services.hpp"

namespace zed::shell {

void undoOrRedo(cmd::StateAccess state, bool undoFlag) {
    if (state().undoFlagRestorePending) {
        state().undoFlagRestorePending = false;
        state().undoRecorded = state().undoFlagSaved;
    }
    if (!state().commandName.empty()) cmd::cancelCommand(state, true);
    if (undoFlag)
        cmd::undoSteps(state, 1);
    else
        cmd::redoOnce(state);
    cmd::indexQuery(state);
}

namespace {

void undoRedo(AppStateBinding binding, bool undoFlag) {
    if (!hasCurrentDocument(binding())) return;
    if (undoFlag) dispatchUiAction(binding, cmd::uiCancel, cmd::UiPayload{});
    if (!hasCurrentDocument(binding())) return;
    DocRoute route{binding, binding().currentDocument};
    const core::Drawing before = binding().documents[route.index].state.drawing;
    undoOrRedo(docAccess(route), undoFlag);
    runDocumentActions(binding, route.index, before, false);
    updateWindowTitle(binding());
}

} // namespace

void editUndo(AppStateBinding binding) {
    undoRedo(binding, true);
}

void editRedo(AppStateBinding binding) {
    undoRedo(binding, false);
}

void copyClip(AppStateBinding binding) {
    if (hasCurrentDocument(binding())) runMenuCommand(binding, "COPYCLIP"_s);
}

// Stand-in for the clipboard commands' paste: until PASTECLIP is built the entities, base point and
// companions are loaded into the document's own clipboard, the travelling block definitions are
// merged (a name the drawing already has keeps the drawing's definition), and PASTECLIP is started,
// which reports what the dispatcher knows of it.
void pasteClipboard(cmd::StateAccess state, const rt::List<core::Entity>& entities, bool flag, double baseX,
                    double baseY, const rt::List<core::Entity>& companions, const rt::List<core::Block>& blocks) {
    (void)flag;
    if (!state().commandName.empty()) cmd::cancelCommand(state, false);
    if (!blocks.empty()) {
        core::Drawing d = state().drawing;
        rt::List<core::Block> table = d.blocks;
        for (const core::Block& b : blocks) {
            bool present = false;
            for (const core::Block& mine : table)
                if (mine.name.lowercased() == b.name.lowercased()) present = true;
            if (!present) table.push(b);
        }
        if (!(table == d.blocks)) {
            d.blocks = table;
            state().drawing = d;
        }
    }
    state().clipboardEntities = entities;
    state().clipboardBase = cmd::Point2{baseX, baseY};
    state().clipboardCompanions = companions;
    cmd::submitCommandLine(state, "PASTECLIP"_s, false);
}

void pasteClip(AppStateBinding binding) {
    if (!hasCurrentDocument(binding()) || binding().clipboardEntities.empty()) return;
    DocRoute route{binding, binding().currentDocument};
    const core::Drawing before = binding().documents[route.index].state.drawing;
    binding().commandInput = rt::Str();
    const AppState& app = binding();
    const rt::List<core::Block> blocks = clipboardBlocksFor(app, route.index);
    const rt::List<core::Entity> entities = app.clipboardEntities;
    const rt::List<core::Entity> companions = app.clipboardBlocks;
    const cmd::Point2 base = app.clipboardBasePoint;
    pasteClipboard(docAccess(route), entities, true, base.x, base.y, companions, blocks);
    // The paste is no new copy: the action runner must not take it for one.
    binding().documents.update(route.index, [](OpenDocument& d) { d.shellClipboard = d.state.clipboardEntities; });
    runDocumentActions(binding, route.index, before, false);
}

void pasteInPlace(AppStateBinding binding) {
    if (!hasCurrentDocument(binding()) || binding().clipboardEntities.empty()) return;
    const int64_t index = binding().currentDocument;
    if (clipboardBlocksFor(binding(), index).empty()) {
        const AppState& app = binding();
        const rt::List<core::Entity> entities = app.clipboardEntities;
        const rt::List<core::Entity> companions = app.clipboardBlocks;
        const cmd::Point2 base = app.clipboardBasePoint;
        binding().documents.update(index, [&](OpenDocument& d) {
            d.state.clipboardEntities = entities;
            d.state.clipboardBase = base;
            d.state.clipboardCompanions = companions;
            d.shellClipboard = entities;
        });
        runMenuCommand(binding, "PASTEORIG"_s);
        return;
    }
    pasteClip(binding);
    cmd::UiPayload p;
    p.x = binding().clipboardBasePoint.x;
    p.y = binding().clipboardBasePoint.y;
    dispatchUiAction(binding, cmd::uiPoint, p);
}

rt::List<core::Block> clipboardBlocksFor(const AppState& app, int64_t index) {
    if (index >= 0 && index < app.documents.size() && app.clipboardSource == app.documents[index].id) return {};
    for (const core::Entity& e : app.clipboardEntities) {
        bool needsBlocks = e.arrayLink.has();
        if (const auto* dim = core::payloadIf<core::DimensionData>(e)) needsBlocks = needsBlocks || !dim->blockName.empty();
        if (const auto* ml = core::payloadIf<core::MLeaderData>(e)) needsBlocks = needsBlocks || !ml->blockName.empty();
        if (core::payloadIf<core::InsertData>(e)) needsBlocks = true;
        if (needsBlocks) return app.clipboardDefinitions;
    }
    return {};
}

bool hasSelection(const AppState& app) {
    return hasCurrentDocument(app) && !app.documents[app.currentDocument].state.selection.empty();
}

} // namespace zed::shell
