// The ui/host folder holds the host: the application run, the script driver, services, worker
// tasks, dialogs, the desktop, tray, media, web view, animations and transitions, and the
// accessibility description.
//
// The application host: the state of the UI thread (AppHost) and its windows, the run of the
// application (interactive behind a shell, or headless under ROVIR_SCRIPT), the frame step, the
// rebuild pass that builds and lays out every window, menus as data, the completion queue that
// worker threads report through, background tasks, timers and the host clock.
//
//     int main() { return rt_main([] {
//         ui::runApp("Zedarez"_s, 1440, 900, 0, [] { ... the frame: ui::views calls ... });
//     }); }
//
// Every operation here runs on the UI thread unless it says otherwise. Worker threads only post
// completions (ui_post_completion) and wake the loop; they never touch AppHost.
#pragma once

#include "rt/rt.hpp"
#include "ui/input/caret_area.hpp"
#include "ui/input/completion_popup.hpp"
#include "ui/host/host.hpp"
#include "ui/host/host_menus.hpp"
#include "ui/view/menu.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/node.hpp"
#include "ui/input/pointer_state.hpp"
#include "ui/host/transitions.hpp"
#include "ui/text/text_cache.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

// A window's identity: 0 the main window, otherwise the key of the Window view that declares it.
using WindowKey = uint64_t;

// ---- menus as data ----

enum class MenuRole : uint8_t {
    About = 0,
    Hide = 1,
    HideOthers = 2,
    ShowAll = 3,
    Quit = 4,
    Undo = 5,
    Redo = 6,
    Cut = 7,
    Copy = 8,
    Paste = 9,
    SelectAll = 10,
    Minimize = 11,
    Zoom = 12,
    CloseWindow = 13,
};

// One entry of the menu bar, the tray menu or a popup menu. Copying an entry copies its texts and
// submenu and takes one more reference on its action closure.
struct MenuEntry {
    enum class Kind : uint8_t { Divider, Submenu, Command };
    Kind kind = Kind::Divider;
    rt::Str title;
    std::vector<MenuEntry> entries; // a submenu's entries
    bool enabled = true;
    std::optional<MenuShortcut> shortcut;
    std::optional<MenuRole> role; // a command's action: a standard role, or else its closure
    Closure action;
    bool checked = false;
};

// The first command entry, in order and depth first, whose shortcut is exactly this key text and
// these three flags. Submenus are entered only when enabled; dividers, disabled items and items
// without a shortcut never match.
const MenuEntry* ui_menu_find_shortcut(const std::vector<MenuEntry>& entries, std::string_view key,
                                       bool command, bool shift, bool alt);

// "cmd+", "shift+", "alt+" as set, then the key text.
std::string ui_shortcut_text(const MenuShortcut& shortcut);
// The menu entries of a declared menu subtree: hidden views add nothing, a disabled view disables
// everything below it, containers are transparent.
void ui_menu_model(const ViewNode& node, bool enabled, std::vector<MenuEntry>& out);
std::vector<MenuEntry> ui_menu_model_of_children(const ViewNode& node);
// The one-line text of an entry list, and the line-per-entry description (two blanks per level).
std::string ui_menu_entries_inline(const std::vector<MenuEntry>& entries);
void ui_menu_text(const std::vector<MenuEntry>& entries, int level, std::string& out);

// ---- windows ----

// The text focus of a window: the focused text view and its selection (byte offsets).
struct TextFocus {
    bool focused = false;
    uint64_t key = 0;
    int64_t anchor = 0;
    int64_t caret = 0;
};

// An input method's composition in progress: phase 0 text without caret, 1 text with caret, 2 none.
struct Composition {
    uint8_t phase = 2;
    uint64_t caret = 0; // byte offset into text
    rt::Str text;
};

// One undo step of a plain text view: the text and selection as they were before an edit.
struct TextUndoStep {
    rt::Str text;
    int64_t anchor = 0;
    int64_t caret = 0;
};
struct TextUndoHistory {
    std::vector<TextUndoStep> undo;
    std::vector<TextUndoStep> redo;
    rt::Str lastText;     // the text this history last saw; another text means an outside change
    bool wordRun = false; // the last recorded edit inserted only identifier characters
};

