// The display list of a drawing's current space: one EntityDisplay per entity, with its item
// boxes, in draw order, found by handle.
#include "render/build.hpp"

#include "annot/anno.hpp"
#include "core/tables.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zed::render {

namespace {

bool finiteItem(const DisplayItem& it) {
    for (double v : it.points)
        if (!std::isfinite(v)) return false;
    return std::isfinite(it.x) && std::isfinite(it.y);
}

// Whether the display shows every annotative entity whatever scales it carries.
bool allAnnoVisible(const RenderContext& ctx) {
    int64_t mode = ctx.options.annoMode;
    return mode < 0 ? ctx.drawing.header.annoAllVisible : mode == 1;
}

rt::Str displayedAnnoScale(const RenderContext& ctx) {
    return ctx.options.annoScale.empty() ? ctx.drawing.header.annoScale : ctx.options.annoScale;
}

// An annotative entity that does not carry the displayed scale is hidden unless all are shown.
bool annoHidden(const RenderContext& ctx, const core::Entity& e) {
    if (!e.annotative || e.annoScales.empty() || allAnnoVisible(ctx)) return false;
    return !annot::isAnnoScaleOf(e, displayedAnnoScale(ctx));
}

// The entity fitted to the displayed scale when it carries that scale but shows another.
std::optional<core::Entity> scaledForAnno(const RenderContext& ctx, const core::Entity& e) {
    const rt::Str& scale = ctx.options.annoScale;
    if (!e.annotative || scale.empty() || !annot::isAnnoScaleOf(e, scale)) return std::nullopt;
    rt::Str current = annot::annoScaleOf(ctx.drawing, e);
    if (current.lowercased() == scale.lowercased()) return std::nullopt;
    core::Entity copy = annot::scaleEntityForAnno(ctx.drawing, e, current, scale);
    double ratio = annot::annoScaleRatio(ctx.drawing, scale);
    if (core::payloadIf<core::DimensionData>(copy)) {
        core::payloadMut<core::DimensionData>(copy).overrides.set("DIMSCALE"_s, ratio);
    } else if (core::payloadIf<core::LeaderData>(copy)) {
        core::payloadMut<core::LeaderData>(copy).overrides.set("DIMSCALE"_s, ratio);
    } else if (const core::MLeaderData* ml = core::payloadIf<core::MLeaderData>(copy)) {
        std::optional<core::MLeaderStyle> style = core::getMLeaderStyle(ctx.drawing, ml->style);
        double h = ml->textHeight, a = ml->arrowSize;
        if (!(h > 0)) h = ratio * (style ? style->textHeight : 2.5);
        if (!(a > 0)) a = ratio * (style ? style->arrowSize : 2.5);
        core::MLeaderData& m = core::payloadMut<core::MLeaderData>(copy);
        m.textHeight = h;
        m.arrowSize = a;
    }
    copy.annotative = false;
    copy.annoScales = {};
    return copy;
}

} // namespace

