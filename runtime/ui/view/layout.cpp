// The two layout passes and the rules common to every kind: text style inheritance, frame limits,
// padding, offset, content alignment, which views stretch, the stacks and the overlay containers.
#include "ui/view/layout.hpp"

#include "ui/view/layout_internal.hpp"
#include "ui/view/mod.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui {

using namespace lay;

namespace {

constexpr double kFactorX[9] = {0, 0.5, 1, 0.5, 0.5, 0, 1, 0, 1};
constexpr double kFactorY[9] = {0.5, 0.5, 0.5, 0, 1, 0, 0, 1, 1};

double sanitizeProposal(double v) {
    return std::isnan(v) ? kInf : v;
}

std::optional<double> present(const std::optional<double>& v) {
    if (v && !std::isnan(*v)) return v;
    return std::nullopt;
}

bool anyChildFills(const ViewNode& node, int axis, int context) {
    for (const ViewNode& c : node.children)
        if (!c.hidden && ui_layout_fills_axis(c, axis, context)) return true;
    return false;
}

// ---- overlay containers: Root, ZStack, Window ----

ViewNode* lastStatusBar(ViewNode& node) {
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        if (!it->hidden && it->kind == ViewKind::StatusBar) return &*it;
    return nullptr;
}

Size measureOverlay(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    ViewNode* bar = lastStatusBar(node);
    double barW = 0, barH = 0;
    double h = ih;
    if (bar) {
        Size s = measureChild(ctx, *bar, iw, ih, node);
        barW = s.width;
        barH = s.height;
        h = std::max(ih - barH, 0.0);
    }
    double w = 0, hh = 0;
    eachChild(node, [&](ViewNode& c) {
        if (c.kind == ViewKind::Popover || c.kind == ViewKind::StatusBar) return;
        Size s = measureChild(ctx, c, iw, h, node);
        w = maxOf(w, s.width);
        hh = maxOf(hh, s.height);
    });
    return {maxOf(w, barW), barH + hh};
}

void placeOverlay(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    double x = inner.x, y = inner.y, w = inner.width, h = inner.height;
    if (ViewNode* bar = lastStatusBar(node)) {
        double bh = std::min(bar->layout.measuredHeight, h);
        placeChild(ctx, *bar, x, y + h - bh, w, bh);
        h = std::max(h - bh, 0.0);
    }
    int code = 1;
    if (node.kind == ViewKind::ZStack)
        if (const auto* p = node.as<ZStackPayload>()) code = p->alignment;
    double fx = alignmentFactorX(code), fy = alignmentFactorY(code);
    eachChild(node, [&](ViewNode& c) {
        if (c.kind == ViewKind::Popover || c.kind == ViewKind::StatusBar) return;
        double cw = ui_layout_fills_axis(c, 0, 2) ? w : std::min(c.layout.measuredWidth, w);
        double ch = ui_layout_fills_axis(c, 1, 2) ? h : std::min(c.layout.measuredHeight, h);
        placeChild(ctx, c, x + (w - cw) * fx, y + (h - ch) * fy, cw, ch);
    });
}

// ---- a popover's own content ----

Size measurePopover(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    double w = 0, h = 0;
    bool any = false;
    eachChild(node, [&](ViewNode& c) {
        Size s = measureChild(ctx, c, std::max(iw - 24, 0.0), std::max(ih - 24, 0.0), node);
        w = maxOf(w, s.width);
        h = maxOf(h, s.height);
        any = true;
    });
    if (!any) return {24, 24};
    return {w + 24, h + 24};
}

void placePopover(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    double aw = std::max(inner.width - 24, 0.0), ah = std::max(inner.height - 24, 0.0);
    eachChild(node, [&](ViewNode& c) {
        double cw = ui_layout_fills_axis(c, 0, 2) ? aw : std::min(c.layout.measuredWidth, aw);
        double ch = ui_layout_fills_axis(c, 1, 2) ? ah : std::min(c.layout.measuredHeight, ah);
        placeChild(ctx, c, inner.x + 12, inner.y + 12, cw, ch);
    });
}

void placeStatusBar(LayoutContext& ctx, ViewNode& node, const Rect& inner) {
    Rect r = inner;
    if (!anyChildFills(node, 0, 0)) r.width = std::min(r.width, node.layout.contentWidth);
    ui_layout_place_stack(ctx, node, 12, 1, false, r);
}

Size measureContent(LayoutContext& ctx, ViewNode& node, double iw, double ih) {
    switch (node.kind) {
    case ViewKind::Root:
    case ViewKind::ZStack:
    case ViewKind::Window:
        return measureOverlay(ctx, node, iw, ih);
    case ViewKind::View:
        return ui_layout_measure_stack(ctx, node, 8, true, iw, ih, node.style);
    case ViewKind::VStack:
    case ViewKind::HStack: {
        const auto* p = node.as<StackPayload>();
        return ui_layout_measure_stack(ctx, node, p ? p->spacing : 0, node.kind == ViewKind::VStack, iw, ih,
                                       node.style);
    }
    case ViewKind::GridRow:
        return ui_layout_measure_stack(ctx, node, 8, false, iw, ih, node.style);
    case ViewKind::StatusBar:
        return ui_layout_measure_stack(ctx, node, 12, false, iw, ih, node.style);
    case ViewKind::Popover:
        return measurePopover(ctx, node, iw, ih);
    case ViewKind::DisclosureGroup:
        return measureDisclosure(ctx, node, iw, ih);
    case ViewKind::Scroll:
        return measureScroll(ctx, node, iw, ih);
    case ViewKind::Split:
        return measureSplit(ctx, node, iw, ih);
    case ViewKind::LazyStack:
        return measureLazy(ctx, node, iw, ih);
    case ViewKind::TabView:
        return measureTabView(ctx, node, iw, ih);
    case ViewKind::Grid:
        return measureGrid(ctx, node, iw, ih);
    case ViewKind::Table:
        return measureTable(ctx, node, iw, ih);
    case ViewKind::TableRow:
        return measureTableRow(ctx, node, iw, ih);
    case ViewKind::Ribbon:
        return measureRibbon(ctx, node, iw, ih);
    case ViewKind::RibbonTab:
        return measureRibbonTab(ctx, node, iw, ih);
    case ViewKind::RibbonGroup:
        return measureRibbonGroup(ctx, node, iw, ih);
    case ViewKind::RibbonButton:
        return measureRibbonButton(ctx, node, iw, ih);
    case ViewKind::Picker:
        return measurePicker(ctx, node, iw, ih);
    case ViewKind::ColorPicker:
        return measureColorPicker(ctx, node, iw, ih);
    case ViewKind::Spacer:
        return {0, 0};
    default:
        return measureLeaf(ctx, node, iw, ih);
    }
}

void placeContent(LayoutContext& ctx, ViewNode& node, const Rect& content) {
    switch (node.kind) {
    case ViewKind::Root:
    case ViewKind::ZStack:
    case ViewKind::Window:
        placeOverlay(ctx, node, content);
        break;
    case ViewKind::View:
        ui_layout_place_stack(ctx, node, 8, 1, true, content);
        break;
    case ViewKind::VStack:
    case ViewKind::HStack: {
        const auto* p = node.as<StackPayload>();
        ui_layout_place_stack(ctx, node, p ? p->spacing : 0, p ? p->alignment : 1,
                              node.kind == ViewKind::VStack, content);
        break;
    }
    case ViewKind::GridRow:
        ui_layout_place_stack(ctx, node, 8, 1, false, content);
        break;
    case ViewKind::StatusBar:
        placeStatusBar(ctx, node, content);
        break;
    case ViewKind::Popover:
        placePopover(ctx, node, content);
        break;
    case ViewKind::DisclosureGroup:
        placeDisclosure(ctx, node, content);
        break;
    case ViewKind::Scroll:
        placeScroll(ctx, node, content);
        break;
    case ViewKind::Split:
        placeSplit(ctx, node, content);
        break;
    case ViewKind::LazyStack:
        placeLazy(ctx, node, content);
        break;
    case ViewKind::TabView:
        placeTabView(ctx, node, content);
        break;
    case ViewKind::Grid:
        placeGrid(ctx, node, content);
        break;
    case ViewKind::Table:
        placeTable(ctx, node, content);
        break;
    case ViewKind::TableRow:
        placeTableRow(ctx, node, content);
        break;
    case ViewKind::Ribbon:
        placeRibbon(ctx, node, content);
        break;
    case ViewKind::RibbonTab:
        placeRibbonTab(ctx, node, content);
        break;
    case ViewKind::RibbonGroup:
        placeRibbonGroup(ctx, node, content);
        break;
    case ViewKind::Picker:
        placePicker(ctx, node, content);
        break;
    case ViewKind::ColorPicker:
        placeColorPicker(ctx, node);
        break;
    default:
        placeLeaf(ctx, node, content);
        break;
    }
}

bool alignsContent(const ViewNode& node) {
    switch (node.kind) {
    case ViewKind::View:
    case ViewKind::VStack:
    case ViewKind::HStack:
    case ViewKind::ZStack:
        return node.frameAlignment.has_value();
    case ViewKind::Text:
    case ViewKind::Icon:
        return true;
    case ViewKind::Image: {
        const auto* p = node.as<ImagePayload>();
        return p && p->picture.ok;
    }
    default:
        return false;
    }
}

} // namespace

