// The render context of a build and the resolution of an entity's display properties against it.
#include "core/color.hpp"
#include "render/build.hpp"

#include <algorithm>
#include <cmath>

namespace zed::render {

namespace {

int64_t colourOf(const core::Color& c) {
    switch (c.tag) {
    case core::ColorTag::Index:
        return core::aciToRgb(c.value);
    case core::ColorTag::True:
        return c.value & 0xFFFFFF;
    default:
        return -1;
    }
}

struct Extents {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void add(double x, double y) {
        // A damaged coordinate must not spoil the tolerance of the whole drawing.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

void addQuickExtents(Extents& ext, const core::Entity& e) {
    using K = core::EntityKind;
    switch (e.kind()) {
    case K::LINE: {
        const auto& l = core::payloadOf<core::LineData>(e);
        ext.add(l.startX, l.startY);
        ext.add(l.endX, l.endY);
        break;
    }
    case K::LWPOLYLINE:
        if (auto* p = core::payloadIf<core::PolylineData>(e))
            for (const geom::Point2& v : p->vertices)
                ext.add(v.x, v.y);
        break;
    case K::CIRCLE: {
        const auto& c = core::payloadOf<core::CircleData>(e);
        ext.add(c.centerX - c.radius, c.centerY - c.radius);
        ext.add(c.centerX + c.radius, c.centerY + c.radius);
        break;
    }
    case K::ARC:
        if (auto* a = core::payloadIf<core::ArcData>(e)) {
            ext.add(a->centerX - a->radius, a->centerY - a->radius);
            ext.add(a->centerX + a->radius, a->centerY + a->radius);
        }
        break;
    case K::ELLIPSE:
        if (auto* el = core::payloadIf<core::EllipseData>(e)) {
            ext.add(el->centerX - el->majorX, el->centerY - el->majorY);
            ext.add(el->centerX + el->majorX, el->centerY + el->majorY);
        }
        break;
    case K::POINT: {
        const auto& p = core::payloadOf<core::PointData>(e);
        ext.add(p.x, p.y);
        break;
    }
    case K::TEXT:
        if (auto* t = core::payloadIf<core::TextData>(e)) ext.add(t->x, t->y);
        break;
    case K::MTEXT:
        if (auto* t = core::payloadIf<core::MTextData>(e)) ext.add(t->x, t->y);
        break;
    case K::INSERT:
        if (auto* i = core::payloadIf<core::InsertData>(e)) ext.add(i->x, i->y);
        break;
    case K::SPLINE:
        if (auto* s = core::payloadIf<core::SplineData>(e)) {
            for (const geom::Point2& v : s->controlPoints)
                ext.add(v.x, v.y);
            for (const geom::Point2& v : s->fitPoints)
                ext.add(v.x, v.y);
        }
        break;
    case K::SOLID:
        if (auto* s = core::payloadIf<core::SolidData>(e))
            for (const geom::Point2& v : s->corners)
                ext.add(v.x, v.y);
        break;
    case K::HATCH:
        if (auto* h = core::payloadIf<core::HatchData>(e))
            for (const core::HatchLoop& loop : h->loops)
                for (const geom::Point2& v : loop.vertices)
                    ext.add(v.x, v.y);
        break;
    default:
        break;
    }
}

} // namespace

namespace {

RenderContext contextWithoutExtents(const core::Drawing& drawing, const DisplayOptions& options) {
    RenderContext ctx;
    ctx.drawing = drawing;
    ctx.options = options;
    ctx.referenceFolder = options.initialReferenceFolder;

    for (const core::Layer& layer : drawing.layers) {
        rt::Str lower = layer.name.lowercased();
        bool notPlotted = !layer.plot || lower == "defpoints"_s;
        LayerDisplay d;
        d.visible = layer.on && !layer.frozen && !(options.plotting && notPlotted) &&
                    !options.frozenLayers.contains(lower);
        d.colour = colourOf(layer.color);
        d.linetype = layer.linetype.lowercased();
        d.lineweight = layer.lineweight;
        int64_t transparency = layer.transparency;
        if (const core::LayerOverride* o = options.layerOverrides.find(lower)) {
            if (o->hasColor &&
                (o->color.tag == core::ColorTag::Index || o->color.tag == core::ColorTag::True))
                d.colour = colourOf(o->color);
            if (o->hasLinetype) d.linetype = o->linetype.lowercased();
            if (o->hasLineweight) d.lineweight = o->lineweight;
            if (o->hasTransparency) transparency = o->transparency;
        }
        if (d.lineweight < 0) d.lineweight = 25;
        d.opacity = 1.0 - double(std::min<int64_t>(std::max<int64_t>(transparency, 0), 90)) / 100.0;
        ctx.layers.set(lower, d);
        ctx.layers.set(layer.name, d);
    }
    for (const core::Linetype& lt : drawing.linetypes)
        ctx.linetypes.set(lt.name.lowercased(), lt.dashes);

    double lts = drawing.header.ltScale > 0 ? drawing.header.ltScale : 1.0;
    if (options.useCeltscale && drawing.header.celtScale > 0) lts *= drawing.header.celtScale;
    if (options.ltscaleFactor > 0) lts *= options.ltscaleFactor;
    ctx.ltscale = lts;
    ctx.fillMode = drawing.header.fillMode;
    ctx.metric = drawing.header.measurement == 1;
    return ctx;
}

} // namespace

RenderContext buildRenderContext(const core::Drawing& drawing, const DisplayOptions& options,
                                 double tolerance, double rayLength) {
    RenderContext ctx = contextWithoutExtents(drawing, options);
    ctx.tolerance = tolerance;
    ctx.rayLength = rayLength;
    return ctx;
}

RenderContext buildRenderContext(const core::Drawing& drawing, const DisplayOptions& options) {
    RenderContext ctx = contextWithoutExtents(drawing, options);
    Extents ext;
    for (const core::Entity& e : drawing.entities)
        addQuickExtents(ext, e);
    double diag = 1000.0;
    if (!(ext.minX > ext.maxX || ext.maxY < ext.minY))
        diag = std::max(std::hypot(ext.maxX - ext.minX, ext.maxY - ext.minY), 1e-6);
    if (!std::isfinite(diag)) diag = 1e300;
    ctx.tolerance = 2e-6 * diag;
    ctx.rayLength = std::max(1000.0 * diag, 1000000.0);
    if (!std::isfinite(ctx.rayLength)) ctx.rayLength = 1e300;
    return ctx;
}

std::optional<LayerDisplay> layerDisplay(const RenderContext& ctx, const rt::Str& layer) {
    if (const LayerDisplay* d = ctx.layers.find(layer)) return *d;
    if (const LayerDisplay* d = ctx.layers.find(layer.lowercased())) return *d;
    return std::nullopt;
}

ResolvedProps resolvePropsOf(const RenderContext& ctx, const rt::Str& layer, const core::Color& color,
                             const rt::Str& linetype, int64_t lineweight, double linetypeScale,
                             int64_t transparency, bool visible, const InheritedProps& inherited,
                             bool ignoreLayerState) {
    ResolvedProps r;
    bool ownLayer = true;
    rt::Str effective = layer;
    if (!inherited.topLevel && layer == "0"_s) {
        effective = inherited.layer;
        ownLayer = false;
    }
    std::optional<LayerDisplay> ld = layerDisplay(ctx, effective);
    LayerDisplay lv = ld ? *ld : LayerDisplay{};
    if (ignoreLayerState)
        r.visible = visible;
    else if (ld)
        r.visible = ownLayer ? (visible && lv.visible) : (visible && inherited.visible && lv.visible);
    else
        r.visible = ownLayer ? visible : (visible && inherited.visible);

    switch (color.tag) {
    case core::ColorTag::ByLayer:
        r.color = lv.colour;
        break;
    case core::ColorTag::ByBlock:
        r.color = inherited.color;
        break;
    case core::ColorTag::Index:
        r.color = core::aciToRgb(color.value);
        break;
    case core::ColorTag::True:
        r.color = color.value & 0xFFFFFF;
        break;
    }

    rt::Str lt = linetype.lowercased();
    double factor = 1.0;
    if (lt.empty() || lt == "bylayer"_s) {
        lt = lv.linetype;
    } else if (lt == "byblock"_s) {
        lt = inherited.linetype;
        factor = inherited.ltscaleFactor;
    }
    r.linetype = lt;
    if (lt != "continuous"_s)
        if (const rt::List<double>* d = ctx.linetypes.find(lt)) r.dashes = *d;

    if (lineweight == -2)
        r.lineweight = inherited.lineweight;
    else if (lineweight == -1)
        r.lineweight = lv.lineweight;
    else if (lineweight < 0)
        r.lineweight = 25;
    else
        r.lineweight = lineweight;

    if (transparency < 0)
        r.opacity = lv.opacity;
    else
        r.opacity = 1.0 - double(std::min<int64_t>(transparency, 90)) / 100.0;

    r.ltscale = factor * (linetypeScale > 0 ? linetypeScale : 1.0) * ctx.ltscale;
    r.layer = effective.lowercased();
    return r;
}

ResolvedProps resolveProps(const RenderContext& ctx, const core::Entity& e, const InheritedProps& inherited,
                           bool ignoreLayerState) {
    return resolvePropsOf(ctx, e.layer, e.color, e.linetype, e.lineweight, e.linetypeScale, e.transparency,
                          e.visible, inherited, ignoreLayerState);
}

DisplayItem propsItem(int32_t kind, int64_t color, int64_t lineweight, double opacity) {
    DisplayItem it;
    it.kind = kind;
    it.color = color;
    it.lineweight = lineweight;
    it.opacity = opacity;
    return it;
}

InheritedProps inheritFrom(const ResolvedProps& p, double ownLinetypeScale) {
    InheritedProps in;
    in.color = p.color;
    in.linetype = p.linetype;
    in.lineweight = p.lineweight;
    in.opacity = p.opacity;
    in.layer = p.layer;
    in.visible = true;
    in.ltscaleFactor = ownLinetypeScale;
    in.topLevel = false;
    return in;
}

} // namespace zed::render
