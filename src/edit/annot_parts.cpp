#include "edit/annot_parts.hpp"

#include "annot/dim7.hpp"
#include "annot/leader.hpp"
#include "annot/mleader7.hpp"
#include "annot/mline.hpp"
#include "annot/table.hpp"
#include "annot/tolerance.hpp"
#include "cmd/annotation_services.hpp"
#include "core/tables.hpp"

namespace zed::edit {

using namespace rt::literals;

rt::List<Entity> dimensionParts(const core::Drawing& drawing, const Entity& entity) {
    const auto* d = core::payloadIf<core::DimensionData>(entity);
    if (!d || entity.kind() != EntityKind::DIMENSION) return {};
    core::DimensionData dim = *d;
    if (entity.annotative) dim.overrides.set("DIMSCALE"_s, cmd::getAnnoScaleFactor(drawing, entity));
    return annot::dimensionGeometry(drawing, dim, false, entity.handle).entities;
}

Entity standAlonePart(const core::Drawing& drawing, const Entity& parent, Entity part) {
    const bool onZero = part.layer == "0"_s;
    // The parent's layer is looked up at most once, and only when a ByBlock value needs it.
    std::optional<std::optional<core::Layer>> layer;
    auto parentLayer = [&]() -> const std::optional<core::Layer>& {
        if (!layer) layer = core::getLayer(drawing, parent.layer);
        return *layer;
    };
    part.handle = 0;
    if (onZero) part.layer = parent.layer;
    if (part.color.tag == core::ColorTag::ByBlock) {
        if (parent.color.tag != core::ColorTag::ByLayer) part.color = parent.color;
        else if (onZero) part.color = core::Color::byLayer();
        else part.color = parentLayer() ? parentLayer()->color : core::Color::byLayer();
    }
    if (part.linetype.lowercased() == "byblock"_s) {
        if (parent.linetype.lowercased() != "bylayer"_s) part.linetype = parent.linetype;
        else if (onZero) part.linetype = "ByLayer"_s;
        else part.linetype = parentLayer() ? parentLayer()->linetype : "ByLayer"_s;
    }
    if (part.lineweight == -2) {
        if (parent.lineweight != -1) part.lineweight = parent.lineweight;
        else if (onZero) part.lineweight = -1;
        else part.lineweight = parentLayer() ? parentLayer()->lineweight : -1;
    }
    part.visible = part.visible && parent.visible;
    return part;
}

rt::List<Entity> annotationParts(const core::Drawing& drawing, const Entity& entity) {
    rt::List<Entity> raw;
    switch (entity.kind()) {
    case EntityKind::DIMENSION: raw = dimensionParts(drawing, entity); break;
    case EntityKind::LEADER: raw = annot::leaderGeometry(drawing, entity); break;
    case EntityKind::MULTILEADER: raw = annot::mleaderGeometry(drawing, entity); break;
    case EntityKind::TABLE: raw = annot::tableToEntities(drawing, entity); break;
    case EntityKind::MLINE:
        if (const auto* m = core::payloadIf<core::MLineData>(entity))
            raw = annot::mlineGeometry(drawing, annot::mlineArgsOf(drawing, *m, false));
        break;
    case EntityKind::TOLERANCE: raw = annot::toleranceGeometry(drawing, entity); break;
    default: return {};
    }
    rt::List<Entity> out = rt::List<Entity>::withCapacity(raw.size());
    for (const Entity& p : raw) out.push(standAlonePart(drawing, entity, p));
    return out;
}

} // namespace zed::edit
