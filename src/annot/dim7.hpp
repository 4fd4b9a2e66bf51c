// A DIMENSION turned into the entities that draw it: the subtype's builder (linear, angular,
// radial, ordinate, arc length, jogged radius), then the finishing stages in a fixed order (linear
// jog, inspection frame, breaks). Nothing is stored: callers rebuild whenever they need it.
//
//     annot::DimGeometry g = annot::dimensionGeometry(drawing, dim, false, entity.handle);
//     for (const core::Entity& e : g.entities) draw(e);    // "Defpoints" entities are the def points
#pragma once

#include "annot/dim.hpp"

namespace zed::annot {

// geometryOnly: place the text where the builder would (even if the user moved it) and skip the
// finishing stages. ownHandle is skipped when breaking objects are looked up (0 when none).
DimGeometry dimensionGeometry(const core::Drawing& drawing, const core::DimensionData& dim, bool geometryOnly,
                              int64_t ownHandle);

// The finishing stages on their own, for the callers that already hold a builder's output.
rt::List<core::Entity> applyLinearJog(const rt::List<core::Entity>& entities, const DimContext& ctx,
                                      const core::DimensionData& dim);
rt::List<core::Entity> applyInspectionFrame(const rt::List<core::Entity>& entities, const DimContext& ctx,
                                            const core::DimensionData& dim);
rt::List<core::Entity> applyDimBreaks(const rt::List<core::Entity>& entities, const core::Drawing& drawing,
                                      int64_t ownHandle, const DimContext& ctx,
                                      const core::DimensionData& dim);

} // namespace zed::annot
