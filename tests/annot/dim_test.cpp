#include "annot/annotation_geometry.hpp"
#include "annot/format.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace annot = zed::annot;
namespace core = zed::core;
using core::Entity;
using core::EntityKind;
using namespace rt::literals;

namespace {

constexpr double kPi = std::numbers::pi;

struct Seg {
    double x1, y1, x2, y2;
};

rt::List<Entity> ofKind(const rt::List<Entity>& es, EntityKind k) {
    rt::List<Entity> out;
    for (const Entity& e : es)
        if (e.kind() == k) out.push(e);
    return out;
}

Seg seg(const Entity& e) {
    const auto& l = core::payloadOf<core::LineData>(e);
    return {l.startX, l.startY, l.endX, l.endY};
}

void expectSeg(const Entity& e, Seg want, const char* what) {
    const Seg s = seg(e);
    EXPECT_NEAR(s.x1, want.x1, 1e-9) << what;
    EXPECT_NEAR(s.y1, want.y1, 1e-9) << what;
    EXPECT_NEAR(s.x2, want.x2, 1e-9) << what;
    EXPECT_NEAR(s.y2, want.y2, 1e-9) << what;
}

core::DimensionData linear(double x1, double y1, double x2, double y2, double dx, double dy, double angle) {
    core::DimensionData d;
    d.dimType = 0;
    d.p1X = x1, d.p1Y = y1, d.p2X = x2, d.p2Y = y2, d.defX = dx, d.defY = dy, d.angle = angle;
    return d;
}

TEST(DimContext, ResolvesScaledSizesArrowsAndProperties) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d = linear(0, 0, 10, 0, 0, 5, 0);
    d.overrides.set("DIMSCALE"_s, -3.0); // counts as 1
    d.overrides.set("DIMTXT"_s, -2.0);
    d.overrides.set("DIMGAP"_s, -0.5);
    d.overrides.set("DIMCLRD"_s, 300.0);
    d.overrides.set("DIMCLRE"_s, -1.0);
    annot::DimContext c = annot::dimContext(drawing, d);
    EXPECT_EQ(c.textHeight, 2.0);
    EXPECT_EQ(c.textGap, 0.5);
    EXPECT_TRUE(c.textFrame);
    EXPECT_EQ(c.dimLineProps.color, core::Color::index(255));
    EXPECT_EQ(c.ext1Props.color, core::Color::byLayer());
    EXPECT_EQ(c.textProps.color, core::Color::byBlock());
    EXPECT_EQ(c.dimLineProps.linetype, "ByBlock"_s);
    EXPECT_FALSE(c.ticks);

    // Ticks replace both arrowheads, whatever DIMSAH and DIMBLK1 ask for, and let DIMDLE act.
    d.overrides.set("DIMSCALE"_s, 2.0);
    d.overrides.set("DIMTSZ"_s, 0.5);
    d.overrides.set("DIMSAH"_s, 1.0);
    d.overrides.set("DIMDLE"_s, 1.5);
    d.textOverrides.set("DIMBLK1"_s, "dot"_s);
    c = annot::dimContext(drawing, d);
    EXPECT_EQ(c.arrow1, "_OBLIQUE"_s);
    EXPECT_EQ(c.arrowSize, 1.0);
    EXPECT_TRUE(c.ticks);
    EXPECT_EQ(c.dimLineExt, 3.0);

    // Arch tick first, closed filled second: the line runs on, but ticks need room.
    d.overrides.set("DIMTSZ"_s, 0.0);
    d.textOverrides.set("DIMBLK1"_s, "ArchTick"_s);
    c = annot::dimContext(drawing, d);
    EXPECT_EQ(c.arrow1, "_ARCHTICK"_s);
    EXPECT_EQ(c.arrow2, ""_s);
    EXPECT_FALSE(c.ticks);
    EXPECT_EQ(c.dimLineExt, 3.0);

    // No text: no width and no box.
    d.textOverride = " "_s;
    c = annot::dimContext(drawing, d);
    EXPECT_EQ(c.textWidth, 0.0);
    EXPECT_EQ(c.textHeightBox, 0.0);
}

