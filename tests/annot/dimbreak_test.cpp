#include "annot/dimbreak.hpp"
#include "core/drawing.hpp"

#include "geom/testing.hpp"

#include <gtest/gtest.h>

#include <array>

namespace annot = zed::annot;
namespace core = zed::core;
using core::EntityKind;
using geomtest::entityOf;
using geomtest::payload;
using namespace rt::literals;

namespace {

core::Entity insertOf(rt::Str name, double sx, double sy, double rotation, int64_t rows = 1,
                      int64_t cols = 1) {
    core::InsertData d;
    d.blockName = name;
    d.scaleX = sx;
    d.scaleY = sy;
    d.rotation = rotation;
    d.rowCount = rows;
    d.columnCount = cols;
    d.rowSpacing = 10;
    d.columnSpacing = 20;
    return entityOf(EntityKind::INSERT, payload(d));
}

core::Drawing drawingWith(rt::Str name, rt::List<core::Entity> entities) {
    core::Drawing d;
    core::Block b;
    b.name = name;
    b.entities = std::move(entities);
    d.blocks.push(b);
    return d;
}

} // namespace

TEST(BreakGeometry, CurvesAndKindsWithoutCurves) {
    const core::Drawing d;
    const core::Entity line = entityOf(EntityKind::LINE, payload(core::LineData{0, 0, 1, 1}));
    const auto out = annot::breakGeometry(d, line, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, EntityKind::LINE);
    EXPECT_EQ(out[0].payload, line.payload);
    EXPECT_TRUE(annot::breakGeometry(d, entityOf(EntityKind::POINT, payload(core::PointData{})), 0).empty());
    // A reference to a missing block gives no curves.
    EXPECT_TRUE(annot::breakGeometry(d, insertOf("nope"_s, 1, 1, 0), 0).empty());
}

