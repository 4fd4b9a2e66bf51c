#include "annot/image.hpp"
#include "annot/xclip.hpp"

#include <gtest/gtest.h>

using namespace zed;
using geom::Point2;

namespace {
void expectPoints(const rt::List<Point2>& got, std::initializer_list<Point2> want) {
    ASSERT_EQ(got.size(), int64_t(want.size()));
    int64_t i = 0;
    for (Point2 w : want) {
        EXPECT_NEAR(got[i].x, w.x, 1e-9) << i << " (" << got[i].x << ", " << got[i].y << ")";
        EXPECT_NEAR(got[i].y, w.y, 1e-9) << i;
        ++i;
    }
}
const rt::List<Point2> kSquare = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}, Point2{0, 10}};
} // namespace

TEST(ImageClip, PixelCornersMapToTheImage) {
    core::ImageData im;
    im.widthPixels = 100, im.heightPixels = 50;
    im.clipBoundary = {Point2{-0.5, -0.5}, Point2{99.5, 49.5}};
    EXPECT_TRUE(annot::imageClipPolygon(im).empty()); // clipping off
    im.clipping = true;
    expectPoints(annot::imageClipPolygon(im), {{0, 50}, {100, 50}, {100, 0}, {0, 0}});
    im.clipBoundary = {Point2{99.5, 49.5}, Point2{-0.5, -0.5}}; // corners kept in the given order
    expectPoints(annot::imageClipPolygon(im), {{100, 0}, {0, 0}, {0, 50}, {100, 50}});
    im.clipBoundary = {Point2{1, 1}};
    EXPECT_TRUE(annot::imageClipPolygon(im).empty());
    im.clipBoundary = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}, Point2{0, 10}, Point2{0, 0}};
    EXPECT_EQ(annot::imageClipPolygon(im).size(), 4);
    im.clipBoundary = {Point2{0, 0}, Point2{10, 0}, Point2{0, 0}};
    EXPECT_EQ(annot::imageClipPolygon(im).size(), 3);
}

TEST(ReferenceClip, Boundaries) {
    core::InsertData ins;
    ins.clipBoundary = {Point2{5, 5}, Point2{0, 0}};
    expectPoints(annot::xclipBoundary(ins), {{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    ins.clipEnabled = false;
    EXPECT_TRUE(annot::xclipBoundary(ins).empty());
    ins.clipEnabled = true;
    ins.clipBoundary = {Point2{0, 0}, Point2{1, 0}, Point2{1, 1}, Point2{0, 0}};
    EXPECT_EQ(annot::xclipBoundary(ins).size(), 3); // the closing point is dropped
    ins.clipBoundary = {Point2{0, 0}};
    EXPECT_TRUE(annot::xclipBoundary(ins).empty());
}

TEST(ClipPolyline, InsideOutsideAndClosedRuns) {
    // A line through the square, outside to outside.
    auto in = annot::clipPolyline({Point2{-5, 5}, Point2{15, 5}}, false, kSquare, false);
    ASSERT_EQ(in.size(), 1);
    expectPoints(in[0], {{0, 5}, {10, 5}});
    auto out = annot::clipPolyline({Point2{-5, 5}, Point2{15, 5}}, false, kSquare, true);
    ASSERT_EQ(out.size(), 2);
    expectPoints(out[0], {{-5, 5}, {0, 5}});
    expectPoints(out[1], {{10, 5}, {15, 5}});
    // Along an edge: no extra split.
    auto along = annot::clipPolyline({Point2{2, 0}, Point2{8, 0}}, false, kSquare, false);
    ASSERT_EQ(along.size(), 1);
    expectPoints(along[0], {{2, 0}, {8, 0}});
    // A closed square from outside the window: the run through the start point is one run.
    rt::List<Point2> ring = {Point2{-2, -2}, Point2{4, -2}, Point2{4, 4}, Point2{-2, 4}};
    auto cut = annot::clipPolyline(ring, true, kSquare, true);
    ASSERT_EQ(cut.size(), 1);
    expectPoints(cut[0], {{0, 4}, {-2, 4}, {-2, -2}, {4, -2}, {4, 0}});
    // Too few polygon points: unchanged.
    auto same = annot::clipPolyline(ring, true, {Point2{0, 0}, Point2{1, 1}}, false);
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same[0], ring);
}
