// Text layout on the project's DejaVu fonts: family references, measurements, line breaks, caret
// stops, colour ranges, line spacing and alignment, glyph runs, outlines and positions, and the
// canvas text operations. DejaVu Sans has 2048 units per em, so at size 20.48 an advance of n units
// is n / 100 wide; its lines are (1901 + 483) / 2048 of the size high.
#include "ui/paint/canvas.hpp"
#include "ui/input/edit.hpp"
#include "ui/linux/text_pango.hpp"
#include "ui/text/text.hpp"
#include "ui/text/text_service.hpp"

#include "ui/paint/paint.hpp"
#include "ui/support/project_fonts.hpp"
#include "support/closures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace rt::literals;

namespace {

constexpr double kSize = 20.48;
constexpr double kLine = 23.84; // line height of DejaVu Sans at kSize
constexpr double kTol = 0.05;

class Text : public ::testing::Test {
protected:
    void SetUp() override { uitest::useProjectFonts(); }

    static ui::TextLayout layout(std::string_view text, double size = kSize, float weight = 400,
                                 std::span<const ui::LayoutRun> runs = {}, uint64_t spacingMode = 0,
                                 double spacing = 0, bool wrap = false, double wrapWidth = 0,
                                 uint8_t align = 0, ui::FontFamilyRef family = {}) {
        ui::TextFormatCache cache;
        cache.noKerning = true; // keeps the widths the sums of the advances
        return ui::ui_text_layout(cache, text, ui::FontKey{family, size, weight, false}, 0xFF000000u, runs,
                                  spacingMode, spacing, wrap, wrapWidth, align);
    }

    static std::vector<uint64_t> offsets(const ui::TextLine& line) {
        std::vector<uint64_t> out;
        for (const ui::CaretStop& s : line.stops)
            out.push_back(s.offset);
        return out;
    }
};

using Draw = std::function<void(double, double)>;

rt::List<ui::CanvasCommand> record(const Draw& draw) {
    return ui::ui_canvas_record(support::drawing(draw), 400, 300, false).commands;
}

} // namespace

TEST_F(Text, FamilyReferences) {
    EXPECT_EQ(ui::ui_font_family("  MONOspaced \t"), (ui::FontFamilyRef{1, 0}));
    EXPECT_EQ(ui::ui_font_family("SYSTEM"), (ui::FontFamilyRef{0, 0}));
    EXPECT_EQ(ui::ui_font_family(""), (ui::FontFamilyRef{0, 0}));
    EXPECT_EQ(ui::ui_font_family("   "), (ui::FontFamilyRef{0, 0}));
    ui::FontFamilyRef upper = ui::ui_font_family("Foo Family"), lower = ui::ui_font_family("foo family");
    EXPECT_EQ(upper.kind, 2);
    EXPECT_EQ(lower.kind, 2);
    EXPECT_NE(upper.index, lower.index);
    EXPECT_EQ(ui::ui_font_family(" Foo Family "), upper);

    EXPECT_EQ(ui::ui_font_family_name(upper), "DejaVu Sans"_s); // not installed
    EXPECT_EQ(ui::ui_font_family_name({1, 0}), "DejaVu Sans Mono"_s);
    EXPECT_EQ(ui::ui_font_family_name({2, 99999}), "DejaVu Sans"_s);
    EXPECT_EQ(ui::ui_font_family_name(ui::ui_font_family("dejavu sans mono")), "dejavu sans mono"_s);
    EXPECT_TRUE(ui::ui_has_system_family("DejaVu Serif"));
    EXPECT_FALSE(ui::ui_has_system_family("Nonexistent Sans"));

    EXPECT_EQ(ui::ui_font_weight_of_index(-3), 400);
    EXPECT_EQ(ui::ui_font_weight_of_index(12), 900);
    EXPECT_EQ(ui::ui_font_weight_of_index(3), 700);
}

