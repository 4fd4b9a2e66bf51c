// Ribbon layout: fixed in height, fitted to the window's width by first making groups compact
// (their large commands become small) and then collapsing them into one button each, starting with
// the last group.
#include "ui/view/layout_internal.hpp"
#include "ui/view/mod.hpp"

#include <algorithm>

namespace ui {

using namespace lay;

namespace {

bool isLargeButton(const ViewNode& node) {
    const auto* p = node.as<RibbonButtonPayload>();
    return node.kind == ViewKind::RibbonButton && p && p->large;
}

double rowExtent(const ViewNode& node) {
    return std::max(node.layout.measuredHeight, 22.0);
}

} // namespace

std::vector<std::vector<size_t>> ui_ribbon_group_columns(const ViewNode& group) {
    std::vector<std::vector<size_t>> columns;
    std::vector<size_t> current;
    double used = 0;
    for (size_t i = 0; i < group.children.size(); ++i) {
        const ViewNode& c = group.children[i];
        if (isMenuKind(c.kind) || c.hidden) continue;
        if (isLargeButton(c) && !group.layout.compact) {
            if (!current.empty()) columns.push_back(std::move(current));
            current.clear();
            columns.push_back({i});
            used = 0;
            continue;
        }
        double d = rowExtent(c);
        if (current.empty()) {
            current.push_back(i);
            used = d;
        } else if (used + 1 + d <= 70.5) {
            current.push_back(i);
            used += 1 + d;
        } else {
            columns.push_back(std::move(current));
            current.assign(1, i);
            used = d;
        }
    }
    if (!current.empty()) columns.push_back(std::move(current));
    return columns;
}

namespace lay {

Size measureRibbon(LayoutContext& ctx, ViewNode& node, double iw, double) {
    node.layout.tabs.clear();
    for (const ViewNode& c : node.children) {
        if (c.kind != ViewKind::RibbonTab || c.hidden) continue;
        const auto* t = c.as<TitlePayload>();
        TabEntry tab;
        tab.title = ui_layout_label(*ctx.text, t ? t->title.view() : "", node.style, false, 0);
        node.layout.tabs.push_back(std::move(tab));
    }
    if (node.children.empty()) return {finite(iw) ? iw : 0, 126};
    size_t selected = ui_ribbon_selected_tab(node);
    for (size_t i = 0; i < node.children.size(); ++i)
        if (i != selected)
            for (ViewNode& group : node.children[i].children)
                group.layout.collapsed = false;
    ViewNode& tab = node.children[selected];
    double tabWidth = 0;
    if (!tab.hidden) tabWidth = measureChild(ctx, tab, iw, 96, node).width;
    return {finite(iw) ? iw : tabWidth, 126};
}

void placeRibbon(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    double x = inner.x + 6;
    for (TabEntry& tab : node.layout.tabs) {
        double w = tab.title.width() + 24;
        tab.button = Rect{x, inner.y + 4, w, 26};
        x += w + 2;
    }
    if (node.children.empty()) return;
    ViewNode& tab = node.children[ui_ribbon_selected_tab(node)];
    if (!tab.hidden) placeChild(ctx, tab, inner.x, inner.y + 30, inner.width, 96);
}

Size measureRibbonTab(LayoutContext& ctx, ViewNode& node, double iw, double) {
    std::vector<ViewNode*> kids;
    eachChild(node, [&](ViewNode& c) { kids.push_back(&c); });
    std::vector<double> recorded(kids.size(), 0);
    double sum = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
        kids[i]->layout.compact = false;
        kids[i]->layout.collapsed = false;
        recorded[i] = measureChild(ctx, *kids[i], kInf, 96, node).width + 1;
        sum += recorded[i];
    }
    for (size_t i = kids.size(); i-- > 0 && sum > iw;) {
        if (kids[i]->kind != ViewKind::RibbonGroup) continue;
        kids[i]->layout.compact = true;
        double w = measureChild(ctx, *kids[i], kInf, 96, node).width + 1;
        sum += w - recorded[i];
        recorded[i] = w;
    }
    for (size_t i = kids.size(); i-- > 0 && sum > iw;) {
        if (kids[i]->kind != ViewKind::RibbonGroup) continue;
        kids[i]->layout.collapsed = true;
        double w = measureChild(ctx, *kids[i], kInf, 96, node).width + 1;
        if (w < recorded[i]) {
            sum += w - recorded[i];
            recorded[i] = w;
        } else {
            kids[i]->layout.collapsed = false;
            measureChild(ctx, *kids[i], kInf, 96, node);
        }
    }
    return {sum, 96};
}

void placeRibbonTab(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    double x = inner.x;
    eachChild(node, [&](ViewNode& c) {
        placeChild(ctx, c, x, inner.y, c.layout.measuredWidth, 96);
        x += c.layout.measuredWidth + 1;
    });
}

Size measureRibbonGroup(LayoutContext& ctx, ViewNode& node, double, double) {
    const auto* p = node.as<RibbonGroupPayload>();
    std::string_view title = p ? p->title.view() : std::string_view();
    ViewTextStyle titleStyle = node.style;
    titleStyle.size = 11;
    titleStyle.colour = svc::ui_is_dark() ? 0xFF9D9898u : 0xFF736E6Eu;
    node.layout.text = ui_layout_label(*ctx.text, title, titleStyle, false, 0);
    bool childCompact = !node.layout.collapsed && node.layout.compact;
    eachChild(node, [&](ViewNode& c) {
        c.layout.compact = childCompact;
        bool large = isLargeButton(c) && !childCompact;
        measureChild(ctx, c, kInf, large ? 70 : 22, node);
    });
    std::vector<std::vector<size_t>> columns = ui_ribbon_group_columns(node);
    double sum = 0;
    for (const auto& column : columns) {
        double e = 0;
        for (size_t i : column)
            e = std::max(e, node.children[i].layout.measuredWidth);
        sum += e;
    }
    double gaps = columns.empty() ? 0 : 2 * static_cast<double>(columns.size() - 1);
    double width = std::max(node.layout.text.width() + 16, sum + gaps + 8);
    if (node.layout.collapsed) {
        node.layout.popup = Rect{0, 0, width, 96};
        ViewTextStyle labelStyle = node.style;
        labelStyle.size = 12;
        node.layout.text2 = ui_layout_label(*ctx.text, title, labelStyle, false, 0);
        return {std::max(node.layout.text2.width() + 24, 52.0) + 8, 96};
    }
    return {width, 96};
}

void placeRibbonGroup(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    double x = inner.x + 4, y = inner.y + 4;
    if (node.layout.collapsed) {
        Rect& popup = node.layout.popup.edit();
        popup.x = std::max(std::min(inner.x, ctx.windowWidth - popup.width - 4), 4.0);
        popup.y = inner.y + inner.height + 2;
        x = popup.x + 4;
        y = popup.y + 4;
    }
    for (const auto& column : ui_ribbon_group_columns(node)) {
        double e = 0;
        for (size_t i : column)
            e = std::max(e, node.children[i].layout.measuredWidth);
        double rowY = y;
        for (size_t i : column) {
            ViewNode& c = node.children[i];
            double ch = c.layout.measuredHeight;
            placeChild(ctx, c, x, rowY + (std::max(ch, 22.0) - ch) / 2, std::min(c.layout.measuredWidth, e),
                       ch);
            rowY += std::max(ch, 22.0) + 1;
        }
        x += e + 2;
    }
}

Size measureRibbonButton(LayoutContext& ctx, ViewNode& node, double, double) {
    const auto* p = node.as<RibbonButtonPayload>();
    ViewTextStyle labelStyle = node.style;
    labelStyle.size = 12;
    node.layout.text = ui_layout_label(*ctx.text, p ? p->title.view() : "", labelStyle, false, 0);
    double lw = node.layout.text.width();
    bool menu = !p || p->form == RibbonForm::Menu;
    bool large = p && p->large && !node.layout.compact;
    if (!large) return {lw + 25 + (menu ? 14 : 0) + 8, 22};
    return {std::max(lw + 12 + (menu ? 12 : 0), 44.0), 70};
}

} // namespace lay
} // namespace ui
