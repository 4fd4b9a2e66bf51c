// The shape byte code: vectors, pen, scale, stack, arcs, subshapes, vertical-only commands, and
// damaged or recursive code that must end.
#include "shx/decode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace zed;

shx::ShxFont fontWith(std::initializer_list<std::pair<int64_t, std::vector<uint8_t>>> shapes, int32_t kind = 0,
                      double above = 10) {
    shx::ShxFont f;
    f.kind = kind;
    f.above = above;
    for (const auto& [n, code] : shapes) f.shapes.set(n, rt::Bytes::of(code.data(), static_cast<int64_t>(code.size())));
    return f;
}

shx::ShxGlyph decode(std::vector<uint8_t> code, bool vertical = false) {
    return *shx::decodeShape(fontWith({{1, code}}), 1, vertical);
}

TEST(ShxDecode, VectorsPenAndScale) {
    struct Case {
        std::vector<uint8_t> code;
        std::vector<double> points;
        std::vector<int64_t> breaks;
        double ax, ay;
    };
    const Case cases[] = {
        {{0x14}, {0, 0, 0, 1}, {}, 0, 1},
        {{0x41}, {0, 0, 4, 2}, {}, 4, 2},
        {{2, 0x10, 1, 0x10, 0}, {1, 0, 2, 0}, {}, 2, 0},
        {{2, 0x30, 0x44}, {}, {}, 3, 4},                               // only moves
        {{3, 0, 0x20}, {0, 0, 2, 0}, {}, 2, 0},                         // factor 0 ignored
        {{3, 2, 0x20, 4, 4, 0x10}, {0, 0, 1, 0, 3, 0}, {}, 3, 0},       // halve, then double twice
        {{6, 0x10}, {0, 0, 1, 0}, {}, 1, 0},                            // pop from an empty stack
        {{5, 0x10, 6, 0x14}, {0, 0, 1, 0, 0, 0, 0, 1}, {2}, 0, 1},     // pop ends the stroke, moves back
        {{8, 3, 0xFE}, {0, 0, 3, -2}, {}, 3, -2},
        {{9, 1, 1, 2, 0, 0, 0, 0x10}, {0, 0, 1, 1, 3, 1, 4, 1}, {}, 4, 1},
        {{0x10, 2, 0x10, 1, 0x10}, {0, 0, 1, 0, 2, 0, 3, 0}, {2}, 3, 0},
        {{0x10, 0, 0x10}, {0, 0, 1, 0}, {}, 1, 0},                      // 0 ends the shape
        {{8, 3}, {}, {}, 0, 0},                                          // cut short
        {{9, 1, 1, 2}, {0, 0, 1, 1}, {}, 1, 1},                          // pair cut short: the 2 lifts the pen
        {{14, 8, 1, 1, 0x10}, {0, 0, 1, 0}, {}, 1, 0},                   // vertical-only skipped
        {{14}, {}, {}, 0, 0},
        {{14, 9, 1, 1, 0, 0, 0x10}, {0, 0, 1, 0}, {}, 1, 0},
    };
    for (const Case& c : cases) {
        shx::ShxGlyph g = decode(c.code);
        std::vector<double> pts(g.points.begin(), g.points.end());
        std::vector<int64_t> br(g.breaks.begin(), g.breaks.end());
        EXPECT_EQ(pts, c.points) << ::testing::PrintToString(c.code);
        EXPECT_EQ(br, c.breaks) << ::testing::PrintToString(c.code);
        EXPECT_DOUBLE_EQ(g.advanceX, c.ax) << ::testing::PrintToString(c.code);
        EXPECT_DOUBLE_EQ(g.advanceY, c.ay) << ::testing::PrintToString(c.code);
    }
    shx::ShxGlyph v = decode({14, 8, 1, 1, 0x10}, true);
    EXPECT_DOUBLE_EQ(v.advanceX, 2);
    EXPECT_FALSE(shx::decodeShape(fontWith({{1, {0x10}}}), 2, false));
    EXPECT_TRUE(shx::decodeShape(fontWith({{1, {}}}), 1, false)->points.empty());
}

TEST(ShxDecode, Arcs) {
    // A full circle of radius 1 from octant 0: 32 chords, ending where it began.
    shx::ShxGlyph full = decode({10, 1, 0x00});
    EXPECT_EQ(full.points.size(), 2 * 33);
    EXPECT_NEAR(full.advanceX, 0, 1e-12);
    EXPECT_NEAR(full.advanceY, 0, 1e-12);
    // Three octants clockwise from octant 1 (0x93): 12 chords; start at 45°, end at -90°.
    shx::ShxGlyph cw = decode({10, 1, 0x93});
    EXPECT_EQ(cw.points.size(), 2 * 13);
    const double r2 = std::sqrt(0.5);
    // Centre is (-cos 45°, -sin 45°); the end at -90° from it.
    EXPECT_NEAR(cw.advanceX, -r2, 1e-12);
    EXPECT_NEAR(cw.advanceY, -r2 - 1, 1e-12);
    // Bulge 127 is a half circle: (0,0) to (2,0) through (1,-1) counter-clockwise... i.e. below.
    shx::ShxGlyph half = decode({12, 2, 0, 127});
    EXPECT_NEAR(half.advanceX, 2, 1e-12);
    EXPECT_NEAR(half.advanceY, 0, 1e-12);
    double minY = 0;
    for (int64_t i = 1; i < half.points.size(); i += 2) minY = std::min(minY, half.points[i]);
    EXPECT_NEAR(minY, -1, 1e-9);
    EXPECT_EQ(decode({12, 2, 0, 0}).points.size(), 4);
    // Fractional arc, end offset 0: ends on the octant boundary after one octant.
    shx::ShxGlyph frac = decode({11, 0, 0, 0, 1, 0x01});
    EXPECT_NEAR(frac.advanceX, std::cos(std::numbers::pi / 4) - 1, 1e-12);
    EXPECT_NEAR(frac.advanceY, std::sin(std::numbers::pi / 4), 1e-12);
}

TEST(ShxDecode, SubshapesAndTheirLimits) {
    // A shape that draws one vector and calls itself draws nine (depths 0 to 8).
    shx::ShxFont self = fontWith({{1, {0x10, 7, 1}}});
    shx::ShxGlyph g = *shx::decodeShape(self, 1, false);
    EXPECT_DOUBLE_EQ(g.advanceX, 9);
    // A shape that calls itself twice at every level: the work budget ends it.
    shx::ShxFont fan = fontWith({{1, {0x10, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1}}});
    shx::ShxGlyph f = *shx::decodeShape(fan, 1, false);
    EXPECT_LE(f.points.size(), int64_t(1) << 21);
    // Unifont calls take two bytes.
    shx::ShxFont uni = fontWith({{0x4E2D, {0x20}}, {1, {7, 0x4E, 0x2D, 0x14}}}, 2);
    EXPECT_DOUBLE_EQ(shx::decodeShape(uni, 1, false)->advanceY, 1);
    // The extended big-font call runs the shape scaled from an offset and returns the pen.
    shx::ShxFont big = fontWith({{65, {0x80}}, {1, {7, 0, 0, 65, 1, 1, 4, 8}}}, 1, 8);
    shx::ShxGlyph b = *shx::decodeShape(big, 1, false);
    EXPECT_EQ(b.points, (rt::List<double>{1, 1, 5, 1})); // half width: 8 -> 4
    EXPECT_DOUBLE_EQ(b.advanceX, 0);
}

} // namespace
