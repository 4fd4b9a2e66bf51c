#include "annot/annotation_geometry.hpp"
#include "annot/mtext7.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace annot = zed::annot;
namespace core = zed::core;
using core::Entity;
using core::EntityKind;
using zed::geom::Point2;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

Entity leaderOf(rt::List<Point2> vertices, bool spline = false) {
    core::LeaderData l;
    l.vertices = std::move(vertices);
    l.splinePath = spline;
    Entity e;
    core::setPayload(e, std::move(l));
    return e;
}

Entity textAt(double x, core::Handle handle) {
    core::TextData t;
    t.contents = "NOTE"_s;
    t.x = t.alignX = x;
    Entity e;
    e.handle = handle;
    core::setPayload(e, std::move(t));
    return e;
}

TEST(Leader, LineStopsShortOfTheArrowhead) {
    const core::Drawing d = core::newDrawing(true);
    rt::List<Entity> g = annot::leaderGeometry(d, leaderOf({{0, 0}, {10, 0}}));
    ASSERT_EQ(g.size(), 2);
    const auto& l = core::payloadOf<core::LineData>(g[0]);
    EXPECT_EQ((std::array{l.startX, l.startY, l.endX, l.endY}), (std::array{2.5, 0.0, 10.0, 0.0}));
    EXPECT_EQ(g[1].kind(), EntityKind::SOLID);
    EXPECT_EQ(core::payloadOf<core::SolidData>(g[1]).corners[0], (Point2{0, 0})); // the tip, untrimmed
    EXPECT_EQ(g[0].layer, "0"_s);
    EXPECT_EQ(g[0].color, core::Color::byBlock());
    EXPECT_EQ(g[0].linetype, "ByBlock"_s);

    // A first segment no longer than the arrow: neither arrowhead nor trim.
    g = annot::leaderGeometry(d, leaderOf({{0, 0}, {2.5, 0}}));
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(core::payloadOf<core::LineData>(g[0]).startX, 0.0);

    // Three vertices make one polyline; fewer than two make nothing, nor does another kind.
    EXPECT_EQ(annot::leaderGeometry(d, leaderOf({{0, 0}, {5, 5}, {9, 5}}))[0].kind(), EntityKind::LWPOLYLINE);
    EXPECT_TRUE(annot::leaderGeometry(d, leaderOf({{0, 0}})).empty());
    EXPECT_TRUE(annot::leaderGeometry(d, textAt(0, 1)).empty());
}

TEST(Leader, HookLineTowardItsAnnotation) {
    core::Drawing d = core::newDrawing(true);
    d.entities.push(textAt(20, 500));
    d.entities.push(textAt(-20, 501));
    struct Case {
        double angleDeg;
        core::Handle annotation;
        int64_t vertices;
        double hookX;
    };
    const Case cases[] = {
        {45, 500, 3, 10 * std::cos(kPi / 4) + 2.5}, // annotation to the right: hook to the right
        {45, 501, 3, 10 * std::cos(kPi / 4) - 2.5}, // to the left
        {10, 500, 2, 0},                            // near horizontal: no hook
        {170, 500, 2, 0},
        {20, 500, 3, 10 * std::cos(20 * kPi / 180) + 2.5},
        {160, 500, 3, 10 * std::cos(160 * kPi / 180) + 2.5},
        {45, 999, 2, 0}, // an annotation that is not there
    };
    for (const Case& c : cases) {
        const double a = c.angleDeg * kPi / 180;
        Entity e = leaderOf({{0, 0}, {10 * std::cos(a), 10 * std::sin(a)}});
        core::payloadMut<core::LeaderData>(e).annotation = c.annotation;
        const rt::List<Entity> g = annot::leaderGeometry(d, e);
        ASSERT_FALSE(g.empty());
        if (c.vertices == 2) {
            EXPECT_EQ(g[0].kind(), EntityKind::LINE) << c.angleDeg;
            continue;
        }
        const auto& pl = core::payloadOf<core::PolylineData>(g[0]);
        ASSERT_EQ(pl.vertices.size(), 3) << c.angleDeg;
        EXPECT_NEAR(pl.vertices[2].x, c.hookX, 1e-9) << c.angleDeg;
        EXPECT_NEAR(pl.vertices[2].y, 10 * std::sin(a), 1e-9);
    }
    // A spline leader with a hook is a spline through three fit points.
    Entity s = leaderOf({{0, 0}, {5, 5}}, true);
    core::payloadMut<core::LeaderData>(s).annotation = 500;
    const rt::List<Entity> g = annot::leaderGeometry(d, s);
    ASSERT_EQ(g[0].kind(), EntityKind::SPLINE);
    EXPECT_EQ(core::payloadOf<core::SplineData>(g[0]).fitPoints.size(), 3);
}

