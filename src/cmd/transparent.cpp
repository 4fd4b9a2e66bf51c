#include "cmd/transparent.hpp"

#include "cmd/engine.hpp"
#include "cmd/input.hpp"
#include "cmd/input_links.hpp"
#include "cmd/names.hpp"
#include "cmd/undo.hpp"
#include "core/drawing.hpp"

#include <cmath>

namespace zed::cmd {

namespace {

rt::Str boolText(bool b) {
    return b ? "1"_s : "0"_s;
}

rt::Str numberText(double v) {
    if (std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < 1e15)
        return rt::Str::of(static_cast<int64_t>(std::round(v)));
    return rt::Str::of(v);
}

// The running snap modes as the OSMODE bit mask (END 1, MID 2, CEN 4, NOD 8, QUA 16, INT 32, INS 64,
// PER 128, TAN 256, NEA 512, APP 2048, EXT 4096, PAR 8192; 16384 when running snaps are off).
int64_t osmodeOf(const EditorState& st) {
    static constexpr int64_t kBits[] = {1, 2, 4, 0, 8, 16, 32, 2048, 4096, 64, 128, 256, 512, 8192};
    int64_t m = 0;
    for (int64_t i = 0; i < 14 && i < st.settings.snaps.size(); ++i)
        if (st.settings.snaps[i]) m |= kBits[i];
    if (!st.settings.osnap) m |= 16384;
    return m;
}

} // namespace

void runTransparent(StateAccess state, const rt::Str& text) {
    rt::Str t = text.trimmed().uppercased();
    std::optional<rt::Str> found = lookupCommand(t);
    rt::Str name = found ? *found : t;
    bool isVar = linkIsVariableName(t);
    if (!(linkIsTransparentName(name) || isVar)) {
        echoInput(state, rt::interp("'", text));
        logLine(state, "** That command may not be invoked transparently **"_s);
        return;
    }
    if (!state().suspended.empty()) {
        logLine(state, "** Transparent commands can't be nested **"_s);
        return;
    }
    echoInput(state, rt::interp("'", text));
    {
        EditorState& st = state();
        SuspendedCommand s{st.commandName, st.step,         st.promptText,     st.keywords, st.defaultValue,
                           st.inputClass,  st.rubberBandOn, st.rubberBandFrom, st.preview,  st.undoRecorded};
        st.suspended.push(std::move(s));
        st.log.push(">>"_s);
        st.undoRecorded = false;
    }
    if (found) {
        startCommand(state, name);
        feedEvent(state, evStart, InputEvent{});
    } else if (isVar) {
        startCommand(state, "SETVAR"_s);
        state().step.strs.set("var"_s, t);
        askVariableValue(state);
    } else {
        startCommand(state, t);
        feedEvent(state, evStart, InputEvent{});
    }
}

std::optional<rt::Str> getVariable(const EditorState& st, const rt::Str& name) {
    rt::Str u = name.uppercased();
    std::string_view n = u.view();
    const core::DrawingHeader& h = st.drawing.header;
    // The variables the engine's own state backs; the full variable table (read and written through
    // the settings commands) answers for the rest once it exists.
    if (n == "ORTHOMODE") return boolText(st.settings.ortho);
    if (n == "GRIDMODE") return boolText(st.settings.grid);
    if (n == "SNAPMODE") return boolText(st.settings.snap);
    if (n == "DYNMODE") return boolText(st.settings.dynamicInput);
    if (n == "LWDISPLAY") return boolText(st.settings.lineweights);
    if (n == "PICKBOX") return rt::Str::of(st.settings.pickbox);
    if (n == "APERTURE") return rt::Str::of(st.settings.aperture);
    if (n == "PICKFIRST") return boolText(st.settings.pickFirst);
    if (n == "PICKSTYLE") return rt::Str::of(st.settings.pickStyle);
    if (n == "OSMODE") return rt::Str::of(osmodeOf(st));
    if (n == "POLARANG") return numberText(st.settings.polarIncrement * 180.0 / 3.141592653589793);
    if (n == "FONTALT") return st.settings.fontAlt;
    if (n == "VIEWTWIST") return numberText(st.viewTwist);
    if (n == "FILLMODE") return boolText(h.fillMode);
    if (n == "QTEXTMODE") return boolText(h.qtextMode);
    if (n == "LTSCALE") return numberText(h.ltScale);
    if (n == "CELTSCALE") return numberText(h.celtScale);
    if (n == "CLAYER") return h.currentLayer;
    if (n == "TEXTSIZE") return numberText(h.textSize);
    if (n == "PDMODE") return rt::Str::of(h.pointMode);
    if (n == "PDSIZE") return numberText(h.pointSize);
    if (n == "FILLETRAD") return numberText(h.filletRadius);
    if (n == "LUNITS") return rt::Str::of(h.linearUnits);
    if (n == "LUPREC") return rt::Str::of(h.linearPrecision);
    if (n == "AUNITS") return rt::Str::of(h.angularUnits);
    if (n == "LASTPOINT") return rt::interp(numberText(st.lastPoint.x), ",", numberText(st.lastPoint.y));
    if (std::optional<double> v = st.remembered.get(u)) return numberText(*v);
    if (n == "SELECTSIMILARMODE") return "130"_s;
    if (n == "LIMCHECK" || n == "TRIMEXTENDMODE") return n == "LIMCHECK" ? "0"_s : "1"_s;
    if (std::optional<rt::Str> v = st.rememberedText.get(u)) return *v;
    return std::nullopt;
}

void askVariableValue(StateAccess state) {
    rt::Str name = state().step.strs.getOr("var"_s, ""_s);
    rt::Str value = getVariable(state(), name).value_or(""_s);
    // Read-only variables: those the variable table marks so, and the view's twist.
    rt::Str kind = getCVarKinds().getOr(name, ""_s);
    bool readOnly = kind.hasPrefix("ro:"_s) || name.uppercased() == "VIEWTWIST"_s;
    if (readOnly) {
        logLine(state, rt::interp(name, " = ", value, " (read only)"));
        endCommand(state);
        return;
    }
    if (name == "FONTALT"_s) {
        prompt(state, "value"_s, "text"_s, rt::interp("Enter new value for ", name, ", or . for none"), ""_s,
               rt::interp("\"", value, "\""));
        return;
    }
    prompt(state, "value"_s, "text"_s, rt::interp("Enter new value for ", name), ""_s, value);
}

// Stand-in for SETVAR of the settings commands: asks the name, then the value, and sets the
// variables the engine's state backs; the rest are kept in the remembered values.
void setvarStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    rt::Str tag = state().step.tag;
    if (kind == evStart) {
        if (state().step.strs.contains("var"_s)) return;
        prompt(state, "name"_s, "text"_s, "Enter variable name or"_s, "?"_s, ""_s);
        return;
    }
    if (kind == evEnter) {
        endCommand(state);
        return;
    }
    if (kind != evText && kind != evKeyword) return;
    if (tag == "name"_s) {
        rt::Str name = ev.text.trimmed().uppercased();
        if (!linkIsVariableName(name)) {
            logLine(state, "Unknown variable name."_s);
            return;
        }
        state().step.strs.set("var"_s, name);
        askVariableValue(state);
        return;
    }
    if (tag != "value"_s) return;
    rt::Str name = state().step.strs.getOr("var"_s, ""_s).uppercased();
    rt::Str text = ev.text.trimmed();
    std::optional<double> v = linkParseReal(text, state().drawing);
    std::string_view n = name.view();
    bool flag = n == "ORTHOMODE" || n == "GRIDMODE" || n == "SNAPMODE" || n == "DYNMODE" ||
                n == "LWDISPLAY" || n == "PICKFIRST" || n == "FILLMODE" || n == "QTEXTMODE";
    if (n == "FONTALT") {
        beginUndoStep(state);
        state().settings.fontAlt = text == "."_s ? ""_s : text;
        endCommand(state);
        return;
    }
    if (!v || (flag && *v != 0.0 && *v != 1.0)) {
        logLine(state, "Invalid value."_s);
        return;
    }
    beginUndoStep(state);
    EditorState& st = state();
    bool b = *v != 0.0;
    if (n == "ORTHOMODE")
        st.settings.ortho = b;
    else if (n == "GRIDMODE")
        st.settings.grid = b;
    else if (n == "SNAPMODE")
        st.settings.snap = b;
    else if (n == "DYNMODE")
        st.settings.dynamicInput = b;
    else if (n == "LWDISPLAY")
        st.settings.lineweights = b;
    else if (n == "PICKFIRST")
        st.settings.pickFirst = b;
    else if (n == "FILLMODE")
        st.drawing.header.fillMode = b;
    else if (n == "QTEXTMODE")
        st.drawing.header.qtextMode = b;
    else if (n == "LTSCALE")
        st.drawing.header.ltScale = *v;
    else if (n == "PDMODE")
        st.drawing.header.pointMode = static_cast<int64_t>(*v);
    else if (n == "TEXTSIZE")
        st.drawing.header.textSize = *v;
    else
        st.remembered.set(name, *v);
    endCommand(state);
}