// Keyboard focus and text editing state of a window, beside textFocus and controlFocus.
struct KeyboardState {
    std::optional<uint64_t> lastEdited; // the text view edited last (undo targets it without focus)
    bool focusIndicator = false;        // the control focus came from the keyboard
    bool shiftHeld = false;             // the Shift flag of the key being handled
    // The pointer selection's granularity (0 character, 1 word, 2 whole text) and the range the
    // first click picked, which a drag keeps selected.
    uint64_t granularity = 0;
    uint64_t granularityStart = 0;
    uint64_t granularityEnd = 0;
    double singleLineScroll = 0; // horizontal scroll of a focused single-line view
    // Set when the caret moved; the next painted frame scrolls the window so that it stays clear of
    // the bottom edge (ui_window_caret_into_view).
    bool ensureCaretVisible = false;
    Composition composition;
    // What the caret was at the last visibility check; a difference means the caret moved.
    struct {
        uint64_t view = 0;
        int64_t anchor = -1;
        int64_t caret = -1;
        uint64_t length = 0;
    } caretFollow;
    std::unordered_map<uint64_t, TextUndoHistory> undo;
    // Table and tree cursors: table key to (anchor row, cursor row).
    std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>> tableCursors;
};

// The help-text hover state of a window: phase 0 waiting, 1 done (shown or dismissed), 2 nothing to
// show. `text` is the shown tooltip's text, empty while none is shown.
struct TooltipState {
    uint64_t key = 0;
    double since = 0;
    uint8_t phase = 2;
    rt::Str text;
    std::optional<ShownTooltip> shown;
};

// The view part of one window: everything that follows the window when another one becomes active.
// The view tree's window record carries the laid-out tree, the per-window maps and the logical size
// (clientWidth x clientHeight).
struct WindowView {
    HostWindow window;
    WindowKey key = 0;
    bool hasTree = false; // the window's tree has been built at least once
    TextFocus textFocus;
    std::optional<uint64_t> controlFocus;
    KeyboardState keyboard;
    TooltipState tooltip;
    std::optional<ShownTooltip> toast; // the toast as laid out in this window (text and box)
    std::optional<uint64_t> hoveredPointerView;
    bool animationsOn = false;
    HostMenus menus;            // the open host menu and the geometry of the drawn bar and popups
    CompletionState completion; // the code-completion popup and its laid-out rows
    // The view that keys without a focused text view go to (set by presses and clicks).
    std::optional<uint64_t> keyOwner;
    PointerState pointer;
    FrameTransitions transitions; // the last painted frame and the views fading out of it
    // The last current-line value seen per code editor: only a different value moves the caret.
    std::unordered_map<uint64_t, int64_t> codeLineSeen;
    // A line to scroll into view once (view key, byte offset of the line's start).
    std::optional<std::pair<uint64_t, int64_t>> lineReveal;
};

// The native part of one window. The shell behind the interactive run owns the native windows;
// the host only keeps their handles.
struct NativeWindow;
struct NativePart {
    WindowKey key = 0;
    NativeWindow* window = nullptr;
    rt::Str titleApplied;
    double lastPointerX = 0;
    double lastPointerY = 0;
    std::optional<CaretRect> imeArea; // the input method's cursor area last sent
};

struct TrayDeclaration {
    rt::Str tooltip;
    std::vector<MenuEntry> menu;
    rt::Str iconName;
    bool keepRunning = false;
};

struct AppHost;
struct FileDialogSetup;
struct MessageBoxRequest;

