// The look of the interactive controls: buttons, fields, toggles, pickers, sliders, steppers,
// colour wells, swatches, disclosure groups, tab views and tables with their rows.
#include "ui/paint/paint.hpp"

#include "ui/view/controls.hpp"
#include "ui/view/table.hpp"
#include "ui/paint/uicolor.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr uint32_t kWhite = ui_packed_rgba(255, 255, 255, 255);
constexpr uint32_t kKnobShadow = ui_packed_rgba(0, 0, 0, 40);
constexpr uint32_t kSwatchOutline = ui_packed_rgba(0, 0, 0, 36);

Rect sized(double x, double y, double w, double h) {
    return {x, y, std::max(0.0, w), std::max(0.0, h)};
}

bool pointerIn(const PaintContext& context, const Rect& r) {
    const PaintWindowState* w = context.window;
    return w && w->pointerInside && w->pointerX >= r.x && w->pointerX < r.x + r.width && w->pointerY >= r.y &&
           w->pointerY < r.y + r.height;
}

// The index of the first child whose tag equals the value at the selection's address.
std::optional<size_t> selectedChild(const ViewNode& node, const Closure& selection) {
    void* value = selection.address();
    if (!value) return std::nullopt;
    for (size_t i = 0; i < node.children.size(); ++i) {
        const ViewNode& c = node.children[i];
        if (c.extras && c.extras->tag && c.extras->tag.matches(value)) return i;
    }
    return std::nullopt;
}

void centredText(PaintContext& context, const svc::TextLayout& text, const Rect& c,
                 std::optional<uint32_t> colour) {
    if (!text) return;
    ui_paint_text(context, text, c.x + (c.width - text.width()) / 2, c.y + (c.height - text.height()) / 2,
                  colour);
}

void paintButton(PaintContext& context, const ViewNode& node, const PaintFlags& flags, const Rect& c) {
    if (!node.fill)
        ui_paint_fill_round_rect(context, c, 7,
                                 ui_paint_colour(flags.pressed   ? 21
                                                 : flags.hovered ? 20
                                                                 : 19));
    std::optional<uint32_t> colour;
    if (!node.foregroundColor) colour = ui_paint_colour(18);
    centredText(context, node.layout.text, c, colour);
}

void paintField(PaintContext& context, const ViewNode& node, const Rect& c) {
    const auto* p = node.as<FieldPayload>();
    bool search = p && p->search;
    bool editing = ui_paint_is_editing(context, node);
    ui_paint_fill_round_rect(context, c, 6, ui_paint_colour(22));
    ui_paint_stroke_round_rect(context, c, 6, editing ? 2 : 1, ui_paint_colour(editing ? 18 : 23));
    if (search) {
        ui_paint_icon(context, "search", {c.x + 8, c.y + (c.height - 14) / 2, 14, 14}, ui_paint_colour(1));
        if (!node.layout.empty) {
            Rect b{c.x + c.width - 21, c.y + (c.height - 14) / 2, 14, 14};
            ui_paint_fill_round_rect(context, b, 7, ui_paint_colour(1));
            ui_paint_icon(context, "close", {b.x + 3, b.y + 3, 8, 8}, ui_paint_colour(22));
        }
    }
    const svc::TextLayout& text = node.layout.text;
    const svc::TextLayout& placeholder = node.layout.text2;
    if (!text || !placeholder) return;
    bool multiLine = p && p->lines > 1;
    double h = std::max(text.height(), placeholder.height());
    double x = multiLine ? c.x + 8 : c.x + (search ? 26 : 8);
    double y = multiLine ? c.y + 6 : c.y + (c.height - h) / 2;
    Rect clip = search ? sized(c.x + 26, c.y + 2, c.width - 52, c.height - 4)
                       : sized(c.x + 2, c.y + 2, c.width - 4, c.height - 4);
    ui_paint_push_round_rect_layer(*context.commands, 1, ui_paint_device_transform(context), clip, 4);
    double scrollY = 0, scrollX = 0;
    const PaintWindowState* w = context.window;
    if (multiLine && w && w->maps)
        scrollY = ui_scroll_offset_lookup(w->maps->verticalScroll, node.key).value_or(0);
    // A single-line field scrolls sideways only while it is edited.
    if (!multiLine && editing && w && w->maps)
        scrollX = ui_scroll_offset_lookup(w->maps->horizontalScroll, node.key).value_or(0);
    if (editing) {
        CaretGeometry g = ui_text_caret_geometry(text, w->anchor, w->caret);
        for (const Rect& r : g.selection)
            ui_paint_fill_round_rect(context, {x - scrollX + r.x, y - scrollY + r.y, r.width, r.height}, 2,
                                     ui_paint_colour(27));
        if (w->anchor == w->caret) {
            Rect caret = g.caret && !node.layout.empty
                             ? Rect{x - scrollX + g.caret->x, y - scrollY + g.caret->y, 1.5, g.caret->height}
                             : Rect{x, y - scrollY, 1.5, h};
            ui_paint_fill_round_rect(context, caret, 0, ui_paint_colour(18));
        }
    }
    if (!node.layout.empty) {
        ui_paint_text(context, text, x - scrollX, y - scrollY, std::nullopt);
        ui_paint_ime_underline(context, node.style.colour, node, text, x - scrollX, y - scrollY);
    } else
        ui_paint_text(context, placeholder, x, y - scrollY, ui_paint_colour(24));
    ui_paint_pop_layer(*context.commands);
    ui_paint_scroll_thumbs(context, node);
}

