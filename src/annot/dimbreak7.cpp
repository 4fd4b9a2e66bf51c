#include "annot/dimbreak7.hpp"

namespace zed::annot {

using core::EntityKind;

rt::List<geom::Primitive> breakCurvePieces(const rt::List<core::Entity>& entities) {
    rt::List<geom::Primitive> out;
    for (const core::Entity& e : entities)
        if (e.kind() == EntityKind::LINE || e.kind() == EntityKind::LWPOLYLINE ||
            e.kind() == EntityKind::ARC || e.kind() == EntityKind::SPLINE)
            out.push(geom::Primitive{e.kind(), e.payload});
    return out;
}

} // namespace zed::annot