TEST(Leader, VariablesFromItsOverridesAndScale) {
    core::Drawing d = core::newDrawing(true);
    Entity e = leaderOf({{0, 0}, {10, 0}});
    auto& l = core::payloadMut<core::LeaderData>(e);
    l.overrides.set("DIMCLRD"_s, 7.5);
    l.overrides.set("DIMSCALE"_s, 2.0);
    rt::List<Entity> g = annot::leaderGeometry(d, e);
    EXPECT_EQ(g[0].color, core::Color::index(8));
    EXPECT_EQ(core::payloadOf<core::LineData>(g[0]).startX, 5.0); // 2.5 x 2
    core::payloadMut<core::LeaderData>(e).overrides.set("DIMCLRD"_s, 1000.0);
    EXPECT_EQ(annot::leaderGeometry(d, e)[0].color, core::Color::index(255));
    // An annotative leader takes the annotation scale instead of DIMSCALE.
    d.header.annoScale = "1:2"_s;
    e.annotative = true;
    g = annot::leaderGeometry(d, e);
    EXPECT_EQ(core::payloadOf<core::LineData>(g[0]).startX, 5.0);
}

Entity mleaderOf(rt::List<rt::List<Point2>> leaders, const char* text) {
    core::MLeaderData m;
    m.leaders = std::move(leaders);
    m.text = rt::Str(text);
    m.textX = 20, m.textY = 10;
    Entity e;
    core::setPayload(e, std::move(m));
    return e;
}

TEST(Multileader, LeadersLandingsArrowsAndContent) {
    core::Drawing d = core::newDrawing(true);
    // Without leaders: just the text.
    rt::List<Entity> g = annot::mleaderGeometry(d, mleaderOf({}, "Hi"));
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0].kind(), EntityKind::MTEXT);

    // One leader with a landing toward the text, then its arrowhead, then the text last.
    Entity e = mleaderOf({{{0, 0}, {10, 10}}}, "Hi");
    core::payloadMut<core::MLeaderData>(e).doglegLength = 4;
    g = annot::mleaderGeometry(d, e);
    ASSERT_GE(g.size(), 3);
    const auto& path = core::payloadOf<core::PolylineData>(g[0]);
    ASSERT_EQ(path.vertices.size(), 3);
    EXPECT_NEAR(path.vertices[0].x, 2.5 / std::sqrt(2.0), 1e-12);
    EXPECT_EQ(path.vertices[2], (Point2{14, 10}));
    EXPECT_EQ(g[1].kind(), EntityKind::SOLID);
    EXPECT_EQ(g[g.size() - 1].kind(), EntityKind::MTEXT);

    // A single-point leader with a landing becomes a two-point path with an arrowhead.
    e = mleaderOf({{{10, 10}}}, "Hi");
    core::payloadMut<core::MLeaderData>(e).doglegLength = 4;
    g = annot::mleaderGeometry(d, e);
    EXPECT_EQ(g[0].kind(), EntityKind::LINE);
    EXPECT_EQ(g[1].kind(), EntityKind::SOLID);

    // arrowSize 0 takes the style's size times its scale; a short first segment has no arrowhead.
    core::MLeaderStyle st;
    st.name = "Big"_s;
    st.scale = 2;
    d.mleaderStyles.push(st);
    e = mleaderOf({{{0, 0}, {20, 0}}}, "");
    auto& m = core::payloadMut<core::MLeaderData>(e);
    m.style = "Big"_s, m.arrowSize = 0;
    g = annot::mleaderGeometry(d, e);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(core::payloadOf<core::LineData>(g[0]).startX, 5.0);
    core::payloadMut<core::MLeaderData>(e).leaders = {{{0, 0}, {2.5, 0}}};
    EXPECT_EQ(annot::mleaderGeometry(d, e).size(), 1);
}

TEST(Multileader, TextAngleAndAttachment) {
    core::Drawing d = core::newDrawing(true);
    core::MLeaderStyle st;
    st.name = "Readable"_s;
    st.textAngleType = 2;
    st.textAlwaysLeft = true;
    d.mleaderStyles.push(st);
    Entity e = mleaderOf({}, "Hi");
    auto& m = core::payloadMut<core::MLeaderData>(e);
    m.style = "Readable"_s;
    m.textRotation = 3;
    m.textAttachment = 6;
    core::MTextData t = core::payloadOf<core::MTextData>(annot::mleaderGeometry(d, e)[0]);
    EXPECT_NEAR(t.rotation, 3 - kPi, 1e-12);
    EXPECT_EQ(t.attachment, 4);
    core::payloadMut<core::MLeaderData>(e).textAttachment = 12;
    EXPECT_EQ(core::payloadOf<core::MTextData>(annot::mleaderGeometry(d, e)[0]).attachment, 1);
}

