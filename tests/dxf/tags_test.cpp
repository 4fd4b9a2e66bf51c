// Groups, text decoding and value parsers of the DXF reader.
#include "dxf/tags.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include <cstring>
#include <string>

using namespace zed;
using namespace zed::dxf;

namespace {

std::string binaryHeader() {
    std::string s = "\x41\x75\x74\x6f\x43\x41\x44" " Binary DXF";
    s += "\r\n\x1a";
    s.push_back('\0');
    return s;
}
void code16(std::string& s, int16_t c) { s.append(reinterpret_cast<const char*>(&c), 2); }
void text(std::string& s, const std::string& t) { s += t, s.push_back('\0'); }
template <class T> void num(std::string& s, T v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); }

} // namespace

TEST(DxfTags, AsciiLinesKeepBlanksAndLoseOneCarriageReturn) {
    auto r = readTags("  0\r\nSECTION \r\n2\nENTITIES\n0\nEOF\n");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->tags.size(), 3);
    EXPECT_EQ(r->tags.code(0), 0);
    EXPECT_EQ(r->tags.value(0), "SECTION ");
    EXPECT_EQ(r->tags.value(2), "EOF");
}

TEST(DxfTags, DamageNamesTheLine) {
    struct Case {
        const char* input;
        const char* failure; // empty: success with `note`
        const char* note;
        int64_t groups;
    };
    const Case cases[] = {
        {"abc\nSECTION\n", "this isn't a DXF file (line 1 isn't a group code)", "", 0},
        {"0\nSECTION\n2\nENTITIES\n0\nLINE\nabc\nfoo\n", "", "The file is damaged from line 7: the rest was skipped", 3},
        {"0\nSECTION\n99999999999999999999\nx\n", "", "The file is damaged from line 3: the rest was skipped", 1},
        {"0\n", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        auto r = readTags(c.input);
        if (*c.failure) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().str(), c.failure);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->tags.size(), c.groups);
        if (*c.note) {
            ASSERT_EQ(r->notes.size(), 1);
            EXPECT_EQ(r->notes[0].str(), c.note);
        } else {
            EXPECT_EQ(r->notes.size(), 0);
        }
    }
}

TEST(DxfTags, ByteOrderMarkIsAccepted) {
    auto r = readTags("\xEF\xBB\xBF" "0\nSECTION\n0\nEOF\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tags.size(), 2);
    EXPECT_TRUE(isDxf("\xEF\xBB\xBF" "0\nSECTION\n"));
}

TEST(DxfTags, OneStrayByteDoesNotTurnUtf8TextIntoWindows1252) {
    auto r = readTags("0\nTEXT\n1\nGr\xC3\xB6\xC3\x9F" "e\n1\nMa\xDF\n1\n\x80\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->tags.value(1), "Gr\xC3\xB6\xC3\x9F" "e"); // still Größe
    EXPECT_EQ(r->tags.value(2), "Ma\xC3\x9F");            // Maß through windows-1252
    EXPECT_EQ(r->tags.value(3), "\xE2\x82\xAC");          // the euro sign
}

TEST(DxfTags, CodePageNoteOnlyForOtherCodePages) {
    struct Case {
        const char* page;
        bool note;
    };
    for (Case c : {Case{"ANSI_1251", true}, Case{"ansi_1252", false}, Case{"", false}}) {
        std::string s = std::string("0\nSECTION\n9\n$DWGCODEPAGE\n3\n") + c.page + "\n1\n\xC0\n";
        auto r = readTags(s);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->notes.size(), c.note ? 1 : 0) << c.page;
        if (c.note) {
            EXPECT_EQ(r->notes[0].str(), "Text in code page ANSI_1251 was read as windows-1252");
        }
    }
}

TEST(DxfTags, BinaryValuesBecomeText) {
    std::string s = binaryHeader();
    code16(s, 0), text(s, "SECTION");
    code16(s, 10), num<double>(s, 1.0);
    code16(s, 70), num<int16_t>(s, -1);
    code16(s, 90), num<int32_t>(s, 70000);
    code16(s, 310), s.push_back('\x02'), s.push_back('\x0A'), s.push_back('\xFF');
    code16(s, 1), text(s, "Ma\xDF");
    code16(s, 0), text(s, "EOF");
    auto r = readTags(s);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->tags.size(), 7);
    EXPECT_EQ(r->tags.value(1), "1");
    EXPECT_EQ(r->tags.value(2), "-1");
    EXPECT_EQ(r->tags.value(3), "70000");
    EXPECT_EQ(r->tags.value(4), "0AFF");
    EXPECT_EQ(r->tags.value(5), "Ma\xC3\x9F");
}

