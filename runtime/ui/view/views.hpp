// The ui/view folder holds the view tree: nodes and their kinds, modifiers, the builder calls,
// layout, controls, tables, trees and menus as data.
//
// The view calls as C++: containers take their contents as a body (a lambda), and modifiers chain
// on the view just added.
//
//     using namespace ui::views;
//     vstack(8, [&] {
//         text("Layers"_s).font(17).fontWeight(3);
//         hstack(6, [&] {
//             toggle("Frozen"_s, rt::Lens<bool>::of(state.frozen));
//             spacer();
//             button("Add"_s, [] { addLayer(); }).help("Add a layer"_s);
//         });
//     }).padding(12).frame(Frame().maxWidth(INFINITY));
//
//     component<Counter>(42, [&](Counter& c) { text(rt::Str::of(c.clicks)); });   // state kept per view
//
// Bindings are rt::Lens values: the runtime reads the variable through them every time it needs it.
// Closures capture by value, like every rt::Fn.
#pragma once

#include "rt/rt.hpp"
#include "ui/input/events.hpp"
#include "ui/paint/icon_names.hpp"
#include "ui/view/controls.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/table.hpp"
#include "ui/view/view_enums.hpp"

#include <cmath>
#include <new>
#include <optional>
#include <source_location>
#include <span>
#include <utility>

namespace ui {
struct RichText;
}

namespace ui::views {

namespace detail {

struct Passed {
    UiInvoke invoke = nullptr;
    rt::RecordObject* object = nullptr;
};

template <class T> Passed bind(rt::Lens<T> lens) {
    if (!lens) return {};
    rt::Fn<void*()> f = rt::fn(rt::borrow(lens), [](rt::Lens<T> lens) -> void* { return static_cast<void*>(&lens()); });
    return {reinterpret_cast<UiInvoke>(rt::Fn<void*()>::invoker()), f.release()};
}

template <class Sig> Passed pass(rt::Fn<Sig> f) {
    if (!f) return {};
    return {reinterpret_cast<UiInvoke>(rt::Fn<Sig>::invoker()), f.release()};
}

inline uint8_t flag(bool b) {
    return b ? 1 : 0;
}

} // namespace detail

// Frame limits for .frame(): Frame().width(120).maxHeight(INFINITY).alignment(5)
struct Frame {
    std::optional<double> width_, height_, minWidth_, maxWidth_, minHeight_, maxHeight_;
    std::optional<int32_t> alignment_;
    Frame& width(double v) { return width_ = v, *this; }
    Frame& height(double v) { return height_ = v, *this; }
    Frame& minWidth(double v) { return minWidth_ = v, *this; }
    Frame& maxWidth(double v) { return maxWidth_ = v, *this; }
    Frame& minHeight(double v) { return minHeight_ = v, *this; }
    Frame& maxHeight(double v) { return maxHeight_ = v, *this; }
    Frame& alignment(Alignment v) { return alignment_ = static_cast<int32_t>(v), *this; }
};

// Modifiers of one view. Every view call returns a token for the view it added; a modifier used
// after another view was added (or in a later frame) ends the program with a runtime error located
// at the modifier, instead of quietly changing the wrong view.
class Modify {
public:
    // A token for the view added last; every modifier checks that it still is.
    Modify() : token_(ui_last_view_token()) {}

