#include "render/dims.hpp"

#include "annot/annotation_geometry.hpp"
#include "annot/dimbreak.hpp"

namespace zed::render {

using core::EntityKind;

namespace {

void buildAll(RenderContext& ctx, const rt::List<core::Entity>& parts, const InheritedProps& inherited,
              bool ignoreLayerState, rt::List<DisplayItem>& out) {
    for (const core::Entity& part : parts)
        entityItems(ctx, part, inherited, ignoreLayerState, out);
}

void pointPath(const RenderContext& ctx, const rt::List<geom::Point2>& pts, const ResolvedProps& props,
               rt::List<DisplayItem>& out) {
    rt::List<double> flat;
    for (const geom::Point2& p : pts)
        flat.append({p.x, p.y});
    strokePath(ctx, out, flat, false, props);
}

} // namespace

bool annotationItems(RenderContext& ctx, const core::Entity& e, const ResolvedProps& props,
                     bool ignoreLayerState, rt::List<DisplayItem>& out) {
    const InheritedProps inherited = inheritFrom(props, e.linetypeScale);
    switch (e.kind()) {
    case EntityKind::DIMENSION: {
        const std::optional<core::DimensionData> dim = annot::annoScaledDimension(ctx.drawing, e);
        if (!dim) return true;
        ++ctx.compositeDepth;
        const annot::DimGeometry g = annot::dimensionGeometry(ctx.drawing, *dim, false, e.handle);
        if (!g.entities.empty()) {
            buildAll(ctx, g.entities, inherited, ignoreLayerState, out);
        } else if (!dim->blockName.empty()) {
            if (std::optional<rt::List<DisplayItem>> items = blockItems(ctx, dim->blockName, inherited))
                out.append(*items);
        }
        --ctx.compositeDepth;
        return true;
    }
    case EntityKind::LEADER: {
        const rt::List<core::Entity> parts = annot::leaderGeometry(ctx.drawing, e);
        if (!parts.empty())
            buildAll(ctx, parts, inherited, ignoreLayerState, out);
        else if (const core::LeaderData* l = core::payloadIf<core::LeaderData>(e))
            pointPath(ctx, l->vertices, props, out);
        return true;
    }
    case EntityKind::MULTILEADER: {
        const rt::List<core::Entity> parts = annot::mleaderGeometry(ctx.drawing, e);
        if (!parts.empty()) {
            buildAll(ctx, parts, inherited, ignoreLayerState, out);
        } else if (const core::MLeaderData* m = core::payloadIf<core::MLeaderData>(e)) {
            for (const rt::List<geom::Point2>& line : m->leaders)
                pointPath(ctx, line, props, out);
        }
        return true;
    }
    case EntityKind::TOLERANCE:
        ++ctx.compositeDepth;
        buildAll(ctx, annot::toleranceGeometry(ctx.drawing, e), inherited, ignoreLayerState, out);
        --ctx.compositeDepth;
        return true;
    default:
        return false;
    }
}

} // namespace zed::render
