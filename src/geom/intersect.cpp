#include "geom/intersect.hpp"

#include "geom/basics.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace zed::geom {

namespace {

// Indices of boxes ordered by minX, boxes with equal minX keeping their list order.
template <class Boxes> std::vector<int64_t> orderByMinX(const Boxes& boxes, int64_t n) {
    std::vector<int64_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int64_t x, int64_t y) { return boxes[x].minX < boxes[y].minX; });
    return order;
}

template <class Boxes>
std::vector<IndexPair> pairsBetween(const Boxes& a, int64_t na, const Boxes& b, int64_t nb) {
    std::vector<IndexPair> out;
    if (na == 0 || nb == 0) return out;
    // Sorting costs more than it saves for a handful of pairs.
    if (na * nb <= 64) {
        for (int64_t i = 0; i < na; ++i)
            for (int64_t j = 0; j < nb; ++j)
                if (boxesOverlap(a[i], b[j])) out.push_back({i, j});
        return out;
    }
    struct Active {
        int64_t index;
        Box box; // a copy, so that the scan over the active boxes stays in one array
    };
    const std::vector<int64_t> orderA = orderByMinX(a, na), orderB = orderByMinX(b, nb);
    std::vector<Active> activeA, activeB;
    size_t ia = 0, ib = 0;
    auto prune = [](std::vector<Active>& active, double minX) {
        active.erase(
            std::remove_if(active.begin(), active.end(), [&](const Active& k) { return k.box.maxX < minX; }),
            active.end());
    };
    while (ia < orderA.size() || ib < orderB.size()) {
        const bool takeB =
            ib < orderB.size() && (ia >= orderA.size() || b[orderB[ib]].minX < a[orderA[ia]].minX);
        if (takeB) {
            const int64_t j = orderB[ib++];
            const Box bj = b[j];
            prune(activeA, bj.minX);
            for (const Active& k : activeA)
                if (boxesOverlap(k.box, bj)) out.push_back({k.index, j});
            activeB.push_back({j, bj});
        } else {
            const int64_t i = orderA[ia++];
            const Box ai = a[i];
            prune(activeB, ai.minX);
            for (const Active& k : activeB)
                if (boxesOverlap(ai, k.box)) out.push_back({i, k.index});
            activeA.push_back({i, ai});
        }
    }
    return out;
}

template <class Boxes> std::vector<IndexPair> pairsWithin(const Boxes& boxes, int64_t n) {
    struct Active {
        int64_t index;
        Box box; // a copy, so that the scan over the active boxes stays in one array
    };
    std::vector<IndexPair> out;
    std::vector<Active> active;
    for (int64_t e : orderByMinX(boxes, n)) {
        const Box be = boxes[e];
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](const Active& g) { return g.box.maxX < be.minX; }),
                     active.end());
        for (const Active& g : active)
            if (boxesOverlap(g.box, be)) out.push_back({std::min(e, g.index), std::max(e, g.index)});
        active.push_back({e, be});
    }
    return out;
}

rt::List<IndexPair> toList(const std::vector<IndexPair>& pairs) {
    rt::List<IndexPair> out = rt::List<IndexPair>::withCapacity(static_cast<int64_t>(pairs.size()));
    for (const IndexPair& p : pairs)
        out.push(p);
    return out;
}

bool isArcLike(const PathSegment& s) {
    return s.kind == SegmentKind::Arc || s.kind == SegmentKind::Ellipse;
}

} // namespace

// ---- Overlapping box pairs -----------------------------------------------------------------------

rt::List<int64_t> indexRange(int64_t n) {
    rt::List<int64_t> out;
    if (n < 1) return out;
    out.reserve(n);
    for (int64_t i = 0; i < n; ++i)
        out.push(i);
    return out;
}

rt::List<IndexPair> overlappingBoxPairs(const rt::List<Box>& a, const rt::List<Box>& b) {
    return toList(pairsBetween(a, a.size(), b, b.size()));
}

rt::List<IndexPair> selfOverlappingBoxPairs(const rt::List<Box>& boxes) {
    return toList(pairsWithin(boxes, boxes.size()));
}

