// What the query module answers about a VIEWPORT: the value text of each of its property rows, its
// standard-scale name, and its pieces and snap points (the frame, or the entity that clips it).
//
//     auto [found, value] = query::viewportProperty(drawing, vp, "custom scale"_s);   // "0.01"
//     query::viewportPieces(extent, drawing, vp, cache, depth);
#pragma once

#include "core/drawing_types.hpp"
#include "query/types.hpp"
#include "rt/module_const.hpp"

namespace zed::query {

// Nesting of pieces through block references, clip boundaries and region edges stops at this depth,
// far below what the stack holds: a drawing whose blocks or clip boundaries refer back to themselves
// yields the pieces gathered up to here, never a crash.
inline constexpr int64_t kMaxPieceDepth = 16;

rt::List<rt::Str> buildViewportPropNames();
rt::List<rt::Str> buildRegionPropNames();
// The 14 row titles of a viewport's properties, for display; the lower-cased titles are the keys.
inline constinit rt::ModuleConst<rt::List<rt::Str>> qViewportPropNames{"query.qViewportPropNames",
                                                                       &buildViewportPropNames};
inline constinit rt::ModuleConst<rt::List<rt::Str>> qRegionPropNames{"query.qRegionPropNames",
                                                                     &buildRegionPropNames};

struct PropertyValue {
    bool found = false;
    rt::Str value;
    bool operator==(const PropertyValue&) const = default;
};

// The value text of one property by its lower-case key; not found for any other name.
PropertyValue viewportProperty(const core::Drawing& drawing, const core::ViewportData& viewport,
                               const rt::Str& name);
// The stored standard scale name, else the first entry of the drawing's scale list that matches the
// viewport's scale, else "Custom".
rt::Str viewportStandardScale(const core::Drawing& drawing, const core::ViewportData& viewport);
// The viewport's pieces: none for the sheet's own viewport, the clipping entity's pieces when it
// exists, otherwise the frame with its corners (endpoint) and edge middles (midpoint).
void viewportPieces(EntityExtent& out, const core::Drawing& drawing, const core::ViewportData& viewport,
                    BlockPiecesCache& cache, int64_t depth);

} // namespace zed::query
