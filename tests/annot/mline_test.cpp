#include "annot/mline.hpp"
#include "core/drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zed;
using namespace rt::literals;
using geom::Point2;

namespace {

core::LineData lineOf(const core::Entity& e) { return core::payloadOf<core::LineData>(e); }

core::MLineStyle fourElements() {
    core::MLineStyle s;
    s.name = "Four"_s;
    s.elements = {core::MLineElement{1.5, core::Color::byLayer(), "BYLAYER"_s},
                  core::MLineElement{0.5, core::Color::index(1), "DASHED"_s},
                  core::MLineElement{-0.5, core::Color::byLayer(), "ByBlock"_s},
                  core::MLineElement{-1.5, core::Color::byLayer(), ""_s}};
    s.startAngle = s.endAngle = std::numbers::pi / 2;
    return s;
}

} // namespace

TEST(Mline, JustificationOffsets) {
    core::Drawing d; // no styles: the built-in one
    struct Case {
        int64_t justification;
        double scale, first, second;
    } cases[] = {{1, 1, 0.5, -0.5}, {0, 1, 0, -1}, {2, 1, 1, 0}, {1, 2, 1, -1}, {1, -1, -0.5, 0.5}};
    for (const Case& c : cases) {
        rt::List<double> o = annot::mlineOffsets(d, "anything"_s, c.justification, c.scale);
        ASSERT_EQ(o.size(), 2);
        EXPECT_DOUBLE_EQ(o[0], c.first);
        EXPECT_DOUBLE_EQ(o[1], c.second);
    }
}

TEST(Mline, TwoVerticesGiveTwoLines) {
    core::Drawing d = core::newDrawing(true);
    annot::MlineArgs a;
    a.vertices = {Point2{0, 0}, Point2{10, 0}};
    a.styleName = "standard"_s;
    a.justification = 1;
    a.closed = true; // ignored with two vertices
    rt::List<core::Entity> es = annot::mlineGeometry(d, a);
    ASSERT_EQ(es.size(), 2);
    EXPECT_EQ(lineOf(es[0]), (core::LineData{0, 0.5, 10, 0.5}));
    EXPECT_EQ(lineOf(es[1]), (core::LineData{0, -0.5, 10, -0.5}));
    EXPECT_EQ(es[0].color, core::Color::byBlock());
    EXPECT_EQ(es[0].linetype, "ByBlock"_s);
    EXPECT_EQ(es[0].lineweight, -2);
    EXPECT_EQ(es[0].layer, "0"_s);
}

TEST(Mline, MitresAndTurnBacks) {
    core::Drawing d;
    // A right-angle corner: the element point lies 0.5 * sqrt 2 from the vertex.
    auto paths = annot::mlineElementPaths(d, {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}}, ""_s, 1, 1, false);
    Point2 p = paths[0][1];
    EXPECT_NEAR(std::hypot(p.x - 10, p.y), 0.5 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(p.x, 9.5, 1e-12);
    EXPECT_NEAR(p.y, 0.5, 1e-12);
    // A full turn back uses the incoming normal.
    paths = annot::mlineElementPaths(d, {Point2{0, 0}, Point2{10, 0}, Point2{0, 0}}, ""_s, 1, 1, false);
    EXPECT_NEAR(paths[0][1].x, 10, 1e-12);
    EXPECT_NEAR(paths[0][1].y, 0.5, 1e-12);
    // An almost complete turn back stays within 20 times the offset.
    paths = annot::mlineElementPaths(d, {Point2{0, 0}, Point2{10, 0}, Point2{0, 1e-4}}, ""_s, 1, 1, false);
    EXPECT_LE(std::hypot(paths[0][1].x - 10, paths[0][1].y), 20 * 0.5 + 1e-9);
    // A start angle of pi/4 moves the first point by the offset along the first segment.
    core::MLineStyle s = fourElements();
    s.startAngle = std::numbers::pi / 4;
    d.mlineStyles.push(s);
    paths = annot::mlineElementPaths(d, {Point2{0, 0}, Point2{10, 0}}, "four"_s, 1, 1, false);
    EXPECT_NEAR(paths[0][0].x, 1.5, 1e-12);
    EXPECT_NEAR(paths[3][0].x, -1.5, 1e-12);
}

TEST(Mline, GapsCutPieces) {
    core::Drawing d;
    annot::MlineArgs a;
    a.vertices = {Point2{0, 0}, Point2{5, 0}};
    a.justification = 1;
    a.gaps = {{{2.0, 1.0}, {-3.0, 10.0}}};
    rt::List<core::Entity> es = annot::mlineGeometry(d, a);
    ASSERT_EQ(es.size(), 2); // element 0 in two pieces, element 1 removed
    EXPECT_EQ(lineOf(es[0]), (core::LineData{0, 0.5, 1, 0.5}));
    EXPECT_EQ(lineOf(es[1]), (core::LineData{2, 0.5, 5, 0.5}));
    // The payload's flat gap list reads per vertex and element.
    core::MLineData m;
    m.vertices = a.vertices;
    m.justification = 1;
    m.elementParams = {{2.0, 1.0}, {-3.0, 10.0}};
    EXPECT_EQ(annot::mlineGeometry(d, annot::mlineArgsOf(d, m, false)).size(), 2);
}