double alignmentFactorX(int code) {
    return code >= 0 && code <= 8 ? kFactorX[code] : 0.5;
}
double alignmentFactorY(int code) {
    return code >= 0 && code <= 8 ? kFactorY[code] : 0.5;
}

ViewTextStyle ui_root_text_style() {
    ViewTextStyle s;
    s.colour = svc::ui_is_dark() ? 0xFFF7F5F5u : 0xFF1F1D1Du;
    return s;
}

ViewTextStyle ui_resolve_style(const ViewNode& node, const ViewTextStyle& inherited) {
    ViewTextStyle s = inherited;
    if (node.fontFamily) s.family = *node.fontFamily;
    if (node.fontItalic) s.italic = *node.fontItalic ? 1 : 0;
    if (node.fontSize) s.size = *node.fontSize;
    if (node.fontWeight) s.weight = *node.fontWeight;
    if (node.foregroundColor) s.colour = *node.foregroundColor;
    s.disabled = inherited.disabled ? 1 : (node.disabled ? 1 : 0);
    if (node.lineLimit) s.lineLimit = *node.lineLimit;
    if (node.textAlignment) s.textAlignment = *node.textAlignment;
    return s;
}

namespace lay {

size_t countChildren(const ViewNode& node) {
    size_t n = 0;
    for (const ViewNode& c : node.children)
        if (!c.hidden) ++n;
    return n;
}

Size measureChild(LayoutContext& ctx, ViewNode& child, double w, double h, const ViewNode& parent) {
    return ui_layout_measure(ctx, child, w, h, parent.style);
}

void placeChild(LayoutContext& ctx, ViewNode& child, double x, double y, double w, double h) {
    Rect r{x, y, w, h};
    ui_layout_place(ctx, child, r);
}

} // namespace lay

