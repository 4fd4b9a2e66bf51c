// The ribbon: its tab strip and selected page, its groups (whole or collapsed into one button) and
// its commands.
#include "ui/paint/paint.hpp"
#include "ui/input/input_pointer.hpp"

#include "ui/view/mod.hpp"

#include <algorithm>

namespace ui {

namespace {

bool pointerIn(const PaintContext& context, const Rect& r) {
    const PaintWindowState* w = context.window;
    return w && w->pointerInside && w->pointerX >= r.x && w->pointerX < r.x + r.width && w->pointerY >= r.y &&
           w->pointerY < r.y + r.height;
}

void paintRibbon(PaintContext& context, const ViewNode& node) {
    Rect c = ui_paint_content(node);
    ui_paint_fill_round_rect(context, {c.x, c.y, c.width, 30}, 0, ui_paint_colour(14));
    ui_paint_fill_round_rect(context, {c.x, c.y + 30, c.width, 96}, 0, ui_paint_colour(17));
    ui_paint_fill_round_rect(context, {c.x, c.y + 125, c.width, 1}, 0, ui_paint_colour(16));
    ui_paint_fill_round_rect(context, {c.x, c.y + 30, c.width, 1}, 0, ui_paint_colour(16));
    size_t s = node.children.empty() ? 0 : ui_ribbon_selected_tab(node);
    for (size_t i = 0; i < node.layout.tabs.size(); ++i) {
        const TabEntry& tab = node.layout.tabs[i];
        const Rect& h = tab.button;
        double w = tab.title.width(), th = tab.title.height();
        std::optional<uint32_t> colour;
        if (i == s) {
            ui_paint_fill_round_rect(context, {h.x, h.y, h.width, h.height + 1}, 0, ui_paint_colour(17));
            ui_paint_fill_round_rect(context, {h.x + (h.width - w) / 2, h.y + h.height - 3, w, 2}, 1,
                                     ui_paint_colour(18));
            colour = ui_paint_colour(18);
        } else if (pointerIn(context, h)) {
            ui_paint_fill_round_rect(
                context, {h.x + 1, h.y + 1, std::max(0.0, h.width - 2), std::max(0.0, h.height - 2)}, 4,
                ui_paint_colour(20));
        }
        if (tab.title)
            ui_paint_text(context, tab.title, h.x + (h.width - w) / 2, h.y + (h.height - th) / 2 - 1, colour);
    }
    if (s < node.children.size()) {
        context.offsetX = 0;
        context.offsetY = 0;
        ui_paint_view(context, node.children[s]);
    }
}

std::string_view groupIcon(const ViewNode& group) {
    const auto* p = group.as<RibbonGroupPayload>();
    if (p && p->hasIcon && !p->icon.empty()) return p->icon.view();
    for (const ViewNode& c : group.children)
        if (const auto* b = c.as<RibbonButtonPayload>(); b && b->hasIcon && !b->icon.empty())
            return b->icon.view();
    return "chevronDown";
}

void paintGroup(PaintContext& context, const ViewNode& node, const PaintFlags& flags) {
    const Rect& f = node.layout.frame;
    ui_paint_fill_round_rect(context, {f.x + f.width, f.y + 6, 1, 84}, 0, ui_paint_colour(16));
    if (!node.layout.collapsed) {
        if (const svc::TextLayout& t = node.layout.text)
            ui_paint_text(context, t, f.x + (f.width - t.width()) / 2, f.y + 75 + (18 - t.height()) / 2,
                          std::nullopt);
        return;
    }
    Rect b{f.x + 4, f.y + 4, std::max(0.0, f.width - 8), std::max(0.0, f.height - 8)};
    // The group whose drop-down is open looks pressed for as long as the drop-down shows.
    const DropDownState& drop = ui_drop_down_state();
    if (flags.pressed || (drop.open && drop.owner == node.key))
        ui_paint_fill_round_rect(context, b, 4, ui_paint_colour(21));
    else if (flags.hovered)
        ui_paint_fill_round_rect(context, b, 4, ui_paint_colour(20));
    ui_paint_icon(context, groupIcon(node), {b.x + (b.width - 32) / 2, b.y + 8, 32, 32}, ui_paint_colour(0));
    if (const svc::TextLayout& label = node.layout.text2) {
        double w = label.width(), h = label.height();
        double x = b.x + (b.width - w - 12) / 2;
        ui_paint_text(context, label, x, b.y + 46, std::nullopt);
        ui_paint_icon(context, "chevronDown", {x + w + 2, b.y + 46 + (h - 10) / 2, 10, 10},
                      ui_paint_colour(0));
    }
}

void paintCommand(PaintContext& context, const ViewNode& node, const PaintFlags& flags) {
    const auto* p = node.as<RibbonButtonPayload>();
    if (!p) return;
    const Rect& f = node.layout.frame;
    // A toggle that is on keeps its toggled fill under the pressed or hovered one.
    if (p->form == RibbonForm::Toggle) {
        const auto* on = static_cast<const bool*>(p->binding.address());
        if (on && *on) ui_paint_fill_round_rect(context, f, 4, ui_paint_colour(27));
    }
    if (flags.pressed)
        ui_paint_fill_round_rect(context, f, 4, ui_paint_colour(21));
    else if (flags.hovered)
        ui_paint_fill_round_rect(context, f, 4, ui_paint_colour(20));
    bool menu = p->form == RibbonForm::Menu;
    std::string_view icon = p->hasIcon ? p->icon.view() : std::string_view();
    const svc::TextLayout& label = node.layout.text;
    double w = label.width(), h = label.height();
    if (p->large && !node.layout.compact) {
        if (!icon.empty())
            ui_paint_icon(context, icon, {f.x + (f.width - 32) / 2, f.y + 6, 32, 32}, ui_paint_colour(0));
        if (!label) return;
        double x = f.x + (f.width - w - (menu ? 12 : 0)) / 2;
        ui_paint_text(context, label, x, f.y + 42, std::nullopt);
        if (menu)
            ui_paint_icon(context, "chevronDown", {x + w + 2, f.y + 42 + (h - 10) / 2, 10, 10},
                          ui_paint_colour(0));
        return;
    }
    if (!icon.empty())
        ui_paint_icon(context, icon, {f.x + 4, f.y + (f.height - 16) / 2, 16, 16}, ui_paint_colour(0));
    if (!label) return;
    double x = f.x + 25;
    ui_paint_text(context, label, x, f.y + (f.height - h) / 2, std::nullopt);
    if (menu)
        ui_paint_icon(context, "chevronDown", {x + w + 3, f.y + (f.height - 10) / 2, 10, 10},
                      ui_paint_colour(0));
}

} // namespace

void ui_paint_ribbon(PaintContext& context, const ViewNode& node, const PaintFlags& flags) {
    switch (node.kind) {
    case ViewKind::Ribbon:
        paintRibbon(context, node);
        break;
    case ViewKind::RibbonGroup:
        paintGroup(context, node, flags);
        break;
    case ViewKind::RibbonButton:
        paintCommand(context, node, flags);
        break;
    default:
        break;
    }
}

} // namespace ui