TEST(Mline, CapsJointsAndElementLooks) {
    core::Drawing d;
    core::MLineStyle s = fourElements();
    s.startOuterArc = s.startInnerArcs = true;
    s.endLine = true;
    s.showJoints = true;
    d.mlineStyles.push(s);
    annot::MlineArgs a;
    a.vertices = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}};
    a.styleName = "Four"_s;
    a.justification = 1;
    rt::List<core::Entity> es = annot::mlineGeometry(d, a);
    int64_t lines = 0, arcs = 0;
    for (const core::Entity& e : es) lines += e.kind() == core::EntityKind::LINE, arcs += e.kind() == core::EntityKind::ARC;
    EXPECT_EQ(lines, 8 + 1 + 1); // 4 elements x 2 segments, one joint, one end line
    EXPECT_EQ(arcs, 2);          // outer and one inner arc at the start
    // Element looks: ByLayer becomes ByBlock, named linetypes stay.
    EXPECT_EQ(es[2].color, core::Color::index(1));
    EXPECT_EQ(es[2].linetype, "DASHED"_s);
    EXPECT_EQ(es[0].linetype, "ByBlock"_s);
    EXPECT_EQ(es[6].linetype, "ByBlock"_s);
    // The start arcs bulge backwards (away from the first segment); the end line comes last.
    EXPECT_EQ(es[es.size() - 1].kind(), core::EntityKind::LINE);
    const core::ArcData& outer = core::payloadOf<core::ArcData>(es[es.size() - 3]);
    EXPECT_NEAR(outer.radius, 1.5, 1e-12);
    EXPECT_NEAR(outer.startAngle, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(outer.endAngle, 3 * std::numbers::pi / 2, 1e-12);
    const core::ArcData& inner = core::payloadOf<core::ArcData>(es[es.size() - 2]);
    EXPECT_NEAR(inner.radius, 0.5, 1e-12);
    // Six elements: two inner arcs; five: still one.
    for (auto [count, expected] : {std::pair<int, int>{6, 2}, std::pair<int, int>{5, 1}}) {
        core::MLineStyle m = s;
        m.name = "N"_s;
        m.elements = {};
        for (int i = 0; i < count; ++i) m.elements.push(core::MLineElement{double(i), core::Color::byLayer(), "BYLAYER"_s});
        m.startOuterArc = false, m.endLine = false, m.showJoints = false;
        core::Drawing dn;
        dn.mlineStyles.push(m);
        annot::MlineArgs b = a;
        b.styleName = "N"_s;
        int64_t n = 0;
        for (const core::Entity& e : annot::mlineGeometry(dn, b)) n += e.kind() == core::EntityKind::ARC;
        EXPECT_EQ(n, expected) << count;
    }
}

TEST(Mline, FillClosedAndOpen) {
    core::Drawing d;
    core::MLineStyle s;
    s.name = "One"_s;
    s.elements = {core::MLineElement{0.0, core::Color::byLayer(), "BYLAYER"_s}};
    s.fillColor = core::Color::index(5);
    d.mlineStyles.push(s);
    annot::MlineArgs a;
    a.vertices = {Point2{0, 0}, Point2{10, 0}, Point2{10, 10}};
    a.styleName = "One"_s;
    a.fill = true;
    a.closed = true;
    rt::List<core::Entity> es = annot::mlineGeometry(d, a);
    ASSERT_EQ(es[0].kind(), core::EntityKind::HATCH);
    EXPECT_EQ(core::payloadOf<core::HatchData>(es[0]).loops.size(), 1);
    EXPECT_EQ(es[0].color, core::Color::index(5));
    a.closed = false;
    EXPECT_NE(annot::mlineGeometry(d, a)[0].kind(), core::EntityKind::HATCH);
    // Fill off, a style without elements and one vertex give no fill and nothing respectively.
    a.fill = false;
    EXPECT_NE(annot::mlineGeometry(d, a)[0].kind(), core::EntityKind::HATCH);
    a.vertices = {Point2{0, 0}};
    EXPECT_TRUE(annot::mlineGeometry(d, a).empty());
}

TEST(Mline, DamagedInputDrawsBoundedOrNothing) {
    core::Drawing d;
    annot::MlineArgs a;
    double nan = std::nan("");
    a.vertices = {Point2{0, 0}, Point2{nan, 1}, Point2{5, 5}, Point2{5, 5}};
    a.scale = 0;
    EXPECT_NO_FATAL_FAILURE(annot::mlineGeometry(d, a));
    a.vertices = {Point2{1, 1}, Point2{1, 1}};
    a.scale = 1;
    EXPECT_TRUE(annot::mlineGeometry(d, a).empty()); // zero-length segments are skipped
    EXPECT_EQ(annot::mlineSegmentDir(a.vertices, false, 0), (Point2{1, 0}));
}
