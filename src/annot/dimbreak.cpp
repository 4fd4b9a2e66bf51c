#include "annot/dimbreak.hpp"

#include "core/tables.hpp"
#include "geom/payload.hpp"

namespace zed::annot {

using geom::AffineTransform;
using geom::Primitive;
namespace detail = geom::detail;

using core::EntityKind;

rt::List<Primitive> breakGeometry(const core::Drawing& drawing, const core::Entity& entity, int64_t depth) {
    switch (entity.kind) {
    case EntityKind::LINE:
    case EntityKind::RAY:
    case EntityKind::XLINE:
    case EntityKind::LWPOLYLINE:
    case EntityKind::CIRCLE:
    case EntityKind::ARC:
    case EntityKind::ELLIPSE:
    case EntityKind::SPLINE:
        return {Primitive{entity.kind, entity.payload}};
    case EntityKind::INSERT: {
        const core::InsertData* insert = detail::payloadAs<core::InsertData>(entity.payload);
        if (!insert || depth >= 4) return {};
        const std::optional<core::Block> block = core::getBlock(drawing, insert->blockName);
        if (!block) return {};
        // The block's curves are collected once and then placed in every array cell.
        rt::List<Primitive> local;
        for (const core::Entity& e : block->entities)
            if (e.kind != EntityKind::ATTDEF) local.append(breakGeometry(drawing, e, depth + 1));
        const int64_t rows = std::max<int64_t>(insert->rowCount, 1),
                      columns = std::max<int64_t>(insert->columnCount, 1);
        rt::List<Primitive> out;
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < columns; ++c) {
                const AffineTransform t =
                    geom::insertCellTransform(*insert, block->baseX, block->baseY, r, c);
                for (const Primitive& p : local)
                    out.push(geom::transformPrimitive(p.kind, p.payload, t));
            }
        return out;
    }
    default:
        // Text boxes, attribute boxes and the lines of dimensions and leaders come from the text and
        // annotation layout, which this kernel does not do.
        return {};
    }
}

} // namespace zed::annot
