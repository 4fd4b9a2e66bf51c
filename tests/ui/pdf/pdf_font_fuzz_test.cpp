// Damaged fonts against the font readers: a real face with bytes changed at random (a fixed seed, so a
// failure repeats) in the tables the readers and the subsetter follow. Nothing may read past the bytes
// (the sanitizer build checks that); a subset that comes back must be a well-formed file.
#include "ui/pdf/pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t be16(std::string_view s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 8 | uint8_t(s[at + 1]);
}

// The subset's table records all lie inside it.
bool wellFormed(const std::string& subset) {
    std::optional<std::vector<ui::FontTable>> tables = ui::pdf_font_tables(subset, 0);
    if (!tables) return false;
    for (const ui::FontTable& t : *tables)
        if (uint64_t(t.offset) + t.length > subset.size()) return false;
    return true;
}

TEST(PdfFontFuzz, DamagedFacesNeverReadPastTheirBytes) {
    const std::string original = readFile(kSans);
    if (original.empty()) GTEST_SKIP() << "no DejaVu Sans on this system";
    std::optional<std::vector<ui::FontTable>> tables = ui::pdf_font_tables(original, 0);
    ASSERT_TRUE(tables);
    auto find = [&](const char(&tag)[5]) {
        for (const ui::FontTable& t : *tables)
            if (t.tag == ui::fontTag(tag)) return t;
        return ui::FontTable{};
    };
    const ui::FontTable glyf = find("glyf"), loca = find("loca"), head = find("head"), maxp = find("maxp");
    ASSERT_GT(glyf.length, 0u);
    const bool longOffsets = be16(original, head.offset + 50) != 0;
    const uint32_t glyphCount = be16(original, maxp.offset + 4);
    auto glyphStart = [&](uint32_t g) -> uint64_t {
        return longOffsets ? (uint64_t(be16(original, loca.offset + 4 * g)) << 16 |
                              be16(original, loca.offset + 4 * g + 2))
                           : 2 * uint64_t(be16(original, loca.offset + 2 * g));
    };
    // The tables the readers follow; the glyph outlines get most of the damage.
    std::vector<ui::FontTable> targets{find("head"), find("hhea"), find("maxp"), find("hmtx"),
                                       find("loca"), find("name"), find("post")};
    const size_t directoryEnd = 12 + 16 * tables->size();

    std::mt19937 random(20261217);
    const uint8_t extremes[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
    std::string font = original;
    int subsets = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint16_t> glyphs;
        for (int k = 0, n = 1 + int(random() % 6); k < n; ++k)
            glyphs.push_back(static_cast<uint16_t>(random() % glyphCount));
        std::vector<size_t> changed;
        for (int k = 0, n = 1 + int(random() % 4); k < n; ++k) {
            size_t at;
            uint32_t where = random() % 10;
            if (where < 5) {
                // Inside an outline the subset uses: contour counts, composite flags and component ids.
                uint16_t g = glyphs[random() % glyphs.size()];
                uint64_t start = glyphStart(g), end = glyphStart(g + 1);
                if (end <= start) continue;
                at = glyf.offset + start + random() % std::min<uint64_t>(end - start, 64);
            } else if (where < 6) {
                at = random() % directoryEnd;
            } else {
                const ui::FontTable& t = targets[random() % targets.size()];
                if (t.length == 0) continue;
                at = t.offset + random() % std::min<uint32_t>(t.length, 4096);
            }
            if (at >= font.size()) continue;
            font[at] = static_cast<char>(random() % 2 ? extremes[random() % 6] : random() % 256);
            changed.push_back(at);
        }
        std::optional<std::string> subset = ui::pdf_subset_truetype(font, 0, glyphs);
        if (subset) {
            ++subsets;
            EXPECT_TRUE(wellFormed(*subset)) << "round " << round;
        }
        if (std::optional<std::vector<ui::FontTable>> damaged = ui::pdf_font_tables(font, 0))
            if (std::optional<std::string_view> name =
                    ui::pdf_font_table(*damaged, font, ui::fontTag("name")))
                (void)ui::pdf_postscript_name(*name);
        for (size_t at : changed)
            font[at] = original[at];
    }
    // Most damage leaves a face the subsetter still reads: the rounds did reach the outlines.
    EXPECT_GT(subsets, 100);
}

} // namespace
