// The script driver: with ROVIR_SCRIPT set the whole application runs headless under a script that
// stands in for the person at the screen, on a virtual clock. The script is the variable's value:
// commands separated by line feeds or semicolons.
//
//     ROVIR_SCRIPT='waitfor "Ready"; menu "File" "Open Tools"; dump' ./zedarez
//
// Printing commands write to standard output; a failed command writes "script: <message>" to
// standard error and ends the run with exit code 2.
#pragma once

#include "rt/rt.hpp"
#include "ui/host/app.hpp"
#include "ui/paint/canvas.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

struct ScriptPoint {
    double x = 0;
    double y = 0;
};

// One command of a script and how many times it runs in a row (`repeat N command`); a repetition is
// kept as one step, never written out N times.
struct ScriptStep {
    std::string command;
    uint64_t count = 1;
};

// The most times one `repeat` may run its command; a larger count fails the script before it starts.
inline constexpr uint64_t kScriptMaxRepeat = 100000;

// The driver's state while a script runs.
struct ScriptDriver {
    std::vector<ScriptStep> commands;
    size_t next = 0;
    bool shift = false;
    bool alt = false;
    bool command = false;
    bool control = false;
    double pointerX = 0;
    double pointerY = 0;
    bool held = false;
    uint64_t heldView = 0;
    int heldButton = 0;
    bool pendingDrag = false;
    uint64_t dragSource = 0;
    double dragX = 0;
    double dragY = 0;

    // The held modifiers as one word: byte 0 shift, 1 alt, 2 command, 3 control.
    uint32_t modifiers() const;
};

// Runs the script on the host and returns the exit code: 0 when every command ran or the
// application quit, 2 when a command failed.
int ui_script_run(AppHost& host, const rt::Str& script);

// The script cut into commands; a `repeat` is one step with its count (a count of 0 drops it).
std::vector<ScriptStep> ui_script_split(std::string_view script);
// Every piece of the text that reads as a floating-point number, in order.
std::vector<double> ui_script_numbers(std::string_view text);
// A quoted label's centre, or the first two numbers.
std::optional<ScriptPoint> ui_script_point(AppHost& host, std::string_view text);
// The texts between pairs of double quotes, in order; an unpaired quote ends the list.
std::vector<std::string_view> ui_script_quoted(std::string_view text);
// Every double quote at the start and at the end removed.
std::string ui_script_unquote(std::string_view text);

// ---- finding views by label ----

// The point where a click on the thing labelled `label` lands in the active window.
std::optional<ScriptPoint> ui_find_label_point(AppHost& host, std::string_view label);
std::optional<ScriptPoint> ui_find_label_in_node(const ViewNode& node, std::string_view label, bool fuzzy);
// The centre of the close box of the tab with this title.
std::optional<ScriptPoint> ui_find_closable_tab(const ViewNode& node, std::string_view title);

// ---- scripted answers of the native dialogs ----

struct ScriptAnswer {
    bool cancel = false;
    rt::Str text;
};
void ui_script_answer_push(ScriptAnswer answer);
std::optional<ScriptAnswer> ui_script_answer_take();

// ---- what the driver needs of other parts of the host ----

// What the hit test reports at a point: its kind (0 nothing, 4 a text area, 8 a view with a drag
// handler, 9 a pointer view, 10 a slider, 21 a table row, 23 a split divider) and the view.
struct ScriptHit {
    int kind = 0;
    uint64_t key = 0;
};

