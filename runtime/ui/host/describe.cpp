// The view-tree and accessibility descriptions that scripted runs print, and the fixed forms of
// numbers, texts and colours in them. The texts are compared line by line with stored copies, so
// every form here is exact and stable.
#include "ui/host/describe.hpp"

#include "ui/host/access.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/view/controls.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/view/layout.hpp"
#include "ui/host/media.hpp"
#include "ui/view/mod.hpp"
#include "ui/paint/scene3d.hpp"
#include "ui/view/table.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

constinit AccessRecordsBuilder gAccessBuilder = &ui_access_view_records;

void appendCodePointEscape(std::string& out, uint32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", c);
    out += buffer;
}

bool nonPrintable(UChar32 c) {
    switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    case U_SPACE_SEPARATOR:
        return c != ' ';
    default:
        return false;
    }
}

bool combiningMark(UChar32 c) {
    int8_t t = u_charType(c);
    return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Escapes shared by both quoted forms; false when the character is not one of them.
bool commonEscape(UChar32 c, std::string& out) {
    switch (c) {
    case '"':
        out += "\\\"";
        return true;
    case '\\':
        out += "\\\\";
        return true;
    case '\t':
        out += "\\t";
        return true;
    case '\r':
        out += "\\r";
        return true;
    case '\n':
        out += "\\n";
        return true;
    case 0:
        out += "\\0";
        return true;
    default:
        return false;
    }
}

template <class Escape> std::string quote(std::string_view text, Escape escapeOther) {
    std::string out = "\"";
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0) { // not UTF-8: the byte as it is
            out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        if (commonEscape(c, out)) continue;
        if (escapeOther(c)) {
            appendCodePointEscape(out, static_cast<uint32_t>(c));
            continue;
        }
        out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    out += "\"";
    return out;
}

std::string prefixChars(std::string_view text, size_t count) {
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t k = 0; k < count && i < n; ++k)
        U8_FWD_1(s, i, n);
    return std::string(text.substr(0, static_cast<size_t>(i)));
}

bool insideCharacter(std::string_view text, size_t offset) {
    return offset < text.size() && (static_cast<uint8_t>(text[offset]) & 0xC0) == 0x80;
}

std::string stringList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += ui_quoted(items[i]);
    }
    return out + "]";
}

std::string integerList(const std::vector<int64_t>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(items[i]);
    }
    return out + "]";
}

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t n = 0; n < count && at < text.size(); ++n)
        at += static_cast<size_t>(svc::utf8Length(static_cast<unsigned char>(text[at])));
    return std::string(text.substr(0, std::min(at, text.size())));
}

std::string bindingText(const Closure& binding) {
    return std::string(ui_binding_text(binding).view());
}

bool bindingFlag(const Closure& binding) {
    const auto* v = static_cast<const bool*>(binding.address());
    return v && *v;
}

std::string countPart(uint64_t count, std::string_view noun) {
    if (count == 0) return {};
    if (count == 1) return "1 " + std::string(noun);
    return std::to_string(count) + " " + std::string(noun) + "s";
}

std::string summary(std::initializer_list<std::pair<uint64_t, std::string_view>> counts) {
    std::string out;
    for (const auto& [count, noun] : counts) {
        std::string part = countPart(count, noun);
        if (part.empty()) continue;
        if (!out.empty()) out += ", ";
        out += part;
    }
    return out.empty() ? "empty" : out;
}

// The drawing closure of a Canvas run once more at its content size.
std::string canvasSummary(const ViewNode& n) {
    const auto* p = n.as<CanvasPayload>();
    if (!p || !p->draw) return summary({});
    double w = std::max(n.layout.frame.width - n.padding.left - n.padding.right, 0.0);
    double h = std::max(n.layout.frame.height - n.padding.top - n.padding.bottom, 0.0);
    DrawingClosure draw = rt::fn(p->draw, [](const Closure& draw, double width, double height) {
        draw.call<void>(width, height);
    });
    CanvasRecording r = ui_canvas_record(draw, w, h, false);
    return summary({{r.fills, "fill"}, {r.strokes, "stroke"}, {r.texts, "text"}, {r.images, "image"}});
}

