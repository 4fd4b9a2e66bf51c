#include "core/drawing.hpp"
#include "query/pieces.hpp"
#include "query/pieces_dim.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

template <class T> Entity make(T data) {
    Entity e;
    setPayload(e, std::move(data));
    return e;
}

EntityExtent extentOf(const Drawing& d, const Entity& e) {
    BlockPiecesCache cache;
    return entityPiecesFull(d, e, cache);
}

rt::List<SnapPoint> snapsOfKind(const EntityExtent& x, SnapKind k) {
    rt::List<SnapPoint> out;
    for (const SnapPoint& s : x.snaps)
        if (s.kind == k) out.push(s);
    return out;
}

TEST(DimensionPieces, DrawnDimensionGivesItsLinesAndDefinitionNodes) {
    const Drawing d = newDrawing(true);
    DimensionData r;
    r.dimType = 5;
    r.defX = 0, r.defY = 0, r.p3X = 10, r.p3Y = 0, r.textX = 5, r.textY = 0;
    r.textUserPosition = true;
    const EntityExtent x = extentOf(d, make(r));
    const rt::List<SnapPoint> nodes = snapsOfKind(x, SnapKind::Node);
    ASSERT_EQ(nodes.size(), 2); // exactly D then P15
    EXPECT_EQ((std::array{nodes[0].x, nodes[1].x}), (std::array{0.0, 10.0}));
    EXPECT_FALSE(x.pieces.empty());
    EXPECT_EQ(x.outlines.size(), 1); // the text's box
    EXPECT_EQ(x.regions.size(), 1);  // the arrowhead solid
    EXPECT_NEAR(x.maxX, 10, 1e-9);   // the arrow's tip on the circle
    EXPECT_NEAR(x.minX, 0, 1e-9);    // the line from the centre
}

TEST(DimensionPieces, UndrawableDimensionFallsBackToItsPoints) {
    const Drawing d = newDrawing(true);
    DimensionData a; // two parallel lines: no vertex, nothing drawn
    a.dimType = 2;
    a.p2X = 10, a.p3Y = 1, a.defX = 10, a.defY = 1, a.textX = 5, a.textY = 5;
    const EntityExtent x = extentOf(d, make(a));
    EXPECT_EQ(snapsOfKind(x, SnapKind::Node).size(), 5);
    EXPECT_EQ(x.outlines.size(), 1);
    // The box is 6 text heights wide and one high, centred on the text point.
    EXPECT_NEAR(x.outlines[0][0].x, 5 - 7.5, 1e-9);
    EXPECT_NEAR(x.outlines[0][2].y, 5 + 1.25, 1e-9);
    const rt::List<Point2> defs = dimensionDefinitionPoints(a);
    EXPECT_EQ(defs.size(), 5);
}

TEST(DimensionPieces, LeadersMultileadersAndFrames) {
    const Drawing d = newDrawing(true);
    LeaderData l;
    l.vertices = {{0, 0}, {10, 0}};
    EntityExtent x = extentOf(d, make(l));
    EXPECT_EQ(x.regions.size(), 1); // the arrowhead
    EXPECT_NEAR(x.minX, 0, 1e-12);
    l.vertices = {{0, 0}}; // cannot be drawn: its one vertex
    x = extentOf(d, make(l));
    EXPECT_EQ(x.snaps.size(), 1);

    MLeaderData m;
    m.leaders = {rt::List<Point2>{{0, 0}, {10, 10}}};
    m.text = "Note"_s;
    m.textX = 12, m.textY = 12;
    x = extentOf(d, make(m));
    EXPECT_EQ(x.outlines.size(), 1);
    EXPECT_GE(x.pieces.size(), 2);

    ToleranceData t;
    t.text = "{\\Fgdt;j}%%v0.05"_s;
    t.x = 1, t.y = 2;
    x = extentOf(d, make(t));
    ASSERT_EQ(x.regions.size(), 1);
    EXPECT_EQ(x.regions[0][0].size(), 4);
    EXPECT_TRUE(x.outlines.empty()); // values and symbols are not pieces of the frame
    EXPECT_EQ(snapsOfKind(x, SnapKind::Insertion).size(), 1);
    EXPECT_NEAR(x.minX, 1, 1e-9);
    EXPECT_NEAR(x.maxY, 2 + 2.5, 1e-9);
}

TEST(DimensionPieces, DegenerateAnnotationsGiveBoundedExtents) {
    const Drawing d = newDrawing(true);
    for (int32_t t = 0; t <= 8; ++t) {
        DimensionData dim;
        dim.dimType = t;
        dim.p1X = std::nan("");
        dim.p2X = 1e300;
        const EntityExtent x = extentOf(d, make(dim));
        EXPECT_LT(x.pieces.size(), 100) << t;
    }
    ToleranceData t;
    t.text = "^J^J%%v"_s;
    t.dirX = t.dirY = 0;
    EXPECT_EQ(extentOf(d, make(t)).regions.size(), 1);
}

} // namespace

namespace {

TEST(DimensionPieces, ArrowheadBlockThatHoldsItsOwnDimensionEnds) {
    Drawing d = newDrawing(true);
    DimensionData dim;
    dim.p2X = 100, dim.defX = 50, dim.defY = 20;
    dim.textOverrides.set("DIMBLK"_s, "Loop"_s);
    Block b;
    b.name = "Loop"_s;
    b.entities.push(make(dim));
    d.blocks.push(b);
    InsertData ins;
    ins.blockName = "Loop"_s;
    const EntityExtent x = extentOf(d, make(ins));
    EXPECT_FALSE(x.pieces.empty());
}

} // namespace
