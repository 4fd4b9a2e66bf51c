// The view builder: the flat ui_* calls with which the application describes its interface anew on
// every frame, and the builder operations behind them.
//
// Containers are opened and closed in order, leaves go into the innermost open container, and
// modifiers change the view added last. Every node gets an identity key that stays the same from
// frame to frame while the view keeps its place (or its explicit id); per-view state lives in state
// slots under those keys and is dropped once a frame no longer visits its view.
//
// All of this runs on the UI thread. Outside a frame build every call does nothing, releasing the
// closures it was handed. Texts are borrowed; closures are an invoke routine and a closure object
// whose reference the call takes over. A binding is a closure that returns the address of one
// application variable. The C++ layer in ui/views.hpp reads more naturally than these calls.
#pragma once

#include "rt/rt.hpp"
#include "ui/view/node.hpp"
#include "ui/paint/uicolor.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

// The finished tree of one frame: the main window's Root and the secondary Window nodes.
struct FrameResult {
    ViewNode root;
    std::vector<ViewNode> windows;
};

// Runs one frame build: the frame routine's ui_* calls build the tree.
FrameResult ui_build_frame(void (*frame)(void* context), void* context);
template <class F> FrameResult buildFrame(F&& frame) {
    using Callable = std::remove_reference_t<F>;
    return ui_build_frame([](void* c) { (*static_cast<Callable*>(c))(); },
                          const_cast<void*>(static_cast<const void*>(&frame)));
}

// Whether a frame is being built on this thread.
bool ui_building();
// The frame counter of this thread (incremented at the start of every frame build).
uint64_t ui_frame_counter();

// ---- builder operations used by the view calls ----

// Adds a leaf to the innermost open container; null when no frame is being built.
ViewNode* ui_add_leaf(ViewKind kind, Payload payload);
// Opens a container; `extra` is mixed into the kind's salt (ui_view_begin's component key).
ViewNode* ui_open_container(ViewKind kind, Payload payload, std::optional<uint64_t> extra = std::nullopt);
// Opens a container under a key the caller gives (menus, popovers, the status bar, windows).
ViewNode* ui_open_detached(ViewKind kind, Payload payload, uint64_t key);
// Closes the innermost open container into its parent.
void ui_close_container();
// Pops the innermost open container and hands it to the caller.
std::optional<ViewNode> ui_pop_container();
// The innermost open container; null outside a frame build.
ViewNode* ui_innermost();
// The last child of the innermost open container, or null (modifiers act on it).
ViewNode* ui_last_view();
// Which view modifiers act on at a moment of the build: the frame, the depth of the innermost open
// container, the number of children it has and the key of its last child. Adding, opening or
// closing a view changes it, so a token taken for one view never matches another.
struct ViewToken {
    uint64_t frame = 0;
    uint64_t key = 0;
    uint32_t depth = 0;
    uint32_t index = 0;
    bool operator==(const ViewToken&) const = default;
};
ViewToken ui_last_view_token();
// Ends the program with a runtime error at `where` unless the view added last is still the one
// the token was taken for.
void ui_check_view_token(const ViewToken& token, const std::source_location& where);
// The key that a Table added next would get, without taking the pending id.
std::optional<uint64_t> ui_peek_table_key();
// Takes the pending explicit id (used when a call builds several nodes at once).
void ui_set_pending_id(uint64_t id);

// The key of a node added to a parent: positional, or from the explicit id.
uint64_t ui_node_key(uint64_t parentKey, uint64_t childCount, std::optional<uint64_t> id, uint64_t salt);

// Shown children of a node: for a TabView the selected tab, for a Ribbon the selected RibbonTab,
// nothing inside a ribbon command, all children otherwise. Returns [first, end).
std::pair<size_t, size_t> ui_shown_children(const ViewNode& node);
size_t ui_ribbon_selected_tab(const ViewNode& ribbon);
size_t ui_tab_view_selected(const ViewNode& tabView);

// Empties this thread's state-slot table and every per-thread UI table (the host does it when the
// application ends).
void ui_reset_ui();
// Lets a part of the toolkit that keeps per-thread caches (pictures, text formats, video players)
// have them cleared by ui_reset_caches.
void ui_register_cache_reset(void (*reset)());
// The number of live state slots (for tests and the host's diagnostics).
size_t ui_state_slot_count();

// Sets a handler slot of the view added last (the event-handler calls build on this).
void ui_set_handler(HandlerSlot slot, Closure closure);

// ---- per-thread tables shared with the host ----

// Visible row ranges of lazy stacks and tables, recorded by the host after layout: key -> [first, last).
void ui_set_visible_range(uint64_t lazyKey, int64_t first, int64_t last);
std::optional<std::pair<int64_t, int64_t>> ui_visible_range(uint64_t lazyKey);
void ui_forget_visible_ranges();
// Forgets the ranges of lazy stacks that are no longer in the tree.
void ui_keep_visible_ranges(const std::vector<uint64_t>& liveKeys);

