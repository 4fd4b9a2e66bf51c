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
// The records named by a pointer field are never freed when the thread ends. The caches and
// editing states kept as ContextPart records are: when the thread ends they are destroyed, the
// last made first.
//
//     TextFormatCache& formats = ui::ui_context_part<TextFormatCache>(ui::ContextPart::TextFormats);
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>

namespace rt {
class Str;
}

namespace net {
struct HttpRequest;
struct HttpDownload;
struct TextFetch;
} // namespace net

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

// The records a thread keeps until it ends, one slot each in Context::parts.
enum class ContextPart : uint8_t {
    // text
    RichPendingStyle, // the typing style of the rich-text calls
    RichEditor,       // the rich-text editors' state
    MarkdownLayouts,  // laid-out Markdown documents
    FontFamilies,     // the family names behind FontFamilyRef indices
    TextFormats,      // the text engine's font descriptions
    // input
    TreeRows,   // the visible rows of each tree view
    TreePaths,  // the expanded paths of each tree view
    Clipboards, // the scripted and system clipboards' entries
    RichInput,  // the rich-text editors' undo histories and last edit
    // painting
    PixelKeys,      // the cache keys of canvas pixel pictures
    Images,         // decoded image files
    SvgPictures,    // parsed SVG pictures
    Scene3DRenders, // rendered 3D scenes
    Scene3D,        // the 3D scene being built
    CanvasPictures, // recorded canvas pictures
    // host
    WebViews,     // the web views and their environment
    Tray,         // what the last frame did to the notification-area icon
    PendingTrays, // tray icons declared in the frame being built
    Count
};

struct Context {
    // ---- views (view/mod.cpp, view/table.cpp, view/controls.cpp) ----
    UiBuilder* builder = nullptr;       // the frame being built; null outside a build
    uint64_t frameCounter = 0;          // frames built on this thread
    ThreadTables* viewTables = nullptr; // state slots, visible ranges, the scroll request
    TableThreadState* tables = nullptr; // tables being built and the cell being edited
    ColourPickerState* picker = nullptr;
    rt::Str* pickerHexText = nullptr;

    // ---- host (host/*.cpp) ----
    HostThread* host = nullptr;          // timers, tasks and their completions
    RequestSlots* requests = nullptr;    // what the frame asked of the host
    std::optional<bool> pendingUndoRedo; // true: redo, false: undo
    AnimationTables* animations = nullptr;
    std::optional<ToastSlot>* toast = nullptr;
    std::deque<ScriptAnswer>* scriptAnswers = nullptr;
    bool dark = false; // the appearance of the thread's windows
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

    // ---- records kept until the thread ends (ui_context_part) ----
    void* parts[static_cast<size_t>(ContextPart::Count)] = {};
};

namespace detail {
extern constinit thread_local Context tContext;
}

// The calling thread's context.
inline Context& ui_context() {
    return detail::tContext;
}

// Hands a part's new record to the context: it is destroyed when the thread ends, after every record
// made later.
void ui_context_adopt(ContextPart part, void* record, void (*destroy)(void*));

// The calling thread's record of a part, made (value-initialised) on first use.
template <class T> T& ui_context_part(ContextPart part) {
    void*& slot = ui_context().parts[static_cast<size_t>(part)];
    if (!slot) {
        T* record = new T();
        ui_context_adopt(part, record, [](void* r) { delete static_cast<T*>(r); });
    }
    return *static_cast<T*>(slot);
}

} // namespace ui
