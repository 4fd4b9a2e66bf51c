#include "annot/annotation_geometry.hpp"

#include "annot/dimbreak7.hpp"

namespace zed::annot {

rt::List<geom::Primitive> keepCurveShapes(const rt::List<core::Entity>& entities) {
    return breakCurvePieces(entities);
}

} // namespace zed::annot
