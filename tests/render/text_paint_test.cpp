// Text painted offscreen and checked at a few pixels: a stroke-font text lands exactly on its glyph
// strokes; a TrueType text puts its colour inside its box and nowhere far from it.
#include "fixture.hpp"
#include "render/paint.hpp"
#include "shx/shx_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zed;
using namespace rt::literals;

uint32_t pixel(const rt::Bytes& rgba, int width, int x, int y) {
    const auto* p = reinterpret_cast<const uint8_t*>(rgba.view().data()) + (size_t(y) * width + x) * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

TEST(TextPainting, StrokeFontAndTrueTypeTextProbes) {
    core::Drawing d = rtest::fixtureDrawing();
    core::TextStyle mono;
    mono.name = "Mono"_s;
    mono.font = "mono.shx"_s;
    d.textStyles.push(mono);
    // "II" in the stroke font, height 10: strokes at x 40.25 and 48.25, from y 40 up to 48.
    core::TextData strokes;
    strokes.x = 40.25;
    strokes.y = 40;
    strokes.height = 10;
    strokes.contents = "II"_s;
    strokes.style = "Mono"_s;
    core::addEntity(d, rtest::entityOf(strokes, "Red"));
    // "W" in TrueType, height 10, at (10, 80): its glyph fills part of pixels x 20..50, y 20..40.
    core::TextData tt;
    tt.x = 10;
    tt.y = 80;
    tt.height = 10;
    tt.contents = "W"_s;
    core::addEntity(d, rtest::entityOf(tt, "green"));

    render::DisplayOptions options;
    options.shxFonts.set("mono"_s, shxtest::monoFont());
    render::DisplayList list = render::buildDisplayList(d, options);
    render::PaintArgs a;
    a.centerX = 50;
    a.centerY = 50;
    a.scale = 2;
    a.width = 200;
    a.height = 200;
    a.background = 0x000000;
    a.fillBackground = true;
    rt::Bytes rgba = render::paintToRgba(list, a);
    ASSERT_EQ(rgba.size(), 200 * 200 * 4);
    // Drawing (x, y) lands on pixel ((x - 50) * 2 + 100, 100 - (y - 50) * 2).
    EXPECT_EQ(pixel(rgba, 200, 80, 112), 0xFF0000u); // first stroke
    EXPECT_EQ(pixel(rgba, 200, 96, 112), 0xFF0000u); // second stroke
    EXPECT_EQ(pixel(rgba, 200, 88, 112), 0x000000u); // between them
    EXPECT_EQ(pixel(rgba, 200, 80, 100), 0x000000u); // above the strokes' tops (y 48 -> pixel 104)
    int green = 0, stray = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (pixel(rgba, 200, x, y) != 0x00FF00u) continue;
            if (x >= 18 && x <= 60 && y >= 14 && y <= 44)
                ++green;
            else
                ++stray;
        }
    EXPECT_GT(green, 20);
    EXPECT_EQ(stray, 0);
}

} // namespace

namespace {

// Counts the pixels of a colour inside and outside a pixel rectangle.
std::pair<int, int> colourInside(const rt::Bytes& rgba, uint32_t colour, int x0, int y0, int x1, int y1) {
    int in = 0, out = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (pixel(rgba, 200, x, y) != colour) continue;
            (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? in : out) += 1;
        }
    return {in, out};
}

TEST(TextPainting, StretchedAndMirroredTextFollowsItsFrame) {
    render::PaintArgs a;
    a.centerX = 50;
    a.centerY = 50;
    a.scale = 2;
    a.width = 200;
    a.height = 200;
    a.background = 0x000000;
    a.fillBackground = true;
    for (bool backward : {false, true}) {
        core::Drawing d = rtest::fixtureDrawing();
        core::TextData t;
        t.x = 50;
        t.y = 50;
        t.height = 10;
        t.widthFactor = 2; // drawn from its outlines
        t.backward = backward;
        t.contents = "HH"_s;
        core::addEntity(d, rtest::entityOf(t, "green"));
        rt::Bytes rgba = render::paintToRgba(render::buildDisplayList(d, {}), a);
        // Cap height 10 -> pixel rows 60 to 100; the text runs right of the anchor (pixel 100), or
        // left of it when backward.
        auto [in, out] = backward ? colourInside(rgba, 0x00FF00u, 0, 56, 102, 102)
                                  : colourInside(rgba, 0x00FF00u, 98, 56, 200, 102);
        EXPECT_GT(in, 200) << backward;
        EXPECT_EQ(out, 0) << backward;
        // Twice as wide as plain: "HH" of cap height 10 reaches past 20 units (40 pixels) from the anchor.
        auto [far, rest] = backward ? colourInside(rgba, 0x00FF00u, 0, 56, 60, 102)
                                    : colourInside(rgba, 0x00FF00u, 140, 56, 200, 102);
        EXPECT_GT(far, 0) << backward;
        (void)rest;
    }
}

} // namespace