uint32_t blendChannel(uint32_t off, uint32_t on, int shift, double t) {
    double a = (off >> shift) & 0xFF, b = (on >> shift) & 0xFF;
    double v = std::clamp(std::round(a + (b - a) * t), 0.0, 255.0);
    return static_cast<uint32_t>(v) << shift;
}

void paintToggle(PaintContext& context, const ViewNode& node, const Rect& c) {
    const auto* p = node.as<TogglePayload>();
    double t = 0;
    std::optional<double> animated;
    if (context.window && context.window->toggleAnimations)
        animated = ui_scroll_offset_lookup(*context.window->toggleAnimations, node.key);
    if (animated) {
        t = std::clamp(*animated, 0.0, 1.0);
    } else if (p) {
        const auto* on = static_cast<const uint8_t*>(p->binding.address());
        t = on && *on ? 1 : 0;
    }
    Rect track{c.x + c.width - 38, c.y + (c.height - 22) / 2, 38, 22};
    uint32_t off = ui_paint_colour(21), on = ui_paint_colour(25);
    uint32_t colour = blendChannel(off, on, 0, t) | blendChannel(off, on, 8, t) |
                      blendChannel(off, on, 16, t) | 0xFF000000u;
    ui_paint_fill_round_rect(context, track, 11, colour);
    ui_paint_fill_circle(context, track.x + 11 + 16 * t, track.y + 11, 9, kWhite);
    if (node.layout.text)
        ui_paint_text(context, node.layout.text, c.x, c.y + (c.height - node.layout.text.height()) / 2,
                      std::nullopt);
}

void paintPicker(PaintContext& context, const ViewNode& node, const PaintFlags& flags, const Rect& c) {
    const auto* p = node.as<PickerPayload>();
    if (!p) return;
    std::optional<size_t> selected = selectedChild(node, p->selection);
    const std::vector<HitRect>& options = node.layout.hitRects;
    size_t n = std::min(node.children.size(), options.size());
    bool disabled = node.disabled || node.style.disabled;
    if (p->style == 1) {
        for (size_t i = 0; i < n; ++i) {
            const ViewNode& child = node.children[i];
            if (child.hidden) continue;
            Rect o{options[i].x, options[i].y, options[i].width, options[i].height};
            Rect d{o.x, o.y + (o.height - 16) / 2, 16, 16};
            if (selected == i) {
                ui_paint_fill_round_rect(context, d, 8, ui_paint_colour(18));
                ui_paint_fill_round_rect(context, {d.x + 5, d.y + 5, 6, 6}, 3, kWhite);
            } else {
                bool over = pointerIn(context, o) && !disabled;
                ui_paint_fill_round_rect(context, d, 8, ui_paint_colour(over ? 20 : 22));
                ui_paint_stroke_round_rect(context, d, 8, 1, ui_paint_colour(23));
            }
            ui_paint_view(context, child);
        }
        return;
    }
    if (p->style == 2) {
        ui_paint_fill_round_rect(context, c, 6,
                                 ui_paint_colour(flags.pressed   ? 21
                                                 : flags.hovered ? 20
                                                                 : 22));
        ui_paint_stroke_round_rect(context, c, 6, 1, ui_paint_colour(23));
        ui_paint_icon(context, "chevronDown", {c.x + c.width - 18, c.y + (c.height - 10) / 2, 10, 10},
                      ui_paint_colour(1));
        if (!selected) return;
        const ViewNode& child = node.children[*selected];
        const Rect& f = child.layout.frame;
        Affine2D saved = context.transform;
        Affine2D move = Affine2D::translation(c.x + 10 - f.x, c.y + (c.height - f.height) / 2 - f.y);
        context.transform = ui_affine_concat(context.transform, move);
        ui_paint_view(context, child);
        context.transform = saved;
        return;
    }
    ui_paint_fill_round_rect(context, c, 8, ui_paint_colour(19));
    for (size_t i = 0; i < n; ++i) {
        Rect o{options[i].x, options[i].y, options[i].width, options[i].height};
        if (selected == i) {
            ui_paint_fill_round_rect(context, o, 6, ui_paint_colour(26));
            ui_paint_stroke_round_rect(context, o, 6, 0.5, ui_paint_colour(23));
        }
        ui_paint_view(context, node.children[i]);
    }
}

