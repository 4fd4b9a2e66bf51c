#include "cmd/layer_flags.hpp"

#include "core/drawing.hpp"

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

} // namespace zed::cmd
