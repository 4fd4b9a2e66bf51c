// Text boxes among the pieces: laid-out boxes of TEXT, ATTDEF and MTEXT, the estimates that stand
// in when there is no layout, and the plain text of MTEXT contents.
#include "annot/mtext7.hpp"
#include "annot/text.hpp"
#include "core/drawing.hpp"
#include "query/pieces.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace zed;
using namespace rt::literals;
using geom::Point2;

template <class T> core::Entity entityOf(T payload) {
    core::Entity e;
    core::setPayload(e, std::move(payload));
    return e;
}

TEST(PlainText, OfMtextContents) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"a\\Pb\\Xc\\Nd", "a\nb\nc\nd"},
        {"\\S1/2;", "1/2"},
        {"\\S1#2;", "1/2"},
        {"a^Ib", "a\tb"},
        {"{\\fArial|b1;\\H2x;\\C1;\\Lbold}", "bold"},
        {"a\\P\\Pb", "a\n\nb"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(query::textOfEntity(rt::Str(in)).view(), out) << in;
}

TEST(TextBoxes, EstimatesFromTheFields) {
    // "%%d" and one letter count 2; four percent signs count 2; "%%d" alone counts 1.
    auto width = [](const char* text) {
        rt::List<Point2> b = query::approxTextBox(0, 0, 1, 0, 1, 0, 0, {0, 0}, rt::Str(text));
        return b[1].x - b[0].x;
    };
    EXPECT_NEAR(width("%%dx"), 1.2, 1e-12);
    EXPECT_NEAR(width("%%%%"), 1.2, 1e-12);
    EXPECT_NEAR(width("%%d"), 0.6, 1e-12);
    EXPECT_NEAR(width(""), 0.6, 1e-12);
    rt::List<Point2> bottom = query::approxTextBox(0, 0, 2, 0, 1, 0, 1, {5, 5}, "ab"_s);
    EXPECT_NEAR(bottom[0].y, 5.4, 1e-12);
    rt::List<Point2> fit = query::approxTextBox(1, 1, 1, std::numbers::pi / 2, 1, 5, 0, {1, 1}, "abc"_s);
    EXPECT_NEAR(fit[1].y - fit[0].y, 1.8, 1e-12);
    core::MTextData m;
    m.contents = "a\\Pb\\Pc"_s;
    m.height = 2.5;
    rt::List<Point2> three = query::approxMtextBox(m);
    EXPECT_NEAR(three[3].y - three[0].y, 10.8335, 1e-9);
    for (int64_t a : {0, -3}) {
        m.attachment = a;
        EXPECT_NEAR(query::approxMtextBox(m)[3].y, 0, 1e-12); // top left
    }
    m.attachment = 12;
    EXPECT_NEAR(query::approxMtextBox(m)[0].y, 0, 1e-12); // bottom right
}

TEST(TextBoxes, LaidOutBoxesForEveryAlignment) {
    core::Drawing d = core::newDrawing(true);
    const double w = annot::measureTextWidth("Sample"_s, 2, annot::styleFontFace("arial.ttf"_s).family, false, false);
    ASSERT_GT(w, 0);
    struct Case {
        int32_t h, v;
        double rotation;
        double x0, y0; // lower-left corner, text from (1, 1) aligned to (10, 20)
    };
    const double r90 = std::numbers::pi / 2;
    const Case cases[] = {
        {0, 0, 0, 1, 1},           {1, 0, 0, 10 - w / 2, 20}, {2, 0, 0, 10 - w, 20},   {4, 0, 0, 10 - w / 2, 19},
        {0, 2, 0, 10, 19},         {0, 3, 0, 10, 18},         {0, 0, r90, 1, 1},       {2, 0, r90, 10, 20 - w},
    };
    for (const Case& c : cases) {
        core::TextData t;
        t.x = 1, t.y = 1, t.alignX = 10, t.alignY = 20;
        t.height = 2;
        t.rotation = c.rotation;
        t.contents = "Sample"_s;
        t.hAlign = c.h;
        t.vAlign = c.v;
        rt::List<Point2> b = query::textBox(d, entityOf(t));
        ASSERT_EQ(b.size(), 4);
        EXPECT_NEAR(b[0].x, c.x0, 1e-9) << c.h << "/" << c.v << "/" << c.rotation;
        EXPECT_NEAR(b[0].y, c.y0, 1e-9) << c.h << "/" << c.v << "/" << c.rotation;
        // Lower-left, lower-right, upper-right, upper-left along the text direction.
        EXPECT_NEAR(std::hypot(b[1].x - b[0].x, b[1].y - b[0].y), w, 1e-9);
        EXPECT_NEAR(std::hypot(b[3].x - b[0].x, b[3].y - b[0].y), 2, 1e-9);
        EXPECT_NEAR(b[1].x - b[0].x, w * std::cos(c.rotation), 1e-9);
    }
    // An attribute definition is boxed by its tag.
    core::AttDefData a;
    a.tag = "Sample"_s;
    a.text.height = 2;
    rt::List<Point2> ab = query::textBox(d, entityOf(a));
    EXPECT_NEAR(ab[1].x - ab[0].x, w, 1e-9);
    // Damaged fields fall back to the estimate, which stays finite where it can.
    core::TextData bad;
    bad.x = std::nan("");
    bad.contents = "x"_s;
    EXPECT_EQ(query::textBox(d, entityOf(bad)).size(), 4);
}

TEST(TextBoxes, MtextBoxIsTheLaidOutBlock) {
    core::Drawing d = core::newDrawing(true);
    core::MTextData m;
    m.contents = "one\\Ptwo"_s;
    m.height = 2;
    m.x = 5, m.y = 5;
    m.attachment = 5;
    core::Entity e = entityOf(m);
    rt::List<Point2> box = query::textBox(d, e);
    rt::List<Point2> corners = annot::mtextCorners(d, m);
    ASSERT_EQ(box.size(), 4);
    EXPECT_EQ(box[0], corners[3]);
    EXPECT_EQ(box[2], corners[1]);
    // Middle centre: the insertion point is the middle of the box.
    EXPECT_NEAR((box[0].x + box[2].x) / 2, 5, 1e-9);
    EXPECT_NEAR((box[0].y + box[2].y) / 2, 5, 1e-9);
    // The pieces carry the box as four non-geometry segments and one outline, and the insertion snap.
    query::BlockPiecesCache cache;
    query::EntityExtent x = query::entityPiecesFull(d, e, cache);
    EXPECT_EQ(x.outlines.size(), 1);
    EXPECT_EQ(x.pieces.size(), 4);
}

} // namespace