// The input operations that the pointer and keyboard commands feed, as real input reaches them.
// The input handling installs them; a command whose operation is missing acts as if nothing were
// there to take it.
struct ScriptInput {
    bool (*pressOverlays)(AppHost& host, double x, double y, bool secondary) = nullptr;
    ScriptHit (*hitTest)(AppHost& host, double x, double y) = nullptr;
    void (*pointerDeliver)(AppHost& host, uint64_t view, int phase, double x, double y, double dx, double dy,
                           int button, int clicks, uint32_t modifiers) = nullptr;
    void (*pointerDown)(AppHost& host, double x, double y) = nullptr;
    void (*textPress)(AppHost& host, double x, double y, int clicks) = nullptr;
    // A left press on the text view `view` with the shift flag (real input knows both), and the
    // moves that extend its selection while the button stays down.
    void (*textPressView)(AppHost& host, uint64_t view, double x, double y, bool shift, int clicks) = nullptr;
    void (*textDrag)(AppHost& host, double x, double y) = nullptr;
    void (*pointerTrack)(AppHost& host, double x, double y) = nullptr;
    void (*pointerHover)(AppHost& host, double x, double y, double dx, double dy,
                         uint32_t modifiers) = nullptr;
    void (*releaseFlags)(AppHost& host, bool shift, bool control) = nullptr;
    void (*hideTooltip)(AppHost& host) = nullptr;
    void (*tooltipUpdate)(AppHost& host) = nullptr;
    bool (*dndActive)(AppHost& host) = nullptr;
    void (*dndBegin)(AppHost& host, uint64_t source, double x, double y) = nullptr;
    void (*dndOver)(AppHost& host, double x, double y) = nullptr;
    void (*dndEnd)(AppHost& host, std::optional<ScriptPoint> drop) = nullptr;
    void (*sliderSetFromX)(AppHost& host, uint64_t slider, double x) = nullptr;
    void (*splitSet)(AppHost& host, uint64_t split, double position) = nullptr;
    // Drags the scroll bar under (x, y) to (toX, toY); false when there is none.
    bool (*scrollbarDrag)(AppHost& host, double x, double y, double toX, double toY) = nullptr;
    void (*dragDeliver)(AppHost& host, uint64_t view, double dx, double dy) = nullptr;
    void (*wheel)(AppHost& host, double x, double y, double dx, double dy, uint32_t modifiers) = nullptr;
    void (*keyPress)(AppHost& host, std::string_view key, std::string_view text, uint32_t modifiers,
                     bool repeat) = nullptr;
    void (*keyUp)(AppHost& host, std::string_view key, uint32_t modifiers) = nullptr;
    void (*textInput)(AppHost& host, std::string_view text) = nullptr;
    void (*imePreedit)(AppHost& host, std::string_view text) = nullptr;
    bool (*fileDropped)(AppHost& host, std::string_view path) = nullptr;

    // Host menus. Whether a host menu is open in the active window; a key while it is open (true:
    // the menu used it); closing it (a key with the command modifier closes it before going on);
    // cursor moves while it is open.
    bool (*menuOpen)(AppHost& host) = nullptr;
    bool (*menuKey)(AppHost& host, std::string_view key, uint32_t modifiers) = nullptr;
    void (*menuClose)(AppHost& host) = nullptr;
    void (*menuHover)(AppHost& host, double x, double y) = nullptr;

    // The code-completion popup. Whether the popup shows and the point lies on it; a left press on
    // it (true: used up); a key for the focused code editor (true: used, false: it goes on); the
    // trigger after typed text went into a code editor, with the last typed character; closing it
    // (a focus move does).
    bool (*completionContains)(AppHost& host, double x, double y) = nullptr;
    bool (*completionPress)(AppHost& host, double x, double y) = nullptr;
    bool (*completionKey)(AppHost& host, std::string_view key, uint32_t modifiers) = nullptr;
    void (*completionTrigger)(AppHost& host, std::string_view lastCharacter) = nullptr;
    void (*completionClose)(AppHost& host) = nullptr;
    // Replaces the focused text view's selection with `text` as one typed edit (undo step, change
    // notice); the completion popup inserts its chosen item through it.
    void (*textEditInsert)(AppHost& host, std::string_view text) = nullptr;
    // Bold, italic or underline ("b", "i", "u") with the command key in a focused rich text
    // editor; true when it took the key.
    bool (*richFormat)(AppHost& host, std::string_view key) = nullptr;

    // Operations the pointer handling calls in other input areas (the menus, the text views and the
    // control keys fill them); an empty field means nothing is there to take the input.
    // Opens the drop-down menu of a RibbonMenu view at (x, y).
    void (*ribbonMenuOpen)(AppHost& host, uint64_t view, double x, double y) = nullptr;
    void (*tableSelectRow)(AppHost& host, uint64_t table, int64_t row, bool extend, bool toggle) = nullptr;
    // mode 0 collapses, 1 expands, 2 toggles.
    void (*treeSetExpanded)(AppHost& host, uint64_t tree, int64_t row, int mode) = nullptr;
    void (*tableActivateRow)(AppHost& host, uint64_t table, int64_t row) = nullptr;
    // One step of a Slider or Stepper (+1 or -1); whether the view was one.
    bool (*stepValue)(AppHost& host, uint64_t view, double direction) = nullptr;
};
void ui_set_script_input(const ScriptInput* input);
const ScriptInput& ui_script_input();

// The window's frame as one command list at a scale factor (the window painter installs it).
using WindowFrameComposer = std::optional<rt::List<CanvasCommand>> (*)(AppHost& host, double scale);
void ui_set_window_frame_composer(WindowFrameComposer composer);
WindowFrameComposer ui_window_frame_composer();

// The key name and shift flag that type a character on a US keyboard.
std::pair<std::string, bool> ui_key_for_char(std::string_view character);

// ---- commands of the driver (for the tests and the pointer commands) ----

// One command; the failure message (without "script: ") when it failed.
std::optional<std::string> ui_script_command(AppHost& host, ScriptDriver& driver, std::string_view command);
std::optional<std::string> ui_script_pointer_command(AppHost& host, ScriptDriver& driver,
                                                     std::string_view word, std::string_view arguments,
                                                     std::string_view command, bool& known);

} // namespace ui
