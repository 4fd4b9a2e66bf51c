#include "query/viewport.hpp"
#include "query/grips.hpp"
#include "query/pieces.hpp"

#include <cmath>
#include <numbers>

namespace zed::query {

using namespace core;

rt::List<rt::Str> buildViewportPropNames() {
    return {"Center X"_s,
            "Center Y"_s,
            "Width"_s,
            "Height"_s,
            "On"_s,
            "Clipped"_s,
            "Display locked"_s,
            "Annotation scale"_s,
            "Standard scale"_s,
            "Custom scale"_s,
            "Twist angle"_s,
            "Layer property overrides"_s,
            "Visual style"_s,
            "Shade plot"_s};
}

rt::List<rt::Str> buildRegionPropNames() {
    return {"Area"_s, "Perimeter"_s};
}

namespace {

double viewportScale(const ViewportData& v) {
    return v.viewHeight > 0 ? v.height / v.viewHeight : 1.0;
}

rt::Str yesNo(bool b) {
    return b ? "Yes"_s : "No"_s;
}

} // namespace

rt::Str viewportStandardScale(const Drawing& drawing, const ViewportData& v) {
    // Stand-in: the viewport record keeps no stored standard scale name yet, so the name always
    // follows the viewport's scale.
    double d = viewportScale(v);
    for (const AnnoScale& s : drawing.scales)
        if (s.drawingUnits > 0 && std::fabs(s.paperUnits / s.drawingUnits - d) <= std::max(d, 1.0) * 1e-9)
            return s.name;
    return "Custom"_s;
}

PropertyValue viewportProperty(const Drawing& drawing, const ViewportData& v, const rt::Str& name) {
    auto number = [](double x) { return PropertyValue{true, rt::interp(x)}; };
    if (name == "center x"_s) return number(v.centerX);
    if (name == "center y"_s) return number(v.centerY);
    if (name == "width"_s) return number(v.width);
    if (name == "height"_s) return number(v.height);
    if (name == "on"_s) return {true, yesNo(v.on)};
    if (name == "clipped"_s) return {true, yesNo(v.clipBoundary != 0)};
    if (name == "display locked"_s) return {true, yesNo(v.locked)};
    if (name == "annotation scale"_s) return {true, v.annoScale};
    if (name == "standard scale"_s) return {true, viewportStandardScale(drawing, v)};
    if (name == "custom scale"_s) return number(viewportScale(v));
    if (name == "twist angle"_s) return number(v.twist * 180 / std::numbers::pi);
    if (name == "layer property overrides"_s) {
        // Freezing a layer in the viewport alone is not an override of its properties.
        bool any = false;
        for (const auto& [layer, o] : v.layerOverrides)
            any = any || o.hasColor || o.hasLinetype || o.hasLineweight || o.hasTransparency;
        return {true, yesNo(any)};
    }
    if (name == "visual style"_s) return {true, "2D Wireframe"_s};
    if (name == "shade plot"_s) {
        switch (v.shadePlot) {
        case 1:
            return {true, "Wireframe"_s};
        case 2:
            return {true, "Hidden"_s};
        case 3:
            return {true, "Rendered"_s};
        default:
            return {true, "As Displayed"_s};
        }
    }
    return {};
}

void viewportPieces(EntityExtent& out, const Drawing& drawing, const ViewportData& v, BlockPiecesCache& cache,
                    int64_t depth) {
    if (v.id == 1) return;
    if (v.clipBoundary != 0) {
        if (std::optional<int64_t> at = drawing.entities.indexOfHandle(v.clipBoundary)) {
            const Entity& clip = drawing.entities[*at];
            if (clip.kind() != EntityKind::VIEWPORT) {
                addEntityPieces(out, drawing, clip, cache, depth + 1);
                return;
            }
        }
    }
    rt::List<Point2> c = viewportCorners(v);
    addPolylinePieces(out, c, true, true);
    for (int64_t i = 0; i < 4; ++i) {
        Point2 a = c[i], b = c[(i + 1) % 4];
        addSnapPoint(out, a.x, a.y, SnapKind::Endpoint, false);
        addSnapPoint(out, (a.x + b.x) / 2, (a.y + b.y) / 2, SnapKind::Midpoint, false);
    }
}

} // namespace zed::query