TEST_F(Text, AnUnknownFamilyLaysOutLikeTheDefault) {
    auto a = layout("Haxi", kSize, 400, {}, 0, 0, false, 0, 0, ui::ui_font_family("No Such Family"));
    auto b = layout("Haxi");
    EXPECT_DOUBLE_EQ(a.width, b.width);
    EXPECT_DOUBLE_EQ(a.height, b.height);
}

TEST_F(Text, MeasuresWidthsHeightsAndStops) {
    auto t = layout("Hxa");
    ASSERT_EQ(t.lines.size(), 1);
    EXPECT_NEAR(t.width, 15.40 + 12.12 + 12.55, kTol);
    EXPECT_NEAR(t.widthWithTrailing, t.width, 1e-9);
    EXPECT_NEAR(t.height, kLine, kTol);
    const ui::TextLine& line = t.lines[0];
    EXPECT_EQ(offsets(line), (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_NEAR(line.stops[0].x, 0, kTol);
    EXPECT_NEAR(line.stops[1].x, 15.40, kTol);
    EXPECT_NEAR(line.stops[2].x, 27.52, kTol);
    EXPECT_NEAR(line.right, t.width, kTol);
    EXPECT_EQ(line.start, 0u);
    EXPECT_EQ(line.end, 3u);
    EXPECT_EQ(t.length, 3u);
    EXPECT_EQ(t.text, "Hxa"_s);

    // Bold, monospaced and larger sizes measure by their own advances.
    EXPECT_NEAR(layout("aaa", kSize, 700).width, 3 * 13.82, kTol);
    EXPECT_NEAR(layout("iii", kSize, 400, {}, 0, 0, false, 0, 0, {1, 0}).width, 3 * 12.33, kTol);
    EXPECT_NEAR(layout("a", 2 * kSize).width, 2 * 12.55, kTol);
}

TEST_F(Text, TrailingWhiteSpaceCountsOnlyInTheWidthWithTrailing) {
    auto t = layout("a  ");
    EXPECT_NEAR(t.width, 12.55, kTol);
    EXPECT_NEAR(t.widthWithTrailing, 12.55 + 2 * 6.51, kTol);
    EXPECT_NEAR(t.lines[0].right, 12.55 + 2 * 6.51, kTol);
}

TEST_F(Text, LineBreaksMakeLinesThatOwnTheirBreak) {
    auto t = layout("ab\n");
    ASSERT_EQ(t.lines.size(), 2);
    EXPECT_EQ(t.lines[0].end, 3u);
    EXPECT_EQ(offsets(t.lines[0]), (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_NEAR(t.lines[0].right, 12.55 + 13.00, 0.1); // the break adds no width
    EXPECT_EQ(t.lines[1].start, 3u);
    EXPECT_EQ(t.lines[1].end, 3u);
    EXPECT_EQ(offsets(t.lines[1]), (std::vector<uint64_t>{3}));
    EXPECT_NEAR(t.lines[1].top, t.lines[0].bottom, 1e-9);
    EXPECT_NEAR(t.height, 2 * kLine, 2 * kTol);

    auto crlf = layout("a\r\nb");
    ASSERT_EQ(crlf.lines.size(), 2);
    EXPECT_EQ(crlf.lines[0].end, 3u);
    EXPECT_EQ(offsets(crlf.lines[0]), (std::vector<uint64_t>{0, 1}));
}

TEST_F(Text, EmptyTextHasOneLineWithOneStop) {
    auto t = layout("");
    ASSERT_EQ(t.lines.size(), 1);
    EXPECT_EQ(offsets(t.lines[0]), (std::vector<uint64_t>{0}));
    EXPECT_EQ(t.lines[0].end, 0u);
    EXPECT_NEAR(t.height, kLine, kTol);
    EXPECT_EQ(t.width, 0);
    EXPECT_TRUE(t.layout);
}

TEST_F(Text, CharactersBeyondTheBasicPlaneAndRunRanges) {
    // "a", U+1F600 (4 bytes, 2 UTF-16 units), "b".
    std::string text = "a\xF0\x9F\x98\x80"
                       "b";
    ui::LayoutRun inside{-1, 0, 0, 400, 0, 2, 6, 1, 0xFF0000FF}; // starts inside the emoji: moves to "b"
    ui::LayoutRun outside{-1, 0, 0, 400, 0, 10, 20, 1, 0xFF00FF00};
    ui::LayoutRun first{-1, 0, 0, 400, 0, 0, 5, 1, 0xFF00FF00};
    ui::LayoutRun overlapping{-1, 0, 0, 400, 0, 0, 1, 1, 0xFFFF0000};
    std::vector<ui::LayoutRun> runs = {inside, outside, first, overlapping};
    auto t = layout(text, kSize, 400, runs);
    EXPECT_EQ(offsets(t.lines[0]), (std::vector<uint64_t>{0, 1, 5}));
    ASSERT_EQ(t.colorRanges.size(), 3);
    EXPECT_EQ(t.colorRanges[0], (ui::ColorRange{3, 1, 0xFF0000FF}));
    EXPECT_EQ(t.colorRanges[1], (ui::ColorRange{0, 3, 0xFF00FF00}));
    EXPECT_EQ(t.colorRanges[2], (ui::ColorRange{0, 1, 0xFFFF0000}));
}

TEST_F(Text, FontRunsChangeTheRangeTheyCover) {
    ui::LayoutRun bold{0, 0, kSize, 700, 0, 0, 1, 0, 0};
    std::vector<ui::LayoutRun> runs = {bold};
    auto t = layout("aa", kSize, 400, runs);
    EXPECT_NEAR(t.lines[0].stops[1].x, 13.82, kTol);
    EXPECT_NEAR(t.width, 13.82 + 12.55, kTol);
    // A later run wins where runs overlap, even one that starts earlier.
    ui::LayoutRun big{0, 0, 2 * kSize, 400, 0, 1, 2, 0, 0};
    ui::LayoutRun boldBoth{0, 0, kSize, 700, 0, 0, 2, 0, 0};
    std::vector<ui::LayoutRun> both = {big, boldBoth};
    auto u = layout("aa", kSize, 400, both);
    EXPECT_NEAR(u.width, 2 * 13.82, kTol);
}

TEST_F(Text, WrappingBreaksAtSpacesAndInsideLongWords) {
    auto t = layout("aaaa aaaa", kSize, 400, {}, 0, 0, true, 60);
    ASSERT_EQ(t.lines.size(), 2);
    EXPECT_EQ(t.lines[0].end, 5u);
    EXPECT_EQ(t.lines[1].start, 5u);
    EXPECT_NEAR(t.width, 4 * 12.55, kTol);
    EXPECT_EQ(ui::ui_edit_line_end(t, 2), 4u); // before the space at which it wrapped

    auto word = layout("aaaaaaaa", kSize, 400, {}, 0, 0, true, 30);
    EXPECT_EQ(word.lines.size(), 4);
    EXPECT_EQ(word.lines[1].start, 2u);
}

TEST_F(Text, AlignmentShrinksTheBoxToTheText) {
    auto left = layout("Hxa");
    auto centre = layout("Hxa", kSize, 400, {}, 0, 0, false, 0, 1);
    auto right = layout("Hxa", kSize, 400, {}, 0, 0, false, 0, 2);
    EXPECT_NEAR(centre.lines[0].stops[0].x, 0.25, 1e-6);
    EXPECT_NEAR(right.lines[0].stops[0].x, 0.5, 1e-6);
    EXPECT_DOUBLE_EQ(centre.width, left.width);
    auto two = layout("H\naaa", kSize, 400, {}, 0, 0, false, 0, 2);
    EXPECT_NEAR(two.lines[0].stops[0].x, (3 * 12.55 + 0.5) - 15.40, kTol);
}

TEST_F(Text, UniformLineSpacing) {
    auto rel = layout("a\nb\nc", 10, 400, {}, 2, 1.45);
    ASSERT_EQ(rel.lines.size(), 3);
    for (const ui::TextLine& l : rel.lines)
        EXPECT_NEAR(l.bottom - l.top, 14.5, 1e-5);
    EXPECT_NEAR(rel.height, 43.5, 1e-4);
    auto abs = layout("a\nb", 40, 400, {}, 1, 20);
    EXPECT_NEAR(abs.lines[1].top, 20, 1e-9);
    EXPECT_NEAR(abs.height, 40, 1e-9);
}

TEST_F(Text, FallbackLayoutWhenTheFontCannotBeMade) {
    for (double size : {0.0, -5.0, double(NAN), 1e9}) {
        auto t = layout("abc", size);
        EXPECT_FALSE(t.layout) << size;
        ASSERT_EQ(t.lines.size(), 1);
        EXPECT_EQ(offsets(t.lines[0]), (std::vector<uint64_t>{0}));
        EXPECT_EQ(t.lines[0].end, 3u);
        EXPECT_EQ(t.width, 0);
        if (std::isfinite(size)) {
            EXPECT_DOUBLE_EQ(t.height, size * 1.2);
        }
    }
}

TEST_F(Text, BrokenUtf8AndNulKeepTheirByteOffsets) {
    std::string text("a\xFF"
                     "b\0c",
                     5);
    auto t = layout(text);
    EXPECT_EQ(t.length, 5u);
    EXPECT_EQ(offsets(t.lines[0]), (std::vector<uint64_t>{0, 1, 2, 3, 4}));
}

TEST_F(Text, SimpleLayoutsAndMeasuring) {
    EXPECT_FALSE(ui::ui_text_layout_simple(""_s, 10, 0, false, std::nullopt, true, 0));
    EXPECT_FALSE(ui::ui_text_layout_simple("a"_s, 0, 0, false, std::nullopt, true, 0));
    EXPECT_FALSE(ui::ui_text_layout_simple("a"_s, INFINITY, 0, false, std::nullopt, true, 0));
    auto bold = ui::ui_text_layout_simple("aaa"_s, kSize, 3, false, std::nullopt, true, 0);
    ASSERT_TRUE(bold);
    EXPECT_NEAR(bold->width, 3 * 13.82, kTol);
    EXPECT_EQ(bold->defaultColor, 0xFF000000u);
    // The cache's one-call settings are put back.
    EXPECT_FALSE(ui::ui_canvas_text_format_cache().noKerning);
    EXPECT_EQ(ui::ui_canvas_text_format_cache().letterSpacing, 0);

    double plain = ui::ui_canvas_measure_text("ab"_s, kSize, 0, false, std::nullopt, true, 0);
    double blank = ui::ui_canvas_measure_text("ab "_s, kSize, 0, false, std::nullopt, true, 0);
    double spaced = ui::ui_canvas_measure_text("ab"_s, kSize, 0, false, std::nullopt, true, 3);
    EXPECT_NEAR(blank - plain, 6.51, kTol);
    EXPECT_GT(spaced, plain + 2.9);
    EXPECT_EQ(ui::ui_canvas_measure_text(""_s, kSize, 0, false, std::nullopt, true, 0), 0);
    EXPECT_EQ(ui::ui_canvas_measure_text("a"_s, -1, 0, false, std::nullopt, true, 0), 0);

    EXPECT_DOUBLE_EQ(ui::ui_canvas_limit_spacing(0.123), 0.12);
    EXPECT_DOUBLE_EQ(ui::ui_canvas_limit_spacing(0.004), 0);
    EXPECT_DOUBLE_EQ(ui::ui_canvas_limit_spacing(0.006), 0.01);
    EXPECT_DOUBLE_EQ(ui::ui_canvas_limit_spacing(5000), 1000);
    EXPECT_DOUBLE_EQ(ui::ui_canvas_limit_spacing(NAN), 0);
}

TEST_F(Text, GlyphRunsAndPositions) {
    auto t = ui::ui_text_layout_simple("Hxa"_s, kSize, 0, false, std::nullopt, false, 0);
    ASSERT_TRUE(t);
    auto runs = ui::ui_text_glyph_runs(*t);
    ASSERT_EQ(runs.size(), 1);
    const ui::GlyphRun& run = runs[0];
    EXPECT_EQ(run.glyphs.size(), 3);
    EXPECT_NEAR(run.emSize, kSize, 1e-3);
    EXPECT_FALSE(run.rightToLeft);
    EXPECT_NEAR(run.originY, 1901.0 / 100, 0.05); // the baseline: the ascent below the top
    EXPECT_EQ(run.textPositions[2], std::optional<uint32_t>(2));
    EXPECT_EQ(ui::ui_native_font_family(run.fontFace), "DejaVu Sans"_s);

    auto pos = ui::ui_text_glyph_positions("ab\n"_s, kSize, 0, false, std::nullopt, false, 0);
    ASSERT_GE(pos.size(), 10);
    EXPECT_NEAR(pos[0], 0, kTol);
    EXPECT_NEAR(pos[2], 12.55, kTol); // advance of "a"
    EXPECT_NEAR(pos[5], 12.55, kTol); // x of "b"
    EXPECT_EQ(pos[8], 1);             // "b" is character 1
    EXPECT_EQ(pos[9], 2);             // and its range stops before the line feed

    EXPECT_TRUE(ui::ui_text_glyph_positions("a"_s, 0, 0, false, std::nullopt, true, 0).empty());
    EXPECT_TRUE(ui::ui_text_glyph_positions(""_s, 10, 0, false, std::nullopt, true, 0).empty());
    EXPECT_TRUE(ui::ui_text_glyph_positions("a"_s, NAN, 0, false, std::nullopt, true, 0).empty());
}

TEST_F(Text, LigaturesAreOneGlyphWithTheWholeRange) {
    auto pos = ui::ui_text_glyph_positions("fi"_s, 100, 0, false, std::nullopt, true, 0);
    if (pos.size() == 5) {
        EXPECT_EQ(pos[3], 0);
        EXPECT_EQ(pos[4], 2);
        auto t = layout("fi");
        EXPECT_EQ(offsets(t.lines[0]), (std::vector<uint64_t>{0})); // one cluster, one stop
    } else {
        ASSERT_EQ(pos.size(), 10); // the font joins nothing: two glyphs
        EXPECT_EQ(pos[4], 1);
    }
}

TEST_F(Text, OutlinesAreClosedFiguresInLayoutCoordinates) {
    auto t = ui::ui_text_layout_simple("lo"_s, kSize, 0, false, std::nullopt, true, 0);
    ASSERT_TRUE(t);
    ui::CanvasPath outline = ui::ui_text_outline(*t);
    ASSERT_FALSE(outline.empty());
    EXPECT_EQ(outline[0].kind, ui::PathKind::Move);
    EXPECT_EQ(outline.back().kind, ui::PathKind::Close);
    double minY = 1e9, maxY = -1e9, maxX = -1e9;
    int moves = 0, closes = 0;
    for (const ui::PathElement& e : outline) {
        moves += e.kind == ui::PathKind::Move;
        closes += e.kind == ui::PathKind::Close;
        if (e.kind == ui::PathKind::Move || e.kind == ui::PathKind::Line) {
            minY = std::min(minY, e.y0), maxY = std::max(maxY, e.y0), maxX = std::max(maxX, e.x0);
        }
    }
    EXPECT_EQ(moves, closes);
    EXPECT_EQ(moves, 3); // "l" has one contour, "o" two
    EXPECT_GT(minY, 0);
    EXPECT_LE(maxY, 19.02); // nothing below the baseline
    EXPECT_LT(maxX, t->width);
}

TEST_F(Text, CanvasTextPlacesTheAnchoredBox) {
    std::optional<ui::TextLayout> probe =
        ui::ui_text_layout_simple("Hxa"_s, 10, 0, false, std::nullopt, true, 0);
    ASSERT_TRUE(probe);
    double w = probe->width, h = probe->height;
    auto cmds = record([](double, double) {
        ui::ui_canvas_text("Hxa"_s, 100, 50, 10, ui::CanvasColor::theme(3), 0, 1, 0,
                           ui::CanvasColor::theme(0), 0, false, std::nullopt, true, 0);
        ui::ui_canvas_text("Hxa"_s, 100, 50, 10, ui::CanvasColor::theme(3), 0, 8, 0,
                           ui::CanvasColor::theme(0), 0, false, std::nullopt, true, 0);
        ui::ui_canvas_text(""_s, 100, 50, 10, ui::CanvasColor::theme(3), 0, 8, 0, ui::CanvasColor::theme(0),
                           0, false, std::nullopt, true, 0);
    });
    ASSERT_EQ(cmds.size(), 2);
    const auto& centre = std::get<ui::CanvasCommand::DrawText>(cmds[0].payload);
    EXPECT_NEAR(centre.transform.dx, 100 - w / 2, 1e-9);
    EXPECT_NEAR(centre.transform.dy, 50 - h / 2, 1e-9);
    EXPECT_EQ(centre.fill, (std::optional<ui::Rgba8>(ui::Rgba8{255, 59, 48, 255})));
    EXPECT_FALSE(centre.hasOutline);
    const auto& corner = std::get<ui::CanvasCommand::DrawText>(cmds[1].payload);
    EXPECT_NEAR(corner.transform.dx, 100 - w, 1e-9);
    EXPECT_NEAR(corner.transform.dy, 50 - h, 1e-9);
}

TEST_F(Text, CanvasTextTurnsWithTheCanvasButScalesOnlyByTheLineScale) {
    auto cmds = record([](double, double) {
        ui::ui_canvas_scale_xy(1, -1);
        ui::ui_canvas_text("a"_s, 10, 20, 10, ui::CanvasColor::theme(0), 0, 5, 0, ui::CanvasColor::theme(0),
                           0, false, std::nullopt, true, 0);
        ui::ui_canvas_scale_xy(2, -2);
        ui::ui_canvas_text("a"_s, 0, 0, 10, ui::CanvasColor::theme(0), 0, 5, 0, ui::CanvasColor::theme(0), 0,
                           false, std::nullopt, true, 0);
        ui::ui_canvas_scale(2);
        ui::ui_canvas_text("a"_s, 0, 0, 10, ui::CanvasColor::theme(0), 0, 5, 0, ui::CanvasColor::theme(0),
                           1.5, false, std::nullopt, true, 0);
    });
    ASSERT_EQ(cmds.size(), 3);
    const auto& mirrored = std::get<ui::CanvasCommand::DrawText>(cmds[0].payload);
    EXPECT_EQ(mirrored.transform, (ui::Affine2D{1, 0, -0.0, 1, 10, -20}));
    const auto& scaledXY = std::get<ui::CanvasCommand::DrawText>(cmds[1].payload);
    const auto& scaled = std::get<ui::CanvasCommand::DrawText>(cmds[2].payload);
    EXPECT_NEAR(scaledXY.layout->height, 10 * 1.1640625, kTol); // size stays 10
    EXPECT_NEAR(scaled.layout->height, 20 * 1.1640625, kTol);   // line scale 2: size 20
    EXPECT_TRUE(scaled.hasOutline);
    EXPECT_DOUBLE_EQ(scaled.outlineWidth, 2 * 1.5 * 2);
}

TEST_F(Text, CanvasTextPathIsTransformedLikeAnyPath) {
    ui::CanvasPath upright, mirrored;
    record([&](double, double) {
        ui::ui_canvas_add_text_path("l"_s, 0, 0, kSize, 0, 5, false, std::nullopt, true, 0);
        upright = ui::ui_canvas_current()->path;
        ui::ui_canvas_begin_path();
        ui::ui_canvas_scale_xy(1, -1);
        ui::ui_canvas_add_text_path("l"_s, 0, 0, kSize, 0, 5, false, std::nullopt, true, 0);
        mirrored = ui::ui_canvas_current()->path;
    });
    ASSERT_EQ(upright.size(), mirrored.size());
    ASSERT_FALSE(upright.empty());
    for (int64_t i = 0; i < upright.size(); ++i) {
        EXPECT_DOUBLE_EQ(upright[i].x0, mirrored[i].x0);
        EXPECT_DOUBLE_EQ(upright[i].y0, -mirrored[i].y0);
    }
}

TEST_F(Text, ViewTreeServiceLaysOutWithPango) {
    ui::svc::TextLayoutRequest r;
    r.text = "Hxa";
    r.style.size = kSize;
    ui::svc::TextLayout t = ui::svc::ui_text_layout(ui::ui_pango_text_service(), r);
    ASSERT_EQ(t.lineCount(), 1);
    EXPECT_NEAR(t.height(), kLine, kTol);
    const ui::TextLayout* pango = ui::ui_pango_layout_of(t);
    ASSERT_TRUE(pango);
    EXPECT_EQ(pango->text, "Hxa"_s);
    EXPECT_DOUBLE_EQ(t.width(), pango->width);
    EXPECT_EQ(ui::ui_pango_layout_of(ui::svc::ui_text_layout(ui::svc::simpleTextService(), r)), nullptr);
}

TEST_F(Text, EachThreadHasItsOwnFactories) {
    ui::GraphicsFactories& a = ui::ui_graphics_factories();
    EXPECT_EQ(&ui::ui_graphics_factories(), &a);
    PangoFontMap* other = nullptr;
    std::thread([&] { other = ui::ui_graphics_factories().fontMap; }).join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, a.fontMap);
}

TEST_F(Text, RightToLeftRunsHaveStopsInByteOrderFromTheRight) {
    auto t = layout("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"); // four Hebrew letters, two bytes each
    ASSERT_EQ(t.lines.size(), 1);
    EXPECT_EQ(offsets(t.lines[0]), (std::vector<uint64_t>{0, 2, 4, 6}));
    EXPECT_NEAR(t.lines[0].stops[0].x, t.width, kTol); // the first letter's leading edge is on the right
    EXPECT_GT(t.lines[0].stops[1].x, t.lines[0].stops[2].x);
    auto runs = ui::ui_text_glyph_runs(t);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].rightToLeft);
    EXPECT_NEAR(runs[0].originX, t.width, kTol);
    auto pos = ui::ui_text_glyph_positions("\xD7\xA9\xD7\x9C"_s, kSize, 0, false, std::nullopt, false, 0);
    ASSERT_EQ(pos.size(), 10);
    EXPECT_EQ(pos[3], 0); // the first glyph in logical order is the first letter, drawn on the right
    EXPECT_EQ(pos[4], 1);
    EXPECT_GT(pos[0], pos[5]);
}

TEST_F(Text, ASelectedLineBreakShowsAsAStubInEveryTextView) {
    ui::TextLayout t = layout("ab\ncd");
    ASSERT_EQ(t.lines.size(), 2);
    const ui::TextLine& first = t.lines[0];
    struct Case {
        uint64_t start, end;
        size_t rects;
        double firstRight; // x1 of the first rectangle
    };
    double ab = first.right;
    for (const Case& c : {Case{2, 3, 1, ab + 4},   // only the line break: a 4-wide stub after "ab"
                          Case{0, 3, 1, ab + 0},   // "ab" and its break: the line's right edge...
                          Case{1, 4, 2, ab + 0},   // ...or 4 past x0, whichever is larger
                          Case{3, 5, 1, -1},       // inside the last line only
                          Case{2, 2, 0, -1}}) {
        std::vector<ui::TextRangeRect> r = ui::ui_text_range_rects(t, c.start, c.end);
        ASSERT_EQ(r.size(), c.rects) << c.start << ".." << c.end;
        if (c.firstRight >= 0) {
            EXPECT_NEAR(r[0].x1, std::max(c.firstRight, r[0].x0 + 4), kTol) << c.start << ".." << c.end;
        }
    }
    // The painter's selection uses the same rule: a selected break alone is still visible.
    ui::CaretGeometry g = ui::ui_text_caret_geometry(t, 2, 3);
    ASSERT_EQ(g.selection.size(), 1u);
    EXPECT_NEAR(g.selection[0].width, 4, kTol);
}
