#include "geom/intersect.hpp"

#include "geom/basics.hpp"
#include "geom/path.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace geom = zed::geom;
namespace core = zed::core;
using geom::Box;
using geom::IndexPair;
using geom::PathSegment;
using geom::Point2;
using geom::SegmentHit;
using geomtest::arc;
using geomtest::ellipse;
using geomtest::kPi;
using geomtest::line;
using geomtest::payload;

namespace {

constexpr double kTol = 1e-6;

// A cubic spline span through four control points (one Bezier span), measured.
PathSegment splineSpan(std::initializer_list<Point2> cps) {
    core::SplineData d;
    d.degree = 3;
    d.controlPoints = rt::List<Point2>(cps);
    d.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const geom::Path p = geom::entityPath(core::EntityKind::SPLINE, payload(std::move(d)));
    EXPECT_EQ(p.segments.size(), 1);
    return p.segments[0];
}

// Every hit lies on both segments (nearest distances within a few tolerances).
void expectOnBoth(const rt::List<SegmentHit>& hits, const PathSegment& a, const PathSegment& b, double tol) {
    for (const SegmentHit& h : hits) {
        EXPECT_LE(geom::nearestOnSegmentExtended(a, h.x, h.y).distance, 4 * tol) << h.x << ", " << h.y;
        EXPECT_LE(geom::nearestOnSegmentExtended(b, h.x, h.y).distance, 4 * tol) << h.x << ", " << h.y;
        const Point2 pa = geom::segmentPointAt(a, h.u1), pb = geom::segmentPointAt(b, h.u2);
        EXPECT_LE(std::hypot(pa.x - h.x, pa.y - h.y), 4 * tol) << "u1 " << h.u1;
        EXPECT_LE(std::hypot(pb.x - h.x, pb.y - h.y), 4 * tol) << "u2 " << h.u2;
    }
}

PathSegment withFlags(PathSegment s, bool start, bool end) {
    s.extendStart = start;
    s.extendEnd = end;
    return s;
}

PathSegment unbounded(PathSegment s, double lo, double hi) {
    s.lineParamMin = lo;
    s.lineParamMax = hi;
    return s;
}

} // namespace

// ---- Box pairs -----------------------------------------------------------------------------------

TEST(BoxPairs, AllPairsForSmallInputsSweepForLargerOnesSameSet) {
    EXPECT_TRUE(geom::overlappingBoxPairs(rt::List<Box>{}, rt::List<Box>{{0, 0, 1, 1}}).empty());
    EXPECT_EQ(geom::indexRange(0).size(), 0);
    EXPECT_EQ(geom::indexRange(3), (rt::List<int64_t>{0, 1, 2}));

    // Eight boxes on each side, in reverse x order: the all-pairs loop reports rows in order.
    rt::List<Box> a, b;
    for (int i = 0; i < 8; ++i) {
        a.push({7.0 - i, 0, 8.0 - i, 1});
        b.push({7.0 - i, 0, 8.0 - i, 1});
    }
    const rt::List<IndexPair> small = geom::overlappingBoxPairs(a, b);
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small[0], (IndexPair{0, 0}));
    EXPECT_EQ(small[1], (IndexPair{0, 1}));
    for (int64_t k = 1; k < small.size(); ++k)
        EXPECT_TRUE(small[k - 1].i < small[k].i ||
                    (small[k - 1].i == small[k].i && small[k - 1].j < small[k].j));
    // One more box switches to the sweep; the set of pairs is the same plus the new box's.
    b.push({100, 100, 101, 101});
    const rt::List<IndexPair> swept = geom::overlappingBoxPairs(a, b);
    EXPECT_EQ(swept.size(), small.size());
    for (const IndexPair& p : small)
        EXPECT_TRUE(swept.contains(p));
    EXPECT_NE(swept, small); // sweep order differs
}

