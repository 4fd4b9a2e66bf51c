#include "shell/app_state.hpp"

#include "cmd/engine.hpp"
#include "core/drawing.hpp"

namespace zed::shell {

AppState initialAppState() {
    return AppState{};
}

bool hasCurrentDocument(const AppState& st) {
    return st.currentDocument >= 0 && st.currentDocument < st.documents.size();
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

rt::Str notAvailableText(const rt::Str& what) {
    return what + " isn't available in this version of Zedarez yet."_s;
}

void reportNotAvailable(AppStateAccessor access, const rt::Str& what) {
    postMessage(access, notAvailableText(what));
}

} // namespace zed::shell
