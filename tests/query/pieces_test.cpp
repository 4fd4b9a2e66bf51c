#include "core/drawing.hpp"
#include "geom/xform.hpp"
#include "query/pieces.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zed;
using namespace zed::core;
using namespace zed::query;
using namespace rt::literals;

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class T> Entity make(EntityKind kind, T data) {
    Entity e;
    setPayload(e, kind, std::move(data));
    return e;
}

EntityExtent extentOf(const Drawing& d, const Entity& e) {
    BlockPiecesCache cache;
    return entityPiecesFull(d, e, cache);
}

void expectBox(const EntityExtent& x, double minX, double minY, double maxX, double maxY) {
    EXPECT_NEAR(x.minX, minX, 1e-9);
    EXPECT_NEAR(x.minY, minY, 1e-9);
    EXPECT_NEAR(x.maxX, maxX, 1e-9);
    EXPECT_NEAR(x.maxY, maxY, 1e-9);
}

} // namespace

TEST(Pieces, BoxesOfTheSimpleKinds) {
    Drawing d = emptyDrawing();
    struct Case {
        const char* what;
        Entity entity;
        double minX, minY, maxX, maxY;
    } cases[] = {
        {"line", make(EntityKind::LINE, LineData{3, 4, -1, 2}), -1, 2, 3, 4},
        {"circle", make(EntityKind::CIRCLE, CircleData{1, 1, 2}), -1, -1, 3, 3},
        {"quarter arc", make(EntityKind::ARC, ArcData{0, 0, 2, 0, kPi / 2}), 0, 0, 2, 2},
        {"arc over the top", make(EntityKind::ARC, ArcData{0, 0, 1, kPi / 4, 3 * kPi / 4}), -std::sqrt(0.5),
         std::sqrt(0.5), std::sqrt(0.5), 1},
        {"arc with equal angles is whole", make(EntityKind::ARC, ArcData{0, 0, 1, 1, 1}), -1, -1, 1, 1},
        {"ellipse", make(EntityKind::ELLIPSE, EllipseData{0, 0, 4, 0, 0.5, 0, 2 * kPi}), -4, -2, 4, 2},
        {"point", make(EntityKind::POINT, PointData{7, 8, 0}), 7, 8, 7, 8},
        {"solid",
         make(EntityKind::SOLID, SolidData{{Point2{0, 0}, Point2{1, 0}, Point2{0, 1}, Point2{1, 1}}}), 0, 0,
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectBox(extentOf(d, c.entity), c.minX, c.minY, c.maxX, c.maxY);
    }
}

TEST(Pieces, RaysAreUnboundedWithoutABox) {
    Drawing d = emptyDrawing();
    EntityExtent x = extentOf(d, make(EntityKind::XLINE, RayData{2, 3, 0, 0}));
    EXPECT_TRUE(x.unbounded);
    ASSERT_EQ(x.pieces.size(), 1);
    EXPECT_EQ(x.pieces[0].kind, PieceKind::ConstructionLine);
    EXPECT_EQ(x.pieces[0].x2, 0);
    EXPECT_EQ(x.pieces[0].y2, 0);
    EXPECT_GT(x.minX, x.maxX);
    ASSERT_EQ(x.snaps.size(), 1);
    EXPECT_EQ(x.snaps[0].kind, SnapKind::Midpoint);
    EXPECT_EQ(x.kindName, "XLINE"_s);

    EntityExtent r = extentOf(d, make(EntityKind::RAY, RayData{0, 0, 3, 4}));
    EXPECT_NEAR(r.pieces[0].x2, 0.6, 1e-15);
    Box b = pieceBox(r.pieces[0]);
    EXPECT_NEAR(b.maxX, 6e6, 1e-6);
    EXPECT_NEAR(b.maxY, 8e6, 1e-6);
}

TEST(Pieces, ShownFlag) {
    Drawing d = emptyDrawing();
    Entity e = make(EntityKind::LINE, LineData{0, 0, 1, 1});
    e.visible = false;
    EntityExtent x = extentOf(d, e);
    EXPECT_FALSE(x.shown);
    expectBox(x, 0, 0, 1, 1); // still has its pieces and box

    Entity a = make(EntityKind::LINE, LineData{0, 0, 1, 1});
    a.layer = "Dims"_s;
    a.annotative = true;
    a.annoScales = {"1:50"_s};
    EXPECT_TRUE(extentOf(d, a).shown); // ANNOALLVISIBLE is on
    d.header.annoAllVisible = false;
    EXPECT_FALSE(extentOf(d, a).shown);
    d.header.annoScale = "1:50"_s;
    EXPECT_TRUE(extentOf(d, a).shown);
    EXPECT_EQ(extentOf(d, a).layerKey, "dims"_s);
}

TEST(Pieces, BulgeArcs) {
    EntityExtent out = newEntityExtent();
    addBulgePolylinePieces(out, {Point2{0, 0}, Point2{2, 0}}, {1.0}, false, 0, {}, true);
    ASSERT_EQ(out.pieces.size(), 1);
    const EntityPiece& p = out.pieces[0];
    EXPECT_EQ(p.kind, PieceKind::Arc);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
    EXPECT_NEAR(p.radius, 1, 1e-12);
    EXPECT_NEAR(p.start, kPi, 1e-12);
    EXPECT_NEAR(p.sweep, kPi, 1e-12);
    // Midpoint, centre, then the quadrants on the lower half: (2, 0), (0, 0), (1, -1).
    ASSERT_EQ(out.snaps.size(), 7);
    EXPECT_NEAR(out.snaps[0].y, -1, 1e-12);
    EXPECT_EQ(out.snaps[1].kind, SnapKind::Center);
    EXPECT_NEAR(out.snaps[2].x, 2, 1e-12);
    EXPECT_NEAR(out.snaps[3].x, 0, 1e-12);
    EXPECT_NEAR(out.snaps[4].y, -1, 1e-12);

    EntityExtent up = newEntityExtent();
    addBulgePolylinePieces(up, {Point2{0, 0}, Point2{2, 0}}, {-1.0}, false, 0, {}, true);
    EXPECT_NEAR(up.pieces[0].start, 0, 1e-12);
    EXPECT_NEAR(up.snaps[0].y, 1, 1e-12);

    EntityExtent same = newEntityExtent();
    addBulgePolylinePieces(same, {Point2{1, 1}, Point2{1, 1}}, {0.5}, false, 0, {}, false);
    EXPECT_EQ(same.pieces[0].kind, PieceKind::Segment);
}

TEST(Pieces, PolylineRules) {
    EntityExtent closed3 = newEntityExtent(), closed2 = newEntityExtent();
    addPolylinePieces(closed3, {Point2{0, 0}, Point2{1, 0}, Point2{0, 1}}, true, true);
    addPolylinePieces(closed2, {Point2{0, 0}, Point2{1, 0}}, true, true);
    EXPECT_EQ(closed3.pieces.size(), 3);
    EXPECT_EQ(closed2.pieces.size(), 1);
    EXPECT_EQ(polylineMidpoint({Point2{0, 0}, Point2{0, 0}, Point2{4, 0}}), (Point2{2, 0}));
    EXPECT_EQ(polylineMidpoint({Point2{3, 3}, Point2{3, 3}, Point2{3, 3}}), (Point2{3, 3}));
    EXPECT_EQ(polylineMidpoint({}), std::nullopt);

    // Widths grow the box; a width list too short falls back to the constant width.
    Drawing d = emptyDrawing();
    PolylineData p;
    p.vertices = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}};
    p.constantWidth = 2;
    p.widths = {0.5, 0.5};
    EntityExtent x = extentOf(d, make(EntityKind::LWPOLYLINE, p));
    EXPECT_EQ(x.pieces[0].halfWidth, 0.25);
    EXPECT_EQ(x.pieces[1].halfWidth, 1.0);
    expectBox(x, -0.25, -1, 11, 11);
}

