// Built-in substitute fonts from the Hershey sets: decoding, spacing modes, Latin extras and
// accented letters, GD&T symbols, and the lookup that serves a missing font with them.
#include "shx/hershey.hpp"
#include "shx/names.hpp"
#include "shx/shx_fixture.hpp"
#include "shx/text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace zed;
using namespace rt::literals;

rt::List<double> flat(std::initializer_list<double> v) {
    return rt::List<double>(v);
}

TEST(Hershey, DecodingAndHelpers) {
    shx::HersheyGlyph space = shx::parseHersheyGlyph("JZ"_s);
    EXPECT_EQ(space.left, -8);
    EXPECT_EQ(space.right, 8);
    EXPECT_TRUE(space.strokes.empty());
    shx::HersheyGlyph bang = shx::parseHersheyGlyph("MWRFRT RRYQZR[SZRY"_s);
    EXPECT_EQ(bang.left, -5);
    EXPECT_EQ(bang.right, 5);
    ASSERT_EQ(bang.strokes.size(), 2);
    EXPECT_EQ(bang.strokes[0], flat({0, -12, 0, 2}));
    EXPECT_EQ(bang.strokes[1], flat({0, 7, -1, 8, 0, 9, 1, 8, 0, 7}));
    EXPECT_EQ(shx::parseHersheyGlyph("J"_s).right, 8);
    EXPECT_EQ(shx::parseHersheyGlyph("JZRR"_s).strokes[0], flat({0, 0, 0, 0})); // one point at the end
    EXPECT_EQ(shx::circleStroke(-9, 3).size(), 2 * 13);
    EXPECT_EQ(shx::circleStroke(-1.5, 8).size(), 2 * 25);
    shx::StrokeExtents none = shx::strokeExtents({});
    EXPECT_GT(none.minX, none.maxX);
    EXPECT_EQ(shx::transformStrokes({{1, 2, 3}}, 2, 1, 0, 0)[0], flat({2, 2}));
    const auto& data = shx::shxHersheyData();
    EXPECT_EQ(data.size(), 22);
    EXPECT_EQ(data.get("rowmans"_s)->get(33)->view(), "I[RFJ[ RRFZ[ RMTWT");
    EXPECT_EQ(shx::standInNames().size(), 33);
}

TEST(Hershey, GlyphTablesWithExtrasAndAccents) {
    EXPECT_EQ(shx::hersheyGlyphs("rowmans"_s, false, false).size(), 95);
    shx::HersheyTable t = shx::hersheyGlyphs("rowmans"_s, true, false);
    EXPECT_EQ(t.size(), 163);
    for (int64_t c : {161, 176, 177, 183, 191, 215, 216, 247, 248, 8709, 8960})
        EXPECT_TRUE(t.contains(c)) << c;
    EXPECT_EQ(*t.find(8709), *t.find(8960));
    // Inverted "!" spans y -5 to 16 with bounds -5 and 5.
    const shx::HersheyGlyph& inv = *t.find(161);
    EXPECT_EQ(inv.left, -5);
    EXPECT_EQ(inv.right, 5);
    double lo = 1e9, hi = -1e9;
    for (const auto& s : inv.strokes)
        for (int64_t k = 1; k < s.size(); k += 2)
            lo = std::min(lo, s[k]), hi = std::max(hi, s[k]);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 16);
    // é: the "e" with the acute stroke from (cx + 2, -11) to (cx - 1, -7).
    const shx::HersheyGlyph& e = *t.find('e');
    const shx::HersheyGlyph& eAcute = *t.find(0xE9);
    shx::StrokeExtents ex = shx::strokeExtents(e.strokes);
    const double cx = (ex.minX + ex.maxX) / 2;
    EXPECT_EQ(eAcute.strokes.size(), e.strokes.size() + 1);
    EXPECT_EQ(eAcute.strokes.back(), flat({cx + 2, -11, cx - 1, -7}));
    // í has no dot: the base "i" loses its dot stroke.
    EXPECT_EQ(t.find(0xED)->strokes.size(), t.find('i')->strokes.size());
    // Ø keeps the bounds of "O" with its slash.
    const shx::HersheyGlyph& o = *t.find('O');
    EXPECT_EQ(t.find(216)->strokes.back(), flat({o.left + 4, 11, o.right - 4, -14}));
    EXPECT_EQ(shx::hersheyGlyphs("nothing"_s, true, false).size(), 7);
}

TEST(Hershey, GdtSymbols) {
    shx::HersheyTable base = shx::hersheyGlyphs("rowmans"_s, true, false);
    shx::HersheyTable g = shx::gdtGlyphs(base);
    EXPECT_EQ(g.size(), 51);
    EXPECT_FALSE(g.contains('q'));
    EXPECT_TRUE(g.contains('n'));
    EXPECT_TRUE(g.contains(0x24BB));
    EXPECT_FALSE(g.contains('F'));
    EXPECT_EQ(g.find('u')->strokes[0], flat({-10.5, -1.5, 10.5, -1.5}));
    EXPECT_EQ(g.find('e')->strokes[0].size(), 2 * 33);
    EXPECT_EQ(g.find('d')->strokes[0].size(), 2 * 17);
    // A circled letter whose capital is missing is the circle alone.
    EXPECT_EQ(shx::gdtGlyphs({}).find('l')->strokes.size(), 1);
    // The depth arrow points down to (0, 7.95).
    const rt::List<double>& head = g.find('x')->strokes[2];
    EXPECT_NEAR(head[2], 0, 1e-12);
    EXPECT_NEAR(head[3], 7.95, 1e-12);
    shx::HersheyTable overlaid = shx::hersheyGlyphs("rowmans"_s, true, true);
    EXPECT_EQ(*overlaid.find('a'), *g.find('a'));
}

