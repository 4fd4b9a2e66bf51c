#include "cmd/layer_flags.hpp"

#include "cmd/editor_types.hpp"
#include "core/drawing.hpp"
#include "query/pieces.hpp"

namespace zed::cmd {

LayerFlagSets collectLayerFlags(const core::Drawing& drawing) {
    LayerFlagSets out;
    for (const core::Layer& layer : drawing.layers) {
        rt::Str key = layer.name.lowercased();
        if (!layer.on) out.off.insert(key);
        if (layer.frozen) out.frozen.insert(key);
        if (layer.locked) out.locked.insert(key);
    }
    return out;
}

bool isLayerHidden(const LayerFlagSets& flags, const rt::Str& layer) {
    if (flags.off.empty() && flags.frozen.empty()) return false;
    rt::Str key = layer.lowercased();
    return flags.off.contains(key) || flags.frozen.contains(key);
}

SnapContext buildSnapContext(const EditorState& st) {
    SnapContext ctx;
    ctx.basePointSet = st.rubberBandOn;
    ctx.basePoint = st.rubberBandFrom;
    ctx.snapHatches = st.drawing.headerVars.getOr("$OSNAPHATCH"_s, ""_s) == "1"_s;
    for (const TrackPoint& t : st.trackPoints)
        ctx.trackPoints.push(SnapTrackPoint{t.x, t.y, t.kind, t.handle});
    if (!st.step.entities.empty()) {
        query::BlockPiecesCache cache;
        for (const core::Entity& e : st.step.entities) {
            query::EntityExtent extent = query::entityPiecesFull(st.drawing, e, cache);
            for (const query::EntityPiece& p : extent.pieces)
                ctx.pieces.push(p);
        }
    }
    if (st.commandName == "_GRIP"_s)
        for (Handle h : st.step.handles)
            ctx.ignore.insert(h);
    return ctx;
}

} // namespace zed::cmd