// The window and event-loop shell of the interactive run (GTK on this platform). The host calls
// these; the shell calls ui_app_resumed, ui_app_idle and the window-event handlers back.
struct ShellOps {
    // Creates the event loop on the calling thread; false with the reason when it can't.
    bool (*createLoop)(std::string& error) = nullptr;
    // Runs the loop until it ends: 0 for a normal end, otherwise the reason is filled in.
    int (*runLoop)(AppHost& host, std::string& error) = nullptr;
    void (*exitLoop)() = nullptr;
    // Wakes the loop from any thread.
    void (*wake)() = nullptr;
    // Waits until the given instant of the host clock, or until an event when there is none.
    void (*waitUntil)(std::optional<double> deadline) = nullptr;
    // A new native window (null when it can't be made; the shell has written its message).
    NativeWindow* (*openWindow)(WindowKey key, std::string_view title, double width, double height,
                                uint32_t appearance) = nullptr;
    void (*closeWindow)(NativeWindow* window) = nullptr;
    void (*requestRedraw)(NativeWindow* window) = nullptr;
    void (*setTitle)(NativeWindow* window, std::string_view title) = nullptr;
    void (*setVisible)(NativeWindow* window, bool visible) = nullptr;
    // Shows a visible, not minimised window that is not in front in front, with the focus.
    void (*present)(NativeWindow* window) = nullptr;
    void (*minimise)(NativeWindow* window) = nullptr;
    bool (*isMaximised)(NativeWindow* window) = nullptr;
    void (*setMaximised)(NativeWindow* window, bool maximised) = nullptr;
    // Borderless fullscreen on the window's monitor (true) or windowed (false), and whether the
    // window is fullscreen now.
    void (*setFullscreen)(NativeWindow* window, bool fullscreen) = nullptr;
    bool (*isFullscreen)(NativeWindow* window) = nullptr;
    // Input: the window's scale factor (physical pixels per logical pixel) and the offset of its
    // content in physical pixels, whether the input method may compose, the mouse cursor's shape
    // (0 the default; the shape numbers of the cursor modifier).
    double (*scaleFactor)(NativeWindow* window) = nullptr;
    std::pair<double, double> (*contentOrigin)(NativeWindow* window) = nullptr;
    void (*setImeAllowed)(NativeWindow* window, bool allowed) = nullptr;
    void (*setCursor)(NativeWindow* window, uint8_t shape) = nullptr;
    // Modal dialogs over `parent` (null: none). The chosen path's bytes, none when dismissed; a save
    // dialog proposes `name` when it is not empty. A message box answers with a MessageBoxAnswer and,
    // for a button of its own, fills in its label.
    std::optional<std::string> (*fileDialog)(NativeWindow* parent, const FileDialogSetup& setup, bool save,
                                             std::string_view name) = nullptr;
    std::optional<std::string> (*folderDialog)(NativeWindow* parent, std::string_view title) = nullptr;
    int (*messageBox)(NativeWindow* parent, const MessageBoxRequest& request, std::string& label) = nullptr;
    // The input method's cursor area in logical window coordinates.
    void (*setImeArea)(NativeWindow* window, double x, double y, double width, double height) = nullptr;
};
// Installs the shell of the interactive run (the platform layer does it before ui_run_app).
void ui_set_shell(const ShellOps* shell);
const ShellOps* ui_shell();
// True when ROVIR_SCRIPT selects the headless scripted run.
bool ui_scripted_run_selected();

// The host state of the UI thread. The active window's view part and native part sit in `view` and
// `native`; the other windows' parts are parked.
struct AppHost {
    WindowView view;
    rt::Str title;
    std::vector<WindowView> parked;
    std::vector<MenuEntry> menuBar;
    bool hasMenuBar = false;    // the main window declares a menu bar
    bool menuBarNative = false; // shown by the desktop instead of drawn in the window
    std::vector<rt::Str> openFileQueue;
    std::vector<uint8_t> pendingWindowCommands;
    std::optional<TrayDeclaration> tray;
    Closure frame;
    uint32_t appearance = 0; // 0 follow the system, 1 light, 2 dark
    bool quitRequested = false;
    bool needsRebuild = true;
    bool mainWindowHidden = false;
    uint8_t visibilityRequest = 2; // 0 hide, 1 show and focus, 2 nothing pending
    NativePart native;
    std::vector<NativePart> natives;
    std::unordered_set<uint64_t> seenViews;
    std::optional<ScrollRequest> scrollRequest;
    const svc::TextService* textService = nullptr; // what every window measures its texts with
    // Keeps the windows' text layouts across frames; textService points into it.
    std::unique_ptr<TextLayoutCache> textCache;
    bool rebuilding = false;
    bool scripted = false;

