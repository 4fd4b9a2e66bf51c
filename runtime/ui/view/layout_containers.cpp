// Layout of the containers whose layout depends on state kept by the window: scroll views, split
// views, lazy stacks (only the visible items exist) and tab views.
#include "ui/view/layout_internal.hpp"
#include "ui/view/mod.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

using namespace lay;

namespace {

uint8_t scrollAxis(const ViewNode& node) {
    const auto* p = node.as<ScrollPayload>();
    return p ? p->axis : 0;
}

double mapValue(const std::unordered_map<uint64_t, double>* map, uint64_t key) {
    if (!map) return 0;
    auto it = map->find(key);
    return it == map->end() ? 0 : it->second;
}

} // namespace

std::pair<double, double> ui_scroll_offset(const ViewNode& scroll, double viewportWidth,
                                           double viewportHeight, const WindowMaps* maps) {
    if (scroll.kind != ViewKind::Scroll) return {0, 0};
    uint8_t axis = scrollAxis(scroll);
    double vertical = 0, horizontal = 0;
    if (axis != 1) {
        double stored = mapValue(maps ? &maps->verticalScroll : nullptr, scroll.key);
        double most = std::max(scroll.layout.extraHeight - viewportHeight, 0.0);
        vertical = std::clamp(std::isnan(stored) ? 0.0 : stored, 0.0, most);
    }
    if (axis != 0) {
        double stored = mapValue(maps ? &maps->horizontalScroll : nullptr, scroll.key);
        double most = std::max(scroll.layout.extraWidth - viewportWidth, 0.0);
        horizontal = std::clamp(std::isnan(stored) ? 0.0 : stored, 0.0, most);
    }
    return {vertical, horizontal};
}

double ui_split_position(const ViewNode& split, double extent, const WindowMaps* maps) {
    if (split.kind != ViewKind::Split) return 0;
    const auto* p = split.as<SplitPayload>();
    bool horizontal = !p || p->horizontal;
    double x = extent - 1;
    double wanted;
    const double* bound = p ? static_cast<const double*>(p->position.address()) : nullptr;
    if (bound) {
        wanted = *bound;
    } else if (maps && maps->splitPositions.count(split.key)) {
        wanted = maps->splitPositions.at(split.key);
    } else {
        wanted = std::round(x * 0.5);
    }
    auto paneMinimum = [&](size_t i) {
        if (i >= split.children.size()) return 24.0;
        const ViewNode& c = split.children[i];
        const std::optional<double>& m = horizontal ? c.minWidth : c.minHeight;
        return m ? *m : 24.0;
    };
    double first = paneMinimum(0), second = paneMinimum(1);
    if (!std::isfinite(wanted)) wanted = first;
    if (first > x - second) return std::max(x, 0.0) * 0.5;
    return std::clamp(wanted, first, x - second);
}

