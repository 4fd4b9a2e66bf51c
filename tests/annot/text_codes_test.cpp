// In-line codes of single-line text and font-file helpers, as tables of input and expected output.
#include "annot/mtext.hpp"
#include "annot/text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zed;
using namespace rt::literals;

struct ExpandCase {
    const char* input;
    const char* text;
    bool underline, overline, strike;
};

TEST(TextCodes, ExpandsPercentCodesAndEscapes) {
    const ExpandCase cases[] = {
        {"Dia %%c50", "Dia \u00D850", false, false, false},
        {"%%P0.5", "\u00B10.5", false, false, false},
        {"%%uTitle%%u", "Title", true, false, false},
        {"%%oA%%K", "A", false, true, true},
        {"100%%%", "100%", false, false, false},
        {"50%%", "50%%", false, false, false},
        {"%%12", "%%12", false, false, false},
        {"%%1234", "{4", false, false, false},
        {"%%176", "\u00B0", false, false, false},
        {"%%065", "A", false, false, false},
        {"\\U+00B0", "\u00B0", false, false, false},
        {"\\u+00b0", "\u00B0", false, false, false},
        {"x\\U+D83Dy", "xy", false, false, false},
        {"\\U+12G4", "\\U+12G4", false, false, false},
        {"\\U+41", "\\U+41", false, false, false},
        {"\\\\U+0041", "\\A", false, false, false},
        {"5% off", "5% off", false, false, false},
        {"", "", false, false, false},
    };
    for (const ExpandCase& c : cases) {
        annot::ExpandedText t = annot::expandTextCodes(rt::Str(c.input));
        EXPECT_EQ(t.text.view(), c.text) << c.input;
        EXPECT_EQ(t.underline, c.underline) << c.input;
        EXPECT_EQ(t.overline, c.overline) << c.input;
        EXPECT_EQ(t.strikethrough, c.strike) << c.input;
    }
}

TEST(TextCodes, HexCodesAndCharacters) {
    EXPECT_EQ(annot::parseHexCode("00b0"_s), 0xB0);
    EXPECT_EQ(annot::parseHexCode(""_s), std::nullopt);
    EXPECT_EQ(annot::parseHexCode("12g4"_s), std::nullopt);
    EXPECT_EQ(annot::parseHexCode("10FFFF"_s), 0x10FFFF);
    EXPECT_EQ(annot::parseHexCode("1100000"_s), std::nullopt);
    EXPECT_EQ(annot::charOfCode(0x20AC).view(), "\u20AC");
    EXPECT_TRUE(annot::charOfCode(0xD800).empty());
    EXPECT_TRUE(annot::charOfCode(0x110000).empty());
    EXPECT_EQ(annot::firstCodePoint("\u00D8x"_s), 0xD8);
    EXPECT_EQ(annot::firstCodePoint(""_s), 0);
}

TEST(TextCodes, FontFileKeysAndStrokeFontTest) {
    EXPECT_EQ(annot::fontFileKey("C:\\Fonts\\ArialBD.TTF"_s).view(), "arialbd");
    EXPECT_EQ(annot::fontFileKey("  Fonts/Times.ttf "_s).view(), "times");
    EXPECT_EQ(annot::fontFileKey("swiss"_s).view(), "swiss");
    const std::pair<const char*, bool> shx[] = {
        {"txt", true}, {"romans.shx", true}, {"", true}, {"foo", true},
        {"arial", false}, {"Arial.TTF", false}, {"x.otf", false}, {"timesbd", false},
    };
    for (auto [name, expected] : shx) EXPECT_EQ(annot::isShxFont(rt::Str(name)), expected) << name;
    EXPECT_DOUBLE_EQ(annot::shxWidthFactor("txt"_s), 1.05);
    EXPECT_DOUBLE_EQ(annot::shxWidthFactor("arial.ttf"_s), 1.0);
}

TEST(TextCodes, TtfTableHasItsEntriesInOrder) {
    const auto& names = annot::annotTtfNames();
    EXPECT_EQ(names.size(), 44);
    rt::List<rt::Str> keys = names.keys();
    EXPECT_EQ(keys[0].view(), "arial");
    EXPECT_EQ(keys[3].view(), "arialbi");
    EXPECT_EQ(keys[keys.size() - 2].view(), "palabi");
    EXPECT_EQ(keys[keys.size() - 1].view(), "pala");
    EXPECT_EQ(names.get("courbi"_s)->family.view(), "Courier New");
    EXPECT_TRUE(names.get("courbi"_s)->bold);
    EXPECT_TRUE(names.get("isocpeui"_s)->italic);
}

TEST(TextCodes, MeasuringGrowsWithSizeAndIsZeroForNothing) {
    double w1 = annot::measureTextWidth("Hello"_s, 1.0, ""_s, false, false);
    double w2 = annot::measureTextWidth("Hello"_s, 2.0, ""_s, false, false);
    EXPECT_GT(w1, 0.0);
    EXPECT_NEAR(w2, 2 * w1, 1e-9);
    EXPECT_EQ(annot::measureTextWidth(""_s, 2.0, ""_s, false, false), 0.0);
    EXPECT_EQ(annot::measureTextWidth("x"_s, 0.0, ""_s, false, false), 0.0);
    EXPECT_EQ(annot::measureTextWidth("x"_s, std::nan(""), ""_s, false, false), 0.0);
    // Huge heights scale instead of reaching the shaper.
    EXPECT_NEAR(annot::measureTextWidth("Hello"_s, 1e200, ""_s, false, false) / 1e200, w1, 1e-9);
}

} // namespace
