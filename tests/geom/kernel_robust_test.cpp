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

bool finite(double v) {
    return std::isfinite(v);
}
bool finite(Point2 p) {
    return finite(p.x) && finite(p.y);
}
template <class T> bool allFinite(const rt::List<T>& values) {
    for (const T& v : values)
        if (!finite(v)) return false;
    return true;
}

// Every number that places the curve is finite. Kinds that are not curves fail: no operation here
// may hand one back.
bool finiteCurve(EntityKind kind, const core::EntityPayload& p) {
    using geomtest::as;
    switch (kind) {
    case EntityKind::LINE: {
        const auto& l = as<core::LineData>(p);
        return finite(l.startX) && finite(l.startY) && finite(l.endX) && finite(l.endY);
    }
    case EntityKind::RAY:
    case EntityKind::XLINE: {
        const auto& r = as<core::RayData>(p);
        return finite(r.baseX) && finite(r.baseY) && finite(r.dirX) && finite(r.dirY);
    }
    case EntityKind::CIRCLE: {
        const auto& c = as<core::CircleData>(p);
        return finite(c.centerX) && finite(c.centerY) && finite(c.radius);
    }
    case EntityKind::ARC: {
        const auto& a = as<core::ArcData>(p);
        return finite(a.centerX) && finite(a.centerY) && finite(a.radius) && finite(a.startAngle) &&
               finite(a.endAngle);
    }
    case EntityKind::ELLIPSE: {
        const auto& e = as<core::EllipseData>(p);
        return finite(e.centerX) && finite(e.centerY) && finite(e.majorX) && finite(e.majorY) &&
               finite(e.ratio) && finite(e.startParam) && finite(e.endParam);
    }
    case EntityKind::LWPOLYLINE: {
        const auto& l = as<core::PolylineData>(p);
        return allFinite(l.vertices) && allFinite(l.bulges) && allFinite(l.widths);
    }
    case EntityKind::SPLINE: {
        const auto& s = as<core::SplineData>(p);
        return allFinite(s.controlPoints) && allFinite(s.knots) && allFinite(s.weights) &&
               allFinite(s.fitPoints);
    }
    default:
        return false;
    }
}

bool finiteHit(const geom::EntityHit& h) {
    return finite(h.x) && finite(h.y) && finite(h.distance1) && finite(h.distance2);
}

} // namespace

// The invariants: whatever the input, results hold finite numbers only, counts stay small for these
// small shapes, and a distance that is not a finite positive number gives nothing.
TEST(KernelRobustness, EntityOperationsOnHostileShapes) {
    const auto all = hostileEntities();
    for (size_t i = 0; i < all.size(); ++i) {
        const core::Entity& a = all[i];
        const std::string name = "shape " + std::to_string(i);
        for (const geom::EntityHit& h : geom::selfIntersections(a.kind(), a.payload)) {
            EXPECT_TRUE(finiteHit(h)) << name;
            EXPECT_LE(h.distance1, h.distance2) << name;
        }
        for (double d : {-1.0, 0.0, 0.5, 3.0, kNaN, 1e300, kInf, -kInf}) {
            const rt::List<core::Entity> out = geom::offsetEntity(a, d, 1.0, 2.0);
            if (!(d > 0) || !std::isfinite(d)) {
                EXPECT_TRUE(out.empty()) << name << " at " << d;
            }
            EXPECT_LE(out.size(), 64) << name;
            for (const core::Entity& e : out)
                EXPECT_TRUE(finiteCurve(e.kind(), e.payload)) << name << " at " << d;
        }
        for (auto [from, to] :
             {std::pair{0.0, 1.0}, {-5.0, 1e300}, {kNaN, 2.0}, {3.0, -3.0}, {kInf, -kInf}}) {
            const std::optional<geom::Primitive> piece = geom::subCurve(a.kind(), a.payload, from, to);
            if (piece) {
                EXPECT_TRUE(finiteCurve(piece->kind, piece->payload)) << name << " " << from << ".." << to;
            }
            if (std::isnan(from)) {
                EXPECT_FALSE(piece) << name;
            }
        }
        const rt::List<geom::Primitive> parts =
            geom::splitAtDistances(a.kind(), a.payload, {0.5, kNaN, kInf, -kInf, 1e300, -1, 2, 2});
        EXPECT_LE(parts.size(), 9) << name; // one more than the cuts asked for
        for (const geom::Primitive& p : parts)
            EXPECT_TRUE(finiteCurve(p.kind, p.payload)) << name;
        for (const core::Entity& b : all)
            for (bool extend : {false, true}) {
                const rt::List<geom::EntityHit> hits =
                    geom::intersectEntities(a.kind(), a.payload, b.kind(), b.payload, extend);
                EXPECT_LE(hits.size(), 64) << name;
                for (const geom::EntityHit& h : hits)
                    EXPECT_TRUE(finiteHit(h))
                        << name << " with kind " << static_cast<int>(b.kind()) << " extend " << extend << ": "
                        << h.x << " " << h.y << " " << h.distance1 << " " << h.distance2;
            }
    }
}

