#include "geom/path.hpp"

#include "geom/basics.hpp"
#include "geom/nurbs.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace zed::geom {

using core::EntityKind;

namespace {

constexpr int64_t kMaxPieces = 100000;

// Reduces a sweep into (0, 2pi]: whole turns are removed, and an empty or negative result is a full turn.
double positiveSweep(double sweep) {
    sweep = reduceAngle(sweep);
    if (sweep < 1e-12) sweep = kTwoPi;
    return sweep;
}

Path noGeometry(PathShape shape) {
    Path p;
    p.extent = PathExtent::None;
    p.shape = shape;
    return p;
}

Path singleSegmentPath(PathSegment s, bool closed, PathExtent extent, PathShape shape) {
    Path p;
    p.segments.push(std::move(s));
    p.closed = closed;
    p.extent = extent;
    p.shape = shape;
    return finishPath(std::move(p));
}

Path rayPath(const core::RayData& r, bool bothWays) {
    const Point2 dir = unitOrZero({r.dirX, r.dirY});
    PathSegment s;
    s.kind = SegmentKind::Line;
    s.start = {r.baseX, r.baseY};
    s.end = {r.baseX + dir.x, r.baseY + dir.y};
    // A unit direction makes the local parameter the distance from the base point; the carrier
    // itself has no finite length.
    s.length = 0.0;
    s.lineParamMax = 1e300;
    if (bothWays) s.lineParamMin = -1e300;
    return singleSegmentPath(std::move(s), false,
                             bothWays ? PathExtent::UnboundedBoth : PathExtent::UnboundedEnd,
                             bothWays ? PathShape::ConstructionLine : PathShape::Ray);
}

Path circlePath(const core::CircleData& c) {
    PathSegment s;
    s.kind = SegmentKind::Arc;
    s.center = {c.centerX, c.centerY};
    s.radius = c.radius;
    s.paramStart = 0.0;
    s.paramSpan = kTwoPi;
    s.start = {c.centerX + c.radius, c.centerY};
    s.end = {c.centerX + c.radius * std::cos(kTwoPi), c.centerY + c.radius * std::sin(kTwoPi)};
    s.length = kTwoPi * c.radius;
    return singleSegmentPath(std::move(s), true, PathExtent::Bounded, PathShape::Circle);
}

Path arcPath(const core::ArcData& a) {
    const double sweep = positiveSweep(a.endAngle - a.startAngle);
    PathSegment s;
    s.kind = SegmentKind::Arc;
    s.center = {a.centerX, a.centerY};
    s.radius = a.radius;
    s.paramStart = a.startAngle;
    s.paramSpan = sweep;
    s.start = {a.centerX + a.radius * std::cos(a.startAngle), a.centerY + a.radius * std::sin(a.startAngle)};
    s.end = {a.centerX + a.radius * std::cos(a.startAngle + sweep),
             a.centerY + a.radius * std::sin(a.startAngle + sweep)};
    s.length = a.radius * sweep;
    return singleSegmentPath(std::move(s), false, PathExtent::Bounded, PathShape::Arc);
}

Path ellipsePath(const core::EllipseData& e) {
    const double diff = e.endParam - e.startParam;
    double sweep;
    if (std::fabs(diff) < 1e-12 || std::fabs(std::fabs(diff) - kTwoPi) < 1e-9)
        sweep = kTwoPi;
    else
        sweep = positiveSweep(diff);
    PathSegment s;
    s.kind = SegmentKind::Ellipse;
    s.center = {e.centerX, e.centerY};
    s.majorAxis = {e.majorX, e.majorY};
    s.ratio = e.ratio;
    s.paramStart = e.startParam;
    s.paramSpan = sweep;
    s.start = segmentPointAt(s, 0.0);
    s.end = segmentPointAt(s, 1.0);
    s = measureSegment(std::move(s));
    return singleSegmentPath(std::move(s), std::fabs(sweep - kTwoPi) < 1e-9, PathExtent::Bounded,
                             PathShape::Ellipse);
}

Path splinePath(const core::SplineData& d) {
    std::optional<SplineCurve> prepared =
        prepareSpline(d.degree, d.closed, d.periodic, d.rational, d.controlPoints, d.knots, d.weights,
                      d.fitPoints, {d.startTangentX, d.startTangentY}, {d.endTangentX, d.endTangentY});
    if (!prepared) return noGeometry(PathShape::Spline);
    const SplineCurve& c = *prepared;
    const int64_t n = c.controlPoints.size();
    Path p;
    for (int64_t i = c.degree; i < n; ++i) {
        const double k0 = c.knots[i], k1 = c.knots[i + 1];
        if (!(k0 < k1)) continue;
        PathSegment s;
        s.kind = SegmentKind::Spline;
        s.paramStart = k0;
        s.paramSpan = k1 - k0;
        s.spline = c;
        const PointDerivative a = splinePointDerivative(c, k0);
        const PointDerivative b = splinePointDerivative(c, k1);
        s.start = {a.x, a.y};
        s.end = {b.x, b.y};
        p.segments.push(measureSegment(std::move(s)));
    }
    p.closed = d.closed;
    p.extent = PathExtent::Bounded;
    p.shape = PathShape::Spline;
    p.spline = c;
    p.splinePeriodic = d.periodic;
    p.hasSpline = true;
    return finishPath(std::move(p));
}

// Centre, radius and start angle of the arc a bulge puts on the chord from a to b.
struct BulgeArc {
    Point2 center;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;
};

BulgeArc bulgeArc(Point2 a, Point2 b, double x) {
    BulgeArc arc;
    arc.sweep = 4.0 * std::atan(x);
    const Point2 c{b.x - a.x, b.y - a.y};
    const double t = norm(c.x, c.y);
    const double w = (1.0 - x * x) * (t / 2.0) / (2.0 * x);
    arc.center = {(a.x + b.x) / 2.0 + w * -c.y / t, (a.y + b.y) / 2.0 + w * c.x / t};
    arc.radius = (1.0 + x * x) * (t / 4.0) / std::fabs(x);
    arc.startAngle = std::atan2(a.y - arc.center.y, a.x - arc.center.x);
    return arc;
}

// Distance from p to the chord from h to k, the chord parameter clamped to its ends.
double chordDistance(Point2 p, Point2 h, Point2 k) {
    const double cx = k.x - h.x, cy = k.y - h.y;
    const double len2 = cx * cx + cy * cy;
    if (len2 < 1e-300) return norm(p.x - h.x, p.y - h.y);
    double t = ((p.x - h.x) * cx + (p.y - h.y) * cy) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return norm(p.x - (h.x + t * cx), p.y - (h.y + t * cy));
}

rt::List<double> evenParams(int64_t n) {
    rt::List<double> out = rt::List<double>::withCapacity(n + 1);
    for (int64_t i = 0; i <= n; ++i)
        out.push(static_cast<double>(i) / static_cast<double>(n));
    return out;
}

// A piece count of at least 1 and at most the cap; a NaN count gives 1.
int64_t clampCount(double count) {
    if (!(count >= 1.0)) return 1;
    if (count >= static_cast<double>(kMaxPieces)) return kMaxPieces;
    return static_cast<int64_t>(count);
}

rt::List<double> splineFlattenParams(const PathSegment& seg, double tol) {
    const double e = tol > 0 ? tol : std::max(seg.length, 1e-6) * 0.001;
    const rt::List<double> B = segmentBreakpoints(seg);
    rt::List<double> out = {0.0};
    int64_t budget = 200000;
    struct Pending {
        double J, K;
        int depth;
        Point2 PK, Pmid;
    };
    std::vector<Pending> stack;
    for (int64_t k = 0; k + 1 < B.size(); ++k) {
        const double b0 = B[k], b1 = B[k + 1];
        if (!(b0 < b1)) continue;
        for (int q = 0; q < 4; ++q) {
            const double q0 = b0 + q * (b1 - b0) / 4.0;
            const double q1 = b0 + (q + 1) * (b1 - b0) / 4.0;
            Point2 H = segmentPointAt(seg, q0);
            stack.push_back({q0, q1, 0, segmentPointAt(seg, q1), segmentPointAt(seg, (q0 + q1) / 2.0)});
            while (!stack.empty()) {
                const Pending top = stack.back();
                stack.pop_back();
                const double mid = (top.J + top.K) / 2.0;
                const Point2 Pq = segmentPointAt(seg, top.J + (top.K - top.J) / 4.0);
                const Point2 P3q = segmentPointAt(seg, top.J + 3.0 * (top.K - top.J) / 4.0);
                const double dev = std::max({chordDistance(Pq, H, top.PK), chordDistance(top.Pmid, H, top.PK),
                                             chordDistance(P3q, H, top.PK)});
                if (dev > e && top.depth <= 39 && budget > 0) {
                    stack.push_back({mid, top.K, top.depth + 1, top.PK, P3q});
                    stack.push_back({top.J, mid, top.depth + 1, top.Pmid, Pq});
                    --budget;
                } else {
                    out.push(top.K);
                    H = top.PK;
                }
            }
        }
    }
    if (out.size() < 2) out.push(1.0);
    out.set(out.size() - 1, 1.0);
    return out;
}

// The path's closing test: how near the last flattened point must be to the first to be dropped.
double closingTolerance(const Path& path) {
    if (path.minX > path.maxX || path.minY > path.maxY) return 1e-9;
    const double size = std::max(path.maxX - path.minX, path.maxY - path.minY);
    const double reach =
        std::max({std::fabs(path.minX), std::fabs(path.maxX), std::fabs(path.minY), std::fabs(path.maxY)});
    return std::max(1e-12, 1e-9 * (size + reach));
}

double pathTolerance(const Path& path) {
    return 10.0 * std::max(1e-12, std::fabs(pathScale(path)) * 1e-9);
}

Point2 unitDerivative(const PathSegment& seg, double u) {
    return unitOrZero(segmentDerivative(seg, u));
}

} // namespace

