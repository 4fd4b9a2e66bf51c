#include "query/grips.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::core;
using namespace zed::query;

namespace {

constexpr double kPi = std::numbers::pi;

template <class T> Entity entityOf(T data) {
    Entity e;
    setPayload(e, std::move(data));
    return e;
}

PolylineData poly(rt::List<Point2> v, rt::List<double> bulges, bool closed) {
    PolylineData p;
    p.vertices = v;
    p.bulges = bulges;
    p.closed = closed;
    return p;
}

} // namespace

TEST(GripStretch, LinesRaysAndCircles) {
    Entity line = entityOf(LineData{0, 0, 2, 0});
    line.layer = "Walls";
    Entity moved = stretchGrip(line, 2, Point2{1, 5});
    EXPECT_EQ(payloadOf<LineData>(moved), (LineData{0, 5, 2, 5}));
    EXPECT_EQ(moved.layer, rt::Str("Walls"));
    EXPECT_EQ(stretchGrip(line, 3, Point2{9, 9}), line);
    EXPECT_EQ(stretchGrip(line, -1, Point2{9, 9}), line);

    Entity ray;
    setPayload(ray, EntityKind::RAY, RayData{0, 0, 1, 0});
    EXPECT_EQ(stretchGrip(ray, 1, Point2{0, 0}), ray);
    EXPECT_EQ(payloadOf<RayData>(stretchGrip(ray, 1, Point2{1e-10, 0})), (RayData{0, 0, 0, 0}));
    EXPECT_EQ(payloadOf<RayData>(stretchGrip(ray, 1, Point2{0, 3})), (RayData{0, 0, 0, 1}));
    Entity xl;
    setPayload(xl, EntityKind::XLINE, RayData{0, 0, 1, 0});
    Entity turned = stretchGrip(xl, 2, Point2{0, 3});
    EXPECT_EQ(turned.kind(), EntityKind::XLINE);
    EXPECT_EQ(payloadOf<RayData>(turned), (RayData{0, 0, 0, -1}));

    Entity c = entityOf(CircleData{1, 1, 2});
    EXPECT_EQ(stretchGrip(c, 3, Point2{1, 1}), c);
    EXPECT_EQ(payloadOf<CircleData>(stretchGrip(c, 3, Point2{1, 6})).radius, 5);
}

TEST(GripStretch, PolylineSegments) {
    Entity open = entityOf(poly({Point2{0, 0}, Point2{2, 0}, Point2{2, 2}}, {}, false));
    PolylineData r = payloadOf<PolylineData>(stretchGrip(open, 3, Point2{1, 1}));
    EXPECT_EQ(r.vertices, (rt::List<Point2>{Point2{0, 1}, Point2{2, 1}, Point2{2, 2}}));
    Entity bent = entityOf(poly({Point2{0, 0}, Point2{2, 0}}, {1}, false));
    r = payloadOf<PolylineData>(stretchGrip(bent, 2, Point2{1, -0.5}));
    EXPECT_EQ(r.vertices, (rt::List<Point2>{Point2{0, 0}, Point2{2, 0}}));
    EXPECT_NEAR(r.bulges[0], 0.5, 1e-12); // sagitta 0.5 over half-chord 1
    r = payloadOf<PolylineData>(stretchGrip(bent, 2, Point2{1, 0}));
    EXPECT_EQ(r.bulges[0], 0); // onto the chord: straight
    Entity single = entityOf(poly({Point2{0, 0}}, {}, false));
    EXPECT_EQ(stretchGrip(single, 1, Point2{5, 5}), single);
    EXPECT_NEAR(bulgeThrough(Point2{0, 0}, Point2{1, -1}, Point2{2, 0}), 1, 1e-12);
    EXPECT_NEAR(bulgeThrough(Point2{0, 0}, Point2{1, 1}, Point2{2, 0}), -1, 1e-12);
}

TEST(GripStretch, ArcsEllipsesSolidsAndHatches) {
    Entity arc = entityOf(ArcData{0, 0, 1, 0, kPi});
    EXPECT_EQ(stretchGrip(arc, 3, Point2{0, 0}), arc); // onto the chord: collinear
    ArcData flipped = payloadOf<ArcData>(stretchGrip(arc, 3, Point2{0, -1}));
    EXPECT_NEAR(flipped.radius, 1, 1e-12);
    EXPECT_NEAR(std::cos(flipped.startAngle), -1, 1e-12); // the complementary arc from (-1, 0)
    EXPECT_NEAR(flipped.endAngle, 0, 1e-12);

    Entity el = entityOf(EllipseData{0, 0, 2, 0, 0.5, 0, 2 * kPi});
    EllipseData sw = payloadOf<EllipseData>(stretchGrip(el, 1, Point2{0.5, 0}));
    EXPECT_NEAR(sw.majorX, 0, 1e-12);
    EXPECT_NEAR(sw.majorY, 1, 1e-12);
    EXPECT_NEAR(sw.ratio, 0.5, 1e-12);
    EXPECT_NEAR(sw.startParam, -kPi / 2, 1e-12);
    EXPECT_NEAR(payloadOf<EllipseData>(stretchGrip(el, 2, Point2{0, 1.5})).ratio, 0.75, 1e-12);

    Entity tri = entityOf(SolidData{{Point2{0, 0}, Point2{1, 0}, Point2{0, 1}, Point2{0, 1}}});
    SolidData s = payloadOf<SolidData>(stretchGrip(tri, 2, Point2{5, 5}));
    EXPECT_EQ(s.corners[2], s.corners[3]);

    HatchData h;
    h.associative = true;
    h.loops.push(HatchLoop{{Point2{0, 0}, Point2{4, 0}, Point2{4, 2}}, {}, true, {}});
    Entity he = entityOf(h);
    HatchData past = payloadOf<HatchData>(stretchGrip(he, 9, Point2{5, 5}));
    EXPECT_FALSE(past.associative);
    EXPECT_EQ(past.loops, h.loops);
    HatchData movedH = payloadOf<HatchData>(stretchGrip(he, 0, Point2{3, 2}));
    EXPECT_EQ(movedH.loops[0].vertices[0], (Point2{1, 1}));
}
