#include "cmd/engine.hpp"

#include "cmd/draw.hpp"
#include "cmd/entities.hpp"
#include "cmd/grips.hpp"
#include "cmd/input_links.hpp"
#include "cmd/layer_flags.hpp"
#include "cmd/select.hpp"
#include "cmd/transparent.hpp"
#include "cmd/undo.hpp"
#include "core/drawing.hpp"
#include "query/index.hpp"
#include "query/pick.hpp"

#include <cmath>
#include <ctime>

namespace zed::cmd {

namespace {

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// ---- Implied selection at the idle prompt ----

void impliedFinish(StateAccess state, const rt::List<Handle>& found) {
    endCommand(state);
    editPickFirst(state, found, false);
}

void impliedStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    switch (kind) {
    case evPoint: {
        if (state().step.tag == "corner"_s) {
            Point2 first = state().step.points.empty() ? Point2{ev.x, ev.y} : state().step.points[0];
            rt::List<Handle> found = selectInWindow(state(), first.x, first.y, ev.x, ev.y, ""_s, false);
            impliedFinish(state, found);
        } else {
            EditorState& st = state();
            st.step.points.push(Point2{ev.x, ev.y});
            st.rubberBandFrom = Point2{ev.x, ev.y};
            st.rubberBandOn = true;
        }
        return;
    }
    case evKeyword: {
        std::string_view t = ev.text.view();
        if (t == "F") {
            prompt(state, "fence"_s, "point"_s, "Specify next fence point or"_s, "Undo"_s, ""_s);
        } else if (t == "WP" || t == "CP") {
            state().step.strs.set("poly"_s, ev.text);
            prompt(state, "poly"_s, "point"_s, "Specify endpoint of line or"_s, "Undo"_s, ""_s);
        } else if (t == "U") {
            EditorState& st = state();
            if (st.step.points.size() >= 2) st.step.points.pop();
        }
        return;
    }
    case evEnter: {
        const EditorState& st = state();
        rt::Str tag = st.step.tag;
        if (tag == "fence"_s || tag == "poly"_s) {
            LayerFlagSets flags = collectLayerFlags(st.drawing);
            rt::List<Handle> found;
            if (tag == "fence"_s) {
                found = query::pickByFence(st.spatialIndex, st.step.points, flags, false);
            } else {
                bool window = st.step.strs.getOr("poly"_s, ""_s) == "WP"_s;
                if (st.step.points.size() >= 2)
                    found = query::pickByPolygon(st.spatialIndex, st.step.points, !window, flags, false);
            }
            impliedFinish(state, found);
        } else {
            endCommand(state);
        }
        return;
    }
    case evCursor: {
        EditorState& st = state();
        if (st.step.tag == "corner"_s) {
            if (st.step.points.empty()) return;
            Point2 p1 = st.step.points[0];
            double t = st.viewTwist;
            double u1 = t == 0.0 ? p1.x : p1.x * std::cos(t) - p1.y * std::sin(t);
            double u2 = t == 0.0 ? ev.x : ev.x * std::cos(t) - ev.y * std::sin(t);
            core::Entity box = makeTwistedSelectionPreview(st, p1.x, p1.y, ev.x, ev.y, u1 > u2);
            state().preview = rt::List<core::Entity>{box};
        } else {
            rt::List<Point2> pts = st.step.points;
            pts.push(Point2{ev.x, ev.y});
            core::Entity poly = selectionPolyline(pts, st.step.tag != "fence"_s);
            state().preview = rt::List<core::Entity>{poly};
        }
        return;
    }
    default:
        return;
    }
}

// The sub-dispatcher of the annotation tools: of its commands the engine serves QTEXT and FILL;
// the dimension, leader, text and field tools answer here once they exist.
bool dispatchAn(StateAccess state, int32_t kind, const InputEvent& ev) {
    const rt::Str& name = state().commandName;
    if (isOneOf(name, {"QTEXT", "FILL"})) {
        qtextStep(state, kind, ev);
        return true;
    }
    return false;
}

// Stand-in for the cascading erase of the civil command framework: selects objects (taking the
// pick-first set) and erases them; the civil cascade comes with that framework.
void eraseStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind == evStart) {
        selectObjects(state, "Select objects"_s, true, false);
    } else if (kind == evSelected) {
        rt::List<Handle> handles = state().step.handles;
        eraseEntities(state, handles);
        endCommand(state);
    }
}

} // namespace

