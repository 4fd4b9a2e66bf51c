#include "cmd/shell_actions.hpp"

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/grips.hpp"
#include "cmd/input.hpp"
#include "cmd/layer_flags.hpp"
#include "cmd/select.hpp"
#include "cmd/transparent.hpp"
#include "core/drawing.hpp"
#include "query/index.hpp"

#include <cmath>

namespace zed::cmd {

namespace {

bool running(const EditorState& st) {
    return !st.commandName.empty();
}

void idleAction(StateAccess state, int32_t kind, const UiPayload& p) {
    switch (kind) {
    case uiText: {
        rt::Str t = p.text.trimmed();
        if (!t.empty()) submitCommandLine(state, t, true);
        else repeatLastCommand(state);
        return;
    }
    case uiEnter:
        repeatLastCommand(state);
        return;
    case uiPoint:
        impliedPick(state, p.x, p.y, 0.005 * state().viewHeight, false);
        return;
    case uiPointPick:
        impliedPick(state, p.x, p.y, p.aperture, p.remove);
        return;
    case uiWindow: {
        rt::List<Handle> found = selectInWindow(state(), p.x, p.y, p.x2, p.y2, ""_s, false);
        editPickFirst(state, found, p.remove);
        return;
    }
    case uiAnswer:
        submitCommandLine(state, p.text, true);
        return;
    default:
        return;
    }
}

} // namespace

void handleUiAction(StateAccess state, int32_t kind, const UiPayload& p) {
    indexQuery(state);
    {
        EditorState& st = state();
        if (st.undoFlagRestorePending) {
            st.undoFlagRestorePending = false;
            st.undoRecorded = st.undoFlagSaved;
        }
    }
    switch (kind) {
    case uiCancel: {
        if (running(state())) {
            cancelCommand(state, true);
        } else {
            EditorState& st = state();
            if (!st.selection.empty() || !st.hotGrips.empty()) {
                st.selection = {};
                st.hotGrips = {};
            }
        }
        EditorState& st = state();
        st.arrayItemSelection = {};
        st.civilPicks = {};
        st.civilPicksFor = {};
        break;
    }
    case uiCursor: {
        EditorState& st = state();
        st.cursor = Point2{p.x, p.y};
        st.cursorSet = true;
        if (!running(st)) break;
        st.ghosts = {};
        if (st.step.selecting) {
            handleSelectionAction(state, uiCursor, p);
            break;
        }
        Point2 c{p.x, p.y};
        if (st.angleOverrideOn && st.rubberBandOn) {
            double dx = std::cos(st.angleOverride), dy = std::sin(st.angleOverride);
            double t = (c.x - st.rubberBandFrom.x) * dx + (c.y - st.rubberBandFrom.y) * dy;
            c = Point2{st.rubberBandFrom.x + dx * t, st.rubberBandFrom.y + dy * t};
        }
        InputEvent ev;
        ev.x = c.x;
        ev.y = c.y;
        feedEvent(state, evCursor, ev);
        break;
    }
    case uiCommand: {
        std::optional<rt::Str> found = lookupCommand(p.text);
        rt::Str name = found.value_or(""_s);
        const EditorState& st = state();
        if (running(st) && (name == "ZOOM"_s || name == "PAN"_s) && st.suspended.empty() &&
            st.commandName != "ZOOM"_s && st.commandName != "PAN"_s) {
            runTransparent(state, p.text);
            break;
        }
        if (running(st)) cancelCommand(state, false);
        submitCommandLine(state, p.text, false);
        break;
    }
    case uiGrip:
        if (!running(state())) startGripEdit(state, p.handle, p.index);
        break;
    case uiGripToggle: {
        if (running(state())) break;
        EditorState& st = state();
        if (!st.selection.contains(p.handle)) st.selection.push(p.handle);
        HotGrip g{p.handle, p.index};
        std::optional<int64_t> last;
        for (int64_t i = 0; i < st.hotGrips.size(); ++i)
            if (st.hotGrips[i] == g) last = i;
        if (last) st.hotGrips.removeAt(*last);
        else st.hotGrips.push(g);
        break;
    }
    case uiPick: {
        const EditorState& st = state();
        if (running(st) && !st.step.selecting) {
            UiPayload q = p;
            q.remove = false;
            submitInput(state, uiPointPick, q);
            break;
        }
        LayerFlagSets flags = collectLayerFlags(st.drawing);
        std::optional<Handle> hit = pickTopEntity(st.spatialIndex, p.x, p.y, p.aperture, flags, st.step.selecting);
        if (!hit) break;
        // Items of associative arrays are picked one by one by the array commands once they exist.
        if (st.step.selecting) {
            UiPayload q = p;
            q.remove = false;
            handleSelectionAction(state, uiPointPick, q);
        } else {
            editPickFirst(state, rt::List<Handle>{*hit}, false);
        }
        break;
    }
    default: {
        const EditorState& st = state();
        if (running(st)) {
            if (st.step.selecting) handleSelectionAction(state, kind, p);
            else submitInput(state, kind, p);
        } else {
            idleAction(state, kind, p);
        }
        break;
    }
    }
    // View requests are applied to a layout viewport entered from paper space by the layout
    // commands once they exist; until then every request is left for the shell. The civil update
    // after an idle action runs once the rebuild engine exists.
    EditorState& st = state();
    if (!st.civilPicks.empty() && !(st.selection == st.civilPicksFor)) {
        st.civilPicks = {};
        st.civilPicksFor = {};
    }
    indexQuery(state);
}

std::array<double, 4> zoomExtentsBox(const EditorState& st) {
    LayerFlagSets flags = collectLayerFlags(st.drawing);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    query::SpatialIndex index;
    const query::SpatialIndex* ix = &st.spatialIndex;
    if (st.drawing.currentLayout >= 0) {
        core::Drawing model = st.drawing;
        core::setCurrentLayout(model, -1);
        index = query::buildIndex(model);
        ix = &index;
    }
    geom::Box b = query::visibleExtents(*ix, flags.off | flags.frozen);
    x0 = b.minX;
    y0 = b.minY;
    x1 = b.maxX;
    y1 = b.maxY;
    if (x0 > x1 || y0 > y1 || !((x1 - x0) + (y1 - y0) > 1e-12)) {
        const core::DrawingHeader& h = st.drawing.header;
        return {std::min(h.limMin.x, h.limMax.x), std::min(h.limMin.y, h.limMax.y), std::max(h.limMin.x, h.limMax.x),
                std::max(h.limMin.y, h.limMax.y)};
    }
    return {x0, y0, x1, y1};
}

rt::List<Point2> boxPolygon(double x1, double y1, double x2, double y2) {
    return rt::List<Point2>{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

core::ViewportData fitViewportToPolygon(const core::ViewportData& vp, const rt::List<Point2>& points) {
    if (points.empty()) return vp;
    double t = vp.twist, c = std::cos(t), s = std::sin(t);
    double u0 = 1e300, v0 = 1e300, u1 = -1e300, v1 = -1e300;
    for (const Point2& p : points) {
        double u = p.x * c - p.y * s, v = p.x * s + p.y * c;
        u0 = std::min(u0, u);
        u1 = std::max(u1, u);
        v0 = std::min(v0, v);
        v1 = std::max(v1, v);
    }
    core::ViewportData out = vp;
    double h = std::max(v1 - v0, (u1 - u0) * std::max(vp.height, 1e-9) / std::max(vp.width, 1e-9));
    if (!(h > 1e-12)) h = std::max(vp.viewHeight, 1.0);
    double u = (u0 + u1) / 2.0, v = (v0 + v1) / 2.0;
    out.viewHeight = h;
    out.viewCenterX = u * c + v * s;
    out.viewCenterY = -u * s + v * c;
    out.annoScale = ""_s;
    return out;
}

} // namespace zed::cmd
