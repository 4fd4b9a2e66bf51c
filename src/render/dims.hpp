// Display items of the annotation kinds drawn from generated entities: dimensions, leaders,
// multileaders and feature control frames. Each generated entity is built like any other entity,
// inheriting the annotation's resolved properties (its ByBlock pieces take the annotation's colour).
//
//     render::annotationItems(ctx, dimensionEntity, props, inherited, false, out);   // appends to out
#pragma once

#include "render/build.hpp"

namespace zed::render {

// Appends the items of a DIMENSION, LEADER, MULTILEADER or TOLERANCE; false for any other kind.
bool annotationItems(RenderContext& ctx, const core::Entity& entity, const ResolvedProps& props,
                     bool ignoreLayerState, rt::List<DisplayItem>& out);

} // namespace zed::render