    AppHost() = default;
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;
};

// Steps 1 to 3 of the run: the host state for a main window of this title and size.
void ui_host_init(AppHost& host, const rt::Str& title, double width, double height, uint32_t appearance,
                  Closure frame);

// The view part of window `key`: the active one or a parked one; null when there is none.
WindowView* ui_window_view(AppHost& host, WindowKey key);
// Makes window `key` the active one; false (and nothing changed) when it does not exist.
bool ui_window_switch(AppHost& host, WindowKey key);
bool ui_native_window_switch(AppHost& host, WindowKey key);
// Runs body on every window in turn (the active one first, then the parked ones), then makes the
// window that was active active again (or the main window when it went away).
template <class F> void ui_each_window(AppHost& host, F&& body) {
    std::vector<WindowKey> keys;
    keys.reserve(host.parked.size() + 1);
    keys.push_back(host.view.key);
    for (const WindowView& w : host.parked)
        keys.push_back(w.key);
    for (WindowKey k : keys)
        if (ui_window_switch(host, k)) body(host.view);
    if (!ui_window_switch(host, keys.front())) ui_window_switch(host, 0);
}

// The Popover nodes of the active window's tree, in tree order.
std::vector<ViewNode*> ui_popover_list(AppHost& host);

struct DeclaredWindow {
    rt::Str title;
    WindowKey key = 0;
    double width = 0;
    double height = 0;
};
// The secondary windows that the last frame declared, by key as signed integers.
std::vector<DeclaredWindow> ui_declared_windows(AppHost& host);

// Applies the per-thread requests: close the innermost popover, quit.
void ui_requests_apply(AppHost& host);
// Asks for one undo (false) or redo (true) in the active window at the start of the next pass.
void ui_request_undo_redo(bool redo);
// The start of every rebuild pass: the undo or redo request, the end of a table cell edit, and a
// replacement frame function.
void ui_requests_before_build(AppHost& host);
// Notes that the cell editor holds the focus (after a pass built and focused it), so that losing the
// focus before the next pass still ends the edit.
void ui_cell_edit_focus_note(AppHost& host);
// One frame step of the interactive run.
void ui_frame_step(AppHost& host);

// ---- the rebuild pass ----

// Scrolls the view of the window's pending line reveal so that the line sits a third of the way
// down; the request is used up.
void ui_line_reveal(WindowView& v);
// Builds, commits and lays out every window until the trees settle.
void ui_rebuild(AppHost& host);
// One run of the frame function and the reconciliation of everything keyed by view identity.
void ui_build_round(AppHost& host);
// Lays out every window once; true when something that the application must see changed.
bool ui_layout_round(AppHost& host);
// Hands a built frame to the windows: the main window gets the root, each Window node becomes the
// tree of the secondary window with its key.
void ui_commit_tree(AppHost& host, FrameResult&& frame);

// Code editor bindings, once per build round for every window: a changed current-line value moves
// the caret to that line's start (only reveals the line while a key owner holds the keys), and a
// text changed by the application becomes one undo step.
void ui_code_bindings_apply(AppHost& host);
// The byte offset where 1-based line `line` starts: 0 up to line 1, the text's end past the last line.
int64_t ui_line_start_offset(std::string_view text, int64_t line);
// The byte offset of the first character (code point) that differs; the shorter length for a prefix.
int64_t ui_first_difference(std::string_view a, std::string_view b);

// ---- menus, windows and files by name ----

// Walks `path` through `entries` and runs the command entry at its end; the failure's text.
rt::Result<void> ui_menu_choose(AppHost& host, const std::vector<MenuEntry>& entries,
                                const std::vector<rt::Str>& path);