TEST(KernelRobustness, NaNShapesGiveNoResults) {
    const core::Entity line = entityOf(EntityKind::LINE, payload(core::LineData{0, 0, 10, 0}));
    const core::Entity nanLine = entityOf(EntityKind::LINE, payload(core::LineData{kNaN, 0, 1, 1}));
    const core::Entity nanCircle = entityOf(EntityKind::CIRCLE, payload(core::CircleData{0, 0, kNaN}));
    const core::Entity nanSpline = entityOf(EntityKind::SPLINE, spline({{0, 0}, {1, 1}, {kNaN, 2}, {3, 0}}));
    for (const core::Entity& bad : {nanLine, nanCircle, nanSpline}) {
        const std::string name = ::testing::PrintToString(static_cast<int>(bad.kind()));
        EXPECT_TRUE(geom::offsetEntity(bad, 1, 0, 5).empty()) << name;
        EXPECT_TRUE(geom::intersectEntities(bad.kind(), bad.payload, line.kind(), line.payload, true).empty())
            << name;
        EXPECT_TRUE(geom::selfIntersections(bad.kind(), bad.payload).empty()) << name;
        EXPECT_FALSE(geom::subCurve(bad.kind(), bad.payload, 0, 1)) << name;
    }
}

TEST(KernelRobustness, PolygonsHatchesAndDashes) {
    const rt::List<Point2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const rt::List<rt::List<Point2>> loops{
        rt::List<Point2>{{0, 0}, {0, 0}, {0, 0}},
        rt::List<Point2>{{0, 0}, {kNaN, kNaN}, {1, 1}, {1, 0}},
        rt::List<Point2>{{0, 0}, {1e300, 0}, {0, 1e300}},
        square,
        square,
    };
    for (int64_t mode : {0, 1, 2, 7})
        for (const rt::List<Point2>& loop : geom::clipPolygon(loops, loops, mode)) {
            EXPECT_TRUE(allFinite(loop)) << mode;
            EXPECT_LE(loop.size(), 64) << mode;
        }
    EXPECT_EQ(geom::polygonArea(loops[0]), 0.0);
    EXPECT_EQ(geom::polygonArea(square), 100.0);
    for (const rt::List<Point2>& l : loops)
        EXPECT_FALSE(geom::pointInPolygon(kNaN, 0, l));
    const rt::List<rt::List<Point2>> finiteLoops{square, rt::List<Point2>{{2, 2}, {4, 2}, {3, 4}}};
    for (const geom::HatchPattern& p : geom::hatchPatternsInch()) {
        for (double scale : {1.0, 1e-3, kInf}) // an angle that is not a number draws nothing
            EXPECT_TRUE(geom::hatchLines(loops, p, scale, kNaN, 0, 0, 1).empty()) << p.name.str();
        for (double scale : {1.0, kInf}) {
            const rt::List<double> fine = geom::hatchLines(finiteLoops, p, scale, 0.3, 0, 0, 0);
            EXPECT_EQ(fine.size() % 4, 0) << p.name.str();
            EXPECT_TRUE(allFinite(fine)) << p.name.str() << " at scale " << scale;
            if (!std::isfinite(scale)) {
                EXPECT_TRUE(fine.empty()) << p.name.str();
            }
        }
    }
    for (const rt::List<double>& dashes :
         {rt::List<double>{kNaN, -1}, rt::List<double>{kInf, -1}, rt::List<double>{1e-300, -1e-300},
          rt::List<double>{0, -kInf}, rt::List<double>{1, -1}}) {
        EXPECT_TRUE(geom::dashPolyline({0, 0, kNaN, 1, 10, 10}, true, dashes, 1).empty());
        for (double scale : {1.0, kInf, kNaN}) {
            const rt::List<rt::List<double>> pieces =
                geom::dashPolyline({0, 0, 5, 1, 10, 10}, true, dashes, scale);
            EXPECT_LE(pieces.size(), 1'000'000);
            for (const rt::List<double>& piece : pieces) {
                EXPECT_GE(piece.size(), 4);
                EXPECT_TRUE(allFinite(piece));
            }
        }
    }
}
