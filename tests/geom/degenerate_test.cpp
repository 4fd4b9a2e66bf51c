// Degenerate and hostile shapes (zero sizes, coincident points, NaN, infinities, huge values) go
// through every geometry entry point without a crash or a runaway loop.
#include "geom/basics.hpp"
#include "geom/nurbs.hpp"
#include "geom/path.hpp"
#include "geom/testing.hpp"
#include "geom/xform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace zed::geom;
using namespace geomtest;
using zed::core::EntityKind;
namespace core = zed::core;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

core::SplineData spline(rt::List<Point2> cps, rt::List<double> knots = {}, int64_t degree = 3,
                        rt::List<double> weights = {}, rt::List<Point2> fit = {}) {
    core::SplineData d;
    d.degree = degree;
    d.controlPoints = cps;
    d.knots = knots;
    d.weights = weights;
    d.fitPoints = fit;
    return d;
}

struct Shape {
    std::string name;
    EntityKind kind;
    core::EntityPayload payload;
};

std::vector<Shape> shapes() {
    std::vector<Shape> s;
    auto add = [&](std::string name, EntityKind kind, core::EntityPayload p) {
        s.push_back({name, kind, p});
    };
    add("zero line", EntityKind::LINE, payload(core::LineData{1, 1, 1, 1}));
    add("NaN line", EntityKind::LINE, payload(core::LineData{kNaN, 0, 1, kNaN}));
    add("infinite line", EntityKind::LINE, payload(core::LineData{-kInf, 0, kInf, 0}));
    add("huge line", EntityKind::LINE, payload(core::LineData{-1e300, -1e300, 1e300, 1e300}));
    add("NaN ray", EntityKind::RAY, payload(core::RayData{0, 0, kNaN, 1}));
    add("zero xline", EntityKind::XLINE, payload(core::RayData{kNaN, 0, 0, 0}));
    for (double r : {0.0, -2.0, kNaN, kInf, 1e300, 1e-310}) {
        add("circle " + std::to_string(r), EntityKind::CIRCLE, payload(core::CircleData{0, 0, r}));
        add("arc " + std::to_string(r), EntityKind::ARC, payload(core::ArcData{0, 0, r, 0.5, 2.0}));
    }
    add("arc NaN angles", EntityKind::ARC, payload(core::ArcData{0, 0, 1, kNaN, 1}));
    add("arc infinite angles", EntityKind::ARC, payload(core::ArcData{0, 0, 1, 0, kInf}));
    add("arc huge angles", EntityKind::ARC, payload(core::ArcData{0, 0, 1, -1e300, 1e300}));
    add("ellipse zero ratio", EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 2, 0, 0, 0, kTwoPi}));
    add("ellipse zero axis", EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 0, 0, 0.5, 0, 1}));
    add("ellipse NaN", EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, kNaN, 1, kNaN, kNaN, 1}));
    add("ellipse infinite params", EntityKind::ELLIPSE,
        payload(core::EllipseData{0, 0, 1, 0, 0.5, -kInf, kInf}));
    add("ellipse huge", EntityKind::ELLIPSE, payload(core::EllipseData{1e300, 0, 1e300, 1e300, 1e10, 0, 1}));
    add("polyline coincident", EntityKind::LWPOLYLINE,
        payload(core::PolylineData{{{1, 1}, {1, 1}, {1, 1}}, {1, -1, 1}, true, 0, {}}));
    add("polyline wild bulges", EntityKind::LWPOLYLINE,
        payload(core::PolylineData{
            {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {kInf, kNaN, -kInf, 1e300}, true, kNaN, {1}}));
    add("polyline NaN vertex", EntityKind::LWPOLYLINE,
        payload(core::PolylineData{{{0, 0}, {kNaN, 0}, {1, 1}}, {0.5, 0.5}, false, 0, {}}));
    add("spline NaN points", EntityKind::SPLINE, payload(spline({{0, 0}, {kNaN, 1}, {2, kNaN}, {3, 0}})));
    add("spline infinite points", EntityKind::SPLINE,
        payload(spline({{0, 0}, {kInf, 1}, {2, 0}, {3, -kInf}})));
    add("spline coincident", EntityKind::SPLINE, payload(spline({{1, 1}, {1, 1}, {1, 1}, {1, 1}})));
    add("spline NaN knots", EntityKind::SPLINE,
        payload(spline({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {0, 0, 0, 0, kNaN, 1, 1, 1})));
    add("spline huge degree", EntityKind::SPLINE, payload(spline({{0, 0}, {1, 1}, {2, 0}}, {}, 1LL << 62)));
    add("spline negative degree", EntityKind::SPLINE, payload(spline({{0, 0}, {1, 1}, {2, 0}}, {}, -7)));
    add("spline bad weights", EntityKind::SPLINE,
        payload(spline({{0, 0}, {1, 1}, {2, 0}}, {}, 2, {kNaN, -1, 0})));
    add("spline NaN fit", EntityKind::SPLINE, payload(spline({}, {}, 3, {}, {{kNaN, 0}, {1, 1}, {2, 2}})));
    add("spline fit with NaN later", EntityKind::SPLINE,
        payload(spline({}, {}, 3, {}, {{0, 0}, {kNaN, 1}, {2, 2}})));
    add("spline infinite fit", EntityKind::SPLINE,
        payload(spline({}, {}, 3, {}, {{0, 0}, {kInf, 1}, {2, 2}})));
    add("spline fit closed coincident", EntityKind::SPLINE,
        payload(core::SplineData{3, true, true, false, {}, {}, {}, {{0, 0}, {0, 0}, {0, 0}}, 0, 0, 0, 0, 0}));
    add("spline closed two fit points", EntityKind::SPLINE,
        payload(
            core::SplineData{3, true, false, false, {}, {}, {}, {{0, 0}, {1, 0}}, 1e-320, 0, kNaN, 0, 0}));
    return s;
}

TEST(Degenerate, EveryEntryPointFinishes) {
    const double tolerances[] = {0.0, -1.0, kNaN, 1e-300, 1e300, kInf};
    const double distances[] = {0.0, 1.0, -1.0, kNaN, kInf, -kInf, 1e300};
    const AffineTransform maps[] = {{1, 0, 0, 1, 0, 0},
                                    {0, 0, 0, 0, 0, 0},
                                    {kNaN, 0, 0, 1, 0, 0},
                                    {2, 0, 0, 1, 0, 0},
                                    {1e300, 0, 1e300, -1e300, 0, 0}};
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        Path p = entityPath(shape.kind, shape.payload);
        (void)pathScale(p);
        for (double tol : tolerances) {
            rt::List<rt::List<Point2>> flat = flattenEntity(shape.kind, shape.payload, tol);
            ASSERT_LE(flat.size(), 1);
            if (!flat.empty()) {
                EXPECT_LE(flat[0].size(), p.segments.size() * 1000001);
            }
            for (const PathSegment& s : p.segments) {
                rt::List<double> params = flattenParams(s, tol);
                EXPECT_EQ(params.front(), 0.0);
                EXPECT_EQ(params.back(), 1.0);
            }
        }
        for (double s : distances) {
            (void)pointAtDistance(shape.kind, shape.payload, s);
            (void)tangentAtDistance(shape.kind, shape.payload, s);
            PathPlace at = locateDistance(p, s);
            (void)locateDistanceOutgoing(p, s);
            if (!p.segments.empty()) {
                EXPECT_GE(at.index, 0);
                EXPECT_LT(at.index, p.segments.size());
                (void)distanceAtParam(p, at.index, at.u);
                (void)distanceAtParam(p, at.index, s);
            }
        }
        for (Point2 q : {Point2{0, 0}, Point2{kNaN, 1}, Point2{1e300, -1e300}, Point2{kInf, 0}}) {
            PathNearest n = nearestOnPath(p, q.x, q.y);
            EXPECT_GE(n.index, 0);
            const double side = sideOfPath(p, q.x, q.y);
            EXPECT_TRUE(side == 1.0 || side == -1.0);
        }
        for (const AffineTransform& t : maps) {
            Primitive m = transformPrimitive(shape.kind, shape.payload, t);
            (void)entityPath(m.kind, m.payload);
        }
    }
}

