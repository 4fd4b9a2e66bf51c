// Event handlers: the closures that the frame function attaches to views (taps, drags, pointer
// events, keys, drops, size reports, files to open, close requests, appearance, text submission and
// keyboard shortcuts), the records the handlers receive, and the dispatch the host runs to find the
// view that takes an event and to call its closure.
//
// Attaching, from C++ (ui/views.hpp; each acts on the view just added, the last call wins):
//
//     using namespace ui::views;
//     text("Width"_s).onDrag([](double dx, double) { nudge(dx); }).cursor(9);
//     textField(""_s, rt::Lens<rt::Str>::of(name)).onSubmit([] { rename(); });
//     vstack([&] { ... }).shortcut("shift+z"_s, [] { redo(); }).onKey([](ui::KeyEvent& e) { ... });
//
// Storage. A node keeps one closure per HandlerSlot (ViewNode::handler(slot), null when absent), the
// rawKeys flag of its key handler, and its shortcuts (NodeExtras::shortcuts, in call order; a
// ShortcutBinding's flags are command, always 1, then shift and alt, as in ShortcutInfo). Each
// closure is an invoke routine that the host calls as routine(closure object, arguments...):
//
// clang-format off
//   slot          arguments after the closure object   sent when
//   kOnTap        none                                 a click: released over the view it was pressed on
//   kOnDrag       double dx, double dy                 the pointer moves with a button held after a press
//   kOnAppear     none                                 the first frame in which the view's identity is present
//   kOnSubmit     none                                 Enter in the view while it has the text focus
//   kOnPointer    PointerEvent*                        every pointer event aimed at the view
//   kOnKey        KeyEvent*                            a key goes to the view (ui_dispatch_key)
//   kOnDrop       rt::StringObject* path               a file is dropped on the window from outside
//   kOnSize       double width, double height          its content size differs from the last report
//   kOnOpenFile   rt::StringObject* path               the application is asked to open a file
//   kOnClose      none                                 the user asks to close the window
//   kOnExtra      rt::StringObject* key name or text   keys and text that nothing else took
//   shortcut      none                                 command + its key (ui_dispatch_shortcut)
// clang-format on
//
// A string argument is handed over: a fresh string (count 1) that the closure owns. The records are
// passed by address and belong to the host; a closure may move their strings out.
//
// Calling a handler: copy the Closure (a retain, so that a handler that replaces the tree cannot free
// itself while it runs), call it, then mark the window for a new frame. The ui_send_* operations do
// the first two and return whether a handler ran; their HostWindow forms also set needsFrame.
#pragma once

#include "rt/rt.hpp"
#include "ui/view/node.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ui {

struct HostWindow;

// ---- what handlers receive ----

struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool command = false; // the platform's command key: Ctrl here, which also sets control
    bool control = false;
    bool operator==(const KeyModifiers&) const = default;
};

struct KeyEvent {
    rt::Str key;  // lower case: one character ("a", "7") or a name ("enter", "escape", "shift", ...)
    rt::Str text; // the characters the key produced; empty for modifier keys and releases
    KeyModifiers modifiers;
    bool repeat = false;
    bool released = false;
    bool operator==(const KeyEvent&) const = default;
};

enum PointerPhase : int32_t {
    kPointerPress = 0,
    kPointerRelease = 1,
    kPointerHover = 2, // moves with no button held
    kPointerDrag = 3,  // moves with a button held
    kPointerScroll = 4,
    kPointerPinch = 5,
    kPointerLeave = 6,
};

struct PointerModifiers {
    bool shift = false;
    bool alt = false;
    bool command = false;
    bool operator==(const PointerModifiers&) const = default;
};

struct PointerEvent {
    int32_t phase = kPointerPress;
    int32_t button = 0;
    int64_t clickCount = 0; // a press: the number of the click in a multi-click
    double x = 0;           // relative to the view's content box (its origin less leading and top padding)
    double y = 0;
    double amountX = 0; // hover and drag: movement since the last event; scroll: the scroll amounts;
    double amountY = 0; // pinch: amountY is the magnification step
    PointerModifiers modifiers;
    double windowX = 0;
    double windowY = 0;
    bool operator==(const PointerEvent&) const = default;
};

// ---- shortcuts ----

// A view shortcut's text: lower-cased, then the prefixes "shift+" and "alt+" (in any order and
// repeated) taken off while something follows them. The rest is the key. The result has no action;
// its flags are command (always set: every view shortcut needs the command key), shift, alt.
ShortcutBinding ui_parse_view_shortcut(std::string_view text);