std::vector<IndexPair> overlappingBoxPairs(const std::vector<Box>& a, const std::vector<Box>& b) {
    return pairsBetween(a, static_cast<int64_t>(a.size()), b, static_cast<int64_t>(b.size()));
}

std::vector<IndexPair> selfOverlappingBoxPairs(const std::vector<Box>& boxes) {
    return pairsWithin(boxes, static_cast<int64_t>(boxes.size()));
}

// ---- Segment parameters and end contacts ---------------------------------------------------------

double toleranceLength(const PathSegment& s) {
    switch (s.kind) {
    case SegmentKind::Line:
        return norm(sub(s.end, s.start));
    case SegmentKind::Arc:
        return std::fabs(s.paramSpan) * s.radius;
    default:
        return s.length;
    }
}

double paramSlack(const PathSegment& s, double tol) {
    const double L = toleranceLength(s);
    return L > 1e-300 ? tol / L : 0.0;
}

bool withinReach(const PathSegment& s, double u, double slack) {
    if (s.kind == SegmentKind::Line) return s.lineParamMin - slack <= u && u <= s.lineParamMax + slack;
    return (-slack <= u && u <= 1 + slack) || (u < 0 && s.extendStart) || (u > 1 && s.extendEnd);
}

double clampParam(const PathSegment& s, double u) {
    if (s.kind == SegmentKind::Line) {
        double v = u;
        if (!std::isnan(s.lineParamMax) && s.lineParamMax < v) v = s.lineParamMax;
        if (!std::isnan(s.lineParamMin) && s.lineParamMin > v) v = s.lineParamMin;
        return v;
    }
    if ((u < 0 && s.extendStart) || (u > 1 && s.extendEnd)) return u;
    if (u < 0) return 0.0;
    if (u > 1) return 1.0;
    return u;
}

double segmentParamOfPoint(const PathSegment& s, double x, double y) {
    const Point2 p{x, y};
    switch (s.kind) {
    case SegmentKind::Line: {
        const Point2 d = sub(s.end, s.start);
        const double l2 = dot(d, d);
        return l2 < 1e-300 ? 0.0 : dot(sub(p, s.start), d) / l2;
    }
    case SegmentKind::Arc:
        return arcParamOfAngle(s.paramStart, s.paramSpan, std::atan2(y - s.center.y, x - s.center.x),
                               s.extendStart, s.extendEnd);
    case SegmentKind::Ellipse: {
        const double a = norm(s.majorAxis);
        double angle = 0.0;
        if (a >= 1e-300) {
            const Point2 e = mul(s.majorAxis, 1.0 / a);
            const Point2 q = sub(p, s.center);
            angle = std::atan2(cross(e, q) / (std::max(s.ratio, 1e-300) * a), dot(e, q) / a);
        }
        return arcParamOfAngle(s.paramStart, s.paramSpan, angle, s.extendStart, s.extendEnd);
    }
    case SegmentKind::Spline:
        return nearestOnSegment(s, x, y).u;
    }
    return 0.0;
}

SegmentNearest nearestOnSegmentExtended(const PathSegment& s, double x, double y) {
    const bool extended = s.extendStart || s.extendEnd;
    if (s.kind == SegmentKind::Arc && extended) {
        const Point2 q{x - s.center.x, y - s.center.y};
        const double len = std::sqrt(dot(q, q));
        // At (or within 1e-9 of) the centre every point of the circle is equally near: take the start,
        // rather than the centre, which is not on the curve.
        if (!(len >= 1e-9)) return {0.0, s.start.x, s.start.y, std::hypot(x - s.start.x, y - s.start.y)};
        const Point2 dir = mul(q, 1.0 / len);
        const Point2 p = add(s.center, mul(dir, s.radius));
        const double u =
            arcParamOfAngle(s.paramStart, s.paramSpan, std::atan2(q.y, q.x), s.extendStart, s.extendEnd);
        return {u, p.x, p.y, std::hypot(x - p.x, y - p.y)};
    }
    if (s.kind == SegmentKind::Ellipse && extended) {
        PathSegment whole = s;
        const double span = s.paramSpan < 0 ? -kTwoPi : kTwoPi;
        whole.paramSpan = span;
        whole.extendStart = whole.extendEnd = false;
        whole = measureSegment(whole);
        const SegmentNearest n = nearestOnSegment(whole, x, y);
        const double angle = n.u * span + s.paramStart;
        return {arcParamOfAngle(s.paramStart, s.paramSpan, angle, s.extendStart, s.extendEnd), n.x, n.y,
                n.distance};
    }
    return nearestOnSegment(s, x, y);
}

