#include "cmd/undo.hpp"

#include "cmd/engine.hpp"
#include "cmd/input_links.hpp"
#include "core/drawing.hpp"

#include <cmath>
#include <limits>

namespace zed::cmd {

namespace {

// Words capitalised: the first letter of every blank-separated word upper-cased, the rest kept.
rt::Str capitaliseWords(const rt::Str& name) {
    std::string out(name.view());
    bool start = true;
    for (char& c : out) {
        if (c == ' ') {
            start = true;
            continue;
        }
        if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        start = false;
    }
    return rt::Str(out);
}

// The revision counters of a snapshot coming back: the entity counter always moves past the current
// one; the table counter, when the two differ, moves past both and asks for a whole rebuild.
void carryRevisions(EditorState& st, core::Drawing& next) {
    next.entityRevision = rt::addChecked(std::max(next.entityRevision, st.drawing.entityRevision), 1);
    if (next.tableRevision != st.drawing.tableRevision) {
        next.tableRevision = rt::addChecked(std::max(next.tableRevision, st.drawing.tableRevision), 1);
        st.regenAll = true;
    }
}

void markChanged(EditorState& st, const rt::Map<Handle, bool>& changed) {
    for (const auto& [h, v] : changed) {
        st.dirtyHandles.set(h, true);
        st.dirtyHandles2.set(h, true);
    }
}

} // namespace

int64_t truncateCount(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

rt::Str undoLabelFor(const rt::Str& name) {
    if (name.empty()) return "Properties"_s;
    if (name == "_GRIP"_s || name == "_CVGRIP"_s) return "Grip Edit"_s;
    if (name == "SETVAR"_s) return "Setvar"_s;
    if (std::optional<rt::Str> title = linkCatalogTitle(name)) return *title;
    return capitaliseWords(name);
}

void beginUndoStep(StateAccess state) {
    EditorState& st = state();
    if (st.undoRecorded) return;
    st.undoRecorded = true;
    st.undoStack.push(st.drawing);
    st.undoLabels.push(undoLabelFor(st.commandName));
    st.redoStack = {};
    st.redoLabels = {};
    st.undoCount = rt::addChecked(st.undoCount, 1);
    if (st.undoStack.size() > kUndoLimit) {
        st.undoStack.removeAt(0);
        st.undoLabels.removeAt(0);
        rt::List<int64_t> marks;
        for (int64_t m : st.undoMarks)
            if (m - 1 >= 0) marks.push(m - 1);
        st.undoMarks = marks;
    }
}

rt::Map<Handle, bool> changedHandles(const core::Drawing& a, const core::Drawing& b) {
    rt::Map<Handle, bool> changed;
    rt::Map<Handle, bool> moved; // handles whose position differs, counted only when nothing else did
    const core::EntityList& ea = a.entities;
    const core::EntityList& eb = b.entities;
    // Two versions that share their entity sequence are one value: nothing to compare.
    if (ea.raw() == eb.raw()) return changed;
    // One walk over both lists in step. Entities of chunks the two versions share sit at one address
    // and are the same value without a look at their fields, so a one-entity change costs a pass of
    // address comparisons and a look-up per entity that differs.
    auto ia = ea.begin(), ib = eb.begin();
    while (ia != ea.end() && ib != eb.end()) {
        const core::Entity& x = *ia;
        const core::Entity& y = *ib;
        if (x.handle == y.handle) {
            if (&x != &y && !(x == y)) changed.set(x.handle, true);
            ++ia;
            ++ib;
            continue;
        }
        const core::Entity* xInB = eb.findHandle(x.handle);
        const core::Entity* yInA = ea.findHandle(y.handle);
        if (!xInB) {
            changed.set(x.handle, true); // gone from b
            ++ia;
        } else if (!yInA) {
            changed.set(y.handle, true); // new in b
            ++ib;
        } else {
            if (!(*xInB == x)) changed.set(x.handle, true);
            if (!(*yInA == y)) changed.set(y.handle, true);
            moved.set(x.handle, true);
            ++ia;
            ++ib;
        }
    }
    for (; ia != ea.end(); ++ia)
        if (const core::Entity* o = eb.findHandle(ia->handle); !o || !(*o == *ia))
            changed.set(ia->handle, true);
    for (; ib != eb.end(); ++ib)
        if (!ea.findHandle(ib->handle)) changed.set(ib->handle, true);
    if (changed.empty() && ea.size() == eb.size()) return moved;
    return changed;
}

void applySnapshot(StateAccess state, core::Drawing next) {
    EditorState& st = state();
    int64_t spaceBefore = st.drawing.currentLayout;
    rt::Map<Handle, bool> changed = changedHandles(st.drawing, next);
    carryRevisions(st, next);
    if (!(next.groups == st.drawing.groups)) st.regenAll = true;
    st.drawing = std::move(next);
    markChanged(st, changed);
    const core::EntityList& list = st.drawing.entities;
    if (!st.selection.empty())
        st.selection = st.selection.filter([&](Handle h) { return list.findHandle(h) != nullptr; });
    if (!st.hotGrips.empty())
        st.hotGrips =
            st.hotGrips.filter([&](const HotGrip& g) { return list.findHandle(g.handle) != nullptr; });
    if (st.drawing.currentLayout != spaceBefore) {
        // Another space came back: its index, selection, grips and display start afresh.
        st.selection = {};
        st.hotGrips = {};
        st.regenAll = true;
        st.indexBuilt = false;
    }
}

void undoSteps(StateAccess state, int64_t count) {
    rt::List<rt::Str> noted;
    for (int64_t i = 0; i < count; ++i) {
        EditorState& st = state();
        if (st.undoStack.empty()) break;
        core::Drawing snapshot = st.undoStack.pop();
        rt::Str label = st.undoLabels.empty() ? ""_s : st.undoLabels.pop();
        st.redoStack.push(st.drawing);
        st.redoLabels.push(label);
        applySnapshot(state, std::move(snapshot));
        EditorState& after = state();
        noted.push(label.uppercased());
        after.undoCount = rt::addChecked(after.undoCount, 1);
        int64_t len = after.undoStack.size();
        if (!after.undoMarks.empty())
            after.undoMarks = after.undoMarks.filter([&](int64_t m) { return m < len; });
    }
    logLine(state, noted.empty() ? "Everything has been undone"_s : rt::join(noted, " "_s));
    indexQuery(state);
}

void redoOnce(StateAccess state) {
    EditorState& st = state();
    if (st.redoStack.empty()) {
        logLine(state, "Nothing to redo"_s);
        return;
    }
    core::Drawing snapshot = st.redoStack.pop();
    rt::Str label = st.redoLabels.empty() ? ""_s : st.redoLabels.pop();
    st.undoStack.push(st.drawing);
    st.undoLabels.push(label);
    applySnapshot(state, std::move(snapshot));
    EditorState& after = state();
    after.undoCount = rt::addChecked(after.undoCount, 1);
    logLine(state, label.uppercased());
    indexQuery(state);
}

bool undoCommandStep(StateAccess state) {
    EditorState& st = state();
    if (st.step.history.empty()) {
        logLine(state, "All operations have been undone."_s);
        return false;
    }
    core::Drawing back = st.step.history.pop();
    rt::Map<Handle, bool> changed = changedHandles(st.drawing, back);
    back.entityRevision = rt::addChecked(st.drawing.entityRevision, 1);
    if (back.tableRevision != st.drawing.tableRevision) {
        back.tableRevision = rt::addChecked(std::max(back.tableRevision, st.drawing.tableRevision), 1);
        st.regenAll = true;
    }
    st.drawing = std::move(back);
    markChanged(st, changed);
    return true;
}

void recordCommandStep(StateAccess state) {
    EditorState& st = state();
    st.step.history.push(st.drawing);
}

void recordUndoWithLabel(StateAccess state, const rt::Str& label) {
    rt::Str name;
    {
        EditorState& st = state();
        name = st.commandName;
        st.commandName = ""_s;
        st.undoFlagSaved = st.undoRecorded;
        st.undoFlagRestorePending = true;
        st.undoRecorded = false;
    }
    beginUndoStep(state);
    EditorState& st = state();
    if (!st.undoLabels.empty()) st.undoLabels.set(st.undoLabels.size() - 1, label);
    st.commandName = name;
}

// ---- UNDO, REDO, MREDO ----

void undoStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    rt::Str tag = state().step.tag;
    switch (kind) {
    case evStart:
        logLine(state, "Current settings: Auto = On, Control = All, Combine = Yes, Layer = Yes"_s);
        prompt(state, "n"_s, "int"_s, "Enter the number of operations to undo or"_s,
               "Auto/Control/BEgin/End/Mark/Back"_s, "1"_s);
        return;
    case evNumber: {
        int64_t n = truncateCount(ev.value);
        if (n >= 1) {
            endCommand(state);
            undoSteps(state, n);
        } else {
            logLine(state, "Requires a positive integer."_s);
        }
        return;
    }
    case evEnter:
        if (tag == "n"_s) {
            endCommand(state);
            undoSteps(state, 1);
        } else if (tag == "back"_s) {
            endCommand(state);
            undoSteps(state, state().undoStack.size());
        } else {
            endCommand(state);
        }
        return;
    case evKeyword: {
        std::string_view t = ev.text.view();
        if (tag == "n"_s) {
            if (t == "M") {
                EditorState& st = state();
                st.undoMarks.push(st.undoStack.size());
                endCommand(state);
            } else if (t == "B") {
                EditorState& st = state();
                if (!st.undoMarks.empty()) {
                    int64_t m = st.undoMarks.pop();
                    endCommand(state);
                    int64_t n = state().undoStack.size() - m;
                    if (n > 0) undoSteps(state, n);
                    logLine(state, "Mark encountered"_s);
                } else {
                    prompt(state, "back"_s, "keys"_s, "This will undo everything. OK?"_s, "Yes/No"_s, "Y"_s);
                }
            } else if (t == "BE" || t == "E") {
                endCommand(state);
            } else if (t == "A") {
                prompt(state, "auto"_s, "keys"_s, "Enter UNDO Auto mode"_s, "ON/OFF"_s, "ON"_s);
            } else if (t == "C") {
                prompt(state, "control"_s, "keys"_s, "Enter an UNDO control option"_s,
                       "All/None/One/Combine/Layer"_s, "All"_s);
            }
        } else if (tag == "back"_s) {
            endCommand(state);
            if (t == "Y") undoSteps(state, state().undoStack.size());
        } else if (tag == "auto"_s || tag == "control"_s) {
            endCommand(state);
        }
        return;
    }
    default:
        return;
    }
}

void redoStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind != evStart) return;
    endCommand(state);
    redoOnce(state);
}

void mredoStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    switch (kind) {
    case evStart:
        prompt(state, "n"_s, "int"_s, "Enter number of actions or"_s, "All/Last"_s, ""_s);
        return;
    case evNumber: {
        endCommand(state);
        int64_t n = std::max<int64_t>(truncateCount(ev.value), 1);
        // A count beyond the redo stack stops at its end: one "Nothing to redo" at most, instead of
        // one line (and one pass) per count asked for.
        for (int64_t i = 0; i < n; ++i) {
            bool empty = state().redoStack.empty();
            redoOnce(state);
            if (empty) break;
        }
        return;
    }
    case evKeyword: {
        endCommand(state);
        while (!state().redoStack.empty())
            redoOnce(state);
        if (ev.text == "A"_s) logLine(state, "Everything has been redone"_s);
        return;
    }
    case evEnter:
        endCommand(state);
        redoOnce(state);
        return;
    default:
        return;
    }
}

} // namespace zed::cmd
