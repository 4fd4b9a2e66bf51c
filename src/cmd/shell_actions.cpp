#include "cmd/shell_actions.hpp"

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/grips.hpp"
#include "cmd/input.hpp"
#include "cmd/layer_flags.hpp"
#include "cmd/select.hpp"
#include "cmd/transparent.hpp"
#include "cmd/undo.hpp"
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
        if (!t.empty())
            submitCommandLine(state, t, true);
        else
            repeatLastCommand(state);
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

double viewportScale(const core::ViewportData& vp) {
    if (!(vp.viewHeight > 1e-300) || !(vp.height > 0.0)) return 1.0;
    return vp.height / vp.viewHeight;
}

rt::Str shortest(double v) {
    return rt::Str::of(v);
}

// A view undo step: consecutive view changes of one kind, with nothing else in between, merge.
void beginViewUndo(StateAccess state, const rt::Str& label) {
    const EditorState& st = state();
    rt::Str stamp = st.rememberedText.getOr("VPVIEW.stamp"_s, ""_s);
    bool merge = stamp == rt::Str::of(st.drawing.entityRevision) && !st.undoLabels.empty() &&
                 st.undoLabels.back() == label && st.redoStack.empty() && !st.undoStack.empty();
    if (!merge) recordUndoWithLabel(state, label);
}

rt::Str viewLabel(int32_t kind) {
    if (kind >= 1 && kind <= 5) return "Zoom"_s;
    if (kind == 6) return "Pan"_s;
    if (kind == 8) return "Plan"_s;
    return "View"_s;
}

// A view request left by a command while model space is entered through a layout viewport changes
// that viewport's view; every other request stays for the shell.
void applyViewportRequest(StateAccess state, int32_t kindBefore, const ViewRequest& before) {
    const EditorState& st = state();
    int32_t kind = st.viewRequestKind;
    if (kind == kindBefore && st.viewRequest == before) return;
    if (kind == 0 || kind == 7) return;
    Handle vpHandle = getActiveViewport(st);
    if (vpHandle == 0) return;
    if (st.rememberedText.getOr("VPMAX"_s, "0"_s).toInt().value_or(0) != 0) return;
    std::optional<core::ViewportData> found = findViewport(st, vpHandle);
    if (!found) return;
    const core::ViewportData old = *found;
    ViewRequest req = st.viewRequest;
    if (old.locked) {
        auto [k, r] = viewRequestToPaper(kind, req, old);
        EditorState& w = state();
        w.viewRequestKind = k;
        w.viewRequest = r;
        return;
    }
    core::ViewportData vp = old;
    switch (kind) {
    case 1: {
        std::array<double, 4> b = zoomExtentsBox(st);
        vp = fitViewportToPolygon(vp, boxPolygon(b[0], b[1], b[2], b[3]));
        break;
    }
    case 2:
        vp = fitViewportToPolygon(vp, twistedBoxPolygon(req.x1, req.y1, req.x2, req.y2, vp.twist));
        break;
    case 3:
        if (req.factor > 0.0) vp.viewHeight = old.viewHeight / req.factor;
        break;
    case 4:
        vp.viewCenterX = req.x1;
        vp.viewCenterY = req.y1;
        if (req.height > 0.0) vp.viewHeight = req.height;
        break;
    case 5: {
        std::optional<rt::Str> prev = st.rememberedText.get(rt::interp("VPPREV.", vpHandle));
        if (!prev) {
            logLine(state, "No previous view saved."_s);
            break;
        }
        rt::List<rt::Str> parts = prev->split(","_s);
        if (parts.size() == 3) {
            vp.viewCenterX = parts[0].toFloat().value_or(vp.viewCenterX);
            vp.viewCenterY = parts[1].toFloat().value_or(vp.viewCenterY);
            vp.viewHeight = parts[2].toFloat().value_or(vp.viewHeight);
        }
        break;
    }
    case 6:
        vp.viewCenterX = old.viewCenterX - req.x1;
        vp.viewCenterY = old.viewCenterY - req.y1;
        break;
    case 8: {
        vp.twist = req.twist;
        std::array<double, 4> b = zoomExtentsBox(st);
        vp = fitViewportToPolygon(vp, boxPolygon(b[0], b[1], b[2], b[3]));
        break;
    }
    case 9:
        vp.viewCenterX = req.x1;
        vp.viewCenterY = req.y1;
        if (req.height > 0.0) vp.viewHeight = req.height;
        vp.twist = req.twist;
        break;
    default:
        break;
    }
    {
        EditorState& w = state();
        w.viewRequestKind = 0;
        w.viewRequest = ViewRequest{};
    }
    if (vp.viewHeight > 0.0 && std::isfinite(vp.viewHeight) &&
        std::fabs(vp.viewHeight - old.viewHeight) > old.viewHeight * 1e-12)
        vp.annoScale = scaleNameOf(state(), viewportScale(vp));
    if (vp == old) return;
    state().rememberedText.set(
        rt::interp("VPPREV.", vpHandle),
        rt::interp(shortest(old.viewCenterX), ",", shortest(old.viewCenterY), ",", shortest(old.viewHeight)));
    beginViewUndo(state, viewLabel(kind));
    EditorState& w = state();
    std::optional<int64_t> at = core::entityIndexOfHandle(w.drawing, vpHandle);
    if (at) {
        w.drawing.entities.update(*at, [&](core::Entity& e) { core::setPayload(e, vp); });
        core::bumpEntityRevision(w.drawing);
        w.dirtyHandles.set(vpHandle, true);
        w.dirtyHandles2.set(vpHandle, true);
    }
    // The model view follows the viewport.
    w.rememberedText.set("VPVIEW.stamp"_s, rt::Str::of(w.drawing.entityRevision));
    w.viewCenter = Point2{vp.viewCenterX, vp.viewCenterY};
    w.viewHeight = vp.viewHeight;
}