TEST(BoxPairs, TouchingEqualMinXAndNaN) {
    // Touching at an edge or a corner pairs.
    EXPECT_EQ(geom::overlappingBoxPairs(rt::List<Box>{{0, 0, 1, 1}}, rt::List<Box>{{1, 1, 2, 2}}).size(), 1);
    // Equal minX on both sides, through the sweep (9 x 9 boxes): the box of the first list enters first,
    // so every pair with an equal minX comes out when the second list's box is taken.
    rt::List<Box> a, b;
    for (int i = 0; i < 9; ++i) {
        a.push({i * 10.0, 0, i * 10.0 + 1, 1});
        b.push({i * 10.0, 0, i * 10.0 + 1, 1});
    }
    const rt::List<IndexPair> pairs = geom::overlappingBoxPairs(a, b);
    ASSERT_EQ(pairs.size(), 9);
    for (int64_t k = 0; k < 9; ++k)
        EXPECT_EQ(pairs[k], (IndexPair{k, k}));
    // NaN coordinates make a box overlap on that axis.
    EXPECT_TRUE(geom::boxesOverlap({NAN, 0, NAN, 1}, {100, 0, 101, 1}));
}

TEST(BoxPairs, SelfSearch) {
    EXPECT_TRUE(geom::selfOverlappingBoxPairs(rt::List<Box>{{0, 0, 1, 1}}).empty());
    EXPECT_EQ(geom::selfOverlappingBoxPairs(rt::List<Box>{{0, 0, 1, 1}, {0, 0, 1, 1}}),
              (rt::List<IndexPair>{{0, 1}}));
    // Smaller index first whatever the sweep order.
    const rt::List<IndexPair> p =
        geom::selfOverlappingBoxPairs(rt::List<Box>{{5, 0, 6, 1}, {0, 0, 1, 1}, {0.5, 0, 5.5, 1}});
    EXPECT_EQ(p, (rt::List<IndexPair>{{1, 2}, {0, 2}}));
}

// ---- Segment parameters --------------------------------------------------------------------------

TEST(SegmentParams, ArcParameterOfAnAngleAndReach) {
    const PathSegment quarter = arc({0, 0}, 1, 0, kPi / 2);
    struct Case {
        PathSegment seg;
        double angle;
        double u;
    } cases[] = {
        {quarter, kPi / 4, 0.5},
        {quarter, kPi, 2},
        {quarter, -kPi / 4, -0.5},
        {withFlags(quarter, false, true), -kPi / 4, 3.5},
        {withFlags(quarter, true, false), kPi, -2},
        {arc({0, 0}, 1, 1.0, -0.2), 0.9, 0.5},
        {arc({0, 0}, 1, 1.0, 0.0), 2.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(geom::segmentParamOfPoint(c.seg, std::cos(c.angle), std::sin(c.angle)), c.u, 1e-12)
            << c.angle;
    EXPECT_TRUE(geom::withinReach(quarter, 1.0 + 0.5e-6, 1e-6));
    EXPECT_FALSE(geom::withinReach(quarter, NAN, 1e-6));
    EXPECT_TRUE(geom::withinReach(withFlags(quarter, false, true), 7.0, 0));
    EXPECT_EQ(geom::clampParam(quarter, 1.5), 1.0);
    EXPECT_EQ(geom::clampParam(withFlags(quarter, false, true), 1.5), 1.5);
    EXPECT_EQ(geom::clampParam(unbounded(line({0, 0}, {1, 0}), 0, 1e300), 5.0), 5.0);
}

TEST(SegmentParams, EndPointsAndContacts) {
    EXPECT_TRUE(geom::segmentEndPoints(arc({0, 0}, 1, 0, 2 * kPi)).empty());
    EXPECT_EQ(geom::segmentEndPoints(unbounded(line({0, 0}, {1, 0}), 0, 1e300)).size(), 1);
    EXPECT_EQ(geom::segmentEndPoints(withFlags(arc({0, 0}, 1, 0, 1), true, false)).size(), 1);

    // Two lines meeting end to end: one hit (1, 0), the second contact lies within 4 tol.
    rt::List<SegmentHit> h = geom::segmentEndContacts(line({0, 0}, {1, 0}), line({1, 0}, {1, 1}), kTol);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0], (SegmentHit{1, 0, 1, 0}));
    // A line end 0.9 tol from an arc touches it; 1.1 tol does not.
    const PathSegment a = arc({0, 0}, 1, 0, kPi);
    EXPECT_EQ(geom::segmentEndContacts(line({0, 1 + 0.9 * kTol}, {0, 5}), a, kTol).size(), 1);
    EXPECT_TRUE(geom::segmentEndContacts(line({0, 1 + 1.1 * kTol}, {0, 5}), a, kTol).empty());
    // A line end past the arc's end is no contact unless the arc is extended there.
    EXPECT_TRUE(geom::segmentEndContacts(line({0, -1}, {0, -5}), a, kTol).empty());
    EXPECT_EQ(geom::segmentEndContacts(line({0, -1}, {0, -5}), withFlags(a, false, true), kTol).size(), 1);
    // addHitUnlessNear: the first hit at a place wins.
    rt::List<SegmentHit> list = geom::addHitUnlessNear({}, 0.1, 0.2, 0, 0, 1);
    list = geom::addHitUnlessNear(list, 0.3, 0.4, 0.5, 0, 1);
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(geom::swapHitParams(list)[0], (SegmentHit{0.2, 0.1, 0, 0}));
}

