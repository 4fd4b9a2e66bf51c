// What the host draws over a window's views: the open list of a pop-up picker, the popup of a
// collapsed ribbon group, the colour panel of a colour picker, the preview of a drag, the
// code-completion list, the drawn menu bar and the open menu popups, the toast and the tooltip, each
// from the state the rebuild pass and the input handling left.
#include "ui/host/app.hpp"
#include "ui/view/controls.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/paint/paint.hpp"
#include "ui/view/tree.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr uint32_t hex(uint32_t rgb, uint32_t alpha = 255) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16) | (alpha << 24);
}

struct OverlayColours {
    uint32_t panel, border, soft, accent, bar, barHover, separator, check, chevron;
};

OverlayColours coloursNow() {
    if (svc::ui_is_dark())
        return {hex(0x2c2c2e), hex(0x4c4c50), hex(0x335c8f), hex(0x0a84ff), hex(0x252527),
                hex(0x3a3a3c), hex(0x3e3e42), hex(0xf5f5f7), hex(0x98989d)};
    return {hex(0xffffff), hex(0xc7c7cc), hex(0xb3d7ff), hex(0x007aff), hex(0xf3f3f6),
            hex(0xe5e5ea), hex(0xd8d8de), hex(0x1d1d1f), hex(0x6e6e73)};
}

constexpr uint32_t kWhite = hex(0xffffff);

Rect clampSize(Rect r) {
    r.width = std::max(r.width, 0.0);
    r.height = std::max(r.height, 0.0);
    return r;
}

bool pointerOn(const PaintContext& context, const Rect& r) {
    const PaintWindowState* w = context.window;
    if (!w || !w->pointerInside) return false;
    return w->pointerX >= r.x && w->pointerX < r.x + r.width && w->pointerY >= r.y &&
           w->pointerY < r.y + r.height;
}

void shadow(PaintContext& context, const Rect& r, double radius, uint32_t alpha) {
    ui_paint_fill_round_rect(context, clampSize(r), radius, hex(0, alpha));
}

void panel(PaintContext& context, const Rect& r, double radius, const OverlayColours& c) {
    ui_paint_fill_round_rect(context, r, radius, c.panel);
    ui_paint_stroke_round_rect(context, r, radius, 1, c.border);
}

// The options of a pop-up picker whose list is open, in a panel around their laid-out rows.
void paintPickerList(PaintContext& context, const ViewNode& picker, const OverlayColours& c) {
    const auto* p = picker.as<PickerPayload>();
    const std::vector<HitRect>& options = picker.layout.hitRects;
    if (!p || options.empty()) return;
    const HitRect& first = options.front();
    const HitRect& last = options.back();
    Rect list{first.x - 4, first.y - 4, first.width + 8, last.y + last.height - first.y + 8};
    shadow(context, {list.x - 1.5, list.y + 1.5, list.width + 3, list.height + 3}, 9.5, 26);
    panel(context, list, 8, c);
    const void* current = p->selection.address();
    size_t n = std::min(options.size(), picker.children.size());
    for (size_t i = 0; i < n; ++i) {
        Rect o{options[i].x, options[i].y, options[i].width, options[i].height};
        if (pointerOn(context, o)) ui_paint_fill_round_rect(context, o, 5, c.soft);
        const ViewNode& option = picker.children[i];
        if (current && option.extras && option.extras->tag && option.extras->tag.matches(current))
            ui_paint_icon(context, "check", {o.x + 5.5, o.y + (o.height - 11) / 2, 11, 11}, c.accent);
        ui_paint_view(context, option);
    }
}

// The popup of a collapsed ribbon group: its commands in a panel, the group's title at the bottom.
void paintRibbonPopup(PaintContext& context, const ViewNode& group, const OverlayColours& c) {
    const Rect& f = group.layout.popup;
    shadow(context, {f.x - 1.5, f.y + 1.5, f.width + 3, f.height + 3}, 7.5, 26);
    panel(context, clampSize(f), 6, c);
    for (const ViewNode& child : group.children)
        ui_paint_view(context, child);
    if (const svc::TextLayout& title = group.layout.text)
        ui_paint_text(context, title, f.x + (f.width - title.width()) / 2,
                      f.y + 75 + (18 - title.height()) / 2, std::nullopt);
}

