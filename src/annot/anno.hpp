// Annotative entities at their annotation scales: which scale an entity is shown at, what a scale's
// factor is, and re-fitting an entity from one scale to another (sizes multiplied, positions scaled
// about the entity's anchor or put back where an entry of the target scale keeps them).
//
//     double f = annot::annoScaleRatio(drawing, "1:100"_s);                 // 100
//     core::Entity big = annot::adaptToAnnoScale(drawing, text, 2.0, std::nullopt);   // height doubled
#pragma once

#include "core/drawing_types.hpp"

#include <optional>

namespace zed::annot {

// How an entity looks at one annotation scale.
struct AnnoScaleEntry {
    rt::Str name;
    bool hasBasePoint = false;
    geom::Point2 basePoint;
    bool hasContentPoint = false;
    geom::Point2 contentPoint;
    double width = 0.0;
    bool operator==(const AnnoScaleEntry&) const = default;
};

// The position of the first of the entity's scales with that name (compared lower-cased).
std::optional<int64_t> annoScaleIndex(const core::Entity& entity, const rt::Str& name);
bool isAnnoScaleOf(const core::Entity& entity, const rt::Str& name);
// CANNOSCALE when the entity carries no scale or carries it, else the first of its scales.
rt::Str annoScaleOf(const core::Drawing& drawing, const core::Entity& entity);
// Drawing units per paper unit of a named scale; 1 when missing, with no paper units or not finite.
double annoScaleRatio(const core::Drawing& drawing, const rt::Str& name);
// The point an annotative entity is anchored at, when its kind has one.
std::optional<geom::Point2> annoAnchor(const core::Entity& entity);

// A TEXT's placement scaled by the factor about its anchor (or moved to the base point given).
core::TextData scaleTextPlacement(const core::TextData& text, double factor,
                                  const std::optional<geom::Point2>& basePoint);
// The entity re-fitted by the factor; the entry, when given, puts positions back where they were.
core::Entity adaptToAnnoScale(const core::Drawing& drawing, const core::Entity& entity, double factor,
                              const std::optional<AnnoScaleEntry>& entry);
// Where a dimension's text goes when its stored text point is not used.
geom::Point2 dimDefaultTextPosition(const core::Drawing& drawing, const core::DimensionData& dim);
// The entity switched from one of its scales to another; unchanged when it is not annotative or
// the two names are the same.
core::Entity scaleEntityForAnno(const core::Drawing& drawing, const core::Entity& entity, const rt::Str& from,
                                const rt::Str& to);

} // namespace zed::annot
