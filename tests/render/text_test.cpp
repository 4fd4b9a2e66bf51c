// Text display: plain runs and their alignment, the item a layout becomes (strokes in a stroke
// font, a Text item otherwise), quick text, decorations, MTEXT masks and frames, attributes.
#include "fixture.hpp"
#include "annot/mtext7.hpp"
#include "render/text.hpp"
#include "shx/shx_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace zed;
using namespace rtest;
using render::DisplayItem;
using render::TextLayout;

render::RenderContext contextOf(const core::Drawing& d, bool withFonts = false) {
    render::DisplayOptions o;
    if (withFonts) o.shxFonts.set("mono"_s, shxtest::monoFont());
    return render::buildRenderContext(d, o);
}

TEST(TextRun, SpecialCodesAndAlignment) {
    core::Drawing d = fixtureDrawing();
    render::RenderContext ctx = contextOf(d);
    const std::pair<const char*, const char*> codes[] = {
        {"45%%d", "45\u00B0"}, {"100%%%", "100%"}, {"%%%%c", "%%\u2300"}, {"%%uabc%%u", "abc"}, {"plain", "plain"}};
    for (auto [in, out] : codes)
        EXPECT_EQ(render::textRun(ctx, 0, 0, 1, rt::Str(in), 0, "Standard"_s, 1, 0, 0, 0, 0, 0, false, false).text.view(),
                  out)
            << in;
    struct Case {
        int32_t h, v;
        double rotation;
        double x, y;
    };
    // Text "abcd", height 2 (estimated width 6), alignment point (10, 0), insertion point (1, 1).
    const Case cases[] = {
        {0, 0, 0, 1, 1},     {1, 0, 0, 7, 0},    {2, 0, 0, 4, 0},  {4, 0, 0, 7, -1}, {0, 1, 0, 10, 0.5},
        {0, 2, 0, 10, -1},   {0, 3, 0, 10, -2},  {3, 0, 0, 1, 1},  {5, 2, 0, 1, 0},
        {0, 3, std::numbers::pi / 2, 12, 0},
    };
    for (const Case& c : cases) {
        TextLayout t =
            render::textRun(ctx, 1, 1, 2, "abcd"_s, c.rotation, "Standard"_s, 0, 0, c.h, c.v, 10, 0, false, false);
        EXPECT_NEAR(t.x, c.x, 1e-9) << c.h << "/" << c.v;
        EXPECT_NEAR(t.y, c.y, 1e-9) << c.h << "/" << c.v;
        EXPECT_NEAR(t.width, 6, 1e-9);
        EXPECT_DOUBLE_EQ(t.widthFactor, 1.0);
    }
}

TEST(TextItems, TextItemBoxAndDecorations) {
    core::Drawing d = fixtureDrawing();
    render::RenderContext ctx = contextOf(d);
    TextLayout t;
    t.text = "abc"_s;
    t.x = 10;
    t.y = 5;
    t.height = 2;
    t.width = 6;
    t.underline = true;
    t.backward = true;
    rt::List<DisplayItem> out;
    render::textItems(ctx, out, t, render::ResolvedProps{}, render::InheritedProps{});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].kind, render::Text);
    EXPECT_EQ(out[0].mirrorX, -1.0);
    // The box runs to the left of the anchor for backward text, -0.3 to 1.1 heights across.
    EXPECT_EQ(out[0].points, (rt::List<double>{4, 4.4, 10, 4.4, 10, 7.2, 4, 7.2}));
    // The underline too: 0.2 heights below, 6 to the left.
    EXPECT_EQ(out[1].kind, render::Stroke);
    EXPECT_NEAR(out[1].points[0], 10, 1e-9);
    EXPECT_NEAR(out[1].points[1], 4.6, 1e-9);
    EXPECT_NEAR(out[1].points[2], 4, 1e-9);
    // An inline colour index overrides the entity's, its underline included.
    t.hasColor = true;
    t.colorKind = 2;
    t.colorValue = 1;
    out = {};
    render::textItems(ctx, out, t, render::ResolvedProps{}, render::InheritedProps{});
    EXPECT_EQ(out[0].color, 0xFF0000);
    EXPECT_EQ(out[1].color, 0xFF0000);
    // Height 0 and non-finite anchors draw nothing.
    for (double bad : {0.0, std::nan("")}) {
        TextLayout z = t;
        z.height = bad;
        out = {};
        render::textItems(ctx, out, z, render::ResolvedProps{}, render::InheritedProps{});
        EXPECT_TRUE(out.empty());
    }
}

