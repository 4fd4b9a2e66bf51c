#include "cmd/input.hpp"

#include "cmd/engine.hpp"
#include "cmd/input_links.hpp"
#include "cmd/transparent.hpp"

#include <cmath>
#include <string>

namespace zed::cmd {

namespace {

rt::Str withoutBlanks(const rt::Str& s) {
    std::string out;
    for (char c : s.view())
        if (c != ' ') out += c;
    return rt::Str(out);
}

InputEvent pointEvent(Point2 p) {
    InputEvent e;
    e.x = p.x;
    e.y = p.y;
    return e;
}

InputEvent numberEvent(double v) {
    InputEvent e;
    e.value = v;
    return e;
}

InputEvent textEvent(const rt::Str& t) {
    InputEvent e;
    e.text = t;
    return e;
}

InputEvent pickEvent(Point2 p, double aperture, bool remove) {
    InputEvent e;
    e.x = p.x;
    e.y = p.y;
    e.aperture = aperture;
    e.flag = remove;
    return e;
}

Validated accept(int32_t kind, InputEvent ev) {
    return Validated{true, kind, std::move(ev)};
}

Validated refuse(StateAccess state, const rt::Str& t, std::initializer_list<const char*> lines) {
    echoInput(state, t);
    for (const char* l : lines)
        logLine(state, rt::Str(l));
    return Validated{};
}

// A direct distance: the number along the cursor's direction from the rubber band or last point.
std::optional<Point2> directDistancePoint(const EditorState& st, double v) {
    Point2 base;
    if (st.rubberBandOn)
        base = st.rubberBandFrom;
    else if (st.lastPointSet)
        base = st.lastPoint;
    else
        return std::nullopt;
    double a = directDistanceAngle(st, base);
    return Point2{base.x + v * std::cos(a), base.y + v * std::sin(a)};
}

void restoreSavedPrompt(EditorState& st) {
    st.promptText = st.savedPromptText;
    st.keywords = st.savedKeywords;
    st.defaultValue = st.savedDefault;
}

} // namespace

// ---- Typed input --------------------------------------------------------------------------------

void echoInput(StateAccess state, const rt::Str& text) {
    const EditorState& st = state();
    rt::Str line = formatPromptLine(st.promptText, st.keywords, st.defaultValue);
    logLine(state, text.empty() ? line : rt::interp(line, " ", text));
}

bool isLetterWord(const rt::Str& text) {
    if (text.empty()) return false;
    for (char c : text.view())
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool isZoomOrPan(const rt::Str& text) {
    std::optional<rt::Str> name = lookupCommand(text.uppercased());
    return name && (*name == "ZOOM"_s || *name == "PAN"_s);
}

bool isQuickTrimMode(const EditorState& st) {
    if (!(st.commandName == "TRIM"_s || st.commandName == "EXTEND"_s)) return false;
    if (st.step.tag != "target"_s || st.step.selecting) return false;
    std::optional<double> mode = st.remembered.get("TRIMEXTENDMODE"_s);
    if (mode && *mode != 1.0) return false;
    return st.step.strs.getOr("mode"_s, ""_s) != "standard"_s;
}

std::optional<Keyword> matchKeyword(const rt::Str& text, const rt::List<Keyword>& keywords) {
    rt::Str t = withoutBlanks(text.trimmed().uppercased());
    if (t.empty()) return std::nullopt;
    for (const Keyword& k : keywords)
        if (t == k.abbrev.uppercased()) return k;
    for (const Keyword& k : keywords)
        if (t == withoutBlanks(k.text.uppercased())) return k;
    for (const Keyword& k : keywords) {
        rt::Str ab = k.abbrev.uppercased();
        rt::Str full = withoutBlanks(k.text.uppercased());
        if (t.byteSize() >= ab.byteSize() && t.hasPrefix(ab) && full.hasPrefix(t)) return k;
    }
    return std::nullopt;
}

Validated validateInput(StateAccess state, const rt::Str& text) {
    rt::Str t = text.trimmed();
    if (t.empty()) return accept(evEnter, InputEvent{});
    const EditorState& st = state();
    rt::Str kind = st.step.inputKind;
    if (kind == "text"_s) {
        rt::Str u = t.uppercased();
        for (const Keyword& k : st.keywords)
            if (u == k.abbrev.uppercased() || u == k.text.uppercased())
                return accept(evKeyword, textEvent(k.abbrev));
        return accept(evText, textEvent(text));
    }
    if (std::optional<Keyword> k = matchKeyword(t, st.keywords))
        return accept(evKeyword, textEvent(k->abbrev));
    if (st.step.hiddenKeywords.contains(t.uppercased())) return accept(evKeyword, textEvent(t.uppercased()));

    const core::Drawing& d = st.drawing;
    auto point = [&]() { return parsePoint(t, d, st.lastPointSet, st.lastPoint); };
    double aperture = st.viewHeight * 0.005;
    if (kind == "point"_s) {
        if (std::optional<Point2> p = point()) return accept(evPoint, pointEvent(*p));
        if (std::optional<double> v = linkParseReal(t, d))
            if (std::optional<Point2> p = directDistancePoint(st, *v)) return accept(evPoint, pointEvent(*p));
        return refuse(state, t, {"Point or option keyword required."});
    }
    if (kind == "dist"_s) {
        if (std::optional<double> v = linkParseReal(t, d)) return accept(evNumber, numberEvent(*v));
        if (std::optional<Point2> p = point()) return accept(evPoint, pointEvent(*p));
        return refuse(state, t, {"Requires numeric distance, second point, or option keyword."});
    }
    if (kind == "real"_s) {
        if (std::optional<double> v = linkParseReal(t, d)) return accept(evNumber, numberEvent(*v));
        if (std::optional<Point2> p = point()) return accept(evPoint, pointEvent(*p));
        return refuse(state, t, {"Requires numeric value or option keyword."});
    }
    if (kind == "angle"_s || kind == "dir"_s) {
        std::optional<double> a = kind == "angle"_s ? linkParseAngleInput(t, d) : linkParseBearing(t, d);
        if (a) return accept(evNumber, numberEvent(*a));
        if (std::optional<Point2> p = point()) return accept(evPoint, pointEvent(*p));
        return refuse(state, t, {"Requires a valid numeric angle, second point, or option keyword."});
    }
    if (kind == "int"_s) {
        if (std::optional<int64_t> v = linkParseInteger(t, d))
            return accept(evNumber, numberEvent(static_cast<double>(*v)));
        return refuse(state, t, {"Requires an integer value or option keyword."});
    }
    if (kind == "pointtext"_s) {
        if (std::optional<Point2> p = point()) return accept(evPoint, pointEvent(*p));
        return accept(evText, textEvent(t));
    }
    if (kind == "objecttext"_s) {
        if (std::optional<Point2> p = point()) return accept(evPick, pickEvent(*p, aperture, false));
        return accept(evText, textEvent(t));
    }
    if (isOneOf(kind, {"object", "objects"})) {
        if (std::optional<Point2> p = point()) return accept(evPick, pickEvent(*p, aperture, false));
        return refuse(state, t, {"*Invalid selection*", "Expects a point or Last"});
    }
    if (kind == "keys"_s) return refuse(state, t, {"Invalid option keyword."});
    return accept(evText, textEvent(text));
}

void submitInput(StateAccess state, int32_t actionKind, const UiPayload& payload) {
    switch (actionKind) {
    case uiText: {
        rt::Str t = payload.text.trimmed();
        if (t.hasPrefix("'"_s) && t.count() > 1) {
            runTransparent(state, t.slice(1, t.count()));
            return;
        }
        rt::Str kind = state().step.inputKind;
        if (!isOneOf(kind, {"text", "keys", "object", "objecttext"}) && isLetterWord(t) && isZoomOrPan(t) &&
            !matchKeyword(t, state().keywords)) {
            runTransparent(state, t);
            return;
        }
        if (kind == "point"_s && applyPointOverride(state, t)) return;
        Validated v = validateInput(state, payload.text);
        if (!v.accepted) return;
        echoInput(state, t);
        submitEvent(state, v.kind, v.payload);
        return;
    }
    case uiEnter:
        echoInput(state, ""_s);
        submitEvent(state, evEnter, InputEvent{});
        return;
    case uiPoint: {
        echoInput(state, ""_s);
        const EditorState& st = state();
        if (st.inputClass == 2 || st.inputClass == 3) {
            submitEvent(state, evPick, pickEvent(Point2{payload.x, payload.y}, st.viewHeight * 0.005, false));
            return;
        }
        submitEvent(state, evPoint, pointEvent(projectOnOverride(st, Point2{payload.x, payload.y})));
        return;
    }
    case uiPointPick: {
        echoInput(state, ""_s);
        const EditorState& st = state();
        if (st.inputClass == 1 || st.inputClass == 4) {
            submitEvent(state, evPoint, pointEvent(projectOnOverride(st, Point2{payload.x, payload.y})));
            return;
        }
        submitEvent(state, evPick, pickEvent(Point2{payload.x, payload.y}, payload.aperture, payload.remove));
        return;
    }
    case uiWindow: {
        echoInput(state, ""_s);
        InputEvent e;
        e.x = payload.x;
        e.y = payload.y;
        e.x2 = payload.x2;
        e.y2 = payload.y2;
        e.flag = payload.remove;
        submitEvent(state, evRectangle, e);
        return;
    }
    case uiAnswer: {
        rt::Str u = payload.text.uppercased();
        const EditorState& st = state();
        bool arcMode = st.commandName == "ARC"_s ||
                       (st.commandName == "PLINE"_s && st.step.strs.getOr("mode"_s, ""_s) == "arc"_s);
        if (u == "FLIP"_s && arcMode) {
            EditorState& w = state();
            bool on = w.step.strs.getOr("flip"_s, ""_s) == "1"_s;
            w.step.strs.set("flip"_s, on ? "0"_s : "1"_s);
            if (w.cursorSet) feedEvent(state, evCursor, pointEvent(w.cursor));
            return;
        }
        rt::Str lower = payload.text.lowercased();
        std::optional<Keyword> match;
        for (const Keyword& k : st.keywords)
            if (k.text.lowercased() == lower || k.abbrev.lowercased() == lower) match = k;
        if (match) {
            echoInput(state, match->abbrev);
            submitEvent(state, evKeyword, textEvent(match->abbrev));
            return;
        }
        UiPayload asText = payload;
        submitInput(state, uiText, asText);
        return;
    }
    case uiTrimPath:
        // The quick trim path is the trim command's; it asks for it only while it waits for
        // objects, and the command itself is not built yet.
        if (!isQuickTrimMode(state())) return;
        echoInput(state, ""_s);
        state().step.points = {};
        return;
    default:
        return;
    }
}

// ---- Point input --------------------------------------------------------------------------------

Point2 projectOnOverride(const EditorState& st, Point2 p) {
    if (!(st.angleOverrideOn && st.rubberBandOn)) return p;
    double dx = std::cos(st.angleOverride), dy = std::sin(st.angleOverride);
    Point2 b = st.rubberBandFrom;
    double t = (p.x - b.x) * dx + (p.y - b.y) * dy;
    return Point2{b.x + dx * t, b.y + dy * t};
}

std::optional<Point2> parsePoint(const rt::Str& text, const core::Drawing& drawing, bool lastPointSet,
                                 Point2 lastPoint) {
    rt::Str s = text.trimmed();
    if (s.empty()) return std::nullopt;
    Point2 base{drawing.ucsOriginX, drawing.ucsOriginY};
    double r = drawing.ucsAngle;
    if (s.hasPrefix("@"_s)) {
        s = s.slice(1, s.count()).trimmed();
        if (s.hasPrefix("*"_s)) {
            s = s.slice(1, s.count()).trimmed();
            r = 0.0;
        }
        base = lastPointSet ? lastPoint : Point2{0.0, 0.0};
        if (s.empty()) return base;
    } else if (s.hasPrefix("#"_s)) {
        s = s.slice(1, s.count()).trimmed();
    } else if (s.hasPrefix("*"_s)) {
        s = s.slice(1, s.count()).trimmed();
        base = Point2{0.0, 0.0};
        r = 0.0;
    }
    int64_t lt = s.indexOf("<"_s);
    if (lt >= 0) {
        rt::Str d = s.slice(0, lt).trimmed();
        rt::Str a = s.slice(lt + 1, s.count());
        if (d.empty()) return std::nullopt;
        std::optional<double> dist = linkParseReal(d, drawing);
        std::optional<double> ang = linkParseBearing(a.trimmed(), drawing);
        if (!dist || !ang) return std::nullopt;
        return Point2{base.x + *dist * std::cos(r + *ang), base.y + *dist * std::sin(r + *ang)};
    }
    rt::List<rt::Str> parts = s.split(","_s);
    if (parts.size() == 1) parts = s.words();
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    std::optional<double> x = linkParseReal(parts[0].trimmed(), drawing);
    std::optional<double> y = linkParseReal(parts[1].trimmed(), drawing);
    if (!x || !y) return std::nullopt;
    if (parts.size() == 3 && !linkParseReal(parts[2].trimmed(), drawing)) return std::nullopt;
    double px = *x, py = *y;
    if (r != 0.0) {
        double c = std::cos(r), sn = std::sin(r);
        double tx = px * c - py * sn;
        py = px * sn + py * c;
        px = tx;
    }
    return Point2{base.x + px, base.y + py};
}

double directDistanceAngle(const EditorState& st, Point2 base) {
    if (st.angleOverrideOn) return st.angleOverride;
    if (st.cursorSet && std::hypot(st.cursor.x - base.x, st.cursor.y - base.y) > 1e-9)
        return std::atan2(st.cursor.y - base.y, st.cursor.x - base.x);
    return 0.0;
}

std::optional<int64_t> snapModeOfWord(const rt::Str& word) {
    static constexpr const char* kModes[] = {"END", "MID", "CEN", "GCE", "NOD", "QUA", "INT",
                                             "APP", "EXT", "INS", "PER", "TAN", "NEA", "PAR"};
    std::string_view w = word.view();
    if (w.size() < 3) return std::nullopt;
    for (int64_t i = 0; i < 14; ++i)
        if (w.substr(0, 3) == kModes[i]) return i;
    return std::nullopt;
}

bool applyPointOverride(StateAccess state, const rt::Str& text) {
    rt::Str u = text.uppercased();
    if (u.hasPrefix("<"_s) && u.count() > 1) {
        std::optional<double> a = linkParseBearing(text.slice(1, text.count()).trimmed(), state().drawing);
        if (!a) return false;
        echoInput(state, text);
        EditorState& st = state();
        st.angleOverride = *a;
        st.angleOverrideOn = true;
        logLine(state, rt::interp("Angle Override: ", linkFormatAngle(st.drawing, *a)));
        return true;
    }
    bool idle = state().pointModifier.empty();
    if ((u == "FRO"_s || u == "FROM"_s) && idle) {
        echoInput(state, text);
        beginPointModifier(state, "from"_s);
        return true;
    }
    if ((u == "M2P"_s || u == "MTP"_s) && idle) {
        echoInput(state, text);
        beginPointModifier(state, "mid1"_s);
        return true;
    }
    static constexpr const char* kWords[] = {
        "END", "ENDP",      "ENDPOINT", "MID",      "MIDPOINT", "CEN",           "CENTER", "GCE",
        "NOD", "NODE",      "QUA",      "QUADRANT", "INT",      "INTERSECTION",  "APP",    "APPINT",
        "EXT", "EXTENSION", "INS",      "INSERT",   "PER",      "PERPENDICULAR", "TAN",    "TANGENT",
        "NEA", "NEAREST",   "PAR",      "PARALLEL", "NON",      "NONE"};
    bool snapWord = false;
    for (const char* w : kWords)
        if (u.view() == w) snapWord = true;
    if (!snapWord) return false;
    echoInput(state, text);
    EditorState& st = state();
    rt::List<bool> flags;
    flags.push(true);
    std::optional<int64_t> mode = (u == "NON"_s || u == "NONE"_s) ? std::nullopt : snapModeOfWord(u);
    for (int64_t i = 0; i < 14; ++i)
        flags.push(mode && *mode == i);
    st.snapOverride = flags;
    if (mode) logLine(state, "of"_s);
    return true;
}

void beginPointModifier(StateAccess state, const rt::Str& mode) {
    EditorState& st = state();
    st.pointModifier = mode;
    st.savedPromptText = st.promptText;
    st.savedKeywords = st.keywords;
    st.savedDefault = st.defaultValue;
    st.promptText = mode == "from"_s ? "Base point"_s : "First point of mid"_s;
    st.keywords = {};
    st.defaultValue = ""_s;
}

void submitEvent(StateAccess state, int32_t kind, const InputEvent& payload) {
    if (kind == evPoint) {
        EditorState& st = state();
        Point2 p{payload.x, payload.y};
        std::optional<double> limcheck = st.remembered.get("LIMCHECK"_s);
        const rt::Str& name = st.commandName;
        if (limcheck && *limcheck == 1.0 && !name.empty() && !name.hasPrefix("_"_s) && name != "LIMITS"_s &&
            name != "ZOOM"_s && name != "PAN"_s) {
            // The limits of the current space: a layout's own on a layout tab.
            Point2 a = st.drawing.header.limMin, b = st.drawing.header.limMax;
            int64_t l = st.drawing.currentLayout;
            if (l >= 0 && l < st.drawing.layouts.size()) {
                a = st.drawing.layouts[l].limMin;
                b = st.drawing.layouts[l].limMax;
            }
            bool inside = p.x >= std::min(a.x, b.x) - 1e-9 && p.x <= std::max(a.x, b.x) + 1e-9 &&
                          p.y >= std::min(a.y, b.y) - 1e-9 && p.y <= std::max(a.y, b.y) + 1e-9;
            if (!inside) {
                logLine(state, "**Outside limits"_s);
                return;
            }
        }
        st.lastPoint = p;
        st.lastPointSet = true;
        st.angleOverrideOn = false;
        st.angleOverride = 0.0;
        for (int64_t i = 0; i < st.snapOverride.size(); ++i)
            if (st.snapOverride[i]) st.snapOverride.set(i, false);
        rt::Str mod = st.pointModifier;
        if (mod == "from"_s) {
            st.pointModifier = "offset"_s;
            st.modifierBase = p;
            st.promptText = "<Offset>"_s;
            st.keywords = {};
            st.defaultValue = ""_s;
            return;
        }
        if (mod == "offset"_s) {
            st.pointModifier = ""_s;
            restoreSavedPrompt(st);
        } else if (mod == "mid1"_s) {
            st.pointModifier = "mid2"_s;
            st.modifierBase = p;
            st.promptText = "Second point of mid"_s;
            return;
        } else if (mod == "mid2"_s) {
            st.pointModifier = ""_s;
            restoreSavedPrompt(st);
            Point2 m{(p.x + st.modifierBase.x) * 0.5, (p.y + st.modifierBase.y) * 0.5};
            st.lastPoint = m;
            st.lastPointSet = true;
            feedEvent(state, evPoint, pointEvent(m));
            return;
        }
        feedEvent(state, evPoint, pointEvent(p));
        return;
    }
    EditorState& st = state();
    if (!st.pointModifier.empty() && kind != evCursor) {
        st.pointModifier = ""_s;
        restoreSavedPrompt(st);
    }
    feedEvent(state, kind, payload);
}

} // namespace zed::cmd
