#include "core/drawing.hpp"
#include "query/grip_drag.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

template <class T> Entity make(T data, Handle h) {
    Entity e;
    setPayload(e, std::move(data));
    e.handle = h;
    e.layer = "Walls"_s;
    return e;
}

Drawing sample() {
    Drawing d = emptyDrawing();
    d.entities.push(make(LineData{0, 0, 10, 0}, 100));
    d.entities.push(make(CircleData{20, 0, 2}, 101));
    Entity x;
    setPayload(x, EntityKind::XLINE, RayData{0, 0, 1, 0});
    x.handle = 102;
    d.entities.push(x);
    return d;
}

GripEditState stretchOf(Handle h, const char* hot, Point2 base) {
    GripEditState g;
    g.basePoints = {base};
    g.gripped = {h};
    g.values.set(rt::interp("hot:", static_cast<int64_t>(h)), rt::Str(hot));
    g.viewHeight = 100;
    return g;
}

LineData lineOf(const rt::List<Entity>& r) {
    return payloadOf<LineData>(r[0]);
}

} // namespace

TEST(GripDrag, StretchModeByHotGrips) {
    Drawing d = sample();
    struct Case {
        const char* hot;
        Point2 base;
        Point2 p;
        bool present;
        LineData out;
    } cases[] = {
        {"1", {10, 0}, {12, 3}, true, {0, 0, 12, 3}},     // one end
        {"0,2", {0, 0}, {1, 1}, true, {1, 1, 11, 1}},     // "Move" wins, grip 0 not applied again
        {" 0 , 1", {0, 0}, {1, 1}, true, {1, 1, 11, 1}},  // both ends: the line moves
        {"1,9", {10, 0}, {10, 5}, true, {0, 0, 10, 5}},   // the unusable index is passed over
        {"7,x,9", {10, 0}, {10, 5}, true, {0, 0, 10, 0}}, // nothing usable: unchanged, still there
        {"3", {10, 0}, {10, 5}, false, {}},               // the single index is out of range
        {"", {10, 0}, {10, 5}, false, {}},
        {"abc", {10, 0}, {10, 5}, false, {}},
        {"0,1", {0, 0}, {0, 0}, true, {0, 0, 10, 0}}, // no offset: grips stay
    };
    for (const Case& c : cases) {
        rt::List<Entity> r = applyGripDrag(d, stretchOf(100, c.hot, c.base), c.p);
        ASSERT_EQ(r.size(), c.present ? 1 : 0) << c.hot;
        if (c.present) {
            EXPECT_EQ(lineOf(r), c.out) << c.hot;
            EXPECT_EQ(r[0].handle, 100);
            EXPECT_EQ(r[0].layer, "Walls"_s);
        }
    }
    GripEditState none = stretchOf(100, "1", {10, 0});
    none.values = {};
    EXPECT_TRUE(applyGripDrag(d, none, Point2{1, 1}).empty());
    GripEditState missing = stretchOf(555, "1", {10, 0});
    EXPECT_TRUE(applyGripDrag(d, missing, Point2{1, 1}).empty());
    EXPECT_TRUE(applyGripDrag(d, stretchOf(100, "1", {10, 0}), Point2{NAN, 1}).empty());
    GripEditState noBase = stretchOf(100, "1", {10, 0});
    noBase.basePoints = {};
    EXPECT_TRUE(applyGripDrag(d, noBase, Point2{1, 1}).empty());
}