TEST(DimHelpers, AnglesArcsAndFit) {
    EXPECT_NEAR(annot::normalizeAngle(-kPi / 2), 1.5 * kPi, 1e-12);
    EXPECT_NEAR(annot::readableAngle(kPi / 2), kPi / 2, 1e-12);
    EXPECT_NEAR(annot::readableAngle(-kPi / 2), kPi / 2, 1e-12);
    EXPECT_NEAR(annot::readableAngle(0.75 * kPi), -0.25 * kPi, 1e-12);

    core::DimensionData three;
    three.dimType = 3;
    three.p1X = 1, three.p2Y = 1;     // vertex at the origin, arms along x and y
    three.defX = -1, three.defY = -1; // on the reflex side
    annot::AngularArc a = annot::angularDimArc(three);
    ASSERT_TRUE(a.present);
    EXPECT_NEAR(a.start, kPi / 2, 1e-12);
    EXPECT_NEAR(a.sweep, 1.5 * kPi, 1e-12);
    three.p2X = 2, three.p2Y = 0; // both arms on one ray: a full turn
    three.defX = three.defY = 0;
    EXPECT_NEAR(annot::angularDimArc(three).sweep, 2 * kPi, 1e-12);

    core::DimensionData two;
    two.dimType = 2;
    two.p1X = -5, two.p2X = 5;  // along x
    two.p3Y = -5, two.defY = 5; // along y
    two.p4X = -1, two.p4Y = 1;  // the quarter up and to the left
    a = annot::angularDimArc(two);
    ASSERT_TRUE(a.present);
    EXPECT_NEAR(a.start, kPi / 2, 1e-12);
    EXPECT_NEAR(a.sweep, kPi / 2, 1e-12);
    two.p3X = 1, two.defX = 1, two.p3Y = 0, two.defY = 0; // parallel lines
    EXPECT_FALSE(annot::angularDimArc(two).present);

    core::Drawing drawing = core::newDrawing(true);
    annot::DimContext c = annot::dimContext(drawing, linear(0, 0, 10, 0, 0, 5, 0));
    c.arrowSize = 2.5, c.textGap = 0.5, c.DIMATFIT = 3, c.DIMTIX = false, c.ticks = false;
    c.text = "x"_s;
    const annot::DimFitResult fit = annot::dimFit(c, 6, 4, true); // room for the text (5), not arrows too
    EXPECT_TRUE(fit.textInside);
    EXPECT_FALSE(fit.arrowsInside);
    c.text = rt::Str();
    EXPECT_TRUE(annot::dimFit(c, 5, 100, true).arrowsInside); // empty text needs no room

    const rt::List<annot::Interval> cut = annot::cutIntervals({{0, 10}, {12, 20}, {30, 25}}, 5, 15);
    ASSERT_EQ(cut.size(), 3);
    EXPECT_EQ(cut[0], (annot::Interval{0, 5}));
    EXPECT_EQ(cut[1], (annot::Interval{15, 20}));
    EXPECT_EQ(cut[2], (annot::Interval{30, 25})); // untouched, copied as given
}

TEST(LinearDimension, HorizontalWithTextAbove) {
    const core::Drawing drawing = core::newDrawing(true);
    const core::DimensionData d = linear(0, 0, 100, 0, 50, 20, 0);
    const annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    const rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 3);
    expectSeg(lines[0], {2.5, 20, 97.5, 20}, "dimension line, trimmed by the arrowheads");
    expectSeg(lines[1], {0, 0.625, 0, 21.25}, "first extension line");
    expectSeg(lines[2], {100, 0.625, 100, 21.25}, "second extension line");
    const rt::List<Entity> solids = ofKind(g.entities, EntityKind::SOLID);
    ASSERT_EQ(solids.size(), 2);
    const auto& tip = core::payloadOf<core::SolidData>(solids[0]).corners;
    EXPECT_NEAR(tip[0].x, 0, 1e-12);
    EXPECT_NEAR(tip[1].x, 2.5, 1e-12); // the body lies inside, the tip on the extension line
    EXPECT_NEAR(tip[1].y, 20 + 2.5 / 6, 1e-12);
    const rt::List<Entity> texts = ofKind(g.entities, EntityKind::MTEXT);
    ASSERT_EQ(texts.size(), 1);
    const auto& m = core::payloadOf<core::MTextData>(texts[0]);
    EXPECT_EQ(m.contents, "100"_s); // metric: trailing zeros left out
    const annot::DimContext c = annot::dimContext(drawing, d);
    EXPECT_NEAR(m.x, 50, 1e-9);
    EXPECT_NEAR(m.y, 20 + c.textHeightBox / 2 + 0.625, 1e-9); // above the line by half its box and a gap
    EXPECT_EQ(m.rotation, 0.0);
    EXPECT_EQ(m.attachment, 5);
    const rt::List<Entity> points = ofKind(g.entities, EntityKind::POINT);
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].layer, "Defpoints"_s);
    EXPECT_NEAR(g.textX, 50, 1e-9);
}