// The one-slot scroll request that ui_scroll_to posts.
struct ScrollRequest {
    uint8_t flag = 0;
    double value = 0;
    uint64_t id = 0;
    uint8_t anchor = 0;
};
std::optional<ScrollRequest> ui_take_scroll_request();

// Fatal faults of the calling code: write the message and end the process.
[[noreturn]] void ui_fault(const char* message);

} // namespace ui

extern "C" {

// ---- builder ----
void ui_id(uint64_t id);
void ui_end(void);
void* ui_view_begin(uint64_t componentKey, const rt::TypeInfo* stateType, uint64_t typeTag, uint8_t* created);
// Clears the per-thread caches of the toolkit (visible ranges, the scroll request and every cache
// registered with ui_register_cache_reset) and gives the state-slot table a new hash seed.
void ui_reset_caches(void);

// ---- containers and leaves ----
void ui_stack_begin(int32_t kind, double spacing, int32_t alignment);
void ui_picker(int32_t style, ui::UiInvoke selectionInvoke, rt::RecordObject* selection,
               ui::UiInvoke changeInvoke, rt::RecordObject* change);
void ui_text(const rt::StringObject* text);
void ui_button(const rt::StringObject* title, ui::UiInvoke invoke, rt::RecordObject* action);
void ui_text_field(const rt::StringObject* placeholder, int32_t flags, int64_t lines,
                   ui::UiInvoke bindingInvoke, rt::RecordObject* binding, ui::UiInvoke secondInvoke,
                   rt::RecordObject* second);
void ui_toggle(const rt::StringObject* label, ui::UiInvoke bindingInvoke, rt::RecordObject* binding,
               ui::UiInvoke changeInvoke, rt::RecordObject* change);
void ui_slider(ui::UiInvoke bindingInvoke, rt::RecordObject* binding, double minimum, double maximum,
               double step, ui::UiInvoke secondInvoke, rt::RecordObject* second);
void ui_stepper(ui::UiInvoke bindingInvoke, rt::RecordObject* binding, uint8_t integerMode, double step,
                double lower, double upper, int64_t decimals, ui::UiInvoke secondInvoke,
                rt::RecordObject* second);
void ui_divider(void);
void ui_spacer(void);
void ui_icon(uint32_t index);
void ui_svg(const rt::StringObject* svg);
void ui_image(const rt::StringObject* path);
void ui_markdown(const rt::StringObject* markdown, const rt::StringObject* base, ui::UiInvoke linkInvoke,
                 rt::RecordObject* link);
void ui_canvas(ui::UiInvoke drawInvoke, rt::RecordObject* draw, uint8_t present, uint64_t value);
void ui_scene3d(ui::UiInvoke contentInvoke, rt::RecordObject* content, uint8_t present, uint64_t value);

// Modifiers of the last added view that belong to the builder core.
void ui_accessibility_label(const rt::StringObject* text);
void ui_autofocus(void);
void ui_fill(int32_t selector, const rt::RecordObject* colour, double cornerRadius);
void ui_border(int32_t selector, const rt::RecordObject* colour, double width, double cornerRadius);
void ui_line_limit(int64_t lines);
void ui_text_alignment(int32_t alignment);
void ui_draggable(const rt::StringObject* text);
void ui_drop_target(ui::UiInvoke dropInvoke, rt::RecordObject* drop, ui::UiInvoke bindingInvoke,
                    rt::RecordObject* binding);

// Containers and leaves that other parts of the toolkit build on.
void ui_split_begin(uint8_t horizontal, ui::UiInvoke positionInvoke, rt::RecordObject* position);
void ui_grid_begin(double horizontalSpacing, double verticalSpacing, int32_t alignment);
void ui_grid_row_begin(void);
void ui_disclosure_begin(const rt::StringObject* title, ui::UiInvoke expandedInvoke,
                         rt::RecordObject* expanded);
// Opens a lazy stack of `count` items of `extent` each and writes the range of items to build.
void ui_lazy_stack_begin(uint8_t horizontal, int64_t count, double extent, int64_t* first, int64_t* end);
void ui_code_editor(ui::UiInvoke bindingInvoke, rt::RecordObject* binding, ui::UiInvoke changeInvoke,
                    rt::RecordObject* change);
// Completions of the code editor just added: the request closure (called with the caret's byte
// offset, an int64_t) and the word start its items were made for; then one call per item.
void ui_code_completions(ui::UiInvoke requestInvoke, rt::RecordObject* request, int64_t anchor);
// The current-line binding of the code editor just added: the address of an int64_t, the 1-based
// line. A new value moves the caret to the start of that line; the caret's own moves write it back.
void ui_code_editor_line(ui::UiInvoke lineInvoke, rt::RecordObject* line);
void ui_code_completion_item(const rt::StringObject* name, const rt::StringObject* detail,
                             const rt::StringObject* kind);
// Marks of the code editor just added: `errorCount` error lines and `breakpointCount` breakpoint
// lines (1-based), the stopped line (0 or less: none).
void ui_code_editor_marks(const int64_t* errors, int64_t errorCount, const int64_t* breakpoints,
                          int64_t breakpointCount, int64_t stoppedLine);
// The gutter closure of the code editor just added: called with the 1-based line clicked in the gutter.
void ui_code_editor_gutter(ui::UiInvoke gutterInvoke, rt::RecordObject* gutter);
// A rich text editor over the application's RichText (the binding yields its address); the change
// closure takes the edited document's JSON text.
void ui_rich_text_editor(uint64_t editorKey, ui::UiInvoke documentInvoke, rt::RecordObject* document,
                         double baseSize, ui::UiInvoke changeInvoke, rt::RecordObject* change);
void ui_web_view(const rt::StringObject* url);
// A WebView that shows an HTML text instead of an address.
void ui_web_view_html(const rt::StringObject* html);
void ui_video_player(const rt::StringObject* path);
// Opens the tray icon declaration of the view added last (its tooltip, built-in icon name and
// whether closing the main window hides it into the tray); its menu views follow, then the end.
void ui_tray_icon_begin(const rt::StringObject* tooltip, const rt::StringObject* iconName,
                        uint8_t keepRunning);
void ui_tray_icon_end(void);
// The playing binding (a bool), the time binding (a double, seconds), the volume (0 to 1) and the
// loop flag of the VideoPlayer added last; the bindings are optional.
void ui_video_options(ui::UiInvoke playingInvoke, rt::RecordObject* playing, ui::UiInvoke timeInvoke,
                      rt::RecordObject* time, double volume, uint8_t loop);

// ---- menus, popovers, windows, tab view, ribbon, status bar ----
void ui_tab_view_begin(ui::UiInvoke selectionInvoke, rt::RecordObject* selection, ui::UiInvoke changeInvoke,
                       rt::RecordObject* change);
void ui_menu_begin(const rt::StringObject* title);
void ui_menu_item(const rt::StringObject* title, const rt::StringObject* shortcut, uint8_t checked,
                  ui::UiInvoke actionInvoke, rt::RecordObject* action);
void ui_menu_divider(void);
void ui_menu_list_begin(int32_t which);
void ui_menu_list_end(int32_t which);
uint8_t ui_popover(ui::UiInvoke shownInvoke, rt::RecordObject* shown, int32_t placement);
void ui_popover_end(void);
uint8_t ui_window(const rt::StringObject* title, ui::UiInvoke shownInvoke, rt::RecordObject* shown,
                  double defaultWidth, double defaultHeight);
void ui_window_end(void);
void ui_ribbon_begin(ui::UiInvoke selectionInvoke, rt::RecordObject* selection);
void ui_ribbon_tab_begin(const rt::StringObject* title);
void ui_ribbon_group_begin(const rt::StringObject* title, int32_t icon);
void ui_ribbon_button(const rt::StringObject* title, uint32_t icon, int32_t size);
// A ribbon command with an on/off state: the binding gives the address of a bool, which a click flips
// before the change closure (optional) runs.
void ui_ribbon_toggle(const rt::StringObject* title, uint32_t icon, int32_t size, ui::UiInvoke bindingInvoke,
                      rt::RecordObject* binding, ui::UiInvoke changeInvoke, rt::RecordObject* change);
void ui_status_bar_begin(void);
void ui_status_bar_end(void);

// ---- modifiers ----
void ui_frame(uint8_t hasWidth, double width, uint8_t hasHeight, double height, uint8_t hasMinWidth,
              double minWidth, uint8_t hasMaxWidth, double maxWidth, uint8_t hasMinHeight, double minHeight,
              uint8_t hasMaxHeight, double maxHeight, uint8_t hasAlignment, int32_t alignment);
void ui_padding(double top, double leading, double bottom, double trailing);
void ui_offset(double dx, double dy);
void ui_font(double size, uint8_t hasSize, int32_t weightIndex, uint8_t hasWeight, uint8_t italic,
             uint8_t hasItalic, const rt::StringObject* family);
void ui_foreground(int32_t selector, const rt::RecordObject* colour);
void ui_background(int32_t selector, const rt::RecordObject* colour, double cornerRadius);
void ui_opacity(double opacity);
// Turns the view about its centre when it is painted; several turns add up. Non-finite: ignored.
void ui_rotation(double degrees);
// Scales the view about its centre when it is painted; several scales multiply. Non-finite: ignored.
void ui_scale(double sx, double sy);
// The view fades out over this many seconds when it leaves the tree (0 or less: it vanishes at once).
void ui_exit_transition(double seconds);
void ui_clipped(uint8_t clipped);
void ui_disabled(uint8_t disabled);
void ui_cursor(int32_t shape);
void ui_help(const rt::StringObject* text);
void ui_tab_label(const rt::StringObject* text);
void ui_tag(const void* value, const rt::TypeInfo* type);

// ---- scrolling a view into sight ----
void ui_scroll_to(uint64_t id, int32_t anchor, double value, uint8_t flag);

} // extern "C"

namespace ui {
// The weight of a font weight index (clamped to the nine weights of the table).
float fontWeightOfIndex(int32_t index);
} // namespace ui
