// MTEXT format codes, layout and columns. Layout values use a small stroke font whose every
// character advances 0.8 of the text height, so widths, wraps and positions are exact.
#include "annot/mtext.hpp"
#include "annot/mtext7.hpp"
#include "shx/shx_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace zed;
using namespace rt::literals;
using annot::MTextRun;

rt::List<MTextRun> runs(const char* contents, const shx::ShxFontMap* fonts = nullptr, const char* font = "arial.ttf") {
    return annot::mtextRuns(rt::Str(contents), 2.0, "Standard"_s, rt::Str(font), ""_s, 0, 1.0, 0, fonts);
}

// kind:text pairs of a run list, for compact comparison.
std::string describe(const rt::List<MTextRun>& rs) {
    std::string s;
    for (const MTextRun& r : rs) {
        if (!s.empty()) s += "|";
        switch (r.kind) {
        case annot::RunText: s += r.text.view(); break;
        case annot::RunLineBreak: s += "<P>"; break;
        case annot::RunColumnBreak: s += "<N>"; break;
        case annot::RunTab: s += "<T>"; break;
        case annot::RunStacked:
            s += "<S " + std::string(r.numerator.view()) + std::string(r.separator.view()) +
                 std::string(r.denominator.view()) + ">";
            break;
        }
    }
    return s;
}

TEST(MTextCodes, RunsOfTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"A{\\H2x;B}C", "A|B|C"},
        {"a}}b", "a|b"},
        {"{{a", "a"},
        {"Line1\\PLine2", "Line1|<P>|Line2"},
        {"a\\Xb", "a|<P>|b"},
        {"a\\Nb", "a|<N>|b"},
        {"a\nb\rc", "a|<P>|bc"},
        {"\\\\", "\\"},
        {"\\{a\\}", "{a}"},
        {"50\\~mm", "50\u00A0mm"},
        {"\\S1/2;", "<S 1/2>"},
        {"\\S1#2^3;", "<S 1#2^3>"},
        {"\\Sabc;", "<S abc/>"},
        {"\\S%%d/2;", "<S \u00B0/2>"},
        {"%%c50", "\u00D850"},
        {"%%%", "%"},
        {"%%065", "A"},
        {"%%u", "%%u"},
        {"%%12", "%%12"},
        {"\\U+00B0", "\u00B0"},
        {"\\U+41", "A"},
        {"a\\U+D800b", "ab"},
        {"\\M+C8140", "?"},
        {"\\U+zz", "U+zz"},
        {"\\Zq", "Zq"},
        {"end\\", "end\\"},
        {"a\tb^Ic^J", "a|<T>|b|<T>|c^J"},
        {"\\H2", ""},
        {"a\\H2", "a"},
        {"x\\pxqc;y", "x|y"},
    };
    for (auto [in, expected] : cases) EXPECT_EQ(describe(runs(in)), expected) << in;
}