TEST(LinearDimension, TextAnglesStayReadable) {
    const core::Drawing drawing = core::newDrawing(true);
    struct Case {
        double x2, y2, rotation;
    };
    // Aligned at 135 degrees reads at -45; vertical lines drawn up or down both read at +90.
    const Case cases[] = {{-10, 10, -0.25 * kPi}, {0, 10, 0.5 * kPi}, {0, -10, 0.5 * kPi}};
    for (const Case& k : cases) {
        core::DimensionData d = linear(0, 0, k.x2, k.y2, 5, 5, 0);
        d.dimType = 1;
        const rt::List<Entity> texts =
            ofKind(annot::dimensionGeometry(drawing, d, false, 0).entities, EntityKind::MTEXT);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_NEAR(core::payloadOf<core::MTextData>(texts[0]).rotation, k.rotation, 1e-12)
            << k.x2 << "," << k.y2;
    }
}

TEST(LinearDimension, CentredTextCutsTheLineAndSuppressionsHold) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d = linear(0, 0, 100, 0, 50, 20, 0);
    d.overrides.set("DIMTAD"_s, 0.0);
    const annot::DimContext c = annot::dimContext(drawing, d);
    annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 4);
    expectSeg(lines[0], {2.5, 20, 50 - c.textWidth / 2 - c.textGap, 20}, "left of the text");
    expectSeg(lines[1], {50 + c.textWidth / 2 + c.textGap, 20, 97.5, 20}, "right of the text");

    d.overrides.set("DIMSD1"_s, 1.0);
    d.overrides.set("DIMSD2"_s, 1.0);
    d.overrides.set("DIMSE1"_s, 1.0);
    g = annot::dimensionGeometry(drawing, d, false, 0);
    lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 1); // only the second extension line
    expectSeg(lines[0], {100, 0.625, 100, 21.25}, "second extension line");
    EXPECT_TRUE(ofKind(g.entities, EntityKind::SOLID).empty());
    EXPECT_EQ(ofKind(g.entities, EntityKind::POINT).size(), 3);
}

TEST(LinearDimension, ShortDimensionPutsArrowsAndTextOutside) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d = linear(0, 0, 3, 0, 0, 10, 0);
    d.overrides.set("DIMATFIT"_s, 0.0);
    d.overrides.set("DIMTOFL"_s, 0.0);
    const annot::DimContext c = annot::dimContext(drawing, d);
    annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    // Stubs of two arrow sizes behind the outside arrowheads, then the line on to the text.
    ASSERT_GE(lines.size(), 3);
    expectSeg(lines[0], {-5, 10, -2.5, 10}, "first stub, up to the arrowhead's body");
    expectSeg(lines[1], {5.5, 10, 8, 10}, "second stub");
    const double E = c.textWidth;
    expectSeg(lines[2], {3, 10, 3 + E + 5 + c.textGap, 10}, "line under the outside text");
    const rt::List<Entity> solids = ofKind(g.entities, EntityKind::SOLID);
    ASSERT_EQ(solids.size(), 2);
    EXPECT_NEAR(core::payloadOf<core::SolidData>(solids[0]).corners[1].x, -2.5, 1e-12); // pointing in
    EXPECT_NEAR(g.textX, 3 + E / 2 + 5 + c.textGap, 1e-9);

    d.overrides.set("DIMSOXD"_s, 1.0);
    g = annot::dimensionGeometry(drawing, d, false, 0);
    EXPECT_TRUE(ofKind(g.entities, EntityKind::SOLID).empty());
}

