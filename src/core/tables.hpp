// Table records found by name, the name rule they are found by, the annotation scale lists and the
// factor of the current annotation scale, and creation of a missing layer.
//
//     if (auto i = core::findLayerIndex(drawing, "walls"_s)) ...      // finds "Walls" too
//     int64_t layer = core::ensureLayer(drawing, "Doors"_s);         // created when missing
//     double f = core::annoScaleFactor(drawing);                     // 100 for "1:100"
#pragma once

#include "core/drawing_types.hpp"

#include <optional>

namespace zed::core {

// Two names are the same when their bytes are equal, or when they have the same number of
// characters and their lower-cased forms are equal.
bool sameName(const rt::Str& a, const rt::Str& b);

// The index of the first record with that name, or none.
std::optional<int64_t> findLayerIndex(const Drawing& drawing, const rt::Str& name);
std::optional<int64_t> findLinetypeIndex(const Drawing& drawing, const rt::Str& name);
std::optional<int64_t> findTextStyleIndex(const Drawing& drawing, const rt::Str& name);
std::optional<int64_t> findDimStyleIndex(const Drawing& drawing, const rt::Str& name);
std::optional<int64_t> findBlockIndex(const Drawing& drawing, const rt::Str& name);
std::optional<int64_t> findGroupIndex(const Drawing& drawing, const rt::Str& name);
std::optional<int64_t> findScaleIndex(const Drawing& drawing, const rt::Str& name);
std::optional<int64_t> findLayoutIndex(const Drawing& drawing, const rt::Str& name);

// A copy of the first record with that name, or none.
std::optional<Layer> getLayer(const Drawing& drawing, const rt::Str& name);
std::optional<Linetype> getLinetype(const Drawing& drawing, const rt::Str& name);
std::optional<TextStyle> getTextStyle(const Drawing& drawing, const rt::Str& name);
std::optional<DimStyle> getDimStyle(const Drawing& drawing, const rt::Str& name);
std::optional<Block> getBlock(const Drawing& drawing, const rt::Str& name);
std::optional<MLeaderStyle> getMLeaderStyle(const Drawing& drawing, const rt::Str& name);
std::optional<TableStyle> getTableStyle(const Drawing& drawing, const rt::Str& name);

// drawingUnits / paperUnits of the current annotation scale; 1 when it is missing or has no paper units.
double annoScaleFactor(const Drawing& drawing);

// The index of the layer of that name; a missing layer is appended with the new-layer values and
// the next handle, and both revision counters move.
int64_t ensureLayer(Drawing& drawing, const rt::Str& name);

// The default annotation scales of a metric (13) or an imperial (17) drawing.
rt::List<AnnoScale> defaultScaleList(bool metric);

} // namespace zed::core