    Modify& frame(const Frame& f, std::source_location where = std::source_location::current()) {
        check(where);
        ui_frame(detail::flag(f.width_.has_value()), f.width_.value_or(0),
                 detail::flag(f.height_.has_value()), f.height_.value_or(0),
                 detail::flag(f.minWidth_.has_value()), f.minWidth_.value_or(0),
                 detail::flag(f.maxWidth_.has_value()), f.maxWidth_.value_or(0),
                 detail::flag(f.minHeight_.has_value()), f.minHeight_.value_or(0),
                 detail::flag(f.maxHeight_.has_value()), f.maxHeight_.value_or(0),
                 detail::flag(f.alignment_.has_value()), f.alignment_.value_or(0));
        return *this;
    }
    Modify& size(double width, double height, std::source_location where = std::source_location::current()) {
        check(where);
        return frame(Frame().width(width).height(height));
    }
    Modify& width(double width, std::source_location where = std::source_location::current()) {
        check(where);
        return frame(Frame().width(width));
    }
    Modify& height(double height, std::source_location where = std::source_location::current()) {
        check(where);
        return frame(Frame().height(height));
    }
    Modify& fillWidth(std::source_location where = std::source_location::current()) {
        check(where);
        return frame(Frame().maxWidth(INFINITY));
    }
    Modify& padding(double all, std::source_location where = std::source_location::current()) {
        check(where);
        return padding(all, all, all, all);
    }
    Modify& padding(double top, double leading, double bottom, double trailing,
                    std::source_location where = std::source_location::current()) {
        check(where);
        ui_padding(top, leading, bottom, trailing);
        return *this;
    }
    Modify& offset(double dx, double dy, std::source_location where = std::source_location::current()) {
        check(where);
        ui_offset(dx, dy);
        return *this;
    }
    Modify& font(double size, std::source_location where = std::source_location::current()) {
        check(where);
        ui_font(size, 1, 0, 0, 0, 0, nullptr);
        return *this;
    }
    // Weight index: 0 regular (400), 1 medium, 2 semibold, 3 bold, 4 thin, 5 extra light, 6 light,
    // 7 heavy, 8 black.
    Modify& fontWeight(FontWeight weight, std::source_location where = std::source_location::current()) {
        check(where);
        ui_font(0, 0, static_cast<int32_t>(weight), 1, 0, 0, nullptr);
        return *this;
    }
    Modify& italic(bool on = true, std::source_location where = std::source_location::current()) {
        check(where);
        ui_font(0, 0, 0, 0, detail::flag(on), 1, nullptr);
        return *this;
    }
    Modify& fontFamily(const rt::Str& family, std::source_location where = std::source_location::current()) {
        check(where);
        ui_font(0, 0, 0, 0, 0, 0, family.raw());
        return *this;
    }
    Modify& foreground(const UiColor& colour, std::source_location where = std::source_location::current()) {
        check(where);
        ui_foreground(colour.selector(), colour.record());
        return *this;
    }
    Modify& background(const UiColor& colour, double cornerRadius = 0,
                       std::source_location where = std::source_location::current()) {
        check(where);
        ui_background(colour.selector(), colour.record(), cornerRadius);
        return *this;
    }
    Modify& fill(const UiColor& colour, double cornerRadius = 0,
                 std::source_location where = std::source_location::current()) {
        check(where);
        ui_fill(colour.selector(), colour.record(), cornerRadius);
        return *this;
    }
    Modify& border(const UiColor& colour, double width = 1, double cornerRadius = 0,
                   std::source_location where = std::source_location::current()) {
        check(where);
        ui_border(colour.selector(), colour.record(), width, cornerRadius);
        return *this;
    }
    Modify& opacity(double value, std::source_location where = std::source_location::current()) {
        check(where);
        ui_opacity(value);
        return *this;
    }
    Modify& exitTransition(double seconds, std::source_location where = std::source_location::current()) {
        check(where);
        ui_exit_transition(seconds);
        return *this;
    }
    // Painted turned by `degrees` (clockwise on screen) about the view's centre; layout is unchanged.
    Modify& rotation(double degrees, std::source_location where = std::source_location::current()) {
        check(where);
        ui_rotation(degrees);
        return *this;
    }
    // Painted scaled about the view's centre; layout is unchanged.
    Modify& scale(double sx, double sy, std::source_location where = std::source_location::current()) {
        check(where);
        ui_scale(sx, sy);
        return *this;
    }
    Modify& scale(double factor, std::source_location where = std::source_location::current()) {
        check(where);
        ui_scale(factor, factor);
        return *this;
    }
    Modify& clipped(bool on = true, std::source_location where = std::source_location::current()) {
        check(where);
        ui_clipped(detail::flag(on));
        return *this;
    }
    Modify& disabled(bool on = true, std::source_location where = std::source_location::current()) {
        check(where);
        ui_disabled(detail::flag(on));
        return *this;
    }
    Modify& cursor(Cursor shape, std::source_location where = std::source_location::current()) {
        check(where);
        ui_cursor(static_cast<int32_t>(shape));
        return *this;
    }
    Modify& help(const rt::Str& text, std::source_location where = std::source_location::current()) {
        check(where);
        ui_help(text.raw());
        return *this;
    }
    Modify& tabLabel(const rt::Str& text, std::source_location where = std::source_location::current()) {
        check(where);
        ui_tab_label(text.raw());
        return *this;
    }
    template <rt::Storable T>
    Modify& tag(const T& value, std::source_location where = std::source_location::current()) {
        check(where);
        ui_tag(&value, rt::type_info<T>());
        return *this;
    }
    Modify& lineLimit(int64_t lines, std::source_location where = std::source_location::current()) {
        check(where);
        ui_line_limit(lines);
        return *this;
    }
    Modify& textAlignment(TextAlignment alignment,
                          std::source_location where = std::source_location::current()) {
        check(where);
        ui_text_alignment(static_cast<int32_t>(alignment));
        return *this;
    }
    Modify& autofocus(std::source_location where = std::source_location::current()) {
        check(where);
        ui_autofocus();
        return *this;
    }
    Modify& accessibilityLabel(const rt::Str& text,
                               std::source_location where = std::source_location::current()) {
        check(where);
        ui_accessibility_label(text.raw());
        return *this;
    }
    Modify& draggable(const rt::Str& text, std::source_location where = std::source_location::current()) {
        check(where);
        ui_draggable(text.raw());
        return *this;
    }
    Modify& dropTarget(rt::Fn<void(rt::StringObject*, double, double)> drop, rt::Lens<bool> hovering = {},
                       std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed d = detail::pass(std::move(drop)), b = detail::bind(hovering);
        ui_drop_target(d.invoke, d.object, b.invoke, b.object);
        return *this;
    }

