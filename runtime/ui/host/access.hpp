// The accessibility tree of a window: a flat list of nodes built from the current, laid-out view
// tree whenever assistive technology needs it, and the queue of actions that assistive technology
// sends back (click, focus, increment, decrement), which the UI thread turns into ordinary input.
//
// There is no separate accessibility model to keep in step with the views: every list is rebuilt
// from the tree, and node identities are the views' own identities, so a node keeps its identity
// for as long as its view does. Views that show nothing of their own (stacks, grids, plain
// containers) add no node; their children are attached to the nearest exposed ancestor.
//
//     AccessWindowNodes nodes = ui_access_window_nodes(window, title);   // UI thread
//     AccessTreeUpdate update = ui_access_tree_update(nodes, scale);     // what the bridge is sent
//
// The platform bridge (ATK over AT-SPI on this platform) plugs in through AccessBridgeOps: it is
// handed a finished AccessTreeUpdate and reports actions with ui_access_queue_action and tree
// requests with ui_access_note_tree_requested, both safe from any thread. The host drains the
// queue with ui_access_process each time its event loop is about to wait. Under ROVIR_SCRIPT no
// bridge is installed; the scripted driver prints the same records (ui_access_records).
#pragma once

#include "rt/rt.hpp"
#include "ui/host/app.hpp"
#include "ui/host/describe.hpp"
#include "ui/view/node.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One entry of a window's list.
struct AccessNode {
    // Sliders and steppers: the value, the range (not finite = no bound) and the step (not
    // positive = none).
    bool hasNumericValue = false;
    double numericValue = 0;
    double minValue = NAN;
    double maxValue = NAN;
    double step = 0;
    rt::Str name;  // empty: none
    rt::Str value; // empty: none
    std::vector<uint64_t> children;
    uint64_t id = 0;
    Rect bounds; // window coordinates, logical units
    bool disabled = false;
    bool actionable = false; // accepts Click and Focus
    uint8_t state = 2;       // 0 or 1: toggled, selected or expanded; 2: none
    AccessRole role = AccessRole::Window;
};

// The identity of the window node.
inline constexpr uint64_t kAccessWindowId = kAccessRootId;

struct AccessWindowNodes {
    std::vector<AccessNode> nodes;
    bool hasFocus = false;
    uint64_t focused = 0; // the view holding the text cursor, else the keyboard-focused view
};

// The list of one window: the window node (identity kAccessWindowId, named by the title) and the
// nodes of its views; empty when the window has no laid-out tree yet.
AccessWindowNodes ui_access_window_nodes(const WindowView& window, std::string_view title);

// Appends the node of a view, or the nodes of its exposed descendants, and records the identities
// of the nodes it adds at this level in the children of list[parentIndex].
void ui_access_add_view(const ViewNode& view, size_t parentIndex, std::vector<AccessNode>& list);

// The accessible text of some views: their texts depth first (an accessibility label stands for its
// whole subtree; texts, button, toggle and ribbon command titles count first, icon names only when
// there is none of those), joined with one space.
std::string ui_access_joined_text(std::span<const ViewNode> views);

// The identity of the synthetic node of tab `index` of a tab view.
uint64_t ui_access_tab_id(uint64_t tabViewId, size_t index);

// The view records of a window, appended after the root record that `records` already holds, with
// their identities attached to it: the records builder that ui_access_records uses.
void ui_access_view_records(const WindowView& window, std::vector<AccessRecord>& records);

// ---- the bridge ----

// What the bridge is sent for one window. Roles are the bridge's role names; the bounds are
// corners; a state attribute, numeric fields and actions appear only where they apply.
enum class AccessStateAttribute : uint8_t { None, Selected, Toggled, Expanded };
enum AccessActionBits : uint8_t {
    kAccessClick = 1,
    kAccessFocus = 2,
    kAccessIncrement = 4,
    kAccessDecrement = 8
};
struct AccessBridgeNode {
    uint64_t id = 0;
    std::string_view role;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::optional<double> scale; // the window node: logical to physical pixels
    std::string label;
    std::string value;
    std::vector<uint64_t> children;
    bool disabled = false;
    AccessStateAttribute attribute = AccessStateAttribute::None;
    bool attributeOn = false;
    std::optional<double> numericValue, minValue, maxValue, step;
    uint8_t actions = 0; // AccessActionBits
};
struct AccessTreeUpdate {
    std::vector<AccessBridgeNode> nodes;
    uint64_t root = kAccessWindowId;
    std::string_view toolkitName = "Rovir";
    uint64_t focus = kAccessWindowId;
};

// The bridge's name for a role ("window", "label", "button", ...).
std::string_view ui_access_bridge_role(AccessRole role);
AccessTreeUpdate ui_access_tree_update(const AccessWindowNodes& nodes, double scale);

// What the platform bridge provides. The window paint pass calls `send` with a fresh update on
// every paint while `wanted` says the window's bridge is active or waiting for its first tree.
struct AccessBridgeOps {
    bool (*wanted)(WindowKey window) = nullptr;
    void (*send)(WindowKey window, const AccessTreeUpdate& update) = nullptr;
};
void ui_set_access_bridge(const AccessBridgeOps* bridge);
const AccessBridgeOps* ui_access_bridge();
// The window paint pass's step: builds and sends the window's tree when a bridge is installed and
// wants it; nothing otherwise (and always under ROVIR_SCRIPT, where no bridge is installed).
void ui_access_paint_update(WindowKey key, const WindowView& window, std::string_view title, double scale);

// ---- requests from assistive technology ----

// Action codes in the bridge's numbering; any other code is ignored.
enum AccessActionCode : uint8_t {
    kAccessActionClick = 0,
    kAccessActionFocus = 1,
    kAccessActionDecrement = 6,
    kAccessActionIncrement = 7
};

struct AccessRequest {
    WindowKey window = 0;
    uint64_t target = 0;
    uint8_t action = 0;
};

// Any thread: queues a request and wakes the UI thread's loop.
void ui_access_queue_action(WindowKey window, uint64_t target, uint8_t action);
// Any thread: the bridge's tree-request handler (the first time a window's tree is asked for). It
// only sets the flag and wakes the loop; the tree goes out with the next paint.
void ui_access_note_tree_requested();

// What ui_access_process needs of the host.
struct AccessHostOps {
    void* context = nullptr;
    // Makes the window current and returns its view part, or null when there is no such window.
    const WindowView* (*makeCurrent)(void* context, WindowKey window) = nullptr;
    // A primary-button click at a point of the current window.
    void (*activateAt)(void* context, double x, double y) = nullptr;
    // One step of a Slider or Stepper of the current window, -1 or +1.
    void (*stepView)(void* context, uint64_t view, int direction) = nullptr;
    // Marks the current window for a new frame.
    void (*markForFrame)(void* context) = nullptr;
    // Asks every window for a redraw (the next paint sends a fresh tree).
    void (*redrawAll)(void* context) = nullptr;
};

// UI thread: handles every queued request, then asks for redraws when any request was taken or a
// tree was asked for since the last call.
void ui_access_process(const AccessHostOps& host);

// Empties the queue and the tree-requested flag (tests).
void ui_access_reset_requests();

} // namespace ui