// ---- Entity paths --------------------------------------------------------------------------------

namespace {

bool allFinite(const rt::List<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool allFinite(const rt::List<Point2>& points) {
    for (Point2 p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

bool finiteCurve(core::EntityKind kind, const core::EntityPayload& payload) {
    switch (kind) {
    case EntityKind::LINE:
        if (const auto* d = core::payloadIf<core::LineData>(payload))
            return allFinite({d->startX, d->startY, d->endX, d->endY});
        return false;
    case EntityKind::RAY:
    case EntityKind::XLINE:
        if (const auto* d = core::payloadIf<core::RayData>(payload))
            return allFinite({d->baseX, d->baseY, d->dirX, d->dirY});
        return false;
    case EntityKind::CIRCLE:
        if (const auto* d = core::payloadIf<core::CircleData>(payload))
            return allFinite({d->centerX, d->centerY, d->radius});
        return false;
    case EntityKind::ARC:
        if (const auto* d = core::payloadIf<core::ArcData>(payload))
            return allFinite({d->centerX, d->centerY, d->radius, d->startAngle, d->endAngle});
        return false;
    case EntityKind::ELLIPSE:
        if (const auto* d = core::payloadIf<core::EllipseData>(payload))
            return allFinite(
                {d->centerX, d->centerY, d->majorX, d->majorY, d->ratio, d->startParam, d->endParam});
        return false;
    case EntityKind::LWPOLYLINE:
        if (const auto* d = core::payloadIf<core::PolylineData>(payload))
            return allFinite(d->vertices) && allFinite(d->bulges) && allFinite(d->widths) &&
                   std::isfinite(d->constantWidth);
        return false;
    case EntityKind::SPLINE:
        if (const auto* d = core::payloadIf<core::SplineData>(payload))
            return allFinite(d->controlPoints) && allFinite(d->knots) && allFinite(d->weights) &&
                   allFinite(d->fitPoints) &&
                   allFinite({d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY});
        return false;
    default:
        return false;
    }
}

Path entityPath(core::EntityKind kind, const core::EntityPayload& payload) {
    switch (kind) {
    case EntityKind::LINE:
        if (const auto* d = core::payloadIf<core::LineData>(payload))
            return singleSegmentPath(lineSegment({d->startX, d->startY}, {d->endX, d->endY}), false,
                                     PathExtent::Bounded, PathShape::Line);
        return noGeometry(PathShape::Line);
    case EntityKind::RAY:
        if (const auto* d = core::payloadIf<core::RayData>(payload)) return rayPath(*d, false);
        return noGeometry(PathShape::Ray);
    case EntityKind::XLINE:
        if (const auto* d = core::payloadIf<core::RayData>(payload)) return rayPath(*d, true);
        return noGeometry(PathShape::ConstructionLine);
    case EntityKind::LWPOLYLINE:
        if (const auto* d = core::payloadIf<core::PolylineData>(payload))
            return polylinePath(d->vertices, d->bulges, d->closed, d->constantWidth, d->widths);
        return noGeometry(PathShape::Polyline);
    case EntityKind::CIRCLE:
        if (const auto* d = core::payloadIf<core::CircleData>(payload)) return circlePath(*d);
        return noGeometry(PathShape::Circle);
    case EntityKind::ARC:
        if (const auto* d = core::payloadIf<core::ArcData>(payload)) return arcPath(*d);
        return noGeometry(PathShape::Arc);
    case EntityKind::ELLIPSE:
        if (const auto* d = core::payloadIf<core::EllipseData>(payload)) return ellipsePath(*d);
        return noGeometry(PathShape::Ellipse);
    case EntityKind::SPLINE:
        if (const auto* d = core::payloadIf<core::SplineData>(payload)) return splinePath(*d);
        return noGeometry(PathShape::Spline);
    default:
        return noGeometry(PathShape::None);
    }
}

Path polylinePath(const rt::List<Point2>& vertices, const rt::List<double>& bulges, bool closed,
                  double constantWidth, const rt::List<double>& widths) {
    const int64_t n = vertices.size();
    Path p;
    p.closed = closed && n > 1;
    p.extent = PathExtent::Bounded;
    p.shape = PathShape::Polyline;
    p.constantWidth = constantWidth;
    p.hasVertexWidths = n > 0 && widths.size() >= 2 * n;
    if (n == 0) return finishPath(std::move(p));

    const int64_t count = n == 1 ? 1 : (p.closed ? n : n - 1);
    rt::List<PathSegment> segments = rt::List<PathSegment>::withCapacity(count);
    for (int64_t i = 0; i < count; ++i) {
        const Point2 a = vertices[i];
        const Point2 b = vertices[(i + 1) % n];
        const double x = i < bulges.size() ? bulges[i] : 0.0;
        PathSegment s = lineSegment(a, b);
        const double t = norm(b.x - a.x, b.y - a.y);
        if (std::fabs(x) > 1e-12 && t > 1e-300) {
            const BulgeArc arc = bulgeArc(a, b, x);
            s.kind = SegmentKind::Arc;
            s.center = arc.center;
            s.radius = arc.radius;
            s.paramStart = arc.startAngle;
            s.paramSpan = arc.sweep;
            s.length = std::fabs(arc.sweep) * arc.radius;
            // The ends stay exactly on the vertices, not recomputed from centre and angles.
            s.start = a;
            s.end = b;
        }
        if (p.hasVertexWidths) {
            s.startWidth = widths[2 * i];
            s.endWidth = widths[2 * i + 1];
        }
        s.sourceIndex = i;
        segments.push(std::move(s));
    }
    p.segments = std::move(segments);
    return finishPath(std::move(p));
}

// ---- Flattening ----------------------------------------------------------------------------------

int64_t arcPieceCount(double radius, double sweep, double tolerance) {
    const double r = radius;
    if (r < 1e-300) return 1;
    const double e = tolerance > 0 ? tolerance : 0.001 * r;
    if (r <= e) return clampCount(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2.0)));
    const double a = std::acos(1.0 - e / r);
    if (2.0 * a <= 1e-7) return kMaxPieces;
    return clampCount(std::ceil(std::fabs(sweep) / (2.0 * a)));
}

rt::List<double> flattenParams(const PathSegment& segment, double tolerance) {
    switch (segment.kind) {
    case SegmentKind::Line:
        return {0.0, 1.0};
    case SegmentKind::Arc:
        return evenParams(arcPieceCount(segment.radius, segment.paramSpan, tolerance));
    case SegmentKind::Ellipse: {
        const double R = norm(segment.majorAxis.x, segment.majorAxis.y);
        const double e = tolerance > 0 ? tolerance : 0.001 * R;
        const double span = std::fabs(segment.paramSpan);
        const double sagitta = R > e ? std::ceil(span / std::sqrt(8.0 * e / R)) : 1.0;
        const double eighths = std::ceil(span / (std::numbers::pi / 4.0));
        return evenParams(clampCount(std::max(sagitta, eighths)));
    }
    case SegmentKind::Spline:
        return splineFlattenParams(segment, tolerance);
    }
    return {0.0, 1.0};
}

rt::List<Point2> flattenPath(const Path& path, double tolerance) {
    rt::List<Point2> out;
    if (path.extent == PathExtent::None || path.segments.empty()) return out;
    for (const PathSegment& seg : path.segments) {
        // Segments of a path join end to start: each one after the first adds from its second point on.
        bool skipFirst = !out.empty();
        auto add = [&](Point2 p) {
            if (skipFirst) {
                skipFirst = false;
                return;
            }
            out.push(p);
        };
        switch (seg.kind) {
        case SegmentKind::Arc: {
            const int64_t n = arcPieceCount(seg.radius, seg.paramSpan, tolerance);
            add(seg.start);
            for (int64_t j = 1; j < n; ++j) {
                const double a =
                    seg.paramStart + static_cast<double>(j) * seg.paramSpan / static_cast<double>(n);
                add({seg.center.x + seg.radius * std::cos(a), seg.center.y + seg.radius * std::sin(a)});
            }
            add(seg.end);
            break;
        }
        case SegmentKind::Ellipse:
        case SegmentKind::Spline: {
            const rt::List<double> params = flattenParams(seg, tolerance);
            add(seg.start);
            for (int64_t j = 1; j + 1 < params.size(); ++j)
                add(segmentPointAt(seg, params[j]));
            add(seg.end);
            break;
        }
        case SegmentKind::Line: {
            const bool openMin = seg.lineParamMin < -1e299;
            const bool openMax = seg.lineParamMax > 1e299;
            if (!openMin && !openMax) {
                add(seg.start);
                add(seg.end);
                break;
            }
            // Unbounded lines are cut to a finite length along their direction.
            const Point2 d = unitOrZero({seg.end.x - seg.start.x, seg.end.y - seg.start.y});
            if (openMax && !openMin) {
                add(seg.start);
                add({seg.start.x + 1e6 * d.x, seg.start.y + 1e6 * d.y});
            } else if (openMin && openMax) {
                add({seg.start.x - 5e5 * d.x, seg.start.y - 5e5 * d.y});
                add({seg.start.x + 5e5 * d.x, seg.start.y + 5e5 * d.y});
            } else {
                add({seg.end.x - 1e6 * d.x, seg.end.y - 1e6 * d.y});
                add(seg.end);
            }
            break;
        }
        }
    }
    if (path.closed && out.size() > 1) {
        const double c = closingTolerance(path);
        const Point2 first = out[0];
        const Point2 last = out[out.size() - 1];
        if (std::fabs(last.x - first.x) <= c && std::fabs(last.y - first.y) <= c) out.pop();
    }
    return out;
}

rt::List<rt::List<Point2>> flattenEntity(core::EntityKind kind, const core::EntityPayload& payload,
                                         double tolerance) {
    rt::List<Point2> line = flattenPath(entityPath(kind, payload), tolerance);
    if (line.empty()) return {};
    return {line};
}

rt::List<Point2> flattenBulgePolyline(const rt::List<Point2>& vertices, const rt::List<double>& bulges,
                                      bool closed, double tolerance) {
    const int64_t n = vertices.size();
    if (n < 2) return vertices;
    rt::List<Point2> out;
    const int64_t edges = closed ? n : n - 1;
    for (int64_t i = 0; i < edges; ++i) {
        const Point2 a = vertices[i];
        const Point2 b = vertices[(i + 1) % n];
        const double x = i < bulges.size() ? bulges[i] : 0.0;
        out.push(a);
        if (std::fabs(x) > 1e-12 && norm(b.x - a.x, b.y - a.y) > 1e-300) {
            const BulgeArc arc = bulgeArc(a, b, x);
            if (arc.radius >= 1e-300) {
                const int64_t pieces = arcPieceCount(arc.radius, arc.sweep, tolerance);
                for (int64_t j = 1; j < pieces; ++j) {
                    const double ang =
                        arc.startAngle + static_cast<double>(j) * arc.sweep / static_cast<double>(pieces);
                    out.push({arc.center.x + arc.radius * std::cos(ang),
                              arc.center.y + arc.radius * std::sin(ang)});
                }
            }
        }
    }
    if (!closed) out.push(vertices[n - 1]);
    return out;
}

// ---- Path queries --------------------------------------------------------------------------------

namespace {

// The start distances of a path, made afresh when the path was never finished.
rt::List<double> startsOf(const Path& path) {
    if (path.segmentStarts.size() == path.segments.size()) return path.segmentStarts;
    return finishPath(path).segmentStarts;
}

} // namespace

PathPlace locateDistance(const Path& path, double s) {
    const int64_t n = path.segments.size();
    if (n == 0) return {0, 0.0};
    if (path.extent == PathExtent::UnboundedEnd || path.extent == PathExtent::UnboundedBoth) return {0, s};
    if (s <= 0) return {0, 0.0};
    if (s >= path.length) {
        int64_t i = n - 1;
        while (i > 0 && !(path.segments[i].length > 0))
            --i;
        return {i, 1.0};
    }
    const rt::List<double> starts = startsOf(path);
    int64_t lo = 0, hi = n;
    while (hi - lo >= 2) {
        const int64_t mid = (lo + hi) / 2;
        if (s >= starts[mid])
            lo = mid;
        else
            hi = mid;
    }
    int64_t i = lo;
    while (i < n - 1 && path.segments[i].length == 0.0)
        ++i;
    return {i, segmentParamAtDistance(path.segments[i], s - starts[i])};
}

PathPlace locateDistanceOutgoing(const Path& path, double s) {
    PathPlace place = locateDistance(path, s);
    const int64_t n = path.segments.size();
    if (place.u < 1.0 || place.index >= n - 1) return place;
    int64_t i = place.index + 1;
    while (i < n - 1 && !(path.segments[i].length > 0))
        ++i;
    return {i, 0.0};
}

double distanceAtParam(const Path& path, int64_t index, double u) {
    if (path.extent == PathExtent::UnboundedEnd || path.extent == PathExtent::UnboundedBoth) {
        if (path.segments.empty()) return 0.0;
        const PathSegment& s = path.segments[0];
        return u * norm(s.end.x - s.start.x, s.end.y - s.start.y);
    }
    const rt::List<double> starts = startsOf(path);
    const PathSegment& s = path.segments[index];
    const double base = starts[index];
    switch (s.kind) {
    case SegmentKind::Line:
        return base + u * norm(s.end.x - s.start.x, s.end.y - s.start.y);
    case SegmentKind::Arc:
        return base + u * std::fabs(s.paramSpan) * s.radius;
    case SegmentKind::Ellipse:
    case SegmentKind::Spline:
        break;
    }
    if (u == 0.0) return base;
    if (u == 1.0) return base + s.length;
    if (u < 0.0) {
        if (s.kind == SegmentKind::Spline) return base;
        // An ellipse runs on before its start; panels keep the quadrature accurate.
        const int64_t k = clampCount(std::ceil(std::fabs(u) * 16.0));
        double sum = 0.0;
        for (int64_t j = 0; j < k; ++j)
            sum += segmentLengthBetween(s, u + (0.0 - u) * static_cast<double>(j) / static_cast<double>(k),
                                        u + (0.0 - u) * static_cast<double>(j + 1) / static_cast<double>(k));
        return base - sum;
    }
    if (u > 1.0) {
        if (s.kind == SegmentKind::Spline) return base + s.length;
        const int64_t k = clampCount(std::ceil((u - 1.0) * 16.0));
        double sum = 0.0;
        for (int64_t j = 0; j < k; ++j)
            sum +=
                segmentLengthBetween(s, 1.0 + (u - 1.0) * static_cast<double>(j) / static_cast<double>(k),
                                     1.0 + (u - 1.0) * static_cast<double>(j + 1) / static_cast<double>(k));
        return base + s.length + sum;
    }
    if (!(u > 0.0 && u < 1.0)) return base + u; // not a number: no place on the segment
    const rt::List<double>& P = s.lengthParams;
    const rt::List<double>& T = s.lengthTable;
    if (P.empty() || P.size() != T.size()) return base + segmentLengthBetween(s, 0.0, u);
    int64_t lo = 0, hi = P.size();
    while (hi - lo >= 2) {
        const int64_t mid = (lo + hi) / 2;
        if (P[mid] <= u)
            lo = mid;
        else
            hi = mid;
    }
    return base + T[lo] + segmentLengthBetween(s, P[lo], u);
}

std::optional<Point2> pointAtDistanceOnPath(const Path& path, double s) {
    if (path.extent == PathExtent::None || path.segments.empty()) return std::nullopt;
    const double tol = pathTolerance(path);
    const PathSegment& first = path.segments[0];
    const Point2 dir{first.end.x - first.start.x, first.end.y - first.start.y};
    if (path.extent == PathExtent::UnboundedEnd) {
        if (s < -tol) return std::nullopt;
        const double t = std::max(s, 0.0);
        return Point2{first.start.x + dir.x * t, first.start.y + dir.y * t};
    }
    if (path.extent == PathExtent::UnboundedBoth)
        return Point2{first.start.x + dir.x * s, first.start.y + dir.y * s};
    if (!(s >= -tol && s <= path.length + tol)) return std::nullopt;
    const PathPlace place = locateDistance(path, s);
    return segmentPointAt(path.segments[place.index], place.u);
}

std::optional<Point2> pointAtDistance(core::EntityKind kind, const core::EntityPayload& payload, double s) {
    return pointAtDistanceOnPath(entityPath(kind, payload), s);
}

Point2 tangentAtDistanceOnPath(const Path& path, double s) {
    if (path.extent == PathExtent::None || path.segments.empty()) return {1.0, 0.0};
    const bool unbounded =
        path.extent == PathExtent::UnboundedEnd || path.extent == PathExtent::UnboundedBoth;
    const PathPlace place = unbounded ? locateDistance(path, s) : locateDistanceOutgoing(path, s);
    const PathSegment& seg = path.segments[place.index];
    Point2 t = unitDerivative(seg, place.u);
    if (norm(t.x, t.y) < 0.5) {
        // A degenerate derivative: the direction of a short chord around the place.
        const Point2 a = segmentPointAt(seg, std::min(place.u + 1e-6, 1.0));
        const Point2 b = segmentPointAt(seg, std::max(place.u - 1e-6, 0.0));
        t = unitOrZero({a.x - b.x, a.y - b.y});
    }
    if (!(norm(t.x, t.y) >= 0.5)) return {1.0, 0.0};
    return t;
}

Point2 tangentAtDistance(core::EntityKind kind, const core::EntityPayload& payload, double s) {
    return tangentAtDistanceOnPath(entityPath(kind, payload), s);
}

SegmentNearest nearestOnSegment(const PathSegment& seg, double x, double y) {
    const Point2 q{x, y};
    auto distTo = [&](Point2 p) { return norm(p.x - q.x, p.y - q.y); };
    switch (seg.kind) {
    case SegmentKind::Line: {
        const Point2 v{seg.end.x - seg.start.x, seg.end.y - seg.start.y};
        const double len2 = v.x * v.x + v.y * v.y;
        if (len2 < 1e-300) return {0.0, seg.start.x, seg.start.y, distTo(seg.start)};
        double u = ((q.x - seg.start.x) * v.x + (q.y - seg.start.y) * v.y) / len2;
        u = std::clamp(u, seg.lineParamMin, seg.lineParamMax);
        const Point2 p{seg.start.x + u * v.x, seg.start.y + u * v.y};
        return {u, p.x, p.y, distTo(p)};
    }
    case SegmentKind::Arc: {
        const Point2 v{q.x - seg.center.x, q.y - seg.center.y};
        const double l = norm(v);
        // At (or within 1e-9 of) the centre every point of the arc is equally near: take the start,
        // rather than the centre, which is not on the curve.
        if (!(l >= 1e-9)) return {0.0, seg.start.x, seg.start.y, distTo(seg.start)};
        const double u = arcParamOfAngle(seg.paramStart, seg.paramSpan, std::atan2(v.y, v.x), false, false);
        if (u >= 0.0 && u <= 1.0) {
            const Point2 p{seg.center.x + seg.radius * v.x / l, seg.center.y + seg.radius * v.y / l};
            return {u, p.x, p.y, distTo(p)};
        }
        const double ds = distTo(seg.start), de = distTo(seg.end);
        if (ds <= de) return {0.0, seg.start.x, seg.start.y, ds};
        return {1.0, seg.end.x, seg.end.y, de};
    }
    case SegmentKind::Ellipse:
    case SegmentKind::Spline:
        break;
    }

    const int N = seg.kind == SegmentKind::Ellipse ? 64 : 24;
    double D[66];
    for (int k = 0; k <= N; ++k) {
        const Point2 p = segmentPointAt(seg, static_cast<double>(k) / N);
        D[k] = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
    }
    D[N + 1] = 1e300;
    std::vector<int> cand;
    if (D[0] <= 1e300 && D[0] <= D[1]) cand.push_back(0);
    for (int k = 1; k <= N; ++k)
        if (D[k - 1] >= D[k] && D[k + 1] >= D[k]) cand.push_back(k);
    std::stable_sort(cand.begin(), cand.end(), [&](int a, int b) { return D[a] < D[b]; });

    SegmentNearest best{0.0, seg.start.x, seg.start.y, 1e300};
    const size_t refine = std::min<size_t>(3, cand.size());
    for (size_t c = 0; c < refine; ++c) {
        double u = static_cast<double>(cand[c]) / N;
        const double lo = std::max(u - 1.0 / N, 0.0), hi = std::min(u + 1.0 / N, 1.0);
        for (int step = 0; step < 30; ++step) {
            const Point2 P = segmentPointAt(seg, u);
            const Point2 D1 = segmentDerivative(seg, u);
            const double ua = std::min(u + 1e-6, 1.0), ub = std::max(u - 1e-6, 0.0);
            const Point2 Da = segmentDerivative(seg, ua), Db = segmentDerivative(seg, ub);
            const Point2 D2{(Da.x - Db.x) / (ua - ub), (Da.y - Db.y) / (ua - ub)};
            const Point2 r{P.x - q.x, P.y - q.y};
            const double d1sq = D1.x * D1.x + D1.y * D1.y;
            double den = r.x * D2.x + r.y * D2.y + d1sq;
            if (den <= 1e-300) den = d1sq;
            if (den <= 1e-300) break;
            const double next = std::clamp(u - (r.x * D1.x + r.y * D1.y) / den, lo, hi);
            const double moved = std::fabs(next - u);
            u = next;
            if (moved < 1e-15) break;
        }
        const Point2 p = segmentPointAt(seg, u);
        const double d = distTo(p);
        if (d < best.distance) best = {u, p.x, p.y, d};
    }
    const double ds = distTo(seg.start);
    if (ds < best.distance) best = {0.0, seg.start.x, seg.start.y, ds};
    const double de = distTo(seg.end);
    if (de < best.distance) best = {1.0, seg.end.x, seg.end.y, de};
    return best;
}

PathNearest nearestOnPath(const Path& path, double x, double y) {
    PathNearest best{0, 0.0, 0.0, 0.0, 1e300};
    for (int64_t i = 0; i < path.segments.size(); ++i) {
        const PathSegment& seg = path.segments[i];
        if (best.distance < 1e299) {
            const Box b = segmentBounds(seg);
            const double dx = std::max({b.minX - x, x - b.maxX, 0.0});
            const double dy = std::max({b.minY - y, y - b.maxY, 0.0});
            if (norm(dx, dy) > best.distance) continue;
        }
        const SegmentNearest n = nearestOnSegment(seg, x, y);
        if (n.distance < best.distance) best = {i, n.u, n.x, n.y, n.distance};
    }
    return best;
}

double sideOfPath(const Path& path, double px, double py) {
    const int64_t n = path.segments.size();
    if (n == 0) return 1.0;
    const PathNearest near = nearestOnPath(path, px, py);
    if (!(near.distance > 1e-300)) return 1.0;
    const int64_t i = near.index;
    const double t = near.u;
    const Point2 C = unitOrZero({px - near.x, py - near.y});
    const Point2 T = unitDerivative(path.segments[i], t);
    double sum = cross(T, C);
    if (t >= 0.999999999 && (i + 1 < n || path.closed)) {
        const int64_t next = i + 1 < n ? i + 1 : 0;
        sum += cross(unitDerivative(path.segments[next], 0.0), C);
    } else if (t <= 1e-9 && (i >= 1 || path.closed)) {
        const int64_t prev = i >= 1 ? i - 1 : n - 1;
        sum += cross(unitDerivative(path.segments[prev], 1.0), C);
    }
    return sum < 0 ? -1.0 : 1.0;
}

double bulgePolygonArea(const rt::List<Point2>& vertices, const rt::List<double>& bulges) {
    const int64_t n = vertices.size();
    if (n < 2) return 0.0;
    const Point2 b = vertices[0];
    double area = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        const Point2 v0 = vertices[i];
        const Point2 v1 = vertices[(i + 1) % n];
        area += 0.5 * cross({v0.x - b.x, v0.y - b.y}, {v1.x - b.x, v1.y - b.y});
        const double x = i < bulges.size() ? bulges[i] : 0.0;
        if (x != 0.0) {
            const double m = norm(v1.x - v0.x, v1.y - v0.y);
            double theta = 0.0, r = 0.0;
            if (!(m < 1e-300 || std::fabs(x) < 1e-300)) {
                theta = 4.0 * std::atan(x);
                r = (1.0 + x * x) * (m / 4.0) / std::fabs(x);
            }
            const double at = std::fabs(theta);
            const double seg = 0.5 * r * r * (at - std::sin(at));
            area += theta < 0 ? -seg : seg;
        }
    }
    return area;
}

} // namespace zed::geom
