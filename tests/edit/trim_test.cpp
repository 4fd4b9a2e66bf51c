#include "edit/trim.hpp"
#include "edit_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zed::edit {
namespace {

using namespace test;
using namespace rt::literals;
using K = core::EntityKind;

CurvePiece vertical(double x) {
    return {K::LINE, core::makePayload(core::LineData{x, -5, x, 5})};
}

core::EntityPayload linePayload(double x1, double y1, double x2, double y2) {
    return core::makePayload(core::LineData{x1, y1, x2, y2});
}

TEST(Trim, LineBetweenEdges) {
    struct Case {
        const char* name;
        rt::List<CurvePiece> edges;
        double pick;
        bool ok;
        rt::List<core::LineData> pieces;
    } cases[] = {
        {"one edge, pick left", {vertical(4)}, 2, true, {{4, 0, 10, 0}}},
        {"one edge, pick right", {vertical(4)}, 8, true, {{0, 0, 4, 0}}},
        {"two edges, pick between", {vertical(3), vertical(7)}, 5, true, {{0, 0, 3, 0}, {7, 0, 10, 0}}},
        {"crossing within tol of the end", {vertical(1e-6)}, 5, false, {}},
        {"no edge", {}, 5, false, {}},
        {"pick on the only cut", {vertical(4)}, 4, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrimOutcome t = trimAtPoint(K::LINE, linePayload(0, 0, 10, 0), c.edges, c.pick, 0.5, false);
        EXPECT_EQ(t.ok, c.ok);
        ASSERT_EQ(t.pieces.size(), c.pieces.size());
        for (int64_t i = 0; i < c.pieces.size(); ++i) {
            const auto* l = core::payloadIf<core::LineData>(t.pieces[i].payload);
            ASSERT_NE(l, nullptr);
            EXPECT_NEAR(l->startX, c.pieces[i].startX, 1e-9);
            EXPECT_NEAR(l->endX, c.pieces[i].endX, 1e-9);
        }
    }
}

TEST(Trim, CircleNeedsTwoCuts) {
    core::EntityPayload circle = core::makePayload(core::CircleData{0, 0, 5});
    // An edge from the centre outwards crosses once: the circle stays.
    CurvePiece spoke{K::LINE, linePayload(0, 0, 10, 0)};
    EXPECT_FALSE(trimAtPoint(K::CIRCLE, circle, {spoke}, -5, 0, false).ok);
    EXPECT_TRUE(trimAtPoint(K::CIRCLE, circle, {vertical(4)}, -5, 0, false).ok);
}

TEST(Trim, CircleBetweenTwoEdgesBecomesTheOtherArc) {
    core::EntityPayload circle = core::makePayload(core::CircleData{0, 0, 5});
    // The horizontal x axis cuts the circle at (5,0) and (-5,0); the pick at the top removes the top half.
    CurvePiece axis{K::LINE, linePayload(-10, 0, 10, 0)};
    TrimOutcome t = trimAtPoint(K::CIRCLE, circle, {axis}, 0, 6, false);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.pieces.size(), 1);
    EXPECT_EQ(t.pieces[0].kind, K::ARC);
    const auto* a = core::payloadIf<core::ArcData>(t.pieces[0].payload);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(std::sin((a->startAngle + a->endAngle) / 2 + (a->endAngle < a->startAngle ? kPi : 0)), -1, 1e-9);
    // A tangent line touches once: one cut is not enough.
    CurvePiece tangent{K::LINE, linePayload(-10, 5, 10, 5)};
    EXPECT_FALSE(trimAtPoint(K::CIRCLE, circle, {tangent}, 0, 6, false).ok);
}

TEST(Trim, RaysAndConstructionLines) {
    core::EntityPayload ray = core::makePayload(core::RayData{0, 0, 1, 0});
    TrimOutcome beyond = trimAtPoint(K::RAY, ray, {vertical(5)}, 8, 0, false);
    ASSERT_TRUE(beyond.ok);
    ASSERT_EQ(beyond.pieces.size(), 1);
    EXPECT_EQ(beyond.pieces[0].kind, K::LINE);
    EXPECT_EQ(*core::payloadIf<core::LineData>(beyond.pieces[0].payload), (core::LineData{0, 0, 5, 0}));
    TrimOutcome between = trimAtPoint(K::RAY, ray, {vertical(5)}, 2, 0, false);
    ASSERT_EQ(between.pieces.size(), 1);
    EXPECT_EQ(*core::payloadIf<core::RayData>(between.pieces[0].payload), (core::RayData{5, 0, 1, 0}));
    EXPECT_FALSE(trimAtPoint(K::RAY, ray, {vertical(0)}, 2, 0, false).ok);

    core::EntityPayload xline = core::makePayload(core::XLineData{{0, 0, 1, 0}});
    TrimOutcome two = trimAtPoint(K::XLINE, xline, {vertical(-2), vertical(2)}, 0, 0, false);
    ASSERT_EQ(two.pieces.size(), 2);
    EXPECT_EQ(*core::payloadIf<core::RayData>(two.pieces[0].payload), (core::RayData{-2, 0, -1, -0.0}));
    EXPECT_EQ(*core::payloadIf<core::RayData>(two.pieces[1].payload), (core::RayData{2, 0, 1, 0}));
}

TEST(Trim, NonCurvesAreNotTrimmed) {
    core::TextData text;
    EXPECT_FALSE(trimAtPoint(K::TEXT, core::makePayload(text), {vertical(0)}, 0, 0, false).ok);
}

TEST(Trim, ReplaceByPieces) {
    core::Entity e = line(9, 0, 0, 10, 0, "WALLS");
    EditResult gone = replaceByPieces(e, {});
    EXPECT_TRUE(gone.ok);
    EXPECT_EQ(gone.deleted, (rt::List<core::Handle>{9}));
    EditResult two = replaceByPieces(e, {vertical(1), vertical(2)});
    ASSERT_EQ(two.changed.size(), 1);
    ASSERT_EQ(two.added.size(), 1);
    EXPECT_EQ(two.changed[0].handle, 9);
    EXPECT_EQ(two.added[0].handle, 0);
    EXPECT_EQ(two.added[0].layer, "WALLS"_s);
}

TEST(FenceTrim, OneResultForTheWholeFence) {
    core::Drawing d;
    rt::List<core::Entity> edges = {line(2, 3, -5, 3, 5), line(3, 7, -5, 7, 5)};
    // Crossings at x = 4, then x = 6: the second lies beyond reach of both remaining pieces.
    EditResult r = fenceTrim(d, {line(1, 0, 0, 10, 0)}, edges, {{4, 1}, {4, -1}, {6, -1}, {6, 1}}, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.count, 1);
    ASSERT_EQ(r.changed.size(), 1);
    ASSERT_EQ(r.added.size(), 1);
    EXPECT_EQ(r.changed[0].handle, 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), (core::LineData{0, 0, 3, 0}));
    EXPECT_EQ(core::payloadOf<core::LineData>(r.added[0]), (core::LineData{7, 0, 10, 0}));
    EXPECT_TRUE(r.deleted.empty());