namespace {

// The end points of a segment without building a list: the count, and the points in out.
int endPointsOf(const PathSegment& s, SegmentEndPoint (&out)[2]) {
    int n = 0;
    if (s.kind == SegmentKind::Line) {
        if (s.lineParamMin == 0.0) out[n++] = {0.0, s.start.x, s.start.y};
        if (s.lineParamMax == 1.0) out[n++] = {1.0, s.end.x, s.end.y};
        return n;
    }
    if (isArcLike(s) && std::fabs(std::fabs(s.paramSpan) - kTwoPi) <= 1e-9) return 0;
    if (!s.extendStart) out[n++] = {0.0, s.start.x, s.start.y};
    if (!s.extendEnd) out[n++] = {1.0, s.end.x, s.end.y};
    return n;
}

} // namespace

rt::List<SegmentEndPoint> segmentEndPoints(const PathSegment& s) {
    SegmentEndPoint ends[2];
    const int n = endPointsOf(s, ends);
    rt::List<SegmentEndPoint> out;
    for (int i = 0; i < n; ++i)
        out.push(ends[i]);
    return out;
}

rt::List<SegmentHit> addHitUnlessNear(rt::List<SegmentHit> hits, double u1, double u2, double x, double y,
                                      double radius) {
    for (const SegmentHit& h : hits)
        if (std::hypot(h.x - x, h.y - y) <= radius) return hits;
    hits.push({u1, u2, x, y});
    return hits;
}

rt::List<SegmentHit> swapHitParams(rt::List<SegmentHit> hits) {
    for (int64_t i = 0; i < hits.size(); ++i)
        hits.update(i, [](SegmentHit& h) { std::swap(h.u1, h.u2); });
    return hits;
}

rt::List<SegmentHit> segmentEndContacts(const PathSegment& first, const PathSegment& second, double tol) {
    rt::List<SegmentHit> hits;
    const double slack1 = paramSlack(first, tol), slack2 = paramSlack(second, tol);
    SegmentEndPoint ends[2];
    const int n1 = endPointsOf(first, ends);
    for (int i = 0; i < n1; ++i) {
        const SegmentEndPoint& e = ends[i];
        const SegmentNearest n = nearestOnSegmentExtended(second, e.x, e.y);
        if (n.distance <= tol && withinReach(second, n.u, slack2))
            hits = addHitUnlessNear(std::move(hits), e.u, clampParam(second, n.u), e.x, e.y, 4 * tol);
    }
    const int n2 = endPointsOf(second, ends);
    for (int i = 0; i < n2; ++i) {
        const SegmentEndPoint& e = ends[i];
        const SegmentNearest n = nearestOnSegmentExtended(first, e.x, e.y);
        if (n.distance <= tol && withinReach(first, n.u, slack1))
            hits = addHitUnlessNear(std::move(hits), clampParam(first, n.u), e.u, e.x, e.y, 4 * tol);
    }
    return hits;
}

// ---- Segment pair intersections ------------------------------------------------------------------