TEST(Hershey, SubstituteFontsAndSpacing) {
    for (const char* name : {"TXT", "txt.SHX", "C:\\fonts\\txt.shx", "  ROMANS  ", "gdt_", "monotxt8"})
        EXPECT_TRUE(shx::standInFont(rt::Str(name))) << name;
    for (const char* name : {"mathupp", "symbolic", "rowmans", "hershey:rowmans", "arial"})
        EXPECT_FALSE(shx::standInFont(rt::Str(name))) << name;
    std::optional<shx::ShxFont> simplex = shx::standInFont("simplex"_s);
    ASSERT_TRUE(simplex);
    EXPECT_EQ(simplex->name.view(), "simplex");
    EXPECT_EQ(simplex->kind, 2);
    EXPECT_EQ(simplex->above, 21);
    EXPECT_EQ(simplex->below, 7);
    EXPECT_TRUE(simplex->standIn);
    EXPECT_EQ(simplex->source.view(), "hershey:rowmans");
    auto inkX = [](const shx::ShxGlyph& g) {
        double lo = 1e9, hi = -1e9;
        for (int64_t k = 0; k < g.points.size(); k += 2)
            lo = std::min(lo, g.points[k]), hi = std::max(hi, g.points[k]);
        return std::pair{lo, hi};
    };
    const shx::ShxGlyph& a = *simplex->glyphs.find('A');
    EXPECT_EQ(a.advanceX, 18);
    EXPECT_EQ(inkX(a), (std::pair{1.0, 17.0}));
    EXPECT_EQ(simplex->glyphs.find(' ')->advanceX, 16);
    EXPECT_NEAR(shx::standInFont("isocp"_s)->glyphs.find('A')->advanceX, 15.3, 1e-12);
    std::optional<shx::ShxFont> txt = shx::standInFont("txt"_s);
    EXPECT_EQ(txt->glyphs.find(' ')->advanceX, 21);
    EXPECT_EQ(txt->glyphs.find('.')->advanceX, 10.5);
    EXPECT_EQ(inkX(*txt->glyphs.find('.')), (std::pair{0.75, 2.75}));
    EXPECT_EQ(txt->glyphs.find('A')->advanceX, 21);
    std::optional<shx::ShxFont> mono = shx::standInFont("monotxt"_s);
    EXPECT_EQ(mono->glyphs.find('.')->advanceX, 21);
    EXPECT_EQ(inkX(*mono->glyphs.find('.')), (std::pair{6.0, 8.0}));
    EXPECT_EQ(inkX(*mono->glyphs.find('A')), (std::pair{0.0, 14.0}));
    // Capitals stand one text height tall: the top of "E" at y 21.
    double top = -1e9;
    const shx::ShxGlyph& E = *simplex->glyphs.find('E');
    for (int64_t k = 1; k < E.points.size(); k += 2)
        top = std::max(top, E.points[k]);
    EXPECT_EQ(top, 21);
    EXPECT_NEAR(shx::measureText("A"_s, 2.1, *simplex, std::nullopt), 1.8, 1e-12);
}

TEST(Hershey, MissingFontsAreServedBySubstitutesOrTheDefault) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zed_shx_lookup";
    std::filesystem::create_directories(dir);
    rt::Bytes mono = shxtest::shapesFile(shxtest::monoShapes());
    {
        std::FILE* f = std::fopen((dir / "Simplex.SHX").c_str(), "wb");
        std::fwrite(mono.data(), 1, static_cast<size_t>(mono.size()), f);
        std::fclose(f);
    }
    rt::Str folder(dir.string());
    shx::ShxFontMap fonts =
        shx::loadFonts({"romans"_s, "Romans.SHX"_s, "myfont"_s, "gbcbig"_s, "arial"_s, ""_s}, rt::Str(),
                       {" \""_s + folder + "\" "_s, folder}, ""_s);
    EXPECT_EQ(fonts.keys(), (rt::List<rt::Str>{"romans"_s, "myfont"_s}));
    EXPECT_EQ(fonts.get("romans"_s)->source.view(), "hershey:rowmans");
    // The missing font draws with the default font's file (simplex.shx found in any case).
    const shx::ShxFont& my = *fonts.find("myfont"_s);
    EXPECT_TRUE(my.standIn);
    EXPECT_EQ(my.name.view(), "myfont");
    EXPECT_EQ(my.above, 10);
    // Without that file the default's substitute stands in.
    std::filesystem::remove_all(dir);
    shx::ShxFontMap other = shx::loadFonts({"myfont"_s}, rt::Str(), {folder}, "simplex"_s);
    ASSERT_TRUE(other.contains("myfont"_s));
    EXPECT_EQ(other.find("myfont"_s)->source.view(), "hershey:rowmans");
    EXPECT_TRUE(shx::loadFonts({}, rt::Str(), {}, ""_s).empty());
}

} // namespace