TEST(Tolerance, ParsesRowsCompartmentsAndSymbols) {
    auto rows = annot::parseToleranceCodes("{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\FGDT; m}%%vA^JB"_s);
    ASSERT_EQ(rows.size(), 2);
    ASSERT_EQ(rows[0].size(), 3);
    EXPECT_EQ(rows[0][0].size(), 1);
    EXPECT_EQ(rows[0][0][0], (annot::TolerancePiece{"j"_s, true}));
    ASSERT_EQ(rows[0][1].size(), 3);
    EXPECT_EQ(rows[0][1][1], (annot::TolerancePiece{"0.05"_s, false}));
    EXPECT_EQ(rows[0][1][2], (annot::TolerancePiece{"m"_s, true})); // capital font name, blank skipped
    EXPECT_EQ(rows[1][0][0].text, "B"_s);
    rows = annot::parseToleranceCodes(""_s);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].size(), 1);
    EXPECT_TRUE(rows[0][0].empty());
    rows = annot::parseToleranceCodes("a\\b^x%{\\Farial;c}"_s);
    EXPECT_EQ(rows[0][0][0].text, "a\\b^x%c"_s);
}

TEST(Tolerance, FrameLinesCellsAndSymbols) {
    core::Drawing d = core::newDrawing(true);
    core::ToleranceData t;
    t.text = "{\\Fgdt;j}%%v0.05%%vA"_s;
    t.height = 2;
    Entity e;
    core::setPayload(e, t);
    const annot::ToleranceStyle s = annot::toleranceStyle(d, t.text, 0, 0, 1, 0, 2, t.dimStyle);
    const double g = s.gap;
    EXPECT_EQ(g, 0.625);
    const double w1 = annot::tolerancePieceWidth(s, "0.05"_s, false),
                 w2 = annot::tolerancePieceWidth(s, "A"_s, false);
    const double W = 4 + w1 + 2 * g + w2 + 2 * g;
    const rt::List<Entity> out = annot::toleranceGeometry(d, e);
    // Top and bottom, then per cell: left side (first only), right side, runs.
    auto line = [&](int64_t i) { return core::payloadOf<core::LineData>(out[i]); };
    EXPECT_EQ((std::array{line(0).startX, line(0).startY, line(0).endX}), (std::array{0.0, 2.0, W}));
    EXPECT_EQ((std::array{line(1).startY, line(1).endY}), (std::array{-2.0, -2.0}));
    EXPECT_EQ(line(2).startX, 0.0); // left side
    EXPECT_EQ(line(3).startX, 4.0); // the symbol's square box is 2h wide
    // Position symbol drawn from lines and a circle (no "gdt" font), centred at u = h.
    const auto& c = core::payloadOf<core::CircleData>(out[4]);
    EXPECT_EQ((std::array{c.centerX, c.centerY, c.radius}), (std::array{2.0, 0.0, 0.7}));
    int64_t texts = 0;
    for (const Entity& p : out)
        if (const core::TextData* tx = core::payloadIf<core::TextData>(p)) {
            if (texts++ == 0) {
                EXPECT_NEAR(tx->x, 4 + g, 1e-12); // centred in a cell as wide as the text plus two gaps
                EXPECT_NEAR(tx->y, -1, 1e-12);    // half a text height below the centre line
            }
        }
    EXPECT_EQ(texts, 2);
    const rt::List<Point2> frame = annot::toleranceOutline(d, t);
    ASSERT_EQ(frame.size(), 4);
    EXPECT_NEAR(frame[2].x, W, 1e-12);
    EXPECT_EQ(frame[0].y, -2.0);

    // A narrower second row draws no top line; a wider one only the part that sticks out.
    t.text = "ABCDEF^JA"_s;
    core::setPayload(e, t);
    int64_t horizontal = 0;
    for (const Entity& p : annot::toleranceGeometry(d, e))
        if (const core::LineData* l = core::payloadIf<core::LineData>(p); l && l->startY == l->endY)
            ++horizontal;
    EXPECT_EQ(horizontal, 3);
    // A direction (0, 2) turns the frame upright.
    t.text = "A"_s;
    t.dirX = 0, t.dirY = 2;
    core::setPayload(e, t);
    for (const Entity& p : annot::toleranceGeometry(d, e)) {
        if (const core::TextData* tx = core::payloadIf<core::TextData>(p)) {
            EXPECT_NEAR(tx->rotation, kPi / 2, 1e-12);
        }
    }
    // Nothing to lay out: nothing drawn.
    t.text = "%%v%%v"_s;
    core::setPayload(e, t);
    EXPECT_TRUE(annot::toleranceGeometry(d, e).empty());
}

