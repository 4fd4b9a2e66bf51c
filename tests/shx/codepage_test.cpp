// Big-font code pages: the tables' telling records, first and last records, the pages a big font
// tries, and characters reaching the big font through them.
#include "shx/codepage.hpp"
#include "shx/text.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zed;
using namespace rt::literals;

TEST(CodePages, TellingRecords) {
    struct Case {
        const char* page;
        int64_t code, dbcs;
    };
    const Case cases[] = {
        {"gb2312", 0xB0, 0xA1E3},   {"gb2312", 0x4E00, 0xD2BB}, {"gb2312", 0x3000, 0xA1A1},
        {"gb2312", 0x4E2D, 0xD6D0}, {"big5", 0xB0, 0xA258},     {"big5", 0x4E00, 0xA440},
        {"big5", 0x3000, 0xA140},   {"big5", 0x4E2D, 0xA4A4},   {"sjis", 0xB0, 0x818B},
        {"sjis", 0x4E00, 0x88EA},   {"sjis", 0x3000, 0x8140},   {"ksc", 0xB0, 0xA1C6},
        {"ksc", 0xAC00, 0xB0A1},    {"ksc", 0x4E00, 0xECE9},    {"ksc", 0x20AC, 0xA2E6},
        {"ksc", 0xA1, 0xA2AE},      {"ksc", 0xFFE6, 0xA3DC},    {"gb2312", 0xA4, 0xA1E8},
        {"big5", 0xFFE3, 0xA1C3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shx::codePageLookup(rt::Str(c.page), c.code), c.dbcs)
            << c.page << " " << std::hex << c.code;
    EXPECT_EQ(shx::codePageLookup("gb2312"_s, 0x41), std::nullopt);
    EXPECT_EQ(shx::codePageLookup("gb2312"_s, 0x1F600), std::nullopt);
    EXPECT_EQ(shx::codePageLookup("ebcdic"_s, 0x4E2D), std::nullopt);
    EXPECT_EQ(shx::shxCpGb2312().byteSize(), 8 * 7445);
    EXPECT_EQ(shx::shxCpBig5().byteSize(), 8 * 13706);
    EXPECT_EQ(shx::shxCpSjis().byteSize(), 8 * 6879);
    EXPECT_EQ(shx::hexWordAt("00B0A1E3", 4), 0xA1E3);
}

TEST(CodePages, PagesOfBigFontsAndGlyphChoice) {
    auto pages = [](const char* name) {
        shx::ShxFont f;
        f.name = rt::Str(name);
        return shx::codePagesFor(f);
    };
    EXPECT_EQ(pages("gbcbig"), (rt::List<rt::Str>{"gb2312"_s}));
    EXPECT_EQ(pages("chineset"), (rt::List<rt::Str>{"big5"_s}));
    EXPECT_EQ(pages("@extfont2"), (rt::List<rt::Str>{"sjis"_s}));
    EXPECT_EQ(pages("whgdtxt"), (rt::List<rt::Str>{"ksc"_s}));
    EXPECT_EQ(pages("gwhtxt").size(), 4);

    shx::ShxFont main;
    main.shapes.set(63, rt::Bytes::of(std::string("\x14", 1)));
    shx::ShxFont big;
    big.kind = 1;
    big.name = "gbcbig"_s;
    big.shapes.set(0xD6D0, rt::Bytes::of(std::string("\x14", 1)));
    rt::List<shx::GlyphCode> g = shx::textToGlyphCodes("\u4E2D\u4E00"_s, main, big);
    ASSERT_EQ(g.size(), 2);
    EXPECT_EQ(g[0], (shx::GlyphCode{0xD6D0, true}));
    EXPECT_EQ(g[1], (shx::GlyphCode{63, false})); // the big font lacks it: "?"
    // An unlisted big font tries the next pages when the first one's code is missing.
    big.name = "mybig"_s;
    big.shapes = {};
    big.shapes.set(0xA4A4, rt::Bytes::of(std::string("\x14", 1)));
    EXPECT_EQ(shx::textToGlyphCodes("\u4E2D"_s, main, big)[0], (shx::GlyphCode{0xA4A4, true}));
}

} // namespace