TEST(Pieces, ChunkBoxesOfAHatch) {
    Drawing d = emptyDrawing();
    HatchLoop loop;
    for (int i = 0; i < 200; ++i) {
        double t = 2 * kPi * i / 200;
        loop.vertices.push(Point2{std::cos(t), std::sin(t)});
    }
    HatchData h;
    h.loops = {loop};
    EntityExtent x = extentOf(d, make(EntityKind::HATCH, h));
    EXPECT_TRUE(x.isHatch);
    EXPECT_EQ(x.pieces.size(), 200);
    EXPECT_EQ(x.pieceChunkBoxes.size(), 4);
    EXPECT_EQ(x.snapChunkBoxes.size(), 4);
    EXPECT_EQ(x.regions.size(), 1);
}

TEST(Pieces, TextBoxes) {
    // "%%d" and a letter count 2 characters; four percent signs count 2; "%%d" alone counts 1.
    struct Case {
        const char* text;
        double width;
    } cases[] = {{"%%dA", 2 * 0.6}, {"%%%%", 2 * 0.6}, {"%%d", 0.6}, {"", 0.6}, {"abc", 3 * 0.6}};
    for (const Case& c : cases) {
        rt::List<Point2> k = approxTextBox(0, 0, 1, 0, 1, 0, 0, Point2{0, 0}, rt::Str(c.text));
        EXPECT_NEAR(k[1].x - k[0].x, c.width, 1e-12) << c.text;
    }
    // Bottom justification starts 0.2 x height above the alignment point.
    rt::List<Point2> bottom = approxTextBox(0, 0, 2, 0, 1, 0, 1, Point2{5, 5}, "ab"_s);
    EXPECT_NEAR(bottom[0].y, 5.4, 1e-12);
    // Fit with coinciding points keeps the estimate along the rotation.
    rt::List<Point2> fit = approxTextBox(1, 1, 1, kPi / 2, 1, 5, 0, Point2{1, 1}, "ab"_s);
    EXPECT_NEAR(fit[1].y - fit[0].y, 1.2, 1e-12);

    MTextData m;
    m.height = 2.5;
    m.contents = "a\\Pbb\\Pccc"_s;
    rt::List<Point2> k = approxMtextBox(m);
    EXPECT_NEAR(k[3].y - k[0].y, 10.8335, 1e-9);
    EXPECT_NEAR(k[1].x - k[0].x, 3 * 2.5 * 0.6, 1e-12);
    m.attachment = 0;
    EXPECT_EQ(approxMtextBox(m)[3], (Point2{0, 0})); // top left at the insertion point
}

