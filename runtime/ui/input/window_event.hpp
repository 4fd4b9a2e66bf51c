// Window events: what the window and event-loop shell reports for one of its windows, and the one
// entry through which every such event reaches the application host.
//
//     ui::WindowEvent e{ui::WindowEvent::CursorMoved{412, 96}};   // physical pixels
//     ui::ui_window_event(host, nativeWindow, e);
//
// The shell (GTK in the interactive run) turns its own events into these; the scripted driver
// feeds the same handlers with synthetic input. Positions are physical pixels; the host converts
// them to window coordinates with ui_pointer_to_logical.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ui {

struct AppHost;
struct NativeWindow;

struct WindowEvent {
    struct Resized {
        double width = 0; // physical pixels
        double height = 0;
    };
    struct CloseRequested {};
    struct DroppedFile {
        std::string path; // bytes as the shell gives them; not always valid UTF-8
    };
    struct Focused {
        bool focused = false;
    };
    // A key as the layout interprets it. `named` is the key's name in the host's vocabulary
    // ("enter", "left", "f5", ...) for a named key, empty for a character key (then `characters`
    // is what it types) and for a key with no name (dead keys, media keys: `unnamed` set).
    struct Keyboard {
        std::string named;
        std::string characters;
        std::string text; // the text the key produced (empty for releases and most named keys)
        bool pressed = true;
        bool repeat = false;
        bool unnamed = false;
    };
    struct ModifiersChanged {
        bool shift = false;
        bool alt = false;
        bool control = false;
        bool logo = false;
    };
    struct ImeEnabled {};
    struct ImeDisabled {};
    struct ImePreedit {
        std::string text;
        std::optional<std::pair<uint64_t, uint64_t>> caret; // byte range into text
    };
    struct ImeCommit {
        std::string text;
    };
    struct CursorMoved {
        double x = 0; // physical pixels
        double y = 0;
    };
    struct CursorLeft {};
    struct MouseWheel {
        bool lines = true; // line delta (notches) or pixel delta
        double x = 0;
        double y = 0;
    };
    struct MouseButton {
        bool pressed = true;
        uint32_t button = 0; // 0 left, 1 right, 2 middle; others are not reported
    };
    struct Pinch {
        double delta = 0;
    };
    struct Touch {
        uint8_t phase = 0; // 0 started, 1 moved, 2 ended, 3 cancelled
        uint64_t id = 0;
        double x = 0; // physical pixels
        double y = 0;
    };
    struct ScaleFactorChanged {
        double scale = 1;
    };
    struct ThemeChanged {
        bool dark = false;
    };
    struct RedrawRequested {};
    // Moved, destroyed, hovered files, cursor entered and the other kinds the host ignores.
    struct Other {
        std::string what;
    };

    std::variant<Resized, CloseRequested, DroppedFile, Focused, Keyboard, ModifiersChanged, ImeEnabled,
                 ImeDisabled, ImePreedit, ImeCommit, CursorMoved, CursorLeft, MouseWheel, MouseButton, Pinch,
                 Touch, ScaleFactorChanged, ThemeChanged, RedrawRequested, Other>
        kind;
};

// Handles one event of a shell window (see the comment at the top). An event for a window the host
// does not know is dropped.
void ui_window_event(AppHost& host, NativeWindow* window, const WindowEvent& event);

// The debug rendering written after "event: " when ROVIR_DEBUG_EVENTS is set.
std::string ui_window_event_text(const WindowEvent& event);

} // namespace ui
