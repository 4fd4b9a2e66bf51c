// What lies under a point of the active window: the host's open lists and pop-ups first, then the
// topmost layer (a popover or the root), the last-drawn child before its older siblings. The walk
// reads the laid-out tree directly and stops at the first answer, since it runs on every move.
#include "ui/input/input_pointer.hpp"

#include "ui/text/markdown.hpp"
#include "ui/paint/paint.hpp"
#include "ui/view/table.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <algorithm>

namespace ui {

namespace {


void resetDropDown() {
    delete ui_context().dropDown;
    ui_context().dropDown = nullptr;
}

bool inHitRect(const HitRect& r, double x, double y) {
    return ui_point_in(Rect{r.x, r.y, r.width, r.height}, x, y);
}

HitResult hit(HitKind kind, uint64_t key, int64_t index = 0, int8_t part = 0) {
    HitResult r;
    r.kind = kind;
    r.key = key;
    r.index = index;
    r.part = part;
    return r;
}

bool disabled(const ViewNode& n) {
    return n.disabled || n.style.disabled;
}

// Scroll views show their content through their frame only, so they clip like a clipped view.
bool clips(const ViewNode& n) {
    return n.clipsContent || n.kind == ViewKind::Scroll;
}

HitResult hitChildren(const ViewNode& node, size_t first, size_t end, double x, double y) {
    for (size_t i = end; i-- > first;) {
        HitResult r = ui_hit_node(node.children[i], x, y);
        if (r.hit()) return r;
    }
    return {};
}

HitResult tableHeader(const ViewNode& n, double x, double y) {
    const std::vector<HeaderCell>& cells = n.layout.header;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Rect& c = cells[i].rect;
        if (c.height <= 0 || !ui_point_in(c, x, y)) continue;
        int64_t column = static_cast<int64_t>(i);
        if (i + 1 < cells.size() && x >= c.x + c.width - 4) return hit(HitKind::ColumnEdge, n.key, column);
        if (i > 0 && x <= c.x + 4) return hit(HitKind::ColumnEdge, n.key, column - 1);
        return hit(HitKind::ColumnHeader, n.key, column);
    }
    return {};
}

// Regions of a view that come before its children; `final` is set when the answer stands even
// when it is nothing.
HitResult ownRegions(const ViewNode& n, double x, double y, bool inside, bool& final) {
    switch (n.kind) {
    case ViewKind::Split:
        if (!n.layout.hitRects.empty()) {
            const HitRect& d = n.layout.hitRects.front();
            if (ui_point_in(ui_rect_inset(Rect{d.x, d.y, d.width, d.height}, -3), x, y))
                return hit(HitKind::Divider, n.key);
        }
        return {};
    case ViewKind::TabView: {
        for (size_t i = 0; i < n.layout.tabs.size(); ++i) {
            const TabEntry& tab = n.layout.tabs[i];
            int64_t index = static_cast<int64_t>(i);
            if (tab.closable && ui_point_in(tab.closeBox, x, y)) return hit(HitKind::TabClose, n.key, index);
            if (ui_point_in(tab.button, x, y)) return hit(HitKind::Tab, n.key, index);
        }
        final = true;
        if (n.children.empty()) return {};
        return ui_hit_node(n.children[ui_tab_view_selected(n)], x, y);
    }
    case ViewKind::Ribbon: {
        for (size_t i = 0; i < n.layout.tabs.size(); ++i)
            if (ui_point_in(n.layout.tabs[i].button, x, y))
                return hit(HitKind::Tab, n.key, static_cast<int64_t>(i));
        final = true;
        size_t selected = ui_ribbon_selected_tab(n);
        if (selected >= n.children.size()) return {};
        return ui_hit_node(n.children[selected], x, y);
    }
    case ViewKind::RibbonGroup:
        // A collapsed group shows its commands only in its drop-down, which the hit test searches
        // before any layer while it is open.
        if (!n.layout.collapsed) return {};
        final = true;
        return inside ? hit(HitKind::RibbonGroup, n.key) : HitResult{};
    case ViewKind::RibbonButton: {
        if (!inside) return {};
        final = true;
        const auto* p = n.as<RibbonButtonPayload>();
        RibbonForm form = p ? p->form : RibbonForm::Menu;
        return hit(form == RibbonForm::Button   ? HitKind::Button
                   : form == RibbonForm::Toggle ? HitKind::Toggle
                                                : HitKind::RibbonMenu,
                   n.key);
    }
    case ViewKind::Picker: {
        // An option picker is all options: the space between them answers nothing.
        final = true;
        const auto* p = n.as<PickerPayload>();
        if (p && p->style == 2) return inside ? hit(HitKind::DropDownPicker, n.key) : HitResult{};
        for (const HitRect& r : n.layout.hitRects)
            if (inHitRect(r, x, y)) return hit(HitKind::Option, n.key, r.data);
        return {};
    }
    case ViewKind::ColorPicker:
        if (inside) {
            final = true;
            return hit(HitKind::ColorPicker, n.key);
        }
        return {};
    case ViewKind::DisclosureGroup:
        if (!n.layout.hitRects.empty() && inHitRect(n.layout.hitRects.front(), x, y)) {
            final = true;
            return hit(HitKind::Disclosure, n.key);
        }
        return {};
    case ViewKind::Table: {
        HitResult r = tableHeader(n, x, y);
        if (r.hit()) final = true;
        return r;
    }
    default:
        return {};
    }
}

std::optional<int64_t> linkAt(const ViewNode& n, double x, double y) {
    const MarkdownLayoutData* data = ui_markdown_layout_of(n.layout.markdown);
    if (!data) return std::nullopt;
    double lx = x - (n.layout.frame.x + n.padding.left), ly = y - (n.layout.frame.y + n.padding.top);
    for (size_t i = 0; i < data->links.size(); ++i)
        for (const Rect& r : data->links[i].rects)
            if (ui_point_in(r, lx, ly)) return static_cast<int64_t>(i);
    return std::nullopt;
}

HitResult generic(const ViewNode& n) {
    if (n.handler(kOnPointer)) return hit(HitKind::PointerView, n.key);
    if (n.handler(kOnDrag)) return hit(HitKind::DragHandler, n.key);
    if (n.handler(kOnTap)) return hit(HitKind::Tap, n.key);
    return {};
}

HitResult byKind(const ViewNode& n, double x, double y) {
    switch (n.kind) {
    case ViewKind::Button:
        return hit(HitKind::Button, n.key);
    case ViewKind::Toggle:
        return hit(HitKind::Toggle, n.key);
    case ViewKind::Slider:
        return hit(HitKind::Slider, n.key);
    case ViewKind::Swatch:
        return hit(HitKind::Swatch, n.key);
    case ViewKind::CodeEditor:
    case ViewKind::RichTextEditor:
    case ViewKind::TextField:
        return hit(HitKind::TextArea, n.key);
    case ViewKind::Text: {
        const auto* p = n.as<TextPayload>();
        if (p && p->selectable && !n.handler(kOnTap) && !n.handler(kOnPointer))
            return hit(HitKind::TextArea, n.key);
        return generic(n);
    }
    case ViewKind::Stepper: {
        double left = n.layout.frame.x + n.padding.left;
        double width = std::max(n.layout.frame.width - n.padding.left - n.padding.right, 0.0);
        int8_t part = x < left + 26 ? -1 : x >= left + width - 26 ? 1 : 0;
        return hit(HitKind::Stepper, n.key, 0, part);
    }
    case ViewKind::TableRow: {
        const auto* p = n.as<TableRowPayload>();
        if (!p) return generic(n);
        if (p->tree) {
            double c = n.layout.frame.x + n.padding.left + 16 * static_cast<double>(p->depth) + 6;
            if (x >= c - 2 && x < c + 16) return hit(HitKind::RowTriangle, p->tableId, p->row);
        }
        return hit(HitKind::Row, p->tableId, p->row);
    }
    case ViewKind::VideoPlayer: {
        VideoGeometry g = ui_video_geometry(n);
        const Rect& seek = g.seek;
        int8_t part = 2;
        if (ui_point_in(g.video, x, y)) {
            if (ui_point_in(ui_rect_inset(g.play, -4), x, y))
                part = 0;
            else if (x >= seek.x && x < seek.x + seek.width && y >= seek.y - 10 &&
                     y < seek.y - 10 + seek.height + 20)
                part = 1;
        }
        return hit(HitKind::Video, n.key, 0, part);
    }
    default:
        return generic(n);
    }
}

const ViewNode* findIn(const ViewNode& root, uint64_t key) {
    return ui_find_node(root, key);
}

std::optional<uint64_t> hoverIn(const ViewNode& n, double x, double y) {
    if (n.hidden) return std::nullopt;
    if (n.kind == ViewKind::TabView) {
        if (!n.children.empty())
            if (auto r = hoverIn(n.children[ui_tab_view_selected(n)], x, y)) return r;
    } else {
        auto [first, end] = ui_shown_children(n);
        for (size_t i = end; i-- > first;)
            if (auto r = hoverIn(n.children[i], x, y)) return r;
    }
    if (n.highlight && ui_point_in(n.layout.frame, x, y)) return n.key;
    return std::nullopt;
}

} // namespace

