// Tracking geometry: the angle sets of polar and object tracking, the alignment search through
// acquired points, the polar ray search from a base point, ortho and the snap grid. Pure functions
// of plain values; the cursor pipeline keeps the sticky state and passes it in.
//
//     rt::List<double> rays = query::polarAngles(0, std::numbers::pi / 4);   // 8 rays
//     auto p = query::polarPoint(cursor, base, rays, aperture, std::nullopt);
#pragma once

#include "query/snap.hpp"

namespace zed::query {

// Polar rays never exceed this count, whatever increment a settings file or a dialog gives: the set
// is rebuilt on every cursor move.
inline constexpr int64_t kMaxPolarRays = 360;

struct AlignmentPath {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    bool operator==(const AlignmentPath&) const = default;
};

struct AlignmentResult {
    double x = 0.0;
    double y = 0.0;
    rt::List<AlignmentPath> paths;
    bool twoPaths = false;
    bool operator==(const AlignmentResult&) const = default;
};

struct PolarResult {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
    double distance = 0.0;
    bool operator==(const PolarResult&) const = default;
};

// Directions of object-tracking paths, folded into [0, pi).
rt::List<double> trackAngles(double theta, bool polarOn, double polarIncrement, bool isometric);
// The rays of polar tracking; empty for an increment of (about) 0; at most kMaxPolarRays.
rt::List<double> polarAngles(double theta, double polarIncrement);
// The two axis directions of the isometric plane (pair 0 left, 1 top, 2 right).
std::pair<double, double> isoPlaneAxes(int64_t isoPair, double theta);
std::optional<AlignmentResult> alignPoint(Point2 cursor, const rt::List<AcquiredPoint>& acquired,
                                          const rt::List<double>& angles, double ap,
                                          const rt::List<AlignmentPath>& previous);
std::optional<PolarResult> polarPoint(Point2 cursor, Point2 base, const rt::List<double>& rays, double ap,
                                      std::optional<double> previousAngle);
Point2 orthoPoint(Point2 cursor, Point2 base, double theta, bool isometric, int64_t isoPair);
Point2 gridSnap(Point2 point, Point2 origin, double theta, double snapX, double snapY, bool isometric);

} // namespace zed::query