    // Event handlers (ui/events.hpp says when each runs); the last one given for a kind wins.
    Modify& onTap(rt::Fn<void()> action, std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(action));
        ui_on_tap(a.invoke, a.object);
        return *this;
    }
    Modify& onDrag(rt::Fn<void(double, double)> moved,
                   std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(moved));
        ui_on_drag(a.invoke, a.object);
        return *this;
    }
    Modify& onAppear(rt::Fn<void()> action, std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(action));
        ui_on_appear(a.invoke, a.object);
        return *this;
    }
    Modify& onSubmit(rt::Fn<void()> action, std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(action));
        ui_on_submit(a.invoke, a.object);
        return *this;
    }
    Modify& onPointer(rt::Fn<void(PointerEvent&)> handler,
                      std::source_location where = std::source_location::current()) {
        check(where);
        rt::Fn<void(PointerEvent*)> f =
            rt::fn(handler, [](const rt::Fn<void(PointerEvent&)>& handler, PointerEvent* e) { handler(*e); });
        detail::Passed a = detail::pass(std::move(f));
        ui_on_pointer(a.invoke, a.object);
        return *this;
    }
    // rawKeys: also key releases and presses of the modifier keys alone.
    Modify& onKey(rt::Fn<void(KeyEvent&)> handler, bool rawKeys = false,
                  std::source_location where = std::source_location::current()) {
        check(where);
        rt::Fn<void(KeyEvent*)> f =
            rt::fn(handler, [](const rt::Fn<void(KeyEvent&)>& handler, KeyEvent* e) { handler(*e); });
        detail::Passed a = detail::pass(std::move(f));
        ui_on_key(a.invoke, a.object, detail::flag(rawKeys));
        return *this;
    }
    // A code editor's marks: error and breakpoint lines (1-based) and the line where a program
    // stopped (0: none).
    Modify& codeMarks(const std::vector<int64_t>& errors, const std::vector<int64_t>& breakpoints,
                      int64_t stoppedLine = 0,
                      std::source_location where = std::source_location::current()) {
        check(where);
        ui_code_editor_marks(errors.data(), static_cast<int64_t>(errors.size()), breakpoints.data(),
                             static_cast<int64_t>(breakpoints.size()), stoppedLine);
        return *this;
    }
    // A click in a code editor's gutter, with the 1-based line it hit.
    Modify& onGutter(rt::Fn<void(int64_t)> clicked,
                     std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(clicked));
        ui_code_editor_gutter(a.invoke, a.object);
        return *this;
    }
    Modify& onDrop(rt::Fn<void(rt::Str)> dropped,
                   std::source_location where = std::source_location::current()) {
        check(where);
        rt::Fn<void(rt::StringObject*)> f = rt::fn(dropped, [](const rt::Fn<void(rt::Str)>& dropped, rt::StringObject* path) {
            dropped(rt::Str::adopt(path));
        });
        detail::Passed a = detail::pass(std::move(f));
        ui_on_drop(a.invoke, a.object);
        return *this;
    }
    Modify& onSize(rt::Fn<void(double, double)> resized,
                   std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(resized));
        ui_on_size(a.invoke, a.object);
        return *this;
    }
    Modify& onOpenFile(rt::Fn<void(rt::Str)> open,
                       std::source_location where = std::source_location::current()) {
        check(where);
        rt::Fn<void(rt::StringObject*)> f = rt::fn(
            open, [](const rt::Fn<void(rt::Str)>& open, rt::StringObject* path) { open(rt::Str::adopt(path)); });
        detail::Passed a = detail::pass(std::move(f));
        ui_on_open_file(a.invoke, a.object);
        return *this;
    }
    Modify& onClose(rt::Fn<void()> action, std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(action));
        ui_on_close(a.invoke, a.object);
        return *this;
    }
    // Command + the key: "k", "shift+k", "alt+shift+k".
    Modify& shortcut(const rt::Str& key, rt::Fn<void()> action,
                     std::source_location where = std::source_location::current()) {
        check(where);
        detail::Passed a = detail::pass(std::move(action));
        ui_shortcut(key.raw(), a.invoke, a.object);
        return *this;
    }