Size ui_layout_measure(LayoutContext& ctx, ViewNode& node, double proposedWidth, double proposedHeight,
                       const ViewTextStyle& inherited) {
    ViewTextStyle style = ui_resolve_style(node, inherited);
    LayoutResult& out = node.layout;
    double pw = sanitizeProposal(proposedWidth), ph = sanitizeProposal(proposedHeight);
    // Rows of a table depend on the column widths the table pushes as well, so they are always
    // measured anew.
    // Ribbon groups are measured again after their parent makes them compact or collapsed.
    const uint8_t shape = static_cast<uint8_t>((out.compact ? 1 : 0) | (out.collapsed ? 2 : 0));
    if (ctx.pass != 0 && out.measurePass == ctx.pass && ctx.columnWidths.empty() &&
        out.proposedWidth == pw && out.proposedHeight == ph && out.measuredShape == shape &&
        node.style == style)
        return {out.measuredWidth, out.measuredHeight};
    node.style = style;
    if (isMenuKind(node.kind)) {
        out.measuredWidth = out.measuredHeight = 0;
        return {0, 0};
    }
    std::optional<double> fixedW = present(node.width), fixedH = present(node.height);
    double fw = fixedW ? *fixedW : minOf(pw, node.maxWidth.value_or(kInf));
    double fh = fixedH ? *fixedH : minOf(ph, node.maxHeight.value_or(kInf));
    const Padding& pad = node.padding;
    double iw = std::max(fw - pad.left - pad.right, 0.0);
    double ih = std::max(fh - pad.top - pad.bottom, 0.0);

    Size content = measureContent(ctx, node, iw, ih);
    out.contentWidth = content.width;
    out.contentHeight = content.height;

    auto finish = [](std::optional<double> fixed, double contentSize, double pads,
                     std::optional<double> maximum, double frameProposal, std::optional<double> minimum) {
        double v;
        if (fixed) {
            v = *fixed;
        } else {
            v = contentSize + pads;
            if (maximum) v = finite(frameProposal) ? maxOf(v, frameProposal) : minOf(v, *maximum);
        }
        return maxOf(v, minimum.value_or(0));
    };
    out.measuredWidth = finish(fixedW, content.width, pad.left + pad.right, node.maxWidth, fw, node.minWidth);
    out.measuredHeight =
        finish(fixedH, content.height, pad.top + pad.bottom, node.maxHeight, fh, node.minHeight);
    out.measurePass = ctx.pass;
    out.measuredShape = static_cast<uint8_t>((out.compact ? 1 : 0) | (out.collapsed ? 2 : 0));
    out.proposedWidth = pw;
    out.proposedHeight = ph;
    return {out.measuredWidth, out.measuredHeight};
}