// ---- Segment pairs -------------------------------------------------------------------------------

struct PairCase {
    const char* name;
    PathSegment a;
    PathSegment b;
    std::vector<Point2> points; // expected hit points, in order
};

TEST(SegmentPairs, ClosedFormCases) {
    const double t = kTol;
    const PathSegment circle = arc({0, 0}, 1, 0, 2 * kPi);
    const PathSegment quarter = arc({0, 0}, 1, 0, kPi / 2);
    const PathSegment ell = ellipse({0, 0}, {2, 0}, 0.5, 0, 2 * kPi);
    const PairCase cases[] = {
        {"crossing lines", line({0, 0}, {1, 1}), line({0, 1}, {1, 0}), {{0.5, 0.5}}},
        {"T", line({0, 0}, {2, 0}), line({1, 1}, {1, 0}), {{1, 0}}},
        {"collinear overlap", line({0, 0}, {4, 0}), line({1, 0}, {6, 0}), {{1, 0}, {4, 0}}},
        {"collinear end to end", line({0, 0}, {1, 0}), line({1, 0}, {2, 0}), {{1, 0}}},
        {"collinear gap", line({0, 0}, {1, 0}), line({1 + 2 * t, 0}, {2, 0}), {}},
        {"parallel 2 tol", line({0, 0}, {1, 0}), line({0, 2 * t}, {1, 2 * t}), {}},
        {"parallel 0.5 tol",
         line({0, 0}, {1, 0}),
         line({0.5, 0.5 * t}, {2, 0.5 * t}),
         {{0.5, 0.5 * t}, {1, 0}}},
        {"zero-length line on a line", line({0.5, 0}, {0.5, 0}), line({0, 0}, {1, 0}), {{0.5, 0}}},
        {"line tangent within tol", line({-2, 1 + 0.5 * t}, {2, 1 + 0.5 * t}), circle, {{0, 1}}},
        {"line tangent beyond tol", line({-2, 1 + 2 * t}, {2, 1 + 2 * t}), circle, {}},
        {"xline through circle", unbounded(line({-5, 0}, {-4, 0}), -1e300, 1e300), circle, {{-1, 0}, {1, 0}}},
        {"ray from inside", unbounded(line({0, 0}, {1, 0}), 0, 1e300), circle, {{1, 0}}},
        {"line at the missing part of an arc", line({-1, -1}, {-1, 1}), quarter, {}},
        {"arc and line", quarter, line({0.5, 0}, {0.5, 2}), {{0.5, std::sqrt(0.75)}}},
        {"circles touching outside", circle, arc({2, 0}, 1, 0, 2 * kPi), {{1, 0}}},
        {"circles crossing",
         circle,
         arc({1, 0}, 1, 0, 2 * kPi),
         {{0.5, std::sqrt(0.75)}, {0.5, -std::sqrt(0.75)}}},
        {"concentric overlapping arcs",
         arc({0, 0}, 1, 0, kPi),
         arc({0, 0}, 1, kPi / 2, kPi),
         {{-1, 0}, {0, 1}}},
        {"circle inside circle", circle, arc({0.1, 0}, 0.5, 0, 2 * kPi), {}},
        {"line through ellipse", line({-3, 0}, {3, 0}), ell, {{-2, 0}, {2, 0}}},
        {"ellipse and line", ell, line({0, -3}, {0, 3}), {{0, -1}, {0, 1}}},
        {"ellipse tangent line", line({-3, 1}, {3, 1}), ell, {{0, 1}}},
        {"same ellipse twice", ell, ellipse({0, 0}, {2, 0}, 0.5, 0, 2 * kPi), {}},
        {"overlapping arcs of one ellipse",
         ellipse({0, 0}, {2, 0}, 0.5, 0, kPi),
         ellipse({0, 0}, {2, 0}, 0.5, kPi / 2, kPi),
         {{-2, 0}, {0, 1}}},
        {"line end on an ellipse", line({0, 1}, {0, 3}), ellipse({0, 0}, {2, 0}, 0.5, 0, kPi), {{0, 1}}},
    };
    for (const PairCase& c : cases) {
        const rt::List<SegmentHit> hits = geom::intersectSegments(c.a, c.b, t);
        ASSERT_EQ(hits.size(), static_cast<int64_t>(c.points.size())) << c.name;
        for (size_t k = 0; k < c.points.size(); ++k) {
            EXPECT_NEAR(hits[static_cast<int64_t>(k)].x, c.points[k].x, 4 * t) << c.name;
            EXPECT_NEAR(hits[static_cast<int64_t>(k)].y, c.points[k].y, 4 * t) << c.name;
        }
        expectOnBoth(hits, c.a, c.b, t);
        // Swapping the operands finds the same points with the parameters exchanged.
        const rt::List<SegmentHit> back = geom::intersectSegments(c.b, c.a, t);
        EXPECT_EQ(back.size(), hits.size()) << c.name << " swapped";
    }
}

