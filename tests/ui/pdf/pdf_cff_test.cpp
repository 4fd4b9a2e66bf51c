// The subsetter of faces with CFF outlines, on a tiny OpenType font built here: three glyphs, two
// named by strings of the font, a private dictionary with one local subroutine.
#include "ui/pdf/pdf.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void put16(std::string& s, uint32_t v) {
    s += static_cast<char>((v >> 8) & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

uint32_t get(std::string_view s, size_t at, unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i)
        v = v << 8 | uint8_t(s.at(at + i));
    return v;
}

// An INDEX with one-byte offsets (items are short here).
std::string index(const std::vector<std::string>& items) {
    std::string out;
    put16(out, static_cast<uint32_t>(items.size()));
    if (items.empty()) return out;
    out += '\1';
    uint32_t offset = 1;
    out += static_cast<char>(offset);
    for (const std::string& i : items)
        out += static_cast<char>(offset += static_cast<uint32_t>(i.size()));
    for (const std::string& i : items)
        out += i;
    return out;
}

// A five-byte integer operand.
std::string int5(int32_t v) {
    std::string out("\x1d");
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((uint32_t(v) >> s) & 0xFF);
    return out;
}

// The glyph programs: width, a move, two lines, a call of local subroutine 0 (bias 107), end.
const std::vector<std::string> kPrograms = {
    std::string("\x0e"),                                                  // .notdef: endchar
    std::string("\xf7\x00\x8b\x8b\x15\xef\x8b\x8b\xef\x05\x20\x0a\x0e"), // 300 w, 0 0 moveto, ...
    std::string("\xf8\x00\x8b\x8b\x15\x8b\xef\xef\x8b\x05\x0e"),          // another shape
};

std::string cffTable(bool cidKeyed) {
    std::string names = index({"Tiny"});
    std::string strings = index({"alpha", "beta"}); // string ids 391 and 392
    std::string globals = index({});
    std::string charset("\x00\x01\x87\x01\x88", 5); // format 0: glyph 1 is 391, glyph 2 is 392
    std::string programs = index(kPrograms);
    std::string subrs = index({std::string("\x0b")}); // return
    std::string privateDict = std::string("\xf7\x00\x14", 3); // defaultWidthX 300 (op 20)
    privateDict += int5(static_cast<int32_t>(privateDict.size() + 6)) + "\x13";
    auto top = [&](int32_t charsetAt, int32_t programsAt, int32_t privateAt) {
        std::string d;
        if (cidKeyed) d += std::string("\x8b\x8b\x8b\x0c\x1e", 5); // ROS
        d += int5(charsetAt) + "\x0f" + int5(programsAt) + "\x11" +
             int5(static_cast<int32_t>(privateDict.size())) + int5(privateAt) + "\x12";
        return d;
    };
    size_t topSize = index({top(0, 0, 0)}).size();
    size_t charsetAt = 4 + names.size() + topSize + strings.size() + globals.size();
    size_t programsAt = charsetAt + charset.size();
    size_t privateAt = programsAt + programs.size();
    std::string out("\x01\x00\x04\x01", 4);
    out += names + index({top(int32_t(charsetAt), int32_t(programsAt), int32_t(privateAt))}) + strings +
           globals + charset + programs + privateDict + subrs;
    return out;
}

std::string tinyFont(bool cidKeyed = false) {
    std::string head(54, '\0');
    head[18] = 0x03; // 1000 units per em
    head[19] = static_cast<char>(0xE8);
    std::string hhea(36, '\0');
    hhea[35] = 3;
    std::string hmtx;
    for (uint32_t advance : {500u, 300u, 400u}) {
        put16(hmtx, advance);
        put16(hmtx, 10);
    }
    std::string maxp("\x00\x00\x50\x00\x00\x03", 6);
    std::vector<std::pair<uint32_t, std::string>> tables = {
        {ui::fontTag("CFF "), cffTable(cidKeyed)}, {ui::fontTag("head"), head}, {ui::fontTag("hhea"), hhea},
        {ui::fontTag("hmtx"), hmtx},               {ui::fontTag("maxp"), maxp}};
    return ui::pdf_font_file(ui::fontTag("OTTO"), tables);
}

// A reader of the subset written apart from the subsetter: items of an INDEX at `at`, and its end.
std::vector<std::string> readIndex(std::string_view s, size_t at, size_t* end = nullptr) {
    uint32_t count = get(s, at, 2);
    std::vector<std::string> items;
    if (count == 0) {
        if (end) *end = at + 2;
        return items;
    }
    unsigned size = uint8_t(s.at(at + 2));
    size_t data = at + 3 + (count + 1) * size - 1;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t a = get(s, at + 3 + i * size, size), b = get(s, at + 3 + (i + 1) * size, size);
        items.emplace_back(s.substr(data + a, b - a));
    }
    if (end) *end = data + get(s, at + 3 + count * size, size);
    return items;
}