void ui_layout_place(LayoutContext& ctx, ViewNode& node, Rect& rect) {
    double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    if (node.maxWidth && !std::isnan(*node.maxWidth) && w > *node.maxWidth) {
        x += (w - *node.maxWidth) * 0.5;
        w = *node.maxWidth;
    }
    if (node.maxHeight && !std::isnan(*node.maxHeight) && h > *node.maxHeight) {
        y += (h - *node.maxHeight) * 0.5;
        h = *node.maxHeight;
    }
    w = maxOf(w, node.minWidth.value_or(0));
    h = maxOf(h, node.minHeight.value_or(0));
    x += node.offsetX;
    y += node.offsetY;
    LayoutResult& out = node.layout;
    out.measurePass = 0;
    out.frame = Rect{x, y, w, h};
    rect = out.frame;
    if (isMenuKind(node.kind)) {
        out.content = out.frame;
        return;
    }

    const Padding& pad = node.padding;
    Rect inner{x + pad.left, y + pad.top, std::max(w - pad.left - pad.right, 0.0),
               std::max(h - pad.top - pad.bottom, 0.0)};
    Rect content = inner;
    if (alignsContent(node)) {
        int code = node.frameAlignment ? *node.frameAlignment : 1;
        double cw = std::min(out.contentWidth, inner.width), ch = std::min(out.contentHeight, inner.height);
        content = Rect{inner.x + (inner.width - cw) * alignmentFactorX(code),
                       inner.y + (inner.height - ch) * alignmentFactorY(code), cw, ch};
    }
    out.content = content;
    // Stacks and overlays lay their children out in the content rectangle, so that a frame
    // alignment moves the content as a whole.
    placeContent(ctx, node, alignsContent(node) && kindIsContainer(node.kind) ? content : inner);
}

namespace {
bool computeFillsAxis(const ViewNode& node, int axis, int context);
}

bool ui_layout_fills_axis(const ViewNode& node, int axis, int context) {
    uint8_t bit = static_cast<uint8_t>(1u << (axis * 3 + context));
    if (node.layout.fillKnown & bit) return (node.layout.fillValue & bit) != 0;
    bool fills = computeFillsAxis(node, axis, context);
    node.layout.fillKnown |= bit;
    if (fills) node.layout.fillValue |= bit;
    return fills;
}

namespace {

bool computeFillsAxis(const ViewNode& node, int axis, int context) {
    const std::optional<double>& fixed = axis == 0 ? node.width : node.height;
    if (fixed && !std::isnan(*fixed)) return false;
    const std::optional<double>& maximum = axis == 0 ? node.maxWidth : node.maxHeight;
    if (maximum) return true;
    switch (node.kind) {
    case ViewKind::Root:
    case ViewKind::ZStack:
    case ViewKind::Window:
        return anyChildFills(node, axis, 2);
    case ViewKind::View:
    case ViewKind::VStack:
        return anyChildFills(node, axis, 1);
    case ViewKind::HStack:
    case ViewKind::GridRow:
        return anyChildFills(node, axis, 0);
    case ViewKind::Grid:
        for (const ViewNode& c : node.children) {
            if (c.hidden) continue;
            if (c.kind == ViewKind::GridRow) {
                for (const ViewNode& cell : c.children)
                    if (!cell.hidden && ui_layout_fills_axis(cell, axis, 0)) return true;
            } else if (ui_layout_fills_axis(c, axis, 1)) {
                return true;
            }
        }
        return false;
    case ViewKind::CodeEditor:
    case ViewKind::TabView:
    case ViewKind::WebView:
    case ViewKind::RichTextEditor:
    case ViewKind::Scroll:
    case ViewKind::Split:
    case ViewKind::Canvas:
    case ViewKind::Scene3D:
    case ViewKind::Table:
        return true;
    case ViewKind::Divider:
        return (context == 1 && axis == 0) || (context == 0 && axis == 1);
    case ViewKind::Spacer:
        return (context == 1 && axis == 1) || (context == 0 && axis == 0);
    case ViewKind::LazyStack: {
        const auto* p = node.as<LazyStackPayload>();
        bool horizontal = p && p->horizontal;
        return horizontal ? axis == 1 : axis == 0;
    }
    case ViewKind::TextField:
    case ViewKind::Markdown:
    case ViewKind::TableRow:
    case ViewKind::Slider:
    case ViewKind::DisclosureGroup:
    case ViewKind::Ribbon:
        return axis == 0;
    default:
        return false;
    }
}

} // namespace

