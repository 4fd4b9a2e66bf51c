// Text in stroke fonts: glyph codes, strokes, measuring and single-line placement.
#include "core/drawing.hpp"
#include "shx/shx_fixture.hpp"
#include "shx/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace zed;
using namespace rt::literals;

shx::ShxFont withShapes(shx::ShxFont f, std::initializer_list<int64_t> codes) {
    for (int64_t c : codes) f.shapes.set(c, rt::Bytes::of(std::string("\x14\x20", 2)));
    return f;
}

std::vector<int64_t> codesOf(const char* text, const shx::ShxFont& f) {
    std::vector<int64_t> out;
    for (const shx::GlyphCode& g : shx::textToGlyphCodes(rt::Str(text), f, std::nullopt)) out.push_back(g.code);
    return out;
}

TEST(ShxText, SymbolsAndGlyphCodes) {
    EXPECT_EQ(shx::symbolsToPercentCodes("50%"_s).view(), "50%%%");
    EXPECT_EQ(shx::symbolsToPercentCodes("\u00B1\u00B0\u2300\u00D8"_s).view(), "%%p%%d%%c%%c");
    shx::ShxFont shapes = withShapes(shxtest::monoFont(), {127, 128, 129});
    shx::ShxFont uni = shapes;
    uni.kind = 2;
    uni.shapes = {};
    uni.glyphs = {};
    uni = withShapes(uni, {176, 177, 8709, 63, 233, 65});
    struct Case {
        const char* text;
        std::vector<int64_t> shapesCodes, uniCodes;
    };
    const Case cases[] = {
        {"50%%%", {53, 48, 37}, {63, 63, 63}},
        {"%%d%%p%%c%%C", {127, 128, 129, 129}, {176, 177, 8709, 8709}},
        {"%%u%%O", {}, {}},
        {"%%065", {65}, {65}},
        {"%%6", {37, 37, 54}, {63, 63, 63}},
        {"\\U+00E9", {63}, {233}},
        {"\\U+00G9", {92, 85, 43, 48, 48, 71, 57}, {63, 63, 63, 63, 63, 63, 63}},
        {"\u4E2D", {63}, {63}},
        {"\t", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codesOf(c.text, shapes), c.shapesCodes) << c.text;
        EXPECT_EQ(codesOf(c.text, uni), c.uniCodes) << c.text;
    }
    // Double-byte codes go to the big font that holds them.
    shx::ShxFont big;
    big.kind = 1;
    big = withShapes(big, {0xB0A1});
    rt::List<shx::GlyphCode> g = shx::textToGlyphCodes("\\M+1B0A1A"_s, shapes, big);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0], (shx::GlyphCode{0xB0A1, true}));
    EXPECT_EQ(g[1], (shx::GlyphCode{65, false}));
}

TEST(ShxText, StrokesAndMeasuring) {
    shx::ShxFont f = shxtest::monoFont();
    shx::Strokes s = shx::strokeText("ab"_s, f, std::nullopt, false);
    EXPECT_EQ(s.points, (rt::List<double>{0, 0, 0, 0.8, 0.8, 0, 0.8, 0.8}));
    EXPECT_EQ(s.breaks, (rt::List<int64_t>{2}));
    EXPECT_TRUE(shx::strokeText(""_s, f, std::nullopt, false).points.empty());
    EXPECT_DOUBLE_EQ(shx::measureText("abc"_s, 2.0, f, std::nullopt), 4.8);
    EXPECT_DOUBLE_EQ(shx::measureText(""_s, 2.0, f, std::nullopt), 0.0);
    EXPECT_DOUBLE_EQ(shx::measureText("a"_s, 0.0, f, std::nullopt), 0.0);
    // A space the font lacks advances 0.75 (not a "?", and not nothing).
    shx::ShxFont noSpace = f;
    noSpace.shapes.remove(32);
    noSpace.glyphs.remove(32);
    EXPECT_DOUBLE_EQ(shx::measureText(" "_s, 2.0, noSpace, std::nullopt), 1.5);
    EXPECT_DOUBLE_EQ(shx::strokeText("a a"_s, noSpace, std::nullopt, false).points[4], 1.55);
    // A font whose above is 0 measures at scale 1.
    shx::ShxFont flat = f;
    flat.above = 0;
    EXPECT_DOUBLE_EQ(shx::measureText("a"_s, 1.0, flat, std::nullopt), 8);
    // Vertical writing of a glyph without a shape behind it: centred and hung below the pen.
    shx::ShxFont sub;
    sub.kind = 2;
    sub.above = 21;
    sub.glyphs.set(65, shx::ShxGlyph{{2, 0, 12, 0}, {}, 14, 0});
    std::optional<shx::ShxGlyph> v = shx::verticalGlyph(sub, 65);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->points, (rt::List<double>{-5, -21, 5, -21}));
    EXPECT_DOUBLE_EQ(v->advanceY, -28);
}

