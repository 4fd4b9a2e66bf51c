// Keyboard input: key names and modifiers, the key-press road (open menus, menu shortcuts, popovers,
// cell editing, the focused control, the focused text view, view shortcuts and the key owner),
// keyboard focus and Tab order, typed text and the editing of text views with their undo history,
// text views by pointer and caret visibility, and the keys of focused controls and tables.
//
//     ui::ui_key_press(host, "tab", "", 0, false);     // focus moves to the first focusable view
//     ui::ui_text_input(host, "Ada");                  // typed into the focused field
//     ui::ui_key_press(host, "z", "z", ui::kModCommand, false);   // undone again
//
// Everything runs on the UI thread against the active window of the host and its last laid-out
// tree. Modifiers travel as one word: byte 0 shift, byte 1 alt, byte 2 command, byte 3 control.
#pragma once

#include "ui/host/app.hpp"
#include "ui/input/edit.hpp"
#include "ui/text/rich.hpp"
#include "ui/input/window_event.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ui {

struct ScriptInput;

inline constexpr uint32_t kModShift = 1u, kModAlt = 1u << 8, kModCommand = 1u << 16, kModControl = 1u << 24;

// ---- keys and composition ----

// The host's name of a key the shell reported ("enter", "a", "A", "f5", ...); none for keys that
// have no name (dead keys, media keys, F13 and above).
std::optional<std::string> ui_key_name(const WindowEvent::Keyboard& key);
// The window's modifiers adjusted by the key itself: pressing or releasing "shift", "alt" or
// "control" sets or clears its own flags for this event.
uint32_t ui_key_event_modifiers(uint32_t windowModifiers, std::string_view name, bool pressed);

// A key event of the shell for the active window, steps 1 to 4 of its handling: named, its
// modifiers adjusted, then pressed or released. False for a key without a name: the event ends
// there, without a redraw.
bool ui_keyboard_event(AppHost& host, const WindowEvent::Keyboard& key, uint32_t windowModifiers);
// Whether the focused view takes input-method composition (a text field, search field, code editor
// or rich text editor with text focus).
bool ui_focus_allows_composition(AppHost& host);

// The key-press entry of the host, used by the shell's key events and the script alike.
void ui_key_press(AppHost& host, std::string_view key, std::string_view text, uint32_t modifiers,
                  bool repeat);
// A key release: reaches raw key handlers while nothing has text focus and no host menu is open.
void ui_key_up(AppHost& host, std::string_view key, uint32_t modifiers);
// Delivers a key record to the key owner's key handler, or the first view with one.
bool ui_key_deliver(AppHost& host, std::string_view key, std::string_view text, uint32_t modifiers,
                    bool repeat, bool released);
// Closes the window's innermost open popover (Escape with no text field focused); false when none
// is open.
bool ui_close_innermost_popover(AppHost& host);
// An input method's composition in progress (caret: byte offset into text, none without caret).
void ui_ime_preedit(AppHost& host, std::string_view text, std::optional<uint64_t> caret);

// ---- key routing and focus ----

// The key-press road; true when a step took the key.
bool ui_key_down(AppHost& host, std::string_view key, uint32_t modifiers);
// The road from table-cell editing on (edit roles of menus come here too).
bool ui_key_for_focus(AppHost& host, std::string_view key, uint32_t modifiers);
// Tab and Shift+Tab.
void ui_focus_next(AppHost& host, bool backwards);
// Hands a key name, chord or typed text to the key owner; true when a key closure ran.
bool ui_key_to_owner(AppHost& host, std::string_view text);
// The view with this key in the active window's tree (the root first, then depth first).
ViewNode* ui_find_view(AppHost& host, uint64_t key);
bool ui_focus_is_code_editor(AppHost& host);
bool ui_focus_takes_newline(AppHost& host);
Closure ui_focus_submit_closure(AppHost& host);

// Text focus on a view with this selection (the single-line scroll starts at 0), and its end.
void ui_text_focus_set(AppHost& host, uint64_t view, int64_t anchor, int64_t caret);
void ui_text_focus_clear(AppHost& host);

// ---- text input and editing ----

using TextEditCommand = EditCommand;

// Typed text for the focused view (or the key owner when no text view has focus).
void ui_text_input(AppHost& host, std::string_view text);
// Applies one command to the text-focused view; nothing without one.
void ui_text_edit_apply(AppHost& host, const EditCommand& command);
void ui_code_line_update(AppHost& host);
// The change closure of a TextField or CodeEditor, or an empty one.
Closure ui_text_change_closure(const ViewNode& view);
// Whether the text holds only identifier characters (letters, digits, "_"); false when empty.
bool ui_is_identifier_text(std::string_view text);

