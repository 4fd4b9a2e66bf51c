// Display items of the annotation kinds that are drawn through generated plain entities (tables
// and multilines): each generated entity is built like any other, inheriting the owner's resolved
// properties, one composite level deeper.
//
//     render::generatedItems(ctx, tableEntity, props, false, out);
#pragma once

#include "render/display_types.hpp"

namespace zed::render {

// The plain entities that stand for a TABLE or MLINE entity (empty for other kinds).
rt::List<core::Entity> generatedEntities(const RenderContext& ctx, const core::Entity& entity);
void generatedItems(RenderContext& ctx, const core::Entity& entity, const ResolvedProps& props, bool ignoreLayerState,
                    rt::List<DisplayItem>& out);

} // namespace zed::render
