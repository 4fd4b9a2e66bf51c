#include "edit/path.hpp"
#include "edit/xform.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;
using K = core::EntityKind;

TEST(Transform, ArcsCirclesAndEllipses) {
    Matrix mirrorX{1, 0, 0, -1, 0, 0}; // about the x axis
    struct Case {
        const char* name;
        core::Entity e;
        Matrix m;
        K kind;
        double start, end; // expected angles (arcs) or parameters (ellipses)
    } cases[] = {
        {"arc rotated a quarter", arc(1, 0, 0, 2, 0, kPi / 2), Matrix{0, 1, -1, 0, 0, 0}, K::ARC, kPi / 2, kPi},
        {"arc mirrored swaps its ends", arc(1, 0, 0, 2, 0, kPi / 2), mirrorX, K::ARC, 1.5 * kPi, 0},
        {"arc through 360 degrees stays whole", arc(1, 0, 0, 2, 0, 2 * kPi), Matrix{2, 0, 0, 2, 0, 0}, K::CIRCLE, 0, 0},
        {"circle scaled unequally", entity(1, core::CircleData{0, 0, 1}), Matrix{2, 0, 0, 1, 0, 0}, K::ELLIPSE, 0, 2 * kPi},
        {"circle collapsed", entity(1, core::CircleData{0, 0, 1}), Matrix{0, 0, 0, 0, 3, 4}, K::POINT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::List<core::Entity> out = transformEntities(core::Drawing{}, c.e, c.m);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].kind(), c.kind);
        EXPECT_EQ(out[0].handle, 1);
        if (const auto* a = core::payloadIf<core::ArcData>(out[0])) {
            EXPECT_NEAR(a->startAngle, c.start, 1e-9);
            EXPECT_NEAR(a->endAngle, c.end, 1e-9);
        }
        if (const auto* el = core::payloadIf<core::EllipseData>(out[0])) {
            EXPECT_NEAR(el->startParam, c.start, 1e-9);
            EXPECT_NEAR(el->endParam, c.end, 1e-9);
            EXPECT_NEAR(el->ratio, 0.5, 1e-12);
            EXPECT_NEAR(std::hypot(el->majorX, el->majorY), 2, 1e-12);
        }
        if (const auto* p = core::payloadIf<core::PointData>(out[0])) {
            EXPECT_EQ(p->x, 3);
            EXPECT_EQ(p->y, 4);
        }
    }
}

TEST(Transform, MirroredPolylineFlipsItsBulges) {
    core::Entity p = polyline(1, {{0, 0}, {2, 0}}, {1, 0}, false);
    rt::List<core::Entity> out = transformEntities(core::Drawing{}, p, reflectionMatrix(0, 0, 0, 1));
    const auto& q = core::payloadOf<core::PolylineData>(out[0]);
    EXPECT_EQ(q.vertices, (rt::List<geom::Point2>{{0, 0}, {-2, 0}}));
    EXPECT_EQ(q.bulges, (rt::List<double>{-1, -0.0}));
}

TEST(Transform, BlockReferenceUnderMirrorAndUnequalScale) {
    core::Drawing d;
    d.blocks.push(core::Block{"B"_s, 0, 0, core::EntityList{line(0, 0, 0, 1, 0)}, 0});
    core::InsertData in;
    in.blockName = "B"_s;
    // A mirror keeps it a reference, with a negative y scale.
    rt::List<core::Entity> out = transformEntities(d, entity(5, in), Matrix{1, 0, 0, -1, 0, 0});
    ASSERT_EQ(out.size(), 1);
    const auto& r = core::payloadOf<core::InsertData>(out[0]);
    EXPECT_NEAR(r.scaleX, 1, 1e-12);
    EXPECT_NEAR(r.scaleY, -1, 1e-12);
    // Rotated 30° and then scaled (2, 1): the axes are no longer perpendicular, so it is exploded.
    in.rotation = kPi / 6;
    out = transformEntities(d, entity(5, in), Matrix{2, 0, 0, 1, 0, 0});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind(), K::LINE);
    EXPECT_EQ(out[0].handle, 0);
    const auto& l = core::payloadOf<core::LineData>(out[0]);
    EXPECT_NEAR(l.endX, 2 * std::cos(kPi / 6), 1e-12);
    EXPECT_NEAR(l.endY, std::sin(kPi / 6), 1e-12);
}

TEST(Transform, NotANumberDoesNotCrash) {
    double nan = std::numeric_limits<double>::quiet_NaN();
    Matrix bad{nan, 0, 0, nan, 0, 0};
    for (const core::Entity& e : {line(1, 0, 0, 1, 0), arc(1, 0, 0, 1, 0, 1), entity(1, core::CircleData{0, 0, 1})})
        EXPECT_EQ(transformEntities(core::Drawing{}, e, bad).size(), 1);
}

TEST(Path, ReverseEntity) {
    core::Entity open = polyline(1, {{0, 0}, {1, 0}, {2, 0}}, {0.5, 0, 0}, false);
    EXPECT_EQ(core::payloadIf<core::PolylineData>(*reverseEntity(open))->bulges, (rt::List<double>{-0.0, -0.5, 0}));
    core::Entity tri = polyline(1, {{0, 0}, {1, 0}, {0, 1}}, {0.1, 0.2, 0.3}, true);
    EXPECT_EQ(core::payloadIf<core::PolylineData>(*reverseEntity(tri))->bulges, (rt::List<double>{-0.2, -0.1, -0.3}));
    EXPECT_EQ(*core::payloadIf<core::LineData>(*reverseEntity(line(1, 0, 0, 1, 2))), (core::LineData{1, 2, 0, 0}));
    EXPECT_FALSE(reverseEntity(entity(1, core::CircleData{})).has_value());
    core::Entity widths = open;
    core::payloadMut<core::PolylineData>(widths).widths = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(core::payloadIf<core::PolylineData>(*reverseEntity(widths))->widths, (rt::List<double>{4, 3, 2, 1, 0, 0}));
}

TEST(Path, AppendChainSharesAJointWithinTolerance) {
    VertexChain a{{{0, 0}, {10, 0}}, {0, 0}};
    VertexChain b{{{10, 0.000001}, {20, 0}}, {0.5, 0}};
    VertexChain j = appendChain(a, b);
    EXPECT_EQ(j.vertices.size(), 3);
    EXPECT_EQ(j.bulges, (rt::List<double>{0, 0.5, 0}));
}

} // namespace
} // namespace zed::edit
