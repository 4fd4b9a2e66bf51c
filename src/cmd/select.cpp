#include "cmd/select.hpp"

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/input.hpp"
#include "cmd/input_links.hpp"
#include "cmd/transparent.hpp"
#include "core/drawing.hpp"
#include "query/pick.hpp"
#include "query/pieces.hpp"

#include <cmath>

namespace zed::cmd {

namespace {

// The view axis of a point: its x turned by the view twist.
double viewU(double x, double y, double t) {
    return t == 0.0 ? x : x * std::cos(t) - y * std::sin(t);
}

bool crossingByDirection(double x1, double y1, double x2, double y2, double t) {
    return viewU(x1, y1, t) > viewU(x2, y2, t);
}

void rubberBand(EditorState& st, Point2 p) {
    st.rubberBandOn = true;
    st.rubberBandFrom = p;
}

void rubberBandOff(EditorState& st) {
    st.rubberBandOn = false;
    st.rubberBandFrom = Point2{};
}

void pointPrompt(EditorState& st, const rt::Str& text, const rt::Str& options) {
    st.promptText = text;
    st.keywords = splitKeywords(options);
    st.defaultValue = ""_s;
    st.inputClass = 1;
}

rt::Str mainPromptLine(const EditorState& st) {
    return formatPromptLine(st.step.selectPrompt, {}, ""_s);
}

void pickAt(StateAccess state, Point2 p, double aperture, bool remove);

void pointAt(StateAccess state, Point2 p) {
    rt::Str mode = state().step.selectMode;
    if (mode.empty()) {
        pickAt(state, p, state().viewHeight * 0.005, false);
        return;
    }
    if (isOneOf(mode, {"W", "C", "BOX", "implied"})) {
        if (state().step.selectPoints.empty()) {
            echoPromptAnswer(state, ""_s);
            EditorState& st = state();
            st.step.selectPoints = rt::List<Point2>{p};
            rubberBand(st, p);
            pointPrompt(st, "Specify opposite corner"_s, ""_s);
            return;
        }
        const EditorState& st = state();
        Point2 p1 = st.step.selectPoints.front();
        rt::Str word = mode == "W"_s ? "W"_s : mode == "C"_s ? "C"_s : ""_s;
        rt::List<Handle> found = selectInWindow(st, p1.x, p1.y, p.x, p.y, word, true);
        rt::Str prefix = rt::interp(formatPromptLine(st.promptText, st.keywords, ""_s), " ");
        rt::List<Point2> outline = twistedBoxPolygon(p1.x, p1.y, p.x, p.y, st.viewTwist);
        EditorState& w = state();
        w.step.selectOutline = outline;
        bool saved = w.step.selectRemoving;
        if (w.step.strs.getOr("selShift"_s, ""_s) == "1"_s) w.step.selectRemoving = true;
        applySelectionStep(state, found, prefix);
        state().step.selectRemoving = saved;
        state().step.strs.set("selShift"_s, ""_s);
        resumeSelectPrompt(state);
        return;
    }
    echoPromptAnswer(state, ""_s);
    EditorState& st = state();
    st.step.selectPoints.push(p);
    rubberBand(st, p);
    pointPrompt(st, "Specify endpoint of line or"_s, "Undo"_s);
}

void pickAt(StateAccess state, Point2 p, double aperture, bool remove) {
    if (!state().step.selectMode.empty()) {
        pointAt(state, p);
        return;
    }
    const EditorState& st = state();
    LayerFlagSets flags = collectLayerFlags(st.drawing);
    std::optional<Handle> hit = pickTopEntity(st.spatialIndex, p.x, p.y, aperture, flags, true);
    if (hit) {
        rt::Str prefix = rt::interp(mainPromptLine(st), " ");
        bool saved = st.step.selectRemoving;
        if (remove) state().step.selectRemoving = true;
        applySelectionStep(state, rt::List<Handle>{*hit}, prefix);
        state().step.selectRemoving = saved;
        if (state().step.selectSingle && !state().selection.empty()) finishSelection(state);
        return;
    }
    echoPromptAnswer(state, ""_s);
    EditorState& w = state();
    w.step.selectMode = "implied"_s;
    w.step.selectPoints = rt::List<Point2>{p};
    rubberBand(w, p);
    pointPrompt(w, "Specify opposite corner or"_s, "Fence/WPolygon/CPolygon"_s);
    w.step.strs.set("selShift"_s, remove ? "1"_s : ""_s);
}

void handleText(StateAccess state, const rt::Str& raw) {
    rt::Str t = raw.trimmed();
    if (t.empty()) {
        handleSelectionAction(state, uiEnter, UiPayload{});
        return;
    }
    if (t.hasPrefix("'"_s) && t.count() > 1) {
        runTransparent(state, t.slice(1, t.count()));
        return;
    }
    rt::Str mode = state().step.selectMode;
    rt::Str u = t.uppercased();
    if (mode.empty()) {
        selectOption(state, t);
        return;
    }
    if (mode == "G"_s) {
        echoPromptAnswer(state, t);
        const EditorState& st = state();
        std::optional<int64_t> g;
        for (int64_t i = 0; i < st.drawing.groups.size(); ++i) {
            const rt::Str& name = st.drawing.groups[i].name;
            if (name == t || (name.count() == t.count() && name.lowercased() == t.lowercased())) {
                g = i;
                break;
            }
        }
        if (!g) {
            logLine(state, rt::interp("Group \"", u, "\" has not been defined."));
            return;
        }
        rt::List<Handle> members = st.drawing.groups[*g].members.filter(
            [&](Handle h) { return st.drawing.entities.findHandle(h) != nullptr; });
        applySelectionStep(state, members, ""_s);
        resumeSelectPrompt(state);
        return;
    }
    if (mode != "implied"_s && u == "U"_s && !state().step.selectPoints.empty()) {
        echoPromptAnswer(state, t);
        state().step.selectPoints.pop();
        return;
    }
    if (mode == "implied"_s && isOneOf(u, {"F", "FENCE", "WP", "CP"}) && !state().step.selectPoints.empty()) {
        echoPromptAnswer(state, t);
        EditorState& st = state();
        st.step.selectMode = isOneOf(u, {"F", "FENCE"}) ? "F"_s : u;
        st.step.selectPoints = rt::List<Point2>{st.step.selectPoints.front()};
        pointPrompt(st, "Specify endpoint of line or"_s, "Undo"_s);
        return;
    }
    const EditorState& st = state();
    if (std::optional<Point2> p = parsePoint(t, st.drawing, st.lastPointSet, st.lastPoint)) {
        pointAt(state, *p);
        return;
    }
    echoPromptAnswer(state, t);
    logLine(state, "Invalid point."_s);
}

void handleEnter(StateAccess state) {
    rt::Str mode = state().step.selectMode;
    if (isOneOf(mode, {"F", "WP", "CP"})) {
        echoPromptAnswer(state, ""_s);
        const EditorState& st = state();
        LayerFlagSets flags = collectLayerFlags(st.drawing);
        rt::List<Point2> pts = st.step.selectPoints;
        if (mode == "F"_s) {
            rt::List<Handle> found = query::pickByFence(st.spatialIndex, pts, flags, true);
            applySelectionStep(state, found, ""_s);
        } else {
            state().step.selectOutline = pts;
            if (pts.size() >= 2) {
                const EditorState& s2 = state();
                rt::List<Handle> found =
                    query::pickByPolygon(s2.spatialIndex, pts, mode == "CP"_s, flags, true);
                applySelectionStep(state, found, ""_s);
            }
        }
        resumeSelectPrompt(state);
        return;
    }
    echoPromptAnswer(state, ""_s);
    if (mode.empty())
        finishSelection(state);
    else
        resumeSelectPrompt(state);
}

} // namespace

// ---- The selection dialogue ---------------------------------------------------------------------

// The object selection of a running command (the draw and modify commands call it).
void selectObjects(StateAccess state, const rt::Str& promptText, bool takePickFirst, bool single) {
    {
        const EditorState& st = state();
        if (takePickFirst && st.settings.pickFirst && !st.selection.empty() && st.step.handles.empty()) {
            rt::List<Handle> pick = st.selection;
            auto [kept, dropped] = dropLockedEntities(st, pick);
            logLine(state, rt::interp(pick.size(), " found"));
            if (dropped == 1)
                logLine(state, "1 was on a locked layer."_s);
            else if (dropped > 1)
                logLine(state, rt::interp(dropped, " were on a locked layer."));
            EditorState& w = state();
            w.selection = {};
            w.hotGrips = {};
            if (!kept.empty()) {
                w.step.handles = kept;
                w.previousSelection = kept;
                w.highlight = kept;
                feedEvent(state, evSelected, InputEvent{});
                return;
            }
        }
    }
    EditorState& st = state();
    st.selection = {};
    st.hotGrips = {};
    st.step.selecting = true;
    st.step.selectPrompt = promptText;
    st.promptText = promptText;
    st.step.selectMode = ""_s;
    st.step.selectPoints = {};
    st.step.selectRemoving = false;
    st.step.selectSingle = single;
    st.step.selectSteps = {};
    st.keywords = {};
    st.defaultValue = ""_s;
    st.inputClass = 2;
    st.step.inputKind = "objects"_s;
}

void handleSelectionAction(StateAccess state, int32_t kind, const UiPayload& payload) {
    switch (kind) {
    case uiText:
    case uiAnswer:
        handleText(state, payload.text);
        return;
    case uiEnter:
        handleEnter(state);
        return;
    case uiPoint:
        pointAt(state, Point2{payload.x, payload.y});
        return;
    case uiPointPick:
        pickAt(state, Point2{payload.x, payload.y}, payload.aperture, payload.remove);
        return;
    case uiWindow: {
        const EditorState& st = state();
        rt::List<Handle> found = selectInWindow(st, payload.x, payload.y, payload.x2, payload.y2, ""_s, true);
        rt::Str prefix = rt::interp(mainPromptLine(st), " Specify opposite corner: ");
        EditorState& w = state();
        w.step.selectOutline = twistedBoxPolygon(payload.x, payload.y, payload.x2, payload.y2, w.viewTwist);
        bool saved = w.step.selectRemoving;
        if (payload.remove) w.step.selectRemoving = true;
        applySelectionStep(state, found, prefix);
        state().step.selectRemoving = saved;
        if (state().step.selectSingle && !state().selection.empty()) finishSelection(state);
        return;
    }
    case uiCursor: {
        const EditorState& st = state();
        rt::Str mode = st.step.selectMode;
        Point2 c{payload.x, payload.y};
        if (isOneOf(mode, {"W", "C", "BOX", "implied"}) && st.step.selectPoints.size() == 1) {
            Point2 p1 = st.step.selectPoints.front();
            bool crossing =
                mode == "C"_s || (mode != "W"_s && crossingByDirection(p1.x, p1.y, c.x, c.y, st.viewTwist));
            core::Entity box = makeTwistedSelectionPreview(st, p1.x, p1.y, c.x, c.y, crossing);
            state().preview = rt::List<core::Entity>{box};
        } else if (isOneOf(mode, {"F", "WP", "CP"}) && !st.step.selectPoints.empty()) {
            rt::List<Point2> pts = st.step.selectPoints;
            pts.push(c);
            core::Entity poly = selectionPolyline(pts, mode != "F"_s);
            state().preview = rt::List<core::Entity>{poly};
        }
        return;
    }
    default:
        return;
    }
}

void echoPromptAnswer(StateAccess state, const rt::Str& answer) {
    const EditorState& st = state();
    rt::Str text = st.step.selectMode.empty() ? st.step.selectPrompt : st.promptText;
    rt::Str line = formatPromptLine(text, st.keywords, st.defaultValue);
    logLine(state, answer.empty() ? line : rt::interp(line, " ", answer));
}

void resumeSelectPrompt(StateAccess state) {
    EditorState& st = state();
    st.step.selectMode = ""_s;
    st.step.selectPoints = {};
    st.keywords = {};
    st.defaultValue = ""_s;
    st.promptText = st.step.selectPrompt;
    st.inputClass = 2;
    st.preview = {};
    rubberBandOff(st);
    if (st.step.selectSingle && !st.selection.empty()) finishSelection(state);
}

void finishSelection(StateAccess state) {
    EditorState& st = state();
    st.step.selecting = false;
    st.step.selectMode = ""_s;
    st.step.handles = st.selection;
    if (!st.selection.empty()) st.previousSelection = st.selection;
    st.highlight = st.selection;
    st.selection = {};
    st.preview = {};
    rubberBandOff(st);
    // Civil graphics are refused here by the civil command framework once it exists.
    feedEvent(state, evSelected, InputEvent{});
}

rt::List<Handle> selectInWindow(const EditorState& st, double x1, double y1, double x2, double y2,
                                const rt::Str& mode, bool includeLocked) {
    LayerFlagSets flags = collectLayerFlags(st.drawing);
    double t = st.viewTwist;
    bool crossing = mode == "C"_s ? true : mode == "W"_s ? false : crossingByDirection(x1, y1, x2, y2, t);
    if (t == 0.0) {
        return crossing ? query::pickCrossing(st.spatialIndex, x1, y1, x2, y2, flags, includeLocked)
                        : query::pickByWindow(st.spatialIndex, x1, y1, x2, y2, flags, includeLocked);
    }
    rt::List<Point2> poly = twistedBoxPolygon(x1, y1, x2, y2, t);
    return query::pickByPolygon(st.spatialIndex, poly, crossing, flags, includeLocked);
}

rt::List<Point2> twistedBoxPolygon(double x1, double y1, double x2, double y2, double twist) {
    if (twist == 0.0) return rt::List<Point2>{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    double c = std::cos(twist), s = std::sin(twist);
    double u1 = x1 * c - y1 * s, v1 = x1 * s + y1 * c;
    double u2 = x2 * c - y2 * s, v2 = x2 * s + y2 * c;
    auto back = [&](double u, double v) { return Point2{u * c + v * s, -u * s + v * c}; };
    return rt::List<Point2>{{x1, y1}, back(u2, v1), {x2, y2}, back(u1, v2)};
}

std::optional<Handle> pickTopEntity(const query::SpatialIndex& index, double x, double y, double aperture,
                                    const LayerFlagSets& flags, bool includeLocked) {
    rt::List<Handle> hits = query::pickAtPoint(index, x, y, aperture, flags, includeLocked);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

void impliedPick(StateAccess state, double x, double y, double aperture, bool remove) {
    const EditorState& st = state();
    LayerFlagSets flags = collectLayerFlags(st.drawing);
    if (std::optional<Handle> hit = pickTopEntity(st.spatialIndex, x, y, aperture, flags, true)) {
        editPickFirst(state, rt::List<Handle>{*hit}, remove);
        return;
    }
    if (remove) return;
    startCommand(state, "_IMPLIED"_s);
    EditorState& w = state();
    w.step.points = rt::List<Point2>{Point2{x, y}};
    rubberBand(w, Point2{x, y});
    prompt(state, "corner"_s, "point"_s, "Specify opposite corner or"_s, "Fence/WPolygon/CPolygon"_s, ""_s);
}

core::Entity selectionPolyline(const rt::List<Point2>& points, bool closed) {
    core::Entity e;
    core::entityDefaults(e);
    e.layer = "0"_s;
    e.color = core::Color::byLayer();
    e.linetype = "Continuous"_s;
    e.lineweight = -1;
    e.transparency = -1;
    e.linetypeScale = 1.0;
    e.visible = true;
    core::PolylineData poly;
    poly.vertices = points;
    poly.closed = closed;
    core::setPayload(e, std::move(poly));
    return e;
}

core::Entity makeTwistedSelectionPreview(const EditorState& st, double x1, double y1, double x2, double y2,
                                         bool crossing) {
    core::Entity e = selectionPolyline(twistedBoxPolygon(x1, y1, x2, y2, st.viewTwist), true);
    e.xdata.set("preview"_s, crossing ? "crossing"_s : "window"_s);
    return e;
}

// ---- Options and the set ------------------------------------------------------------------------

void selectOption(StateAccess state, const rt::Str& text) {
    rt::Str u = text.uppercased();
    echoPromptAnswer(state, text);
    const EditorState& st = state();
    if (st.step.hiddenKeywords.contains(u)) {
        EditorState& w = state();
        w.step.selecting = false;
        w.step.handles = w.selection;
        w.selection = {};
        InputEvent ev;
        ev.text = u;
        feedEvent(state, evKeyword, ev);
        return;
    }
    if (isOneOf(u, {"W", "WINDOW", "C", "CROSSING", "BOX"})) {
        EditorState& w = state();
        w.step.selectMode = u.hasPrefix("W"_s) ? "W"_s : u.hasPrefix("C"_s) ? "C"_s : "BOX"_s;
        w.step.selectPoints = {};
        pointPrompt(w, "Specify first corner"_s, ""_s);
        return;
    }
    if (isOneOf(u, {"F", "FENCE", "WP", "WPOLYGON", "CP", "CPOLYGON"})) {
        EditorState& w = state();
        w.step.selectMode = u.hasPrefix("F"_s) ? "F"_s : u.hasPrefix("W"_s) ? "WP"_s : "CP"_s;
        w.step.selectPoints = {};
        pointPrompt(w, w.step.selectMode == "F"_s ? "Specify first fence point"_s : "First polygon point"_s,
                    ""_s);
        return;
    }
    if (u == "ALL"_s) {
        rt::List<Handle> all = query::pickAll(st.spatialIndex, collectLayerFlags(st.drawing), true);
        applySelectionStep(state, all, ""_s);
        return;
    }
    if (u == "L"_s || u == "LAST"_s) {
        rt::List<Handle> last;
        LayerFlagSets flags = collectLayerFlags(st.drawing);
        const core::EntityList& list = st.drawing.entities;
        for (int64_t i = list.size() - 1; i >= 0; --i) {
            const core::Entity& e = list[i];
            if (e.visible && !isLayerHidden(flags, e.layer) &&
                query::isShownAtAnnoScale(st.drawing, e, ""_s, -1)) {
                last.push(e.handle);
                break;
            }
        }
        applySelectionStep(state, last, ""_s);
        return;
    }
    if (u == "P"_s || u == "PREVIOUS"_s) {
        rt::List<Handle> prev = st.previousSelection.filter(
            [&](Handle h) { return st.drawing.entities.findHandle(h) != nullptr; });
        if (prev.empty())
            logLine(state, "No previous selection set."_s);
        else
            applySelectionStep(state, prev, ""_s);
        return;
    }
    if (u == "R"_s || u == "REMOVE"_s) {
        EditorState& w = state();
        w.step.selectRemoving = true;
        w.step.selectPrompt = "Remove objects"_s;
        w.promptText = "Remove objects"_s;
        return;
    }
    if (u == "A"_s || u == "ADD"_s) {
        EditorState& w = state();
        w.step.selectRemoving = false;
        w.step.selectPrompt = "Select objects"_s;
        w.promptText = "Select objects"_s;
        return;
    }
    if (u == "U"_s || u == "UNDO"_s) {
        EditorState& w = state();
        if (w.step.selectSteps.empty()) {
            logLine(state, "All selection steps have been undone."_s);
            return;
        }
        rt::Set<Handle> back = rt::Set<Handle>::fromList(w.step.selectSteps.pop());
        w.selection = w.selection.filter([&](Handle h) { return !back.contains(h); });
        return;
    }
    if (u == "SI"_s || u == "SINGLE"_s) {
        state().step.selectSingle = true;
        return;
    }
    if (isOneOf(u, {"M", "MULTIPLE", "AU", "AUTO", "O", "SU"})) return;
    if (u == "G"_s || u == "GROUP"_s) {
        EditorState& w = state();
        w.step.selectMode = "G"_s;
        w.step.selectPoints = {};
        w.promptText = "Enter group name"_s;
        w.keywords = {};
        w.inputClass = 5;
        return;
    }
    if (std::optional<Point2> p = parsePoint(text, st.drawing, st.lastPointSet, st.lastPoint)) {
        EditorState& w = state();
        w.log.pop(); // a typed point is not echoed: its report line shows the prompt
        pickAt(state, *p, w.viewHeight * 0.005, false);
        return;
    }
    logLine(state, "*Invalid selection*"_s);
    logLine(state, linkSelectionHelp());
}

void applySelectionStep(StateAccess state, const rt::List<Handle>& handles, const rt::Str& prefix) {
    const EditorState& st = state();
    rt::List<Handle> expanded = expandGroups(st, handles);
    int64_t groups = 0;
    if (expanded.size() > handles.size()) {
        rt::Map<Handle, rt::List<int64_t>> byMember = selectableGroupsByMember(st.drawing);
        rt::Set<int64_t> contributed;
        for (Handle h : handles)
            if (const rt::List<int64_t>* gs = byMember.find(h))
                for (int64_t g : *gs)
                    contributed.insert(g);
        groups = contributed.size();
    }
    auto [kept, dropped] = dropLockedEntities(st, expanded);
    std::string report = std::to_string(expanded.size()) + " found";
    if (groups > 0) report += ", " + std::to_string(groups) + " group" + (groups == 1 ? "" : "s");
    EditorState& w = state();
    if (w.step.selectRemoving) {
        rt::Set<Handle> drop = rt::Set<Handle>::fromList(kept);
        int64_t before = w.selection.size();
        w.selection = w.selection.filter([&](Handle h) { return !drop.contains(h); });
        report += ", " + std::to_string(before - w.selection.size()) + " removed, " +
                  std::to_string(w.selection.size()) + " total";
        w.step.selectSteps.push(rt::List<Handle>{});
    } else {
        rt::Set<Handle> present = rt::Set<Handle>::fromList(w.selection);
        rt::List<Handle> added;
        int64_t duplicates = 0;
        for (Handle h : kept) {
            if (present.contains(h)) {
                ++duplicates;
                continue;
            }
            present.insert(h);
            w.selection.push(h);
            added.push(h);
        }
        if (duplicates > 0) report += " (" + std::to_string(duplicates) + " duplicate)";
        if (duplicates > 0 || w.selection.size() != added.size())
            report += ", " + std::to_string(w.selection.size()) + " total";
        w.step.selectSteps.push(added);
    }
    logLine(state, rt::interp(prefix, rt::Str(report)));
    if (dropped == 1)
        logLine(state, "1 was on a locked layer."_s);
    else if (dropped > 1)
        logLine(state, rt::interp(dropped, " were on a locked layer."));
}

std::pair<rt::List<Handle>, int64_t> dropLockedEntities(const EditorState& st,
                                                        const rt::List<Handle>& handles) {
    LayerFlagSets flags = collectLayerFlags(st.drawing);
    if (flags.locked.empty()) return {handles, 0};
    rt::List<Handle> kept;
    int64_t dropped = 0;
    for (Handle h : handles) {
        std::optional<query::EntityExtent> ext = query::lookupExtent(st.spatialIndex, h);
        if (ext && flags.locked.contains(ext->layerKey)) {
            ++dropped;
            continue;
        }
        kept.push(h);
    }
    return {kept, dropped};
}

void setPickFirst(EditorState& st, const rt::List<Handle>& handles) {
    rt::List<Handle> out;
    rt::Set<Handle> seen;
    for (Handle h : handles)
        if (!seen.contains(h) && st.drawing.entities.findHandle(h)) {
            seen.insert(h);
            out.push(h);
        }
    st.selection = out;
    st.hotGrips = {};
}

// ---- SELECTALL and SELECTSIMILAR ----------------------------------------------------------------

void selectallStep(StateAccess state, int32_t kind, const InputEvent&) {
    if (kind != evStart) return;
    const EditorState& st = state();
    rt::List<Handle> all = query::pickAll(st.spatialIndex, collectLayerFlags(st.drawing), false);
    endCommand(state);
    state().selection = all;
    logLine(state, rt::interp(all.size(), " found"));
}

namespace {

int64_t similarMask(const EditorState& st) {
    double v = st.remembered.getOr("SELECTSIMILARMODE"_s, 130.0);
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::trunc(std::clamp(v, -1e15, 1e15))) & 0xFF;
}

void startSimilarSelection(StateAccess state, bool takePickFirst) {
    selectObjects(state, "Select objects or [SEttings]"_s, takePickFirst, false);
    if (state().step.selecting) state().step.hiddenKeywords = rt::List<rt::Str>{"SE"_s};
}

// The lower-cased style name of an annotation object; empty for other kinds.
rt::Str styleNameOf(const core::Entity& e) {
    if (const core::TextData* t = core::payloadIf<core::TextData>(e)) return t->style.lowercased();
    if (const core::MTextData* t = core::payloadIf<core::MTextData>(e)) return t->style.lowercased();
    if (const core::DimensionData* d = core::payloadIf<core::DimensionData>(e))
        return d->dimStyle.lowercased();
    if (const core::LeaderData* d = core::payloadIf<core::LeaderData>(e)) return d->dimStyle.lowercased();
    if (const core::MLeaderData* d = core::payloadIf<core::MLeaderData>(e)) return d->style.lowercased();
    return ""_s;
}

// The lower-cased block name of an INSERT or pattern name of a HATCH; empty for other kinds.
rt::Str nameOf(const core::Entity& e) {
    if (const core::InsertData* i = core::payloadIf<core::InsertData>(e)) return i->blockName.lowercased();
    if (const core::HatchData* h = core::payloadIf<core::HatchData>(e)) return h->patternName.lowercased();
    return ""_s;
}

bool similar(const core::Entity& a, const core::Entity& b, int64_t mask) {
    if (a.kind() != b.kind()) return false;
    if ((mask & 1) && !(a.color == b.color)) return false;
    if ((mask & 2) && a.layer.lowercased() != b.layer.lowercased()) return false;
    if ((mask & 4) && a.linetype.lowercased() != b.linetype.lowercased()) return false;
    if ((mask & 8) && std::fabs(a.linetypeScale - b.linetypeScale) > 1e-9) return false;
    if ((mask & 16) && a.lineweight != b.lineweight) return false;
    if ((mask & 64) && styleNameOf(a) != styleNameOf(b)) return false;
    if ((mask & 128) && nameOf(a) != nameOf(b)) return false;
    return true;
}

} // namespace

void selectsimilarStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    switch (kind) {
    case evStart:
        startSimilarSelection(state, true);
        return;
    case evKeyword:
        if (ev.text == "SE"_s)
            prompt(state, "settings"_s, "int"_s, "Enter new value for SELECTSIMILARMODE"_s, ""_s,
                   rt::Str::of(similarMask(state())));
        return;
    case evNumber:
        if (state().step.tag != "settings"_s) return;
        state().remembered.set("SELECTSIMILARMODE"_s, ev.value);
        startSimilarSelection(state, false);
        return;
    case evEnter:
        if (state().step.tag != "settings"_s) return;
        startSimilarSelection(state, false);
        return;
    case evSelected: {
        const EditorState& st = state();
        if (st.step.handles.empty()) {
            endCommand(state);
            return;
        }
        LayerFlagSets flags = collectLayerFlags(st.drawing);
        int64_t mask = similarMask(st);
        rt::Set<Handle> refSet = rt::Set<Handle>::fromList(st.step.handles);
        rt::List<core::Entity> refs;
        for (const core::Entity& e : st.drawing.entities)
            if (refSet.contains(e.handle)) refs.push(e);
        rt::List<Handle> taken;
        for (const core::Entity& c : st.drawing.entities) {
            rt::Str layer = c.layer.lowercased();
            if (!c.visible || flags.off.contains(layer) || flags.frozen.contains(layer) ||
                flags.locked.contains(layer))
                continue;
            if (!query::isShownAtAnnoScale(st.drawing, c, ""_s, -1)) continue;
            for (const core::Entity& r : refs)
                if (similar(c, r, mask)) {
                    taken.push(c.handle);
                    break;
                }
        }
        endCommand(state);
        state().selection = taken;
        logLine(state, rt::interp(taken.size(), " found"));
        return;
    }
    default:
        return;
    }
}

} // namespace zed::cmd
