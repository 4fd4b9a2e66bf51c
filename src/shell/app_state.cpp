#include "shell/app_state.hpp"

#include "cmd/engine.hpp"
#include "core/drawing.hpp"

namespace zed::shell {

AppState initialAppState() {
    return AppState{};
}

void postMessage(AppStateAccessor access, const rt::Str& text) {
    AppState& st = access();
    if (hasCurrentDocument(st)) {
        st.documents.update(st.currentDocument, [&](OpenDocument& d) { d.state.log.push(text); });
    } else {
        st.appMessages.push(text);
    }
}

void newDrawingDocument(AppStateAccessor access) {
    AppState& st = access();
    st.drawingCounter += 1;
    OpenDocument d;
    d.id = st.nextDocumentId++;
    d.displayName = rt::interp("Drawing", st.drawingCounter, ".dwg");
    d.fileFormat = "dwg"_s;
    d.state = cmd::newEditorState(core::newDrawing(true));
    d.state.settings = st.settings.drafting;
    d.state.log.push(d.displayName + " created"_s);
    st.documents.push(d);
    st.currentDocument = st.documents.size() - 1;
}

bool hasUnsavedChanges(const OpenDocument& doc) {
    return doc.state.undoCount > 0;
}

void closeCurrentDocument(AppStateAccessor access) {
    AppState& st = access();
    if (!hasCurrentDocument(st)) {
        st.currentDocument = -1;
        return;
    }
    const OpenDocument& doc = st.documents[st.currentDocument];
    // Stand-in for the Save Changes question: saving belongs to the documents subsystem, so the
    // first request warns and only a second one drops the changes.
    if (hasUnsavedChanges(doc) && !st.closeWarned) {
        st.closeWarned = true;
        postMessage(access, doc.displayName +
                                " has changes that can't be saved in this version of Zedarez yet. Close it again to "
                                "discard them."_s);
        return;
    }
    st.closeWarned = false;
    (void)st.documents.removeAt(st.currentDocument);
    st.currentDocument = st.documents.size() > 0 ? st.documents.size() - 1 : -1;
}

bool quitRequested(AppStateAccessor access) {
    AppState& st = access();
    for (int64_t i = 0; i < st.documents.size(); ++i) {
        if (!hasUnsavedChanges(st.documents[i]) || st.closeWarned) continue;
        st.currentDocument = i;
        st.closeWarned = true;
        postMessage(access, st.documents[i].displayName +
                                " has changes that can't be saved in this version of Zedarez yet. Close the window "
                                "again to quit without them."_s);
        return false;
    }
    return true;
}

rt::Str notAvailableText(const rt::Str& what) {
    return what + " isn't available in this version of Zedarez yet."_s;
}

void reportNotAvailable(AppStateAccessor access, const rt::Str& what) {
    postMessage(access, notAvailableText(what));
}

} // namespace zed::shell