TEST(SegmentPairs, ExactParametersAtContacts) {
    // The T stem's end: exact end parameter and the end point itself.
    rt::List<SegmentHit> h = geom::intersectSegments(line({0, 0}, {2, 0}), line({1, 1}, {1, 0}), kTol);
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].u2, 1.0);
    EXPECT_EQ(h[0].x, 1.0);
    EXPECT_EQ(h[0].y, 0.0);
    h = geom::intersectSegments(line({0, 0}, {1, 1}), line({0, 1}, {1, 0}), kTol);
    EXPECT_NEAR(h[0].u1, 0.5, 1e-15);
    EXPECT_NEAR(h[0].u2, 0.5, 1e-15);
    // Collinear overlap from 0.25 to 1 of the first.
    h = geom::intersectSegments(line({0, 0}, {4, 0}), line({1, 0}, {6, 0}), kTol);
    EXPECT_NEAR(h[0].u1, 0.25, 1e-15);
    EXPECT_NEAR(h[1].u1, 1.0, 1e-15);
    // An arc extended at its end meets the line at 180 degrees at u = 2; at its start at u = -2.
    const PathSegment quarter = arc({0, 0}, 1, 0, kPi / 2);
    h = geom::intersectSegments(line({-1, -1}, {-1, 1}), withFlags(quarter, false, true), kTol);
    ASSERT_EQ(h.size(), 1);
    EXPECT_NEAR(h[0].u2, 2.0, 1e-9);
    h = geom::intersectSegments(line({-1, -1}, {-1, 1}), withFlags(quarter, true, false), kTol);
    ASSERT_EQ(h.size(), 1);
    EXPECT_NEAR(h[0].u2, -2.0, 1e-9);
    // A point at the centre of an extended arc is nearest to a point of the circle, not to the centre.
    const geom::SegmentNearest c = geom::nearestOnSegmentExtended(withFlags(quarter, false, true), 1e-12, 0);
    EXPECT_NEAR(c.distance, 1.0, 1e-9);
    // A line carrier parameter beyond the segment with an unbounded end.
    h = geom::intersectSegments(unbounded(line({0, 0}, {1, 0}), 0, 1e300), line({5, -1}, {5, 1}), kTol);
    ASSERT_EQ(h.size(), 1);
    EXPECT_NEAR(h[0].u1, 5.0, 1e-12);
}