TEST(Degenerate, PolylineAndSplineHelpersFinish) {
    const rt::List<Point2> pts = {{0, 0}, {kNaN, 1}, {1, 1}, {1, 1}, {kInf, 0}};
    const rt::List<double> bulges = {kNaN, kInf, 1e300, -1e-300, 1};
    for (double tol : {0.0, kNaN, 1e-300}) {
        (void)flattenBulgePolyline(pts, bulges, true, tol);
        (void)flattenBulgePolyline(pts, bulges, false, tol);
    }
    (void)bulgePolygonArea(pts, bulges);
    (void)polylinePath(pts, bulges, true, kNaN, {kNaN});

    const SplineCurve c{3, {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, {1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, false};
    for (double u : {kNaN, kInf, -kInf, 0.5}) {
        (void)splinePointDerivative(c, u);
        SplineSplit s = splitSpline(c, u);
        // Each piece is a well-formed curve, or empty when nothing lies on its side of the cut.
        for (const SplineCurve* piece : {&s.left, &s.right})
            EXPECT_EQ(piece->knots.size(),
                      piece->controlPoints.empty() ? 0 : piece->controlPoints.size() + 4);
        (void)subSpline(c, u, 0.7);
        (void)subSpline(c, 0.2, u);
    }
    (void)joinSplines(SplineCurve{}, c);
    (void)joinSplines(c, SplineCurve{});
    (void)fitSpline({}, {}, {}, true);
    (void)fitSpline({{kInf, kInf}, {kNaN, 0}, {1, 1}}, {kNaN, kNaN}, {kInf, 0}, false);
}

TEST(Degenerate, SplinesOfHighDegreeEvaluate) {
    rt::List<Point2> cps;
    for (int i = 0; i < 40; ++i)
        cps.push({static_cast<double>(i), static_cast<double>(i % 3)});
    Path p = entityPath(EntityKind::SPLINE, payload(spline(cps, {}, 30)));
    ASSERT_EQ(p.segments.size(), 10);
    EXPECT_EQ(p.spline.degree, 30);
    EXPECT_EQ(p.segments[0].start, (Point2{0, 0}));
    EXPECT_EQ(p.segments[9].end, (Point2{39, 0}));
    EXPECT_GT(flattenEntity(EntityKind::SPLINE, payload(spline(cps, {}, 30)), 0.0)[0].size(), 10);
}

} // namespace
