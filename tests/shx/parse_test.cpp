// The SHX reader on small files written here: headers, the three kinds, damaged indexes and records.
#include "shx/names.hpp"
#include "shx/parse.hpp"
#include "shx/shx_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zed;
using namespace rt::literals;
using shxtest::put16;
using shxtest::Shape;
using shxtest::shapesFile;

rt::Bytes bytesOf(const std::string& s) {
    return rt::Bytes::of(s);
}

TEST(ShxParse, HeadersDecideKindOrRefuse) {
    struct Case {
        std::string header;
        int kind; // -1: no font
    };
    const Case cases[] = {
        {"AutoCAD-86 shapes 1.0\r\n", 0},
        {"AUTOCAD-86 SHAPES 1.1", 0},
        {"AutoCAD-86 unifont shapes", 2}, // unifont wins over shapes
        {"AutoCAD-86shapes 1.0", -1},     // the signature's blank is missing
        {"AutoCAD-85 shapes 1.0", -1},
        {"AutoCAD-86 nothing 1.0", -1},
    };
    for (const Case& c : cases) {
        std::optional<shx::ShxFont> f = shx::parseShxFont(shapesFile(shxtest::monoShapes(), c.header), "x"_s);
        if (c.kind < 0) {
            EXPECT_FALSE(f) << c.header;
        } else {
            ASSERT_TRUE(f) << c.header;
            EXPECT_EQ(f->kind, c.kind) << c.header;
        }
    }
    EXPECT_FALSE(shx::parseShxFont(bytesOf(std::string(23, 'a')), "x"_s));
    // 24 bytes whose 0x1A is the last byte: the body is missing for every kind.
    for (const char* word : {"shapes", "unifont", "bigfont"}) {
        std::string s = std::string("AutoCAD-86 ") + word;
        s.resize(23, ' ');
        s.push_back('\x1A');
        EXPECT_FALSE(shx::parseShxFont(bytesOf(s), "x"_s)) << word;
    }
    // A 0x1A at position 48 or later is not looked for.
    std::string late = "AutoCAD-86 shapes" + std::string(31, ' ') + "\x1A" + std::string(20, '\0');
    EXPECT_FALSE(shx::parseShxFont(bytesOf(late), "x"_s));
}

TEST(ShxParse, ShapesFontMetricsGlyphsAndNames) {
    std::optional<shx::ShxFont> f = shx::parseShxFont(shapesFile(shxtest::monoShapes()), "Fonts\\RomanS.SHX"_s);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name.view(), "romans");
    EXPECT_EQ(f->above, 10);
    EXPECT_EQ(f->below, 2);
    EXPECT_FALSE(f->vertical);
    EXPECT_EQ(f->shapes.size(), 95);
    EXPECT_EQ(f->glyphs.size(), 95);
    EXPECT_FALSE(f->shapes.contains(0));
    const shx::ShxGlyph& a = *f->glyphs.find('A');
    EXPECT_EQ(a.points, (rt::List<double>{0, 0, 0, 8}));
    EXPECT_EQ(a.advanceX, 8);
    EXPECT_EQ(shx::parseShxFont(shapesFile(shxtest::monoShapes()), "Arial"_s)->name.view(), "arial");
    // First info byte 0 keeps above at 1; a record without NUL exists with an empty code; the later
    // record of a number wins.
    std::vector<Shape> odd{{0, "f", {0, 3, 2}}, {65, "A", {0x14, 0}}, {65, "A2", {0x24, 0}}};
    std::optional<shx::ShxFont> g = shx::parseShxFont(shapesFile(odd), "odd"_s);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->above, 1.0);
    EXPECT_EQ(g->below, 3);
    EXPECT_TRUE(g->vertical);
    EXPECT_EQ(g->glyphs.find(65)->points, (rt::List<double>{0, 0, 0, 2}));
}

TEST(ShxParse, DamagedShapesIndexKeepsWhatWasRead) {
    rt::Bytes whole = shapesFile(shxtest::monoShapes());
    // Cut inside the records: the font keeps the shapes before the cut.
    std::optional<shx::ShxFont> cut = shx::parseShxFont(whole.slice(0, whole.size() - 30), "x"_s);
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->shapes.size(), 95);
    EXPECT_GT(cut->shapes.size(), 80);
    // Cut inside the index: no font.
    EXPECT_FALSE(shx::parseShxFont(whole.slice(0, 60), "x"_s));
    // A count of 65535 with no index behind it: no font, no huge allocation.
    std::string s = "AutoCAD-86 shapes 1.0\r\n\x1A";
    put16(s, 0);
    put16(s, 0);
    put16(s, 65535);
    EXPECT_FALSE(shx::parseShxFont(bytesOf(s), "x"_s));
}