DropDownState& ui_drop_down_state() {
    if (!ui_context().dropDown) {
        ui_context().dropDown = new DropDownState();
        ui_register_cache_reset(&resetDropDown);
    }
    return *ui_context().dropDown;
}

HitResult ui_hit_node(const ViewNode& n, double x, double y) {
    bool inside = ui_point_in(n.layout.frame, x, y);
    if (clips(n) && !inside) return {};
    if (n.hidden || disabled(n)) return {};
    if (!inside && n.children.empty()) return {};
    bool final = false;
    HitResult own = ownRegions(n, x, y, inside, final);
    if (own.hit() || final) return own;
    auto [first, end] = ui_shown_children(n);
    HitResult child = hitChildren(n, first, end, x, y);
    if (child.hit()) return child;
    if (!inside) return {};
    if (n.kind == ViewKind::Markdown)
        if (std::optional<int64_t> link = linkAt(n, x, y)) return hit(HitKind::Link, n.key, *link);
    return byKind(n, x, y);
}

const ViewNode* ui_layer_at(AppHost& host, double x, double y) {
    if (!host.view.hasTree) return nullptr;
    std::vector<ViewNode*> popovers = ui_popover_list(host);
    for (auto it = popovers.rbegin(); it != popovers.rend(); ++it) {
        const ViewNode& p = **it;
        if (p.hidden) continue;
        // A popover in the middle of the window is modal: nothing under it takes the pointer.
        const auto* payload = p.as<PopoverPayload>();
        if (payload && payload->placement == 4) return &p;
        if (ui_point_in(p.layout.frame, x, y)) return &p;
    }
    return &host.view.window.tree.root;
}

