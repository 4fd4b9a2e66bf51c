// Container and leaf views: stacks, scroll views, texts, buttons and input controls, icons,
// pictures, Markdown, canvases, and the builder-core modifiers of the last added view.
#include "ui/view/builder_internal.hpp"
#include "ui/paint/icons.hpp"
#include "ui/text/markdown.hpp"
#include "ui/view/mod.hpp"
#include "ui/paint/scene3d.hpp"

#include "rt/files.hpp"

#include <algorithm>
#include <cmath>
#include <string>

using namespace ui;
using ui::detail::borrowText;

namespace ui {

namespace {

// The cross-axis part that a VStack and an HStack keep of an alignment code 0..8.
constexpr uint8_t kVStackAlign[9] = {0, 1, 2, 1, 1, 0, 2, 0, 2};
constexpr uint8_t kHStackAlign[9] = {0, 1, 2, 0, 2, 0, 0, 2, 2};

int32_t clampIndex(int32_t v, int32_t lo, int32_t hi) {
    return std::clamp(v, lo, hi);
}

void addLeaf(ViewKind kind, Payload payload) {
    ui_add_leaf(kind, std::move(payload));
}

// SVG documents larger than this are not read whole; the picture loader gets the path instead.
constexpr int64_t kSvgReadLimit = int64_t(64) << 20;

bool endsWithSvg(std::string_view path) {
    if (path.size() < 4) return false;
    std::string tail(path.substr(path.size() - 4));
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".svg";
}

// The Markdown layout routine that the first ui_markdown call registers.
constinit bool gMarkdownRegistered = false;

} // namespace

uint8_t vstackAlignment(int32_t code) {
    return kVStackAlign[clampIndex(code, 0, 8)];
}
uint8_t hstackAlignment(int32_t code) {
    return kHStackAlign[clampIndex(code, 0, 8)];
}

bool markdownRegistered() {
    return gMarkdownRegistered;
}

// The stepper's bounds, step and number of decimals as the control keeps them.
StepperPayload stepperSettings(bool integer, double step, double lower, double upper, int64_t decimals) {
    StepperPayload p;
    if (!(std::isfinite(step) && step > 0)) step = 1;
    p.lower = std::fmin(lower, upper);
    p.upper = std::fmax(lower, upper);
    p.integer = integer;
    if (integer) {
        step = std::max(std::round(step), 1.0);
        if (decimals < 0) decimals = 0;
    } else if (decimals < 0) {
        decimals = 6;
        double scale = 1;
        for (int d = 0; d <= 5; ++d, scale *= 10) {
            double v = step * scale;
            if (std::fabs(v - std::round(v)) <= 1e-9) {
                decimals = d;
                break;
            }
        }
    }
    p.step = step;
    p.decimals = std::min<int64_t>(decimals, 10);
    return p;
}

// The slider's stored bounds and step.
SliderPayload sliderSettings(double minimum, double maximum, double step) {
    SliderPayload p;
    if (!std::isfinite(minimum)) minimum = 0;
    if (!std::isfinite(maximum)) maximum = minimum + 1;
    p.minimum = std::min(minimum, maximum);
    p.maximum = std::max(minimum, maximum);
    p.step = std::isfinite(step) && step > 0 ? step : 0;
    return p;
}

} // namespace ui