TEST(RadialDimension, RadiusAndDiameterWithDefaultText) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData r;
    r.dimType = 5;
    r.defX = 5, r.defY = 5, r.p3X = 15, r.p3Y = 5; // centre (5, 5), radius 10, text point (0, 0): worked out
    r.overrides.set("DIMTAD"_s, 0.0);
    r.overrides.set("DIMTOFL"_s, 0.0);
    r.overrides.set("DIMCEN"_s, -2.5);
    const annot::DimContext c = annot::dimContext(drawing, r);
    EXPECT_EQ(annot::measurementText(drawing, r), "R10"_s);
    const annot::DimGeometry g = annot::dimensionGeometry(drawing, r, false, 0);
    const double W = c.textWidth, gap = 0.625;
    EXPECT_NEAR(g.textX, 5 + 10 + 5 + gap + W / 2, 1e-9);
    EXPECT_NEAR(g.textY, 5, 1e-9);
    const rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    // Outer line from behind the arrowhead to a gap before the text, then the centre mark with
    // centre lines (2 x 2.5 < 10).
    ASSERT_EQ(lines.size(), 7);
    expectSeg(lines[0], {17.5, 5, g.textX - W / 2 - gap, 5}, "outer line");
    expectSeg(lines[1], {2.5, 5, 7.5, 5}, "centre mark along x");
    expectSeg(lines[2], {10, 5, 17.5, 5}, "centre line right");
    expectSeg(lines[3], {0, 5, -7.5, 5}, "centre line left");
    const rt::List<Entity> solids = ofKind(g.entities, EntityKind::SOLID);
    ASSERT_EQ(solids.size(), 1);
    EXPECT_NEAR(core::payloadOf<core::SolidData>(solids[0]).corners[1].x, 17.5,
                1e-12); // points to the centre

    core::DimensionData dd;
    dd.dimType = 4;
    dd.defX = -10, dd.p3X = 10;  // diameter 20 about the origin
    dd.textX = -3, dd.textY = 0; // inside, on the defPoint side
    dd.textUserPosition = true;
    dd.overrides.set("DIMTAD"_s, 0.0);
    const annot::DimGeometry dg = annot::dimensionGeometry(drawing, dd, false, 0);
    EXPECT_EQ(annot::measurementText(drawing, dd), "Ø20"_s);
    const rt::List<Entity> ds = ofKind(dg.entities, EntityKind::SOLID);
    ASSERT_EQ(ds.size(), 2);
    EXPECT_NEAR(core::payloadOf<core::SolidData>(ds[0]).corners[0].x, -10, 1e-12); // arrow2 goes to defPoint
    const rt::List<Entity> dl = ofKind(dg.entities, EntityKind::LINE);
    ASSERT_EQ(dl.size(), 2); // the line is cut around the text
    const annot::DimContext dc = annot::dimContext(drawing, dd);
    expectSeg(dl[0], {7.5, 0, -3 + dc.textWidth / 2 + 0.625, 0}, "from the far arrow to the text");
}

TEST(AngularDimension, RightAngleBetweenTwoLines) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d;
    d.dimType = 2;
    d.p1X = 20, d.p2X = 30;                                 // first line on the x axis, beyond the arc
    d.p3Y = 2, d.defY = 5;                                  // second line on the y axis, short of the arc
    d.p4X = 10 * std::cos(0.7), d.p4Y = 10 * std::sin(0.7); // arc radius 10
    d.textOverride = " "_s;
    const annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    const rt::List<Entity> arcs = ofKind(g.entities, EntityKind::ARC);
    ASSERT_EQ(arcs.size(), 1);
    const auto& a = core::payloadOf<core::ArcData>(arcs[0]);
    EXPECT_NEAR(a.radius, 10, 1e-12);
    EXPECT_NEAR(a.startAngle, 0.25, 1e-12); // trimmed by one arrow size (2.5 / 10)
    EXPECT_NEAR(a.endAngle, kPi / 2 - 0.25, 1e-12);
    const rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 2);
    // Along x the line lies beyond the arc: from 20 - 0.625 back to 10 - 1.25.
    expectSeg(lines[0], {19.375, 0, 8.75, 0}, "extension line along x");
    // Along y the line ends short of the arc: from 5 + 0.625 to 10 + 1.25.
    expectSeg(lines[1], {0, 5.625, 0, 11.25}, "extension line along y");
    EXPECT_EQ(ofKind(g.entities, EntityKind::POINT).size(), 5);
    EXPECT_EQ(annot::measurementText(drawing, d), "90°"_s); // metric DIMADEC 0
}

