#include "annot/anno.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

namespace annot = zed::annot;
namespace core = zed::core;
using core::Entity;
using zed::geom::Point2;
using namespace rt::literals;

namespace {

template <class T> Entity make(T data) {
    Entity e;
    core::setPayload(e, std::move(data));
    return e;
}

TEST(AnnoScale, TextPlacementAboutItsAnchor) {
    struct Case {
        int32_t ha, va;
        Point2 p, q;
        std::optional<Point2> base;
        Point2 wantP, wantQ;
    };
    const Case cases[] = {
        {0, 0, {10, 10}, {0, 0}, std::nullopt, {10, 10}, {0, 0}},     // left: stays, Q untouched
        {1, 2, {15, 19}, {20, 20}, std::nullopt, {10, 18}, {20, 20}}, // about the alignment point
        {3, 0, {0, 0}, {10, 0}, std::nullopt, {0, 0}, {20, 0}},       // aligned: about the insertion
        {1, 2, {15, 19}, {20, 20}, Point2{0, 0}, {-10, -2}, {0, 0}},  // anchor moved to the base
    };
    for (const Case& c : cases) {
        core::TextData t;
        t.hAlign = c.ha, t.vAlign = c.va;
        t.x = c.p.x, t.y = c.p.y, t.alignX = c.q.x, t.alignY = c.q.y, t.height = 2.5;
        const core::TextData r = annot::scaleTextPlacement(t, 2, c.base);
        EXPECT_EQ((Point2{r.x, r.y}), c.wantP) << c.ha << "," << c.va;
        EXPECT_EQ((Point2{r.alignX, r.alignY}), c.wantQ) << c.ha << "," << c.va;
        EXPECT_EQ(r.height, 5.0);
    }
}

TEST(AnnoScale, KindsAdaptTheirSizesAndPositions) {
    const core::Drawing d = core::newDrawing(true);
    core::MTextData m;
    m.x = 3, m.y = 4, m.height = 2, m.contents = "\\H2;A"_s;
    Entity e = annot::adaptToAnnoScale(d, make(m), 3, std::nullopt);
    const core::MTextData mm = core::payloadOf<core::MTextData>(e);
    EXPECT_EQ((std::array{mm.x, mm.y, mm.height, mm.refWidth}), (std::array{3.0, 4.0, 6.0, 0.0}));
    EXPECT_EQ(mm.contents, "\\H6;A"_s);

    core::HatchData solid;
    EXPECT_EQ(annot::adaptToAnnoScale(d, make(solid), 3, std::nullopt), make(solid));
    core::HatchData pattern;
    pattern.solidFill = false, pattern.patternName = "ANSI31"_s;
    EXPECT_EQ(core::payloadOf<core::HatchData>(annot::adaptToAnnoScale(d, make(pattern), 3, std::nullopt))
                  .patternScale,
              3.0);

    // A dimension with user-placed text and a base point only: the text keeps its offset.
    core::DimensionData dim;
    dim.defX = 1, dim.defY = 1, dim.textX = 5, dim.textY = 6, dim.textUserPosition = true;
    annot::AnnoScaleEntry entry;
    entry.hasBasePoint = true, entry.basePoint = {11, 21};
    const core::DimensionData dd =
        core::payloadOf<core::DimensionData>(annot::adaptToAnnoScale(d, make(dim), 2, entry));
    EXPECT_EQ((std::array{dd.defX, dd.defY, dd.textX, dd.textY}), (std::array{11.0, 21.0, 15.0, 26.0}));

    // A multileader with block content and no leader vertices scales its block about the text point.
    core::MLeaderData ml;
    ml.blockName = "B"_s, ml.blockX = 10, ml.blockY = 0, ml.textX = 0, ml.textY = 0, ml.arrowSize = 1;
    const core::MLeaderData mr =
        core::payloadOf<core::MLeaderData>(annot::adaptToAnnoScale(d, make(ml), 2, std::nullopt));
    EXPECT_EQ((std::array{mr.blockX, mr.blockY, mr.arrowSize}), (std::array{20.0, 0.0, 2.0}));

    core::LeaderData l;
    l.vertices = {{0, 0}, {1, 1}};
    EXPECT_EQ(annot::adaptToAnnoScale(d, make(l), 2, std::nullopt), make(l));
}

TEST(AnnoScale, NamesAndRatios) {
    core::Drawing d = core::newDrawing(true);
    Entity e;
    e.annoScales = {"1:50"_s, "1:100"_s, "1:100"_s};
    EXPECT_EQ(annot::annoScaleIndex(e, "1:100"_s), 1);
    EXPECT_FALSE(annot::annoScaleIndex(Entity{}, "1:100"_s));
    d.header.annoScale = "1:100"_s;
    EXPECT_EQ(annot::annoScaleOf(d, e), "1:100"_s);
    d.header.annoScale = "1:20"_s;
    EXPECT_EQ(annot::annoScaleOf(d, e), "1:50"_s);
    EXPECT_EQ(annot::annoScaleOf(d, Entity{}), "1:20"_s);
    EXPECT_EQ(annot::annoScaleRatio(d, "1:100"_s), 100.0);
    EXPECT_EQ(annot::annoScaleRatio(d, "no such scale"_s), 1.0);

    // Switching a rotated dimension's scale moves its automatic text with the new DIMSCALE.
    core::DimensionData dim;
    dim.p2X = 100, dim.defX = 50, dim.defY = 20;
    Entity de = make(dim);
    de.annotative = true;
    const Entity at100 = annot::scaleEntityForAnno(d, de, "1:1"_s, "1:100"_s);
    EXPECT_GT(core::payloadOf<core::DimensionData>(at100).textY, 100.0); // lifted by a 100-times gap
    EXPECT_EQ(annot::scaleEntityForAnno(d, de, "1:50"_s, "1:50"_s), de);
}

} // namespace