TEST(TextItems, QuickTextDrawsTheBoxOutsideComposites) {
    core::Drawing d = fixtureDrawing();
    d.header.qtextMode = true;
    render::RenderContext ctx = contextOf(d);
    TextLayout t;
    t.text = "abcde"_s;
    t.height = 1;
    rt::List<DisplayItem> out;
    render::textItems(ctx, out, t, render::ResolvedProps{}, render::InheritedProps{});
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].closed);
    EXPECT_EQ(out[0].points, (rt::List<double>{0, 0, 3.75, 0, 3.75, 1, 0, 1}));
    ctx.compositeDepth = 1;
    out = {};
    render::textItems(ctx, out, t, render::ResolvedProps{}, render::InheritedProps{});
    EXPECT_EQ(out[0].kind, render::Text);
}

TEST(TextItems, StrokeFontTextBecomesStrokes) {
    core::Drawing d = fixtureDrawing();
    core::TextStyle mono;
    mono.name = "Mono"_s;
    mono.font = "mono.shx"_s;
    d.textStyles.push(mono);
    core::TextData td;
    td.x = 10;
    td.y = 20;
    td.height = 2;
    td.contents = "ab"_s;
    td.style = "Mono"_s;
    rt::List<DisplayItem> items = itemsOf(d, entityOf(td, "Red"), render::DisplayOptions{[] {
                                              render::DisplayOptions o;
                                              o.shxFonts.set("mono"_s, shxtest::monoFont());
                                              return o;
                                          }()});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, render::Stroke);
    EXPECT_EQ(items[0].color, 0xFF0000);
    // Two glyphs, each a stroke 0.8 heights up, 0.8 heights apart.
    EXPECT_EQ(items[0].points, (rt::List<double>{10, 20, 10, 21.6, 11.6, 20, 11.6, 21.6}));
    EXPECT_EQ(items[0].breaks, (rt::List<int64_t>{2}));
    // Without the font loaded the same text is a Text item, 5 % wider.
    rt::List<DisplayItem> plain = itemsOf(d, entityOf(td, "Red"));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].kind, render::Text);
    EXPECT_NEAR(plain[0].widthFactor, 1.05, 1e-12);
    // Spaces only: no strokes, no Text item.
    td.contents = "  "_s;
    render::DisplayOptions o;
    o.shxFonts.set("mono"_s, shxtest::monoFont());
    EXPECT_TRUE(itemsOf(d, entityOf(td), o).empty());
}

TEST(TextItems, AttributeDefinitionsAndAttributes) {
    core::Drawing d = fixtureDrawing();
    core::AttDefData a;
    a.tag = "TAG"_s;
    a.defaultValue = "value"_s;
    a.text.height = 1;
    rt::List<DisplayItem> top = itemsOf(d, entityOf(a));
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].text.view(), "TAG");
    // Inside a block only a constant definition shows, with its value.
    render::RenderContext ctx = contextOf(d);
    render::InheritedProps inner;
    inner.topLevel = false;
    rt::List<DisplayItem> out;
    render::entityItems(ctx, entityOf(a), inner, false, out);
    EXPECT_TRUE(out.empty());
    a.constant = true;
    render::entityItems(ctx, entityOf(a), inner, false, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].text.view(), "value");

    core::InsertData ins;
    ins.blockName = "missing"_s;
    core::AttributeRecord shown, hidden;
    shown.text.contents = "A1"_s;
    shown.text.height = 1;
    hidden.text.contents = "H"_s;
    hidden.flags = 1;
    ins.attributes = {shown, hidden};
    rt::List<DisplayItem> attrs = itemsOf(d, entityOf(ins));
    ASSERT_EQ(attrs.size(), 1); // a missing block still shows its attributes; the invisible one is hidden
    EXPECT_EQ(attrs[0].text.view(), "A1");
    d.header.attMode = 2;
    EXPECT_EQ(itemsOf(d, entityOf(ins)).size(), 2);
    d.header.attMode = 0;
    EXPECT_TRUE(itemsOf(d, entityOf(ins)).empty());
}

