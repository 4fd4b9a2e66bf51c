// Tables and multilines drawn through their generated entities.
#include "render/annot_items.hpp"

#include "annot/mline.hpp"
#include "annot/table.hpp"
#include "render/build.hpp"

namespace zed::render {

rt::List<core::Entity> generatedEntities(const RenderContext& ctx, const core::Entity& e) {
    if (e.kind() == core::EntityKind::TABLE) return annot::tableToEntities(ctx.drawing, e);
    if (const core::MLineData* m = core::payloadIf<core::MLineData>(e))
        return annot::mlineGeometry(ctx.drawing, annot::mlineArgsOf(ctx.drawing, *m, ctx.fillMode));
    return {};
}

void generatedItems(RenderContext& ctx, const core::Entity& e, const ResolvedProps& props, bool ignoreLayerState,
                    rt::List<DisplayItem>& out) {
    rt::List<core::Entity> parts = generatedEntities(ctx, e);
    if (parts.empty()) return;
    InheritedProps inherited = inheritFrom(props, e.linetypeScale);
    ctx.compositeDepth += 1;
    for (const core::Entity& part : parts) entityItems(ctx, part, inherited, ignoreLayerState, out);
    ctx.compositeDepth -= 1;
}

} // namespace zed::render