rt::Result<void> ui_menu_bar_choose(AppHost& host, const std::vector<rt::Str>& path);
// Runs a command entry: its standard role, or the editing chord to the focused text view, or its
// action (then the trees are rebuilt). The caller applies the queued requests afterwards.
void ui_menu_entry_run(AppHost& host, const MenuEntry& entry);
void ui_menu_role_perform(AppHost& host, MenuRole role);
// What closing the active window asks for.
void ui_window_close_request(AppHost& host);
const Closure* ui_find_close_handler(const ViewNode& node);
// Closes the main window as its close button would, from any active window.
void ui_app_quit(AppHost& host);
// Hands every queued file path to the main window's open-file handler; false when there is none.
bool ui_open_files_deliver(AppHost& host);
// The menu bar and tray of the main window's tree (done by every build round).
void ui_menu_bar_assemble(AppHost& host);

// Hooks of the input handling that menus use: a chord sent to the focused text view.
using KeyForFocus = void (*)(AppHost& host, std::string_view key, bool command, bool shift);
void ui_set_key_for_focus(KeyForFocus hook);

// The title that ui_set_window_title asked for, taken (the window redraw applies it).
std::optional<rt::Str> ui_take_requested_title();
// The fullscreen change that ui_set_fullscreen asked for (true enter, false leave), taken.
std::optional<bool> ui_take_requested_fullscreen();
// What a painted window does with the application's window requests before it draws: the pending
// fullscreen change is carried out on `window`, and whether it is fullscreen now is published for
// ui_is_fullscreen. Nothing happens without a native window (as under a script).
void ui_window_requests_paint(NativeWindow* window);
// What the user interface leaves behind when it shuts down: the per-thread view state and the
// painter's caches (canvas pictures, images, SVG pictures, Markdown layouts).
void ui_shutdown_clear();
// A replacement frame function, installed at the start of the next rebuild pass.
void ui_set_frame_function(Closure frame);
Closure ui_take_pending_frame();

// ---- the event loop's handlers (interactive run) ----

void ui_app_resumed(AppHost& host);
// The idle step; returns the instant of the host clock to wake at, or none to wait for events.
std::optional<double> ui_app_idle(AppHost& host);

// ---- the host clock ----

// The UI thread's clock in seconds: real time since its first reading, or the script's virtual time.
double ui_app_time();
// Puts the clock into virtual mode at `value` (the runtime's current time follows it).
void ui_clock_set_virtual(double value);
bool ui_clock_is_virtual();

// ---- timers ----

// Runs the timers that are due; true when at least one ran.
bool ui_timers_fire();
// The earliest due time among the pending timers (due times that are not numbers are passed over).
std::optional<double> ui_timers_earliest_due();
size_t ui_timer_count();
// Releases every pending timer without running it.
void ui_exit_release_timers();

// C++ forms of ui_after and ui_every.
void after(double delay, rt::Fn<void()> action);
int64_t every(double interval, rt::Fn<void()> action);

// ---- the completion queue and background work ----

// The next id of the UI thread (timers, tasks, requests, downloads, fetches, programs); from 1.
int64_t ui_next_id();

enum class CompletionKind : uint8_t {
    TextFetched,
    ProcessLine,
    ProcessExit,
    RequestDone,
    ResponseHead,
    BodyChunkReady,
    DownloadProgress,
    DownloadDone,
    TaskDone,
};
inline constexpr int kCompletionKinds = 9;

// A result that a worker hands back to the UI thread. The payload owns its bytes.
struct Completion {
    CompletionKind kind = CompletionKind::TaskDone;
    int64_t id = 0;
    std::optional<std::string> bytes; // fetched text, an output line, a response body
    int64_t number = 0;               // exit code, status
    double fraction = 0;              // download progress
    bool success = false;             // download done
    uint64_t word = 0;                // a task's result word
    std::shared_ptr<void> response;   // an HTTP response record of the network layer
};

// Any thread: queues the message and wakes the event loop.
void ui_post_completion(Completion message);
// Takes every queued message and delivers each; true when at least one was taken.
bool ui_drain_completions();
// The delivery of the kinds that other layers own (processes, HTTP, fetches).
using CompletionHandler = void (*)(Completion& message);
void ui_set_completion_handler(CompletionKind kind, CompletionHandler handler);
// Clears the wake-up flag (the idle step does it right before draining).
void ui_completion_wake_consumed();