// The scene of a Scene3D built once more at its content size, counted without drawing.
std::string sceneSummary(const ViewNode& n) {
    const auto* p = n.as<CanvasPayload>();
    if (!p || !p->draw) return summary({});
    double w = std::max(n.layout.frame.width - n.padding.left - n.padding.right, 0.0);
    double h = std::max(n.layout.frame.height - n.padding.top - n.padding.bottom, 0.0);
    Ref<Scene3DPicture> s =
        ui_scene3d_render(n.key, p->draw, p->value.has_value(), p->value.value_or(0), w, h, 1, false);
    return summary(
        {{s->shapes, "shape"}, {s->triangles, "triangle"}, {s->lines, "line"}, {s->labels.size(), "label"}});
}

// The visible text of a Text cut short at its line limit: a prefix and an ellipsis.
std::string textShown(const ViewNode& n, std::string_view text) {
    const svc::TextLayout& layout = n.layout.text;
    int64_t visible = layout.lineCount() > 0 ? layout.line(layout.lineCount() - 1).end : 0;
    size_t cut = static_cast<size_t>(std::clamp<int64_t>(visible - 3, 0, static_cast<int64_t>(text.size())));
    if (insideCharacter(text, cut)) cut = text.size();
    return std::string(text.substr(0, cut)) + "\u2026";
}

std::string selectedText(std::string_view source, const TextFocus& focus) {
    int64_t lo = std::min(focus.anchor, focus.caret), hi = std::max(focus.anchor, focus.caret);
    if (lo < 0 || hi > static_cast<int64_t>(source.size())) return {};
    if (insideCharacter(source, static_cast<size_t>(lo)) || insideCharacter(source, static_cast<size_t>(hi)))
        return {};
    return std::string(source.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)));
}

