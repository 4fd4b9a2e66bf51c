#include "annot/dimbreak.hpp"

#include "annot/annotation_geometry.hpp"
#include "cmd/annotation_services.hpp"
#include "core/tables.hpp"

namespace zed::annot {

using geom::AffineTransform;
using geom::Primitive;

using core::EntityKind;
using namespace rt::literals;

namespace {

// The closed box around a text (a TEXT, MTEXT or ATTDEF entity), if it has one.
rt::List<Primitive> textOutline(const core::Drawing& drawing, const core::Entity& text) {
    return geom::closedOutline(cmd::textBoxCorners(drawing, text));
}

// The boxes of a reference's own attributes: visible ones (flags 0) with text, where they stand.
void appendAttributeBoxes(const core::Drawing& drawing, const core::InsertData& insert, int64_t limit,
                          rt::List<Primitive>& out) {
    for (const core::AttributeRecord& a : insert.attributes) {
        if (out.size() >= limit) return;
        if (a.flags != 0 || a.text.contents.empty()) continue;
        core::Entity text; // the defaults of a new entity
        core::setPayload(text, a.text);
        out.append(textOutline(drawing, text));
    }
}

// At most `limit` primitives of the entity, in the order the whole list would have them.
rt::List<Primitive> collect(const core::Drawing& drawing, const core::Entity& entity, int64_t depth,
                            int64_t limit) {
    switch (entity.kind()) {
    case EntityKind::LINE:
    case EntityKind::RAY:
    case EntityKind::XLINE:
    case EntityKind::LWPOLYLINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::SPLINE:
        if (limit < 1) return {};
        return {Primitive{entity.kind(), entity.payload}};
    case EntityKind::TEXT:
    case EntityKind::MTEXT:
    case EntityKind::ATTDEF:
        if (limit < 1) return {};
        return textOutline(drawing, entity);
    case EntityKind::INSERT: {
        const core::InsertData* insert = core::payloadIf<core::InsertData>(entity.payload);
        if (!insert) return {};
        rt::List<Primitive> out;
        const std::optional<core::Block> block =
            depth < 4 ? core::getBlock(drawing, insert->blockName) : std::nullopt;
        if (block) {
            // The block's curves are collected once and then placed in every array cell.
            rt::List<Primitive> local;
            for (const core::Entity& e : block->entities) {
                if (local.size() >= limit) break;
                if (e.kind() != EntityKind::ATTDEF)
                    local.append(collect(drawing, e, depth + 1, limit - local.size()));
            }
            const int64_t rows = local.empty() ? 0 : std::max<int64_t>(insert->rowCount, 1),
                          columns = std::max<int64_t>(insert->columnCount, 1);
            int64_t cells = 0;
            bool full = false;
            for (int64_t r = 0; r < rows && !full; ++r)
                for (int64_t c = 0; c < columns && !full; ++c) {
                    full = cells++ == geom::kMaxArrayCells;
                    if (full) break;
                    const AffineTransform t =
                        geom::insertCellTransform(*insert, block->baseX, block->baseY, r, c);
                    for (const Primitive& p : local) {
                        full = out.size() >= limit;
                        if (full) break;
                        out.push(geom::transformPrimitive(p.kind, p.payload, t));
                    }
                }
        }
        // Attributes stand in drawing coordinates: once, whatever the cells, also without a block.
        appendAttributeBoxes(drawing, *insert, limit, out);
        return out;
    }
    case EntityKind::DIMENSION: {
        std::optional<core::DimensionData> dim = annoScaledDimension(drawing, entity);
        if (!dim || limit < 1) return {};
        // Its own lines, unbroken, without what lies on the layer of definition points.
        dim->breakObjects = {};
        dim->manualBreaks = {};
        rt::List<Primitive> out;
        for (const core::Entity& e : dimensionGeometry(drawing, *dim, false, 0).entities)
            if ((e.kind() == EntityKind::LINE || e.kind() == EntityKind::ARC) &&
                e.layer.lowercased() != "defpoints"_s)
                out.push(Primitive{e.kind(), e.payload});
        return out;
    }
    case EntityKind::LEADER:
        if (limit < 1) return {};
        return keepCurveShapes(leaderGeometry(drawing, entity));
    case EntityKind::MULTILEADER:
        if (limit < 1) return {};
        return keepCurveShapes(mleaderGeometry(drawing, entity));
    default:
        return {};
    }
}

} // namespace

rt::List<Primitive> breakGeometry(const core::Drawing& drawing, const core::Entity& entity, int64_t depth) {
    return collect(drawing, entity, depth, kMaxBreakPrimitives);
}

std::optional<core::DimensionData> annoScaledDimension(const core::Drawing& drawing,
                                                       const core::Entity& entity) {
    if (entity.kind() != EntityKind::DIMENSION) return std::nullopt;
    const core::DimensionData* d = core::payloadIf<core::DimensionData>(entity.payload);
    if (!d) return std::nullopt;
    core::DimensionData copy = *d;
    if (entity.annotative) copy.overrides.set("DIMSCALE"_s, cmd::getAnnoScaleFactor(drawing, entity));
    return copy;
}

} // namespace zed::annot
