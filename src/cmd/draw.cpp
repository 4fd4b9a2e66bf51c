#include "cmd/draw.hpp"

#include "cmd/engine.hpp"
#include "cmd/entities.hpp"
#include "cmd/undo.hpp"
#include "core/drawing.hpp"

#include <cmath>

namespace zed::cmd {

namespace {

constexpr double kPi = 3.141592653589793;

void askFirst(StateAccess state) {
    prompt(state, "first"_s, "point"_s, "Specify first point"_s, ""_s, ""_s);
}

void askNext(StateAccess state) {
    bool close = state().step.ints.size() >= 2;
    prompt(state, "next"_s, "point"_s, "Specify next point or"_s, close ? "Close/Undo"_s : "Undo"_s, ""_s);
}

void lineUndo(StateAccess state) {
    if (state().step.ints.empty()) {
        logLine(state, "All segments already undone."_s);
        return;
    }
    Handle last = state().step.ints.pop();
    eraseEntities(state, rt::List<Handle>{last});
    EditorState& st = state();
    if (!st.step.points.empty()) st.step.points.pop();
    if (st.step.points.empty()) {
        st.rubberBandOn = false;
        st.rubberBandFrom = Point2{};
        askFirst(state);
        return;
    }
    Point2 p = st.step.points.back();
    st.rubberBandFrom = p;
    st.rubberBandOn = true;
    st.lastPoint = p;
    st.lastPointSet = true;
    askNext(state);
}

void lineClose(StateAccess state) {
    const EditorState& st = state();
    if (st.step.points.size() >= 3) {
        Point2 last = st.step.points.back();
        Point2 first = st.step.points.front();
        addNewEntity(state, core::LineData{last.x, last.y, first.x, first.y});
        EditorState& after = state();
        after.lastPoint = first;
        after.lastPointSet = true;
    }
    endCommand(state);
}

void lineContinue(StateAccess state) {
    std::optional<core::Entity> e = findEntity(state(), state().lastEntity);
    if (e) {
        if (const core::LineData* line = core::payloadIf<core::LineData>(*e)) {
            logLine(state, ""_s);
            lineNextPoint(state, line->endX, line->endY);
            return;
        }
        if (const core::ArcData* arc = core::payloadIf<core::ArcData>(*e)) {
            Point2 end{arc->centerX + arc->radius * std::cos(arc->endAngle),
                       arc->centerY + arc->radius * std::sin(arc->endAngle)};
            EditorState& st = state();
            st.step.points = rt::List<Point2>{end};
            st.rubberBandFrom = end;
            st.rubberBandOn = true;
            st.step.nums.set("dir"_s, arc->endAngle + kPi / 2.0);
            prompt(state, "length"_s, "dist"_s, "Length of line"_s, ""_s, ""_s);
            return;
        }
    }
    logLine(state, "No line or arc to continue."_s);
}

} // namespace

void lineNextPoint(StateAccess state, double x, double y) {
    EditorState& st = state();
    if (!st.step.points.empty()) {
        Point2 q = st.step.points.back();
        double d = std::hypot(x - q.x, y - q.y);
        if (d < 1e-12) {
            if (st.step.tag != "length"_s) {
                logLine(state, "Zero-length line ignored."_s);
                return;
            }
        } else {
            addNewEntity(state, core::LineData{q.x, q.y, x, y});
        }
    }
    EditorState& after = state();
    after.step.points.push(Point2{x, y});
    after.rubberBandFrom = Point2{x, y};
    after.rubberBandOn = true;
    after.lastPoint = Point2{x, y};
    after.lastPointSet = true;
    askNext(state);
}

void lineStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    switch (kind) {
    case evStart:
        askFirst(state);
        return;
    case evPoint:
        lineNextPoint(state, ev.x, ev.y);
        return;
    case evNumber: {
        const EditorState& st = state();
        if (st.step.tag != "length"_s || st.step.points.empty()) return;
        Point2 base = st.step.points.front();
        double dir = st.step.nums.getOr("dir"_s, 0.0);
        lineNextPoint(state, base.x + ev.value * std::cos(dir), base.y + ev.value * std::sin(dir));
        return;
    }
    case evKeyword:
        if (ev.text == "U"_s)
            lineUndo(state);
        else if (ev.text == "C"_s)
            lineClose(state);
        return;
    case evEnter:
        if (state().step.tag == "first"_s)
            lineContinue(state);
        else
            endCommand(state);
        return;
    case evCursor: {
        const EditorState& st = state();
        if (st.step.points.empty()) return;
        Point2 b = st.step.points.back();
        Point2 to{ev.x, ev.y};
        if (st.step.tag == "length"_s) {
            double dir = st.step.nums.getOr("dir"_s, 0.0);
            double dx = std::cos(dir), dy = std::sin(dir);
            double t = std::max(0.0, (ev.x - b.x) * dx + (ev.y - b.y) * dy);
            to = Point2{b.x + t * dx, b.y + t * dy};
        }
        core::Entity e = setPreviewEntity(st, core::LineData{b.x, b.y, to.x, to.y});
        state().preview = rt::List<core::Entity>{e};
        return;
    }
    default:
        return;
    }
}

void rayStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    switch (kind) {
    case evStart:
        prompt(state, "start"_s, "point"_s, "Specify start point"_s, ""_s, ""_s);
        return;
    case evPoint: {
        EditorState& st = state();
        if (st.step.tag == "start"_s) {
            st.step.points = rt::List<Point2>{Point2{ev.x, ev.y}};
            st.rubberBandFrom = Point2{ev.x, ev.y};
            st.rubberBandOn = true;
            prompt(state, "through"_s, "point"_s, "Specify through point"_s, ""_s, ""_s);
        } else if (st.step.tag == "through"_s && !st.step.points.empty()) {
            Point2 s = st.step.points.front();
            double dx = ev.x - s.x, dy = ev.y - s.y;
            if (std::hypot(dx, dy) < 1e-12) return;
            Point2 u = normalizeVector(dx, dy);
            addNewEntity(state, core::RayData{s.x, s.y, u.x, u.y});
        }
        return;
    }
    case evEnter:
        endCommand(state);
        return;
    case evCursor: {
        const EditorState& st = state();
        if (st.step.tag != "through"_s || st.step.points.empty()) return;
        Point2 s = st.step.points.front();
        double dx = ev.x - s.x, dy = ev.y - s.y;
        if (std::hypot(dx, dy) <= 1e-12) return;
        Point2 u = normalizeVector(dx, dy);
        core::Entity e = setPreviewEntity(st, core::RayData{s.x, s.y, u.x, u.y});
        state().preview = rt::List<core::Entity>{e};
        return;
    }
    default:
        return;
    }
}

void qtextStep(StateAccess state, int32_t kind, const InputEvent& ev) {
    bool fill = state().commandName == "FILL"_s;
    switch (kind) {
    case evStart: {
        const core::DrawingHeader& h = state().drawing.header;
        bool on = fill ? h.fillMode : h.qtextMode;
        prompt(state, "mode"_s, "keys"_s, "Enter mode"_s, "ON/OFF"_s, on ? "ON"_s : "OFF"_s);
        return;
    }
    case evKeyword: {
        bool value = ev.text == "ON"_s;
        beginUndoStep(state);
        EditorState& st = state();
        if (fill)
            st.drawing.header.fillMode = value;
        else
            st.drawing.header.qtextMode = value;
        core::bumpRevisions(st.drawing);
        st.regenAll = true;
        st.viewRequestKind = 7;
        st.viewRequest = ViewRequest{};
        endCommand(state);
        return;
    }
    case evEnter:
        endCommand(state);
        return;
    default:
        return;
    }
}

} // namespace zed::cmd