private:
    void check(const std::source_location& where) const { ui_check_view_token(token_, where); }
    ViewToken token_;
};

// The next view gets this explicit identity instead of its place among its siblings.
inline void id(uint64_t value) {
    ui_id(value);
}

// ---- containers ----

template <class B> Modify vstack(double spacing, StackAlignment alignment, B&& body) {
    ui_stack_begin(0, spacing, static_cast<int32_t>(alignment));
    body();
    ui_end();
    return {};
}
template <class B> Modify vstack(double spacing, B&& body) {
    return vstack(spacing, StackAlignment::center, std::forward<B>(body));
}
template <class B> Modify vstack(B&& body) {
    return vstack(8, StackAlignment::center, std::forward<B>(body));
}
template <class B> Modify hstack(double spacing, StackAlignment alignment, B&& body) {
    ui_stack_begin(1, spacing, static_cast<int32_t>(alignment));
    body();
    ui_end();
    return {};
}
template <class B> Modify hstack(double spacing, B&& body) {
    return hstack(spacing, StackAlignment::center, std::forward<B>(body));
}
template <class B> Modify hstack(B&& body) {
    return hstack(8, StackAlignment::center, std::forward<B>(body));
}
template <class B> Modify zstack(Alignment alignment, B&& body) {
    ui_stack_begin(2, 0, static_cast<int32_t>(alignment));
    body();
    ui_end();
    return {};
}
template <class B> Modify zstack(B&& body) {
    return zstack(Alignment::center, std::forward<B>(body));
}
// axis: 0 vertical, 1 horizontal, 2 both
template <class B> Modify scroll(ScrollAxis axis, B&& body) {
    ui_stack_begin(3, 0, static_cast<int32_t>(axis));
    body();
    ui_end();
    return {};
}
template <class B> Modify scroll(B&& body) {
    return scroll(ScrollAxis::vertical, std::forward<B>(body));
}

// A view with per-view state: the state lives as long as every frame builds this view in the same
// place (or under the same id) with the same state type.
template <rt::Storable State, class B> Modify component(uint64_t componentKey, B&& body) {
    uint8_t created = 0;
    const rt::TypeInfo* type = rt::type_info<State>();
    auto* state =
        static_cast<State*>(ui_view_begin(componentKey, type, reinterpret_cast<uint64_t>(type), &created));
    if (created) ::new (static_cast<void*>(state)) State();
    body(*state);
    ui_end();
    return {};
}
// A view without state (an application component).
template <class B> Modify component(uint64_t componentKey, B&& body) {
    ui_view_begin(componentKey, nullptr, 0, nullptr);
    body();
    ui_end();
    return {};
}