std::string_view tableOf(const std::string& font, const char (&tag)[5]) {
    std::optional<std::vector<ui::FontTable>> tables = ui::pdf_font_tables(font, 0);
    EXPECT_TRUE(tables);
    std::optional<std::string_view> t = tables ? ui::pdf_font_table(*tables, font, ui::fontTag(tag)) : std::nullopt;
    EXPECT_TRUE(t) << tag;
    return t.value_or("");
}

TEST(CffSubset, KeepsTheUsedGlyphsInTheirNewOrder) {
    std::string font = tinyFont();
    std::optional<std::string> subset = ui::pdf_subset_cff(font, 0, {2, 1});
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->substr(0, 4), "OTTO");
    EXPECT_EQ(get(tableOf(*subset, "maxp"), 4, 2), 2u);
    std::string_view hmtx = tableOf(*subset, "hmtx");
    ASSERT_EQ(hmtx.size(), 8u);
    EXPECT_EQ(get(hmtx, 0, 2), 400u); // the old glyph 2 first
    EXPECT_EQ(get(hmtx, 4, 2), 300u);
    EXPECT_EQ(get(tableOf(*subset, "hhea"), 34, 2), 2u);

    // The CFF table, read apart: the top dictionary's offsets lead to the kept programs, a charset
    // that names the second glyph "alpha" (391) and a private dictionary whose subroutines follow it.
    std::string cff(tableOf(*subset, "CFF "));
    size_t end = 0;
    readIndex(cff, uint8_t(cff.at(2)), &end);
    std::vector<std::string> top = readIndex(cff, end, &end);
    ASSERT_EQ(top.size(), 1u);
    std::vector<std::string> strings = readIndex(cff, end, &end);
    EXPECT_EQ(strings, (std::vector<std::string>{"alpha", "beta"}));
    // Offsets are five-byte operands followed by their operator.
    auto operand = [&](char op, int back) {
        size_t at = top[0].rfind(op);
        return static_cast<size_t>(get(top[0], at - 4 - 5 * back, 4));
    };
    size_t charsetAt = operand('\x0f', 0), programsAt = operand('\x11', 0);
    size_t privateSize = operand('\x12', 1), privateAt = operand('\x12', 0);
    EXPECT_EQ(cff.at(charsetAt), '\0');
    EXPECT_EQ(get(cff, charsetAt + 1, 2), 391u);
    EXPECT_EQ(readIndex(cff, programsAt), (std::vector<std::string>{kPrograms[2], kPrograms[1]}));
    std::string privateDict = cff.substr(privateAt, privateSize);
    ASSERT_EQ(privateDict.back(), '\x13');
    size_t subrsAt = privateAt + get(privateDict, privateDict.size() - 5, 4);
    EXPECT_EQ(readIndex(cff, subrsAt), (std::vector<std::string>{std::string("\x0b")}));
}

TEST(CffSubset, RefusesWhatItCannotReadWithoutFailingTheDocument) {
    std::string font = tinyFont();
    struct Case {
        const char* name;
        std::string font;
        std::vector<uint16_t> glyphs;
    };
    std::string truncated = font.substr(0, font.size() - 40);
    const Case cases[] = {
        {"a glyph the face does not have", font, {0, 3}},
        {"no glyphs", font, {}},
        {"CID-keyed outlines", tinyFont(true), {0, 1}},
        {"a cut file", truncated, {0, 1}},
        {"not a font", "OTTO", {0}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ui::pdf_subset_cff(c.font, 0, c.glyphs)) << c.name;
    // A TrueType subset is not made of a face without TrueType outlines, and the reverse.
    EXPECT_FALSE(ui::pdf_subset_truetype(font, 0, {0, 1}));
}

// Damage anywhere in the CFF data gives none or a readable font, never a read past the end (the
// sanitizers of the test build watch every read).
TEST(CffSubset, DamagedOutlinesNeverReadOutsideTheFile) {
    const std::string original = tinyFont();
    std::optional<std::vector<ui::FontTable>> tables = ui::pdf_font_tables(original, 0);
    ASSERT_TRUE(tables);
    ui::FontTable cff{};
    for (const ui::FontTable& t : *tables)
        if (t.tag == ui::fontTag("CFF ")) cff = t;
    ASSERT_GT(cff.length, 0u);
    uint32_t seed = 12345;
    auto random = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    const uint8_t extremes[] = {0x00, 0xFF, 0x1C, 0x1D, 0x1E, 0x0C};
    int made = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string font = original;
        for (int k = 0, n = 1 + int(random() % 3); k < n; ++k) {
            size_t at = cff.offset + random() % cff.length;
            font[at] = static_cast<char>(random() % 2 ? extremes[random() % 6] : random() % 256);
        }
        if (std::optional<std::string> subset = ui::pdf_subset_cff(font, 0, {2, 0, 1})) {
            ++made;
            EXPECT_TRUE(ui::pdf_font_tables(*subset, 0)) << "round " << round;
        }
    }
    EXPECT_GT(made, 100); // damage inside glyph programs still makes a subset
}

} // namespace