TEST(Pieces, SolidAndSplines) {
    Drawing d = emptyDrawing();
    EntityExtent tri = extentOf(
        d, make(EntityKind::SOLID, SolidData{{Point2{0, 0}, Point2{1, 0}, Point2{0, 1}, Point2{0, 1}}}));
    EXPECT_EQ(tri.pieces.size(), 3);
    EntityExtent sq = extentOf(
        d, make(EntityKind::SOLID, SolidData{{Point2{0, 0}, Point2{1, 0}, Point2{0, 1}, Point2{1, 1}}}));
    ASSERT_EQ(sq.snaps.size(), 4);
    EXPECT_EQ(sq.snaps[2].x, 1);
    EXPECT_EQ(sq.snaps[2].y, 1);

    SplineData s;
    s.degree = 2;
    s.controlPoints = {Point2{0, 0}, Point2{1, 2}, Point2{2, 0}};
    EntityExtent x = extentOf(d, make(EntityKind::SPLINE, s));
    EXPECT_GT(x.pieces.size(), 8);
    expectBox(x, 0, 0, 2, 1); // the quadratic's peak is at height 1
    ASSERT_GE(x.snaps.size(), 3);
    EXPECT_EQ(x.snaps[0].kind, SnapKind::Endpoint);
    EXPECT_EQ(x.snaps[2].kind, SnapKind::Midpoint);
}