TEST(Tolerance, SymbolShapesWithoutTheFont) {
    core::Drawing d = core::newDrawing(true);
    const annot::ToleranceStyle s = annot::toleranceStyle(d, ""_s, 0, 0, 1, 0, 2, "Standard"_s);
    rt::List<Entity> out;
    annot::gdtSymbolEntities(s, "j"_s, 3, 0, out);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(core::payloadOf<core::CircleData>(out[0]), (core::CircleData{3, 0, 0.7}));
    EXPECT_EQ(core::payloadOf<core::LineData>(out[1]), (core::LineData{2, 0, 4, 0}));
    EXPECT_EQ(core::payloadOf<core::LineData>(out[2]), (core::LineData{3, -1, 3, 1}));
    const char* shapes = "jrifbagceudkhtnmlsp";
    for (const char* c = shapes; *c; ++c) {
        rt::List<Entity> one;
        annot::gdtSymbolEntities(s, rt::Str(std::string(1, *c)), 0, 0, one);
        EXPECT_FALSE(one.empty()) << *c;
    }
    out = {};
    annot::gdtSymbolEntities(s, "x"_s, 0, 0, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(core::payloadOf<core::TextData>(out[0]).contents, "x"_s);
}

} // namespace

namespace {

TEST(Multileader, UnderlineAndBlockContent) {
    core::Drawing d = core::newDrawing(true);
    core::MLeaderStyle st;
    st.name = "Under"_s;
    st.rightAttachment = 5; // bottom of text, underline bottom line
    st.landingGap = 1;
    d.mleaderStyles.push(st);
    Entity e = mleaderOf({{{40, 40}, {30, 12}}}, "Note");
    core::payloadMut<core::MLeaderData>(e).style = "Under"_s;
    core::payloadMut<core::MLeaderData>(e).landingGap = 0; // the style's gap
    const rt::List<Entity> g = annot::mleaderGeometry(d, e);
    ASSERT_GE(g.size(), 3);
    // The leader ends right of the text: the right attachment decides, and the underline lies half
    // a landing gap below the text box, as long as the box.
    const core::MTextData text = core::payloadOf<core::MTextData>(g[g.size() - 1]);
    const rt::List<Point2> box = annot::mtextCorners(d, text);
    double bottom = 1e300, left = 1e300, right = -1e300;
    for (Point2 p : box)
        bottom = std::min(bottom, p.y), left = std::min(left, p.x), right = std::max(right, p.x);
    const auto& under = core::payloadOf<core::LineData>(g[g.size() - 2]);
    EXPECT_NEAR(under.startY, bottom - 0.5, 1e-9);
    EXPECT_NEAR(under.endY, bottom - 0.5, 1e-9);
    EXPECT_NEAR(std::fabs(under.endX - under.startX), right - left, 1e-9);

    // Block content: an INSERT carrying the block's attributes with values by tag.
    core::Block b;
    b.name = "Tag"_s;
    core::AttDefData def;
    def.tag = "PART"_s;
    def.defaultValue = "?"_s;
    def.text.x = 1, def.text.y = 0, def.text.height = 1;
    Entity de;
    core::setPayload(de, def);
    b.entities.push(de);
    d.blocks.push(b);
    Entity be = mleaderOf({}, "");
    auto& m = core::payloadMut<core::MLeaderData>(be);
    m.blockName = "Tag"_s, m.blockX = 5, m.blockY = 5, m.scale = 2;
    m.overrides.set("PART"_s, "A-1"_s);
    const rt::List<Entity> bg = annot::mleaderGeometry(d, be);
    ASSERT_EQ(bg.size(), 1);
    const core::InsertData ins = core::payloadOf<core::InsertData>(bg[0]);
    EXPECT_EQ(ins.scaleX, 2.0);
    ASSERT_EQ(ins.attributes.size(), 1);
    EXPECT_EQ(ins.attributes[0].text.contents, "A-1"_s);
    EXPECT_EQ(ins.attributes[0].text.x, 7.0);
    EXPECT_EQ(ins.attributes[0].text.height, 2.0);
}

} // namespace

namespace {

TEST(Tolerance, SymbolsInTheLoadedGdtFont) {
    core::Drawing d = core::newDrawing(true);
    d.shapeFonts.set("gdt"_s, core::ShapeFont{"gdt"_s});
    const annot::ToleranceStyle s = annot::toleranceStyle(d, ""_s, 0, 0, 0, 1, 2, "Standard"_s);
    rt::List<Entity> out;
    annot::gdtSymbolEntities(s, "j"_s, 3, 0, out);
    ASSERT_EQ(out.size(), 1);
    const core::MTextData m = core::payloadOf<core::MTextData>(out[0]);
    EXPECT_EQ(m.contents, "{\\Fgdt;j}"_s);
    EXPECT_EQ(m.attachment, 5);
    EXPECT_NEAR(m.x, 0, 1e-12); // three along the upright frame's direction
    EXPECT_NEAR(m.y, 3, 1e-12);
    EXPECT_NEAR(m.rotation, kPi / 2, 1e-12);
}

} // namespace
