#include "annot/dimbreak.hpp"

#include "geom/testing.hpp"

#include <gtest/gtest.h>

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
