// The object snap search: which snap points lie around the cursor, best first. Stored points of the
// entities near the cursor, points computed on the pieces near it (nearest, perpendicular, tangent,
// intersections, apparent intersections, extension, parallel) and the running command's pending
// geometry are ranked by priority class, then by distance, and deduplicated.
//
//     rt::List<bool> on = query::snapFlags({query::SnapKind::Endpoint, query::SnapKind::Intersection});
//     rt::List<query::SnapResult> r = query::objectSnap(index, cx, cy, aperture, on, false, 0, 0, {}, {},
//                                                        false, {}, flags);
//     if (!r.empty()) use(r[0].x, r[0].y);
#pragma once

#include "cmd/layer_flags.hpp"
#include "core/basic_types.hpp"
#include "query/types.hpp"
#include "rt/module_const.hpp"

#include <initializer_list>

namespace zed::query {

struct SnapCandidate {
    double x = 0.0;
    double y = 0.0;
    int32_t kind = 0;
    int64_t handle = 0;
    double distance = 0.0;
    double fromX = 0.0;
    double fromY = 0.0;
    double dirX = 0.0;
    double dirY = 0.0;
    int64_t handle2 = 0;
    int64_t priority = 0;
    bool operator==(const SnapCandidate&) const = default;
};

struct SnapResult {
    double x = 0.0;
    double y = 0.0;
    int32_t kind = 0;
    int64_t handle = 0;
    double distance = 0.0;
    double fromX = 0.0;
    double fromY = 0.0;
    double dirX = 0.0;
    double dirY = 0.0;
    int64_t handle2 = 0;
    bool operator==(const SnapResult&) const = default;
};

// An object-tracking point acquired by the cursor pipeline.
struct AcquiredPoint {
    double x = 0.0;
    double y = 0.0;
    int32_t kind = 0;
    int64_t handle = 0;
    bool operator==(const AcquiredPoint&) const = default;
};

// A near piece with the handle of its entity (0 for pending geometry).
struct NearPiece {
    EntityPiece piece;
    int64_t handle = 0;
    bool operator==(const NearPiece&) const = default;
};

rt::List<SnapKind> buildAllSnapKinds();
// The 14 snap kinds, 0 to 13, in settings order.
inline constinit rt::ModuleConst<rt::List<SnapKind>> allSnapKinds{"query.allSnapKinds", &buildAllSnapKinds};
// The priority class of a stored point of a kind: lower wins.
int64_t snapPriority(SnapKind kind);
// 14 enable flags with the given kinds on.
rt::List<bool> snapFlags(std::initializer_list<SnapKind> kinds);

// Whether the entity may be snapped to: shown, on a layer neither off nor frozen (locked counts),
// not a hatch unless hatches snap, not ignored, and of sound geometry.
bool snapEntityFilter(const EntityExtent& extent, bool snapHatches, const rt::Set<int64_t>& ignored,
                      const cmd::LayerFlagSets& flags);

// Appends the nearest, perpendicular and tangent candidates of one piece.
void snapOnPiece(rt::List<SnapCandidate>& out, const EntityPiece& piece, int64_t handle, double cursorX,
                 double cursorY, double aperture, bool nearest, bool perpendicular, bool tangent,
                 bool hasBase, double baseX, double baseY);

// At most 64 results, best first; empty when nothing is found or the input is not usable.
rt::List<SnapResult> objectSnap(const SpatialIndex& index, double cursorX, double cursorY, double aperture,
                                const rt::List<bool>& enabled, bool hasBase, double baseX, double baseY,
                                const rt::List<AcquiredPoint>& acquired, const rt::List<EntityPiece>& pending,
                                bool snapHatches, const rt::Set<int64_t>& ignored,
                                const cmd::LayerFlagSets& layerFlags);

} // namespace zed::query