rt::List<SegmentHit> intersectLineLine(const PathSegment& A, const PathSegment& B, double tol) {
    const Point2 dA = sub(A.end, A.start), dB = sub(B.end, B.start);
    const double lA = norm(dA), lB = norm(dB);
    if (lA < 1e-300 || lB < 1e-300) return segmentEndContacts(A, B, tol);

    // Collinear: both ends of B lie on A's carrier.
    if (std::fabs(cross(dA, sub(B.start, A.start))) / lA <= tol &&
        std::fabs(cross(dA, sub(B.end, A.start))) / lA <= tol) {
        const double l2 = lA * lA;
        const double sS = dot(sub(B.start, A.start), dA) / l2;
        const double sE = dot(sub(B.end, A.start), dA) / l2;
        double C, D;
        if (B.lineParamMin < -1e299)
            C = sE > sS ? -1e300 : 1e300;
        else
            C = sS + B.lineParamMin * (sE - sS);
        if (B.lineParamMax > 1e299)
            D = sE > sS ? 1e300 : -1e300;
        else
            D = sS + B.lineParamMax * (sE - sS);
        const double lo = std::max(A.lineParamMin, std::min(C, D));
        const double hi = std::min(A.lineParamMax, std::max(C, D));
        rt::List<SegmentHit> hits;
        if (lo > hi + tol / lA) return hits;
        for (double H : {lo, hi}) {
            if (std::fabs(H) > 1e299) continue;
            const double I = std::fabs(sE - sS) > 1e-300 ? (H - sS) / (sE - sS) : 0.0;
            const Point2 p = add(A.start, mul(dA, H));
            hits = addHitUnlessNear(std::move(hits), clampParam(A, H), clampParam(B, I), p.x, p.y, 4 * tol);
        }
        return hits;
    }

    const double c = cross(dA, dB);
    if (std::fabs(c) > 1e-13 * lA * lB) {
        const Point2 w = sub(B.start, A.start);
        const double u = cross(w, dB) / c, v = cross(w, dA) / c;
        if (withinReach(A, u, tol / lA) && withinReach(B, v, tol / lB)) {
            const double u2 = clampParam(A, u), v2 = clampParam(B, v);
            Point2 p = add(A.start, mul(dA, u2));
            if (!(u2 == u && v2 == v)) p = mul(add(p, add(B.start, mul(dB, v2))), 0.5);
            rt::List<SegmentHit> contacts = segmentEndContacts(A, B, tol);
            if (!contacts.empty()) return {contacts[0]};
            return {SegmentHit{u2, v2, p.x, p.y}};
        }
    }
    rt::List<SegmentHit> contacts = segmentEndContacts(A, B, tol);
    if (contacts.empty()) return contacts;
    return {contacts[0]};
}

rt::List<Point2> lineCircleIntersections(Point2 p1, Point2 p2, Point2 c, double r, double tol) {
    const double l = norm(sub(p2, p1));
    if (!(l >= 1e-300)) return {};
    const Point2 e = mul(sub(p2, p1), 1.0 / l);
    const double t = cross(e, sub(c, p1));
    if (!(std::fabs(t) <= r + tol)) return {};
    const Point2 m = add(p1, mul(e, dot(sub(c, p1), e)));
    if (std::fabs(std::fabs(t) - r) <= tol) {
        const Point2 mc = sub(m, c);
        const double len = norm(mc);
        if (len < 1e-300) return {m};
        const Point2 dir = len < 1e-9 ? Point2{0, 0} : mul(mc, 1.0 / len);
        return {add(c, mul(dir, r))};
    }
    const double h = std::sqrt(std::max(r * r - t * t, 0.0));
    return {sub(m, mul(e, h)), add(m, mul(e, h))};
}

rt::List<SegmentHit> intersectLineArc(const PathSegment& A, const PathSegment& B, double tol) {
    rt::List<SegmentHit> hits = segmentEndContacts(A, B, tol);
    const double sA = paramSlack(A, tol), sB = paramSlack(B, tol);
    for (Point2 p : lineCircleIntersections(A.start, A.end, B.center, B.radius, tol)) {
        const double u1 = segmentParamOfPoint(A, p.x, p.y);
        const double u2 =
            arcParamOfAngle(B.paramStart, B.paramSpan, std::atan2(p.y - B.center.y, p.x - B.center.x),
                            B.extendStart, B.extendEnd);
        if (withinReach(A, u1, sA) && withinReach(B, u2, sB))
            hits = addHitUnlessNear(std::move(hits), clampParam(A, u1), clampParam(B, u2), p.x, p.y, 4 * tol);
    }
    return hits;
}

