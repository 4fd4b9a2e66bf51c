// The ui/paint folder holds painting: the view painter, the canvas and its command list, the
// render interface the back end serves, pictures, SVG, icons and the 3D scene view.
//
// The view painter: turns a laid-out view tree into canvas commands, one list per frame.
//
// The host makes a PaintContext per window with an empty command list and paints the root; every
// view appends fills, strokes, texts, pictures and layers to that list, and the back end replays it.
// Nothing is drawn directly. Coordinates are logical pixels in the window; the context's scale,
// transform and content offset make the device transform of every command.
//
//     rt::List<ui::CanvasCommand> commands;
//     ui::PaintWindowState state;
//     state.width = window.clientWidth;
//     state.height = window.clientHeight;
//     ui::PaintContext ctx;
//     ctx.commands = &commands;
//     ctx.window = &state;
//     ctx.scale = 2;
//     ui::ui_paint_view(ctx, window.tree.root);
//     rt::Bytes rgba = ui::ui_render_to_rgba(commands, width * 2, height * 2, std::nullopt);
#pragma once

#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/node.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

struct AppHost;
struct AnimationState;

// What the painter reads of the host's window state.
struct PaintWindowState {
    std::optional<uint64_t> hovered;     // the view under the pointer
    std::optional<uint64_t> pressed;     // the view the pointer is pressed on
    std::optional<uint64_t> hoverTarget; // the view whose hover background shows
    bool pointerInside = false;
    double pointerX = 0;
    double pointerY = 0;
    std::optional<uint64_t> focused;
    bool focusRing = false;
    std::optional<uint64_t> editing; // the view that holds the text selection
    int64_t anchor = 0;              // the selection's ends, UTF-8 byte offsets
    int64_t caret = 0;
    const WindowMaps* maps = nullptr;
    const std::unordered_map<uint64_t, double>* toggleAnimations = nullptr; // position 0..1 by view
    double width = 0;
    double height = 0;
    bool recordTransitions = false;
    // The window's drawn states by view from its last animation pass: a view recorded by that pass
    // is drawn in the recorded rectangle, fill and opacity.
    const AnimationState* animation = nullptr;
    // An input method's composition in the edited view: its bytes start at compositionStart and run
    // for compositionLength (none: no composition). ui_paint_set_composition fills them in.
    std::optional<uint64_t> compositionLength;
    int64_t compositionStart = 0;
};

// Notes a composition of `length` bytes that replaces the selection of the edited view, and
// collapses the selection to the composition's cursor (its end when it has none).
void ui_paint_set_composition(PaintWindowState& state, uint64_t length, std::optional<uint64_t> cursor);

struct TransitionRecord {
    uint64_t view = 0;
    uint64_t first = 0;
    uint64_t end = 0;
    double duration = 0;
};

struct PaintContext {
    int32_t cullMode = 0; // 1: children of a scroll view are culled against `cull`
    Rect cull;
    std::vector<TransitionRecord> transitions;
    rt::List<CanvasCommand>* commands = nullptr;
    const PaintWindowState* window = nullptr;
    double scale = 1;
    double offsetX = 0; // the content offset
    double offsetY = 0;
    Affine2D transform;
};

// ---- colours ----

// The control colours 18..34 and the theme colours 0..17 of the current appearance, packed.
uint32_t ui_paint_colour(int32_t index);
uint32_t ui_paint_colour(int32_t index, bool dark);
inline Rgba8 ui_rgba_of(uint32_t packed) {
    return Rgba8::fromPacked(packed);
}
inline constexpr uint32_t ui_packed_rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
}

// ---- the walk ----

void ui_paint_view(PaintContext& context, const ViewNode& node);
// The node's own drawing and its children, without culling or the node's transform.
void ui_paint_view_body(PaintContext& context, const ViewNode& node);

// ---- drawing primitives ----

void ui_paint_fill_round_rect(PaintContext& context, const Rect& rect, double radius, uint32_t colour);
void ui_paint_stroke_round_rect(PaintContext& context, const Rect& rect, double radius, double lineWidth,
                                uint32_t colour);
void ui_paint_fill_circle(PaintContext& context, double cx, double cy, double radius, uint32_t colour);
void ui_paint_text(PaintContext& context, const Ref<TextLayout>& layout, double x, double y,
                   std::optional<uint32_t> colour);
// The same for a layout the view tree's text service made (nothing when it has no drawable layout).
void ui_paint_text(PaintContext& context, const svc::TextLayout& layout, double x, double y,
                   std::optional<uint32_t> colour);