TEST(OrdinateDimension, LeaderWithDoglegAndTextBeyond) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d;
    d.dimType = 6;
    d.p1X = 10, d.p1Y = 10; // feature
    d.p2X = 40, d.p2Y = 16; // leader end, offset sideways: a dog-leg
    d.overrides.set("DIMTAD"_s, 0.0);
    const annot::DimContext c = annot::dimContext(drawing, d);
    const annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    const rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 3);
    expectSeg(lines[0], {10.625, 10, 20, 10}, "start");
    expectSeg(lines[1], {20, 10, 30, 16}, "dog-leg");
    expectSeg(lines[2], {30, 16, 40, 16}, "end");
    EXPECT_NEAR(g.textX, 40 + 0.625 + c.textWidth / 2, 1e-9);
    EXPECT_NEAR(g.textY, 16, 1e-9);
    EXPECT_EQ(annot::measurementText(drawing, d), "10"_s);
}

TEST(JoggedRadius, JogAngleIsClamped) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d;
    d.dimType = 8;
    d.defX = 0, d.defY = 0;  // true centre
    d.p3X = 100, d.p3Y = 0;  // chord point
    d.p1X = 60, d.p1Y = -10; // override centre, 10 below the radial line
    d.p2X = 80, d.p2Y = -5;  // jog
    d.textOverride = " "_s;
    for (auto [jog, expectAngle] :
         {std::pair{0.0, kPi / 4}, {2 * kPi / 180, 5 * kPi / 180}, {2.0, kPi / 2}}) {
        d.overrides.set("DIMJOGANG"_s, jog);
        const annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
        const rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
        ASSERT_GE(lines.size(), 2);
        const Seg jogSeg = seg(lines[lines.size() - 1]);
        EXPECT_NEAR(std::atan2(jogSeg.y2 - jogSeg.y1, jogSeg.x2 - jogSeg.x1), expectAngle, 1e-9) << jog;
        EXPECT_NEAR(jogSeg.y2, 0, 1e-9); // the jog ends on the radial line
    }
}

TEST(DimensionFinishing, JogInspectionFrameAndBreaks) {
    core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d = linear(0, 0, 100, 0, 50, 20, 0);
    d.hasJog = true;
    d.jogX = 30, d.jogY = 0; // projected onto the line
    const annot::DimContext c = annot::dimContext(drawing, d);
    annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    const double h = c.textHeight * 1.5;
    expectSeg(lines[0], {2.5, 20, 30 - h / 2, 20}, "line before the jog");
    expectSeg(lines[1], {30 + h / 2, 20, 97.5, 20}, "line after the jog");
    expectSeg(lines[lines.size() - 2], {30 - h / 2, 20 + h / 2, 30 + h / 2, 20 - h / 2}, "jog diagonal");
    // In geometry-only mode no finishing stage runs.
    EXPECT_EQ(ofKind(annot::dimensionGeometry(drawing, d, true, 0).entities, EntityKind::LINE).size(), 3);

    d.hasJog = false;
    d.inspect = 2;
    d.inspectLabel = "A"_s;
    g = annot::dimensionGeometry(drawing, d, false, 0);
    const rt::List<Entity> texts = ofKind(g.entities, EntityKind::MTEXT);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(core::payloadOf<core::MTextData>(texts[1]).contents, "A"_s);
    // 2 frame sides, a separator and four pointed-end lines besides the dimension's own three.
    EXPECT_EQ(ofKind(g.entities, EntityKind::LINE).size(), 3 + 1 + 2 + 4);

    // A vertical line through x = 40 breaks the dimension line with a gap of 3.75.
    d.inspect = 0;
    core::Entity cutter;
    cutter.handle = 77;
    core::setPayload(cutter, core::LineData{40, -100, 40, 100});
    drawing.entities.push(cutter);
    d.breakObjects = {77};
    g = annot::dimensionGeometry(drawing, d, false, 12);
    lines = ofKind(g.entities, EntityKind::LINE);
    expectSeg(lines[0], {2.5, 20, 40 - 1.875, 20}, "before the break");
    expectSeg(lines[1], {40 + 1.875, 20, 97.5, 20}, "after the break");
}