// Character index of a byte offset (the number of characters before it).
uint64_t charIndex(std::string_view text, uint64_t offset) {
    uint64_t count = 0;
    for (size_t i = 0; i < std::min<uint64_t>(offset, text.size()); ++i)
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

std::string richEditorText(const ViewNode& n, const WindowView& w) {
    RichText doc = ui_rich_document_of(n).value_or(RichText{});
    std::string_view text = doc.text.view();
    std::vector<std::string> runs;
    for (const RichRun& r : doc.runs) {
        const RichStyle& s = r.style;
        std::vector<std::string> attrs;
        if (s.bold) attrs.emplace_back("bold");
        if (s.italic) attrs.emplace_back("italic");
        if (s.underline) attrs.emplace_back("underline");
        if (s.strikethrough) attrs.emplace_back("strikethrough");
        if (s.size) attrs.push_back("size " + ui_plain_number(*s.size));
        if (s.color) attrs.push_back("color " + std::string(s.color->view()));
        if (s.font) attrs.push_back("font " + ui_quoted(s.font->view()));
        std::string run =
            std::to_string(charIndex(text, r.start)) + ".." + std::to_string(charIndex(text, r.end)) + " ";
        for (size_t i = 0; i < attrs.size(); ++i)
            run += (i ? " " : "") + attrs[i];
        runs.push_back(std::move(run));
    }
    std::string out = "RichTextEditor " + ui_quoted(text) + " runs " + stringList(runs);
    if (w.textFocus.focused && w.textFocus.key == n.key) {
        auto clamp = [&](int64_t o) {
            return static_cast<uint64_t>(std::clamp<int64_t>(o, 0, static_cast<int64_t>(text.size())));
        };
        uint64_t a = clamp(w.textFocus.anchor), c = clamp(w.textFocus.caret);
        out += " selected " + std::to_string(charIndex(text, std::min(a, c))) + ".." +
               std::to_string(charIndex(text, std::max(a, c)));
    }
    return out;
}

std::string tableText(const ViewNode& n) {
    const auto* p = n.as<TablePayload>();
    const TableModel* m = p ? p->model.get() : nullptr;
    if (!m) return std::string(kindName(n)) + " 0 rows";
    std::string out;
    if (m->tree) {
        out = "Tree " + std::to_string(m->rowCount) + " rows";
    } else {
        std::vector<std::string> titles;
        for (const TableColumn& c : m->columns)
            titles.emplace_back(c.title.view());
        out = "Table " + stringList(titles) + " " + std::to_string(m->rowCount) + " rows";
    }
    if (m->sort) {
        const auto* column = static_cast<const int64_t*>(m->sort->sortColumn.address());
        const auto* ascending = static_cast<const bool*>(m->sort->sortAscending.address());
        if (column && *column >= 0 && *column < static_cast<int64_t>(m->columns.size()))
            out += ", sorted by " + ui_quoted(m->columns[static_cast<size_t>(*column)].title.view()) + " " +
                   (ascending && *ascending ? "up" : "down");
    }
    if (m->selection) {
        std::vector<int64_t> rows;
        if (const auto* selected = static_cast<const rt::List<int64_t>*>(m->selection.address()))
            for (int64_t r : *selected)
                rows.push_back(r);
        out += ", selected " + integerList(rows);
    }
    return out;
}

std::string kindText(const ViewNode& n, const WindowView& w) {
    switch (n.kind) {
    case ViewKind::Text: {
        const auto* p = n.as<TextPayload>();
        std::string text(p ? p->text.view() : "");
        std::string out = "Text " + ui_quoted(text);
        std::string shown = n.layout.truncated ? textShown(n, text) : text;
        if (n.layout.truncated) out += " shows " + ui_quoted(shown);
        if (w.textFocus.focused && w.textFocus.key == n.key)
            out += " selected " + ui_quoted(selectedText(shown, w.textFocus));
        return out;
    }
    case ViewKind::Button: {
        const auto* p = n.as<ButtonPayload>();
        return "Button " + ui_quoted(p ? p->title.view() : "");
    }
    case ViewKind::TextField: {
        const auto* p = n.as<FieldPayload>();
        std::string value = p ? bindingText(p->binding) : "";
        if (p && p->secure) value = ui_mask_text(value);
        std::string out = std::string(kindName(n)) + " " + ui_quoted(p ? p->placeholder.view() : "") + " = " +
                          ui_quoted(value);
        // What an input method is composing in the focused field, not yet part of its text.
        const Composition& c = w.keyboard.composition;
        if (w.textFocus.focused && w.textFocus.key == n.key && c.phase != 2 && !c.text.empty())
            out += " composing " + ui_quoted(c.text.view());
        return out;
    }
    case ViewKind::Toggle: {
        const auto* p = n.as<TogglePayload>();
        return "Toggle " + ui_quoted(p ? p->label.view() : "") + " = " +
               (p && bindingFlag(p->binding) ? "true" : "false");
    }
    case ViewKind::CodeEditor: {
        const auto* p = n.as<EditorPayload>();
        auto integers = [](const std::vector<int64_t>& v) {
            std::string out = "[";
            for (size_t i = 0; i < v.size(); ++i)
                out += (i ? ", " : "") + std::to_string(v[i]);
            return out + "]";
        };
        std::string out = "CodeEditor errors " + integers(p ? p->marks().errorLines : std::vector<int64_t>{});
        if (p && !p->marks().breakpoints.empty()) out += " breakpoints " + integers(p->marks().breakpoints);
        if (p && p->marks().stoppedLine > 0) out += " stopped " + std::to_string(p->marks().stoppedLine);
        return out + " = " + ui_quoted(p ? bindingText(p->binding) : "");
    }
    case ViewKind::TabView: {
        std::vector<std::string> titles;
        for (const ViewNode& c : n.children)
            titles.emplace_back(c.extras && c.extras->tabLabel ? c.extras->tabLabel->view() : "");
        return "TabView " + stringList(titles) + " selected " + std::to_string(ui_tab_view_selected(n));
    }
    case ViewKind::WebView: {
        const auto* p = n.as<WebViewPayload>();
        if (p && !p->url.empty()) return "WebView " + ui_quoted(p->url.view());
        return "WebView html " + ui_quoted(p ? firstCharacters(p->html.view(), 40) : "");
    }
    case ViewKind::VideoPlayer: {
        const auto* p = n.as<VideoPayload>();
        return "VideoPlayer " + ui_quoted(p ? p->path.view() : "") + " " + ui_video_status(n.key);
    }
    case ViewKind::RichTextEditor:
        return richEditorText(n, w);
    case ViewKind::Icon: {
        const auto* p = n.as<IconPayload>();
        if (p && p->hasName) return "Icon " + std::string(p->name.view());
        return "Svg";
    }
    case ViewKind::Picker: {
        const auto* p = n.as<PickerPayload>();
        std::string out = "Picker";
        if (p && p->style == 1) out += " radio";
        if (p && p->style == 2) out += " menu";
        if (w.window.maps.openPicker != 0 && w.window.maps.openPicker == n.key) out += " open";
        return out;
    }
    case ViewKind::Scroll: {
        const auto* p = n.as<ScrollPayload>();
        uint8_t axis = p ? p->axis : 0;
        return axis == 1 ? "Scroll horizontal" : axis == 2 ? "Scroll both" : "Scroll";
    }
    case ViewKind::Split: {
        const auto* p = n.as<SplitPayload>();
        bool horizontal = !p || p->horizontal;
        const Rect& f = n.layout.frame;
        double extent = horizontal ? f.width - n.padding.left - n.padding.right
                                   : f.height - n.padding.top - n.padding.bottom;
        return std::string(kindName(n)) + " " +
               ui_plain_number(ui_split_position(n, std::max(extent, 0.0), &w.window.maps));
    }
    case ViewKind::Grid:
        return "Grid " + std::to_string(n.layout.gridColumns ? n.layout.gridColumns->natural.size() : 0) +
               " columns";
    case ViewKind::Markdown:
        return "Markdown " + ui_quoted("") + " links []";
    case ViewKind::Image: {
        const auto* p = n.as<ImagePayload>();
        return "Image " + ui_quoted(p ? p->path.view() : "");
    }
    case ViewKind::Canvas:
        return "Canvas (" + canvasSummary(n) + ")";
    case ViewKind::Scene3D:
        return "Scene3D (" + sceneSummary(n) + ")";
    case ViewKind::Table:
        return tableText(n);
    case ViewKind::TableRow: {
        const auto* p = n.as<TableRowPayload>();
        std::string out = "Row ";
        if (p && p->tree) {
            std::vector<int64_t> path = p->path.empty() ? std::vector<int64_t>{p->row}
                                                        : std::vector<int64_t>(p->path.begin(), p->path.end());
            out += integerList(path);
            if (p->hasChildren) out += p->expanded ? " expanded" : " collapsed";
        } else {
            out += std::to_string(p ? p->row : 0);
        }
        if (p && p->selected) out += " selected";
        return out;
    }
    case ViewKind::Slider: {
        const auto* p = n.as<SliderPayload>();
        const auto* v = p ? static_cast<const double*>(p->binding.address()) : nullptr;
        return "Slider = " + ui_plain_number(v ? *v : 0);
    }
    case ViewKind::Stepper: {
        const auto* p = n.as<StepperPayload>();
        double value = 0;
        if (p && p->integer) {
            if (const auto* v = static_cast<const int64_t*>(p->binding.address()))
                value = static_cast<double>(*v);
        } else if (p) {
            if (const auto* v = static_cast<const double*>(p->binding.address())) value = *v;
        }
        return "Stepper = " + formatDecimals(value, p ? p->decimals : 0);
    }
    case ViewKind::ColorPicker: {
        const auto* p = n.as<ColorPickerPayload>();
        const auto* v = p ? static_cast<const UiColor*>(p->binding.address()) : nullptr;
        std::string out = "ColorPicker = " + ui_colour_text(v ? v->resolve() : 0);
        const ColourPickerState& state = colourPickerState();
        if (state.open && state.picker == n.key) out += " open";
        return out;
    }
    case ViewKind::Swatch: {
        const auto* p = n.as<SwatchPayload>();
        return "Swatch " + ui_colour_text(p ? p->colour : 0);
    }
    case ViewKind::DisclosureGroup: {
        const auto* p = n.as<DisclosurePayload>();
        return "DisclosureGroup " + ui_quoted(p ? p->title.view() : "") + " " +
               (p && bindingFlag(p->expanded) ? "open" : "closed");
    }
    case ViewKind::LazyStack: {
        const auto* p = n.as<LazyStackPayload>();
        int64_t count = p ? p->count : 0, first = p ? p->first : 0;
        int64_t end = first + static_cast<int64_t>(n.children.size());
        bool horizontal = p && p->horizontal;
        return std::string(horizontal ? "LazyHStack " : "LazyVStack ") + std::to_string(count) +
               (horizontal ? " columns, built " : " rows, built ") + std::to_string(first) + ".." +
               std::to_string(end);
    }
    case ViewKind::MenuItem: {
        const auto* p = n.as<MenuItemPayload>();
        return "MenuItem " + ui_quoted(p ? p->title.view() : "");
    }
    case ViewKind::Menu: {
        const auto* p = n.as<TitlePayload>();
        return "Menu " + ui_quoted(p ? p->title.view() : "");
    }
    case ViewKind::Popover: {
        const auto* p = n.as<PopoverPayload>();
        return p && p->placement == 4 ? "Sheet" : "Popover";
    }
    case ViewKind::Window: {
        const auto* p = n.as<WindowPayload>();
        return "Window " + ui_quoted(p ? p->title.view() : "");
    }
    case ViewKind::Ribbon: {
        std::vector<std::string> titles;
        for (const ViewNode& c : n.children)
            if (c.kind == ViewKind::RibbonTab)
                if (const auto* t = c.as<TitlePayload>()) titles.emplace_back(t->title.view());
        size_t i = ui_ribbon_selected_tab(n);
        std::string selected;
        if (i < n.children.size() && n.children[i].kind == ViewKind::RibbonTab)
            if (const auto* t = n.children[i].as<TitlePayload>()) selected = t->title.view();
        return "Ribbon " + stringList(titles) + " selected " + ui_quoted(selected);
    }
    case ViewKind::RibbonTab: {
        const auto* p = n.as<TitlePayload>();
        return "RibbonTab " + ui_quoted(p ? p->title.view() : "");
    }
    case ViewKind::RibbonGroup: {
        const auto* p = n.as<RibbonGroupPayload>();
        std::string out = "RibbonGroup " + ui_quoted(p ? p->title.view() : "");
        if (n.layout.collapsed)
            out += " collapsed";
        else if (n.layout.compact)
            out += " small";
        return out;
    }
    case ViewKind::RibbonButton: {
        const auto* p = n.as<RibbonButtonPayload>();
        std::string out = std::string(kindName(n)) + " " + ui_quoted(p ? p->title.view() : "");
        if (p && p->large && !n.layout.compact) out += " large";
        if (p && p->form == RibbonForm::Toggle) {
            const auto* on = static_cast<const bool*>(p->binding.address());
            out += on && *on ? " = true" : " = false";
        }
        if (!p || p->form == RibbonForm::Menu)
            out += " [" + ui_menu_entries_inline(ui_menu_model_of_children(n)) + "]";
        return out;
    }
    default:
        return std::string(kindName(n));
    }
}

} // namespace

