// The build key and the incremental update of a display list: after a change of entities only the
// touched entities are built again; a change of tables, of the key's header settings or of fonts
// builds the list whole.
#include "render/build.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

namespace zed::render {

namespace {

void recomputeExtents(DisplayList& list) {
    list.extMinX = list.extMinY = 1e300;
    list.extMaxX = list.extMaxY = -1e300;
    for (int64_t i : list.drawOrder) {
        const EntityDisplay& d = list.entities[i];
        if (d.unbounded || d.minX > d.maxX || d.maxY < d.minY) continue;
        list.extMinX = std::min(list.extMinX, d.minX);
        list.extMinY = std::min(list.extMinY, d.minY);
        list.extMaxX = std::max(list.extMaxX, d.maxX);
        list.extMaxY = std::max(list.extMaxY, d.maxY);
    }
}

void replaceSlot(DisplayList& list, RenderContext& ctx, int64_t s, const core::Entity& entity) {
    const EntityDisplay& old = list.entities[s];
    gridRemove(list, s, old.minX, old.minY, old.maxX, old.maxY, old.unbounded);
    EntityDisplay fresh = entityDisplay(ctx, entity);
    list.entities.set(s, fresh);
    gridInsert(list, list.entities[s], s);
}

} // namespace

rt::Str numberKey(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return rt::Str(std::string_view(buf, size_t(r.ptr - buf)));
}

rt::Str displayKey(const core::Drawing& d, const DisplayOptions& o) {
    const core::DrawingHeader& h = d.header;
    rt::Str bar = "|"_s;
    rt::Str clipFrame = "2"_s;
    if (const rt::Str* v = d.headerVars.find("$XCLIPFRAME"_s)) clipFrame = *v;
    rt::Str anno;
    if ((o.annoMode < 0 && h.annoAllVisible) || o.annoMode == 1)
        anno = "anno:all"_s;
    else
        anno = "anno:"_s + (o.annoScale.empty() ? h.annoScale : o.annoScale).lowercased();
    // Loaded shape fonts by name: their glyphs change how stroked text looks.
    std::vector<std::string> fonts;
    for (const auto& [key, font] : d.shapeFonts) fonts.push_back(key.str() + ":" + font.name.str());
    std::sort(fonts.begin(), fonts.end());
    std::string fontPart;
    for (size_t i = 0; i < fonts.size(); ++i) fontPart += (i ? "," : "") + fonts[i];
    return numberKey(h.ltScale) + bar + numberKey(h.celtScale) + bar + rt::Str::of(h.fillMode) + bar +
           rt::Str::of(h.measurement) + bar + rt::Str::of(h.pointMode) + bar + numberKey(h.pointSize) + bar +
           rt::Str::of(h.qtextMode) + bar + rt::Str::of(h.attMode) + bar + clipFrame + bar + anno + bar +
           rt::Str(fontPart);
}

DisplayList updateDisplayList(const DisplayList& previous, const core::Drawing& drawing,
                              const rt::Set<int64_t>& changed) {
    if (drawing.tableRevision != previous.tableChangeCount || displayKey(drawing, previous.options) != previous.buildKey ||
        previous.handleIndex.size() != previous.drawOrder.size())
        return buildDisplayList(drawing, previous.options);

    auto started = std::chrono::steady_clock::now();
    DisplayList list = previous;
    RenderContext ctx = buildRenderContext(drawing, list.options);
    ctx.blockCache = list.blockCache;
    ctx.imageCache = list.imageCache;
    ctx.hatchLineCache = list.hatchLineCache;
    double oldW = list.extMaxX - list.extMinX, oldH = list.extMaxY - list.extMinY;
    bool oldEmpty = list.extMinX > list.extMaxX || list.extMinY > list.extMaxY;
    bool touched = false;

    const core::EntityList& current = drawing.entities;
    bool sameOrder = current.size() == list.drawOrder.size();
    if (sameOrder) {
        int64_t p = 0;
        for (const core::Entity& e : current) {
            if (list.entities[list.drawOrder[p]].handle != e.handle) {
                sameOrder = false;
                break;
            }
            ++p;
        }
    }
    if (sameOrder) {
        if (!changed.empty()) {
            int64_t p = 0;
            for (const core::Entity& e : current) {
                if (changed.contains(e.handle)) {
                    replaceSlot(list, ctx, list.drawOrder[p], e);
                    touched = true;
                }
                ++p;
            }
        }
    } else {
        rt::Set<int64_t> present;
        for (const core::Entity& e : current) present.insert(e.handle);
        for (int64_t s = 0; s < list.entities.size(); ++s) {
            const EntityDisplay& d = list.entities[s];
            if (!d.live || present.contains(d.handle)) continue;
            gridRemove(list, s, d.minX, d.minY, d.maxX, d.maxY, d.unbounded);
            list.handleIndex.remove(d.handle);
            EntityDisplay empty;
            empty.live = false;
            list.entities.set(s, empty);
            list.freeSlots.push(s);
        }
        rt::List<int64_t> newOrder = rt::List<int64_t>::withCapacity(current.size());
        for (const core::Entity& e : current) {
            int64_t s;
            if (const int64_t* at = list.handleIndex.find(e.handle)) {
                s = *at;
                if (changed.contains(e.handle)) replaceSlot(list, ctx, s, e);
            } else {
                EntityDisplay fresh = entityDisplay(ctx, e);
                if (list.freeSlots.empty()) {
                    s = list.entities.size();
                    list.entities.push(fresh);
                } else {
                    s = list.freeSlots.pop();
                    list.entities.set(s, fresh);
                }
                list.handleIndex.set(e.handle, s);
                gridInsert(list, list.entities[s], s);
            }
            newOrder.push(s);
        }
        list.drawOrder = std::move(newOrder);
        touched = true;
    }
    list.blockCache = ctx.blockCache;
    list.imageCache = ctx.imageCache;
    list.hatchLineCache = ctx.hatchLineCache;
    list.changeCount = drawing.entityRevision;
    if (touched) {
        recomputeExtents(list);
        list.drawRank = drawRanks(list.entities.size(), list.drawOrder);
        bool newEmpty = list.extMinX > list.extMaxX || list.extMinY > list.extMaxY;
        double w = list.extMaxX - list.extMinX, h = list.extMaxY - list.extMinY;
        bool keepExtents = newEmpty || (!oldEmpty && w <= 2 * std::max(oldW, 1e-9) && h <= 2 * std::max(oldH, 1e-9));
        bool keepCount = list.drawOrder.size() <= 2 * std::max<int64_t>(list.gridEntryCount, 16);
        if (!(keepExtents && keepCount)) buildCullGrid(list, list.extMinX, list.extMinY, list.extMaxX, list.extMaxY);
    }
    list.buildMillis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return list;
}

} // namespace zed::render
