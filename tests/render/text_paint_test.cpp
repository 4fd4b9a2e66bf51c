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
    EXPECT_EQ(pixel(rgba, 200, 80, 112), 0xFF0000u);  // first stroke
    EXPECT_EQ(pixel(rgba, 200, 96, 112), 0xFF0000u);  // second stroke
    EXPECT_EQ(pixel(rgba, 200, 88, 112), 0x000000u);  // between them
    EXPECT_EQ(pixel(rgba, 200, 80, 100), 0x000000u);  // above the strokes' tops (y 48 -> pixel 104)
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