rt::List<SegmentHit> intersectLineEllipse(const PathSegment& A, const PathSegment& B, double tol) {
    rt::List<SegmentHit> hits = segmentEndContacts(A, B, tol);
    const Point2 M = B.majorAxis;
    const double a = norm(M);
    if (a < 1e-300) return hits;
    const double b = B.ratio * a;
    if (!(b >= 1e-300)) return hits;
    const Point2 e = mul(M, 1.0 / a), n{-e.y, e.x};
    auto toUnit = [&](Point2 p) {
        const Point2 q = sub(p, B.center);
        return Point2{dot(q, e) / a, dot(q, n) / b};
    };
    const double sA = paramSlack(A, tol), sB = paramSlack(B, tol);
    for (Point2 q : lineCircleIntersections(toUnit(A.start), toUnit(A.end), {0, 0}, 1.0, tol / b)) {
        const double theta = std::atan2(q.y, q.x);
        const Point2 P =
            add(add(B.center, mul(M, std::cos(theta))), mul(Point2{-M.y, M.x}, std::sin(theta) * B.ratio));
        const double u1 = segmentParamOfPoint(A, P.x, P.y);
        const double u2 = arcParamOfAngle(B.paramStart, B.paramSpan, theta, B.extendStart, B.extendEnd);
        if (withinReach(A, u1, sA) && withinReach(B, u2, sB))
            hits = addHitUnlessNear(std::move(hits), clampParam(A, u1), clampParam(B, u2), P.x, P.y, 4 * tol);
    }
    return hits;
}

namespace {

rt::List<SegmentHit> intersectArcArc(const PathSegment& A, const PathSegment& B, double tol) {
    rt::List<SegmentHit> hits = segmentEndContacts(A, B, tol);
    const Point2 cA = A.center, cB = B.center;
    const double rA = A.radius, rB = B.radius;
    const double d = norm(sub(cB, cA));
    if (!(d > tol) || d > rA + rB + tol || std::fabs(rA - rB) - tol > d) return hits;
    const Point2 e = mul(sub(cB, cA), 1.0 / d);
    const double l = (rA * rA - rB * rB + d * d) / (2 * d);
    rt::List<Point2> points;
    if (std::fabs(d - (rA + rB)) <= tol || std::fabs(d - std::fabs(rA - rB)) <= tol || rA * rA - l * l <= 0) {
        points.push(l >= 0 ? add(cA, mul(e, rA)) : sub(cA, mul(e, rA)));
    } else {
        const double h = std::sqrt(rA * rA - l * l);
        const Point2 m = add(cA, mul(e, l)), n{-e.y, e.x};
        points.push(add(m, mul(n, h)));
        points.push(sub(m, mul(n, h)));
    }
    const double sA = paramSlack(A, tol), sB = paramSlack(B, tol);
    for (Point2 P : points) {
        const double u1 = arcParamOfAngle(A.paramStart, A.paramSpan, std::atan2(P.y - cA.y, P.x - cA.x),
                                          A.extendStart, A.extendEnd);
        const double u2 = arcParamOfAngle(B.paramStart, B.paramSpan, std::atan2(P.y - cB.y, P.x - cB.x),
                                          B.extendStart, B.extendEnd);
        if (withinReach(A, u1, sA) && withinReach(B, u2, sB))
            hits = addHitUnlessNear(std::move(hits), clampParam(A, u1), clampParam(B, u2), P.x, P.y, 4 * tol);
    }
    return hits;
}

// Two elliptical arcs on one ellipse meet only at their end contacts.
bool onOneEllipse(const PathSegment& A, const PathSegment& B, double tol) {
    const double mA = norm(A.majorAxis), mB = norm(B.majorAxis);
    return std::fabs(A.center.x - B.center.x) <= tol && std::fabs(A.center.y - B.center.y) <= tol &&
           std::fabs(mA - mB) <= tol && std::fabs(A.ratio * mA - B.ratio * mB) <= tol &&
           (std::fabs(A.ratio - 1) < 1e-9 || std::fabs(cross(A.majorAxis, B.majorAxis)) <= mA * tol);
}

} // namespace

rt::List<SegmentHit> intersectSegments(const PathSegment& first, const PathSegment& second, double tol) {
    using K = SegmentKind;
    const K a = first.kind, b = second.kind;
    if (a == K::Line) {
        switch (b) {
        case K::Line:
            return intersectLineLine(first, second, tol);
        case K::Arc:
            return intersectLineArc(first, second, tol);
        case K::Ellipse:
            return intersectLineEllipse(first, second, tol);
        case K::Spline:
            return intersectLineCurve(first, second, tol, false);
        }
    }
    if (b == K::Line) {
        switch (a) {
        case K::Arc:
            return swapHitParams(intersectLineArc(second, first, tol));
        case K::Ellipse:
            return swapHitParams(intersectLineEllipse(second, first, tol));
        case K::Spline:
            return intersectLineCurve(second, first, tol, true);
        default:
            break;
        }
    }
    if (a == K::Arc && b == K::Arc) return intersectArcArc(first, second, tol);
    if (a == K::Ellipse && b == K::Ellipse && onOneEllipse(first, second, tol))
        return segmentEndContacts(first, second, tol);
    return intersectCurves(first, second, tol);
}