// style: 0 segmented, 1 radio list, 2 pop-up menu; each option is tagged with its value.
template <class T, class B>
Modify picker(PickerStyle style, rt::Lens<T> selection, B&& body, rt::Fn<void()> onChange = {}) {
    detail::Passed s = detail::bind(selection), c = detail::pass(std::move(onChange));
    ui_picker(static_cast<int32_t>(style), s.invoke, s.object, c.invoke, c.object);
    body();
    ui_end();
    return {};
}
template <class T, class B> Modify tabView(rt::Lens<T> selection, B&& body, rt::Fn<void()> onChange = {}) {
    detail::Passed s = detail::bind(selection), c = detail::pass(std::move(onChange));
    ui_tab_view_begin(s.invoke, s.object, c.invoke, c.object);
    body();
    ui_end();
    return {};
}
template <class B> Modify split(bool sideBySide, B&& body, rt::Lens<double> position = {}) {
    detail::Passed p = detail::bind(position);
    ui_split_begin(detail::flag(sideBySide), p.invoke, p.object);
    body();
    ui_end();
    return {};
}
template <class B>
Modify grid(double horizontalSpacing, double verticalSpacing, Alignment alignment, B&& body) {
    ui_grid_begin(horizontalSpacing, verticalSpacing, static_cast<int32_t>(alignment));
    body();
    ui_end();
    return {};
}
template <class B> Modify gridRow(B&& body) {
    ui_grid_row_begin();
    body();
    ui_end();
    return {};
}
template <class B> Modify disclosure(const rt::Str& title, rt::Lens<bool> expanded, B&& body) {
    detail::Passed e = detail::bind(expanded);
    ui_disclosure_begin(title.raw(), e.invoke, e.object);
    body();
    ui_end();
    return {};
}
// Builds only the items the host found visible: item(i) for each of them.
template <class F> Modify lazyStack(bool horizontal, int64_t count, double extent, F&& item) {
    int64_t first = 0, end = 0;
    ui_lazy_stack_begin(detail::flag(horizontal), count, extent, &first, &end);
    for (int64_t i = first; i < end; ++i) {
        ui_id(static_cast<uint64_t>(i));
        item(i);
    }
    ui_end();
    return {};
}

// ---- leaves ----