    // One edge at x = 5, crossings at 2 then 8: the rest meets the edge only at its end and stays.
    r = fenceTrim(d, {line(1, 0, 0, 10, 0)}, {line(2, 5, -5, 5, 5)}, {{2, 1}, {2, -1}, {8, -1}, {8, 1}}, false);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.changed.size(), 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), (core::LineData{5, 0, 10, 0}));
    EXPECT_TRUE(r.added.empty());
}

TEST(FenceTrim, NothingTrimmed) {
    core::TextData text;
    EditResult r = fenceTrim(core::Drawing{}, {entity(1, text), line(2, 0, 0, 10, 0)}, {}, {{5, 1}, {5, -1}}, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "No objects trimmed."_s);
    double nan = std::numeric_limits<double>::quiet_NaN();
    r = fenceTrim(core::Drawing{}, {line(1, nan, 0, 10, 0)}, {line(2, 5, -5, 5, 5)}, {{5, 1}, {nan, -1}}, false);
    EXPECT_FALSE(r.ok);
}

TEST(FenceTrim, BlockReferencesCutWithTheirContents) {
    core::Drawing d;
    d.blocks.push(core::Block{"E"_s, 0, 0, core::EntityList{line(0, 0, -5, 0, 5)}, 0});
    core::InsertData in;
    in.blockName = "E"_s;
    in.x = 5;
    EditResult r = fenceTrim(d, {line(1, 0, 0, 10, 0)}, {entity(2, in)}, {{8, 1}, {8, -1}}, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(core::payloadOf<core::LineData>(r.changed[0]), (core::LineData{0, 0, 5, 0}));
}

} // namespace
} // namespace zed::edit