TEST(Pieces, BlockReferences) {
    Drawing d = emptyDrawing();
    Block b;
    b.name = "Door"_s;
    b.baseX = 1;
    b.entities = {make(EntityKind::LINE, LineData{1, 0, 2, 0}),
                  make(EntityKind::CIRCLE, CircleData{1, 0, 1})};
    InsertData self;
    self.blockName = "DOOR"_s;
    b.entities.push(make(EntityKind::INSERT, self)); // refers to itself
    d.blocks.push(b);

    InsertData ins;
    ins.blockName = "door"_s;
    ins.x = 10;
    ins.y = 10;
    ins.scaleX = 2;
    ins.scaleY = 1;
    BlockPiecesCache cache;
    EntityExtent x = entityPiecesFull(d, make(EntityKind::INSERT, ins), cache);
    EXPECT_TRUE(cache.blocks.contains("door"_s));
    // The line once, the circle made elliptical by the unequal scale, the nested reference nothing.
    ASSERT_EQ(x.pieces.size(), 2);
    EXPECT_EQ(x.pieces[1].kind, PieceKind::EllipticalArc);
    EXPECT_NEAR(x.pieces[1].x2, 2, 1e-12);
    EXPECT_NEAR(x.pieces[1].y3, 1, 1e-12);
    expectBox(x, 8, 9, 12, 11);
    EXPECT_EQ(x.snaps.back().kind, SnapKind::Insertion);

    InsertData grid = ins;
    grid.scaleX = 1;
    grid.columnCount = 3;
    grid.columnSpacing = 10;
    EntityExtent g = entityPiecesFull(d, make(EntityKind::INSERT, grid), cache);
    EXPECT_EQ(g.pieces.size(), 6);
    expectBox(g, 9, 9, 31, 11);

    InsertData missing;
    missing.blockName = "nothing"_s;
    EntityExtent m = extentOf(d, make(EntityKind::INSERT, missing));
    EXPECT_TRUE(m.pieces.empty());
    EXPECT_EQ(m.snaps.size(), 1);
}

TEST(Pieces, KindNames) {
    EXPECT_EQ(entityKindName(EntityKind::TABLE), "ACAD_TABLE"_s);
    EXPECT_EQ(entityKindName(EntityKind::LWPOLYLINE), "LWPOLYLINE"_s);
    EXPECT_EQ(entityKindName(EntityKind::REGION), "REGION"_s);
    EXPECT_NEAR(ellipseSweep(1, 1), 2 * kPi, 0);
    EXPECT_NEAR(ellipseSweep(0, -kPi / 2), 1.5 * kPi, 1e-12);
    EXPECT_EQ(ellipsePoints(0, 0, 1, 0, 1, 0, kPi).size(), 51);
}

TEST(Pieces, ArraysAreBoundedWhateverTheFileAsks) {
    Drawing d = emptyDrawing();
    Block one;
    one.name = "One"_s;
    one.entities = {make(EntityKind::LINE, LineData{0, 0, 1, 0})};
    d.blocks.push(one);
    InsertData huge;
    huge.blockName = "One"_s;
    huge.rowCount = 32767;
    huge.columnCount = 32767;
    huge.columnSpacing = 2;
    huge.rowSpacing = 2;
    BlockPiecesCache cache;
    EntityExtent x = entityPiecesFull(d, make(EntityKind::INSERT, huge), cache);
    EXPECT_EQ(x.pieces.size(), zed::geom::kMaxArrayCells);
    // Row 0 and row 1 whole, then the first two cells of row 2.
    expectBox(x, 0, 0, 2 * 32766 + 1, 4);

    // An array of arrays stops at the record's budget instead of multiplying.
    Block nest;
    nest.name = "Nest"_s;
    nest.entities = {make(EntityKind::INSERT, huge)};
    d.blocks.push(nest);
    InsertData outer = huge;
    outer.blockName = "Nest"_s;
    EntityExtent y = entityPiecesFull(d, make(EntityKind::INSERT, outer), cache);
    EXPECT_LE(y.pieces.size() + y.snaps.size(), 2 * 500'000);
    EXPECT_GE(y.pieces.size(), zed::geom::kMaxArrayCells);
}

TEST(Pieces, LayerKeysAreWorkedOutOncePerNameInAPass) {
    Drawing d = emptyDrawing();
    BlockPiecesCache cache;
    const rt::Str names[] = {"Walls"_s, "walls"_s, "\xC3\x84USSERE"_s, "0"_s}; // "ÄUSSERE"
    const rt::Str keys[] = {"walls"_s, "walls"_s, "\xC3\xA4ussere"_s, "0"_s};
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 4; ++i) {
            Entity e = make(EntityKind::LINE, LineData{0, 0, 1, 1});
            e.layer = names[i];
            EXPECT_EQ(entityPiecesFull(d, e, cache).layerKey, keys[i]) << i;
        }
    EXPECT_EQ(cache.keys.size(), 4); // one entry per name as written, however many entities use it
}
