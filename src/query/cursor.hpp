// The cursor point pipeline: one pointer move turned into the point the running command receives.
// The first step that yields a point wins: object snap, object-tracking alignment, ortho or polar
// from the base point, the snap grid, the bare cursor. The overlay's state (snap marker, polar ray,
// alignment paths, acquired tracking points, hovered grip and entity) is kept in CursorTrackState.
//
//     query::CursorTrackState track;
//     query::CursorInput in{drawing};
//     in.inputClass = 1;                       // a point prompt
//     in.settings.osnap = true;
//     query::CursorOutcome out = query::trackCursor(track, in);
//     command.cursorMoved(track.effectiveX, track.effectiveY);
#pragma once

#include "core/drawing_types.hpp"
#include "query/placement.hpp"
#include "query/track.hpp"

namespace zed::query {

struct CursorTrackState {
    double pointerX = 0.0; // canvas pixels
    double pointerY = 0.0;
    double cursorX = 0.0; // drawing units
    double cursorY = 0.0;
    double effectiveX = 0.0;
    double effectiveY = 0.0;
    bool snapFound = false;
    SnapResult snapHit;
    bool polarActive = false;
    double polarX = 0.0;
    double polarY = 0.0;
    double polarAngle = 0.0;
    double polarDistance = 0.0;
    bool alignActive = false;
    double alignX = 0.0;
    double alignY = 0.0;
    rt::List<AlignmentPath> alignPaths;
    bool alignTwoPaths = false;
    bool lastPolarActive = false;
    double lastPolarAngle = 0.0;
    rt::List<AlignmentPath> lastAlignPaths;
    int64_t hoverEntity = 0;
    int64_t hoverGrip = -1;
    rt::List<AcquiredPoint> acquired;
    bool hovering = false;
    double hoverX = 0.0;
    double hoverY = 0.0;
    int32_t hoverKind = 0;
    int64_t hoverHandle = 0;
    double hoverStart = 0.0; // seconds
    bool hoverDone = false;
    double acquireDelay = 0.5;
    int64_t acquireMax = 7;
    bool operator==(const CursorTrackState&) const = default;
};

// The drafting settings as the editor state copies them.
struct DraftingSettings {
    bool osnap = true;
    rt::List<bool> snaps; // 14 flags, endpoint .. parallel
    bool ortho = false;
    bool polar = false;
    double polarIncrement = 0.7853981633974483; // radians
    bool otrack = false;
    bool snap = false;
    double snapX = 10.0;
    double snapY = 10.0;
    double aperture = 10.0; // pixels
    bool operator==(const DraftingSettings&) const = default;
};

// The view the pointer moves over: its centre in drawing units, pixels per drawing unit and size.
struct CursorView {
    double centerX = 0.0;
    double centerY = 0.0;
    double scale = 1.0;
    double width = 800.0;
    double height = 600.0;
    bool operator==(const CursorView&) const = default;
};

// What one move reads of the current document, its editor and its view.
// Stand-in: the application state, the command engine's editor state and the drawing view are not
// built yet; the caller copies these fields from them, and acts on the CursorOutcome (handing the
// acquired points back to the editor, repainting, refreshing the selection window, sending the
// cursor-moved input to the command, refreshing the auto-placement preview).
struct CursorInput {
    const core::Drawing& drawing;
    const SpatialIndex* index = nullptr; // null or stale: no snap and no hover this move
    bool indexFresh = false;
    DraftingSettings settings;
    int64_t inputClass = 0; // 0 between commands, 1 point, 2 objects, 3 object, 4 other, 5 text
    bool hasBase = false;
    Point2 base;
    bool overrideActive = false;
    rt::List<bool> overrideSnaps;
    rt::Str commandName;
    rt::List<EntityPiece> pending; // the running command's geometry outside the drawing
    bool snapHatches = false;
    rt::Set<int64_t> ignored;
    CursorView view;
    rt::List<Point2> grips; // the document's grip list
    double pickBox = 3.0;   // pixels
    bool panPress = false;
    bool dragFromPress = false;
    bool buttonHeld = false;
    bool selectionWindowOpen = false;
    double now = 0.0; // seconds
    AutoPlaceState* autoPlace = nullptr;
    bool autoPlaceInsertActive = false;
    int64_t documentId = 0;
};

struct CursorOutcome {
    rt::List<AcquiredPoint> acquired; // for the editor state, when a point prompt ran the snap
    bool acquiredChanged = false;
    bool repaint = false; // the hovered entity changed
    bool refreshSelectionWindow = false;
    bool sendCursorMoved = false; // a command runs: it gets the effective point
    bool operator==(const CursorOutcome&) const = default;
};

Point2 screenToDrawing(const CursorView& view, double px, double py);
Point2 drawingToScreen(const CursorView& view, double x, double y);

// One pointer move at (state.pointerX, state.pointerY).
CursorOutcome trackCursor(CursorTrackState& state, const CursorInput& input);
// After a command step: acquired tracking points live for one command, so once no command runs
// (an empty name) they are dropped and the hover ends.
void endCommandTracking(CursorTrackState& state, const rt::Str& runningCommand);

} // namespace zed::query
