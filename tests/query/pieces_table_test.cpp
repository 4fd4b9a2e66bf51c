// Pieces of tables, multilines and images.
#include "annot/table.hpp"
#include "core/drawing.hpp"
#include "query/grips.hpp"
#include "query/pieces.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed;
using namespace rt::literals;
using geom::Point2;
using query::SnapKind;

namespace {

template <class T> core::Entity entityOf(T payload) {
    core::Entity e;
    core::setPayload(e, std::move(payload));
    return e;
}

int64_t countSnaps(const query::EntityExtent& x, SnapKind k) {
    int64_t n = 0;
    for (const query::SnapPoint& s : x.snaps) n += s.kind == k;
    return n;
}

} // namespace

TEST(TablePieces, GridLinesOutlineAndInsertionOnly) {
    core::Drawing d = core::newDrawing(true);
    annot::TableData t;
    t.x = 5, t.y = 5;
    t.rowHeights = {10.0, 10.0};
    t.colWidths = {20.0, 30.0};
    for (int i = 0; i < 4; ++i) t.cells.push(annot::defaultTableCell());
    t.cells.update(0, [](annot::TableCell& c) { c.text = "label"_s; });
    query::BlockPiecesCache cache;
    query::EntityExtent x = query::entityPiecesFull(d, entityOf(annot::tablePayload(t)), cache);
    EXPECT_EQ(x.pieces.size(), 12); // 3 + 3 grid lines, each cut at the cells: no text box pieces
    for (const query::EntityPiece& p : x.pieces) EXPECT_TRUE(p.geometry);
    ASSERT_EQ(x.regions.size(), 1);
    EXPECT_EQ(x.regions[0][0].size(), 4);
    EXPECT_EQ(countSnaps(x, SnapKind::Insertion), 1);
    EXPECT_DOUBLE_EQ(x.minX, 5);
    EXPECT_DOUBLE_EQ(x.maxX, 55);
    EXPECT_DOUBLE_EQ(x.minY, -15);
    EXPECT_DOUBLE_EQ(x.maxY, 5);
    // An incomplete table has no grid, only its insertion snap.
    t.cells = t.cells.slice(0, 3);
    x = query::entityPiecesFull(d, entityOf(annot::tablePayload(t)), cache);
    EXPECT_TRUE(x.pieces.empty());
    EXPECT_EQ(x.snaps.size(), 1);
}

TEST(MlinePieces, ElementsAndVertexSnaps) {
    core::Drawing d = core::newDrawing(true);
    core::MLineData m;
    m.vertices = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}};
    m.justification = 1;
    query::BlockPiecesCache cache;
    query::EntityExtent x = query::entityPiecesFull(d, entityOf(m), cache);
    EXPECT_EQ(x.pieces.size(), 4);
    EXPECT_EQ(countSnaps(x, SnapKind::Endpoint), 4 * 2 + 3); // line ends, then the three vertices
    EXPECT_DOUBLE_EQ(x.maxX, 10.5);
    EXPECT_DOUBLE_EQ(x.minY, -0.5);
}

TEST(ImagePieces, FrameOrClipBoundary) {
    core::ImageData im;
    im.widthPixels = 100, im.heightPixels = 50;
    query::EntityExtent x = query::newEntityExtent();
    query::addImagePieces(x, im);
    EXPECT_EQ(x.pieces.size(), 4);
    EXPECT_EQ(countSnaps(x, SnapKind::Midpoint), 4);
    // Clipped and shown: the frame and the clip, a region with both loops, corner snaps only.
    im.clipping = true;
    im.clipBoundary = {Point2{-0.5, -0.5}, Point2{49.5, 24.5}};
    x = query::newEntityExtent();
    query::addImagePieces(x, im);
    EXPECT_EQ(x.pieces.size(), 8);
    ASSERT_EQ(x.regions.size(), 1);
    ASSERT_EQ(x.regions[0].size(), 2);
    Point2 c0 = x.regions[0][1][0];
    EXPECT_DOUBLE_EQ(c0.x, 0); // the upper-left pixel corner is the image's upper-left corner
    EXPECT_DOUBLE_EQ(c0.y, 50);
    EXPECT_EQ(countSnaps(x, SnapKind::Midpoint), 0);
    // Not shown: the clip boundary alone.
    im.show = false;
    x = query::newEntityExtent();
    query::addImagePieces(x, im);
    EXPECT_EQ(x.pieces.size(), 4);
    EXPECT_DOUBLE_EQ(x.regions[0][0][2].x, 50);
    EXPECT_DOUBLE_EQ(x.regions[0][0][2].y, 25);
    // A zero-size image has a degenerate frame but no crash.
    core::ImageData none;
    x = query::newEntityExtent();
    query::addImagePieces(x, none);
    EXPECT_EQ(x.regions.size(), 1);
}

TEST(TableGrips, LabelsKindsAndPositions) {
    annot::TableData t;
    t.colWidths = {10.0, 20.0, 30.0};
    t.rowHeights = {15.0};
    t.cells = {annot::defaultTableCell(), annot::defaultTableCell(), annot::defaultTableCell()};
    rt::List<query::GripPoint> g = query::gripPoints(entityOf(annot::tablePayload(t)), 1.0);
    ASSERT_EQ(g.size(), 6);
    EXPECT_EQ(g[0].label, "Move"_s);
    EXPECT_EQ(g[0].kind, 4);
    EXPECT_EQ(g[3].kind, 0);
    EXPECT_DOUBLE_EQ(g[3].y, -15);
    EXPECT_EQ(g[4].kind, 5);
    EXPECT_DOUBLE_EQ(g[5].x, 30);
}