// The dragged view, translucent in a panel under the pointer where it was grabbed.
void paintDragPreview(PaintContext& context, const ViewNode& source, const DndState& dnd,
                      const OverlayColours& c) {
    rt::List<CanvasCommand> picture;
    PaintContext own;
    own.commands = &picture;
    own.window = context.window;
    own.scale = context.scale;
    ui_paint_view(own, source);
    const Rect& frame = source.layout.frame;
    Rect preview{dnd.x - dnd.grabX, dnd.y - dnd.grabY, frame.width, frame.height};
    Rect clip = clampSize({preview.x - 8, preview.y - 8, preview.width + 16, preview.height + 16});
    ui_paint_push_round_rect_layer(*context.commands, 0.8f, ui_paint_device_transform(context), clip, 0);
    shadow(context, {preview.x - 2, preview.y + 1, preview.width + 4, preview.height + 4}, 7, 30);
    panel(context, clampSize(preview), 6, c);
    double s = context.scale;
    Affine2D shift = Affine2D::translation((preview.x - frame.x) * s, (preview.y - frame.y) * s);
    context.commands->push(ui_picture_command(picture, shift));
    ui_paint_pop_layer(*context.commands);
}

// The toast: a dark pill with its text.
void paintToast(PaintContext& context, const ShownTooltip& toast) {
    Rect r{toast.x, toast.y, toast.width, toast.height};
    shadow(context, {r.x - 1, r.y + 1, r.width + 2, r.height + 2}, 1 + r.height / 2, 30);
    ui_paint_fill_round_rect(context, clampSize(r), r.height / 2, hex(0x2c2c2e, 240));
    ui_paint_text(context, toast.layout, r.x + 16, r.y + 8, std::nullopt);
}

// The tooltip: its help text in a small panel.
void paintTooltip(PaintContext& context, const ShownTooltip& tip, const OverlayColours& c) {
    Rect r{tip.x, tip.y, tip.width, tip.height};
    shadow(context, {r.x - 1, r.y + 1, r.width + 2, r.height + 2}, 6, 26);
    panel(context, clampSize(r), 5, c);
    ui_paint_text(context, tip.layout, r.x + 8, r.y + 5, std::nullopt);
}

// The colour panel of the colour picker whose popup is open: its first child.
void paintColourPanel(PaintContext& context, const ViewNode& picker) {
    if (picker.children.empty()) return;
    const ViewNode& content = picker.children.front();
    const Rect& f = content.layout.frame;
    shadow(context, {f.x - 1.5, f.y + 0.5, f.width + 3, f.height + 3}, 9.5, 24);
    ui_paint_view(context, content);
}

void paintCompletionList(PaintContext& context, const CompletionLayout& list, const OverlayColours& c) {
    const Rect& r = list.rect;
    ui_paint_fill_round_rect(context, clampSize({r.x - 2, r.y + 1, r.width + 4, r.height + 4}), 8,
                             hex(0, 22));
    ui_paint_fill_round_rect(context, r, 6, c.panel);
    double radius = std::min(6.0, std::min(r.width, r.height) / 2);
    ui_paint_push_round_rect_layer(*context.commands, 1, ui_paint_device_transform(context), r, radius);
    double h = list.rowHeight;
    for (size_t k = 0; k < list.rows.size(); ++k) {
        const CompletionRow& row = list.rows[k];
        double y = r.y + 4 + static_cast<double>(k) * h;
        if (list.selectedRow && *list.selectedRow == k)
            ui_paint_fill_round_rect(context, clampSize({r.x + 4, y, r.width - 8, h}), 4, c.soft);
        Rect badge{r.x + 8, y + (h - 16) / 2, 16, 16};
        ui_paint_fill_round_rect(context, badge, 4, row.colour);
        ui_paint_text(context, row.badge, badge.x + (16 - row.badge.width()) / 2,
                      badge.y + (16 - row.badge.height()) / 2, std::nullopt);
        ui_paint_text(context, row.label, r.x + 32, y + (h - row.label.height()) / 2, std::nullopt);
        double dx = std::max(r.x + 44 + row.label.width(), r.x + r.width - 10 - row.detail.width());
        ui_paint_text(context, row.detail, dx, y + (h - row.detail.height()) / 2, std::nullopt);
    }
    ui_paint_pop_layer(*context.commands);
    ui_paint_stroke_round_rect(context, r, 6, 1, c.border);
}