void ui_paint_picture_fit(PaintContext& context, const Ref<SvgPicture>& picture, const Rect& rect);
void ui_paint_icon(PaintContext& context, std::string_view name, const Rect& rect, uint32_t colour);
void ui_paint_push_round_rect_layer(rt::List<CanvasCommand>& commands, float opacity, const Affine2D& affine,
                                    const Rect& rect, double radius);
void ui_paint_pop_layer(rt::List<CanvasCommand>& commands);

// Underlines the composed text of the edited view (nothing without a composition): a line of height
// 1 at the bottom of each of its rectangles, the text being drawn at (x, y).
void ui_paint_ime_underline(PaintContext& context, uint32_t colour, const ViewNode& node,
                            const svc::TextLayout& text, double x, double y);

Affine2D ui_paint_device_transform(const PaintContext& context);
// The turn and scale of a view about its frame's centre; none for no turn and no scale.
std::optional<Affine2D> ui_view_transform(double degrees, std::optional<std::pair<double, double>> scale,
                                          const Rect& frame);
// The affine that applies b first and then a.
Affine2D ui_affine_concat(const Affine2D& a, const Affine2D& b);
std::optional<double> ui_scroll_offset_lookup(const std::unordered_map<uint64_t, double>& map, uint64_t view);

// A rounded rectangle flattened into line segments within 0.1 of the true outline.
CanvasPath ui_round_rect_path(const Rect& rect, double radius);

// ---- SVG pictures ----

// Makes the picture of an SVG document drawn in a current colour; installed by the SVG service.
using SvgPictureMaker = std::optional<Ref<SvgPicture>> (*)(std::string_view svg, uint32_t colour);
void ui_set_svg_picture_maker(SvgPictureMaker maker);
std::optional<Ref<SvgPicture>> ui_paint_svg_picture(std::string_view svg, uint32_t colour);

// ---- the host ----

// The active window's frame as one command list at a scale; none before the window has a tree.
std::optional<rt::List<CanvasCommand>> ui_paint_window_frame(AppHost& host, double scale);
// The same into `out` (emptied when the window has no tree yet).
void ui_render_window(rt::List<CanvasCommand>& out, AppHost& host, double scale);
// Draws what the host lays over the views of the active window: the completion list, the drawn
// menu bar and the open menu popups.
void ui_paint_host_overlays(PaintContext& context, AppHost& host);
// Installs the painter as the script driver's window frame composer.
void ui_paint_install();
// The colour under a window's frame in the current appearance.
Rgba8 ui_window_background();

// ---- kinds drawn in other files ----

// The painter's state flags of the node being drawn.
struct PaintFlags {
    bool hovered = false;
    bool pressed = false;
};
// Draws a control's own look; false when the kind is not a control.
bool ui_paint_control(PaintContext& context, const ViewNode& node, const PaintFlags& flags);
// Editors, scroll views and video players (the children of a scroll view included).
void ui_paint_editor(PaintContext& context, const ViewNode& node);
// The ribbon and its groups and commands (the selected page of a ribbon included).
void ui_paint_ribbon(PaintContext& context, const ViewNode& node, const PaintFlags& flags);
// A Scene3D view: its rendered picture (or a placeholder) and its labels, clipped to the content.
void ui_paint_scene3d(PaintContext& context, const ViewNode& node);

// ---- scroll bars and carets ----

struct ScrollBar {
    bool present = false;
    Rect track;
    Rect thumb;
    double range = 0;
};
struct ScrollBars {
    ScrollBar vertical;
    ScrollBar horizontal;
};
ScrollBars ui_scroll_bars(const ViewNode& node, const PaintWindowState* state);

// The parts of a laid-out video player: the picture, the play button and the seek track.
struct VideoGeometry {
    Rect video;
    Rect play;
    Rect seek;
};
VideoGeometry ui_video_geometry(const ViewNode& node);
void ui_paint_scroll_thumbs(PaintContext& context, const ViewNode& node);

// The caret (x0, y0, x1, y1) and the selection rectangles of a range in a laid-out text.
struct CaretGeometry {
    std::optional<Rect> caret; // as a rectangle (x, y, width, height)
    std::vector<Rect> selection;
};
CaretGeometry ui_text_caret_geometry(const TextLayout& layout, int64_t anchor, int64_t caret);
CaretGeometry ui_text_caret_geometry(const svc::TextLayout& layout, int64_t anchor, int64_t caret);
// Whether the node's window state says its text is being edited.
bool ui_paint_is_editing(const PaintContext& context, const ViewNode& node);
Rect ui_paint_content(const ViewNode& node);
// (r.x + d, r.y + d, r.width - 2d, r.height - 2d), sizes clamped at 0.
Rect ui_rect_inset(const Rect& r, double d);

} // namespace ui
