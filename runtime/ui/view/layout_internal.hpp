// Kind-specific layout steps, shared by the layout's source files only. Each measure step gets the
// inner proposal (after padding, never below 0, possibly +infinity) and returns the content size;
// each place step gets the node's content rectangle.
#pragma once

#include "ui/view/layout.hpp"

#include <limits>

namespace ui::lay {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline bool finite(double v) {
    return std::isfinite(v);
}
// The larger and smaller of two values, where a NaN counts as absent.
inline double maxOf(double a, double b) {
    return std::fmax(a, b);
}
inline double minOf(double a, double b) {
    return std::fmin(a, b);
}

// Children that take part in layout: not hidden.
template <class F> void eachChild(ViewNode& node, F&& f) {
    for (ViewNode& c : node.children)
        if (!c.hidden) f(c);
}
size_t countChildren(const ViewNode& node);

Size measureChild(LayoutContext& ctx, ViewNode& child, double w, double h, const ViewNode& parent);
void placeChild(LayoutContext& ctx, ViewNode& child, double x, double y, double w, double h);
inline Size measured(const ViewNode& n) {
    return {n.layout.measuredWidth, n.layout.measuredHeight};
}

// scroll views, splits, lazy stacks, tab views
Size measureScroll(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeScroll(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureSplit(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeSplit(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureLazy(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeLazy(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureTabView(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeTabView(LayoutContext& ctx, ViewNode& node, const Rect& inner);

// texts, controls, media, pickers, disclosure groups
Size measureLeaf(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeLeaf(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measurePicker(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placePicker(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureColorPicker(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeColorPicker(LayoutContext& ctx, ViewNode& node);
Size measureDisclosure(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeDisclosure(LayoutContext& ctx, ViewNode& node, const Rect& inner);
// rich text editors: the document's runs laid out at the width, and again at the placed width
Size measureRichEditor(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeRichEditor(LayoutContext& ctx, ViewNode& node);
// Lays a Text out again at a new width (a vertical stack's placement).
void relayoutText(LayoutContext& ctx, ViewNode& node, double width);

// grids and tables
Size measureGrid(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeGrid(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureTable(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeTable(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureTableRow(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeTableRow(LayoutContext& ctx, ViewNode& node, const Rect& inner);

// ribbon
Size measureRibbon(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeRibbon(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureRibbonTab(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeRibbonTab(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureRibbonGroup(LayoutContext& ctx, ViewNode& node, double iw, double ih);
void placeRibbonGroup(LayoutContext& ctx, ViewNode& node, const Rect& inner);
Size measureRibbonButton(LayoutContext& ctx, ViewNode& node, double iw, double ih);

} // namespace ui::lay
