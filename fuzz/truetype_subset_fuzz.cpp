// The TrueType subsetter over damaged font files: a damaged table gives no subset, never a crash or
// a read past the file; a subset it makes is itself a font it can subset again.
#include "ui/pdf/pdf.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view font(reinterpret_cast<const char*>(data), size);
    if (auto tables = ui::pdf_font_tables(font, 0)) {
        if (auto name = ui::pdf_font_table(*tables, font, 0x6E616D65)) // "name"
            (void)ui::pdf_postscript_name(*name);
    }
    const std::vector<uint16_t> glyphs{0, 3, 1, 2, 7, 5, 40, 1000, 65535};
    std::optional<std::string> subset = ui::pdf_subset_truetype(font, 0, glyphs);
    if (subset) (void)ui::pdf_subset_truetype(*subset, 0, {0, 1, 2});
    (void)ui::pdf_subset_truetype(font, 1, {0});
    return 0;
}