inline Modify text(const rt::Str& s) {
    ui_text(s.raw());
    return {};
}
inline Modify button(const rt::Str& title, rt::Fn<void()> action) {
    detail::Passed a = detail::pass(std::move(action));
    ui_button(title.raw(), a.invoke, a.object);
    return {};
}
// flags: bit 0 secure, bit 1 search
inline Modify textField(const rt::Str& placeholder, rt::Lens<rt::Str> text, int64_t lines = 1,
                        int32_t flags = 0) {
    detail::Passed b = detail::bind(text);
    ui_text_field(placeholder.raw(), flags, lines, b.invoke, b.object, nullptr, nullptr);
    return {};
}
inline Modify toggle(const rt::Str& label, rt::Lens<bool> on, rt::Fn<void()> onChange = {}) {
    detail::Passed b = detail::bind(on), c = detail::pass(std::move(onChange));
    ui_toggle(label.raw(), b.invoke, b.object, c.invoke, c.object);
    return {};
}
inline Modify slider(rt::Lens<double> value, double minimum, double maximum, double step = 0) {
    detail::Passed b = detail::bind(value);
    ui_slider(b.invoke, b.object, minimum, maximum, step, nullptr, nullptr);
    return {};
}
inline Modify stepper(rt::Lens<double> value, double step, double lower, double upper,
                      int64_t decimals = -1) {
    detail::Passed b = detail::bind(value);
    ui_stepper(b.invoke, b.object, 0, step, lower, upper, decimals, nullptr, nullptr);
    return {};
}
inline Modify stepper(rt::Lens<int64_t> value, double step, double lower, double upper) {
    detail::Passed b = detail::bind(value);
    ui_stepper(b.invoke, b.object, 1, step, lower, upper, 0, nullptr, nullptr);
    return {};
}
inline Modify divider() {
    ui_divider();
    return {};
}
inline Modify spacer() {
    ui_spacer();
    return {};
}
inline Modify icon(Icon name) {
    ui_icon(static_cast<uint32_t>(name));
    return {};
}
// A row of the icon table by number (for numbers that come from data).
inline Modify icon(uint32_t index) {
    ui_icon(index);
    return {};
}
inline Modify svg(const rt::Str& document) {
    ui_svg(document.raw());
    return {};
}
inline Modify image(const rt::Str& path) {
    ui_image(path.raw());
    return {};
}
inline Modify markdown(const rt::Str& source, const rt::Str& base = {},
                       rt::Fn<void(rt::StringObject*)> onLink = {}) {
    detail::Passed l = detail::pass(std::move(onLink));
    ui_markdown(source.raw(), base.raw(), l.invoke, l.object);
    return {};
}
inline Modify canvas(rt::Fn<void(double, double)> draw, std::optional<uint64_t> value = std::nullopt) {
    detail::Passed d = detail::pass(std::move(draw));
    ui_canvas(d.invoke, d.object, detail::flag(value.has_value()), value.value_or(0));
    return {};
}
// A 3D scene that the closure builds with the ui_scene3d_* calls whenever the view is drawn; a
// content key lets an unchanged scene skip the closure.
inline Modify scene3d(rt::Fn<void(double, double)> content, std::optional<uint64_t> key = std::nullopt) {
    detail::Passed d = detail::pass(std::move(content));
    ui_scene3d(d.invoke, d.object, detail::flag(key.has_value()), key.value_or(0));
    return {};
}
inline Modify colorPicker(rt::Lens<UiColor> colour, rt::Fn<void()> onChange = {}) {
    detail::Passed b = detail::bind(colour), c = detail::pass(std::move(onChange));
    ui_color_picker(b.invoke, b.object, c.invoke, c.object);
    return {};
}
// A web page by address (or file path), or by HTML text when the address is empty.
inline Modify webView(const rt::Str& url, const rt::Str& html = rt::Str()) {
    if (url.empty() && !html.empty())
        ui_web_view_html(html.raw());
    else
        ui_web_view(url.raw());
    return {};
}
// A video file; the optional bindings follow the player (playing flag, position in seconds).
inline Modify videoPlayer(const rt::Str& path, rt::Lens<bool> playing = {}, rt::Lens<double> time = {},
                          double volume = 1, bool loop = false) {
    ui_video_player(path.raw());
    detail::Passed p = detail::bind(playing), t = detail::bind(time);
    ui_video_options(p.invoke, p.object, t.invoke, t.object, volume, detail::flag(loop));
    return {};
}
inline Modify codeEditor(rt::Lens<rt::Str> text) {
    detail::Passed b = detail::bind(text);
    ui_code_editor(b.invoke, b.object, nullptr, nullptr);
    return {};
}
// A code editor whose current line (from 1) the application can read and set.
inline Modify codeEditor(rt::Lens<rt::Str> text, rt::Lens<int64_t> line) {
    detail::Passed b = detail::bind(text);
    ui_code_editor(b.invoke, b.object, nullptr, nullptr);
    detail::Passed l = detail::bind(line);
    ui_code_editor_line(l.invoke, l.object);
    return {};
}

// A rich text editor showing and editing `document`; `editorKey` names it to ui_rich_format_queue.
// Every edit writes the document back and hands its JSON text to `onChange`.
inline Modify richTextEditor(uint64_t editorKey, rt::Lens<RichText> document, double baseSize = 14,
                             rt::Fn<void(rt::Str)> onChange = {}) {
    detail::Passed b = detail::bind(document), c;
    if (onChange) {
        rt::Fn<void(rt::StringObject*)> f = rt::fn(onChange, [](const rt::Fn<void(rt::Str)>& onChange, rt::StringObject* json) {
            onChange(rt::Str::adopt(json));
        });
        c = detail::pass(std::move(f));
    }
    ui_rich_text_editor(editorKey, b.invoke, b.object, baseSize, c.invoke, c.object);
    return {};
}

// Completions offered by the code editor just added: items made for the word starting at `anchor`,
// and the closure the host calls with the caret's byte offset when the user starts a word.
inline void codeCompletions(int64_t anchor, rt::Fn<void(int64_t)> request,
                            const std::vector<CompletionItem>& items) {
    detail::Passed r = detail::pass(std::move(request));
    ui_code_completions(r.invoke, r.object, anchor);
    for (const CompletionItem& item : items)
        ui_code_completion_item(item.name.raw(), item.detail.raw(), item.kind.raw());
}

// ---- menus, popovers, windows, ribbon, status bar ----

