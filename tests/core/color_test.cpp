#include "core/color.hpp"

#include <gtest/gtest.h>

using namespace zed::core;

TEST(Palette, IndexToRgb) {
    struct Case {
        int64_t index, rgb;
    } cases[] = {{1, 0xFF0000},  {2, 0xFFFF00},  {6, 0xFF00FF},   {8, 0x808080},   {9, 0xC0C0C0},
                 {10, 0xFF0000}, {11, 0xFF7F7F}, {12, 0xA50000},  {13, 0xA55252},  {18, 0x260000},
                 {20, 0xFF3F00}, {21, 0xFF9F7F}, {249, 0x261317}, {250, 0x333333}, {255, 0xFFFFFF},
                 {7, -1},        {0, -1},        {256, -1},       {-3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(aciToRgb(c.index), c.rgb) << "index " << c.index;
    EXPECT_EQ(aciTable().size(), 256);
    EXPECT_EQ(aciTable()[7], 0xFFFFFF);
}

TEST(Palette, NearestIndex) {
    struct Case {
        int64_t rgb, index;
    } cases[] = {{0x000000, 18}, {0xFFFFFF, 7}, {0x808080, 8},  {0x7F7F7F, 8},
                 {0x0000FF, 5},  {0xFF0000, 1}, {0xFF7F7F, 11}, {0x261317, 249}};
    for (const Case& c : cases)
        EXPECT_EQ(nearestAci(c.rgb), c.index) << std::hex << c.rgb;
    // Every palette colour other than a repeat finds its own index.
    for (int64_t i = 1; i <= 255; ++i) {
        if (i == 7) continue;
        int64_t found = nearestAci(aciToRgb(i));
        EXPECT_EQ(aciTable()[found], aciTable()[i]) << i;
        EXPECT_LE(found, i);
    }
}
