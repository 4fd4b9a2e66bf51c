// The display list of a drawing's current space: one EntityDisplay per entity, with its item
// boxes, in draw order, found by handle.
#include "render/build.hpp"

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

} // namespace

EntityDisplay entityDisplay(RenderContext& ctx, const core::Entity& entity) {
    EntityDisplay d;
    d.handle = entity.handle;
    ctx.clipRanges = {};
    ctx.collectClipRanges = true;
    ctx.itemBudget = kExpansionWorkBudget;
    ctx.budgetExhausted = false;
    rt::List<DisplayItem> items;
    entityItems(ctx, entity, InheritedProps{}, false, items);
    ctx.collectClipRanges = false;
    d.clipRanges = ctx.clipRanges;
    ctx.clipRanges = {};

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
    list.tolerance = ctx.tolerance;
    list.rayLength = ctx.rayLength;
    list.buildMillis =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return list;
}

} // namespace zed::render
