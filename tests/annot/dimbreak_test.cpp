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