// Stand-in for ZOOM of the settings commands: the options that leave a view request; the rest of
// the command comes with that subsystem.
void zoomStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    if (kind == evStart) {
        prompt(state, "mode"_s, "real"_s, "Specify corner of window, enter a scale factor (nX or nXP), or"_s,
               "All/Center/Dynamic/Extents/Previous/Scale/Window/Object"_s, "real time"_s);
        return;
    }
    EditorState& st = state();
    if (kind == evKeyword) {
        std::string_view t = ev.text.view();
        if (t == "A" || t == "E")
            st.viewRequestKind = 1;
        else if (t == "P")
            st.viewRequestKind = 5;
        if (st.viewRequestKind != 0) st.viewRequest = ViewRequest{};
        endCommand(state);
    } else if (kind == evNumber && ev.value > 0.0) {
        st.viewRequestKind = 3;
        st.viewRequest = ViewRequest{};
        st.viewRequest.factor = ev.value;
        endCommand(state);
    } else if (kind == evEnter) {
        endCommand(state);
    }
}

// Stand-in for PAN: the real-time pan belongs to the drawing view; here Enter or Escape ends it.
void panStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind == evStart) {
        prompt(state, "pan"_s, "point"_s,
               "Press ESC or ENTER to exit, or right-click to display shortcut menu."_s, ""_s, ""_s);
    } else if (kind == evEnter) {
        endCommand(state);
    }
}

void regenStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind != evStart) return;
    EditorState& st = state();
    st.regenAll = true;
    st.viewRequestKind = 7;
    st.viewRequest = ViewRequest{};
    endCommand(state);
}

} // namespace zed::cmd