extern "C" {

void ui_stack_begin(int32_t kind, double spacing, int32_t alignment) {
    int32_t code = clampIndex(alignment, 0, 8);
    switch (kind) {
    case 0:
        ui_open_container(ViewKind::VStack, StackPayload{spacing, kVStackAlign[code]});
        break;
    case 1:
        ui_open_container(ViewKind::HStack, StackPayload{spacing, kHStackAlign[code]});
        break;
    case 3:
        ui_open_container(ViewKind::Scroll, ScrollPayload{static_cast<uint8_t>(clampIndex(alignment, 0, 2))});
        break;
    default:
        ui_open_container(ViewKind::ZStack, ZStackPayload{static_cast<uint8_t>(code)});
        break;
    }
}

void ui_picker(int32_t style, UiInvoke selectionInvoke, rt::RecordObject* selection, UiInvoke changeInvoke,
               rt::RecordObject* change) {
    PickerPayload p;
    p.style = static_cast<uint8_t>(clampIndex(style, 0, 2));
    p.selection = Closure::adopt(selectionInvoke, selection);
    p.change = Closure::adopt(changeInvoke, change);
    ui_open_container(ViewKind::Picker, std::move(p));
}

void ui_text(const rt::StringObject* text) {
    if (!ui_building()) return;
    addLeaf(ViewKind::Text, TextPayload{borrowText(text)});
}

void ui_button(const rt::StringObject* title, UiInvoke invoke, rt::RecordObject* action) {
    Closure a = Closure::adopt(invoke, action);
    if (!ui_building()) return;
    addLeaf(ViewKind::Button, ButtonPayload{borrowText(title), std::move(a)});
}

void ui_text_field(const rt::StringObject* placeholder, int32_t flags, int64_t lines, UiInvoke bindingInvoke,
                   rt::RecordObject* binding, UiInvoke secondInvoke, rt::RecordObject* second) {
    FieldPayload p;
    p.binding = Closure::adopt(bindingInvoke, binding);
    p.second = Closure::adopt(secondInvoke, second);
    if (!ui_building()) return;
    p.placeholder = borrowText(placeholder);
    p.secure = (flags & 1) != 0;
    p.search = (flags & 2) != 0;
    p.lines = (flags & 3) != 0 ? 1 : std::clamp<int64_t>(lines, 1, 1000);
    addLeaf(ViewKind::TextField, std::move(p));
}

void ui_toggle(const rt::StringObject* label, UiInvoke bindingInvoke, rt::RecordObject* binding,
               UiInvoke changeInvoke, rt::RecordObject* change) {
    TogglePayload p;
    p.binding = Closure::adopt(bindingInvoke, binding);
    p.change = Closure::adopt(changeInvoke, change);
    if (!ui_building()) return;
    p.label = borrowText(label);
    addLeaf(ViewKind::Toggle, std::move(p));
}

void ui_slider(UiInvoke bindingInvoke, rt::RecordObject* binding, double minimum, double maximum, double step,
               UiInvoke secondInvoke, rt::RecordObject* second) {
    SliderPayload p = sliderSettings(minimum, maximum, step);
    p.binding = Closure::adopt(bindingInvoke, binding);
    p.second = Closure::adopt(secondInvoke, second);
    if (!ui_building()) return;
    addLeaf(ViewKind::Slider, std::move(p));
}

void ui_stepper(UiInvoke bindingInvoke, rt::RecordObject* binding, uint8_t integerMode, double step,
                double lower, double upper, int64_t decimals, UiInvoke secondInvoke,
                rt::RecordObject* second) {
    StepperPayload p = stepperSettings(integerMode != 0, step, lower, upper, decimals);
    p.binding = Closure::adopt(bindingInvoke, binding);
    p.second = Closure::adopt(secondInvoke, second);
    if (!ui_building()) return;
    addLeaf(ViewKind::Stepper, std::move(p));
}

void ui_divider(void) {
    addLeaf(ViewKind::Divider, std::monostate{});
}

void ui_spacer(void) {
    addLeaf(ViewKind::Spacer, std::monostate{});
}

void ui_icon(uint32_t index) {
    ui_icons_install();
    if (!ui_building() || index >= svc::kIconCount) return;
    svc::BuiltinIcon icon = svc::ui_builtin_icon(index);
    addLeaf(ViewKind::Icon, IconPayload{rt::Str(icon.svg), rt::Str(icon.name), true});
}

void ui_svg(const rt::StringObject* svg) {
    if (!ui_building()) return;
    addLeaf(ViewKind::Icon, IconPayload{borrowText(svg), rt::Str(), false});
}

void ui_image(const rt::StringObject* path) {
    if (!ui_building()) return;
    rt::Str p = borrowText(path);
    if (endsWithSvg(p.view())) {
        rt::Result<rt::Str> document = rt::fileReadText(p, kSvgReadLimit);
        if (document) {
            addLeaf(ViewKind::Icon, IconPayload{*document, rt::Str(), false});
            return;
        }
    }
    svc::Picture picture = svc::ui_picture_load(p.view());
    addLeaf(ViewKind::Image, ImagePayload{std::move(p), picture});
}

void ui_markdown(const rt::StringObject* markdown, const rt::StringObject* base, UiInvoke linkInvoke,
                 rt::RecordObject* link) {
    Closure l = Closure::adopt(linkInvoke, link);
    gMarkdownRegistered = true;
    ui_markdown_install();
    if (!ui_building()) return;
    addLeaf(ViewKind::Markdown, MarkdownPayload{borrowText(base), borrowText(markdown), std::move(l)});
}

void ui_canvas(UiInvoke drawInvoke, rt::RecordObject* draw, uint8_t present, uint64_t value) {
    Closure d = Closure::adopt(drawInvoke, draw);
    if (!ui_building()) return;
    addLeaf(ViewKind::Canvas,
            CanvasPayload{std::move(d), present ? std::optional<uint64_t>(value) : std::nullopt});
}

void ui_scene3d(UiInvoke contentInvoke, rt::RecordObject* content, uint8_t present, uint64_t value) {
    Closure d = Closure::adopt(contentInvoke, content);
    if (!ui_building()) return;
    ui_scene3d_install_gpu();
    addLeaf(ViewKind::Scene3D,
            CanvasPayload{std::move(d), present ? std::optional<uint64_t>(value) : std::nullopt});
}

// ---- modifiers of the builder core ----

void ui_accessibility_label(const rt::StringObject* text) {
    if (ViewNode* v = ui_last_view()) v->ext().accessibilityLabel = borrowText(text);
}

void ui_autofocus(void) {
    if (ViewNode* v = ui_last_view()) v->autofocus = true;
}

void ui_fill(int32_t selector, const rt::RecordObject* colour, double cornerRadius) {
    if (ViewNode* v = ui_last_view()) v->fill = Fill{resolveColour(selector, colour), cornerRadius};
}

void ui_border(int32_t selector, const rt::RecordObject* colour, double width, double cornerRadius) {
    if (ViewNode* v = ui_last_view())
        v->border = Border{width, resolveColour(selector, colour), cornerRadius};
}

void ui_line_limit(int64_t lines) {
    if (ViewNode* v = ui_last_view()) v->lineLimit = std::clamp<int64_t>(lines, 0, 1000000);
}

void ui_text_alignment(int32_t alignment) {
    if (ViewNode* v = ui_last_view()) v->textAlignment = kVStackAlign[clampIndex(alignment, 0, 8)];
}

void ui_draggable(const rt::StringObject* text) {
    if (ViewNode* v = ui_last_view()) v->ext().dragText = borrowText(text);
}

void ui_drop_target(UiInvoke dropInvoke, rt::RecordObject* drop, UiInvoke bindingInvoke,
                    rt::RecordObject* binding) {
    DropTarget t{Closure::adopt(dropInvoke, drop), Closure::adopt(bindingInvoke, binding)};
    if (ViewNode* v = ui_last_view()) v->ext().dropTarget = std::move(t);
}

// ---- containers and leaves that other parts of the toolkit build on ----

void ui_split_begin(uint8_t horizontal, UiInvoke positionInvoke, rt::RecordObject* position) {
    ui_open_container(ViewKind::Split,
                      SplitPayload{horizontal != 0, Closure::adopt(positionInvoke, position)});
}

void ui_grid_begin(double horizontalSpacing, double verticalSpacing, int32_t alignment) {
    ui_open_container(ViewKind::Grid, GridPayload{horizontalSpacing, verticalSpacing,
                                                  static_cast<uint8_t>(clampIndex(alignment, 0, 9))});
}

void ui_grid_row_begin(void) {
    ui_open_container(ViewKind::GridRow, std::monostate{});
}

void ui_disclosure_begin(const rt::StringObject* title, UiInvoke expandedInvoke, rt::RecordObject* expanded) {
    Closure e = Closure::adopt(expandedInvoke, expanded);
    if (!ui_building()) return;
    ui_open_container(ViewKind::DisclosureGroup, DisclosurePayload{borrowText(title), std::move(e)});
}

void ui_lazy_stack_begin(uint8_t horizontal, int64_t count, double extent, int64_t* first, int64_t* end) {
    int64_t f = 0, e = 0;
    if (ui_building()) {
        LazyStackPayload p;
        p.count = std::max<int64_t>(count, 0);
        p.extent = std::isfinite(extent) && extent > 0 ? extent : 0;
        p.horizontal = horizontal != 0;
        ViewNode* n = ui_open_container(ViewKind::LazyStack, p);
        if (auto range = ui_visible_range(n->key)) {
            e = std::min(range->second, p.count);
            f = std::clamp<int64_t>(range->first, 0, e);
        }
        n->as<LazyStackPayload>()->first = f;
    }
    if (first) *first = f;
    if (end) *end = e;
}

void ui_code_editor(UiInvoke bindingInvoke, rt::RecordObject* binding, UiInvoke changeInvoke,
                    rt::RecordObject* change) {
    EditorPayload p{Closure::adopt(bindingInvoke, binding), Closure::adopt(changeInvoke, change)};
    if (!ui_building()) return;
    addLeaf(ViewKind::CodeEditor, std::move(p));
}

void ui_code_completions(UiInvoke requestInvoke, rt::RecordObject* request, int64_t anchor) {
    Closure closure = Closure::adopt(requestInvoke, request);
    ViewNode* v = ui_building() ? ui_last_view() : nullptr;
    EditorPayload* p = v && v->kind == ViewKind::CodeEditor ? v->as<EditorPayload>() : nullptr;
    if (!p) return;
    p->editMarks().completionRequest = std::move(closure);
    p->editMarks().completionAnchor = anchor;
}

void ui_code_editor_line(UiInvoke lineInvoke, rt::RecordObject* line) {
    Closure closure = Closure::adopt(lineInvoke, line);
    ViewNode* v = ui_building() ? ui_last_view() : nullptr;
    EditorPayload* p = v && v->kind == ViewKind::CodeEditor ? v->as<EditorPayload>() : nullptr;
    if (!p) return;
    p->line = std::move(closure);
}

void ui_code_editor_marks(const int64_t* errors, int64_t errorCount, const int64_t* breakpoints,
                          int64_t breakpointCount, int64_t stoppedLine) {
    ViewNode* v = ui_building() ? ui_last_view() : nullptr;
    EditorPayload* p = v && v->kind == ViewKind::CodeEditor ? v->as<EditorPayload>() : nullptr;
    if (!p) return;
    EditorExtras& marks = p->editMarks();
    if (errors && errorCount > 0) marks.errorLines.assign(errors, errors + errorCount);
    if (breakpoints && breakpointCount > 0) marks.breakpoints.assign(breakpoints, breakpoints + breakpointCount);
    marks.stoppedLine = stoppedLine > 0 ? stoppedLine : 0;
}

void ui_code_editor_gutter(UiInvoke gutterInvoke, rt::RecordObject* gutter) {
    Closure closure = Closure::adopt(gutterInvoke, gutter);
    ViewNode* v = ui_building() ? ui_last_view() : nullptr;
    EditorPayload* p = v && v->kind == ViewKind::CodeEditor ? v->as<EditorPayload>() : nullptr;
    if (!p) return;
    p->editMarks().gutter = std::move(closure);
}

void ui_code_completion_item(const rt::StringObject* name, const rt::StringObject* detail,
                             const rt::StringObject* kind) {
    ViewNode* v = ui_building() ? ui_last_view() : nullptr;
    EditorPayload* p = v && v->kind == ViewKind::CodeEditor ? v->as<EditorPayload>() : nullptr;
    if (!p) return;
    p->editMarks().completions.push_back(CompletionItem{borrowText(name), borrowText(detail), borrowText(kind)});
}

void ui_rich_text_editor(uint64_t editorKey, UiInvoke documentInvoke, rt::RecordObject* document,
                         double baseSize, UiInvoke changeInvoke, rt::RecordObject* change) {
    RichEditorPayload p{editorKey, Closure::adopt(documentInvoke, document),
                        std::isfinite(baseSize) && baseSize > 0 ? baseSize : 14,
                        Closure::adopt(changeInvoke, change)};
    if (!ui_building()) return;
    addLeaf(ViewKind::RichTextEditor, std::move(p));
}

void ui_web_view(const rt::StringObject* url) {
    if (!ui_building()) return;
    addLeaf(ViewKind::WebView, WebViewPayload{borrowText(url)});
}

void ui_web_view_html(const rt::StringObject* html) {
    if (!ui_building()) return;
    addLeaf(ViewKind::WebView, WebViewPayload{rt::Str(), borrowText(html)});
}

void ui_video_player(const rt::StringObject* path) {
    if (!ui_building()) return;
    addLeaf(ViewKind::VideoPlayer, VideoPayload{borrowText(path)});
}

void ui_video_options(UiInvoke playingInvoke, rt::RecordObject* playing, UiInvoke timeInvoke,
                      rt::RecordObject* time, double volume, uint8_t loop) {
    Closure play = Closure::adopt(playingInvoke, playing);
    Closure at = Closure::adopt(timeInvoke, time);
    ViewNode* v = ui_building() ? ui_last_view() : nullptr;
    VideoPayload* p = v && v->kind == ViewKind::VideoPlayer ? v->as<VideoPayload>() : nullptr;
    if (!p) return;
    p->playing = std::move(play);
    p->time = std::move(at);
    p->volume = volume;
    p->loop = loop != 0;
}

} // extern "C"
