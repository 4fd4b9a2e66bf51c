#include "geom/cut.hpp"

#include "geom/basics.hpp"
#include "geom/nurbs.hpp"
#include "geom/path.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::geom {

namespace {

using core::EntityKind;

double cutTolerance(const Path& path) {
    return std::max(std::fabs(pathScale(path)) * 1e-9, 1e-12);
}

Primitive primitive(EntityKind kind, core::EntityPayload payload) {
    return Primitive{kind, std::move(payload)};
}

template <class T> Primitive wrap(EntityKind kind, T data) {
    return primitive(kind, core::makePayload(std::move(data)));
}

} // namespace

rt::List<PathPiece> pathPieces(const Path& path, double from, double to) {
    const PathPlace a = locateDistanceOutgoing(path, from);
    const PathPlace b = locateDistance(path, to);
    if (a.index == b.index) return {PathPiece{a.index, a.u, std::max(a.u, b.u)}};
    if (b.index < a.index) return {PathPiece{b.index, b.u, b.u}};
    rt::List<PathPiece> out;
    out.push({a.index, a.u, 1.0});
    for (int64_t k = a.index + 1; k < b.index; ++k)
        out.push({k, 0.0, 1.0});
    out.push({b.index, 0.0, b.u});
    return out;
}

std::optional<core::PolylineData> polylineFromPieces(const Path& path, const rt::List<PathPiece>& pieces) {
    core::PolylineData out;
    out.constantWidth = path.constantWidth;
    bool any = false;
    Point2 lastEnd;
    double lastWidth = 0.0;
    for (const PathPiece& p : pieces) {
        if (!(p.t1 - p.t0 > 1e-12) && pieces.size() != 1) continue;
        const PathSegment& s = path.segments[p.segmentIndex];
        out.vertices.push(p.t0 == 0.0 ? s.start : segmentPointAt(s, p.t0));
        out.bulges.push(s.kind == SegmentKind::Arc ? std::tan((p.t1 - p.t0) * s.paramSpan / 4) : 0.0);
        if (path.hasVertexWidths) {
            auto width = [&](double t) { return s.startWidth + t * (s.endWidth - s.startWidth); };
            out.widths.push(width(p.t0));
            lastWidth = width(p.t1);
            out.widths.push(lastWidth);
        }
        lastEnd = p.t1 == 1.0 ? s.end : segmentPointAt(s, p.t1);
        any = true;
    }
    if (!any) return std::nullopt;
    out.vertices.push(lastEnd);
    out.bulges.push(0.0);
    if (path.hasVertexWidths) {
        out.widths.push(lastWidth);
        out.widths.push(lastWidth);
    }
    out.closed = false;
    return out;
}

double splineParamAtDistance(const Path& path, double d) {
    const PathPlace p = locateDistance(path, d);
    const PathSegment& s = path.segments[p.index];
    return s.paramStart + p.u * s.paramSpan;
}

double ellipseParamAtDistance(const Path& path, double d) {
    const PathSegment& s = path.segments[0];
    const double t = segmentParamAtDistance(s, std::clamp(d, 0.0, s.length));
    return s.paramStart + t * s.paramSpan;
}

core::SplineData splineDataFromCurve(const SplineCurve& curve) {
    core::SplineData d;
    d.degree = curve.degree;
    d.controlPoints = curve.controlPoints;
    d.knots = curve.knots;
    d.rational = curve.rational;
    d.weights = curve.rational ? curve.weights : rt::List<double>{};
    d.closed = false;
    d.periodic = false;
    return d;
}

