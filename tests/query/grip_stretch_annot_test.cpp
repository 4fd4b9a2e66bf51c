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

TextData text(double x, double y, int32_t h, int32_t v, double ax, double ay) {
    TextData t;
    t.x = x, t.y = y, t.hAlign = h, t.vAlign = v, t.alignX = ax, t.alignY = ay;
    return t;
}

ImageData image10x5() {
    ImageData im;
    im.widthPixels = 10, im.heightPixels = 5;
    return im;
}

} // namespace

TEST(GripStretchAnnot, TextMovesByItsAnchorOrStretchesWhenFitted) {
    struct Case {
        TextData in;
        int64_t grip;
        Point2 p;
        TextData out;
    } cases[] = {
        {text(1, 1, 0, 0, 0, 0), 0, {4, 5}, text(4, 5, 0, 0, 3, 4)}, // left: both points move
        {text(1, 1, 1, 2, 3, 3), 0, {4, 5}, text(2, 3, 1, 2, 4, 5)}, // centred: moved by its alignment point
        {text(1, 1, 5, 0, 9, 1), 1, {12, 2}, text(1, 1, 5, 0, 12, 2)}, // fit: only the second point
        {text(1, 1, 3, 0, 9, 1), 0, {0, 0}, text(0, 0, 3, 0, 9, 1)},   // aligned: only the first point
        {text(1, 1, 0, 0, 0, 0), 1, {4, 5}, text(1, 1, 0, 0, 0, 0)},   // no such grip
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stretchTextGrip(c.in, c.grip, c.p), c.out) << c.grip;
        AttDefData a;
        a.text = c.in;
        a.tag = "T"_s;
        Entity moved = stretchGrip(entityOf(a), c.grip, c.p);
        EXPECT_EQ(payloadOf<AttDefData>(moved).text, c.out);
        EXPECT_EQ(payloadOf<AttDefData>(moved).tag, "T"_s);
    }
}

TEST(GripStretchAnnot, MTextWidthGripsKeepTheOtherEdge) {
    MTextData m;
    m.x = 10, m.y = 0, m.refWidth = 20, m.attachment = 2; // top centre: the left edge at x = 0
    MTextData right = payloadOf<MTextData>(stretchGrip(entityOf(m), 2, Point2{40, 5}));
    EXPECT_DOUBLE_EQ(right.refWidth, 40);
    EXPECT_NEAR(right.x, 20, 1e-12);
    EXPECT_NEAR(right.y, 0, 1e-12);
    MTextData left = payloadOf<MTextData>(stretchGrip(entityOf(m), 1, Point2{-10, 3}));
    EXPECT_NEAR(left.refWidth, 30, 1e-12); // the right edge stays at x = 20
    EXPECT_NEAR(left.x, 5, 1e-12);
    MTextData crossed = payloadOf<MTextData>(stretchGrip(entityOf(m), 2, Point2{-5, 0}));
    EXPECT_EQ(crossed.refWidth, 1e-9);
    MTextData moved = payloadOf<MTextData>(stretchGrip(entityOf(m), 0, Point2{7, 8}));
    EXPECT_EQ(moved.x, 7);
    EXPECT_EQ(moved.refWidth, 20);
    EXPECT_EQ(stretchGrip(entityOf(m), 3, Point2{7, 8}), entityOf(m));
}

TEST(GripStretchAnnot, InsertAttributesMoveAloneOrWithTheBlock) {
    InsertData in;
    in.blockName = "B"_s;
    AttributeRecord a1, a2;
    a1.text = text(1, 1, 0, 0, 0, 0);
    a2.text = text(2, 2, 1, 0, 3, 3);
    in.attributes = {a1, a2};
    Entity e = entityOf(in);
    InsertData second = payloadOf<InsertData>(stretchGrip(e, 2, Point2{10, 10}));
    EXPECT_EQ(second.attributes[0].text, a1.text);
    EXPECT_EQ(second.attributes[1].text, text(9, 9, 1, 0, 10, 10));
    EXPECT_EQ(second.x, 0);
    InsertData block = payloadOf<InsertData>(stretchGrip(e, 0, Point2{5, 0}));
    EXPECT_EQ(block.x, 5);
    EXPECT_EQ(block.attributes[0].text, text(6, 1, 0, 0, 5, 0));
    EXPECT_EQ(block.attributes[1].text, text(7, 2, 1, 0, 8, 3));
    EXPECT_EQ(stretchGrip(e, 3, Point2{5, 0}), e);
}