// The civil update after an idle action: the rebuild engine of the civil objects brings them up to
// date once it exists; until then a drawing whose site holds nothing civil is simply marked checked,
// and one that does is left for that engine.
void civilUpdate(StateAccess state) {
    EditorState& st = state();
    if (!st.commandName.empty() || st.drawing.entityRevision == st.civilCheckedRevision) return;
    const core::Site& site = st.drawing.site;
    if (site.nextId <= 1 && site.points.empty() && site.ext.empty())
        st.civilCheckedRevision = st.drawing.entityRevision;
}

} // namespace

void handleUiAction(StateAccess state, int32_t kind, const UiPayload& p) {
    indexQuery(state);
    int32_t requestKind = 0;
    ViewRequest request;
    {
        EditorState& st = state();
        if (st.undoFlagRestorePending) {
            st.undoFlagRestorePending = false;
            st.undoRecorded = st.undoFlagSaved;
        }
        requestKind = st.viewRequestKind;
        request = st.viewRequest;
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
        Point2 c = projectOnOverride(st, Point2{p.x, p.y});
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
        if (last)
            st.hotGrips.removeAt(*last);
        else
            st.hotGrips.push(g);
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
        std::optional<Handle> hit =
            pickTopEntity(st.spatialIndex, p.x, p.y, p.aperture, flags, st.step.selecting);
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
            if (st.step.selecting)
                handleSelectionAction(state, kind, p);
            else
                submitInput(state, kind, p);
        } else {
            idleAction(state, kind, p);
        }
        break;
    }
    }
    applyViewportRequest(state, requestKind, request);
    civilUpdate(state);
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
        return {std::min(h.limMin.x, h.limMax.x), std::min(h.limMin.y, h.limMax.y),
                std::max(h.limMin.x, h.limMax.x), std::max(h.limMin.y, h.limMax.y)};
    }
    return {x0, y0, x1, y1};
}

rt::List<Point2> boxPolygon(double x1, double y1, double x2, double y2) {
    return rt::List<Point2>{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

std::pair<int32_t, ViewRequest> viewRequestToPaper(int32_t kind, const ViewRequest& r,
                                                   const core::ViewportData& vp) {
    Transform2 t = viewportTransform(vp);
    auto at = [&](double x, double y) { return Point2{t.a * x + t.c * y + t.e, t.b * x + t.d * y + t.f}; };
    double s = viewportScale(vp);
    ViewRequest out = r;
    switch (kind) {
    case 2: {
        double x0 = std::min(r.x1, r.x2), y0 = std::min(r.y1, r.y2), x1 = std::max(r.x1, r.x2),
               y1 = std::max(r.y1, r.y2);
        double u0 = 1e300, v0 = 1e300, u1 = -1e300, v1 = -1e300;
        for (const Point2& p : boxPolygon(x0, y0, x1, y1)) {
            Point2 q = at(p.x, p.y);
            u0 = std::min(u0, q.x), v0 = std::min(v0, q.y), u1 = std::max(u1, q.x), v1 = std::max(v1, q.y);
        }
        out.x1 = u0, out.y1 = v0, out.x2 = u1, out.y2 = v1;
        return {kind, out};
    }
    case 4: {
        Point2 c = at(r.x1, r.y1);
        out.x1 = c.x, out.y1 = c.y;
        out.height = r.height * s;
        return {kind, out};
    }
    case 6:
        out.x1 = t.a * r.x1 + t.c * r.y1;
        out.y1 = t.b * r.x1 + t.d * r.y1;
        return {kind, out};
    case 8:
    case 9:
        return {0, ViewRequest{}};
    default:
        return {kind, r};
    }
}

Handle getActiveViewport(const EditorState& st) {
    int64_t l = st.drawing.currentLayout;
    if (l < 0 || l >= st.drawing.layouts.size()) return 0;
    return st.drawing.layouts[l].activeViewport;
}

std::optional<core::ViewportData> findViewport(const EditorState& st, Handle handle) {
    if (st.drawing.currentLayout < 0) return std::nullopt;
    const core::Entity* e = st.drawing.entities.findHandle(handle);
    if (!e) return std::nullopt;
    if (const core::ViewportData* vp = core::payloadIf<core::ViewportData>(*e)) return *vp;
    return std::nullopt;
}

Transform2 viewportTransform(const core::ViewportData& vp) {
    double s = viewportScale(vp);
    double c = std::cos(vp.twist) * s, n = std::sin(vp.twist) * s;
    // paper = centre + s R(twist) (p - view centre)
    return Transform2{c,
                      n,
                      -n,
                      c,
                      vp.centerX - (c * vp.viewCenterX - n * vp.viewCenterY),
                      vp.centerY - (n * vp.viewCenterX + c * vp.viewCenterY)};
}

rt::Str scaleNameOf(const EditorState& st, double scale) {
    for (const core::AnnoScale& a : st.drawing.scales)
        if (a.drawingUnits != 0.0 && a.paperUnits / a.drawingUnits == scale) return a.name;
    return ""_s;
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
