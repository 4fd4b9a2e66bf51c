// Text views by pointer: a press gives the view the text focus and places the caret, a drag extends
// the selection; where a view's text starts in the window; keeping the caret in sight by scrolling
// the view; and the rectangles that cover a selected range.
#include "ui/input/input_keys.hpp"

#include "ui/view/layout.hpp"
#include "ui/text/text_service.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double offsetIn(const std::unordered_map<uint64_t, double>& map, uint64_t key) {
    auto it = map.find(key);
    return it == map.end() || !std::isfinite(it->second) ? 0 : it->second;
}

bool isSingleLine(const ViewNode& n) {
    if (n.kind != ViewKind::TextField) return false;
    const auto* f = n.as<FieldPayload>();
    return !f || f->lines <= 1;
}

bool isSearch(const ViewNode& n) {
    const auto* f = n.kind == ViewKind::TextField ? n.as<FieldPayload>() : nullptr;
    return f && f->search;
}

double innerWidth(const ViewNode& n) {
    return std::max(n.layout.frame.width - n.padding.left - n.padding.right, 0.0);
}
double innerHeight(const ViewNode& n) {
    return std::max(n.layout.frame.height - n.padding.top - n.padding.bottom, 0.0);
}

// The x of the last character boundary at or before the offset in the line (the line's right edge
// past its last boundary).
double xAt(const TextLine& line, uint64_t offset) {
    int64_t count = line.stops.size();
    if (count == 0) return 0;
    if (offset > line.stops[count - 1].offset) return line.right;
    double x = line.stops[0].x;
    for (const CaretStop& s : line.stops)
        if (s.offset <= offset) x = s.x;
    return x;
}

const TextLine* lineOfCaret(const TextLayout& layout, uint64_t caret) {
    const TextLine* found = nullptr;
    for (const TextLine& l : layout.lines)
        if (l.start <= caret) found = &l;
    return found;
}

int64_t onBoundary(std::string_view text, int64_t offset) {
    size_t at = static_cast<size_t>(std::clamp<int64_t>(offset, 0, static_cast<int64_t>(text.size())));
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return static_cast<int64_t>(at);
}

void follow(double& offset, bool moved, double nearEdge, double farEdge, double visible, double content) {
    if (moved) {
        if (farEdge - offset > visible)
            offset = farEdge - visible;
        else if (offset > nearEdge)
            offset = nearEdge;
    }
    offset = std::clamp(offset, 0.0, std::max(content - visible, 0.0));
}

} // namespace

TextLayout ui_edit_layout_of(const ViewNode& view, const rt::Str& text) {
    const auto* field = view.kind == ViewKind::TextField ? view.as<FieldPayload>() : nullptr;
    bool secure = field && field->secure;
    if (const TextLayout* drawn = ui_pango_layout_of(view.layout.text))
        if (!secure && drawn->length == static_cast<uint64_t>(text.byteSize())) return *drawn;
    // A stand-in: the measured lines when they cover the text, else one line per paragraph, with
    // the characters spread evenly over each line's width.
    std::string_view s = text.view();
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    std::vector<double> widths;
    const svc::TextLayout& measured = view.layout.text;
    if (measured.lineCount() > 0 &&
        measured.line(measured.lineCount() - 1).end == static_cast<int64_t>(s.size())) {
        for (int64_t i = 0; i < measured.lineCount(); ++i) {
            ranges.emplace_back(measured.line(i).start, measured.line(i).end);
            widths.push_back(measured.line(i).width);
        }
    } else {
        size_t start = 0;
        for (;;) {
            size_t nl = s.find('\n', start);
            size_t end = nl == std::string_view::npos ? s.size() : nl + 1;
            ranges.emplace_back(start, end);
            widths.push_back(-1);
            if (nl == std::string_view::npos) break;
            start = end;
        }
    }
    double lineHeight = measured.lineHeight() > 0 ? measured.lineHeight() : std::ceil(view.style.size * 1.2);
    double advance = view.style.size / 2;
    TextLayout out;
    out.text = text;
    out.length = s.size();
    for (size_t i = 0; i < ranges.size(); ++i) {
        auto [start, end] = ranges[i];
        std::vector<uint64_t> starts;
        for (uint64_t at = start; at < end;) {
            if (s[at] == '\n') break;
            starts.push_back(at);
            at += static_cast<uint64_t>(svc::utf8Length(static_cast<unsigned char>(s[at])));
        }
        double step =
            widths[i] >= 0 && !starts.empty() ? widths[i] / static_cast<double>(starts.size()) : advance;
        TextLine line;
        line.start = start;
        line.end = end;
        line.top = static_cast<double>(i) * lineHeight;
        line.bottom = line.top + lineHeight;
        for (size_t k = 0; k < starts.size(); ++k)
            line.stops.push(CaretStop{starts[k], static_cast<double>(k) * step});
        if (starts.empty()) line.stops.push(CaretStop{start, 0});
        line.right = static_cast<double>(starts.size()) * step;
        out.width = std::max(out.width, line.right);
        out.lines.push(std::move(line));
    }
    out.widthWithTrailing = out.width;
    out.height = static_cast<double>(ranges.size()) * lineHeight;
    return out;
}

