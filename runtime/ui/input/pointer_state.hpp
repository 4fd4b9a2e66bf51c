// The pointer input state of one window: where the pointer is and what it is over, the press and
// its capture, click counting, the gesture that a left press started, in-window drag and drop, and
// touch tracking. Each window keeps its own record, so gestures never leak from one window to another.
//
//     ui::PointerState& p = host.view.pointer;
//     if (p.capture.held) ...;          // a pointer view owns the pointer until its button goes up
//
// Coordinates are window coordinates in logical pixels; views are named by their keys.
#pragma once

#include "rt/rt.hpp"
#include "ui/host/services.hpp"

#include <cstdint>
#include <optional>

namespace ui {

// What the last recorded move was over: the hit test's view and the view with a hover binding.
struct HoverRecord {
    bool hit = false;
    uint64_t hitKey = 0;
    bool hoverFound = false;
    uint64_t hoverKey = 0;
};

struct PointerCapture {
    bool held = false;
    uint64_t key = 0;
    uint32_t button = 0; // 0 left, 1 right, 2 middle
};

struct ClickCounter {
    std::optional<double> time; // seconds of the host clock of the last counted press
    double x = 0;
    double y = 0;
    uint32_t count = 0;
};

// The gesture of the left button; at most one runs, and the left release ends it.
struct ActiveDrag {
    bool dragHandler = false;
    uint64_t dragHandlerKey = 0;
    bool slider = false;
    uint64_t sliderKey = 0;
    bool column = false;
    uint64_t columnTable = 0;
    int64_t columnIndex = 0;
    double columnStartX = 0;
    double columnStartWidth = 0;
    bool split = false;
    uint64_t splitKey = 0;
    double splitStart = 0;
    double splitStartPosition = 0;
    bool pendingSource = false;
    uint64_t pendingSourceKey = 0;
    double pressX = 0;
    double pressY = 0;
    uint64_t scrollbarKey = 0;
    uint8_t scrollbarAxis = 2; // 0 horizontal, 1 vertical, 2 none
    double scrollbarGrab = 0;
    bool textSelection = false;
};

// Dragging a payload from one view to another inside the window. Phase 0 dragging over nothing,
// 1 over a drop target, 2 no drag.
struct DndState {
    uint8_t phase = 2;
    uint64_t target = 0;
    rt::Str payload;
    uint64_t source = 0;
    double x = 0;
    double y = 0;
    double grabX = 0;
    double grabY = 0;
};

// Touch tracking: mode 0 undecided, 1 scrolling, 2 mouse emulation, 3 pinch.
struct TouchState {
    bool primary = false;
    double startTime = 0;
    double lastTime = 0;
    uint64_t primaryId = 0;
    double startX = 0, startY = 0;
    double lastX = 0, lastY = 0;
    double vx = 0, vy = 0;
    uint8_t mode = 0;
    bool second = false;
    uint64_t secondId = 0;
    double secondX = 0, secondY = 0;
    double secondDistance = 1;
    bool deferredRelease = false;
    struct Fling {
        double x = 0, y = 0;
        double vx = 0, vy = 0;
        double lastStep = 0;
    };
    std::optional<Fling> fling;
};

// The tooltip as laid out for showing: its text and box in window coordinates.
struct ShownTooltip {
    rt::Str text;
    svc::TextLayout layout;
    double x = 0, y = 0, width = 0, height = 0;
};

// The row click remembered for double clicks on table rows.
struct RowClick {
    std::optional<double> time;
    uint64_t table = 0;
    int64_t row = 0;
};

// The last primary press, for the long press: a press held 0.5 s within 8 points of where it
// began opens the context menu there. State 1 held, 2 moved away, 3 taken by a long press.
struct PressTrack {
    bool tracked = false;
    double time = 0;
    double x = 0, y = 0;
    uint8_t state = 0;
};

struct PointerState {
    double x = 0;
    double y = 0;
    bool inside = false;
    double insideX = 0;
    double insideY = 0;
    HoverRecord hover;
    uint8_t cursor = 0; // the shape last given to the shell (0 the arrow)
    bool pressTarget = false;
    uint64_t pressKey = 0;
    PointerCapture capture;
    bool swallowRelease = false;
    bool releaseShift = false;
    bool releaseCommand = false;
    ClickCounter clicks;
    ActiveDrag drag;
    DndState dnd;
    TouchState touch;
    RowClick rowClick;
    PressTrack pressTrack;
    // The window's modifier keys as the shell last reported them: byte 0 shift, 1 alt, 2 command,
    // 3 control (the keyboard reads them too).
    uint32_t modifiers = 0;
    bool imeAllowed = false;
};

} // namespace ui