TEST(ShxText, PlacementOfSingleLineText) {
    core::Drawing d = core::newDrawing(true);
    core::TextStyle mono;
    mono.name = "Mono"_s;
    mono.font = "mono.shx"_s;
    d.textStyles.push(mono);
    shx::ShxFontMap fonts;
    fonts.set("mono"_s, shxtest::monoFont());
    auto place = [&](const char* text, int64_t h, int64_t v, double ax, double ay, double height = 1,
                     bool backward = false, const char* style = "Mono") {
        return shx::placeText(d, &fonts, 0, 0, height, rt::Str(text), 0, rt::Str(style), 1, 0, h, v, ax, ay, backward,
                              false);
    };
    // "abcde" is 4 wide at height 1.
    struct Case {
        int64_t h, v;
        double x, y;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 8, 0}, {2, 0, 6, 0}, {0, 1, 10, 0.2}, {0, 2, 10, -0.5},
                          {0, 3, 10, -1}, {4, 3, 8, -0.5}};
    for (const Case& c : cases) {
        shx::TextPlacement p = place("abcde", c.h, c.v, 10, 0);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.h << "/" << c.v;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.h << "/" << c.v;
        EXPECT_EQ(p.shxFont.view(), "mono");
        EXPECT_NEAR(p.descentRatio, 0.2, 1e-12);
    }
    // Fit from (0,0) to (10,0): width factor doubles; backward starts at the alignment point.
    shx::TextPlacement fit = place("abcde", 5, 0, 10, 0, 1.25);
    EXPECT_NEAR(fit.widthFactor, 2, 1e-9);
    EXPECT_NEAR(fit.width, 10, 1e-9);
    EXPECT_NEAR(place("abcde", 5, 0, 10, 0, 1.25, true).x, 10, 1e-9);
    // Aligned from (0,0) to (0,10): quarter turn, height scaled by 10 / 4.
    shx::TextPlacement al = place("abcde", 3, 0, 0, 10);
    EXPECT_NEAR(al.rotation, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(al.height, 2.5, 1e-9);
    // Aligned with both points equal: left at the insertion point.
    shx::TextPlacement same = place("abcde", 3, 0, 0, 0);
    EXPECT_NEAR(same.height, 1, 1e-12);
    EXPECT_NEAR(same.width, 4, 1e-9);
    // Height 0 everywhere: the header's text size. A missing stroke font: TrueType, 5 % wider.
    EXPECT_NEAR(place("a", 0, 0, 0, 0, 0).height, 2.5, 1e-12);
    core::TextStyle romans;
    romans.name = "R"_s;
    romans.font = "romans.shx"_s;
    d.textStyles.push(romans);
    shx::TextPlacement tt = place("a", 0, 0, 0, 0, 1, false, "R");
    EXPECT_TRUE(tt.shxFont.empty());
    EXPECT_NEAR(tt.widthFactor, 1.05, 1e-12);
}

} // namespace
