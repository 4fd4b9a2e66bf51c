// Degenerate and hostile shapes through every entry point of the intersection, cutting, offset,
// polygon, hatch and dash code: each call must return (an empty or a sensible result), never crash
// or hang.
#include "geom/cut.hpp"
#include "geom/dash.hpp"
#include "geom/hatch.hpp"
#include "geom/intersect.hpp"
#include "geom/offset.hpp"
#include "geom/polygon.hpp"
#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace geom = zed::geom;
namespace core = zed::core;
using core::EntityKind;
using geom::Point2;
using geomtest::entityOf;
using geomtest::payload;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

core::EntityPayload poly(rt::List<Point2> v, bool closed, rt::List<double> bulges = {}) {
    return payload(geomtest::polylineData(std::move(v), closed, std::move(bulges)));
}

core::EntityPayload spline(rt::List<Point2> cps) {
    core::SplineData d;
    d.degree = 3;
    d.controlPoints = std::move(cps);
    return payload(d);
}

std::vector<core::Entity> hostileEntities() {
    return {
        entityOf(EntityKind::LINE, payload(core::LineData{1, 1, 1, 1})),
        entityOf(EntityKind::LINE, payload(core::LineData{kNaN, 0, 1, 1})),
        entityOf(EntityKind::LINE, payload(core::LineData{0, 0, kInf, 1})),
        entityOf(EntityKind::LINE, payload(core::LineData{-1e300, 0, 1e300, 1})),
        entityOf(EntityKind::RAY, payload(core::RayData{0, 0, 0, 0})),
        entityOf(EntityKind::XLINE, payload(core::RayData{kNaN, 0, 1, 0})),
        entityOf(EntityKind::CIRCLE, payload(core::CircleData{0, 0, 0})),
        entityOf(EntityKind::CIRCLE, payload(core::CircleData{0, 0, kNaN})),
        entityOf(EntityKind::CIRCLE, payload(core::CircleData{0, 0, -2})),
        entityOf(EntityKind::ARC, payload(core::ArcData{0, 0, 1, 1, 1})),
        entityOf(EntityKind::ARC, payload(core::ArcData{0, 0, 1, kNaN, 1})),
        entityOf(EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 0, 0, 0.5, 0, 1})),
        entityOf(EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 2, 0, 0, 0, 6.283185307179586})),
        entityOf(EntityKind::LWPOLYLINE, poly({}, true)),
        entityOf(EntityKind::LWPOLYLINE, poly({{0, 0}}, false)),
        entityOf(EntityKind::LWPOLYLINE, poly({{0, 0}, {0, 0}, {0, 0}}, true, {1, 1, 1})),
        entityOf(EntityKind::LWPOLYLINE, poly({{0, 0}, {1, 0}, {1, 0}, {1, 1}}, false, {0, kNaN, 0})),
        entityOf(EntityKind::LWPOLYLINE, poly({{0, 0}, {10, 0}, {0, 0}, {10, 0}}, false)),
        entityOf(EntityKind::LWPOLYLINE, poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true, {0.5, -0.5, 1e-13, 3})),
        entityOf(EntityKind::SPLINE, spline({{0, 0}, {0, 0}, {0, 0}, {0, 0}})),
        entityOf(EntityKind::SPLINE, spline({{0, 0}, {1, 1}, {kNaN, 2}, {3, 0}})),
        entityOf(EntityKind::SPLINE, spline({{0, 0}, {3, 3}, {0, 3}, {3, 0}})), // loops over itself
        entityOf(EntityKind::LINE, payload(core::LineData{0, 0, 10, 0})),
        entityOf(EntityKind::CIRCLE, payload(core::CircleData{5, 0, 3})),
        entityOf(EntityKind::TEXT, payload(core::TextData{})),
    };
}

} // namespace

TEST(KernelRobustness, EntityOperationsOnHostileShapes) {
    const auto all = hostileEntities();
    for (const core::Entity& a : all) {
        (void)geom::selfIntersections(a.kind(), a.payload);
        for (double d : {-1.0, 0.0, 0.5, 3.0, kNaN, 1e300})
            (void)geom::offsetEntity(a, d, 1.0, 2.0);
        for (auto [from, to] : {std::pair{0.0, 1.0}, {-5.0, 1e300}, {kNaN, 2.0}, {3.0, -3.0}, {kInf, -kInf}})
            (void)geom::subCurve(a.kind(), a.payload, from, to);
        (void)geom::splitAtDistances(a.kind(), a.payload, {0.5, kNaN, kInf, -kInf, 1e300, -1, 2, 2});
        for (const core::Entity& b : all)
            for (bool extend : {false, true})
                (void)geom::intersectEntities(a.kind(), a.payload, b.kind(), b.payload, extend);
    }
}

TEST(KernelRobustness, PolygonsHatchesAndDashes) {
    const rt::List<rt::List<Point2>> loops{
        rt::List<Point2>{{0, 0}, {0, 0}, {0, 0}},
        rt::List<Point2>{{0, 0}, {kNaN, kNaN}, {1, 1}, {1, 0}},
        rt::List<Point2>{{0, 0}, {1e300, 0}, {0, 1e300}},
        rt::List<Point2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
        rt::List<Point2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
    };
    for (int64_t mode : {0, 1, 2, 7})
        (void)geom::clipPolygon(loops, loops, mode);
    for (const rt::List<Point2>& l : loops) {
        (void)geom::polygonArea(l);
        (void)geom::pointInPolygon(kNaN, 0, l);
    }
    for (const geom::HatchPattern& p : geom::hatchPatternsInch())
        for (double scale : {1.0, 1e-3, kInf})
            (void)geom::hatchLines(loops, p, scale, kNaN, 0, 0, 1);
    for (const rt::List<double>& dashes : {rt::List<double>{kNaN, -1}, rt::List<double>{kInf, -1},
                                           rt::List<double>{1e-300, -1e-300}, rt::List<double>{0, -kInf}})
        (void)geom::dashPolyline({0, 0, kNaN, 1, 10, 10}, true, dashes, 1);
}