Size ui_layout_measure_stack(LayoutContext& ctx, ViewNode& node, double spacing, bool vertical,
                             double proposedWidth, double proposedHeight, const ViewTextStyle& style) {
    const int mainAxis = vertical ? 1 : 0;
    const int context = vertical ? 1 : 0;
    const double M = vertical ? proposedHeight : proposedWidth;
    const double C = vertical ? proposedWidth : proposedHeight;
    size_t n = 0;
    double sum = 0, cross = 0;
    std::vector<ViewNode*> aside;
    auto measureOne = [&](ViewNode& c, double main) {
        Size s =
            vertical ? ui_layout_measure(ctx, c, C, main, style) : ui_layout_measure(ctx, c, main, C, style);
        cross = maxOf(cross, vertical ? s.width : s.height);
        return vertical ? s.height : s.width;
    };
    eachChild(node, [&](ViewNode& c) {
        ++n;
        if (ui_layout_fills_axis(c, mainAxis, context)) {
            aside.push_back(&c);
            return;
        }
        sum += measureOne(c, std::max(M - sum, 0.0));
    });
    double s = n > 0 ? spacing * static_cast<double>(n - 1) : 0;
    double sum2 = 0;
    for (ViewNode* c : aside) {
        double main = finite(M) ? std::max(M - sum - s, 0.0) / static_cast<double>(aside.size()) : 0;
        sum2 += measureOne(*c, main);
    }
    if (finite(C) && anyChildFills(node, 1 - mainAxis, context)) cross = C;
    double mainSize = finite(M) && !aside.empty() ? M : s + sum + sum2;
    return vertical ? Size{cross, mainSize} : Size{mainSize, cross};
}

void ui_layout_place_stack(LayoutContext& ctx, ViewNode& node, double spacing, int crossAlignment,
                           bool vertical, const Rect& rect) {
    const int mainAxis = vertical ? 1 : 0;
    const int context = vertical ? 1 : 0;
    const double c = vertical ? rect.width : rect.height;
    const double d = vertical ? rect.height : rect.width;
    size_t n = 0, k = 0;
    double f = 0;
    eachChild(node, [&](ViewNode& child) {
        ++n;
        if (ui_layout_fills_axis(child, mainAxis, context))
            ++k;
        else
            f += vertical ? child.layout.measuredHeight : child.layout.measuredWidth;
    });
    double s = n > 0 ? spacing * static_cast<double>(n - 1) : 0;
    double g = 0, position = 0;
    if (k > 0)
        g = std::max((d - f - s) / static_cast<double>(k), 0.0);
    else
        position = std::max(d - (s + f), 0.0) * 0.5;
    eachChild(node, [&](ViewNode& child) {
        double measuredMain = vertical ? child.layout.measuredHeight : child.layout.measuredWidth;
        double measuredCross = vertical ? child.layout.measuredWidth : child.layout.measuredHeight;
        double main = ui_layout_fills_axis(child, mainAxis, context) ? g : measuredMain;
        double crossSize =
            ui_layout_fills_axis(child, 1 - mainAxis, context) ? c : std::min(measuredCross, c);
        double crossOffset = crossAlignment == 0   ? 0
                             : crossAlignment == 1 ? (c - crossSize) * 0.5
                                                   : c - crossSize;
        if (vertical && child.kind == ViewKind::Text &&
            std::fabs(crossSize - child.layout.measuredWidth) > 0.5)
            relayoutText(ctx, child, crossSize - child.padding.left - child.padding.right);
        if (vertical)
            placeChild(ctx, child, rect.x + crossOffset, rect.y + position, crossSize, main);
        else
            placeChild(ctx, child, rect.x + position, rect.y + crossOffset, main, crossSize);
        position += main + spacing;
    });
}