void paintSlider(PaintContext& context, const ViewNode& node, const PaintFlags& flags, const Rect& c) {
    const auto* p = node.as<SliderPayload>();
    if (!p) return;
    const auto* value = static_cast<const double*>(p->binding.address());
    double v = value ? *value : p->minimum;
    double t = 0;
    if (p->minimum < p->maximum) t = std::clamp((v - p->minimum) / (p->maximum - p->minimum), 0.0, 1.0);
    if (std::isnan(t)) t = 0;
    double x0 = c.x + 9, cy = c.y + c.height / 2, w = std::max(0.0, c.x + c.width - 9 - x0);
    ui_paint_fill_round_rect(context, {x0, cy - 2, w, 4}, 2, ui_paint_colour(21));
    ui_paint_fill_round_rect(context, {x0, cy - 2, t * w, 4}, 2, ui_paint_colour(18));
    double kx = x0 + t * w;
    ui_paint_fill_circle(context, kx, cy + 1, 9.5, kKnobShadow);
    ui_paint_fill_circle(context, kx, cy, 9, flags.pressed ? ui_paint_colour(19) : kWhite);
    ui_paint_stroke_round_rect(context, {kx - 9, cy - 9, 18, 18}, 9, 1, ui_paint_colour(23));
}

void paintStepper(PaintContext& context, const ViewNode& node, const PaintFlags& flags, const Rect& c) {
    const auto* p = node.as<StepperPayload>();
    if (!p) return;
    double v = 0;
    if (void* a = p->binding.address())
        v = p->integer ? static_cast<double>(*static_cast<const int64_t*>(a))
                       : *static_cast<const double*>(a);
    bool canDown = v > p->lower, canUp = v < p->upper;
    ui_paint_fill_round_rect(context, c, 7, ui_paint_colour(19));
    Rect left{c.x, c.y, 26, c.height}, right{c.x + c.width - 26, c.y, 26, c.height};
    if (flags.hovered && pointerIn(context, left) && canDown)
        ui_paint_fill_round_rect(context, left, 7, ui_paint_colour(flags.pressed ? 21 : 20));
    if (flags.hovered && pointerIn(context, right) && canUp)
        ui_paint_fill_round_rect(context, right, 7, ui_paint_colour(flags.pressed ? 21 : 20));
    ui_paint_fill_round_rect(context, sized(c.x + 26, c.y + 5, 1, c.height - 10), 0, ui_paint_colour(16));
    ui_paint_fill_round_rect(context, sized(c.x + c.width - 27, c.y + 5, 1, c.height - 10), 0,
                             ui_paint_colour(16));
    ui_paint_icon(context, "minus", {c.x + 7, c.y + c.height / 2 - 6, 12, 12},
                  ui_paint_colour(canDown ? 18 : 2));
    ui_paint_icon(context, "plus", {c.x + c.width - 19, c.y + c.height / 2 - 6, 12, 12},
                  ui_paint_colour(canUp ? 18 : 2));
    centredText(context, node.layout.text, c, std::nullopt);
}

void paintColorPicker(PaintContext& context, const ViewNode& node, const PaintFlags& flags, const Rect& c) {
    const auto* p = node.as<ColorPickerPayload>();
    uint32_t colour = 0;
    if (p)
        if (const auto* bound = static_cast<const UiColor*>(p->binding.address())) {
            int32_t selector = bound->selector();
            if (selector == kSelectorRgb || selector == kSelectorRgba)
                colour = bound->record() ? bound->resolve() : 0;
            else
                colour = themeColour(std::clamp(selector, 0, 17), svc::ui_is_dark());
        }
    ui_paint_fill_round_rect(context, c, 6, ui_paint_colour(flags.hovered ? 20 : 19));
    ui_paint_stroke_round_rect(context, c, 6, 1, ui_paint_colour(23));
    Rect well = sized(c.x + 4, c.y + 4, c.width - 8, c.height - 8);
    ui_paint_fill_round_rect(context, well, 3, colour);
    ui_paint_stroke_round_rect(context, well, 3, 1, kKnobShadow);
}