// Attaches a menu list to the view just added: its context menu (which 0) or a menu bar (which 1).
template <class B> void menuList(int32_t which, B&& body) {
    ui_menu_list_begin(which);
    body();
    ui_menu_list_end(which);
}
// Declares the tray icon on the view just added: tooltip, built-in icon, whether closing the main
// window hides it into the tray, and the menu (menu views) the body builds.
template <class B>
void trayIcon(const rt::Str& tooltip, const rt::Str& iconName, bool keepRunning, B&& body) {
    ui_tray_icon_begin(tooltip.raw(), iconName.raw(), detail::flag(keepRunning));
    body();
    ui_tray_icon_end();
}
template <class B> void menu(const rt::Str& title, B&& body) {
    ui_menu_begin(title.raw());
    body();
    ui_end();
}
inline void menuItem(const rt::Str& title, rt::Fn<void()> action, const rt::Str& shortcut = {},
                     bool checked = false) {
    detail::Passed a = detail::pass(std::move(action));
    ui_menu_item(title.raw(), shortcut.raw(), detail::flag(checked), a.invoke, a.object);
}
inline void menuDivider() {
    ui_menu_divider();
}
// A popover anchored to the view just added, built only while `shown` holds.
template <class B> void popover(rt::Lens<bool> shown, int32_t placement, B&& body) {
    detail::Passed s = detail::bind(shown);
    if (!ui_popover(s.invoke, s.object, placement)) return;
    body();
    ui_popover_end();
}
template <class B>
void window(const rt::Str& title, rt::Lens<bool> shown, double width, double height, B&& body) {
    detail::Passed s = detail::bind(shown);
    if (!ui_window(title.raw(), s.invoke, s.object, width, height)) return;
    body();
    ui_window_end();
}
template <class B> Modify ribbon(rt::Lens<rt::Str> selectedTab, B&& body) {
    detail::Passed s = detail::bind(selectedTab);
    ui_ribbon_begin(s.invoke, s.object);
    body();
    ui_end();
    return {};
}
template <class B> Modify ribbonTab(const rt::Str& title, B&& body) {
    ui_ribbon_tab_begin(title.raw());
    body();
    ui_end();
    return {};
}
template <class B> Modify ribbonGroup(const rt::Str& title, int32_t icon, B&& body) {
    ui_ribbon_group_begin(title.raw(), icon);
    body();
    ui_end();
    return {};
}
// A ribbon command with a menu; its items are built by the body.
template <class B> Modify ribbonButton(const rt::Str& title, uint32_t icon, bool large, B&& body) {
    ui_ribbon_button(title.raw(), icon, large ? 1 : 0);
    body();
    ui_end();
    return {};
}
inline Modify ribbonButton(const rt::Str& title, uint32_t icon, bool large) {
    return ribbonButton(title, icon, large, [] {});
}
// A ribbon command that is on or off, bound to the application's flag.
inline Modify ribbonToggle(const rt::Str& title, uint32_t icon, bool large, rt::Lens<bool> on,
                           rt::Fn<void()> onChange = {}) {
    detail::Passed b = detail::bind(on), c = detail::pass(std::move(onChange));
    ui_ribbon_toggle(title.raw(), icon, large ? 1 : 0, b.invoke, b.object, c.invoke, c.object);
    return {};
}
// The status bar of the view just added; the window shows the one of its visible content.
template <class B> void statusBar(B&& body) {
    ui_status_bar_begin();
    body();
    ui_status_bar_end();
}

// ---- tables ----