namespace {

const ViewNode* findByKey(const ViewNode& node, uint64_t key) {
    if (node.key == key) return &node;
    for (const ViewNode& c : node.children)
        if (const ViewNode* f = findByKey(c, key)) return f;
    return nullptr;
}

// Puts a popover next to its anchor by its placement (0 below, 1 above, 2 before, 3 after, 4 over
// the middle of the window), kept 4 units inside the window.
// Places a popover of the root over the window: a centred sheet (placement 4) in the middle, the
// others 6 points beside their anchor (0 above, 1 below, 2 left, 3 right), centred on it across and
// flipped to the other side when the first side does not fit while the other does. A popover whose
// anchor is gone is not laid out.
void placePopoverNode(LayoutContext& ctx, ViewNode& root, ViewNode& popover, double windowWidth,
                      double windowHeight) {
    const auto* p = popover.as<PopoverPayload>();
    const ViewNode* anchor = p ? findByKey(root, p->anchor) : nullptr;
    if (!anchor) return;
    const double W = windowWidth, H = windowHeight;
    int32_t placement = p->placement;
    if (placement == 4) {
        double maxW = std::max(W - 48, 0.0), maxH = std::max(H - 48, 0.0);
        ui_layout_measure(ctx, popover, maxW, maxH, root.style);
        double w = std::min(popover.layout.measuredWidth, maxW), h = std::min(popover.layout.measuredHeight, maxH);
        placeChild(ctx, popover, std::round((W - w) * 0.5), std::round((H - h) * 0.5), w, h);
        return;
    }
    ui_layout_measure(ctx, popover, std::min(std::max(W - 16, 0.0), 280.0), std::min(std::max(H - 16, 0.0), 480.0),
                      root.style);
    double w = std::min(popover.layout.measuredWidth, W - 8), h = std::min(popover.layout.measuredHeight, H - 8);
    const Rect a = anchor->layout.frame;
    auto fits = [](double at, double extent, double limit) { return at >= 4 && at + extent <= limit - 4; };
    // The preferred side, unless it does not fit and the other one does.
    auto pick = [&](double first, double second, double extent, double limit) {
        return !fits(first, extent, limit) && fits(second, extent, limit) ? second : first;
    };
    double x = 0, y = 0;
    double above = a.y - 6 - h, below = a.y + a.height + 6;
    double left = a.x - 6 - w, right = a.x + a.width + 6;
    switch (placement) {
    case 0:
        y = pick(above, below, h, H);
        x = a.x + (a.width - w) * 0.5;
        break;
    case 1:
        y = pick(below, above, h, H);
        x = a.x + (a.width - w) * 0.5;
        break;
    case 2:
        x = pick(left, right, w, W);
        y = a.y + (a.height - h) * 0.5;
        break;
    default:
        x = pick(right, left, w, W);
        y = a.y + (a.height - h) * 0.5;
        break;
    }
    x = std::max(std::min(x, W - w - 4), 4.0);
    y = std::max(std::min(y, H - h - 4), 4.0);
    placeChild(ctx, popover, x, y, w, h);
}

} // namespace

void ui_layout_window(LayoutContext& ctx, ViewNode& root, double clientWidth, double clientHeight,
                      double band) {
    static std::atomic<uint64_t> passes{0};
    ctx.pass = passes.fetch_add(1, std::memory_order_relaxed) + 1;
    ctx.windowWidth = clientWidth;
    ctx.windowHeight = clientHeight;
    double h = std::max(clientHeight - band, 0.0);
    ui_layout_measure(ctx, root, clientWidth, h, ui_root_text_style());
    Rect r{0, band, clientWidth, h};
    ui_layout_place(ctx, root, r);
    for (ViewNode& c : root.children)
        if (!c.hidden && c.kind == ViewKind::Popover)
            placePopoverNode(ctx, root, c, clientWidth, clientHeight);
}

} // namespace ui