void paintSwatch(PaintContext& context, const ViewNode& node, const PaintFlags& flags, const Rect& c) {
    const auto* p = node.as<SwatchPayload>();
    ui_paint_fill_round_rect(context, c, 4, p ? p->colour : 0);
    ui_paint_stroke_round_rect(context, c, 4, 1, kSwatchOutline);
    // The colour the open panel shows is ringed in the accent.
    std::optional<uint32_t> current = colourPickerState().shownColour;
    if (p && current && *current == p->colour)
        ui_paint_stroke_round_rect(context, {c.x - 2.5, c.y - 2.5, c.width + 5, c.height + 5}, 6, 2,
                                   ui_paint_colour(18));
    else if (flags.hovered)
        ui_paint_stroke_round_rect(context, {c.x - 1.5, c.y - 1.5, c.width + 3, c.height + 3}, 5, 1.5,
                                   ui_paint_colour(0));
}

void paintDisclosure(PaintContext& context, const ViewNode& node) {
    if (node.layout.hitRects.empty()) return;
    const HitRect& h = node.layout.hitRects.front();
    const auto* p = node.as<DisclosurePayload>();
    const auto* expanded = p ? static_cast<const uint8_t*>(p->expanded.address()) : nullptr;
    ui_paint_icon(context, expanded && *expanded ? "chevronDown" : "chevronRight",
                  {h.x, h.y + (h.height - 12) / 2, 12, 12}, ui_paint_colour(1));
    if (node.layout.text)
        ui_paint_text(context, node.layout.text, h.x + 18, h.y + (h.height - node.layout.text.height()) / 2,
                      std::nullopt);
}

void paintTabView(PaintContext& context, const ViewNode& node, const Rect& c) {
    const auto* p = node.as<TabViewPayload>();
    ui_paint_fill_round_rect(context, {c.x, c.y, c.width, 34}, 0, ui_paint_colour(14));
    ui_paint_fill_round_rect(context, {c.x, c.y + 33, c.width, 1}, 0, ui_paint_colour(16));
    size_t s = p ? selectedChild(node, p->selection).value_or(0) : 0;
    for (size_t i = 0; i < node.layout.tabs.size(); ++i) {
        const TabEntry& tab = node.layout.tabs[i];
        const Rect& t = tab.button;
        bool over = pointerIn(context, t);
        if (i == s) {
            ui_paint_fill_round_rect(context, t, 0, ui_paint_colour(17));
            ui_paint_fill_round_rect(context, {t.x, t.y, t.width, 2}, 0, ui_paint_colour(18));
        } else if (over) {
            ui_paint_fill_round_rect(context, t, 0, ui_paint_colour(13));
        }
        ui_paint_fill_round_rect(context, {t.x + t.width - 1, t.y, 1, t.height}, 0, ui_paint_colour(16));
        if (tab.title)
            ui_paint_text(context, tab.title, t.x + 14, t.y + (t.height - tab.title.height()) / 2,
                          i == s ? std::nullopt : std::optional<uint32_t>(ui_paint_colour(1)));
        if (tab.closable && (i == s || over)) {
            const Rect& k = tab.closeBox;
            if (pointerIn(context, k)) ui_paint_fill_round_rect(context, k, 4, ui_paint_colour(13));
            ui_paint_icon(context, "close", {k.x + k.width / 2 - 6, k.y + k.height / 2 - 6, 12, 12},
                          ui_paint_colour(1));
        }
    }
    if (s < node.children.size()) ui_paint_view(context, node.children[s]);
}