namespace {

std::optional<Primitive> subCurveOfPath(EntityKind kind, const core::EntityPayload& payload, double from,
                                        double to) {
    const Path path = entityPath(kind, payload);
    if (path.extent == PathExtent::None || path.segments.empty()) return std::nullopt;
    const double tol = cutTolerance(path);

    if (path.extent == PathExtent::UnboundedEnd || path.extent == PathExtent::UnboundedBoth) {
        const PathSegment& s = path.segments[0];
        const Point2 B = s.start, U{s.end.x - s.start.x, s.end.y - s.start.y};
        double hi = std::max(from, to), lo = std::min(from, to);
        if (path.extent == PathExtent::UnboundedEnd) {
            hi = std::max(hi, 0.0);
            lo = std::max(lo, 0.0);
        }
        if (!(hi - lo > tol)) return std::nullopt;
        auto at = [&](double t) { return Point2{B.x + t * U.x, B.y + t * U.y}; };
        // Unbounded both ways is the whole construction line, which stays one.
        if (hi > 1e299 && lo < -1e299) return wrap(EntityKind::XLINE, core::RayData{B.x, B.y, U.x, U.y});
        if (hi > 1e299) {
            const Point2 b = at(lo);
            return wrap(EntityKind::RAY, core::RayData{b.x, b.y, U.x, U.y});
        }
        if (lo < -1e299) {
            const Point2 b = at(hi);
            return wrap(EntityKind::RAY, core::RayData{b.x, b.y, -U.x, -U.y});
        }
        const Point2 a = at(lo), b = at(hi);
        return wrap(EntityKind::LINE, core::LineData{a.x, a.y, b.x, b.y});
    }

    const double L = path.length;
    double a, b;
    bool wraps = false;
    if (path.closed) {
        auto reduce = [L](double d) { return (d < 0 || d > L) ? d - std::floor(d / L) * L : d; };
        a = reduce(from);
        b = reduce(to);
        if (!(std::fabs(b - a) > tol)) return std::nullopt;
        wraps = a > b;
    } else {
        a = std::max(0.0, std::min(from, to));
        b = std::min(std::max(from, to), L);
        if (!(b - a > tol)) return std::nullopt;
    }

    switch (kind) {
    case EntityKind::LINE: {
        const PathSegment& s = path.segments[0];
        const double len = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
        const Point2 d{s.end.x - s.start.x, s.end.y - s.start.y};
        return wrap(EntityKind::LINE, core::LineData{s.start.x + a / len * d.x, s.start.y + a / len * d.y,
                                                     s.start.x + b / len * d.x, s.start.y + b / len * d.y});
    }
    case EntityKind::LWPOLYLINE: {
        rt::List<PathPiece> pieces =
            wraps ? pathPieces(path, a, L) + pathPieces(path, 0, b) : pathPieces(path, a, b);
        std::optional<core::PolylineData> poly = polylineFromPieces(path, pieces);
        if (!poly) return std::nullopt;
        return wrap(EntityKind::LWPOLYLINE, std::move(*poly));
    }
    case EntityKind::CIRCLE: {
        const PathSegment& s = path.segments[0];
        const double r = s.radius;
        return wrap(EntityKind::ARC,
                    core::ArcData{s.center.x, s.center.y, r, reduceAngle(a / r), reduceAngle(b / r)});
    }
    case EntityKind::ARC: {
        const PathSegment& s = path.segments[0];
        const double r = s.radius;
        return wrap(EntityKind::ARC,
                    core::ArcData{s.center.x, s.center.y, r, reduceAngle(s.paramStart + a / r),
                                  reduceAngle(s.paramStart + b / r)});
    }
    case EntityKind::ELLIPSE: {
        const PathSegment& s = path.segments[0];
        return wrap(EntityKind::ELLIPSE,
                    core::EllipseData{s.center.x, s.center.y, s.majorAxis.x, s.majorAxis.y, s.ratio,
                                      reduceAngle(ellipseParamAtDistance(path, a)),
                                      reduceAngle(ellipseParamAtDistance(path, b))});
    }
    case EntityKind::SPLINE: {
        const double u0 = splineParamAtDistance(path, a), u1 = splineParamAtDistance(path, b);
        const SplineCurve& C = path.spline;
        const double s = splineDomainStart(C), e = splineDomainEnd(C), w = e - s;
        SplineCurve piece;
        if (!wraps) {
            piece = subSpline(C, u0, u1);
        } else {
            const SplineCurve first = subSpline(C, u0, e), second = subSpline(C, s, u1);
            if (u1 <= s + w * 1e-12)
                piece = first;
            else if (u0 >= e - w * 1e-12)
                piece = second;
            else
                piece = joinSplines(first, second);
        }
        return wrap(EntityKind::SPLINE, splineDataFromCurve(piece));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// A curve whose numbers are not all finite has no pieces, and a piece whose numbers overflowed on the
// way (a curve near the end of the double range) is no piece either.
std::optional<Primitive> subCurve(EntityKind kind, const core::EntityPayload& payload, double from,
                                  double to) {
    if (!finiteCurve(kind, payload)) return std::nullopt;
    std::optional<Primitive> piece = subCurveOfPath(kind, payload, from, to);
    if (piece && !finiteCurve(piece->kind, piece->payload)) return std::nullopt;
    return piece;
}

namespace {

rt::List<Primitive> splitOfPath(EntityKind kind, const core::EntityPayload& payload,
                                const rt::List<double>& distances) {
    const Path path = entityPath(kind, payload);
    if (path.extent == PathExtent::None || path.segments.empty()) return {};
    const double tol = 10 * cutTolerance(path);
    const double L = path.length;
    // A distance that is not a number has no place on the curve.
    std::vector<double> sorted;
    for (double d : distances)
        if (!std::isnan(d)) sorted.push_back(d);
    std::sort(sorted.begin(), sorted.end());

    const Primitive self{kind, payload};
    rt::List<Primitive> out;
    auto piece = [&](double from, double to) {
        if (std::optional<Primitive> p = subCurve(kind, payload, from, to)) out.push(std::move(*p));
    };

    if (path.extent == PathExtent::Bounded && !path.closed) {
        std::vector<double> kept;
        for (double d : sorted)
            if (tol < d && d < L - tol && (kept.empty() || d > kept.back() + tol)) kept.push_back(d);
        if (kept.empty()) return {self};
        piece(0, kept.front());
        for (size_t i = 0; i + 1 < kept.size(); ++i)
            piece(kept[i], kept[i + 1]);
        piece(kept.back(), L);
        return out;
    }

    if (path.extent != PathExtent::Bounded) {
        const bool ray = path.extent == PathExtent::UnboundedEnd;
        std::vector<double> kept;
        for (double d : sorted) {
            if (ray && d <= tol) continue;
            if (!kept.empty() && d <= kept.back() + tol) continue;
            kept.push_back(d);
        }
        if (kept.empty()) return {self};
        piece(ray ? 0.0 : -1e300, kept.front());
        for (size_t i = 0; i + 1 < kept.size(); ++i)
            piece(kept[i], kept[i + 1]);
        piece(kept.back(), 1e300);
        return out;
    }

    // Closed curves: the distances go round the loop.
    std::vector<double> reduced;
    for (double d : sorted) {
        double r = d - std::floor(d / L) * L;
        if (std::isnan(r)) continue;
        if (r >= L - tol) r = 0;
        reduced.push_back(r);
    }
    std::sort(reduced.begin(), reduced.end());
    std::vector<double> kept;
    for (double d : reduced)
        if (kept.empty() || d > kept.back() + tol) kept.push_back(d);
    if (kept.size() > 1 && tol >= L - kept.back() + kept.front()) kept.pop_back();
    if (kept.empty()) return {self};
    if (kept.size() >= 2) {
        for (size_t i = 0; i + 1 < kept.size(); ++i)
            piece(kept[i], kept[i + 1]);
        piece(kept.back(), kept.front());
        return out;
    }

    const double c = kept.front();
    switch (kind) {
    case EntityKind::LWPOLYLINE: {
        std::optional<core::PolylineData> poly =
            polylineFromPieces(path, pathPieces(path, c, L) + pathPieces(path, 0, c));
        if (poly) out.push(wrap(EntityKind::LWPOLYLINE, std::move(*poly)));
        return out;
    }
    case EntityKind::CIRCLE: {
        const PathSegment& s = path.segments[0];
        const double angle = reduceAngle(c / s.radius);
        out.push(wrap(EntityKind::ARC, core::ArcData{s.center.x, s.center.y, s.radius, angle, angle}));
        return out;
    }
    case EntityKind::ELLIPSE: {
        const PathSegment& s = path.segments[0];
        const double f = reduceAngle(ellipseParamAtDistance(path, c));
        out.push(wrap(EntityKind::ELLIPSE, core::EllipseData{s.center.x, s.center.y, s.majorAxis.x,
                                                             s.majorAxis.y, s.ratio, f, f + kTwoPi}));
        return out;
    }
    case EntityKind::SPLINE: {
        const double u = splineParamAtDistance(path, c);
        const SplineCurve& C = path.spline;
        const double s = splineDomainStart(C), e = splineDomainEnd(C), w = e - s;
        const SplineCurve curve = (u <= s + w * 1e-12 || u >= e - w * 1e-12)
                                      ? subSpline(C, s, e)
                                      : joinSplines(subSpline(C, u, e), subSpline(C, s, u));
        out.push(wrap(EntityKind::SPLINE, splineDataFromCurve(curve)));
        return out;
    }
    default:
        return {self};
    }
}

} // namespace

rt::List<Primitive> splitAtDistances(EntityKind kind, const core::EntityPayload& payload,
                                     const rt::List<double>& distances) {
    if (!finiteCurve(kind, payload)) return {};
    rt::List<Primitive> pieces = splitOfPath(kind, payload, distances);
    // All the pieces or none: a curve with a piece missing would be a different curve.
    for (const Primitive& p : pieces)
        if (!finiteCurve(p.kind, p.payload)) return {};
    return pieces;
}

} // namespace zed::geom
