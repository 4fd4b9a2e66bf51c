#include "cmd/document.hpp"

#include "core/drawing.hpp"
#include "query/index.hpp"

namespace zed::cmd {

using namespace core;
using query::DocumentState;

namespace {

bool commandRunning(const DocumentState& doc) {
    return !doc.commandName.empty();
}

void recordUndoStep(DocumentState& doc, const rt::Str& label) {
    doc.undoStack.push(doc.drawing);
    doc.undoLabels.push(label);
    doc.redoStack = {};
    doc.redoLabels = {};
    doc.undoCount = rt::addChecked(doc.undoCount, 1);
}

// Outside a command, each change is its own undo step.
void closeStepOutsideCommand(DocumentState& doc) {
    if (!commandRunning(doc)) doc.undoStepOpen = false;
}

template <class T> void dropNamed(rt::List<T>& list, const rt::Str& lowered) {
    bool any = false;
    for (const T& r : list)
        if (r.name.lowercased() == lowered) any = true;
    if (any) list = list.filter([&](const T& r) { return r.name.lowercased() != lowered; });
}

} // namespace

rt::Lens<DocumentState> documentLens(Boxed<DocumentState>& box) {
    return rt::Lens<DocumentState>::make(
        &box, [](void* c) -> DocumentState& { return static_cast<Boxed<DocumentState>*>(c)->mut(); });
}

void beginUndoStep(rt::Lens<DocumentState> document) {
    DocumentState& doc = document();
    if (doc.undoStepOpen) return;
    recordUndoStep(doc, doc.commandName);
    doc.undoStepOpen = true;
}

void beginCivilUndo(rt::Lens<DocumentState> document, const rt::Str& label) {
    {
        DocumentState& doc = document();
        if (doc.undoStepOpen && commandRunning(doc)) return;
        doc.undoStepOpen = false;
    }
    beginUndoStep(document);
    DocumentState& doc = document();
    if (!doc.undoLabels.empty() && !label.empty()) doc.undoLabels.set(doc.undoLabels.size() - 1, label);
}

DocumentState commitDocument(rt::Lens<DocumentState> document, Drawing drawing) {
    beginUndoStep(document);
    DocumentState& doc = document();
    if (drawing.entityRevision <= doc.drawing.entityRevision)
        drawing.entityRevision = rt::addChecked(doc.drawing.entityRevision, 1);
    doc.drawing = std::move(drawing);
    doc.modified = true;
    closeStepOutsideCommand(doc);
    return doc;
}

DocumentState commitSite(rt::Lens<DocumentState> document, Site site) {
    Drawing copy = document().drawing;
    copy.site = std::move(site);
    bumpEntityRevision(copy);
    return commitDocument(document, std::move(copy));
}

void commitSiteFrom(rt::Lens<DocumentState> document, const rt::Str& label, Site site) {
    beginCivilUndo(document, label);
    commitSite(document, std::move(site));
    closeStepOutsideCommand(document());
    query::refreshIndex(document);
}

void touchEntities(rt::Lens<DocumentState> document) {
    bumpEntityRevision(document().drawing);
    document().modified = true;
}

void touchTables(rt::Lens<DocumentState> document) {
    bumpRevisions(document().drawing);
    document().modified = true;
}

void purgeRecord(rt::Lens<DocumentState> document, const rt::Str& tableCode, const rt::Str& name) {
    beginUndoStep(document);
    rt::Str lowered = name.lowercased();
    Drawing& d = document().drawing;
    std::string_view code = tableCode.view();
    if (code == "LA")
        dropNamed(d.layers, lowered);
    else if (code == "LT")
        dropNamed(d.linetypes, lowered);
    else if (code == "ST")
        dropNamed(d.textStyles, lowered);
    else if (code == "D")
        dropNamed(d.dimStyles, lowered);
    else if (code == "MU")
        dropNamed(d.mleaderStyles, lowered);
    else if (code == "B")
        dropNamed(d.blocks, lowered);
    else if (code == "G")
        dropNamed(d.groups, lowered);
    bumpRevisions(d);
    DocumentState& doc = document();
    doc.modified = true;
    closeStepOutsideCommand(doc);
}

} // namespace zed::cmd