// ---- value forms ----

std::string ui_quoted(std::string_view text) {
    return quote(text, [](UChar32 c) { return nonPrintable(c) || combiningMark(c); });
}

std::string ui_quoted_title(std::string_view text) {
    return quote(text, [](UChar32 c) { return u_charType(c) == U_CONTROL_CHAR; });
}

std::string ui_plain_number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

std::string ui_fixed(double value, int digits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return formatDecimals(value, digits);
}

std::string ui_colour_text(uint32_t packed) {
    char buffer[16];
    unsigned r = packed & 0xff, g = (packed >> 8) & 0xff, b = (packed >> 16) & 0xff, a = packed >> 24;
    if (a == 255)
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", r, g, b);
    else
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", r, g, b, a);
    return buffer;
}

std::string ui_mask_text(std::string_view text) {
    std::string out;
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    while (i < n) {
        U8_FWD_1(s, i, n);
        out += "\u2022";
    }
    return out;
}

// ---- view tree ----

void ui_describe_tree(const ViewNode& node, int depth, std::string& out, bool withFrames,
                      const WindowView& window) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += kindText(node, window);
    if (window.controlFocus && *window.controlFocus == node.key) out += " focused";
    if (!withFrames && node.extras && node.extras->menuA)
        out +=
            " contextMenu [" + ui_menu_entries_inline(ui_menu_model_of_children(*node.extras->menuA)) + "]";
    if (withFrames) {
        const Rect& f = node.layout.frame;
        out += " [" + ui_fixed(f.x, 0) + "," + ui_fixed(f.y, 0) + " " + ui_fixed(f.width, 0) + "x" +
               ui_fixed(f.height, 0) + "]";
    }
    if (node.hidden) out += " hidden";
    if (node.disabled) out += " disabled";
    out += "\n";
    auto [first, end] = ui_shown_children(node);
    for (size_t i = first; i < end; ++i)
        ui_describe_tree(node.children[i], depth + 1, out, withFrames, window);
}

