// The numerical intersection of curved segments: chords of both curves seed a damped Gauss-Newton
// refinement on the two local parameters; clusters of hits are then resolved into one tangential
// touch or the two ends of an overlapping stretch.
#include "geom/basics.hpp"
#include "geom/intersect.hpp"
#include "geom/vec.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zed::geom {

namespace {

// max(width, height) plus the largest absolute bound of the box; 1 for an empty box.
double boxSize(const Box& b) {
    if (boxIsEmpty(b)) return 1.0;
    return std::max(b.maxX - b.minX, b.maxY - b.minY) +
           std::max({std::fabs(b.minX), std::fabs(b.maxX), std::fabs(b.minY), std::fabs(b.maxY)});
}

struct Seed {
    double pA;
    double pB;
};

// The parameters (s on chord P, t on chord Q) of a crossing or of the nearest end projection, when
// the chords come within g of each other.
bool chordSeed(Point2 P0, Point2 P1, Point2 Q0, Point2 Q1, double g, double& s, double& t) {
    const Point2 dP = sub(P1, P0), dQ = sub(Q1, Q0);
    const double lP = dot(dP, dP), lQ = dot(dQ, dQ);
    const double c = cross(dP, dQ);
    if (lP > 0 && lQ > 0 && std::fabs(c) > 1e-12 * std::sqrt(lP * lQ)) {
        const Point2 w = sub(Q0, P0);
        const double ss = cross(w, dQ) / c, tt = cross(w, dP) / c;
        if (ss >= 0 && ss <= 1 && tt >= 0 && tt <= 1) {
            s = ss;
            t = tt;
            return true;
        }
    }
    auto project = [](Point2 p, Point2 a, Point2 d, double l2, double& r) {
        r = l2 < 1e-300 ? 0.0 : std::clamp(dot(sub(p, a), d) / l2, 0.0, 1.0);
        const Point2 q{a.x + r * d.x, a.y + r * d.y};
        return dot(sub(p, q), sub(p, q));
    };
    double best = 0, r = 0;
    double bs = 0, bt = 0;
    bool have = false;
    auto consider = [&](double dist2, double cs, double ct) {
        if (!have || dist2 < best) {
            best = dist2;
            bs = cs;
            bt = ct;
            have = true;
        }
    };
    double d2 = project(P0, Q0, dQ, lQ, r);
    consider(d2, 0.0, r);
    d2 = project(P1, Q0, dQ, lQ, r);
    consider(d2, 1.0, r);
    d2 = project(Q0, P0, dP, lP, r);
    consider(d2, r, 0.0);
    d2 = project(Q1, P0, dP, lP, r);
    consider(d2, r, 1.0);
    if (!(best <= g * g)) return false;
    s = bs;
    t = bt;
    return true;
}

} // namespace

IntersectionWorkCopy intersectionWorkCopy(const PathSegment& s, double minX, double minY, double maxX,
                                          double maxY) {
    if (s.kind == SegmentKind::Line) {
        if (s.lineParamMin == 0.0 && s.lineParamMax == 1.0) return {s, 0.0, 1.0};
        double lo = s.lineParamMin < -1e299 ? -1e300 : s.lineParamMin;
        double hi = s.lineParamMax > 1e299 ? 1e300 : s.lineParamMax;
        const Point2 d = sub(s.end, s.start);
        if (std::fabs(d.x) > 1e-300) {
            const double t1 = (minX - s.start.x) / d.x, t2 = (maxX - s.start.x) / d.x;
            lo = std::max(lo, std::min(t1, t2));
            hi = std::min(hi, std::max(t1, t2));
        }
        if (std::fabs(d.y) > 1e-300) {
            const double t1 = (minY - s.start.y) / d.y, t2 = (maxY - s.start.y) / d.y;
            lo = std::max(lo, std::min(t1, t2));
            hi = std::min(hi, std::max(t1, t2));
        }
        PathSegment copy;
        copy.kind = SegmentKind::Line;
        if (!(hi > lo) || std::fabs(lo) > 1e299 || std::fabs(hi) > 1e299) {
            copy.start = copy.end = s.start;
            return {copy, 0.0, 0.0};
        }
        copy.start = {s.start.x + lo * d.x, s.start.y + lo * d.y};
        copy.end = {s.start.x + hi * d.x, s.start.y + hi * d.y};
        copy.length = std::hypot(copy.end.x - copy.start.x, copy.end.y - copy.start.y);
        return {copy, lo, hi - lo};
    }
    if ((s.kind == SegmentKind::Arc || s.kind == SegmentKind::Ellipse) && (s.extendStart || s.extendEnd)) {
        PathSegment copy = s;
        copy.paramSpan = s.paramSpan < 0 ? -kTwoPi : kTwoPi;
        copy.end = copy.start;
        copy.extendStart = copy.extendEnd = false;
        if (s.kind == SegmentKind::Arc)
            copy.length = kTwoPi * s.radius;
        else
            copy = measureSegment(copy);
        return {copy, 0.0, 0.0};
    }
    return {s, 0.0, 1.0};
}