TEST(GripStretchAnnot, DimensionPointsTextAndJoggedChord) {
    DimensionData d;
    d.dimType = 0;
    d.p1X = 0, d.p2X = 10, d.defX = 10, d.defY = 5, d.textX = 5, d.textY = 5;
    DimensionData text = payloadOf<DimensionData>(stretchGrip(entityOf(d), 3, Point2{6, 8}));
    EXPECT_EQ(text.textX, 6);
    EXPECT_EQ(text.textY, 8);
    EXPECT_TRUE(text.textUserPosition);
    DimensionData def = payloadOf<DimensionData>(stretchGrip(entityOf(d), 2, Point2{10, 9}));
    EXPECT_EQ(def.defY, 9);
    EXPECT_FALSE(def.textUserPosition);
    EXPECT_EQ(stretchGrip(entityOf(d), 4, Point2{1, 1}), entityOf(d));

    DimensionData jog;
    jog.dimType = 8;
    jog.p3X = 5; // 5 from the definition point at the origin
    DimensionData chord = payloadOf<DimensionData>(stretchGrip(entityOf(jog), 2, Point2{0, 10}));
    EXPECT_NEAR(chord.p3X, 0, 1e-12);
    EXPECT_NEAR(chord.p3Y, 5, 1e-12);
    DimensionData onCentre = payloadOf<DimensionData>(stretchGrip(entityOf(jog), 2, Point2{0, 0}));
    EXPECT_EQ(onCentre.p3X, 0);

    DimensionData angular;
    angular.dimType = 3;
    DimensionData vertex = payloadOf<DimensionData>(stretchGrip(entityOf(angular), 0, Point2{4, 4}));
    EXPECT_EQ(vertex.p3X, 4);
    EXPECT_EQ(vertex.p1X, 0);
}

TEST(GripStretchAnnot, MultileaderVerticesAndMoveText) {
    MLeaderData m;
    m.leaders = {{Point2{0, 0}, Point2{5, 5}}, {Point2{10, 0}, Point2{5, 5}}};
    m.textX = 6, m.textY = 5, m.blockX = 6, m.blockY = 5;
    MLeaderData moved = payloadOf<MLeaderData>(stretchGrip(entityOf(m), 4, Point2{8, 5}));
    EXPECT_EQ(moved.textX, 8);
    EXPECT_EQ(moved.blockX, 8);
    EXPECT_EQ(moved.leaders[0][1], (Point2{7, 5}));
    EXPECT_EQ(moved.leaders[1][1], (Point2{7, 5}));
    EXPECT_EQ(moved.leaders[0][0], (Point2{0, 0}));
    MLeaderData vertex = payloadOf<MLeaderData>(stretchGrip(entityOf(m), 2, Point2{11, 1}));
    EXPECT_EQ(vertex.leaders[1][0], (Point2{11, 1}));
    EXPECT_EQ(vertex.textX, 6);
    EXPECT_EQ(stretchGrip(entityOf(m), 5, Point2{8, 5}), entityOf(m));
}

