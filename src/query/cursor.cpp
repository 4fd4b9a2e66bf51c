#include "query/cursor.hpp"
#include "query/pick.hpp"

#include <algorithm>
#include <cmath>

namespace zed::query {

using namespace core;

Point2 screenToDrawing(const CursorView& v, double px, double py) {
    double s = v.scale > 0 ? v.scale : 1.0;
    return Point2{v.centerX + (px - v.width / 2) / s, v.centerY - (py - v.height / 2) / s};
}

Point2 drawingToScreen(const CursorView& v, double x, double y) {
    double s = v.scale > 0 ? v.scale : 1.0;
    return Point2{v.width / 2 + (x - v.centerX) * s, v.height / 2 - (y - v.centerY) * s};
}

namespace {

void clearResults(CursorTrackState& st) {
    st.polarActive = false;
    st.polarX = st.polarY = st.polarAngle = st.polarDistance = 0;
    st.alignActive = false;
    st.alignX = st.alignY = 0;
    st.alignPaths = {};
    st.alignTwoPaths = false;
}

bool excludedFromAcquiring(int32_t kind) {
    return kind == static_cast<int32_t>(SnapKind::Extension) ||
           kind == static_cast<int32_t>(SnapKind::Nearest) ||
           kind == static_cast<int32_t>(SnapKind::Parallel);
}

void acquire(CursorTrackState& st, const SnapResult* hit, double ap, double now) {
    if (!hit || excludedFromAcquiring(hit->kind)) {
        st.hovering = false;
        return;
    }
    if (st.hovering && hit->kind == st.hoverKind &&
        std::hypot(hit->x - st.hoverX, hit->y - st.hoverY) <= ap) {
        if (st.hoverDone || now - st.hoverStart < st.acquireDelay) return;
        st.hoverDone = true;
        // Resting on an acquired point again releases it.
        int64_t found = -1;
        for (int64_t i = 0; i < st.acquired.size(); ++i)
            if (std::fabs(st.acquired[i].x - hit->x) <= 0.001 * ap &&
                std::fabs(st.acquired[i].y - hit->y) <= 0.001 * ap)
                found = i;
        if (found >= 0) {
            rt::List<AcquiredPoint> kept;
            for (int64_t i = 0; i < st.acquired.size(); ++i)
                if (i != found) kept.push(st.acquired[i]);
            st.acquired = kept;
        } else {
            st.acquired.push(AcquiredPoint{hit->x, hit->y, hit->kind, hit->handle});
        }
        int64_t cap = std::max<int64_t>(st.acquireMax, 0);
        if (st.acquired.size() > cap) {
            rt::List<AcquiredPoint> newest;
            for (int64_t i = st.acquired.size() - cap; i < st.acquired.size(); ++i)
                newest.push(st.acquired[i]);
            st.acquired = newest;
        }
        return;
    }
    st.hovering = true;
    st.hoverX = hit->x, st.hoverY = hit->y;
    st.hoverKind = hit->kind;
    st.hoverHandle = hit->handle;
    st.hoverStart = now;
    st.hoverDone = false;
}

void hoverFeedback(CursorTrackState& st, const CursorInput& in, CursorOutcome& out,
                   const cmd::LayerFlagSets& flags, Point2 cursor) {
    if (in.panPress || in.dragFromPress) return;
    int64_t grip = -1;
    int64_t entity = 0;
    if (in.inputClass == 0 || in.inputClass == 2 || in.inputClass == 3) {
        if (in.inputClass == 0)
            for (int64_t i = 0; i < in.grips.size(); ++i) {
                Point2 s = drawingToScreen(in.view, in.grips[i].x, in.grips[i].y);
                if (std::fabs(s.x - st.pointerX) <= 6 && std::fabs(s.y - st.pointerY) <= 6) {
                    grip = i;
                    break;
                }
            }
        if (grip < 0 && in.index && in.indexFresh) {
            double scale = in.view.scale > 0 ? in.view.scale : 1.0;
            double tolerance = 1.5 * std::max(in.pickBox, 1.0) / scale;
            rt::List<Handle> hits = pickAtPoint(*in.index, cursor.x, cursor.y, tolerance, flags, false);
            if (!hits.empty()) entity = hits[0];
        }
    }
    st.hoverGrip = grip;
    if (entity != st.hoverEntity) {
        st.hoverEntity = entity;
        out.repaint = true;
    }
}

} // namespace

void endCommandTracking(CursorTrackState& st, const rt::Str& runningCommand) {
    if (!runningCommand.empty()) return;
    st.acquired = {};
    st.hovering = false;
}

CursorOutcome trackCursor(CursorTrackState& st, const CursorInput& in) {
    CursorOutcome out;
    const DrawingHeader& h = in.drawing.header;
    const Drawing& d = in.drawing;
    Point2 cursor = screenToDrawing(in.view, st.pointerX, st.pointerY);
    st.cursorX = cursor.x, st.cursorY = cursor.y;
    cmd::LayerFlagSets flags = cmd::collectLayerFlags(d);
    bool fresh = in.index && in.indexFresh;

    if (in.inputClass != 1 && in.inputClass != 4) {
        st.effectiveX = cursor.x, st.effectiveY = cursor.y;
        st.snapFound = false;
        st.snapHit = {};
        clearResults(st);
    } else {
        double scale = in.view.scale > 0 ? in.view.scale : 1.0;
        double ap = std::max(in.settings.aperture, 1.0) / scale;
        bool isometric = h.snapStyle == 1;
        double theta = d.ucsAngle;
        Point2 origin{d.ucsOriginX, d.ucsOriginY};

        std::optional<SnapResult> hit;
        bool searched = (in.settings.osnap || in.overrideActive) && fresh;
        if (searched) {
            const rt::List<bool>& kinds = in.overrideActive ? in.overrideSnaps : in.settings.snaps;
            rt::List<SnapResult> r =
                objectSnap(*in.index, cursor.x, cursor.y, ap, kinds, in.hasBase, in.base.x, in.base.y,
                           st.acquired, in.pending, in.snapHatches, in.ignored, flags);
            if (!r.empty()) hit = r[0];
        }
        if (searched && in.settings.otrack) {
            acquire(st, hit ? &*hit : nullptr, ap, in.now);
            out.acquired = st.acquired;
            out.acquiredChanged = true;
        }

        clearResults(st);
        Point2 point = cursor;
        if (!hit) {
            bool aligned = false;
            if (in.settings.otrack && in.settings.osnap && !st.acquired.empty()) {
                rt::List<double> angles =
                    trackAngles(theta, in.settings.polar, in.settings.polarIncrement, isometric);
                if (auto a = alignPoint(cursor, st.acquired, angles, ap, st.lastAlignPaths)) {
                    st.alignActive = true;
                    st.alignX = a->x, st.alignY = a->y;
                    st.alignPaths = a->paths;
                    st.alignTwoPaths = a->twoPaths;
                    st.lastAlignPaths = a->paths;
                    point = Point2{a->x, a->y};
                    aligned = true;
                } else {
                    st.lastAlignPaths = {};
                }
            }
            if (!aligned) {
                bool polarMatched = false;
                if (in.hasBase && in.settings.ortho) {
                    point = orthoPoint(cursor, in.base, theta, isometric, h.snapIsoPair);
                } else if (in.hasBase && in.settings.polar) {
                    std::optional<double> previous;
                    if (st.lastPolarActive) previous = st.lastPolarAngle;
                    rt::List<double> rays = polarAngles(theta, in.settings.polarIncrement);
                    if (auto p = polarPoint(cursor, in.base, rays, ap, previous)) {
                        st.polarActive = true;
                        st.polarX = p->x, st.polarY = p->y, st.polarAngle = p->angle,
                        st.polarDistance = p->distance;
                        st.lastPolarActive = true;
                        st.lastPolarAngle = p->angle;
                        point = Point2{p->x, p->y};
                        polarMatched = true;
                    } else {
                        st.lastPolarActive = false;
                    }
                }
                if (in.settings.snap && !in.settings.ortho && !polarMatched)
                    point = gridSnap(point, origin, theta, in.settings.snapX, in.settings.snapY, isometric);
            }
        } else {
            point = Point2{hit->x, hit->y};
        }
        st.snapFound = hit.has_value();
        st.snapHit = hit.value_or(SnapResult{});
        st.effectiveX = point.x, st.effectiveY = point.y;
    }

    hoverFeedback(st, in, out, flags, cursor);
    out.refreshSelectionWindow = in.selectionWindowOpen && !in.buttonHeld;
    out.sendCursorMoved = !in.commandName.empty();
    if (in.autoPlace && in.index)
        autoPlaceUpdate(*in.autoPlace, AutoPlaceInput{d, *in.index, in.documentId, in.autoPlaceInsertActive,
                                                      in.commandName, Point2{st.effectiveX, st.effectiveY}});
    return out;
}

} // namespace zed::query
