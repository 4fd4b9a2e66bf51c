#include "core/drawing.hpp"
#include "query/pieces.hpp"
#include "query/regions.hpp"
#include "query/viewport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

template <class T> Entity make(T data, Handle h = 0) {
    Entity e;
    setPayload(e, std::move(data));
    e.handle = h;
    return e;
}

ViewportData frame() {
    ViewportData v;
    v.centerX = 10, v.centerY = 5, v.width = 20, v.height = 10, v.viewHeight = 1000;
    return v;
}

} // namespace

TEST(ViewportQueries, PropertyValuesByLowerCaseKey) {
    Drawing d = emptyDrawing();
    d.scales = {AnnoScale{"1:50"_s, 1, 50}, AnnoScale{"1:100"_s, 1, 100}};
    ViewportData v = frame();
    v.height = 20, v.viewHeight = 2000, v.twist = std::numbers::pi / 2, v.shadePlot = 2, v.locked = true;
    struct Case {
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"center x", true, nullptr},       {"on", true, "Yes"},
        {"clipped", true, "No"},           {"display locked", true, "Yes"},
        {"standard scale", true, "1:100"}, {"visual style", true, "2D Wireframe"},
        {"shade plot", true, "Hidden"},    {"layer property overrides", true, "No"},
        {"annotation scale", true, "1:1"}, {"Center X", false, nullptr},
        {"colour", false, nullptr},
    };
    for (const Case& c : cases) {
        PropertyValue r = viewportProperty(d, v, rt::Str(c.key));
        EXPECT_EQ(r.found, c.found) << c.key;
        if (c.value) {
            EXPECT_EQ(r.value, rt::Str(c.value)) << c.key;
        }
    }
    EXPECT_EQ(viewportProperty(d, v, "custom scale"_s).value, rt::interp(0.01));
    EXPECT_EQ(viewportProperty(d, v, "twist angle"_s).value, rt::interp(90.0));
    EXPECT_EQ(viewportProperty(d, v, "center x"_s).value, rt::interp(10.0));

    v.viewHeight = 3000;
    EXPECT_EQ(viewportStandardScale(d, v), "Custom"_s);
    v.viewHeight = 0; // a view without height counts as 1 : 1
    EXPECT_EQ(viewportProperty(d, v, "custom scale"_s).value, rt::interp(1.0));

    LayerOverride frozenOnly;
    v.layerOverrides.set("Walls"_s, frozenOnly);
    EXPECT_EQ(viewportProperty(d, v, "layer property overrides"_s).value, "No"_s);
    LayerOverride coloured;
    coloured.hasColor = true;
    v.layerOverrides.set("Doors"_s, coloured);
    EXPECT_EQ(viewportProperty(d, v, "layer property overrides"_s).value, "Yes"_s);

    ASSERT_EQ(qViewportPropNames().size(), 14);
    EXPECT_EQ(qViewportPropNames()[13], "Shade plot"_s);
    EXPECT_EQ(qRegionPropNames().size(), 2);
}

TEST(ViewportQueries, FrameClipBoundaryAndSheetViewport) {
    Drawing d = emptyDrawing();
    BlockPiecesCache cache;
    EntityExtent x = entityPiecesFull(d, make(frame(), 5), cache);
    ASSERT_EQ(x.pieces.size(), 4);
    ASSERT_EQ(x.snaps.size(), 8);
    EXPECT_EQ(x.snaps[0], (SnapPoint{0, 0, SnapKind::Endpoint, false}));
    EXPECT_EQ(x.snaps[1], (SnapPoint{10, 0, SnapKind::Midpoint, false}));
    EXPECT_EQ(x.snaps[7], (SnapPoint{0, 5, SnapKind::Midpoint, false}));

    ViewportData sheet = frame();
    sheet.id = 1;
    EXPECT_TRUE(entityPiecesFull(d, make(sheet, 6), cache).pieces.empty());

    // Clipped by a line: the line's pieces only; once the line is gone, the frame again.
    d.entities.push(make(LineData{0, 0, 3, 4}, 40));
    ViewportData clipped = frame();
    clipped.clipBoundary = 40;
    EntityExtent c = entityPiecesFull(d, make(clipped, 7), cache);
    ASSERT_EQ(c.pieces.size(), 1);
    EXPECT_EQ(c.pieces[0].x2, 3);
    clipped.clipBoundary = 41;
    EXPECT_EQ(entityPiecesFull(d, make(clipped, 7), cache).pieces.size(), 4);
}

TEST(ViewportQueries, SelfReferringBlocksAndClipsStop) {
    // A block that holds a viewport clipped by the very reference that inserts the block, and a block
    // that inserts itself: both give a finite record and no crash.
    Drawing d = emptyDrawing();
    Block b;
    b.name = "LOOP"_s;
    ViewportData v = frame();
    v.clipBoundary = 90;
    b.entities.push(make(v, 91));
    InsertData self;
    self.blockName = "loop"_s;
    b.entities.push(make(self, 92));
    b.entities.push(make(LineData{0, 0, 1, 0}, 93));
    d.blocks.push(b);
    InsertData ins;
    ins.blockName = "LOOP"_s;
    d.entities.push(make(ins, 90));
    ViewportData outer = frame();
    outer.clipBoundary = 90;
    d.entities.push(make(outer, 95));
    BlockPiecesCache cache;
    EntityExtent x = entityPiecesFull(d, d.entities[1], cache);
    EXPECT_FALSE(x.pieces.empty());
    EXPECT_LT(x.pieces.size(), 1000);
    EXPECT_LE(x.minX, x.maxX);
}

TEST(RegionQueries, EdgesPickAndSnapLikeLinesAndArcs) {
    Drawing d = emptyDrawing();
    RegionData r;
    PolylineData square;
    square.vertices = {Point2{0, 0}, Point2{4, 0}, Point2{4, 4}, Point2{0, 4}};
    square.bulges = {0, 1, 0, 0}; // the right edge bulges outward: a half circle about (4, 2)
    square.closed = true;
    r.outline = {square};
    BlockPiecesCache cache;
    EntityExtent x = entityPiecesFull(d, make(r, 3), cache);
    ASSERT_EQ(x.pieces.size(), 4);
    EXPECT_EQ(x.pieces[1].kind, PieceKind::Arc);
    EXPECT_NEAR(x.pieces[1].x, 4, 1e-12);
    EXPECT_NEAR(x.pieces[1].y, 2, 1e-12);
    EXPECT_NEAR(x.pieces[1].radius, 2, 1e-12);
    EXPECT_NEAR(x.maxX, 6, 1e-9);
    bool midOfBottom = false;
    for (const SnapPoint& s : x.snaps)
        midOfBottom = midOfBottom || (s.kind == SnapKind::Midpoint && s.x == 2 && s.y == 0);
    EXPECT_TRUE(midOfBottom);

    // A clockwise edge becomes the counter-clockwise arc from its other end.
    PolylineData cw;
    cw.vertices = {Point2{4, 0}, Point2{4, 4}};
    cw.bulges = {-1, 0};
    RegionData half;
    half.outline = {cw};
    EntityExtent h = entityPiecesFull(d, make(half, 4), cache);
    ASSERT_EQ(h.pieces.size(), 2);
    EXPECT_EQ(h.pieces[0].kind, PieceKind::Arc);
    EXPECT_NEAR(h.pieces[0].start, std::numbers::pi / 2, 1e-12); // from (4, 4) round to (4, 0)
    EXPECT_NEAR(h.pieces[0].sweep, std::numbers::pi, 1e-12);
}