// Any thread: wakes the event loop (nothing while there is none).
void ui_wake_loop();
void ui_set_wake_target(void (*wake)());

// What the waits ask of the network and process layers; each answer is false while the layer is
// not there.
struct PendingProbes {
    bool (*textFetchRegistered)() = nullptr;
    bool (*processEndedUndelivered)() = nullptr;
    bool (*processRegistered)() = nullptr;
    bool (*httpUnfinished)() = nullptr;
    bool (*httpPending)() = nullptr;
};
void ui_set_pending_probes(const PendingProbes& probes);
bool ui_background_pending();
bool ui_http_unfinished();
bool ui_http_pending();
bool ui_process_registered();
size_t ui_task_count();

// After the application's main returned without a window: timers and background results until
// nothing is left to wait for.
void ui_pump_after_main();

// A background task in C++: `work` runs on a thread of its own, `done` receives its value on the UI
// thread. Everything the work captures is marked shared when the task starts, and the result when the
// work returns, so the caller may go on using its own copies of the captured values.
template <class T> int64_t spawnTask(rt::Fn<T()> work, rt::Fn<void(T)> done);

// ---- the run ----

// Runs the application: the headless script driver when ROVIR_SCRIPT is set, else the interactive
// loop. Never returns.
[[noreturn]] void runApp(const rt::Str& title, double width, double height, uint32_t appearance,
                         rt::Fn<void()> frame);

} // namespace ui

extern "C" {

// The application's entry into the host; never returns. The frame closure is an invoke routine
// called with its closure object (which may be null).
[[noreturn]] void ui_run_app(const rt::StringObject* title, double width, double height, uint32_t appearance,
                             ui::UiInvoke frameInvoke, rt::RecordObject* frame);
void ui_set_window_title(const rt::StringObject* title);
// Asks for the window to enter (true) or leave (false) fullscreen at its next painted frame.
void ui_set_fullscreen(bool fullscreen);
// Whether the window was fullscreen when it was last painted.
bool ui_is_fullscreen(void);
void ui_dismiss_popover(void);

void ui_after(double delay, ui::UiInvoke invoke, rt::RecordObject* closure);
int64_t ui_every(double interval, ui::UiInvoke invoke, rt::RecordObject* closure);
void ui_timer_cancel(int64_t id);

// work(workEnv, id) -> result word on a worker thread; done(doneEnv, word) on the UI thread.
int64_t rt_task_spawn(uint64_t (*work)(void* env, int64_t id), rt::RecordObject* workEnv,
                      void (*done)(void* env, uint64_t result), rt::RecordObject* doneEnv,
                      void (*progress)(void* env, double fraction), rt::RecordObject* progressEnv,
                      void (*releaseResult)(uint64_t result));

} // extern "C"

namespace ui {

template <class T> int64_t spawnTask(rt::Fn<T()> work, rt::Fn<void(T)> done) {
    static_assert(rt::Storable<T>, "a task's result is a storable value");
    rt::Fn<uint64_t(int64_t)> w = rt::fn(work, [](const rt::Fn<T()>& work, int64_t) -> uint64_t {
        T* block = new T(work());
        // The worker may still hold parts of the result (a captured list handed back, say).
        rt::shareDeep(*block);
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
    });
    rt::Fn<void(uint64_t)> d = rt::fn(done, [](const rt::Fn<void(T)>& done, uint64_t word) {
        T* block = reinterpret_cast<T*>(static_cast<uintptr_t>(word));
        T value = std::move(*block);
        delete block;
        done(std::move(value));
    });
    return rt_task_spawn(rt::Fn<uint64_t(int64_t)>::invoker(), w.release(), rt::Fn<void(uint64_t)>::invoker(),
                         d.release(), nullptr, nullptr,
                         [](uint64_t word) { delete reinterpret_cast<T*>(static_cast<uintptr_t>(word)); });
}

} // namespace ui
