// The layer states that selection and snapping ask about (which layers are off, frozen or locked),
// and what object snapping takes from the editor state besides the cursor.
//
//     cmd::LayerFlagSets flags = cmd::collectLayerFlags(drawing);
//     if (cmd::isLayerHidden(flags, "Walls"_s)) skip();
//     cmd::SnapContext ctx = cmd::buildSnapContext(st);   // base point, pending pieces, ignored handles
#pragma once

#include "query/types.hpp"
#include "rt/rt.hpp"

namespace zed::core {
struct Drawing;
}

namespace zed::cmd {

struct EditorState;

// Three sets of lower-cased layer names.
struct LayerFlagSets {
    rt::Set<rt::Str> off;
    rt::Set<rt::Str> frozen;
    rt::Set<rt::Str> locked;
    bool operator==(const LayerFlagSets&) const = default;
};

LayerFlagSets collectLayerFlags(const core::Drawing& drawing);

// True when the layer (any case) is off or frozen; a locked layer is not hidden.
bool isLayerHidden(const LayerFlagSets& flags, const rt::Str& layer);

// An acquired tracking point as snapping receives it.
struct SnapTrackPoint {
    double x = 0.0;
    double y = 0.0;
    int32_t kind = 0;
    int64_t handle = 0;
    bool operator==(const SnapTrackPoint&) const = default;
};

// What object snapping takes from the editor state.
struct SnapContext {
    bool basePointSet = false;
    query::Point2 basePoint;
    rt::List<SnapTrackPoint> trackPoints;
    rt::List<query::EntityPiece> pieces; // of the entities the running command built but did not add
    bool snapHatches = false;
    rt::Set<int64_t> ignore; // the entities a grip edit drags
    bool operator==(const SnapContext&) const = default;
};

SnapContext buildSnapContext(const EditorState& st);

} // namespace zed::cmd