TEST(MTextCodes, StyleCodes) {
    auto one = [](const char* in) { return runs(in).back(); };
    rt::List<MTextRun> r = runs("A{\\H2x;B}C");
    EXPECT_DOUBLE_EQ(r[0].height, 2.0);
    EXPECT_DOUBLE_EQ(r[1].height, 4.0);
    EXPECT_DOUBLE_EQ(r[2].height, 2.0);
    EXPECT_DOUBLE_EQ(one("\\H0;X").height, 2.0);
    EXPECT_DOUBLE_EQ(one("\\H-2;X").height, 2.0);
    EXPECT_DOUBLE_EQ(one("\\H2.5;X").height, 2.5);
    EXPECT_DOUBLE_EQ(one("\\W0.8x;X").width, 0.8);
    EXPECT_DOUBLE_EQ(one("\\T2;X").tracking, 2.0);
    EXPECT_NEAR(one("\\Q15;X").oblique, 15 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(one("\\A1;X").verticalAlign, 1);
    EXPECT_EQ(one("\\A7;X").verticalAlign, 2);
    EXPECT_EQ(one("\\C1;X").color, core::Color::index(1));
    EXPECT_EQ(one("\\C0;X").color, core::Color::byBlock());
    EXPECT_EQ(one("\\C256;X").color, core::Color::byLayer());
    EXPECT_EQ(one("\\C999;X").color, core::Color::index(255));
    EXPECT_EQ(one("\\C-3;X").color, core::Color::index(1));
    EXPECT_EQ(one("\\Cred;X").color, std::nullopt);
    EXPECT_EQ(one("\\c255;X").color, core::Color::rgb(0xFF0000));
    EXPECT_EQ(one("\\c16711680;X").color, core::Color::rgb(0x0000FF));
    EXPECT_TRUE(one("\\LX").underline);
    EXPECT_FALSE(one("\\L\\lX").underline);
    EXPECT_TRUE(one("\\OX").overline);
    EXPECT_TRUE(one("\\KX").strikethrough);
    EXPECT_EQ(one("\\pxqc;X").paragraphAlign, 2);
    EXPECT_EQ(one("\\pxqr;X").paragraphAlign, 3);
    EXPECT_EQ(one("\\pxi-3,l3,t4;X").paragraphAlign, 0);
    MTextRun b = one("\\fArial|b1|i0;x");
    EXPECT_TRUE(b.bold);
    EXPECT_FALSE(b.italic);
    MTextRun t = one("\\Ftxt;x");
    EXPECT_DOUBLE_EQ(t.width, 1.05); // a stroke font that is not loaded
    EXPECT_TRUE(t.shxKey.empty());
    EXPECT_DOUBLE_EQ(one("\\Ftxt;\\F;x").width, 1.0); // back to the entity's font
    // A ";" written "\;" stays in the argument.
    EXPECT_EQ(describe(runs("\\Sa\\;b/c;")), "<S a;b/c>");
}

TEST(MTextCodes, StrokeFontsAreFoundInTheLoadedFonts) {
    shx::ShxFontMap fonts;
    fonts.set("mono"_s, shxtest::monoFont());
    MTextRun r = runs("ab", &fonts, "mono.shx").back();
    EXPECT_EQ(r.shxKey.view(), "mono");
    EXPECT_TRUE(r.shxSource.has_value());
    EXPECT_DOUBLE_EQ(r.width, 1.0);
    EXPECT_DOUBLE_EQ(r.descentRatio, 0.2);
    MTextRun f = runs("\\Fmono;x", &fonts).back();
    EXPECT_EQ(f.shxKey.view(), "mono");
    EXPECT_EQ(annot::mtextPlainText("a\\Pb{\\H2;c}\\S1/2;"_s).view(), "a\nbc1/2");
}

// ---- layout with the mono stroke font ----

struct Fixture {
    core::Drawing drawing;
    shx::ShxFontMap fonts;
    Fixture() {
        core::TextStyle s;
        s.name = "Standard"_s;
        s.font = "mono.shx"_s;
        drawing.textStyles.push(s);
        fonts.set("mono"_s, shxtest::monoFont());
    }
    annot::MTextBlock layout(const char* contents, double height, double width, int64_t attachment = 1,
                             double spacing = 1.0) {
        core::MTextData m;
        m.contents = rt::Str(contents);
        m.height = height;
        m.refWidth = width;
        m.attachment = attachment;
        m.lineSpacingFactor = spacing;
        return annot::layoutMtext(drawing, m, &fonts);
    }
};

TEST(MTextLayout, WordsWrapAtTheReferenceWidth) {
    Fixture f;
    // Every character is 0.8 × 1 = 0.8 wide: "aaa " advances 3.2, "aaa" is 2.4 wide.
    struct Case {
        const char* text;
        double width;
        int64_t lines;
        double blockWidth;
    };
    const Case cases[] = {
        {"aaa bbb", 0, 1, 5.6},     // no wrapping without a width
        {"aaa bbb", 5.0, 2, 5.0},   // between "aaa" (2.4) and "aaa bbb" (5.6)
        {"aaa bbb", 5.6, 1, 5.6},   // exactly fits
        {"aaaaaaaa", 2.0, 1, 2.0},  // a long word stays whole
        {"a b c d", 1.7, 4, 1.7},   // every word on its own line
        {"\\P\\P", 0, 2, 0},
        {"a\\P", 0, 1, 0.8},
        {"a\\P\\Pb", 0, 3, 0.8},
        {"", 0, 1, 0},
    };
    for (const Case& c : cases) {
        annot::MTextBlock b = f.layout(c.text, 1.0, c.width);
        EXPECT_EQ(b.lineCount, c.lines) << c.text << " @ " << c.width;
        EXPECT_NEAR(b.width, c.blockWidth, 1e-9) << c.text << " @ " << c.width;
    }
    annot::MTextBlock b = f.layout("aaa bbb", 1.0, 5.0);
    ASSERT_EQ(b.pieces.size(), 2);
    EXPECT_EQ(b.pieces[0].text.view(), "aaa"); // the trailing space is not drawn
    EXPECT_NEAR(b.pieces[0].width, 2.4, 1e-9);
    EXPECT_EQ(b.pieces[1].text.view(), "bbb");
    EXPECT_NEAR(b.pieces[1].y, -1 - 5.0 / 3.0, 1e-9);
    // A blank word that would start a wrapped line is dropped.
    annot::MTextBlock blank = f.layout("ab  \\P  cd", 1.0, 10);
    EXPECT_EQ(blank.pieces[1].text.view(), "cd");
    EXPECT_NEAR(blank.pieces[1].x, 0.0, 1e-9);
}

TEST(MTextLayout, BaselinesAndAttachment) {
    Fixture f;
    annot::MTextBlock two = f.layout("a\\Pb", 2.5, 0, 1, 0);
    ASSERT_EQ(two.lineBaselines.size(), 2);
    EXPECT_NEAR(two.lineBaselines[0], -2.5, 1e-9);
    EXPECT_NEAR(two.lineBaselines[1], -2.5 - 2.5 * 5 / 3, 1e-9); // spacing 0 counts as 1
    struct Case {
        int64_t attachment;
        double x, y; // first piece's baseline start, one line "ab" of height 1 and width 1.6
    };
    const Case cases[] = {
        {1, 0, -1}, {2, -0.8, -1}, {3, -1.6, -1},      {4, 0, -0.5}, {5, -0.8, -0.5},
        {6, -1.6, -0.5}, {7, 0, 0}, {8, -0.8, 0}, {9, -1.6, 0}, {0, 0, -1}, {12, 0, -1},
    };
    for (const Case& c : cases) {
        annot::MTextBlock b = f.layout("ab", 1.0, 0, c.attachment);
        ASSERT_EQ(b.pieces.size(), 1);
        EXPECT_NEAR(b.pieces[0].x, c.x, 1e-9) << c.attachment;
        EXPECT_NEAR(b.pieces[0].y, c.y, 1e-9) << c.attachment;
    }
    // A centred paragraph inside a wider block.
    annot::MTextBlock centred = f.layout("\\pxqc;ab", 1.0, 10);
    EXPECT_NEAR(centred.pieces[0].x, (10 - 1.6) / 2, 1e-9);
}

TEST(MTextLayout, SmallerRunsAlignVertically) {
    Fixture f;
    annot::MTextBlock b = f.layout("x\\H0.5x;\\A1;y", 2.0, 0);
    ASSERT_EQ(b.pieces.size(), 2);
    EXPECT_NEAR(b.pieces[1].y - b.pieces[0].y, 0.5, 1e-9); // half the difference of 1
    annot::MTextBlock top = f.layout("x\\H0.5x;\\A2;y", 2.0, 0);
    EXPECT_NEAR(top.pieces[1].y - top.pieces[0].y, 1.0, 1e-9);
    EXPECT_NEAR(top.pieces[1].x, 1.6, 1e-9);
}

TEST(MTextLayout, StackedFractions) {
    Fixture f;
    // "/": parts at 0.7 of the height, centred; the numerator is underlined.
    annot::MTextBlock b = f.layout("\\S1/22;", 1.0, 0);
    ASSERT_EQ(b.pieces.size(), 2);
    const double h = 0.7, wn = 0.8 * h, wd = 1.6 * h;
    EXPECT_EQ(b.pieces[0].text.view(), "1");
    EXPECT_TRUE(b.pieces[0].underline);
    EXPECT_NEAR(b.pieces[0].x, (wd - wn) / 2, 1e-9);
    EXPECT_NEAR(b.pieces[0].y, -1 + 0.5 + 0.1 * h, 1e-9);
    EXPECT_NEAR(b.pieces[0].height, h, 1e-12);
    EXPECT_NEAR(b.pieces[1].x, 0, 1e-9);
    EXPECT_NEAR(b.pieces[1].y, -1 + 0.5 - 0.1 * h - h, 1e-9);
    EXPECT_NEAR(b.width, wd, 1e-9);
    // "#": side by side at full height with a slash between.
    annot::MTextBlock d = f.layout("\\S1#2;", 1.0, 0);
    ASSERT_EQ(d.pieces.size(), 3);
    EXPECT_EQ(d.pieces[1].text.view(), "/");
    EXPECT_NEAR(d.pieces[1].x, 0.8, 1e-9);
    EXPECT_NEAR(d.pieces[0].y, -1 + 0.35, 1e-9);
    EXPECT_NEAR(d.pieces[2].y, -1 - 0.15, 1e-9);
    EXPECT_NEAR(d.width, 2.4, 1e-9);
    // "^": tolerance stack, left aligned.
    annot::MTextBlock t = f.layout("\\S+0.1^-0.2;", 1.0, 0);
    ASSERT_EQ(t.pieces.size(), 2);
    EXPECT_NEAR(t.pieces[0].x, 0, 1e-12);
    EXPECT_NEAR(t.pieces[1].x, 0, 1e-12);
}

TEST(MTextLayout, PiecesJoinByStyle) {
    Fixture f;
    EXPECT_EQ(f.layout("ab cd ef", 1.0, 0).pieces.size(), 1);
    annot::MTextBlock b = f.layout("ab{\\C1;cd}ef", 1.0, 0);
    ASSERT_EQ(b.pieces.size(), 3);
    EXPECT_NEAR(b.pieces[1].x, 1.6, 1e-9);
    EXPECT_NEAR(b.pieces[2].x, 3.2, 1e-9);
    // A tab advances four heights and draws nothing.
    annot::MTextBlock tab = f.layout("a\\tb", 1.0, 0);
    annot::MTextBlock tab2 = f.layout("a^Ib", 1.0, 0);
    ASSERT_EQ(tab2.pieces.size(), 2);
    EXPECT_NEAR(tab2.pieces[1].x, 0.8 + 4, 1e-9);
    EXPECT_EQ(tab.pieces.size(), 1);
}

TEST(MTextLayout, DamagedInputIsBounded) {
    Fixture f;
    for (double h : {0.0, -1.0, std::nan(""), 1e300, double(INFINITY)}) {
        annot::MTextBlock b = f.layout("abc def\\Pghi", h, std::nan(""), 5, std::nan(""));
        EXPECT_EQ(b.lineCount, 2) << h;
    }
    std::string many(20000, '{');
    many += "x\\H";
    EXPECT_EQ(f.layout(many.c_str(), 1.0, 0).pieces.size(), 1);
}

// ---- columns ----

core::Entity mtextEntity(const char* contents, int64_t type, int64_t count, double width, double gutter,
                         rt::List<double> heights, bool autoHeight = true, bool reversed = false) {
    core::MTextData m;
    m.contents = rt::Str(contents);
    m.height = 1.0;
    core::Entity e;
    core::setPayload(e, m);
    return annot::setMtextColumns(e, type, count, width, gutter, heights, autoHeight, reversed);
}

TEST(MTextColumns, StaticColumnsBalanceTheLines) {
    Fixture f;
    core::Entity e = mtextEntity("a\\Pb\\Pc\\Pd", 1, 2, 10, 2, {});
    annot::MTextColumns c = annot::mtextColumns(e);
    EXPECT_EQ(c.type, 1);
    EXPECT_EQ(c.count, 2);
    annot::MTextColumnLayout l = annot::layoutColumns(f.drawing, core::payloadOf<core::MTextData>(e), c, &f.fonts);
    ASSERT_EQ(l.pieces.size(), 4);
    ASSERT_EQ(l.frames.size(), 2);
    // Baselines -1, -8/3, -13/3, -6: balanced 3; "c" and "d" go to the second column.
    EXPECT_NEAR(l.pieces[0].x, 0, 1e-9);
    EXPECT_NEAR(l.pieces[1].x, 0, 1e-9);
    EXPECT_NEAR(l.pieces[2].x, 12, 1e-9);
    EXPECT_NEAR(l.pieces[3].x, 12, 1e-9);
    EXPECT_NEAR(l.pieces[2].y, -1, 1e-9);
    EXPECT_NEAR(l.width, 22, 1e-9);
    // A defined height that holds one line: the last static column takes the rest.
    core::Entity one = mtextEntity("a\\Pb\\Pc\\Pd", 1, 2, 10, 2, {1.5});
    annot::MTextColumnLayout l1 =
        annot::layoutColumns(f.drawing, core::payloadOf<core::MTextData>(one), annot::mtextColumns(one), &f.fonts);
    EXPECT_EQ(l1.frames.size(), 2);
    EXPECT_NEAR(l1.pieces[3].x, 12, 1e-9);
}

TEST(MTextColumns, DynamicColumnsAndBreaks) {
    Fixture f;
    core::Entity e = mtextEntity("a\\Pb\\Pc\\Pd", 2, 1, 10, -3, {1.5});
    annot::MTextColumnLayout l =
        annot::layoutColumns(f.drawing, core::payloadOf<core::MTextData>(e), annot::mtextColumns(e), &f.fonts);
    EXPECT_EQ(l.frames.size(), 4);
    EXPECT_NEAR(l.width, 40, 1e-9); // negative gutter counts as 0
    core::Entity rev = mtextEntity("a\\Nb\\Nc", 2, 3, 10, 0, {100}, true, true);
    annot::MTextColumnLayout r =
        annot::layoutColumns(f.drawing, core::payloadOf<core::MTextData>(rev), annot::mtextColumns(rev), &f.fonts);
    ASSERT_EQ(r.pieces.size(), 3);
    EXPECT_NEAR(r.pieces[0].x, 20, 1e-9); // the first line in the rightmost column
    EXPECT_NEAR(r.frames[0].left, 20, 1e-9);
    // Manual heights 60 and 30: the last one repeats.
    annot::MTextColumns manual{2, 1, 10, 0, {60, 30}, false, false};
    EXPECT_DOUBLE_EQ(annot::columnHeight(manual, 0), 60);
    EXPECT_DOUBLE_EQ(annot::columnHeight(manual, 5), 30);
}

TEST(MTextColumns, SettingsFromExtendedDataAndStoring) {
    core::MTextData m;
    core::Entity e;
    core::setPayload(e, m);
    e.xdata.set("_mtcolumns"_s, "1;2;30;4;;1;0"_s);
    annot::MTextColumns c = annot::mtextColumns(e);
    EXPECT_EQ(c, (annot::MTextColumns{1, 2, 30, 4, {}, true, false}));
    e.xdata.set("_mtcolumns"_s, "2;3;40;5;60,x,30;0;1"_s);
    EXPECT_EQ(annot::mtextColumns(e), (annot::MTextColumns{2, 3, 40, 5, {60, 30}, false, true}));
    core::Entity stored = annot::setMtextColumns(e, 3, 0, 1, 1, {}, true, false);
    EXPECT_FALSE(stored.xdata.contains("_mtcolumns"_s));
    EXPECT_EQ(core::payloadOf<core::MTextData>(stored).columnType, 0);
    EXPECT_EQ(core::payloadOf<core::MTextData>(stored).columnCount, 1);
    annot::MTextColumns scaled = annot::scaleColumns(annot::MTextColumns{2, 3, 40, 5, {60, 30}, false, true}, -2);
    EXPECT_EQ(scaled, (annot::MTextColumns{2, 3, 80, 10, {120, 60}, false, true}));
    // A giant stored count does not make giant work: the columns follow the lines.
    core::Entity giant = mtextEntity("a\\Pb", 1, 2000000000, 10, 0, {});
    Fixture f;
    annot::MTextColumnLayout g = annot::layoutColumns(f.drawing, core::payloadOf<core::MTextData>(giant),
                                                      annot::mtextColumns(giant), &f.fonts);
    EXPECT_LE(g.frames.size(), 2);
}

TEST(MTextColumns, CornersInTheDrawing) {
    Fixture f;
    core::MTextData m;
    m.contents = "ab"_s;
    m.height = 1.0;
    m.x = 10;
    m.y = 20;
    m.attachment = 9;
    m.rotation = std::numbers::pi / 2;
    rt::List<geom::Point2> c = annot::mtextCorners(f.drawing, m, &f.fonts);
    ASSERT_EQ(c.size(), 4);
    // Block 1.6 wide, 1 deep, bottom right on (10, 20), turned a quarter.
    EXPECT_NEAR(c[2].x, 10, 1e-9);
    EXPECT_NEAR(c[2].y, 20, 1e-9);
    EXPECT_NEAR(c[0].x, 10 - 1, 1e-9);
    EXPECT_NEAR(c[0].y, 20 - 1.6, 1e-9);
    rt::List<annot::MTextPiece> p = annot::mtextPieces(f.drawing, m, &f.fonts);
    ASSERT_EQ(p.size(), 1);
    EXPECT_NEAR(p[0].rotation, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(p[0].x, 10, 1e-9);
    EXPECT_NEAR(p[0].y, 20 - 1.6, 1e-9);
}

TEST(MTextColumns, HeightCodesFollowScaling) {
    const std::pair<const char*, const char*> cases[] = {
        {"\\H2.5;abc", "\\H5;abc"}, {"\\h0.35;x", "\\h0.7;x"}, {"\\H0.5x;y", "\\H0.5x;y"},
        {"\\\\H2;", "\\\\H2;"},     {"\\H3", "\\H3"},           {"no codes", "no codes"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(annot::mtextHeightCodes(rt::Str(in), 2).view(), out) << in;
    EXPECT_EQ(annot::mtextHeightCodes("\\H2.5;a"_s, 1).view(), "\\H2.5;a");
}

} // namespace