TEST(SegmentPairs, CurveMethodCases) {
    const double t = kTol;
    const PathSegment circle = arc({0, 0}, 1, 0, 2 * kPi);
    const PathSegment wide = ellipse({0, 0}, {2, 0}, 0.5, 0, 2 * kPi);
    const PathSegment tall = ellipse({0, 0}, {0, 2}, 0.5, 0, 2 * kPi);
    const PathSegment slim = ellipse({0, 0}, {2, 0}, 0.25, 0, 2 * kPi);
    const PathSegment s = splineSpan({{0, -1}, {1, 3}, {2, -3}, {3, 1}}); // an S crossing y = 0 three times
    struct Case {
        const char* name;
        PathSegment a;
        PathSegment b;
        int64_t count;
    } cases[] = {
        {"rotated equal ellipses", wide, tall, 4},
        {"circle and ellipse crossing", circle, slim, 4},
        {"circle touching an ellipse", circle, wide, 2}, // minor semi-axis 1: tangent at (0, +-1)
        {"spline and line", s, line({-1, 0}, {4, 0}), 3},
        {"line and spline", line({-1, 0.1}, {4, 0.1}), s, 3},
        {"spline and circle", s, arc({1.5, 0.05}, 0.25, 0, 2 * kPi), 2},
        {"spline and its copy overlapping", s, s, 2},
        {"arc and spline", arc({1.5, 0.05}, 0.25, 0, 2 * kPi), s, 2},
        {"ellipse and spline", ellipse({1.5, 0}, {2, 0}, 0.25, 0, 2 * kPi), s, 2},
        {"spline end on a line", splineSpan({{0, 2}, {1, 3}, {2, 1}, {3, 0}}), line({2, 0}, {4, 0}), 1},
        {"arc end touching an ellipse", arc({0, 2}, 1, -kPi / 2, kPi / 2), wide, 1},
        {"spline far from a short line", s, line({10, 10}, {11, 11}), 0},
        {"spline and xline far from its base", s, unbounded(line({100, 0.2}, {101, 0.2}), -1e300, 1e300), 3},
    };
    for (const Case& c : cases) {
        const rt::List<SegmentHit> hits = geom::intersectSegments(c.a, c.b, t);
        EXPECT_EQ(hits.size(), c.count) << c.name;
        expectOnBoth(hits, c.a, c.b, t);
    }
    // A touch at an end is reported at the end itself.
    const rt::List<SegmentHit> end =
        geom::intersectSegments(splineSpan({{0, 2}, {1, 3}, {2, 1}, {3, 0}}), line({2, 0}, {4, 0}), t);
    ASSERT_EQ(end.size(), 1);
    EXPECT_EQ(end[0].u1, 1.0);
    EXPECT_NEAR(end[0].u2, 0.5, 1e-12);
    // The overlapping copy gives the two ends of the shared stretch.
    const rt::List<SegmentHit> same = geom::intersectSegments(s, s, t);
    ASSERT_EQ(same.size(), 2);
    EXPECT_NEAR(same[0].u1, 0.0, 1e-9);
    EXPECT_NEAR(same[1].u1, 1.0, 1e-9);
}

TEST(SegmentPairs, TangentTouchCollapsesToOneHit) {
    // A symmetric cubic whose top touches the line y = 0.75 at x = 1.5.
    const PathSegment s = splineSpan({{0, 0}, {1, 1}, {2, 1}, {3, 0}});
    const rt::List<SegmentHit> hits = geom::intersectSegments(s, line({0, 0.75}, {3, 0.75}), kTol);
    ASSERT_EQ(hits.size(), 1);
    EXPECT_NEAR(hits[0].x, 1.5, 1e-3);
    EXPECT_NEAR(hits[0].y, 0.75, 1e-6);
    // The same spline touching a circle from outside.
    const rt::List<SegmentHit> c = geom::intersectSegments(s, arc({1.5, 1.75}, 1.0, 0, 2 * kPi), kTol);
    ASSERT_EQ(c.size(), 1);
    EXPECT_NEAR(c[0].x, 1.5, 1e-3);
}