TEST(BreakGeometry, BlockContentsArePlacedAndArrayed) {
    const core::Entity circle = entityOf(EntityKind::CIRCLE, payload(core::CircleData{0, 0, 1}));
    const core::Entity attdef = entityOf(EntityKind::ATTDEF, payload(core::AttDefData{}));
    const core::Drawing d = drawingWith("B"_s, {circle, attdef});
    auto out = annot::breakGeometry(d, insertOf("B"_s, 2, 1, 0), 0);
    ASSERT_EQ(out.size(), 1); // the attribute definition contributes nothing
    EXPECT_EQ(out[0].kind, EntityKind::ELLIPSE);
    out = annot::breakGeometry(d, insertOf("B"_s, 1, 1, 0.5), 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, EntityKind::CIRCLE);

    const core::Drawing lines =
        drawingWith("L"_s, {entityOf(EntityKind::LINE, payload(core::LineData{0, 0, 1, 0}))});
    out = annot::breakGeometry(lines, insertOf("L"_s, 1, 1, 0, 3, 2), 0);
    ASSERT_EQ(out.size(), 6);
    // Row by row, columns within a row.
    const double expected[6][2] = {{0, 0}, {20, 0}, {0, 10}, {20, 10}, {0, 20}, {20, 20}};
    for (int i = 0; i < 6; ++i) {
        const auto& l = geomtest::as<core::LineData>(out[i].payload);
        EXPECT_NEAR(l.startX, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(l.startY, expected[i][1], 1e-12) << i;
    }
    // Counts of 0 count as 1.
    EXPECT_EQ(annot::breakGeometry(lines, insertOf("L"_s, 1, 1, 0, 0, 0), 0).size(), 1);
}

TEST(BreakGeometry, SelfReferenceStopsAtTheDepthLimit) {
    // A block holding a line and a reference to itself: the top reference and three nested levels
    // are expanded, so the line comes out four times.
    core::Drawing d = drawingWith(
        "S"_s, {entityOf(EntityKind::LINE, payload(core::LineData{0, 0, 1, 0})), insertOf("S"_s, 1, 1, 0)});
    EXPECT_EQ(annot::breakGeometry(d, insertOf("S"_s, 1, 1, 0), 0).size(), 4);
}

TEST(BreakGeometry, ArraysAreBoundedWhateverTheFileAsks) {
    const core::Entity line = entityOf(EntityKind::LINE, payload(core::LineData{0, 0, 1, 0}));
    const core::Entity point = entityOf(EntityKind::POINT, payload(core::PointData{}));
    rt::List<core::Entity> tenLines;
    for (int i = 0; i < 10; ++i)
        tenLines.push(line);
    core::Drawing d = drawingWith("One"_s, {line});
    d.blocks.push(drawingWith("Ten"_s, tenLines).blocks[0]);
    d.blocks.push(drawingWith("Dot"_s, {point}).blocks[0]);
    d.blocks.push(drawingWith("Nest"_s, {insertOf("One"_s, 1, 1, 0, 32767, 32767)}).blocks[0]);
    struct Case {
        const char* block;
        int64_t rows, columns, count;
    } cases[] = {
        {"One", 32767, 32767, zed::geom::kMaxArrayCells},  // the cell cap
        {"One", -5, -7, 1},                                // negative counts are one cell
        {"One", 1, 32767, 32767},                          // under the cap: every cell
        {"Ten", 32767, 32767, annot::kMaxBreakPrimitives}, // the output cap
        {"Nest", 32767, 32767, annot::kMaxBreakPrimitives},
        {"Dot", 32767, 32767, 0}, // no curves: the cells are not even visited
    };
    for (const Case& c : cases) {
        const auto out = annot::breakGeometry(d, insertOf(rt::Str(c.block), 1, 1, 0, c.rows, c.columns), 0);
        ASSERT_EQ(out.size(), c.count) << c.block << " " << c.rows << " x " << c.columns;
    }
    // The cells kept are the first ones, row by row: with 32767 columns the last kept cell is in row 2,
    // column 1 (cell 65535 = 2 x 32767 + 1).
    const auto out = annot::breakGeometry(d, insertOf("One"_s, 1, 1, 0, 32767, 32767), 0);
    const auto& last = geomtest::as<core::LineData>(out[out.size() - 1].payload);
    EXPECT_NEAR(last.startX, 1 * 20, 1e-9);
    EXPECT_NEAR(last.startY, 2 * 10, 1e-9);
}

namespace {

core::Entity textEntity(const char* contents, double x, double y) {
    core::TextData t;
    t.contents = rt::Str(contents);
    t.x = x;
    t.y = y;
    t.height = 2;
    return entityOf(EntityKind::TEXT, payload(t));
}

core::AttributeRecord attribute(const char* text, int64_t flags) {
    core::AttributeRecord a;
    a.tag = "TAG"_s;
    a.text.contents = rt::Str(text);
    a.text.x = 100;
    a.text.y = 50;
    a.text.height = 2;
    a.flags = flags;
    return a;
}

} // namespace

TEST(BreakGeometry, TextsGiveTheirBoxes) {
    const core::Drawing d = core::newDrawing(true);
    const auto out = annot::breakGeometry(d, textEntity("A-12", 5, 5), 0);
    ASSERT_EQ(out.size(), 1);
    ASSERT_EQ(out[0].kind, EntityKind::LWPOLYLINE);
    const auto& box = geomtest::as<core::PolylineData>(out[0].payload);
    EXPECT_TRUE(box.closed);
    ASSERT_EQ(box.vertices.size(), 4);
    for (const auto& p : box.vertices) {
        EXPECT_GE(p.x, 5 - 1e-9);
        EXPECT_GE(p.y, 5 - 2);
    }
}

TEST(BreakGeometry, AttributesGiveBoxesOnceWhereTheyStand) {
    core::Drawing d = core::newDrawing(true);
    core::Block b;
    b.name = "B"_s;
    b.entities.push(entityOf(EntityKind::LINE, payload(core::LineData{0, 0, 1, 0})));
    d.blocks.push(b);
    struct Case {
        const char* block;
        int64_t rows, cols, depth;
        size_t lines;
    } cases[] = {
        {"B", 2, 3, 0, 6},    // six cells of the block, the attribute box once
        {"nope", 2, 3, 0, 0}, // no block: only the attribute box
        {"B", 1, 1, 4, 0},    // past the depth limit: only the attribute box
    };
    for (const Case& c : cases) {
        core::Entity ref = insertOf(rt::Str(c.block), 1, 1, 0, c.rows, c.cols);
        core::InsertData data = geomtest::as<core::InsertData>(ref.payload);
        data.attributes = {attribute("P-7", 0), attribute("hidden", 1), attribute("", 0)};
        ref.payload = payload(data);
        const auto out = annot::breakGeometry(d, ref, c.depth);
        ASSERT_EQ(out.size(), c.lines + 1) << c.block << " at depth " << c.depth;
        for (size_t i = 0; i < c.lines; ++i)
            EXPECT_EQ(out[i].kind, EntityKind::LINE);
        const auto& box = geomtest::as<core::PolylineData>(out[out.size() - 1].payload);
        EXPECT_NEAR(box.vertices[0].x, 100, 1e-9) << "no cell transform applies to an attribute";
    }
}

TEST(BreakGeometry, DimensionsAndLeadersGiveTheirLines) {
    core::Drawing d = core::newDrawing(true);
    core::DimensionData dim;
    dim.dimType = 0; // linear, horizontal
    dim.p1X = 0, dim.p1Y = 0, dim.p2X = 10, dim.p2Y = 0;
    dim.defX = 0, dim.defY = 5;
    dim.overrides.set("DIMEXO"_s, 1.0);
    dim.overrides.set("DIMEXE"_s, 2.0);
    dim.breakObjects = {42};
    core::Entity e = entityOf(EntityKind::DIMENSION, payload(dim));
    auto out = annot::breakGeometry(d, e, 0);
    ASSERT_EQ(out.size(), 3); // the dimension line and two extension lines
    // The dimension line stops one arrow size (2.5) short of each closed filled arrowhead's tip.
    const auto& dl = geomtest::as<core::LineData>(out[0].payload);
    EXPECT_EQ((std::array{dl.startX, dl.startY, dl.endX, dl.endY}), (std::array{2.5, 5.0, 7.5, 5.0}));
    const auto& ext = geomtest::as<core::LineData>(out[1].payload);
    EXPECT_NEAR(ext.startY, 1, 1e-12); // offset from the measured point
    EXPECT_NEAR(ext.endY, 7, 1e-12);   // past the dimension line

    // Annotative at 1:10: the offsets are ten times as large, through DIMSCALE.
    d.header.annoScale = "1:10"_s;
    e.annotative = true;
    const std::optional<core::DimensionData> scaled = annot::annoScaledDimension(d, e);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->overrides.get("DIMSCALE"_s), 10.0);
    EXPECT_FALSE(dim.overrides.contains("DIMSCALE"_s)); // the entity's own payload is unchanged
    out = annot::breakGeometry(d, e, 0);
    // Arrows of 25 do not fit in 10: stubs outside, the inner line, then the extension lines.
    std::optional<core::LineData> first;
    for (const auto& p : out)
        if (const auto& l = geomtest::as<core::LineData>(p.payload); l.startX == 0 && l.endX == 0 && !first) first = l;
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->startY, 5, 1e-12); // an offset of 10 is longer than the line: it starts at the foot
    EXPECT_NEAR(first->endY, 25, 1e-12);
    EXPECT_FALSE(annot::annoScaledDimension(d, textEntity("x", 0, 0)));

    core::LeaderData leader;
    leader.vertices = {{0, 0}, {5, 5}, {9, 5}};
    out = annot::breakGeometry(d, entityOf(EntityKind::LEADER, payload(leader)), 0);
    ASSERT_EQ(out.size(), 1); // the path; the arrowhead is a solid
    const rt::List<zed::geom::Point2> path = geomtest::as<core::PolylineData>(out[0].payload).vertices;
    ASSERT_EQ(path.size(), 3);
    EXPECT_NEAR(path[0].x, 2.5 / std::sqrt(2.0), 1e-12); // stops one arrow size short of the tip
    EXPECT_NEAR(path[0].y, 2.5 / std::sqrt(2.0), 1e-12);
    EXPECT_EQ(path[2], leader.vertices[2]);
    core::MLeaderData ml;
    ml.leaders = {rt::List<zed::geom::Point2>{{0, 0}, {1, 1}}, rt::List<zed::geom::Point2>{{3, 0}, {1, 1}}};
    EXPECT_EQ(annot::breakGeometry(d, entityOf(EntityKind::MULTILEADER, payload(ml)), 0).size(), 2);
}
