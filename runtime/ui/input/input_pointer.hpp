// Pointer input of the host: what lies under a point (the hit test), mouse buttons, moves and hover,
// the gestures a left press starts (drag handlers, sliders, column edges, split dividers, scroll
// bars, drag and drop), the wheel and touch, the help-text tooltip and the click action.
//
//     ui::HitResult hit = ui::ui_hit_test(host, 120, 40);
//     if (hit.kind == ui::HitKind::Button) ui::ui_pointer_down(host, 120, 40);   // presses it
//
// Everything works on the active window's tree of the last frame; views are found again by key at
// every step, and a step whose view has gone does nothing. Coordinates are window coordinates in
// logical pixels. The shell's events reach these through ui_window_event; the script driver through
// the ScriptInput table that ui_pointer_input_fill fills.
#pragma once

#include "ui/host/app.hpp"
#include "ui/host/script.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

// Containment is half-open: x <= px < x + width, and the same for y.
inline bool ui_point_in(const Rect& r, double x, double y) {
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// ---- hit testing ----

enum class HitKind : uint8_t {
    Tab = 0,
    TabClose = 1,
    Button = 2,
    Toggle = 3,
    TextArea = 4,
    Option = 5,
    Tap = 6,
    Link = 7,
    DragHandler = 8,
    PointerView = 9,
    Slider = 10,
    Stepper = 11,
    ColorPicker = 12,
    Swatch = 13,
    PopoverContent = 14,
    Disclosure = 15,
    RibbonMenu = 16,
    RibbonGroup = 17,
    DropDownEmpty = 18,
    ColumnHeader = 19,
    ColumnEdge = 20,
    Row = 21,
    RowTriangle = 22,
    Divider = 23,
    SearchClear = 24,
    DropDownPicker = 25,
    Video = 26,
    Nothing = 255,
};

struct HitResult {
    HitKind kind = HitKind::Nothing;
    int8_t part = 0; // stepper: -1, 0, +1; video: 0 play button, 1 seek bar, 2 elsewhere
    uint64_t key = 0;
    int64_t index = 0;
    bool hit() const { return kind != HitKind::Nothing; }
};

HitResult ui_hit_test(AppHost& host, double x, double y);
// One subtree (the UI thread's overlay records are read for open lists and pop-ups).
HitResult ui_hit_node(const ViewNode& node, double x, double y);
// The topmost open popover layer that takes the point, else the root; null without a tree.
const ViewNode* ui_layer_at(AppHost& host, double x, double y);
std::optional<uint64_t> ui_pointer_target_at(AppHost& host, double x, double y);
std::optional<uint64_t> ui_hover_target_at(AppHost& host, double x, double y);
// The view with a drag payload (mode 0) or a drop target (mode 1) under the point.
std::optional<uint64_t> ui_drag_source_at(AppHost& host, double x, double y, int mode);

// The drop-down of a collapsed ribbon group (or a menu) that is open on the UI thread.
struct DropDownState {
    bool open = false;
    uint64_t owner = 0;
};
DropDownState& ui_drop_down_state();

// ---- buttons, moves and hover ----

// Calls the pointer handler of the view with this key; phase 0 first clears text focus and sets
// the key owner from the point.
void ui_pointer_deliver(AppHost& host, uint64_t view, uint32_t phase, double x, double y, double dx,
                        double dy, uint32_t button, uint64_t clicks, uint32_t modifiers);
// Moves the hovered pointer view; true when a redraw is needed.
bool ui_pointer_hover(AppHost& host, double x, double y, double dx, double dy, uint32_t modifiers);
void ui_pointer_leave(AppHost& host, uint32_t modifiers);
// What a real move does to the window's pointer state: position, host menu, tooltip, hover record.
void ui_pointer_track(AppHost& host, double x, double y);
// While a host menu is open the pointer is its own: the menu follows it and true comes back.
bool ui_menu_takes_pointer(AppHost& host, double x, double y);
void ui_tooltip_track(AppHost& host, double x, double y);
// Lays out the tooltip once the pointer rested long enough; true when one was just made.
bool ui_tooltip_update(AppHost& host);
// Dismisses the tooltip as key, wheel and button input do; true when one was shown.
bool ui_tooltip_hide(AppHost& host);

// How an event ends: whether the window is redrawn first, and whether the tail (input-method update
// and frame step) runs.
struct PointerEnding {
    bool redraw = false;
    bool tail = true;
};
PointerEnding ui_pointer_button(AppHost& host, uint32_t button, bool pressed);
// The long press: a primary press held 0.5 s within 8 points of where it began, over a view with a
// context menu, opens that menu as a right-click would. Run when the loop wakes; the instant the
// press becomes long when it may still, none otherwise.
inline constexpr double kLongPressDelay = 0.5;
inline constexpr double kLongPressSlop = 8;
std::optional<double> ui_long_press_step(AppHost& host);
PointerEnding ui_pointer_moved(AppHost& host, double x, double y);

// ---- gestures ----

void ui_drag_deliver(AppHost& host, uint64_t view, double dx, double dy);
void ui_slider_set_from_x(AppHost& host, uint64_t slider, double x);
void ui_split_set(AppHost& host, uint64_t split, double position);
void ui_column_width_store(AppHost& host, uint64_t table, int64_t columnCount, int64_t column, double width);
struct ScrollbarHit {
    uint64_t key = 0;
    uint8_t axis = 2; // 0 horizontal, 1 vertical, 2 none
    double grab = 0;
};
ScrollbarHit ui_scrollbar_hit(AppHost& host, double x, double y);
// Drags the scroll bar under (x, y) to (toX, toY) as a press there and a move would; false when
// there is none.
bool ui_scrollbar_drag_from(AppHost& host, double x, double y, double toX, double toY);
void ui_scrollbar_drag(AppHost& host, uint64_t scroll, uint8_t axis, double grab, double x, double y);
void ui_dnd_begin(AppHost& host, uint64_t source, double x, double y);
void ui_dnd_over(AppHost& host, double x, double y);
void ui_dnd_end(AppHost& host, std::optional<ScriptPoint> drop);
bool ui_file_dropped(AppHost& host, std::string_view path);
// The divider position of a split as its layout clamps it; none when the view is not a split.
std::optional<double> ui_split_current(AppHost& host, uint64_t split);

// ---- wheel and touch ----

void ui_wheel(AppHost& host, double x, double y, double dx, double dy, uint32_t modifiers);
// Advances a running fling by one redraw.
void ui_fling_step(AppHost& host);
// Whether a finger put down here means a mouse press (a drag, a pointer view, a slider, the
// popover's background, nothing that scrolls) rather than scrolling.
bool ui_touch_wants_mouse(AppHost& host, double x, double y);
// Delivers the emulated release a tap left for the next idle step.
void ui_touch_release_deferred(AppHost& host);

// ---- the click action ----

void ui_pointer_down(AppHost& host, double x, double y);
bool ui_is_double_click(uint64_t table, int64_t row, double now, const RowClick& memory);

// ---- wiring ----

// Fills the pointer fields of the shared input table.
void ui_pointer_input_fill(ScriptInput& table);

// Internal helpers shared by the pointer files.
const ViewNode* ui_active_root(AppHost& host);
const ViewNode* ui_active_find(AppHost& host, uint64_t key);
// Closes the innermost open popover; true when one was open. `focusToo`: also drop text focus
// when the popover hangs off the focused view.
bool ui_close_popover(AppHost& host, bool focusToo);

} // namespace ui