HitResult ui_hit_test(AppHost& host, double x, double y) {
    if (!host.view.hasTree) return {};
    const ViewNode& root = host.view.window.tree.root;
    DropDownState& drop = ui_drop_down_state();
    if (drop.open) {
        const ViewNode* owner = findIn(root, drop.owner);
        if (owner && owner->kind == ViewKind::RibbonGroup && owner->layout.collapsed &&
            ui_point_in(owner->layout.popup, x, y)) {
            HitResult r = hitChildren(*owner, 0, owner->children.size(), x, y);
            if (r.hit()) return r;
            return hit(HitKind::DropDownEmpty, owner->key);
        }
    }
    if (uint64_t open = host.view.window.maps.openPicker) {
        if (const ViewNode* picker = findIn(root, open); picker && picker->kind == ViewKind::Picker)
            for (const HitRect& r : picker->layout.hitRects)
                if (inHitRect(r, x, y)) return hit(HitKind::Option, picker->key, r.data);
    }
    std::vector<ViewNode*> popovers = ui_popover_list(host);
    if (!popovers.empty() && !popovers.back()->hidden) {
        const ViewNode& content = *popovers.back();
        if (ui_point_in(content.layout.frame, x, y)) {
            HitResult r = ui_hit_node(content, x, y);
            if (r.hit()) return r;
            return hit(HitKind::PopoverContent, content.key);
        }
    }
    const ViewNode* layer = ui_layer_at(host, x, y);
    if (!layer) return {};
    return ui_hit_node(*layer, x, y);
}

std::optional<uint64_t> ui_pointer_target_at(AppHost& host, double x, double y) {
    HitResult r = ui_hit_test(host, x, y);
    if (r.kind == HitKind::PointerView) return r.key;
    return std::nullopt;
}

std::optional<uint64_t> ui_hover_target_at(AppHost& host, double x, double y) {
    const ViewNode* layer = ui_layer_at(host, x, y);
    if (!layer) return std::nullopt;
    return hoverIn(*layer, x, y);
}

std::optional<uint64_t> ui_drag_source_at(AppHost& host, double x, double y, int mode) {
    const ViewNode* layer = ui_layer_at(host, x, y);
    if (!layer) return std::nullopt;
    if (mode == 0) return ui_drag_source_at(*layer, x, y);
    // Nothing inside an open popover's content takes a drop.
    if (layer->kind == ViewKind::Popover) return std::nullopt;
    return ui_drop_target_at(*layer, x, y);
}

} // namespace ui