// ---- Editor state and prompts -------------------------------------------------------------------

EditorState newEditorState(core::Drawing drawing) {
    EditorState st;
    st.drawing = std::move(drawing);
    StateAccess state = StateAccess::of(st);
    indexQuery(state);
    return st;
}

StepState newStepState() {
    return StepState{};
}

rt::Str keywordAbbreviation(const rt::Str& word) {
    std::string abbrev;
    bool sawLower = false;
    for (char c : word.view()) {
        if (isUpper(c))
            abbrev += c;
        else if (isDigit(c)) {
            if (!abbrev.empty()) abbrev += c;
        } else if (isLower(c))
            sawLower = true;
    }
    if (!abbrev.empty() && sawLower) return rt::Str(abbrev);
    std::string whole;
    rt::Str upper = word.uppercased();
    for (char c : upper.view())
        if (c != ' ') whole += c;
    return rt::Str(whole);
}

rt::List<Keyword> splitKeywords(const rt::Str& options) {
    rt::List<Keyword> out;
    if (options.empty()) return out;
    for (const rt::Str& piece : options.split("/"_s)) {
        if (piece.empty()) continue;
        out.push(Keyword{piece, keywordAbbreviation(piece)});
    }
    return out;
}

rt::Str formatPromptLine(const rt::Str& text, const rt::List<Keyword>& keywords,
                         const rt::Str& defaultValue) {
    std::string line(text.view());
    if (!keywords.empty()) {
        line += " [";
        for (int64_t i = 0; i < keywords.size(); ++i) {
            if (i > 0) line += "/";
            line += keywords[i].text.view();
        }
        line += "]";
    }
    if (!defaultValue.empty()) {
        line += " <";
        line += defaultValue.view();
        line += ">";
    }
    if (line.empty() || line.back() != ':') line += ":";
    return rt::Str(line);
}

int32_t inputClassOf(const rt::Str& kind) {
    if (isOneOf(kind, {"point", "pointtext"})) return 1;
    if (kind == "objects"_s) return 2;
    if (isOneOf(kind, {"object", "objecttext"})) return 3;
    if (kind == "text"_s) return 5;
    return 4;
}

void prompt(StateAccess state, const rt::Str& tag, const rt::Str& inputKind, const rt::Str& text,
            const rt::Str& options, const rt::Str& defaultValue) {
    EditorState& st = state();
    st.step.tag = tag;
    st.step.inputKind = inputKind;
    st.step.hiddenKeywords = {};
    bool arcFlip = st.commandName == "ARC"_s &&
                   isOneOf(tag, {"endc", "angle", "chord", "cser", "seangle", "seradius", "sedir", "cont"});
    bool plineFlip =
        st.commandName == "PLINE"_s && st.step.strs.getOr("mode"_s, ""_s) == "arc"_s && tag == "arcend"_s;
    if (arcFlip || plineFlip) st.step.hiddenKeywords = rt::List<rt::Str>{"Flip"_s};
    st.promptText = text;
    st.keywords = splitKeywords(options);
    st.defaultValue = defaultValue;
    st.inputClass = inputClassOf(inputKind);
}

namespace {
void clearTransient(EditorState& st) {
    st.preview = {};
    st.ghosts = {};
    st.highlight = {};
    st.rubberBandOn = false;
    st.rubberBandFrom = Point2{};
    st.angleOverrideOn = false;
    st.angleOverride = 0.0;
    for (int64_t i = 0; i < st.snapOverride.size(); ++i)
        if (st.snapOverride[i]) st.snapOverride.set(i, false);
    st.pointModifier = ""_s;
}
} // namespace

void startCommand(StateAccess state, const rt::Str& name) {
    EditorState& st = state();
    st.commandName = name;
    st.step = newStepState();
    clearTransient(st);
    st.undoRecorded = false;
}