TEST(ShxParse, UnifontAndBigFont) {
    std::string u = "AutoCAD-86 unifont 1.0\r\n\x1A";
    put16(u, 3);
    put16(u, 0);
    std::string info = std::string("uni") + '\0' + "\x0A\x02";
    put16(u, static_cast<int64_t>(info.size()));
    u += info;
    for (int64_t code : {0x4E2D, 0, 66}) {
        std::string r = std::string("g") + '\0' + "\x84\x02\x8C\x80";
        put16(u, code);
        put16(u, static_cast<int64_t>(r.size()));
        u += r;
    }
    u += "\x41\x00\xFF\x7F"; // a record that runs past the end stops the reading
    std::optional<shx::ShxFont> f = shx::parseShxFont(bytesOf(u), "uni"_s);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, 2);
    EXPECT_EQ(f->above, 10);
    EXPECT_EQ(f->shapes.size(), 2); // code 0 skipped
    EXPECT_TRUE(f->glyphs.contains(0x4E2D));

    auto bigFont = [](int64_t countA, int64_t countB, bool damageA) {
        std::string b = "AutoCAD-86 bigfont 1.0\r\n\x1A";
        put16(b, countA);
        put16(b, countB);
        put16(b, 1);
        put16(b, 0x81);
        put16(b, 0xFE);
        std::string info = std::string("big") + '\0' + "\x08\x05";
        std::string glyph = std::string("g") + '\0' + "\x14";
        const int64_t index = static_cast<int64_t>(b.size());
        const int64_t data = index + 8 * 2;
        auto entry = [&](int64_t number, int64_t length, int64_t position) {
            put16(b, number);
            put16(b, length);
            put16(b, position & 0xFFFF);
            put16(b, position >> 16);
        };
        entry(0, static_cast<int64_t>(info.size()), data);
        entry(0xB0A1, static_cast<int64_t>(glyph.size()), damageA ? 1 << 30 : data + static_cast<int64_t>(info.size()));
        b += info + glyph;
        return b;
    };
    std::optional<shx::ShxFont> big = shx::parseShxFont(bytesOf(bigFont(2, 2, false)), "big"_s);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->kind, 1);
    EXPECT_EQ(big->above, 8);
    EXPECT_EQ(big->below, 0); // the depth of a big font is always 0
    EXPECT_TRUE(big->shapes.contains(0xB0A1));
    // An unsound first count falls back to the second; a first count of 0 makes a font without shapes.
    std::optional<shx::ShxFont> second = shx::parseShxFont(bytesOf(bigFont(2, 1, true)), "big"_s);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->shapes.contains(0xB0A1));
    EXPECT_EQ(second->above, 8);
    std::optional<shx::ShxFont> none = shx::parseShxFont(bytesOf(bigFont(0, 2, false)), "big"_s);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->shapes.empty());
}

TEST(ShxParse, PredecodingStopsAbove2000Shapes) {
    for (int64_t n : {2000, 2001}) {
        std::vector<Shape> shapes{{0, "f", {10, 2, 0}}};
        for (int64_t i = 1; i <= n; ++i) shapes.push_back({i, "s", {0x14, 0}});
        std::optional<shx::ShxFont> f = shx::parseShxFont(shapesFile(shapes), "big"_s);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->shapes.size(), n);
        EXPECT_EQ(f->glyphs.size(), n == 2000 ? 2000 : 0);
    }
}

TEST(ShxParse, ReadersOfNumbersStayInside) {
    rt::Bytes b = rt::Bytes::of(std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(shx::readU16(b, 0), 0x0201);
    EXPECT_EQ(shx::readU16(b, 3), 0);
    EXPECT_EQ(shx::readU16(b, -1), 0);
    EXPECT_EQ(shx::readU32(b, 0), 0x04030201);
    EXPECT_EQ(shx::readU32(b, 1), 0);
    rt::Bytes rec = rt::Bytes::of(std::string("ab\0\x14\x20", 5));
    EXPECT_EQ(shx::shapeBytes(rec, 0, 5).size(), 2);
    EXPECT_EQ(shx::shapeBytes(rec, 0, 500).size(), 2); // clamped to the data
    EXPECT_TRUE(shx::shapeBytes(rec, 0, 2).empty());   // no NUL inside
    EXPECT_TRUE(shx::shapeBytes(rec, 9, 2).empty());
}

TEST(ShxNames, KeysOfFontNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"romans", "romans"}, {"Romans.SHX", "romans"}, {"C:\\Fonts\\ROMANS.shx", "romans"}, {"/usr/x/Txt.shx", "txt"},
        {"arial", ""},        {"times.ttf", ""},        {"", ""},                         {".shx", ""},
        {"Times New Roman", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(shx::normalizeFontName(rt::Str(in)).view(), out) << in;
}

} // namespace