namespace lay {

// ---- Scroll ----

Size measureScroll(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    uint8_t axis = scrollAxis(node);
    double pw = axis == 0 ? iw : kInf;
    double ph = axis == 1 ? ih : kInf;
    double contentH = 0, contentW = 0;
    bool first = true;
    eachChild(node, [&](ViewNode& c) {
        Size s = measureChild(ctx, c, pw, ph, node);
        contentH += (first ? 0 : 8) + s.height;
        first = false;
        contentW = maxOf(contentW, finite(s.width) ? s.width : iw);
    });
    node.layout.extraHeight = contentH;
    node.layout.extraWidth = contentW;
    return {minOf(contentW, iw), minOf(contentH, ih)};
}

void placeScroll(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    uint8_t axis = scrollAxis(node);
    auto [oy, ox] = ui_scroll_offset(node, inner.width, inner.height, ctx.maps);
    double offered = axis == 0 ? inner.width : std::max(node.layout.extraWidth, inner.width);
    double y = inner.y - oy;
    eachChild(node, [&](ViewNode& c) {
        double w = ui_layout_fills_axis(c, 0, 1) ? offered : std::min(c.layout.measuredWidth, offered);
        double h = axis == 1 && ui_layout_fills_axis(c, 1, 1) ? inner.height : c.layout.measuredHeight;
        placeChild(ctx, c, inner.x - ox, y, w, h);
        y += c.layout.measuredHeight + 8;
    });
}

// ---- Split ----

Size measureSplit(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    const auto* p = node.as<SplitPayload>();
    bool horizontal = !p || p->horizontal;
    double extent = horizontal ? iw : ih;
    double naturalW = 0, naturalH = 0;
    size_t i = 0;
    double pos = finite(extent) ? ui_split_position(node, extent, ctx.maps) : 0;
    eachChild(node, [&](ViewNode& c) {
        double along;
        if (!finite(extent))
            along = kInf;
        else if (i == 0)
            along = pos;
        else if (i == 1)
            along = std::max(extent - pos - 1, 0.0);
        else
            along = 0;
        Size s = horizontal ? measureChild(ctx, c, along, ih, node) : measureChild(ctx, c, iw, along, node);
        if (horizontal) {
            naturalW += s.width;
            naturalH = maxOf(naturalH, s.height);
        } else {
            naturalW = maxOf(naturalW, s.width);
            naturalH += s.height;
        }
        ++i;
    });
    return {finite(iw) ? iw : naturalW, finite(ih) ? ih : naturalH};
}

void placeSplit(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    const auto* p = node.as<SplitPayload>();
    bool horizontal = !p || p->horizontal;
    double x = inner.x, y = inner.y, w = inner.width, h = inner.height;
    Rect firstPane, divider, secondPane;
    if (horizontal) {
        double pos = ui_split_position(node, w, ctx.maps);
        firstPane = {x, y, pos, h};
        divider = {x + pos, y, 1, h};
        secondPane = {x + pos + 1, y, std::max(w - pos - 1, 0.0), h};
    } else {
        double pos = ui_split_position(node, h, ctx.maps);
        firstPane = {x, y, w, pos};
        divider = {x, y + pos, w, 1};
        secondPane = {x, y + pos + 1, w, std::max(h - pos - 1, 0.0)};
    }
    node.layout.hitRects.assign(1, HitRect{divider.x, divider.y, divider.width, divider.height, 0});
    size_t i = 0;
    eachChild(node, [&](ViewNode& c) {
        if (i < 2) {
            const Rect& pane = i == 0 ? firstPane : secondPane;
            measureChild(ctx, c, pane.width, pane.height, node);
            placeChild(ctx, c, pane.x, pane.y, pane.width, pane.height);
        } else {
            measureChild(ctx, c, 0, 0, node);
            placeChild(ctx, c, secondPane.x, secondPane.y, 0, 0);
        }
        ++i;
    });
}

// ---- lazy stacks ----

Size measureLazy(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    const auto* p = node.as<LazyStackPayload>();
    double e = p ? p->extent : 0;
    double n = p ? static_cast<double>(p->count) : 0;
    bool horizontal = p && p->horizontal;
    double largest = 0;
    eachChild(node, [&](ViewNode& c) {
        Size s = horizontal ? measureChild(ctx, c, e, ih, node) : measureChild(ctx, c, iw, e, node);
        largest = maxOf(largest, horizontal ? s.height : s.width);
    });
    if (horizontal) return {n * e, finite(ih) ? ih : largest};
    return {finite(iw) ? iw : largest, n * e};
}

void placeLazy(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    const auto* p = node.as<LazyStackPayload>();
    double e = p ? p->extent : 0;
    double first = p ? static_cast<double>(p->first) : 0;
    bool horizontal = p && p->horizontal;
    double i = 0;
    eachChild(node, [&](ViewNode& c) {
        double at = (first + i) * e;
        if (horizontal)
            placeChild(ctx, c, inner.x + at, inner.y, e, inner.height);
        else
            placeChild(ctx, c, inner.x, inner.y + at, inner.width, e);
        i += 1;
    });
}

// ---- TabView ----

Size measureTabView(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    const auto* p = node.as<TabViewPayload>();
    bool closable = p && p->close;
    node.layout.tabs.clear();
    for (const ViewNode& c : node.children) {
        if (c.hidden) continue;
        std::string_view title =
            c.extras && c.extras->tabLabel ? c.extras->tabLabel->view() : std::string_view();
        TabEntry tab;
        tab.title = ui_layout_label(*ctx.text, title, node.style, false, 0);
        tab.closable = closable;
        node.layout.tabs.push_back(std::move(tab));
    }
    if (!node.children.empty()) {
        ViewNode& selected = node.children[ui_tab_view_selected(node)];
        if (!selected.hidden) measureChild(ctx, selected, iw, std::max(ih - 34, 0.0), node);
    }
    return {finite(iw) ? iw : 480, finite(ih) ? ih : 320};
}

void placeTabView(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    double x = inner.x;
    for (TabEntry& tab : node.layout.tabs) {
        double w = std::max(tab.title.width() + 28 + (tab.closable ? 18 : 0), 90.0);
        tab.button = Rect{x, inner.y, w, 34};
        tab.closeBox = tab.closable ? Rect{x + w - 24, inner.y + 9, 16, 16} : Rect{};
        x += w;
    }
    if (node.children.empty()) return;
    ViewNode& selected = node.children[ui_tab_view_selected(node)];
    if (!selected.hidden)
        placeChild(ctx, selected, inner.x, inner.y + 34, inner.width, std::max(inner.height - 34, 0.0));
}

} // namespace lay
} // namespace ui
