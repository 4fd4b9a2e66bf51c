// The layer states that selection and snapping ask about: which layers are off, frozen or locked.
//
//     cmd::LayerFlagSets flags = cmd::collectLayerFlags(drawing);
//     if (cmd::isLayerHidden(flags, "Walls"_s)) skip();
#pragma once

#include "rt/rt.hpp"

namespace zed::core {
struct Drawing;
}

namespace zed::cmd {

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

} // namespace zed::cmd
