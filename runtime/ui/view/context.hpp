// The toolkit's state of one UI thread, in one explicit object: the builder of the frame being
// built, the state slots of the views, the tables' and the colour picker's editing state, the
// host's timers and tasks, its requests, animations, toasts, scripted answers and the appearance,
// the open drop-down, the canvas being drawn on, and the transfers and programs whose results
// come back to the thread.
// Every part of the toolkit reaches its state through ui_context() instead of a variable of its own,
// so that what a thread holds can be seen, and reset, in one place.
//
//     ui::Context& c = ui::ui_context();     // the calling thread's, made with the thread
//     if (c.builder) ...                       // null between frames
//
// The parts' records are declared by the parts themselves (the context only points at them); a
// part makes its record on first use and ui_reset_ui drops those the toolkit resets between runs.
// The context lives as long as its thread and, like the toolkit's per-thread state always did,
// frees nothing when the thread ends.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

namespace rt {
class Str;
}

namespace ui::net {
struct HttpRequest;
struct HttpDownload;
struct TextFetch;
} // namespace ui::net

namespace ui {

struct UiBuilder;
struct ThreadTables;
struct TableThreadState;
struct ColourPickerState;
struct AnimationTables;
struct RequestSlots;
struct HostThread;
struct ToastSlot;
struct ScriptAnswer;
struct VideoPlayerEntry;
struct DropDownState;
struct CanvasState;
struct ProcessRun;

struct Context {
    // ---- views (view/mod.cpp, view/table.cpp, view/controls.cpp) ----
    UiBuilder* builder = nullptr;       // the frame being built; null outside a build
    uint64_t frameCounter = 0;          // frames built on this thread
    ThreadTables* viewTables = nullptr; // state slots, visible ranges, the scroll request
    TableThreadState* tables = nullptr; // tables being built and the cell being edited
    ColourPickerState* picker = nullptr;
    rt::Str* pickerHexText = nullptr;

    // ---- host (host/*.cpp) ----
    HostThread* host = nullptr;              // timers, tasks and their completions
    RequestSlots* requests = nullptr;        // what the frame asked of the host
    std::optional<bool> pendingUndoRedo;     // true: redo, false: undo
    AnimationTables* animations = nullptr;
    std::optional<ToastSlot>* toast = nullptr;
    std::deque<ScriptAnswer>* scriptAnswers = nullptr;
    bool dark = false;                       // the appearance of the thread's windows
    uint64_t highlightKey = 0;
    std::unordered_map<uint64_t, VideoPlayerEntry>* videoPlayers = nullptr;

    // ---- input and painting (input/input_hit.cpp, paint/canvas.cpp) ----
    DropDownState* dropDown = nullptr; // the open drop-down list
    CanvasState* canvas = nullptr;     // the canvas being drawn on; owned by its caller

    // ---- transfers and external programs (runtime/net), delivered on this thread ----
    std::unordered_map<int64_t, net::HttpRequest>* httpRequests = nullptr;
    std::unordered_map<int64_t, net::HttpDownload>* downloads = nullptr;
    std::unordered_map<int64_t, net::TextFetch>* textFetches = nullptr;
    std::unordered_map<int64_t, ProcessRun>* processes = nullptr;
};

namespace detail {
extern constinit thread_local Context tContext;
}

// The calling thread's context.
inline Context& ui_context() {
    return detail::tContext;
}

} // namespace ui