class Table {
public:
    explicit Table(int64_t rows, double rowHeight = 24) : rows_(rows), rowHeight_(rowHeight) {
        ui_table_begin();
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    Table& column(const rt::Str& title, rt::Fn<void(int64_t)> cell,
                  std::optional<double> width = std::nullopt,
                  TextAlignment alignment = TextAlignment::leading,
                  rt::Fn<void(int64_t, rt::StringObject*)> onEdit = {}) {
        detail::Passed c = detail::pass(std::move(cell)), e = detail::pass(std::move(onEdit));
        ui_table_column(title.raw(), detail::flag(width.has_value()), width.value_or(0),
                        static_cast<int32_t>(alignment), e.invoke, e.object, c.invoke, c.object);
        return *this;
    }
    Table& selection(rt::Lens<rt::List<int64_t>> rows, bool multiple = false) {
        selection_ = rows;
        multiple_ = multiple;
        return *this;
    }
    Table& sort(rt::Lens<int64_t> column, rt::Lens<bool> ascending, rt::Fn<void()> onSort = {}) {
        sortColumn_ = column;
        sortAscending_ = ascending;
        onSort_ = std::move(onSort);
        return *this;
    }
    Table& onActivate(rt::Fn<void(int64_t)> activate) {
        onActivate_ = std::move(activate);
        return *this;
    }
    Modify build() {
        detail::Passed s = detail::bind(selection_), sc = detail::bind(sortColumn_),
                       sa = detail::bind(sortAscending_), so = detail::pass(std::move(onSort_)),
                       a = detail::pass(std::move(onActivate_));
        ui_table(rows_, rowHeight_, s.invoke, s.object, sc.invoke, sc.object, sa.invoke, sa.object, so.invoke,
                 so.object, detail::flag(multiple_), a.invoke, a.object);
        return {};
    }

private:
    int64_t rows_;
    double rowHeight_;
    rt::Lens<rt::List<int64_t>> selection_;
    bool multiple_ = false;
    rt::Lens<int64_t> sortColumn_;
    rt::Lens<bool> sortAscending_;
    rt::Fn<void()> onSort_;
    rt::Fn<void(int64_t)> onActivate_;
};

// A tree: the columns of a table over rows that have children. A row is named by its path of child
// indexes from the top level down; `childCount` tells how many children a row has. The host expands
// and collapses rows (the disclosure triangle, Left and Right) and calls `onActivate` on Enter or a
// double click.
//
//     TreeView(3).column("Name"_s, [](TreePath p) { text(nameAt(p)); })
//         .children([](TreePath p) { return childCountAt(p); }).build();
using TreePath = std::span<const uint64_t>;
class TreeView {
public:
    explicit TreeView(int64_t topLevelRows, double rowHeight = 24)
        : rows_(topLevelRows), rowHeight_(rowHeight) {
        ui_table_begin();
    }
    TreeView(const TreeView&) = delete;
    TreeView& operator=(const TreeView&) = delete;

    TreeView& column(const rt::Str& title, rt::Fn<void(TreePath)> cell,
                     std::optional<double> width = std::nullopt,
                     TextAlignment alignment = TextAlignment::leading) {
        rt::Fn<void(const uint64_t*, int64_t)> f =
            rt::fn(cell, [](const rt::Fn<void(TreePath)>& cell, const uint64_t* p, int64_t n) {
                cell(TreePath(p, static_cast<size_t>(n)));
            });
        detail::Passed c = detail::pass(std::move(f));
        ui_table_column(title.raw(), detail::flag(width.has_value()), width.value_or(0),
                        static_cast<int32_t>(alignment), nullptr, nullptr, c.invoke, c.object);
        return *this;
    }
    TreeView& children(rt::Fn<int64_t(TreePath)> count) {
        children_ = std::move(count);
        return *this;
    }
    // The path of the selected row; empty when none is.
    TreeView& selection(rt::Lens<rt::List<int64_t>> path) {
        selection_ = path;
        return *this;
    }
    TreeView& onActivate(rt::Fn<void(TreePath)> activate) {
        onActivate_ = std::move(activate);
        return *this;
    }
    Modify build() {
        detail::Passed k, a;
        if (children_) {
            rt::Fn<int64_t(const uint64_t*, int64_t)> f =
                rt::fn(children_, [](const rt::Fn<int64_t(TreePath)>& count, const uint64_t* p, int64_t n) {
                    return count(TreePath(p, static_cast<size_t>(n)));
                });
            k = detail::pass(std::move(f));
        }
        if (onActivate_) {
            rt::Fn<void(const uint64_t*, int64_t)> f =
                rt::fn(onActivate_, [](const rt::Fn<void(TreePath)>& activate, const uint64_t* p, int64_t n) {
                    activate(TreePath(p, static_cast<size_t>(n)));
                });
            a = detail::pass(std::move(f));
        }
        detail::Passed s = detail::bind(selection_);
        ui_tree(rows_, rowHeight_, k.invoke, k.object, s.invoke, s.object, a.invoke, a.object);
        return {};
    }

private:
    int64_t rows_;
    double rowHeight_;
    rt::Fn<int64_t(TreePath)> children_;
    rt::Lens<rt::List<int64_t>> selection_;
    rt::Fn<void(TreePath)> onActivate_;
};

} // namespace ui::views