double workParamToSegment(const PathSegment& s, const PathSegment& copy, double a, double b, double w) {
    if ((s.kind == SegmentKind::Arc || s.kind == SegmentKind::Ellipse) && (s.extendStart || s.extendEnd))
        return arcParamOfAngle(s.paramStart, s.paramSpan, w * copy.paramSpan + copy.paramStart, s.extendStart,
                               s.extendEnd);
    if (s.kind == SegmentKind::Line) return a + b * w;
    return w;
}

rt::List<SegmentHit> intersectLineCurve(const PathSegment& L, const PathSegment& C, double tol, bool swap) {
    const Box box = segmentBounds(C);
    const double margin = boxIsEmpty(box) ? 10 * tol + 1e-6 : 10 * tol + 1e-6 * boxSize(box);
    const IntersectionWorkCopy work =
        intersectionWorkCopy(L, box.minX - margin, box.minY - margin, box.maxX + margin, box.maxY + margin);
    rt::List<SegmentHit> hits;
    if (work.copy.length > 0) {
        for (const SegmentHit& h : intersectCurves(work.copy, C, tol))
            hits.push({workParamToSegment(L, work.copy, work.a, work.b, h.u1), h.u2, h.x, h.y});
    }
    for (const SegmentHit& h : segmentEndContacts(L, C, tol))
        hits = addHitUnlessNear(std::move(hits), h.u1, h.u2, h.x, h.y, 4 * tol);
    return swap ? swapHitParams(std::move(hits)) : hits;
}