EntityDisplay entityDisplay(RenderContext& ctx, const core::Entity& original) {
    EntityDisplay d;
    d.handle = original.handle;
    if (annoHidden(ctx, original)) return d;
    ctx.clipRanges = {};
    ctx.collectClipRanges = true;
    ctx.itemBudget = kExpansionWorkBudget;
    ctx.budgetExhausted = false;
    std::optional<core::Entity> resized = scaledForAnno(ctx, original);
    const core::Entity& entity = resized ? *resized : original;
    rt::List<DisplayItem> items;
    entityItems(ctx, entity, InheritedProps{}, false, items);
    ctx.collectClipRanges = false;
    d.clipRanges = ctx.clipRanges;
    ctx.clipRanges = {};

    // A twisted view (a rotated viewport) turns what it shows about its view centre.
    // The drawing store keeps no match-orientation flag on entities yet, so annotative entities are
    // turned like the rest.
    double twist = ctx.options.twist;
    if (twist != 0 && std::isfinite(twist)) {
        double c = std::cos(twist), sn = std::sin(twist);
        double ox = ctx.options.viewCentreX, oy = ctx.options.viewCentreY;
        ItemMatrix m{c, sn, -sn, c, ox - (c * ox - sn * oy), oy - (sn * ox + c * oy)};
        rt::List<DisplayItem> turned = rt::List<DisplayItem>::withCapacity(items.size());
        for (const DisplayItem& it : items) {
            DisplayItem t = transformItem(it, m);
            t.x = m.a * it.x + m.c * it.y + m.e;
            t.y = m.b * it.x + m.d * it.y + m.f;
            if (!it.gradientName.empty()) t.gradientAngle = it.gradientAngle + twist;
            turned.push(t);
        }
        items = std::move(turned);
        for (int64_t r = 0; r < d.clipRanges.size(); ++r)
            d.clipRanges.update(r, [&](ClipRange& range) {
                for (int64_t k = 0; k < range.polygons.size(); ++k)
                    range.polygons.update(k, [&](rt::List<geom::Point2>& poly) {
                        for (int64_t j = 0; j < poly.size(); ++j) {
                            geom::Point2 p = poly[j];
                            poly.set(j,
                                     geom::Point2{m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f});
                        }
                    });
            });
    }

    // Damaged geometry (a coordinate that is not a number) draws nothing; coordinates beyond 1e15
    // are kept but mark the entity as unbounded, like rays.
    bool allFinite = true;
    for (const DisplayItem& it : items)
        if (!finiteItem(it)) allFinite = false;
    if (!allFinite) {
        rt::List<DisplayItem> kept;
        for (const DisplayItem& it : items)
            if (finiteItem(it)) kept.push(it);
        items = std::move(kept);
        d.clipRanges = {};
    }
    d.itemBounds.reserve(4 * items.size());
    for (const DisplayItem& it : items) {
        auto b = itemBox(it);
        for (double v : b)
            d.itemBounds.push(v);
        d.minX = std::min(d.minX, b[0]);
        d.minY = std::min(d.minY, b[1]);
        d.maxX = std::max(d.maxX, b[2]);
        d.maxY = std::max(d.maxY, b[3]);
    }
    core::EntityKind k = entity.kind();
    d.unbounded = k == core::EntityKind::RAY || k == core::EntityKind::XLINE ||
                  (!items.empty() && std::max({std::fabs(d.minX), std::fabs(d.minY), std::fabs(d.maxX),
                                               std::fabs(d.maxY)}) > 1e15);
    d.items = std::move(items);
    return d;
}

DisplayList buildDisplayList(const core::Drawing& drawing, const DisplayOptions& options) {
    auto started = std::chrono::steady_clock::now();
    DisplayList list;
    list.options = options;
    RenderContext ctx = buildRenderContext(drawing, options);
    list.entities.reserve(drawing.entities.size());
    for (const core::Entity& e : drawing.entities) {
        EntityDisplay d = entityDisplay(ctx, e);
        int64_t index = list.entities.size();
        if (!d.unbounded && d.minX <= d.maxX && d.minY <= d.maxY) {
            list.extMinX = std::min(list.extMinX, d.minX);
            list.extMinY = std::min(list.extMinY, d.minY);
            list.extMaxX = std::max(list.extMaxX, d.maxX);
            list.extMaxY = std::max(list.extMaxY, d.maxY);
        }
        list.handleIndex.set(d.handle, index);
        noteDependencies(list, e);
        list.drawOrder.push(index);
        list.entities.push(std::move(d));
    }
    list.changeCount = drawing.entityRevision;
    list.tableChangeCount = drawing.tableRevision;
    list.pdmode = drawing.header.pointMode;
    list.pdsize = drawing.header.pointSize;
    list.buildKey = displayKey(drawing, options);
    buildCullGrid(list, list.extMinX, list.extMinY, list.extMaxX, list.extMaxY);
    list.blockCache = ctx.blockCache;
    list.imageCache = ctx.imageCache;
    list.hatchLineCache = ctx.hatchLineCache;
    list.tolerance = ctx.tolerance;
    list.rayLength = ctx.rayLength;
    list.buildMillis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return list;
}

} // namespace zed::render