void paintTable(PaintContext& context, const ViewNode& node, const Rect& c) {
    ui_paint_fill_round_rect(context, c, 6, ui_paint_colour(22));
    ui_paint_stroke_round_rect(context, c, 6, 1, ui_paint_colour(23));
    if (node.layout.header.empty()) return;
    ui_paint_fill_round_rect(context, {c.x, c.y, c.width, 26}, 6, ui_paint_colour(19));
    ui_paint_fill_round_rect(context, {c.x, c.y + 6, c.width, 20}, 0, ui_paint_colour(19));
    ui_paint_fill_round_rect(context, {c.x, c.y + 25, c.width, 1}, 0, ui_paint_colour(23));
    const auto* p = node.as<TablePayload>();
    const TableModel* model = p ? p->model.get() : nullptr;
    std::optional<int64_t> sorted;
    bool ascending = true;
    if (model && model->sort) {
        if (const auto* col = static_cast<const int64_t*>(model->sort->sortColumn.address())) sorted = *col;
        if (const auto* asc = static_cast<const uint8_t*>(model->sort->sortAscending.address()))
            ascending = *asc != 0;
    }
    ui_paint_push_round_rect_layer(*context.commands, 1, ui_paint_device_transform(context),
                                   {c.x, c.y, c.width, 26}, 0);
    size_t n = std::min(model ? model->columns.size() : 0, node.layout.header.size());
    for (size_t i = 0; i < n; ++i) {
        const HeaderCell& cell = node.layout.header[i];
        const Rect& h = cell.rect;
        double lw = cell.title.width();
        bool isSorted = sorted && *sorted == static_cast<int64_t>(i);
        double m = isSorted ? 14 : 0;
        uint8_t align = model->columns[i].alignment;
        double x = align == 1   ? h.x + (h.width - lw - m) / 2
                   : align == 2 ? h.x + h.width - 6 - lw - m
                                : h.x + 6;
        if (cell.title)
            ui_paint_text(context, cell.title, x, h.y + (h.height - cell.title.height()) / 2,
                          ui_paint_colour(1));
        if (isSorted)
            ui_paint_icon(context, ascending ? "chevronUp" : "chevronDown",
                          {x + lw + 4, h.y + (h.height - 10) / 2, 10, 10}, node.style.colour);
        if (i >= 1)
            ui_paint_fill_round_rect(context, sized(h.x - 0.5, h.y + 6, 1, h.height - 12), 0,
                                     ui_paint_colour(23));
    }
    ui_paint_pop_layer(*context.commands);
}

void paintTableRow(PaintContext& context, const ViewNode& node, const Rect& c) {
    const auto* p = node.as<TableRowPayload>();
    if (!p) return;
    if (p->selected) {
        const PaintWindowState* w = context.window;
        bool focused = w && w->focused && *w->focused == p->tableId;
        ui_paint_fill_round_rect(context, c, 0, ui_paint_colour(focused ? 27 : 21));
    } else if (p->row % 2 != 0) {
        uint32_t stripe = (ui_paint_colour(19) & 0x00FFFFFFu) | (127u << 24);
        ui_paint_fill_round_rect(context, c, 0, stripe);
    }
    // A tree row with children shows its disclosure triangle where the pointer finds it.
    if (p->tree && p->hasChildren) {
        double x = c.x + 16 * static_cast<double>(p->depth) + 8;
        ui_paint_icon(context, p->expanded ? "chevronDown" : "chevronRight", {x, c.y + (c.height - 11) / 2, 11, 11},
                      ui_paint_colour(1));
    }
}

} // namespace

bool ui_paint_control(PaintContext& context, const ViewNode& node, const PaintFlags& flags) {
    Rect c = ui_paint_content(node);
    switch (node.kind) {
    case ViewKind::Button:
        paintButton(context, node, flags, c);
        return true;
    case ViewKind::TextField:
        paintField(context, node, c);
        return true;
    case ViewKind::Toggle:
        paintToggle(context, node, c);
        return true;
    case ViewKind::Picker:
        paintPicker(context, node, flags, c);
        return true;
    case ViewKind::Slider:
        paintSlider(context, node, flags, c);
        return true;
    case ViewKind::Stepper:
        paintStepper(context, node, flags, c);
        return true;
    case ViewKind::ColorPicker:
        paintColorPicker(context, node, flags, c);
        return true;
    case ViewKind::Swatch:
        paintSwatch(context, node, flags, c);
        return true;
    case ViewKind::DisclosureGroup:
        paintDisclosure(context, node);
        return true;
    case ViewKind::TabView:
        paintTabView(context, node, c);
        return true;
    case ViewKind::Table:
        paintTable(context, node, c);
        return true;
    case ViewKind::TableRow:
        paintTableRow(context, node, c);
        return true;
    case ViewKind::Markdown:
        // Not drawn yet: their content is left out rather than drawn wrongly.
        return false;
    default:
        return true;
    }
}

} // namespace ui
