#include "query/grips.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

template <class T> Entity entityOf(T data) {
    Entity e;
    setPayload(e, std::move(data));
    return e;
}

struct Want {
    double x, y;
    int32_t kind;
    const char* label;
};

void expectGrips(const rt::List<GripPoint>& got, std::initializer_list<Want> want, const char* what) {
    ASSERT_EQ(got.size(), static_cast<int64_t>(want.size())) << what;
    int64_t i = 0;
    for (const Want& w : want) {
        EXPECT_NEAR(got[i].x, w.x, 1e-12) << what << " grip " << i;
        EXPECT_NEAR(got[i].y, w.y, 1e-12) << what << " grip " << i;
        EXPECT_EQ(got[i].kind, w.kind) << what << " grip " << i;
        EXPECT_EQ(got[i].label, rt::Str(w.label)) << what << " grip " << i;
        ++i;
    }
}

PolylineData poly(rt::List<Point2> v, rt::List<double> bulges, bool closed) {
    PolylineData p;
    p.vertices = v;
    p.bulges = bulges;
    p.closed = closed;
    return p;
}

} // namespace

TEST(GripPoints, CurvesAndPoints) {
    expectGrips(gripPoints(entityOf(LineData{0, 0, 10, 2}), 1),
                {{0, 0, 0, "Stretch"}, {10, 2, 0, "Stretch"}, {5, 1, 1, "Move"}}, "line");
    Entity ray;
    setPayload(ray, EntityKind::RAY, RayData{1, 2, 0, 0});
    expectGrips(gripPoints(ray, 5), {{1, 2, 4, "Move"}, {1, 2, 6, "Rotate"}}, "ray without direction");
    Entity xl;
    setPayload(xl, EntityKind::XLINE, RayData{0, 0, 0, 2});
    expectGrips(gripPoints(xl, 5), {{0, 0, 4, "Move"}, {0, 5, 6, "Rotate"}, {0, -5, 6, "Rotate"}}, "xline");
    expectGrips(gripPoints(entityOf(CircleData{1, 1, 2}), 1),
                {{1, 1, 2, "Move"},
                 {3, 1, 3, "Radius"},
                 {1, 3, 3, "Radius"},
                 {-1, 1, 3, "Radius"},
                 {1, -1, 3, "Radius"}},
                "circle");
    expectGrips(gripPoints(entityOf(ArcData{0, 0, 1, kPi / 2, kPi / 2}), 1),
                {{0, 0, 2, "Move"}, {0, 1, 0, "Stretch"}, {0, 1, 0, "Stretch"}, {0, -1, 1, "Stretch"}},
                "arc of equal angles is a full turn");
    expectGrips(gripPoints(entityOf(ArcData{0, 0, 1, 0, kPi}), 1),
                {{0, 0, 2, "Move"}, {1, 0, 0, "Stretch"}, {-1, 0, 0, "Stretch"}, {0, 1, 1, "Stretch"}},
                "half arc");
    expectGrips(gripPoints(entityOf(EllipseData{0, 0, 2, 0, 0.5, 0, 2 * kPi}), 1),
                {{0, 0, 2, "Move"},
                 {2, 0, 3, "Stretch"},
                 {0, 1, 3, "Stretch"},
                 {-2, 0, 3, "Stretch"},
                 {0, -1, 3, "Stretch"}},
                "ellipse");
    expectGrips(gripPoints(entityOf(PointData{4, 5, 0}), 1), {{4, 5, 4, "Move"}}, "point");
}

TEST(GripPoints, Polylines) {
    expectGrips(gripPoints(entityOf(poly({Point2{1, 1}}, {}, false)), 1), {{1, 1, 0, "Stretch"}},
                "one vertex");
    expectGrips(
        gripPoints(entityOf(poly({Point2{0, 0}, Point2{2, 0}, Point2{2, 2}, Point2{0, 2}}, {}, true)), 1),
        {{0, 0, 0, "Stretch"},
         {2, 0, 0, "Stretch"},
         {2, 2, 0, "Stretch"},
         {0, 2, 0, "Stretch"},
         {1, 0, 1, "Stretch"},
         {2, 1, 1, "Stretch"},
         {1, 2, 1, "Stretch"},
         {0, 1, 1, "Stretch"}},
        "closed square");
    // Bulge 1 on the first segment only (the list is shorter than the segments): a half circle
    // whose grip lies c/2 from the chord midpoint, to the right of the chord for a CCW arc.
    expectGrips(gripPoints(entityOf(poly({Point2{0, 0}, Point2{2, 0}, Point2{2, 2}}, {1}, false)), 1),
                {{0, 0, 0, "Stretch"},
                 {2, 0, 0, "Stretch"},
                 {2, 2, 0, "Stretch"},
                 {1, -1, 1, "Stretch"},
                 {2, 1, 1, "Stretch"}},
                "bulged");
}

TEST(GripPoints, AnnotationAndFrames) {
    TextData left;
    left.x = 1, left.y = 2, left.alignX = 9, left.alignY = 9;
    expectGrips(gripPoints(entityOf(left), 1), {{1, 2, 4, "Move"}}, "left text");
    TextData centred = left;
    centred.hAlign = 1;
    expectGrips(gripPoints(entityOf(centred), 1), {{9, 9, 4, "Move"}}, "centred text");
    TextData fit = left;
    fit.hAlign = 5;
    expectGrips(gripPoints(entityOf(fit), 1), {{1, 2, 4, "Stretch"}, {9, 9, 0, "Stretch"}}, "fit text");

    SolidData three{{Point2{0, 0}, Point2{1, 0}, Point2{0, 1}, Point2{0, 1}}};
    EXPECT_EQ(gripPoints(entityOf(three), 1).size(), 3);
    SolidData four{{Point2{0, 0}, Point2{1, 0}, Point2{0, 1}, Point2{1, 1}}};
    EXPECT_EQ(gripPoints(entityOf(four), 1).size(), 4);

    ViewportData sheet;
    sheet.id = 1;
    EXPECT_TRUE(gripPoints(entityOf(sheet), 1).empty());
    ViewportData clipped;
    clipped.clipBoundary = 300;
    clipped.centerX = 5;
    expectGrips(gripPoints(entityOf(clipped), 1), {{5, 0, 2, "Move"}}, "clipped viewport");
    ViewportData framed;
    framed.width = 4, framed.height = 2;
    expectGrips(gripPoints(entityOf(framed), 1),
                {{-2, -1, 0, "Stretch"},
                 {2, -1, 0, "Stretch"},
                 {2, 1, 0, "Stretch"},
                 {-2, 1, 0, "Stretch"},
                 {0, 0, 2, "Move"}},
                "framed viewport");

    EXPECT_TRUE(gripPoints(entityOf(RegionData{}), 1).empty());
    HatchData h;
    h.loops.push(HatchLoop{{Point2{0, 0}, Point2{4, 0}, Point2{4, 2}}, {}, true, {}});
    expectGrips(gripPoints(entityOf(h), 1),
                {{2, 1, 2, "Move"}, {0, 0, 0, "Stretch"}, {4, 0, 0, "Stretch"}, {4, 2, 0, "Stretch"}},
                "hatch");

    DimensionData dim;
    dim.dimType = 5;
    dim.defX = 1, dim.p3X = 2, dim.textX = 3;
    expectGrips(gripPoints(entityOf(dim), 1),
                {{1, 0, 0, "Stretch"}, {2, 0, 0, "Stretch"}, {3, 0, 7, "Move text"}}, "radius dimension");
}