// ---- Entity intersections ------------------------------------------------------------------------

Path extendPathEnds(Path path) {
    if (path.closed || path.segments.empty() || path.shape == PathShape::Spline) return path;
    if (path.extent == PathExtent::UnboundedEnd) {
        path.segments.update(0, [](PathSegment& s) { s.lineParamMin = -1e300; });
        return path;
    }
    auto open = [](PathSegment& s, bool atStart) {
        if (s.kind == SegmentKind::Line) {
            if (atStart)
                s.lineParamMin = -1e300;
            else
                s.lineParamMax = 1e300;
        } else {
            if (atStart)
                s.extendStart = true;
            else
                s.extendEnd = true;
        }
    };
    path.segments.update(0, [&](PathSegment& s) { open(s, true); });
    path.segments.update(path.segments.size() - 1, [&](PathSegment& s) { open(s, false); });
    return path;
}

namespace {

struct CellKey {
    int64_t x;
    int64_t y;
    bool operator==(const CellKey&) const = default;
};

struct CellHash {
    size_t operator()(const CellKey& k) const {
        return std::hash<int64_t>()(k.x * 0x9E3779B97F4A7C15ULL ^ (k.y + 0x632BE59BD9B4E019LL));
    }
};

int64_t cellIndex(double v) {
    if (std::isnan(v) || v <= -1e15) return -1'000'000'000'000'000;
    if (v >= 1e15) return 1'000'000'000'000'000;
    return static_cast<int64_t>(std::floor(v));
}

double scaleTolerance(double scale) {
    return 10 * std::max(1e-12, 1e-9 * std::fabs(scale));
}

} // namespace

namespace {

bool finiteHit(double x, double y, double d1, double d2) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(d1) && std::isfinite(d2);
}

} // namespace

rt::List<EntityHit> intersectPaths(const Path& p1, const Path& p2, bool extend) {
    if (p1.extent == PathExtent::None || p2.extent == PathExtent::None || p1.segments.empty() ||
        p2.segments.empty())
        return {};
    const Path path1 = extend ? extendPathEnds(p1) : p1;
    const Path path2 = extend ? extendPathEnds(p2) : p2;
    const double s1 = pathScale(path1), s2 = pathScale(path2);
    const double scale = std::isnan(s1) ? s2 : std::isnan(s2) ? s1 : std::max(s1, s2);
    const double tol = scaleTolerance(std::isnan(scale) ? 0.0 : scale);

    auto grownBoxes = [&](const Path& p) {
        std::vector<Box> boxes;
        for (const PathSegment& s : p.segments) {
            Box b = segmentBounds(s);
            boxes.push_back({b.minX - 4 * tol, b.minY - 4 * tol, b.maxX + 4 * tol, b.maxY + 4 * tol});
        }
        return boxes;
    };
    const std::vector<IndexPair> pairs = overlappingBoxPairs(grownBoxes(path1), grownBoxes(path2));

    const double r = 100 * tol, cell = 2 * r, m = 10 * r;
    std::unordered_map<CellKey, std::vector<int64_t>, CellHash> grid;
    std::vector<EntityHit> accepted;
    auto matches = [](double a, double b, double m, const Path& p) {
        const double d = std::fabs(a - b);
        return d <= m || (p.closed && std::fabs(d - p.length) <= m);
    };
    for (const IndexPair& pr : pairs) {
        for (const SegmentHit& h : intersectSegments(path1.segments[pr.i], path2.segments[pr.j], tol)) {
            const double d1 = distanceAtParam(path1, pr.i, h.u1);
            const double d2 = distanceAtParam(path2, pr.j, h.u2);
            const CellKey key{cellIndex(h.x / cell), cellIndex(h.y / cell)};
            bool duplicate = false;
            for (int64_t dx = -1; dx <= 1 && !duplicate; ++dx) {
                for (int64_t dy = -1; dy <= 1 && !duplicate; ++dy) {
                    auto it = grid.find({key.x + dx, key.y + dy});
                    if (it == grid.end()) continue;
                    for (int64_t idx : it->second) {
                        const EntityHit& e = accepted[static_cast<size_t>(idx)];
                        if (std::hypot(e.x - h.x, e.y - h.y) <= r && matches(e.distance1, d1, m, path1) &&
                            matches(e.distance2, d2, m, path2)) {
                            duplicate = true;
                            break;
                        }
                    }
                }
            }
            // Curves near the end of the double range can overflow on the way: such a hit is no place.
            if (duplicate || !finiteHit(h.x, h.y, d1, d2)) continue;
            grid[key].push_back(static_cast<int64_t>(accepted.size()));
            accepted.push_back({h.x, h.y, d1, d2});
        }
    }
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const EntityHit& a, const EntityHit& b) { return a.distance1 < b.distance1; });
    rt::List<EntityHit> out = rt::List<EntityHit>::withCapacity(static_cast<int64_t>(accepted.size()));
    for (const EntityHit& h : accepted)
        out.push(h);
    return out;
}