void endCommand(StateAccess state) {
    EditorState& st = state();
    st.undoRecorded = false;
    st.commandName = ""_s;
    st.step = newStepState();
    st.promptText = "Command:"_s;
    st.keywords = {};
    st.defaultValue = ""_s;
    st.inputClass = 0;
    clearTransient(st);
    if (!st.suspended.empty()) {
        SuspendedCommand s = st.suspended.pop();
        st.commandName = s.commandName;
        st.step = s.step;
        st.promptText = s.promptText;
        st.keywords = s.keywords;
        st.defaultValue = s.defaultValue;
        st.inputClass = s.inputClass;
        st.rubberBandOn = s.rubberBandOn;
        st.rubberBandFrom = s.rubberBandFrom;
        st.preview = s.preview;
        st.log.push(rt::interp("Resuming ", s.commandName, " command."));
        st.undoRecorded = s.undoRecorded;
    }
}

void runCommand(StateAccess state, const rt::Str& name, const rt::Str& typedName, bool typed) {
    {
        EditorState& st = state();
        if (linkDropsSelection(name)) {
            st.selection = {};
            st.hotGrips = {};
        }
        if (name != "ERASE"_s) st.arrayItemSelection = {};
    }
    startCommand(state, name);
    {
        EditorState& st = state();
        st.step.strs.set("typed"_s, typedName);
        st.step.strs.set("how"_s, typed ? "typed"_s : "run"_s);
        if (typedName.hasPrefix("-"_s)) st.step.strs.set("dash"_s, "1"_s);
        if (!name.hasPrefix("_"_s)) st.lastCommand = name;
    }
    feedEvent(state, evStart, InputEvent{});
}

void cancelCommand(StateAccess state, bool echo) {
    if (state().step.selecting)
        state().selection = {};
    else
        feedEvent(state, evCancel, InputEvent{});
    EditorState& st = state();
    if (!st.commandName.empty()) {
        if (echo) st.log.push("*Cancel*"_s);
        st.suspended = {};
        endCommand(state);
    }
    state().suspended = {};
}

bool isOneOf(const rt::Str& text, std::initializer_list<const char*> words) {
    std::string_view v = text.view();
    for (const char* w : words)
        if (v == w) return true;
    return false;
}

void logLine(StateAccess state, rt::Str line) {
    state().log.push(std::move(line));
}

// ---- Routing ------------------------------------------------------------------------------------

void feedEvent(StateAccess state, int32_t kind, const InputEvent& payload) {
    rt::Str name = state().commandName;
    std::string_view n = name.view();
    if (n == "_IMPLIED")
        impliedStep(state, kind, payload);
    else if (n == "_GRIP")
        gripStep(state, kind, payload);
    else if (n == "_CVGRIP")
        civilGripStep(state, kind, payload);
    else if (n == "_ARRGRIP")
        arrayGripStep(state, kind, payload);
    else if (n == "SETVAR")
        setvarStep(state, kind, payload);
    else
        dispatchCommand(state, kind, payload);
}

namespace {
rt::Str stripPrefixes(rt::Str t) {
    while (t.hasPrefix("_"_s) || t.hasPrefix("."_s) || t.hasPrefix("'"_s))
        t = t.slice(1, t.count());
    return t;
}
} // namespace

std::optional<rt::Str> lookupCommand(const rt::Str& text) {
    rt::Str name = stripPrefixes(text.trimmed().uppercased());
    if (name.empty()) return std::nullopt;
    return linkLookupAlias(name);
}

void submitCommandLine(StateAccess state, const rt::Str& text, bool typed) {
    rt::Str trimmed = text.trimmed();
    rt::Str name = stripPrefixes(trimmed).uppercased();
    logLine(state, rt::interp("Command: ", typed ? trimmed : name));
    std::optional<rt::Str> found = lookupCommand(name);
    if (found) {
        if (typed && name != *found && !name.hasPrefix("-"_s)) logLine(state, *found);
        runCommand(state, *found, name, typed);
        return;
    }
    if (!name.empty() && linkIsVariableName(name)) {
        runCommand(state, "SETVAR"_s, ""_s, true);
        state().step.strs.set("var"_s, name);
        askVariableValue(state);
        return;
    }
    logLine(state, rt::interp("Unknown command \"", name, "\".  Press F1 for help."));
}

void repeatLastCommand(StateAccess state) {
    rt::Str last = state().lastCommand;
    if (!last.empty())
        submitCommandLine(state, last, true);
    else
        logLine(state, "Command:"_s);
}

// ---- Dispatcher ---------------------------------------------------------------------------------