TEST(DxfTags, BinaryCutMidValueFails) {
    std::string whole = binaryHeader();
    code16(whole, 0), text(whole, "SECTION");
    code16(whole, 10), num<double>(whole, 2.5);
    code16(whole, 310), whole.push_back('\x10'), whole.append(16, 'x');
    code16(whole, 1), text(whole, "abc");
    // Every cut inside a group fails; cuts between groups read what is there.
    for (size_t n = 25; n < whole.size(); ++n) {
        std::string part = whole.substr(0, n);
        auto r = readTags(part);
        bool boundary = n == 22 + 2 + 8 || n == 22 + 2 + 8 + 2 + 8 || n == 22 + 2 + 8 + 10 + 19;
        if (boundary) {
            EXPECT_TRUE(r) << n;
        } else {
            ASSERT_FALSE(r) << n;
            EXPECT_EQ(r.error().str(), "this binary DXF file is cut short");
        }
    }
}

TEST(DxfTags, OneByteCodes) {
    std::string s = binaryHeader();
    s.push_back('\0'), text(s, "SECTION");
    s.push_back('\xFF'), num<int16_t>(s, 1000), text(s, "x");
    auto r = readTags(s);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->tags.size(), 2);
    EXPECT_EQ(r->tags.code(1), 1000);
    auto empty = readTags(binaryHeader());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->tags.size(), 0);
}

TEST(DxfValues, Parsers) {
    EXPECT_EQ(parseInt("1e3"), 1000);
    EXPECT_EQ(parseInt(" 3.9 "), 3);
    EXPECT_EQ(parseInt("-3.9"), -3);
    EXPECT_EQ(parseInt("0x10"), 0);
    EXPECT_EQ(parseInt("1e300"), INT64_MAX);
    EXPECT_EQ(parseInt("-inf"), INT64_MIN);
    EXPECT_EQ(parseInt("nan"), 0);
    EXPECT_EQ(parseHandle(" 1f "), 31);
    EXPECT_EQ(parseHandle("1G"), 0);
    EXPECT_EQ(parseHandle(""), 0);
    EXPECT_EQ(parseHandle("FFFFFFFFFFFFFFFFFF"), INT64_MAX); // low 63 bits, never negative
    EXPECT_EQ(versionNumber("AC1015"), 15);
    EXPECT_EQ(versionNumber("AC10x5"), 0);
    EXPECT_FALSE(parseReal("abc"));
    EXPECT_EQ(*parseReal(" +2.5 "), 2.5);
}

// Plain decimals take a quicker path than other numbers; both must give the correctly rounded value.
TEST(DxfValues, DecimalsReadExactlyAsTheGeneralParserReadsThem) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> digits(1, 19), pointAt(0, 19), sign(0, 2);
    for (int n = 0; n < 20000; ++n) {
        std::string text = sign(rng) == 0 ? "-" : sign(rng) == 1 ? "+" : "";
        int count = digits(rng), point = pointAt(rng);
        for (int k = 0; k < count; ++k) {
            if (k == point) text.push_back('.');
            text.push_back(static_cast<char>('0' + rng() % 10));
        }
        double expected = std::strtod(text.c_str(), nullptr);
        std::optional<double> got = parseReal(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, expected) << text;
    }
    for (const char* bad : {".", "-", "+.", "1.2.3", "1-2", "--1", "1 2"}) EXPECT_FALSE(parseReal(bad)) << bad;
    EXPECT_EQ(*parseReal("5."), 5.0);
    EXPECT_EQ(*parseReal(".5"), 0.5);
    EXPECT_TRUE(std::signbit(*parseReal("-0.0")));
}

TEST(DxfValues, Escapes) {
    EXPECT_EQ(decodeEscapes("A\\U+00e9B").str(), "A\xC3\xA9" "B");
    EXPECT_EQ(decodeEscapes("\\U+D83D\\U+DE00").str(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(decodeEscapes("\\U+D83D").str(), "\xEF\xBF\xBD");
    EXPECT_EQ(decodeEscapes("\\U+12").str(), "\\U+12");
    EXPECT_EQ(decodeEscapes("\\X+1234").str(), "\\X+1234");
}

TEST(DxfValues, FindRealKeepsDefaultForText) {
    DxfTags t;
    pushTag(t, 0, "LINE");
    pushTag(t, 40, "abc");
    EXPECT_EQ(findReal(t, 0, t.size(), 40, 7.0), 7.0);
    EXPECT_EQ(findReal(t, 1, 0, 40, 3.0), 3.0);
    EXPECT_EQ(recordEnd(t, 0), 2);
}

TEST(DxfTags, IsDxf) {
    EXPECT_TRUE(isDxf("999\nx\n999\ny\n0\nSECTION\n"));
    EXPECT_FALSE(isDxf("0\nHEADER\n"));
    EXPECT_FALSE(isDxf(""));
}