rt::List<SegmentHit> intersectCurves(const PathSegment& A, const PathSegment& B, double tol) {
    const PathSegment workA = intersectionWorkCopy(A, 1e300, 1e300, -1e300, -1e300).copy;
    const PathSegment workB = intersectionWorkCopy(B, 1e300, 1e300, -1e300, -1e300).copy;
    const double sA = boxSize(segmentBounds(workA)), sB = boxSize(segmentBounds(workB));
    const double h = std::max(2e-4 * std::max(sA, sB), 1000 * tol);

    const rt::List<double> pa = flattenParams(workA, h), pb = flattenParams(workB, h);
    std::vector<Point2> PA, PB;
    for (double t : pa)
        PA.push_back(segmentPointAt(workA, t));
    for (double t : pb)
        PB.push_back(segmentPointAt(workB, t));

    const double g = 3 * h + tol;
    auto chordBoxes = [g](const std::vector<Point2>& P) {
        std::vector<Box> boxes;
        for (size_t i = 0; i + 1 < P.size(); ++i) {
            Point2 a = P[i];
            const Point2 b = P[i + 1];
            if (std::isnan(a.x)) a.x = b.x;
            if (std::isnan(a.y)) a.y = b.y;
            boxes.push_back({std::min(a.x, b.x) - g, std::min(a.y, b.y) - g, std::max(a.x, b.x) + g,
                             std::max(a.y, b.y) + g});
        }
        return boxes;
    };

    std::vector<Seed> seeds;
    for (const IndexPair& pr : overlappingBoxPairs(chordBoxes(PA), chordBoxes(PB))) {
        const size_t i = static_cast<size_t>(pr.i), j = static_cast<size_t>(pr.j);
        double s = 0, t = 0;
        if (!chordSeed(PA[i], PA[i + 1], PB[j], PB[j + 1], g, s, t)) continue;
        seeds.push_back({pa[pr.i] + s * (pa[pr.i + 1] - pa[pr.i]), pb[pr.j] + t * (pb[pr.j + 1] - pb[pr.j])});
    }

    rt::List<SegmentHit> hits;
    const double tol2 = tol * tol;
    for (Seed seed : seeds) {
        double pA = seed.pA, pB = seed.pB;
        auto gap = [&](double a, double b) {
            const Point2 p = segmentPointAt(workA, a), q = segmentPointAt(workB, b);
            return Point2{p.x - q.x, p.y - q.y};
        };
        Point2 F = gap(pA, pB);
        double d2 = dot(F, F);
        double lambda = 1e-9;
        for (int iteration = 0; iteration < 60; ++iteration) {
            if (d2 <= 4e-4 * tol2) break;
            const Point2 DA = segmentDerivative(workA, pA), DB = segmentDerivative(workB, pB);
            const double m11 = dot(DA, DA), m22 = dot(DB, DB), m12 = -dot(DA, DB);
            const double gA = dot(DA, F), gB = -dot(DB, F);
            bool accepted = false;
            for (int attempt = 0; attempt < 8; ++attempt) {
                const double q11 = m11 * (1 + lambda) + 1e-300, q22 = m22 * (1 + lambda) + 1e-300;
                const double det = q11 * q22 - m12 * m12;
                if (std::fabs(det) >= 1e-300) {
                    const double stepA = (q22 * gA - m12 * gB) / det, stepB = (q11 * gB - m12 * gA) / det;
                    const double nA = std::clamp(pA - stepA, 0.0, 1.0), nB = std::clamp(pB - stepB, 0.0, 1.0);
                    const Point2 nF = gap(nA, nB);
                    const double nd2 = dot(nF, nF);
                    if (nd2 < d2) {
                        pA = nA;
                        pB = nB;
                        F = nF;
                        d2 = nd2;
                        accepted = true;
                        break;
                    }
                }
                lambda *= 10;
            }
            if (!accepted) break;
            lambda = std::max(lambda / 10, 1e-12);
        }
        if (d2 <= 4 * tol2) {
            const Point2 p = segmentPointAt(workA, pA), q = segmentPointAt(workB, pB);
            hits = addHitUnlessNear(std::move(hits), workParamToSegment(A, workA, 0, 1, pA),
                                    workParamToSegment(B, workB, 0, 1, pB), (p.x + q.x) / 2, (p.y + q.y) / 2,
                                    100 * tol);
        }
    }
    for (const SegmentHit& c : segmentEndContacts(A, B, tol))
        hits = addHitUnlessNear(std::move(hits), c.u1, c.u2, c.x, c.y, 100 * tol);

    const double slackA = paramSlack(A, tol), slackB = paramSlack(B, tol);
    std::vector<SegmentHit> kept;
    for (const SegmentHit& h : hits)
        if (withinReach(A, h.u1, slackA) && withinReach(B, h.u2, slackB)) kept.push_back(h);
    if (kept.size() < 2) {
        rt::List<SegmentHit> out;
        for (const SegmentHit& h : kept)
            out.push(h);
        return out;
    }

    std::stable_sort(kept.begin(), kept.end(),
                     [](const SegmentHit& a, const SegmentHit& b) { return a.u1 < b.u1; });
    auto distanceToB = [&](double u) {
        const Point2 p = segmentPointAt(A, u);
        return nearestOnSegmentExtended(B, p.x, p.y).distance;
    };
    const size_t n = kept.size();
    std::vector<bool> close(n, false); // close[k]: hits k - 1 and k belong together
    for (size_t k = 1; k < n; ++k)
        close[k] = distanceToB((kept[k - 1].u1 + kept[k].u1) / 2) <= 10 * tol;

    rt::List<SegmentHit> out;
    size_t j = 0;
    while (j < n) {
        size_t run = 0;
        while (j + run + 1 < n && close[j + run + 1])
            ++run;
        if (run == 0) {
            out.push(kept[j]);
            ++j;
            continue;
        }
        const size_t k = j + run;
        const double u0 = kept[j].u1, u1 = kept[k].u1;
        double largest = 0.0;
        for (int l = 1; l <= 7; ++l)
            largest = std::max(largest, distanceToB(u0 + (l / 8.0) * (u1 - u0)));
        if (largest <= 1e-4 * tol) {
            out.push(kept[j]);
            out.push(kept[k]);
        } else {
            constexpr double phi = 0.6180339887498949;
            double lo = u0, hi = u1;
            for (int step = 0; step < 80; ++step) {
                const double x1 = hi - phi * (hi - lo), x2 = lo + phi * (hi - lo);
                if (distanceToB(x2) < distanceToB(x1))
                    lo = x1;
                else
                    hi = x2;
            }
            const double t = (lo + hi) / 2;
            const Point2 P = segmentPointAt(A, t);
            const SegmentNearest Q = nearestOnSegmentExtended(B, P.x, P.y);
            out.push({t, Q.u, (P.x + Q.x) / 2, (P.y + Q.y) / 2});
        }
        j = k + 1;
    }
    return out;
}

} // namespace zed::geom