// With the command key held: a binding whose shift equals the shift key and whose alt equals the alt
// key is an exact match; one whose required modifiers are all held is a fallback (with alt held any
// shift-satisfied binding, without alt only those without alt).
bool ui_shortcut_exact(const ShortcutBinding& binding, bool shift, bool alt);
bool ui_shortcut_fallback(const ShortcutBinding& binding, bool shift, bool alt);

// The closure of the shortcut that command + key runs: the first exact match in pre-order over the
// shown children (hidden and effectively disabled views skipped with their subtrees), else the first
// fallback met. The key name is compared byte for byte. An empty Closure when none matches.
Closure ui_find_shortcut(const ViewNode& root, std::string_view key, bool shift, bool alt);
// Runs it; whether one ran.
bool ui_dispatch_shortcut(const ViewNode& root, std::string_view key, bool shift, bool alt);
bool ui_dispatch_shortcut(HostWindow& window, std::string_view key, bool shift, bool alt);

// ---- finding views ----

// The first view in pre-order over all children that is neither hidden nor disabled by its own
// flag and satisfies the predicate; hidden and disabled views are skipped with their subtrees.
const ViewNode* ui_find_view(const ViewNode& root, const std::function<bool(const ViewNode&)>& predicate);
// The first TableRow of that table and row, in pre-order; hidden and disabled views are searched too.
const ViewNode* ui_find_table_row(const ViewNode& root, uint64_t tableId, int64_t row);
// The view with this key when it can take input: reached over shown children, and neither it nor an
// ancestor hidden or disabled.
const ViewNode* ui_find_enabled(const ViewNode& root, uint64_t key);

// ---- keys ----

// The view a key goes to: the key-focus view when it still takes input and has a key handler, else
// the first view in pre-order over the shown children that does.
const ViewNode* ui_key_target(const ViewNode& root, std::optional<uint64_t> keyFocus);
// Delivers a key to that view. Releases and presses of "control", "command", "shift" and "alt"
// reach it only when its rawKeys flag is set. Whether the handler ran.
bool ui_dispatch_key(const ViewNode& root, std::optional<uint64_t> keyFocus, std::string_view key,
                     std::string_view text, KeyModifiers modifiers, bool repeat, bool released);
bool ui_dispatch_key(HostWindow& window, std::optional<uint64_t> keyFocus, std::string_view key,
                     std::string_view text, KeyModifiers modifiers, bool repeat, bool released);

// ---- calling a view's handler ----

// Each finds the view by key as ui_find_enabled does and calls its closure; whether one ran.
bool ui_send_tap(const ViewNode& root, uint64_t view);
bool ui_send_drag(const ViewNode& root, uint64_t view, double dx, double dy);
bool ui_send_submit(const ViewNode& root, uint64_t view);
bool ui_send_pointer(const ViewNode& root, uint64_t view, PointerEvent& event);

// The HostWindow forms act on the main window's tree. Submitting from a one-line text field first
// takes the text focus away from it.
bool ui_send_tap(HostWindow& window, uint64_t view);
bool ui_send_drag(HostWindow& window, uint64_t view, double dx, double dy);
bool ui_send_submit(HostWindow& window, uint64_t view);
bool ui_send_pointer(HostWindow& window, uint64_t view, PointerEvent& event);

// A file dropped from outside: the first view in pre-order over the shown children, neither hidden
// nor effectively disabled, with a drop handler, gets the path.
bool ui_send_drop(const ViewNode& root, std::string_view path);
// Keys and text nothing else took: the first such view with the further (typed-key) handler.
bool ui_send_typed_key(const ViewNode& root, std::string_view keyOrText);
// Files to open. When the root is neither hidden nor disabled, the receiver is the root when it has an
// open-file handler, else the first view ui_find_view finds with one; it gets every queued path in
// order and the queue is emptied. Without a receiver the paths stay queued. Whether they went out.
bool ui_send_open_files(const ViewNode& root, std::vector<rt::Str>& queue);

} // namespace ui

extern "C" {

// The handler entries: each sets its slot on the last added view (the closure given replaces and
// releases the one there); without a view, or outside a frame build, the closure is released.
void ui_on_tap(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_drag(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_appear(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_submit(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_pointer(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_drop(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_size(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_open_file(ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_on_close(ui::UiInvoke invoke, rt::RecordObject* closure);
// Also sets the view's rawKeys flag to the value given.
void ui_on_key(ui::UiInvoke invoke, rt::RecordObject* closure, uint8_t rawKeys);
// Appends a shortcut to the last added view; the key text is parsed as ui_parse_view_shortcut says.
void ui_shortcut(const rt::StringObject* key, ui::UiInvoke invoke, rt::RecordObject* closure);

} // extern "C"