void dispatchCommand(StateAccess state, int32_t kind, const InputEvent& payload) {
    rt::Str name = state().commandName;
    std::string_view n = name.view();
    // The built-in names in their order of comparison; names whose commands have not been built
    // yet fall through to the message below.
    if (n == "LINE") return lineStep(state, kind, payload);
    if (n == "RAY") return rayStep(state, kind, payload);
    if (isOneOf(name, {"TABLESTYLE", "LAYER", "DIMSTYLE", "STYLE", "MLEADERSTYLE", "PROPERTIES", "QSELECT",
                       "FIND", "OPTIONS", "DSETTINGS", "ABOUT", "HELP"}))
        return requestPanel(state, kind, payload, name);
    if (n == "SELECT") return selectStep(state, kind, payload);
    if (n == "SELECTALL") return selectallStep(state, kind, payload);
    if (n == "SELECTSIMILAR") return selectsimilarStep(state, kind, payload);
    if (n == "ZOOM") return zoomStep(state, kind, payload);
    if (n == "PAN") return panStep(state, kind, payload);
    if (n == "REGEN") return regenStep(state, kind, payload);
    if (isOneOf(name, {"NEW", "OPEN", "QSAVE", "SAVE", "SAVEAS", "CLOSE", "EXPORT", "QUIT"}))
        return fileCommandStep(state, kind, payload);
    if (n == "ERASE") return eraseStep(state, kind, payload);
    if (n == "U") return uStep(state, kind, payload);
    if (n == "UNDO") return undoStep(state, kind, payload);
    if (n == "REDO") return redoStep(state, kind, payload);
    if (n == "MREDO") return mredoStep(state, kind, payload);
    // The sub-dispatchers of the other subsystems, in their order; of them only the annotation
    // tools' (QTEXT and FILL) is served so far.
    if (dispatchAn(state, kind, payload)) return;
    if (kind == evStart) {
        logLine(state, rt::interp(name, " isn't available yet."));
        endCommand(state);
    }
}

void requestPanel(StateAccess state, int32_t kind, const InputEvent&, const rt::Str& name) {
    if (kind != evStart) return;
    EditorState& st = state();
    st.shellRequestKind = 7;
    st.shellRequest = ShellRequest{name};
    endCommand(state);
}

void fileCommandStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind != evStart) return;
    EditorState& st = state();
    rt::Str name = st.commandName;
    std::string_view n = name.view();
    // Fields are brought up to date for saving and plotting by the field commands once they exist;
    // until then the drawing is saved as it is.
    if (n == "EXPORT") st.remembered.set("PLOTDATE"_s, static_cast<double>(std::time(nullptr)));
    int32_t req = 0;
    if (n == "NEW")
        req = 1;
    else if (n == "OPEN")
        req = 2;
    else if (n == "QSAVE")
        req = 3;
    else if (n == "SAVE" || n == "SAVEAS")
        req = 4;
    else if (n == "CLOSE")
        req = 9;
    else if (n == "EXPORT")
        req = 5;
    else if (n == "QUIT")
        req = 8;
    st.shellRequestKind = req;
    st.shellRequest = ShellRequest{};
    endCommand(state);
}

void uStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind != evStart) return;
    endCommand(state);
    undoSteps(state, 1);
}

void selectStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind == evStart) {
        selectObjects(state, "Select objects"_s, false, false);
    } else if (kind == evSelected) {
        state().previousSelection = state().step.handles;
        endCommand(state);
    }
}

// ---- The spatial index ---------------------------------------------------------------------------

void indexQuery(StateAccess state) {
    EditorState& st = state();
    int64_t layout = st.drawing.currentLayout;
    bool rebuild = !st.indexBuilt || st.indexLayout != layout ||
                   query::indexIsStale(st.spatialIndex, st.drawing);
    if (rebuild) {
        st.spatialIndex = query::buildIndex(st.drawing);
        st.indexBuilt = true;
        st.indexLayout = layout;
        st.dirtyHandles2 = {};
        return;
    }
    if (st.dirtyHandles2.empty()) return;
    // Only the queued entities are indexed again; the index keys draw order by each entity's place
    // in the list, so nothing else is renumbered.
    rt::List<core::Handle> changed;
    for (const auto& [h, v] : st.dirtyHandles2) changed.push(h);
    query::refreshIndexEntities(st.spatialIndex, st.drawing, changed);
    st.dirtyHandles2 = {};
}

} // namespace zed::cmd