TEST(DimensionDegenerate, NeverCrashesAndStaysBounded) {
    core::Drawing drawing = core::newDrawing(true);
    const double nan = std::nan("");
    std::vector<core::DimensionData> cases;
    for (int32_t t = 0; t <= 9; ++t) {
        core::DimensionData d; // every point at the origin
        d.dimType = t;
        cases.push_back(d);
        d.p1X = nan, d.defY = nan, d.p3X = nan, d.textX = nan;
        cases.push_back(d);
        core::DimensionData huge;
        huge.dimType = t;
        huge.p1X = 1e300, huge.p2X = -1e300, huge.p3X = 1e300, huge.defY = 1;
        huge.overrides.set("DIMTXT"_s, 1e200);
        huge.overrides.set("DIMASZ"_s, 1e250);
        cases.push_back(huge);
        core::DimensionData tiny; // arrows far larger than the dimension
        tiny.dimType = t;
        tiny.p1X = 0, tiny.p2X = 1e-6, tiny.p3X = 1e-6, tiny.defY = 1e-6, tiny.p4X = 1e-6, tiny.p4Y = 1e-6;
        tiny.overrides.set("DIMASZ"_s, 1000.0);
        tiny.hasJog = true;
        tiny.inspect = 1;
        tiny.manualBreaks = {{0, 0}, {1, 1}};
        cases.push_back(tiny);
    }
    for (const core::DimensionData& d : cases) {
        const annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
        EXPECT_LT(g.entities.size(), 64) << d.dimType;
    }
}

TEST(Arrowheads, ShapesNamesAndTrims) {
    const core::Drawing drawing = core::newDrawing(true);
    annot::CurrentProperties p;
    rt::List<Entity> a = annot::arrowheadEntities(drawing, ""_s, 10, 5, -3, 0, 2.5, p);
    ASSERT_EQ(a.size(), 1);
    const auto& s = core::payloadOf<core::SolidData>(a[0]).corners;
    EXPECT_NEAR(s[1].x, 12.5, 1e-12);
    EXPECT_NEAR(s[1].y, 5 + 2.5 / 6, 1e-12);
    EXPECT_NEAR(s[2].y, 5 - 2.5 / 6, 1e-12);
    EXPECT_EQ(annot::normalizeArrowName("  closedfilled "_s), ""_s);
    EXPECT_EQ(annot::normalizeArrowName("."_s), ""_s);
    EXPECT_EQ(annot::normalizeArrowName(" open30"_s), "_OPEN30"_s);
    EXPECT_EQ(annot::normalizeArrowName("MyArrow "_s), "MyArrow"_s);
    EXPECT_EQ(annot::arrowheadEntities(drawing, "closed"_s, 0, 0, 1, 0, 1, p).size(), 4);
    EXPECT_TRUE(annot::arrowheadEntities(drawing, "none"_s, 0, 0, 1, 0, 1, p).empty());
    EXPECT_TRUE(annot::arrowheadEntities(drawing, ""_s, 0, 0, 1, 0, 0, p).empty());
    EXPECT_EQ(annot::arrowheadEntities(drawing, "nosuchblock"_s, 0, 0, 0, 0, 1, p)[0].kind(),
              EntityKind::SOLID);
    const rt::List<Entity> open90 = annot::arrowheadEntities(drawing, "_OPEN90"_s, 0, 0, 1, 0, 1, p);
    ASSERT_EQ(open90.size(), 2);
    const Seg leg = seg(open90[0]);
    EXPECT_NEAR(std::hypot(leg.x2 - leg.x1, leg.y2 - leg.y1), std::sqrt(0.5), 1e-12);
    EXPECT_EQ(annot::arrowLineTrim("_SMALL"_s, 4), 1.0);
    EXPECT_EQ(annot::arrowLineTrim("_DOT"_s, 4), 0.0);
    EXPECT_EQ(annot::arrowLineTrim(""_s, 4), 4.0);
    EXPECT_FALSE(annot::isTickArrow("_OBLIQUE "_s));
    EXPECT_TRUE(annot::isTickArrow("_ARCHTICK"_s));
}

} // namespace