TEST(SegmentPairs, DegenerateSegmentsGiveFiniteHitsOnly) {
    const PathSegment nanLine = line({NAN, 0}, {1, NAN});
    const PathSegment zeroArc = arc({0, 0}, 0, 0, 1);
    const PathSegment zeroEllipse = ellipse({0, 0}, {0, 0}, 0.5, 0, 1);
    const PathSegment flatEllipse = ellipse({0, 0}, {1, 0}, 0, 0, 2 * kPi);
    const PathSegment inf = line({0, 0}, {INFINITY, 1});
    const PathSegment s = splineSpan({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    const PathSegment all[] = {nanLine,
                               zeroArc,
                               zeroEllipse,
                               flatEllipse,
                               inf,
                               s,
                               line({0, 0}, {0, 0}),
                               line({0, 0}, {1, 1}),
                               arc({0, 0}, 1, 0, 1)};
    // Whatever the pair: finite hits only, a handful at most (two conics meet in four points, an
    // overlap is reported by its two ends), and none at all with a segment that is not all numbers.
    for (size_t i = 0; i < std::size(all); ++i)
        for (size_t j = 0; j < std::size(all); ++j) {
            const rt::List<geom::SegmentHit> hits = geom::intersectSegments(all[i], all[j], kTol);
            EXPECT_LE(hits.size(), 8) << i << " x " << j;
            for (const geom::SegmentHit& h : hits)
                EXPECT_TRUE(std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.u1) &&
                            std::isfinite(h.u2))
                    << i << " x " << j << ": " << h.x << ", " << h.y << " at " << h.u1 << ", " << h.u2;
            if (i == 0 || j == 0) {
                EXPECT_TRUE(hits.empty()) << i << " x " << j;
            }
        }
}

// ---- Entities ------------------------------------------------------------------------------------

namespace {

core::EntityPayload lineP(double x0, double y0, double x1, double y1) {
    return payload(core::LineData{x0, y0, x1, y1});
}

core::EntityPayload polyP(rt::List<Point2> v, bool closed) {
    core::PolylineData d;
    d.vertices = std::move(v);
    d.closed = closed;
    return payload(std::move(d));
}

} // namespace

TEST(EntityIntersections, Cases) {
    using K = core::EntityKind;
    // Two crossing lines: distances from each start.
    auto h = geom::intersectEntities(K::LINE, lineP(0, 0, 10, 0), K::LINE, lineP(3, -1, 3, 4), false);
    ASSERT_EQ(h.size(), 1);
    EXPECT_NEAR(h[0].distance1, 3, 1e-12);
    EXPECT_NEAR(h[0].distance2, 1, 1e-12);

    // Through a shared vertex of a polyline: one hit.
    h = geom::intersectEntities(K::LINE, lineP(5, -5, 5, 5), K::LWPOLYLINE,
                                polyP({{0, -1}, {5, 0}, {10, -1}}, false), false);
    ASSERT_EQ(h.size(), 1);
    EXPECT_NEAR(h[0].y, 0, 1e-9);

    // A line across a circle: two hits in order along the line.
    h = geom::intersectEntities(K::LINE, lineP(5, 0, -5, 0), K::CIRCLE, payload(core::CircleData{0, 0, 2}),
                                false);
    ASSERT_EQ(h.size(), 2);
    EXPECT_NEAR(h[0].x, 2, 1e-9);
    EXPECT_NEAR(h[1].x, -2, 1e-9);
    EXPECT_LT(h[0].distance1, h[1].distance1);

    // At the first vertex of a closed polyline: distance 0 and the full length are one place.
    h = geom::intersectEntities(K::LINE, lineP(-1, -1, 1, 1), K::LWPOLYLINE,
                                polyP({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true), false);
    int atOrigin = 0;
    for (const auto& e : h)
        if (std::hypot(e.x, e.y) < 1e-9) ++atOrigin;
    EXPECT_EQ(atOrigin, 1);

    // Lines that do not meet, with extend: the carriers' crossing with a negative distance on the
    // second (its start had to be extended backwards) and a distance beyond the first's length.
    EXPECT_TRUE(
        geom::intersectEntities(K::LINE, lineP(0, 0, 1, 0), K::LINE, lineP(3, 1, 3, 2), false).empty());
    h = geom::intersectEntities(K::LINE, lineP(0, 0, 1, 0), K::LINE, lineP(3, 1, 3, 2), true);
    ASSERT_EQ(h.size(), 1);
    EXPECT_NEAR(h[0].distance1, 3, 1e-9);
    EXPECT_NEAR(h[0].distance2, -1, 1e-9);

    // An arc and a line aimed at the arc's missing part, with extend.
    core::ArcData a{0, 0, 1, 0, kPi / 2};
    EXPECT_TRUE(geom::intersectEntities(K::LINE, lineP(-5, 0, -3, 0), K::ARC, payload(a), false).empty());
    h = geom::intersectEntities(K::LINE, lineP(-5, 0, -3, 0), K::ARC, payload(a), true);
    EXPECT_GE(h.size(), 1);
    for (const auto& e : h)
        EXPECT_NEAR(std::hypot(e.x, e.y), 1, 1e-6);

    // No path: nothing.
    core::TextData text;
    EXPECT_TRUE(geom::intersectEntities(K::TEXT, payload(text), K::LINE, lineP(0, 0, 1, 1), true).empty());

    // Far from the origin the tolerance grows, and a crossing is still reported once.
    h = geom::intersectEntities(K::LWPOLYLINE,
                                polyP({{1e6, 1e6}, {1e6 + 10, 1e6}, {1e6 + 10, 1e6 + 10}}, false), K::LINE,
                                lineP(1e6 + 5, 1e6 - 5, 1e6 + 15, 1e6 + 5), false);
    EXPECT_EQ(h.size(), 1);
}

TEST(EntityIntersections, SplinesAreNeverExtended) {
    core::SplineData d;
    d.degree = 3;
    d.controlPoints = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    d.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const geom::Path p = geom::entityPath(core::EntityKind::SPLINE, payload(d));
    EXPECT_EQ(geom::extendPathEnds(p), p);
    // A vertical line right of the spline's end meets nothing even with extend on the spline side.
    auto h = geom::intersectEntities(core::EntityKind::SPLINE, payload(d), core::EntityKind::LINE,
                                     lineP(4, -1, 4, -2), true);
    EXPECT_TRUE(h.empty());
}

TEST(EntityIntersections, ExtendPathEndsAndPolylineEnds) {
    const geom::Path ray = geom::entityPath(core::EntityKind::RAY, payload(core::RayData{0, 0, 1, 0}));
    const geom::Path extended = geom::extendPathEnds(ray);
    EXPECT_EQ(extended.segments[0].lineParamMin, -1e300);
    EXPECT_EQ(extended.segments[0].lineParamMax, 1e300);
    const geom::Path poly =
        geom::entityPath(core::EntityKind::LWPOLYLINE, polyP({{0, 0}, {1, 0}, {2, 1}}, false));
    const geom::Path e = geom::extendPathEnds(poly);
    EXPECT_EQ(e.segments[0].lineParamMin, -1e300);
    EXPECT_EQ(e.segments[0].lineParamMax, 1.0);
    EXPECT_EQ(e.segments[1].lineParamMax, 1e300);
    EXPECT_EQ(e.length, poly.length);
    EXPECT_EQ(geom::polylineEndPoints(core::EntityKind::LWPOLYLINE, polyP({{1, 2}, {3, 4}, {5, 6}}, false)),
              (geom::PolylineEnds{1, 2, 5, 6}));
    EXPECT_EQ(geom::polylineEndPoints(core::EntityKind::LINE, lineP(1, 2, 3, 4)), geom::PolylineEnds{});
}

TEST(SelfIntersections, FigureEightAndSimpleShapes) {
    using K = core::EntityKind;
    // A closed bow tie crossing at (1, 1).
    auto h = geom::selfIntersections(K::LWPOLYLINE, polyP({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true));
    ASSERT_EQ(h.size(), 1);
    EXPECT_NEAR(h[0].x, 1, 1e-9);
    EXPECT_NEAR(h[0].y, 1, 1e-9);
    EXPECT_NEAR(h[0].distance1, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(h[0].distance2, 2 * std::sqrt(8.0) + 2 - std::sqrt(2.0), 1e-9);
    // A square does not cross itself, neither at its vertices nor at its closing vertex.
    EXPECT_TRUE(
        geom::selfIntersections(K::LWPOLYLINE, polyP({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true)).empty());
    EXPECT_TRUE(geom::selfIntersections(K::LINE, lineP(0, 0, 1, 1)).empty());
    EXPECT_TRUE(geom::selfIntersections(K::CIRCLE, payload(core::CircleData{0, 0, 1})).empty());
    // An open polyline that comes back to touch its own start.
    h = geom::selfIntersections(K::LWPOLYLINE, polyP({{0, 0}, {4, 0}, {4, 4}, {2, -1}}, false));
    EXPECT_EQ(h.size(), 1);
}
