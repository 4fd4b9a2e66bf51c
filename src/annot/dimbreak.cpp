#include "annot/dimbreak.hpp"

#include "core/tables.hpp"

namespace zed::annot {

using geom::AffineTransform;
using geom::Primitive;

using core::EntityKind;

namespace {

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
    case EntityKind::INSERT: {
        const core::InsertData* insert = core::payloadIf<core::InsertData>(entity.payload);
        if (!insert || depth >= 4) return {};
        const std::optional<core::Block> block = core::getBlock(drawing, insert->blockName);
        if (!block) return {};
        // The block's curves are collected once and then placed in every array cell.
        rt::List<Primitive> local;
        for (const core::Entity& e : block->entities) {
            if (local.size() >= limit) break;
            if (e.kind() != EntityKind::ATTDEF)
                local.append(collect(drawing, e, depth + 1, limit - local.size()));
        }
        rt::List<Primitive> out;
        if (local.empty()) return out;
        const int64_t rows = std::max<int64_t>(insert->rowCount, 1),
                      columns = std::max<int64_t>(insert->columnCount, 1);
        int64_t cells = 0;
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c) {
                if (cells++ == geom::kMaxArrayCells) return out;
                const AffineTransform t =
                    geom::insertCellTransform(*insert, block->baseX, block->baseY, r, c);
                for (const Primitive& p : local) {
                    if (out.size() >= limit) return out;
                    out.push(geom::transformPrimitive(p.kind, p.payload, t));
                }
            }
        return out;
    }
    default:
        // Text boxes, attribute boxes and the lines of dimensions and leaders come from the text and
        // annotation layout, which this kernel does not do.
        return {};
    }
}

} // namespace

rt::List<Primitive> breakGeometry(const core::Drawing& drawing, const core::Entity& entity, int64_t depth) {
    return collect(drawing, entity, depth, kMaxBreakPrimitives);
}

} // namespace zed::annot