rt::List<EntityHit> intersectEntities(core::EntityKind kind1, const core::EntityPayload& payload1,
                                      core::EntityKind kind2, const core::EntityPayload& payload2,
                                      bool extend) {
    if (!finiteCurve(kind1, payload1) || !finiteCurve(kind2, payload2)) return {};
    return intersectPaths(entityPath(kind1, payload1), entityPath(kind2, payload2), extend);
}

PolylineEnds polylineEndPoints(core::EntityKind kind, const core::EntityPayload& payload) {
    if (kind != core::EntityKind::LWPOLYLINE) return {};
    const core::PolylineData* p = core::payloadIf<core::PolylineData>(payload);
    if (!p || p->vertices.empty()) return {};
    const Point2 a = p->vertices[0], b = p->vertices[p->vertices.size() - 1];
    return {a.x, a.y, b.x, b.y};
}

// ---- Self-intersections --------------------------------------------------------------------------

rt::List<EntityHit> selfIntersections(core::EntityKind kind, const core::EntityPayload& payload) {
    if (!finiteCurve(kind, payload)) return {};
    const Path path = entityPath(kind, payload);
    const int64_t n = path.segments.size();
    if (path.extent == PathExtent::None || n < 2) return {};
    const double tol = scaleTolerance(pathScale(path));
    const double g = 4 * tol;
    std::vector<Box> boxes;
    for (const PathSegment& s : path.segments) {
        const Box b = segmentBounds(s);
        boxes.push_back({b.minX - g, b.minY - g, b.maxX + g, b.maxY + g});
    }
    std::vector<EntityHit> hits;
    for (const IndexPair& pr : selfOverlappingBoxPairs(boxes)) {
        const PathSegment& c = path.segments[pr.i];
        const PathSegment& o = path.segments[pr.j];
        const double Lc = toleranceLength(c), Lo = toleranceLength(o);
        const double Ec = Lc > 1e-300 ? g / Lc : 0.0, Eo = Lo > 1e-300 ? g / Lo : 0.0;
        for (const SegmentHit& h : intersectSegments(c, o, tol)) {
            if (pr.j == pr.i + 1 && h.u1 >= 1 - Ec && h.u2 <= Eo) continue;
            if (path.closed && pr.i == 0 && pr.j == n - 1 && h.u1 <= Ec && h.u2 >= 1 - Eo) continue;
            const double d1 = distanceAtParam(path, pr.i, h.u1), d2 = distanceAtParam(path, pr.j, h.u2);
            if (!finiteHit(h.x, h.y, d1, d2)) continue;
            hits.push_back({h.x, h.y, std::min(d1, d2), std::max(d1, d2)});
        }
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const EntityHit& a, const EntityHit& b) { return a.distance1 < b.distance1; });
    rt::List<EntityHit> out;
    for (const EntityHit& h : hits)
        out.push(h);
    return out;
}

} // namespace zed::geom