TEST(GripDrag, DirectionGripsOfAConstructionLine) {
    Drawing d = sample();
    // One hot direction grip sits at 5 % of the view height: (5, 0) for a view 100 high.
    rt::List<Entity> one = applyGripDrag(d, stretchOf(102, "1", {5, 0}), Point2{5, 5});
    ASSERT_EQ(one.size(), 1);
    RayData r = payloadOf<RayData>(one[0]);
    EXPECT_NEAR(r.dirX, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(r.dirY, std::sqrt(0.5), 1e-12);
    // Two hot grips use distance 1: grip 1 at (1, 0) dragged by (0, 1) gives the direction (1, 1).
    rt::List<Entity> two = applyGripDrag(d, stretchOf(102, "1,2", {1, 0}), Point2{1, 1});
    ASSERT_EQ(two.size(), 1);
    RayData r2 = payloadOf<RayData>(two[0]);
    EXPECT_EQ(two[0].kind(), EntityKind::XLINE);
    // Grip 2 at (-1, 0) then goes to (-1, 1): the direction points from there through the base.
    EXPECT_NEAR(r2.dirX, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(r2.dirY, -std::sqrt(0.5), 1e-12);
}

TEST(GripDrag, TransformModesMoveTheSelection) {
    Drawing d = sample();
    GripEditState g;
    g.basePoints = {Point2{10, 0}};
    g.selection = {100, 101, 999};
    g.values.set("hot:100"_s, "0"_s);
    struct Case {
        const char* mode;
        Point2 p;
        LineData line;
        CircleData circle;
    } cases[] = {
        {"MO", {12, 3}, {2, 3, 12, 3}, {22, 3, 2}},
        {"RO", {10, 5}, {10, -10, 10, 0}, {10, 10, 2}}, // a quarter turn about the base
        {"SC", {12, 0}, {-10, 0, 10, 0}, {30, 0, 4}},   // twice the size about the base
        {"MI", {10, 5}, {20, 0, 10, 0}, {0, 0, 2}},     // mirrored in the vertical through the base
    };
    for (const Case& c : cases) {
        g.values.set("mode"_s, rt::Str(c.mode));
        rt::List<Entity> r = applyGripDrag(d, g, c.p);
        ASSERT_EQ(r.size(), 2) << c.mode;
        LineData l = payloadOf<LineData>(r[0]);
        CircleData ci = payloadOf<CircleData>(r[1]);
        EXPECT_NEAR(l.startX, c.line.startX, 1e-9) << c.mode;
        EXPECT_NEAR(l.startY, c.line.startY, 1e-9) << c.mode;
        EXPECT_NEAR(l.endX, c.line.endX, 1e-9) << c.mode;
        EXPECT_NEAR(l.endY, c.line.endY, 1e-9) << c.mode;
        EXPECT_NEAR(ci.centerX, c.circle.centerX, 1e-9) << c.mode;
        EXPECT_NEAR(ci.centerY, c.circle.centerY, 1e-9) << c.mode;
        EXPECT_NEAR(ci.radius, c.circle.radius, 1e-9) << c.mode;
    }
    // A reference angle turns by the difference; a reference length divides the scale.
    g.numbers.set("ref"_s, kPi / 2);
    g.values.set("mode"_s, "RO"_s);
    LineData same = payloadOf<LineData>(applyGripDrag(d, g, Point2{10, 5})[0]);
    EXPECT_NEAR(same.startX, 0, 1e-9);
    g.numbers.set("ref"_s, 4.0);
    g.values.set("mode"_s, "SC"_s);
    LineData half = payloadOf<LineData>(applyGripDrag(d, g, Point2{12, 0})[0]);
    EXPECT_NEAR(half.startX, 5, 1e-9);
}

TEST(GripDrag, MirroredTextKeepsReadingUnlessAsked) {
    Drawing d = emptyDrawing();
    TextData t;
    t.x = 2, t.y = 0, t.alignX = 2;
    d.entities.push(make(t, 7));
    GripEditState g;
    g.basePoints = {Point2{0, 0}};
    g.selection = {7};
    g.values.set("mode"_s, "MI"_s);
    TextData kept = payloadOf<TextData>(applyGripDrag(d, g, Point2{0, 1})[0]);
    EXPECT_NEAR(kept.x, -2, 1e-12);
    EXPECT_FALSE(kept.backward);
    EXPECT_NEAR(std::cos(kept.rotation), 1, 1e-12); // still reads left to right
    d.header.mirrText = true;
    TextData mirrored = payloadOf<TextData>(applyGripDrag(d, g, Point2{0, 1})[0]);
    EXPECT_TRUE(mirrored.backward);
}

TEST(GripDrag, ImagesViewportsAndRegionsFollowTheMode) {
    Drawing d = emptyDrawing();
    ImageData im;
    im.widthPixels = 10, im.heightPixels = 5, im.x = 1;
    d.entities.push(make(im, 1));
    ViewportData vp;
    vp.centerX = 4, vp.width = 2, vp.height = 1;
    d.entities.push(make(vp, 2));
    RegionData r;
    PolylineData loop;
    loop.vertices = {Point2{0, 0}, Point2{2, 0}, Point2{2, 2}};
    loop.bulges = {0.5, 0, 0};
    r.outline = {loop};
    d.entities.push(make(r, 3));
    GripEditState g;
    g.basePoints = {Point2{0, 0}};
    g.selection = {1, 2, 3};
    g.values.set("mode"_s, "SC"_s);
    rt::List<Entity> scaled = applyGripDrag(d, g, Point2{2, 0}); // twice the size about the origin
    ASSERT_EQ(scaled.size(), 3);
    ImageData si = payloadOf<ImageData>(scaled[0]);
    EXPECT_EQ(si.x, 2);
    EXPECT_EQ(si.uX, 2);
    EXPECT_EQ(si.vY, 2);
    ViewportData sv = payloadOf<ViewportData>(scaled[1]);
    EXPECT_EQ(sv.centerX, 8);
    EXPECT_EQ(sv.width, 4);
    EXPECT_EQ(payloadOf<RegionData>(scaled[2]).outline[0].vertices[2], (Point2{4, 4}));
    g.values.set("mode"_s, "MI"_s);
    rt::List<Entity> mirrored = applyGripDrag(d, g, Point2{0, 1});
    const PolylineData& ml = payloadOf<RegionData>(mirrored[2]).outline[0];
    EXPECT_EQ(ml.vertices[1], (Point2{-2, 0}));
    EXPECT_EQ(ml.bulges[0], -0.5); // the arc bends the other way
}
