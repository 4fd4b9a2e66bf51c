// Affine maps of curve primitives: block-reference cells, ellipse images, and each curve kind's image.
#include "geom/testing.hpp"
#include "geom/xform.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed::geom;
using namespace geomtest;
using zed::core::EntityKind;
namespace core = zed::core;

namespace {

const AffineTransform kMirrorX{1, 0, 0, -1, 0, 0};
const AffineTransform kMirrorY{-1, 0, 0, 1, 0, 0};
const AffineTransform kRotate90Scale2{0, 2, -2, 0, 5, 7};
const AffineTransform kStretchX{2, 0, 0, 1, 0, 0};
const AffineTransform kStretchY{1, 0, 0, 2, 0, 0};
const AffineTransform kShear{1, 0, 1, 1, 3, -1};

Point2 mapped(const AffineTransform& t, Point2 p) {
    return {t.a * p.x + t.c * p.y + t.e, t.b * p.x + t.d * p.y + t.f};
}

Point2 ellipsePoint(const core::EllipseData& e, double p) {
    const double k = e.ratio;
    return {e.centerX + std::cos(p) * e.majorX - std::sin(p) * k * e.majorY,
            e.centerY + std::cos(p) * e.majorY + std::sin(p) * k * e.majorX};
}

void expectNear(Point2 a, Point2 b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(InsertCellTransform, BaseGoesToTheCellsInsertionPoint) {
    core::InsertData ins;
    ins.x = 10;
    ins.y = 20;
    ins.scaleX = 2;
    ins.scaleY = 3;
    ins.rotation = kPi / 2;
    ins.columnSpacing = 5;
    ins.rowSpacing = 7;
    const AffineTransform t = insertCellTransform(ins, 1, 1, 1, 2);
    // The cell offset (10, 7) turned a quarter: (-7, 10).
    expectNear(mapped(t, {1, 1}), {3, 30});
    expectNear(mapped(t, {2, 1}), {3, 32});
    expectNear(mapped(t, {1, 2}), {0, 30});
    const AffineTransform identity = insertCellTransform(core::InsertData{}, 0, 0, 0, 0);
    expectNear(mapped(identity, {4, -5}), {4, -5}, 0.0);
}

TEST(TransformPrimitive, MirrorsReverseArcsAndBulges) {
    Primitive a = transformPrimitive(EntityKind::ARC, payload(core::ArcData{1, 2, 3, 0, kPi / 2}), kMirrorX);
    ASSERT_EQ(a.kind, EntityKind::ARC);
    const core::ArcData& arc = as<core::ArcData>(a.payload);
    EXPECT_EQ(arc.centerX, 1.0);
    EXPECT_EQ(arc.centerY, -2.0);
    EXPECT_EQ(arc.radius, 3.0);
    EXPECT_DOUBLE_EQ(arc.startAngle, 1.5 * kPi);
    EXPECT_EQ(arc.endAngle, 0.0);

    Primitive b = transformPrimitive(EntityKind::ARC, payload(core::ArcData{0, 0, 1, 0, kPi / 2}), kMirrorY);
    EXPECT_DOUBLE_EQ(as<core::ArcData>(b.payload).startAngle, kPi / 2);
    EXPECT_DOUBLE_EQ(as<core::ArcData>(b.payload).endAngle, kPi);

    core::PolylineData pl{{{0, 0}, {2, 0}, {2, 2}}, {0.5, -0.25, 0}, false, 0.5, {1, 2, 3, 4, 5, 6}};
    Primitive p = transformPrimitive(EntityKind::LWPOLYLINE, payload(pl), kMirrorX);
    const core::PolylineData& out = as<core::PolylineData>(p.payload);
    EXPECT_EQ(out.vertices, (rt::List<Point2>{{0, 0}, {2, 0}, {2, -2}}));
    EXPECT_EQ(out.bulges, (rt::List<double>{-0.5, 0.25, -0.0}));
    EXPECT_EQ(out.widths, pl.widths);
    EXPECT_EQ(out.constantWidth, 0.5);
}

TEST(TransformPrimitive, SimilarMapsKeepCirclesAndScaleWidths) {
    Primitive c = transformPrimitive(EntityKind::CIRCLE, payload(core::CircleData{1, 0, 3}), kRotate90Scale2);
    ASSERT_EQ(c.kind, EntityKind::CIRCLE);
    EXPECT_EQ(as<core::CircleData>(c.payload), (core::CircleData{5, 9, 6}));

    core::PolylineData pl{{{0, 0}, {1, 0}}, {0.3}, false, 0.5, {1, 2, 3, 4}};
    const Primitive scaled = transformPrimitive(EntityKind::LWPOLYLINE, payload(pl), kRotate90Scale2);
    const core::PolylineData& out = as<core::PolylineData>(scaled.payload);
    EXPECT_EQ(out.widths, (rt::List<double>{2, 4, 6, 8}));
    EXPECT_EQ(out.constantWidth, 1.0);
    EXPECT_EQ(out.bulges, pl.bulges);

    // Linear entries far below 1e-9 still count as a uniform scale.
    Primitive tiny = transformPrimitive(EntityKind::CIRCLE, payload(core::CircleData{0, 0, 1}),
                                        AffineTransform{1e-12, 0, 0, 2e-12, 0, 0});
    EXPECT_EQ(tiny.kind, EntityKind::CIRCLE);

    Primitive arc =
        transformPrimitive(EntityKind::ARC, payload(core::ArcData{0, 0, 1, 0.25, 1.0}), kRotate90Scale2);
    const core::ArcData& ra = as<core::ArcData>(arc.payload);
    EXPECT_DOUBLE_EQ(ra.startAngle, 0.25 + kPi / 2);
    EXPECT_DOUBLE_EQ(ra.endAngle, 1.0 + kPi / 2);
    EXPECT_EQ(ra.radius, 2.0);
}

TEST(TransformPrimitive, UnequalScalesTurnCirclesIntoEllipses) {
    struct Case {
        const char* name;
        EntityKind kind;
        core::EntityPayload payload;
        AffineTransform t;
        core::EllipseData expected;
    };
    const Case cases[] = {
        {"circle, x doubled",
         EntityKind::CIRCLE,
         payload(core::CircleData{0, 0, 1}),
         kStretchX,
         {0, 0, 2, 0, 0.5, 0, kTwoPi}},
        {"arc, x doubled",
         EntityKind::ARC,
         payload(core::ArcData{0, 0, 1, 0, kPi / 2}),
         kStretchX,
         {0, 0, 2, 0, 0.5, 0, kPi / 2}},
        {"circle, y doubled",
         EntityKind::CIRCLE,
         payload(core::CircleData{1, 1, 1}),
         kStretchY,
         {1, 2, 0, 2, 0.5, 0, kTwoPi}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Primitive p = transformPrimitive(c.kind, c.payload, c.t);
        ASSERT_EQ(p.kind, EntityKind::ELLIPSE);
        const core::EllipseData& e = as<core::EllipseData>(p.payload);
        EXPECT_NEAR(e.centerX, c.expected.centerX, 1e-15);
        EXPECT_NEAR(e.centerY, c.expected.centerY, 1e-15);
        EXPECT_NEAR(e.majorX, c.expected.majorX, 1e-15);
        EXPECT_NEAR(e.majorY, c.expected.majorY, 1e-15);
        EXPECT_NEAR(e.ratio, c.expected.ratio, 1e-15);
        EXPECT_NEAR(e.startParam, c.expected.startParam, 1e-15);
        EXPECT_NEAR(e.endParam, c.expected.endParam, 1e-15);
    }
}

TEST(TransformEllipse, ImageTracesTheMappedArc) {
    struct Case {
        const char* name;
        AffineTransform t;
        double start, end;
    };
    const AffineTransform mirrorShear{1, 0, 1, -1, 0, 0};
    const Case cases[] = {
        {"shear, partial", kShear, 0.4, 2.5},
        {"mirror and shear, partial", mirrorShear, 0.4, 2.5},
        {"general map, wrapping arc", AffineTransform{0.3, 1.7, -2.1, 0.4, 5, 5}, 5.0, 7.0},
        {"shear, full", kShear, 0.0, kTwoPi},
    };
    const core::EllipseData src{1, -2, 3, 1, 0.4, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::EllipseData e = transformEllipse(src.centerX, src.centerY, src.majorX, src.majorY, src.ratio,
                                               c.start, c.end, c.t);
        EXPECT_LE(e.ratio, 1.0);
        EXPECT_GE(e.startParam, 0.0);
        EXPECT_LT(e.startParam, kTwoPi);
        // Every mapped point of the source lies on the image ellipse.
        const double a = std::hypot(e.majorX, e.majorY);
        const Point2 ux{e.majorX / a, e.majorY / a};
        for (double p = 0; p < kTwoPi; p += 0.3) {
            Point2 q = mapped(c.t, ellipsePoint(src, p));
            const double dx = q.x - e.centerX, dy = q.y - e.centerY;
            const double x = dx * ux.x + dy * ux.y, y = -dx * ux.y + dy * ux.x;
            EXPECT_NEAR(x * x / (a * a) + y * y / (a * a * e.ratio * e.ratio), 1.0, 1e-12);
        }
        if (c.end - c.start < kTwoPi) {
            // The image arc runs counter-clockwise between the images of the ends.
            const bool flipped = c.t.a * c.t.d - c.t.b * c.t.c < 0;
            expectNear(ellipsePoint(e, e.startParam),
                       mapped(c.t, ellipsePoint(src, flipped ? c.end : c.start)));
            double endParam = e.endParam < e.startParam ? e.endParam + kTwoPi : e.endParam;
            EXPECT_NEAR(endParam - e.startParam, c.end - c.start, 1e-12);
            expectNear(ellipsePoint(e, e.endParam),
                       mapped(c.t, ellipsePoint(src, flipped ? c.start : c.end)));
        } else {
            EXPECT_EQ(e.startParam, 0.0);
            EXPECT_EQ(e.endParam, kTwoPi);
        }
    }
}

TEST(TransformPrimitive, EllipsesRunCounterClockwiseAndNearFullIsFull) {
    Primitive full = transformPrimitive(
        EntityKind::ELLIPSE, payload(core::EllipseData{0, 0, 2, 0, 0.5, 1.0, 1.0 + kTwoPi + 1e-10}), kShear);
    EXPECT_EQ(as<core::EllipseData>(full.payload).startParam, 0.0);
    EXPECT_EQ(as<core::EllipseData>(full.payload).endParam, kTwoPi);

    // An arc given clockwise-looking (end below start) is read as the counter-clockwise sweep.
    Primitive partial = transformPrimitive(EntityKind::ELLIPSE,
                                           payload(core::EllipseData{0, 0, 2, 0, 0.5, 1.0, 1.0 - kPi / 2}),
                                           AffineTransform{1, 0, 0, 1, 4, 0});
    const core::EllipseData& e = as<core::EllipseData>(partial.payload);
    EXPECT_DOUBLE_EQ(e.startParam, 1.0);
    EXPECT_DOUBLE_EQ(e.endParam, 1.0 + 1.5 * kPi);
    EXPECT_EQ(e.centerX, 4.0);
}

TEST(TransformPrimitive, BulgedPolylineUnderShearIsFlattened) {
    core::PolylineData pl{{{0, 0}, {2, 0}, {2, 2}}, {1, 0, 0}, false, 0.25, {1, 1, 2, 2, 3, 3}};
    Primitive p = transformPrimitive(EntityKind::LWPOLYLINE, payload(pl), kStretchX);
    const core::PolylineData& out = as<core::PolylineData>(p.payload);
    EXPECT_TRUE(out.bulges.empty());
    EXPECT_TRUE(out.widths.empty());
    EXPECT_EQ(out.constantWidth, 0.25);
    EXPECT_FALSE(out.closed);
    ASSERT_GT(out.vertices.size(), 10);
    EXPECT_EQ(out.vertices.front(), (Point2{0, 0}));
    EXPECT_EQ(out.vertices.back(), (Point2{4, 2}));
    // The points of the half circle, mapped back, lie on it; chords are within a ten-thousandth of the
    // radius.
    const double tol = 1e-4;
    for (int64_t i = 0; i + 1 < out.vertices.size(); ++i) {
        Point2 v{out.vertices[i].x / 2, out.vertices[i].y};
        if (v.y > 1e-12 || i == 0) continue;
        EXPECT_NEAR(std::hypot(v.x - 1, v.y), 1.0, 1e-12);
        Point2 w{out.vertices[i + 1].x / 2, out.vertices[i + 1].y};
        if (w.y <= 1e-12) {
            Point2 mid{(v.x + w.x) / 2 - 1, (v.y + w.y) / 2};
            EXPECT_LE(1.0 - std::hypot(mid.x, mid.y), tol * 1.0001);
        }
    }

    // Without bulges the polyline is only mapped, its widths unchanged.
    core::PolylineData straight{{{0, 0}, {1, 1}}, {}, true, 0.25, {1, 2, 3, 4}};
    const Primitive stretched = transformPrimitive(EntityKind::LWPOLYLINE, payload(straight), kStretchX);
    const core::PolylineData& s = as<core::PolylineData>(stretched.payload);
    EXPECT_EQ(s.vertices, (rt::List<Point2>{{0, 0}, {2, 1}}));
    EXPECT_EQ(s.widths, straight.widths);
    EXPECT_TRUE(s.closed);
}

TEST(TransformPrimitive, LinesRaysPointsAndSplines) {
    Primitive l = transformPrimitive(EntityKind::LINE, payload(core::LineData{1, 2, 3, 4}), kShear);
    EXPECT_EQ(as<core::LineData>(l.payload), (core::LineData{6, 1, 10, 3}));

    Primitive r = transformPrimitive(EntityKind::RAY, payload(core::RayData{1, 0, 3, 0}), kRotate90Scale2);
    EXPECT_EQ(r.kind, EntityKind::RAY);
    const core::RayData& rd = as<core::RayData>(r.payload);
    EXPECT_EQ(rd.baseX, 5.0);
    EXPECT_EQ(rd.baseY, 9.0);
    EXPECT_EQ(rd.dirX, 0.0);
    EXPECT_EQ(rd.dirY, 1.0);
    Primitive collapsed = transformPrimitive(EntityKind::XLINE, payload(core::RayData{1, 0, 3, 0}),
                                             AffineTransform{0, 0, 1, 1, 0, 0});
    EXPECT_EQ(as<core::RayData>(collapsed.payload).dirX, 0.0);
    EXPECT_EQ(as<core::RayData>(collapsed.payload).dirY, 0.0);

    Primitive pt = transformPrimitive(EntityKind::POINT, payload(core::PointData{1, 1, 0.5}), kMirrorX);
    EXPECT_EQ(as<core::PointData>(pt.payload).y, -1.0);
    EXPECT_DOUBLE_EQ(as<core::PointData>(pt.payload).angle, kTwoPi - 0.5);
    Primitive pr =
        transformPrimitive(EntityKind::POINT, payload(core::PointData{1, 1, 0.5}), kRotate90Scale2);
    EXPECT_DOUBLE_EQ(as<core::PointData>(pr.payload).angle, 0.5 + kPi / 2);

    core::SplineData sd;
    sd.degree = 2;
    sd.rational = true;
    sd.controlPoints = {{0, 0}, {1, 0}, {1, 1}};
    sd.fitPoints = {{0, 1}};
    sd.knots = {0, 0, 0, 1, 1, 1};
    sd.weights = {1, 0.7, 1};
    sd.startTangentX = 0;
    sd.startTangentY = 3;
    Primitive s = transformPrimitive(EntityKind::SPLINE, payload(sd), kStretchX);
    const core::SplineData& so = as<core::SplineData>(s.payload);
    EXPECT_EQ(so.controlPoints, (rt::List<Point2>{{0, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(so.fitPoints, (rt::List<Point2>{{0, 1}}));
    EXPECT_EQ(so.knots, sd.knots);
    EXPECT_EQ(so.weights, sd.weights);
    EXPECT_TRUE(so.rational);
    EXPECT_EQ(so.degree, 2);
    EXPECT_EQ(so.startTangentX, 0.0);
    EXPECT_EQ(so.startTangentY, 1.0);
    EXPECT_EQ(so.endTangentX, 0.0);
    EXPECT_EQ(so.endTangentY, 0.0);

    core::TextData text;
    text.x = 3;
    Primitive t = transformPrimitive(EntityKind::TEXT, payload(text), kShear);
    EXPECT_EQ(t.kind, EntityKind::TEXT);
    EXPECT_EQ(as<core::TextData>(t.payload).x, 3.0);
}

} // namespace

TEST(Xform, ClosedOutline) {
    EXPECT_TRUE(closedOutline({{0, 0}, {1, 0}}).empty());
    const auto out = closedOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_EQ(out.size(), 1);
    const auto& p = as<core::PolylineData>(out[0].payload);
    EXPECT_TRUE(p.closed);
    EXPECT_EQ(p.vertices.size(), 4);
    EXPECT_TRUE(p.bulges.empty());
}
