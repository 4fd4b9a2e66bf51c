// Cut and fill between two surfaces by the exact TIN-to-TIN method: both triangulations are
// overlaid into one mesh in which every triangle lies inside one triangle of each surface, so the
// difference is linear over every triangle and integrates exactly.
//
//     tin::GradingVolume v = tin::computeVolumes(existing, design, {}, 1.0, 1.0);
//     tin::VolumeReport r = tin::computeVolumeReport(existing, design, boundary, 1.0, 1.2);
//     if (!r.notes.empty()) show(r.notes);      // where the exact-overlay assumption failed
#pragma once

#include "tin/mesh.hpp"
#include "tin/types.hpp"

#include <utility>
#include <vector>

namespace zed::tin {

struct VolumeMesh {
    TinMesh mesh;
    std::vector<int64_t> baseTriangle;
    std::vector<int64_t> compareTriangle;
    std::vector<uint8_t> counted;
    // Counted triangles whose corners do not all lie in the base and comparison triangles found
    // at their centroid: there the overlay is not exact (an edge of a surface could not be forced).
    int64_t straddling = 0;
};

VolumeMesh defaultVolumeMesh();
VolumeMesh buildVolumeMesh(const Surface& base, const Surface& compare, const rt::List<Point2>& boundary);
GradingVolume computeVolumes(const Surface& base, const Surface& compare, const rt::List<Point2>& boundary,
                             double cutFactor, double fillFactor);
// (volume, plan area) of the part of a triangle of plan area a where the linear function with
// corner values d0, d1, d2 is positive.
std::pair<double, double> positivePart(double a, double d0, double d1, double d2);

// The volumes with sentences saying where the result is not exact: surface edges that could not
// be made edges of the overlay, crossings, and triangles that straddle a surface's edge.
struct VolumeReport {
    GradingVolume volume;
    rt::List<rt::Str> notes;
};
VolumeReport computeVolumeReport(const Surface& base, const Surface& compare,
                                 const rt::List<Point2>& boundary, double cutFactor, double fillFactor);
// The overlay's notes, as computeVolumeReport gives them.
rt::List<rt::Str> volumeMeshNotes(const VolumeMesh& vm);

} // namespace zed::tin
