#include "cmd/annotation_services.hpp"

#include "core/tables.hpp"
#include "query/pieces.hpp"

namespace zed::cmd {

rt::List<core::Point2> textBoxCorners(const core::Drawing& drawing, const core::Entity& entity) {
    // Stand-in until the text layout of the text subsystem is in place: the box that picking and
    // extents already use, from the style's font metrics as the spatial index estimates them.
    switch (entity.kind()) {
    case core::EntityKind::TEXT:
    case core::EntityKind::MTEXT:
    case core::EntityKind::ATTDEF:
        return query::textBox(drawing, entity);
    default:
        return {};
    }
}

double getAnnoScaleFactor(const core::Drawing& drawing, const core::Entity& entity) {
    if (!entity.annotative) return 1.0;
    rt::Str name = drawing.header.annoScale;
    bool listed = entity.annoScales.empty();
    for (const rt::Str& s : entity.annoScales)
        listed = listed || core::sameName(s, name);
    if (!listed) name = entity.annoScales[0];
    const std::optional<int64_t> i = core::findScaleIndex(drawing, name);
    if (!i) return 1.0;
    const core::AnnoScale& scale = drawing.scales[*i];
    if (!(scale.paperUnits != 0.0)) return 1.0;
    return scale.drawingUnits / scale.paperUnits;
}

} // namespace zed::cmd