core::MTextData mtext(const char* contents, double height) {
    core::MTextData m;
    m.contents = rt::Str(contents);
    m.height = height;
    return m;
}

TEST(MTextDisplay, MaskAndFrame) {
    core::Drawing d = fixtureDrawing();
    core::TextStyle mono;
    mono.name = "Standard"_s;
    mono.font = "mono.shx"_s;
    d.textStyles = {mono};
    render::DisplayOptions o;
    o.shxFonts.set("mono"_s, shxtest::monoFont());
    core::MTextData m = mtext("ab", 2);
    m.backgroundFlags = 0x01 | 0x10;
    m.backgroundScale = 1.5;
    m.backgroundColor = core::Color::index(1);
    rt::List<DisplayItem> items = itemsOf(d, entityOf(m), o);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].kind, render::Fill);
    EXPECT_EQ(items[0].color, 0xFF0000);
    EXPECT_EQ(items[1].kind, render::Stroke);
    EXPECT_EQ(items[2].kind, render::Stroke); // the strokes of "ab"
    // Text boxes from x 0 to 3.2, y from -2 - 0.6 to -2 + 2.2; grown by 0.5 on each side.
    EXPECT_NEAR(items[0].points[0], -0.5, 1e-9);
    EXPECT_NEAR(items[0].points[1], -2.6 - 0.5, 1e-9);
    EXPECT_NEAR(items[0].points[4], 3.7, 1e-9);
    EXPECT_NEAR(items[0].points[5], 0.2 + 0.5, 1e-9);
    // Centre attachment with a defined width covers the width, centred on the insertion point.
    core::MTextData c = mtext("a", 1);
    c.attachment = 2;
    c.refWidth = 10;
    c.backgroundFlags = 0x01 | 0x02;
    c.backgroundScale = 1;
    rt::List<DisplayItem> ci = itemsOf(d, entityOf(c), o);
    EXPECT_EQ(ci[0].kind, render::BackgroundFill);
    EXPECT_NEAR(ci[0].points[0], -5, 1e-9);
    EXPECT_NEAR(ci[0].points[2], 5, 1e-9);
    // 0x02 without 0x01: no mask.
    c.backgroundFlags = 0x02;
    EXPECT_EQ(itemsOf(d, entityOf(c), o).size(), 1);
    // Two columns with a frame: one frame per column.
    core::Entity cols = annot::setMtextColumns(entityOf(mtext("a\\Nb", 1)), 1, 2, 5, 1, {}, true, false);
    core::payloadMut<core::MTextData>(cols).backgroundFlags = 0x10;
    rt::List<DisplayItem> ci2 = itemsOf(d, cols, o);
    int frames = 0;
    for (const DisplayItem& it : ci2) frames += it.closed && it.kind == render::Stroke;
    EXPECT_EQ(frames, 2);
}

TEST(MTextDisplay, QuickTextAndDamagedInput) {
    core::Drawing d = fixtureDrawing();
    d.header.qtextMode = true;
    core::MTextData m = mtext("a\\Pb", 1);
    m.backgroundFlags = 1;
    rt::List<DisplayItem> items = itemsOf(d, entityOf(m));
    ASSERT_EQ(items.size(), 2); // no mask, a box per line
    for (const DisplayItem& it : items) EXPECT_TRUE(it.closed && it.kind == render::Stroke);
    d.header.qtextMode = false;
    for (double bad : {std::nan(""), 1e308, -1.0}) {
        core::MTextData z = mtext("abc\\Pdef", bad);
        z.x = bad;
        z.refWidth = bad;
        z.columnType = 1;
        z.columnCount = 1LL << 60;
        rt::List<DisplayItem> out = itemsOf(d, entityOf(z));
        EXPECT_LE(out.size(), 4) << bad;
    }
}

} // namespace