TEST(GripStretchAnnot, ViewportResizeKeepsScaleAndModelPlace) {
    ViewportData v;
    v.centerX = 100, v.centerY = 100, v.width = 40, v.height = 20, v.viewHeight = 2000;
    v.viewCenterX = 300, v.viewCenterY = -50, v.twist = kPi / 6;
    ViewportData r = payloadOf<ViewportData>(stretchGrip(entityOf(v), 2, Point2{140, 130}));
    EXPECT_EQ(r.centerX, 110);
    EXPECT_EQ(r.centerY, 110);
    EXPECT_EQ(r.width, 60);
    EXPECT_EQ(r.height, 40);
    EXPECT_NEAR(r.height / r.viewHeight, 0.01, 1e-15);
    // The old model-to-sheet map takes the new view centre to the new sheet centre.
    double s = 0.01, c = std::cos(v.twist), sn = std::sin(v.twist);
    double qx = r.viewCenterX - v.viewCenterX, qy = r.viewCenterY - v.viewCenterY;
    EXPECT_NEAR(v.centerX + s * (c * qx - sn * qy), 110, 1e-9);
    EXPECT_NEAR(v.centerY + s * (sn * qx + c * qy), 110, 1e-9);

    // Across the opposite corner the corners are sorted; onto its x nothing changes.
    ViewportData crossed = payloadOf<ViewportData>(stretchGrip(entityOf(v), 2, Point2{60, 70}));
    EXPECT_EQ(crossed.centerX, 70);
    EXPECT_EQ(crossed.width, 20);
    EXPECT_EQ(stretchGrip(entityOf(v), 2, Point2{80, 130}), entityOf(v));

    ViewportData moved = payloadOf<ViewportData>(stretchGrip(entityOf(v), 4, Point2{0, 0}));
    EXPECT_EQ(moved.centerX, 0);
    EXPECT_EQ(moved.viewCenterX, 300);

    ViewportData clipped = v;
    clipped.clipBoundary = 77;
    EXPECT_EQ(payloadOf<ViewportData>(stretchGrip(entityOf(clipped), 0, Point2{1, 2})).centerX, 1);
    EXPECT_EQ(stretchGrip(entityOf(clipped), 1, Point2{1, 2}), entityOf(clipped));
}

TEST(GripStretchAnnot, ImageCornersScaleAboutTheOppositeCorner) {
    ImageData im = image10x5();
    ImageData far = stretchImageCorner(im, 2, Point2{20, 10});
    EXPECT_EQ(far.uX, 2);
    EXPECT_EQ(far.vY, 2);
    EXPECT_EQ(far.x, 0);
    ImageData low = stretchImageCorner(im, 0, Point2{-10, -5});
    EXPECT_EQ(low.x, -10);
    EXPECT_EQ(low.y, -5);
    EXPECT_EQ(low.uX, 2);
    EXPECT_EQ(stretchImageCorner(im, 2, Point2{-1, -1}), im); // past the opposite corner
    EXPECT_EQ(stretchImageCorner(im, 4, Point2{20, 10}), im);
}

TEST(GripStretchAnnot, ImageClipGripsAreClampedAndFollowTheirGrips) {
    ImageData im = image10x5();
    im.clipping = true;
    im.clipBoundary = {Point2{1, 1}, Point2{8, 3}};
    Entity e = entityOf(im);
    ImageData out = payloadOf<ImageData>(stretchGrip(e, 2, Point2{100, 100}));
    EXPECT_EQ(out.clipBoundary, (rt::List<Point2>{Point2{1, 1}, Point2{9.5, -0.5}}));
    // Each grip dragged onto itself leaves the boundary where it was.
    rt::List<GripPoint> grips = gripPoints(e, 1);
    ASSERT_EQ(grips.size(), 4);
    for (int64_t k = 0; k < 4; ++k)
        EXPECT_EQ(stretchGrip(e, k, Point2{grips[k].x, grips[k].y}), e) << k;

    ImageData poly = image10x5();
    poly.clipping = true;
    poly.clipBoundary = {Point2{1, 1}, Point2{8, 1}, Point2{8, 4}, Point2{1, 1}};
    ImageData first = payloadOf<ImageData>(stretchGrip(entityOf(poly), 0, Point2{2.5, 2.5}));
    EXPECT_EQ(first.clipBoundary, (rt::List<Point2>{Point2{2, 2}, Point2{8, 1}, Point2{8, 4}, Point2{2, 2}}));
}

TEST(GripStretchAnnot, BadTargetsLeaveTheEntity) {
    ToleranceData t;
    t.x = 1;
    Entity e = entityOf(t);
    EXPECT_EQ(payloadOf<ToleranceData>(stretchGrip(e, 0, Point2{3, 4})).x, 3);
    EXPECT_EQ(stretchGrip(e, 1, Point2{3, 4}), e);
    EXPECT_EQ(stretchGrip(e, 0, Point2{std::nan(""), 4}), e);
    EXPECT_EQ(stretchGrip(entityOf(LineData{0, 0, 1, 1}), 0, Point2{INFINITY, 0}),
              entityOf(LineData{0, 0, 1, 1}));
}