// ---- accessibility ----

std::string_view ui_access_role_name(AccessRole role) {
    static constexpr std::string_view names[] = {
        "Window",   "Text",   "Button", "TextField", "Secret",  "Editor",    "Switch",    "Options",
        "Option",   "Tabs",   "Tab",    "Slider",    "Stepper", "ColorWell", "Image",     "Scroll",
        "Document", "Canvas", "Table",  "Row",       "Tree",    "TreeItem",  "StatusBar",
    };
    size_t i = static_cast<size_t>(role);
    return i < std::size(names) ? names[i] : "Window";
}

void ui_set_access_records_builder(AccessRecordsBuilder builder) {
    gAccessBuilder = builder;
}

std::vector<AccessRecord> ui_access_records(const WindowView& window, std::string_view rootName) {
    std::vector<AccessRecord> records;
    if (!window.hasTree) return records;
    AccessRecord root;
    root.identity = kAccessRootId;
    root.role = AccessRole::Window;
    root.name = rt::Str(rootName);
    root.bounds = Rect{0, 0, window.window.clientWidth, window.window.clientHeight};
    records.push_back(std::move(root));
    if (gAccessBuilder) gAccessBuilder(window, records);
    return records;
}

void ui_describe_accessibility(const std::vector<AccessRecord>& records, uint64_t identity, int depth,
                               std::string& out) {
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const AccessRecord& r) { return r.identity == identity; });
    // A record list that loops back on itself ends the description instead of the stack.
    if (it == records.end() || depth > 512) return;
    const AccessRecord& r = *it;
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += ui_access_role_name(r.role);
    if (!r.name.empty()) out += " " + ui_quoted(r.name.view());
    if (!r.value.empty()) out += " = " + ui_quoted(prefixChars(r.value.view(), 60));
    if (r.state != 2) {
        if (r.role == AccessRole::Button)
            out += r.state == 1 ? " (open)" : " (closed)";
        else if (r.role == AccessRole::Switch)
            out += r.state == 1 ? " (on)" : " (off)";
        else if (r.state == 1)
            out += " (chosen)";
    }
    if (r.numeric)
        out += " = " + ui_plain_number(r.number) + " (" + ui_plain_number(r.minimum) + " to " +
               ui_plain_number(r.maximum) + ")";
    if (r.disabled) out += " (disabled)";
    out += "\n";
    std::vector<uint64_t> children = r.children;
    for (uint64_t child : children)
        ui_describe_accessibility(records, child, depth + 1, out);
}

} // namespace ui