namespace {

TEST(ArcLengthDimension, ExtensionLinesBySweep) {
    const core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d;
    d.dimType = 7;
    d.p3X = 0, d.p3Y = 0; // centre
    d.p1X = 10, d.p1Y = 0;
    d.p2X = 10 * std::cos(kPi / 3), d.p2Y = 10 * std::sin(kPi / 3);
    d.defX = 10 * std::cos(kPi / 6), d.defY = 10 * std::sin(kPi / 6); // on the measured arc itself
    annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 2); // one zero-length line at each end
    expectSeg(lines[0], {10, 0, 10, 0}, "start");
    expectSeg(lines[1], {d.p2X, d.p2Y, d.p2X, d.p2Y}, "end");

    // A half circle has radial extension lines, out to a dimension arc of radius 15.
    d.p2X = -10, d.p2Y = 0;
    d.defX = 0, d.defY = 15;
    g = annot::dimensionGeometry(drawing, d, false, 0);
    lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 2);
    expectSeg(lines[0], {10.625, 0, 16.25, 0}, "start");
    expectSeg(lines[1], {-10.625, 0, -16.25, 0}, "end");
    EXPECT_EQ(annot::measurementText(drawing, d), "31,42"_s); // metric: a decimal comma
    // The arc symbol goes before the text (DIMARCSYM 0): an arc of 0.45 text heights.
    bool symbol = false;
    for (const Entity& e : ofKind(g.entities, EntityKind::ARC))
        symbol = symbol || std::fabs(core::payloadOf<core::ArcData>(e).radius - 0.45 * 2.5) < 1e-12;
    EXPECT_TRUE(symbol);
}

TEST(OrdinateDimension, XOrdinateReadsAlongItsLeaderWithALanding) {
    const core::Drawing drawing = core::newDrawing(true);
    core::DimensionData d;
    d.dimType = 6;
    d.ordinateX = true;
    d.p1X = 10, d.p1Y = 10, d.p2X = 10, d.p2Y = 40; // straight up: no dog-leg
    const annot::DimContext c = annot::dimContext(drawing, d);
    const annot::DimGeometry g = annot::dimensionGeometry(drawing, d, false, 0);
    const rt::List<Entity> lines = ofKind(g.entities, EntityKind::LINE);
    ASSERT_EQ(lines.size(), 2);
    expectSeg(lines[0], {10, 10.625, 10, 40}, "leader");
    expectSeg(lines[1], {10, 40, 10, 40 + c.textWidth + 1.25}, "landing under the text");
    EXPECT_NEAR(g.textX, 10 - 0.625 - c.textHeightBox / 2, 1e-9); // above the leader as read: to its left
    EXPECT_NEAR(g.textY, 40 + 0.625 + c.textWidth / 2, 1e-9);
    const rt::List<Entity> texts = ofKind(g.entities, EntityKind::MTEXT);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_NEAR(core::payloadOf<core::MTextData>(texts[0]).rotation, kPi / 2, 1e-12);
}

TEST(RadialDimension, CentreMarkSizes) {
    core::Drawing drawing = core::newDrawing(true);
    struct Case {
        double cen, scale, radius;
        size_t lines;
        double half;
    };
    const Case cases[] = {{0, 1, 8, 0, 0}, {2.5, 2, 8, 2, 5}, {-2.5, 1, 8, 6, 2.5}, {-2.5, 1, 4, 2, 2.5}};
    for (const Case& k : cases) {
        core::DimensionData r;
        r.dimType = 5;
        r.defX = 100, r.defY = 100, r.p3X = 100 + k.radius, r.p3Y = 100;
        r.textOverride = " "_s;
        r.textX = 100 + k.radius + 20, r.textY = 100;
        r.textUserPosition = true;
        r.overrides.set("DIMTOFL"_s, 0.0);
        r.overrides.set("DIMCEN"_s, k.cen);
        r.overrides.set("DIMSCALE"_s, k.scale);
        // The outer line toward the text comes first; the centre mark follows.
        const rt::List<Entity> lines =
            ofKind(annot::dimensionGeometry(drawing, r, false, 0).entities, EntityKind::LINE);
        rt::List<Entity> marks;
        for (int64_t i = 1; i < lines.size(); ++i)
            marks.push(lines[i]);
        ASSERT_EQ(static_cast<size_t>(marks.size()), k.lines) << k.cen << " " << k.radius;
        if (k.lines > 0) expectSeg(marks[0], {100 - k.half, 100, 100 + k.half, 100}, "cross along x");
        if (k.lines == 6) expectSeg(marks[1], {105, 100, 100 + k.radius + 2.5, 100}, "centre line");
    }
}

} // namespace