TEST(ImageGrips, ClipBoundaryInDrawingCoordinates) {
    core::ImageData im;
    im.widthPixels = 100, im.heightPixels = 50;
    im.clipping = true;
    im.clipBoundary = {Point2{-0.5, -0.5}, Point2{99.5, 49.5}};
    rt::List<query::GripPoint> g = query::gripPoints(entityOf(im), 1.0);
    ASSERT_EQ(g.size(), 4);
    EXPECT_DOUBLE_EQ(g[0].x, 0);
    EXPECT_DOUBLE_EQ(g[0].y, 50);
    im.clipMode = true; // inverted: dragged by its frame corners
    g = query::gripPoints(entityOf(im), 1.0);
    EXPECT_DOUBLE_EQ(g[2].x, 100);
    EXPECT_DOUBLE_EQ(g[2].y, 50);
}

TEST(TableGripStretch, MoveScaleAndColumnWidth) {
    annot::TableData t;
    t.colWidths = {10.0, 20.0, 30.0};
    t.rowHeights = {5.0, 10.0};
    for (int i = 0; i < 6; ++i) t.cells.push(annot::defaultTableCell());
    core::Entity e = entityOf(annot::tablePayload(t));
    auto after = [&](int64_t grip, Point2 p) {
        return annot::tableFromPayload(core::payloadOf<core::TableData>(query::stretchGrip(e, grip, p)));
    };
    annot::TableData moved = after(0, Point2{3, 4});
    EXPECT_EQ(moved.x, 3);
    EXPECT_EQ(moved.y, 4);
    annot::TableData wide = after(1, Point2{120, 0}); // twice as wide
    EXPECT_EQ(wide.colWidths, (rt::List<double>{20.0, 40.0, 60.0}));
    EXPECT_EQ(wide.rowHeights, t.rowHeights);
    annot::TableData tall = after(2, Point2{0, -30}); // rows run downward: twice as high
    EXPECT_EQ(tall.rowHeights, (rt::List<double>{10.0, 20.0}));
    annot::TableData flat = after(2, Point2{0, 5}); // above the insertion point: the smallest height
    EXPECT_NEAR(flat.rowHeights[0] + flat.rowHeights[1], 2e-6, 1e-15);
    annot::TableData column = after(5, Point2{35, 0}); // right edge of column 1 at 35
    EXPECT_EQ(column.colWidths, (rt::List<double>{10.0, 25.0, 30.0}));
    EXPECT_EQ(after(6, Point2{99, 0}), t); // no grip for the last column's right edge
}

TEST(ImageGripStretch, CornersScaleAboutTheOppositeCornerAndClipGripsMovePixels) {
    core::ImageData im;
    im.widthPixels = 100, im.heightPixels = 50;
    // Corner 2 (upper right) dragged from (100, 50) to (200, 100): twice the size about (0, 0).
    core::ImageData big = query::stretchImageCorner(im, 2, Point2{200, 100});
    EXPECT_DOUBLE_EQ(big.uX, 2);
    EXPECT_DOUBLE_EQ(big.vY, 2);
    EXPECT_DOUBLE_EQ(big.x, 0);
    // Corner 0 dragged to (50, 25): half the size about the upper-right corner (100, 50).
    core::ImageData half = query::stretchImageCorner(im, 0, Point2{50, 25});
    EXPECT_DOUBLE_EQ(half.uX, 0.5);
    EXPECT_DOUBLE_EQ(half.x, 50);
    EXPECT_DOUBLE_EQ(half.y, 25);
    EXPECT_EQ(query::stretchImageCorner(im, 2, Point2{-10, -10}), im); // past the opposite corner
    EXPECT_EQ(query::stretchImageCorner(im, 4, Point2{1, 1}), im);
    // A rectangle clip: grip 2 at drawing (30, 40) is pixel (29.5, 9.5); far outside clamps.
    im.clipping = true;
    im.clipBoundary = {Point2{-0.5, -0.5}, Point2{99.5, 49.5}};
    core::ImageData c = query::stretchImageClip(im, 2, Point2{30, 40});
    EXPECT_EQ(c.clipBoundary[1], (Point2{29.5, 9.5}));
    c = query::stretchImageClip(im, 0, Point2{-100, 500});
    EXPECT_EQ(c.clipBoundary[0], (Point2{-0.5, -0.5}));
    // A closed polygon: its first and closing points move together.
    im.clipBoundary = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}, Point2{0, 0}};
    c = query::stretchImageClip(im, 0, Point2{5.5, 44.5});
    EXPECT_EQ(c.clipBoundary[0], (Point2{5, 5}));
    EXPECT_EQ(c.clipBoundary[3], (Point2{5, 5}));
    // Dragged through the entity's grip: a clip grip, since the image is clipped and not inverted.
    core::Entity e = entityOf(im);
    core::Entity moved = query::stretchGrip(e, 1, Point2{5.5, 44.5});
    EXPECT_EQ(core::payloadOf<core::ImageData>(moved).clipBoundary[1], (Point2{5, 5}));
}