std::optional<rt::Str> ui_view_text(const ViewNode& view) {
    switch (view.kind) {
    case ViewKind::Text: {
        const auto* t = view.as<TextPayload>();
        if (!t || !t->selectable) return std::nullopt;
        if (!view.layout.truncated) return t->text;
        const TextLayout* drawn = ui_pango_layout_of(view.layout.text);
        if (!drawn) return t->text;
        std::string_view s = t->text.view();
        size_t keep = drawn->length > 3 ? static_cast<size_t>(drawn->length - 3) : 0;
        if (keep > s.size() || (keep < s.size() && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80))
            return rt::Str(std::string(s) + "\u2026");
        return rt::Str(std::string(s.substr(0, keep)) + "\u2026");
    }
    case ViewKind::TextField:
        if (const auto* f = view.as<FieldPayload>()) return ui_binding_text(f->binding);
        return std::nullopt;
    case ViewKind::CodeEditor:
        if (const auto* e = view.as<EditorPayload>()) return ui_binding_text(e->binding);
        return std::nullopt;
    case ViewKind::RichTextEditor:
        if (std::optional<RichText> doc = ui_rich_document_of(view)) return doc->text;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

TextOrigin ui_text_origin(AppHost& host, const ViewNode& n) {
    const Rect& f = n.layout.frame;
    const Padding& p = n.padding;
    const WindowMaps& maps = host.view.window.maps;
    TextOrigin o;
    if (n.kind == ViewKind::Text) {
        o.x = n.layout.content.x;
        o.y = n.layout.content.y;
        return o;
    }
    if (n.kind == ViewKind::RichTextEditor || (n.kind == ViewKind::TextField && !isSingleLine(n))) {
        o.x = f.x + p.left + 8;
        o.y = f.y + p.top + 6;
        o.scrollY = offsetIn(maps.verticalScroll, n.key);
        return o;
    }
    if (n.kind == ViewKind::CodeEditor) {
        o.x = f.x + p.left + n.layout.extraWidth + 12;
        o.y = f.y + p.top + 10;
        o.scrollX = offsetIn(maps.horizontalScroll, n.key);
        o.scrollY = offsetIn(maps.verticalScroll, n.key);
        return o;
    }
    o.x = f.x + p.left + (isSearch(n) ? 26 : 8);
    double lineHeight = 0;
    if (n.layout.text && n.layout.text2)
        lineHeight = std::max(n.layout.text.height(), n.layout.text2.height());
    o.y = f.y + p.top + (innerHeight(n) - lineHeight) / 2;
    if (host.view.textFocus.focused && host.view.textFocus.key == n.key)
        o.scrollX = host.view.keyboard.singleLineScroll;
    return o;
}

void ui_text_press(AppHost& host, uint64_t view, double x, double y, bool shift, int clicks) {
    WindowView& v = host.view;
    std::vector<ViewNode*> popovers = ui_popover_list(host);
    if (!popovers.empty()) {
        const auto* p = popovers.back()->as<PopoverPayload>();
        if (p && p->anchor != view) {
            if (void* shown = p->shown.address()) *static_cast<uint8_t*>(shown) = 0;
            if (v.textFocus.focused && v.textFocus.key == p->anchor) ui_text_focus_clear(host);
            host.needsRebuild = true;
        }
    }
    v.controlFocus.reset();
    v.keyOwner.reset();
    ViewNode* node = ui_find_view(host, view);
    if (!node) return;
    std::optional<rt::Str> text = ui_view_text(*node);
    if (!text) return;
    if (!v.textFocus.focused || v.textFocus.key != view) {
        int64_t end = static_cast<int64_t>(text->byteSize());
        ui_text_focus_set(host, view, end, end);
        v.keyboard.granularity = 0;
        v.keyboard.singleLineScroll = 0;
    }
    TextOrigin o = ui_text_origin(host, *node);
    ui_text_edit_apply(host, EditCommand::press(x - o.x + o.scrollX, y - o.y + o.scrollY, shift,
                                                static_cast<uint32_t>(std::max(clicks, 1))));
    host.needsRebuild = true;
}

void ui_text_drag(AppHost& host, double x, double y) {
    if (!host.view.textFocus.focused) return;
    ViewNode* node = ui_find_view(host, host.view.textFocus.key);
    if (!node) return;
    TextOrigin o = ui_text_origin(host, *node);
    ui_text_edit_apply(host, EditCommand::drag(x - o.x + o.scrollX, y - o.y + o.scrollY));
    host.needsRebuild = true;
}

void ui_caret_into_view(AppHost& host) {
    WindowView& v = host.view;
    if (!v.textFocus.focused) return;
    ViewNode* node = ui_find_view(host, v.textFocus.key);
    std::optional<rt::Str> text = node ? ui_view_text(*node) : std::nullopt;
    if (!text) {
        ui_text_focus_clear(host);
        return;
    }
    std::string_view s = text->view();
    v.textFocus.anchor = onBoundary(s, v.textFocus.anchor);
    v.textFocus.caret = onBoundary(s, v.textFocus.caret);
    if (node->kind == ViewKind::Text || !node->layout.text) return;
    TextLayout layout = ui_edit_layout_of(*node, *text);
    uint64_t caret = static_cast<uint64_t>(v.textFocus.caret);
    const Composition& c = v.keyboard.composition;
    if (c.phase != 2) {
        uint64_t length = c.text.byteSize();
        uint64_t inside = c.phase == 1 && c.caret <= length ? c.caret : length;
        caret = static_cast<uint64_t>(std::min(v.textFocus.anchor, v.textFocus.caret)) + inside;
    }
    double nearX = 0, nearY = 0, farX = 0, farY = 16;
    if (const TextLine* line = lineOfCaret(layout, caret)) {
        nearX = xAt(*line, caret);
        nearY = line->top;
        farX = nearX + 1.5;
        farY = line->bottom;
    }
    auto& follow_ = v.keyboard.caretFollow;
    bool moved = follow_.view != node->key || follow_.anchor != v.textFocus.anchor ||
                 follow_.caret != v.textFocus.caret || follow_.length != layout.length;
    follow_.view = node->key;
    follow_.anchor = v.textFocus.anchor;
    follow_.caret = v.textFocus.caret;
    follow_.length = layout.length;
    if (moved) v.keyboard.ensureCaretVisible = true;
    WindowMaps& maps = v.window.maps;
    if (node->kind == ViewKind::CodeEditor) {
        double& h = maps.horizontalScroll[node->key];
        double& vert = maps.verticalScroll[node->key];
        follow(h, moved, nearX, farX, std::max(innerWidth(*node) - node->layout.extraWidth - 24, 1.0),
               layout.width + 2);
        follow(vert, moved, nearY, farY, std::max(innerHeight(*node) - 20, 1.0), layout.height);
        return;
    }
    if (node->kind == ViewKind::RichTextEditor ||
        (node->kind == ViewKind::TextField && !isSingleLine(*node))) {
        double& vert = maps.verticalScroll[node->key];
        follow(vert, moved, nearY, farY, std::max(innerHeight(*node) - 12, 1.0), layout.height);
        return;
    }
    double visible = std::max(node->layout.frame.width - 16, 1.0) - (isSearch(*node) ? 50 : 0);
    follow(v.keyboard.singleLineScroll, moved, nearX, nearX, visible, layout.width);
    // The painter scrolls an edited one-line field by the window's horizontal offset of the view.
    maps.horizontalScroll[node->key] = v.keyboard.singleLineScroll;
}

std::vector<SelectionRect> ui_selection_rects(const TextLayout& layout, uint64_t a, uint64_t b) {
    std::vector<SelectionRect> out;
    for (const TextRangeRect& r : ui_text_range_rects(layout, a, b))
        out.push_back(SelectionRect{r.x0, r.top, r.x1, r.bottom});
    return out;
}

} // namespace ui