void paintMenuBar(PaintContext& context, const MenuBarLayout& bar, const OverlayColours& c) {
    ui_paint_fill_round_rect(context, {0, 0, bar.width, kMenuBarHeight}, 0, c.bar);
    ui_paint_fill_round_rect(context, {0, kMenuBarHeight - 1, bar.width, 1}, 0, c.separator);
    for (size_t k = 0; k < bar.titles.size(); ++k) {
        const MenuBarTitle& t = bar.titles[k];
        const Rect& r = t.rect;
        Rect innerRect = clampSize({r.x + 2, r.y + 2, r.width - 4, r.height - 4});
        if (bar.openTitle && *bar.openTitle == k)
            ui_paint_fill_round_rect(context, innerRect, 4, c.soft);
        else if (pointerOn(context, r))
            ui_paint_fill_round_rect(context, innerRect, 4, c.barHover);
        ui_paint_text(context, t.text, r.x + 10, r.y + (r.height - t.text.height()) / 2, std::nullopt);
    }
}

void paintMenuPopup(PaintContext& context, const MenuPopupLayout& popup, const OverlayColours& c) {
    const Rect& p = popup.rect;
    ui_paint_fill_round_rect(context, clampSize({p.x - 1, p.y + 1, p.width + 2, p.height + 2}), 8,
                             hex(0, 20));
    ui_paint_fill_round_rect(context, p, 6, c.panel);
    for (size_t k = 0; k < popup.rows.size(); ++k) {
        const MenuRowLayout& row = popup.rows[k];
        const Rect& r = row.rect;
        if (row.divider) {
            ui_paint_fill_round_rect(context,
                                     clampSize({r.x + 6, r.y + std::floor(r.height / 2), r.width - 12, 1}), 0,
                                     c.separator);
            continue;
        }
        bool lit = popup.highlighted && popup.row == k && row.enabled;
        if (lit)
            ui_paint_fill_round_rect(context, r, std::min(4.0, std::min(r.width, r.height) / 2), c.accent);
        std::optional<uint32_t> text = lit ? std::optional<uint32_t>(kWhite) : std::nullopt;
        if (row.checked)
            ui_paint_icon(context, "check", {r.x + 4, r.y + (r.height - 12) / 2, 12, 12},
                          lit ? kWhite : c.check);
        ui_paint_text(context, row.label, r.x + 18, r.y + (r.height - row.label.height()) / 2, text);
        if (row.shortcut)
            ui_paint_text(context, row.shortcut, r.x + r.width - 10 - row.shortcut.width(),
                          r.y + (r.height - row.shortcut.height()) / 2, text);
        if (row.submenu)
            ui_paint_icon(context, "chevronRight", {r.x + r.width - 18, r.y + (r.height - 10) / 2, 10, 10},
                          lit ? kWhite : c.chevron);
    }
    ui_paint_stroke_round_rect(context, p, 6, 1, c.border);
}

} // namespace

void ui_paint_host_overlays(PaintContext& context, AppHost& host) {
    if (!context.commands) return;
    OverlayColours c = coloursNow();
    if (host.view.hasTree) {
        const HostWindow& window = host.view.window;
        const ViewNode& root = window.tree.root;
        if (window.maps.openPicker != 0)
            if (const ViewNode* picker = ui_find_node(root, window.maps.openPicker);
                picker && picker->kind == ViewKind::Picker)
                paintPickerList(context, *picker, c);
        const DropDownState& dropDown = ui_drop_down_state();
        if (dropDown.open)
            if (const ViewNode* group = ui_find_node(root, dropDown.owner);
                group && group->kind == ViewKind::RibbonGroup && group->layout.collapsed)
                paintRibbonPopup(context, *group, c);
        const ColourPickerState& colour = colourPickerState();
        if (colour.open)
            if (const ViewNode* picker = ui_find_node(root, colour.picker);
                picker && picker->kind == ViewKind::ColorPicker)
                paintColourPanel(context, *picker);
        const DndState& dnd = host.view.pointer.dnd;
        if (dnd.phase != 2)
            if (const ViewNode* source = ui_find_node(root, dnd.source))
                paintDragPreview(context, *source, dnd, c);
    }
    if (host.view.completion.layout.open) paintCompletionList(context, host.view.completion.layout, c);
    const MenuLayout& menus = host.view.menus.layout;
    if (menus.bar.present) paintMenuBar(context, menus.bar, c);
    for (const MenuPopupLayout& popup : menus.popups)
        paintMenuPopup(context, popup, c);
    if (host.view.toast) paintToast(context, *host.view.toast);
    if (host.view.tooltip.shown) paintTooltip(context, *host.view.tooltip.shown, c);
}

} // namespace ui
