#include "render/fixture.hpp"

#include <gtest/gtest.h>

using namespace zed;
using namespace rtest;

namespace {

TEST(AnnotationDisplay, DimensionPiecesTakeTheDimensionsLayerColour) {
    core::Drawing d = fixtureDrawing();
    core::DimensionData dim;
    dim.p2X = 100, dim.defX = 50, dim.defY = 20;
    const rt::List<render::DisplayItem> items = itemsOf(d, entityOf(dim, "Red"));
    ASSERT_FALSE(items.empty());
    bool sawLine = false, sawFill = false;
    for (const render::DisplayItem& it : items) {
        if (it.kind == render::Stroke && it.points.size() == 4 && it.points[1] == 20 && it.points[3] == 20) {
            EXPECT_EQ(it.color, 0xFF0000); // ByBlock pieces inherit the dimension's red
            EXPECT_EQ((std::array{it.points[0], it.points[2]}), (std::array{2.5, 97.5}));
            sawLine = true;
        }
        if (it.kind == render::Fill) sawFill = true; // the arrowheads
    }
    EXPECT_TRUE(sawLine);
    EXPECT_TRUE(sawFill);
}

TEST(AnnotationDisplay, UndrawableDimensionFallsBackToItsBlock) {
    core::Drawing d = fixtureDrawing();
    core::Block b;
    b.name = "*D1"_s;
    b.entities.push(lineOn("0", 0, 0, 3, 4));
    d.blocks.push(b);
    core::DimensionData dim; // parallel lines: no angle can be drawn
    dim.dimType = 2;
    dim.p2X = 10, dim.p3Y = 1, dim.defX = 10, dim.defY = 1;
    dim.blockName = "*D1"_s;
    const rt::List<render::DisplayItem> items = itemsOf(d, entityOf(dim, "green"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].points, (rt::List<double>{0, 0, 3, 4}));
    EXPECT_EQ(items[0].color, 0x00FF00);
}

TEST(AnnotationDisplay, LeadersMultileadersAndFrames) {
    core::Drawing d = fixtureDrawing();
    core::LeaderData l;
    l.vertices = {{0, 0}, {10, 0}, {15, 5}};
    rt::List<render::DisplayItem> items = itemsOf(d, entityOf(l, "Red"));
    ASSERT_EQ(items.size(), 2); // the path, then the arrowhead
    EXPECT_EQ(items[0].points.size(), 6);
    EXPECT_EQ(items[1].kind, render::Fill);

    core::ToleranceData t;
    t.text = "A%%vB"_s;
    items = itemsOf(d, entityOf(t, "Red"));
    int64_t strokes = 0;
    for (const render::DisplayItem& it : items)
        strokes += it.kind == render::Stroke;
    EXPECT_GE(strokes, 5); // two horizontal lines and three sides

    core::MLeaderData m;
    m.leaders = {rt::List<Point2>{{0, 0}, {10, 10}}};
    items = itemsOf(d, entityOf(m, "Red"));
    EXPECT_EQ(items.size(), 2);
    // On an off layer nothing shows.
    EXPECT_TRUE(itemsOf(d, entityOf(m, "off")).empty());
}

TEST(AnnotationDisplay, DegenerateDimensionsDrawBoundedOrNothing) {
    const core::Drawing d = fixtureDrawing();
    for (int32_t type = 0; type <= 9; ++type) {
        core::DimensionData dim;
        dim.dimType = type;
        dim.p1X = std::nan("");
        dim.overrides.set("DIMTXT"_s, 1e300);
        const rt::List<render::DisplayItem> items = itemsOf(d, entityOf(dim));
        EXPECT_LT(items.size(), 200) << type;
    }
}

} // namespace

namespace {

TEST(AnnotationDisplay, ArrowheadBlockThatHoldsItsOwnDimensionEnds) {
    // A block drawn as the arrowhead of a dimension that the block itself contains.
    core::Drawing d = fixtureDrawing();
    core::DimensionData dim;
    dim.p2X = 100, dim.defX = 50, dim.defY = 20;
    dim.textOverrides.set("DIMBLK"_s, "Loop"_s);
    core::Block b;
    b.name = "Loop"_s;
    b.entities.push(entityOf(dim));
    d.blocks.push(b);
    core::InsertData ins;
    ins.blockName = "Loop"_s;
    const rt::List<render::DisplayItem> items = itemsOf(d, entityOf(ins));
    EXPECT_LE(items.size(), render::kExpansionWorkBudget);
    EXPECT_FALSE(items.empty());
}

} // namespace