// ---- undo ----

void ui_undo_redo(AppHost& host, bool redo);

// ---- rich text editors ----

// A rich text editor's document and selection as an undo step keeps them.
struct RichSnapshot {
    RichText document;
    int64_t anchor = 0;
    int64_t caret = 0;
};

// How the host reads and replaces the document a RichTextEditor node holds, and finds its change
// closure (called with the document's JSON text). Without an installed access the editor views' own
// is used: the document behind the view's binding and the change closure it was built with.
struct RichDocumentAccess {
    std::optional<RichText> (*get)(const ViewNode& editor) = nullptr;
    void (*set)(ViewNode& editor, const RichText& document) = nullptr;
    Closure (*change)(const ViewNode& editor) = nullptr;
};
void ui_set_rich_document_access(const RichDocumentAccess& access);
std::optional<RichText> ui_rich_document_of(const ViewNode& editor);

// Records the step (unless it continues a run of typing in the same editor) and installs the document.
void ui_rich_commit(AppHost& host, uint64_t editor, const RichText& document, const RichSnapshot& before,
                    bool wordRun);
// Installs a document in the editor, tells the application, and marks the editor as edited last.
void ui_rich_set_document(AppHost& host, uint64_t editor, const RichText& document);
// Applies one edit command to a text-focused rich text editor.
void ui_rich_edit_apply(AppHost& host, ViewNode& editor, const EditCommand& command);
void ui_rich_undo_redo(AppHost& host, ViewNode& editor, bool redo);
// Drops the histories and remembered selections of editors that are in no window any more.
void ui_rich_histories_keep_only(const std::unordered_set<uint64_t>& seen);
size_t ui_rich_history_depth(uint64_t editor, bool redo);

// ---- text views by pointer ----

struct TextOrigin {
    double x = 0;
    double y = 0;
    double scrollX = 0;
    double scrollY = 0;
};

void ui_text_press(AppHost& host, uint64_t view, double x, double y, bool shift, int clicks);
void ui_text_drag(AppHost& host, double x, double y);
TextOrigin ui_text_origin(AppHost& host, const ViewNode& view);
std::optional<rt::Str> ui_view_text(const ViewNode& view);
void ui_caret_into_view(AppHost& host);
struct SelectionRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const SelectionRect&) const = default;
};
std::vector<SelectionRect> ui_selection_rects(const TextLayout& layout, uint64_t start, uint64_t end);
// The laid-out text that editing reads for a view: the drawn layout of the last frame, or a plain
// one-line-per-paragraph stand-in when the view's text was measured without a drawing engine.
TextLayout ui_edit_layout_of(const ViewNode& view, const rt::Str& text);

// ---- control keys, tables and value steps ----

// The rows a Tree shows, in display order (its layout records them), and the paths it has expanded.
struct TreeRow {
    std::vector<uint64_t> path; // child indexes from the top level down
    bool hasChildren = false;
};
std::unordered_map<uint64_t, std::vector<TreeRow>>& ui_tree_visible_rows();
std::unordered_map<uint64_t, std::set<std::vector<uint64_t>>>& ui_tree_expanded_paths();
// The index of the first visible row of the tree with this path.
std::optional<uint64_t> ui_tree_row_of_path(uint64_t tree, const std::vector<uint64_t>& path);

bool ui_control_key(AppHost& host, std::string_view key);
void ui_table_select_row(AppHost& host, uint64_t table, uint64_t row, bool extend, bool toggle);
void ui_tree_set_expanded(AppHost& host, uint64_t tree, uint64_t row, int mode);
void ui_table_activate_row(AppHost& host, uint64_t table, uint64_t row);
bool ui_step_value(AppHost& host, uint64_t view, double direction);

// Fills the keyboard and text fields of the input table.
void ui_keyboard_input_fill(ScriptInput& table);

// The focused text view's selection as the editing routines take it (with the pointer selection's
// granularity), and writing it back into the window.
TextSelection ui_text_selection_of(const WindowView& v);
void ui_text_selection_write(WindowView& v, const TextSelection& s);
// Sends the editing chords of menu items to the focused view through the key road.
void ui_keyboard_install();

} // namespace ui
