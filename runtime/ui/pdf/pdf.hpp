// The ui/pdf folder holds the PDF writer and its font subsetter.
//
// PDF documents: recorded canvas pages written as a PDF 1.7 file whose texts are real PDF text in
// embedded, subsetted TrueType fonts.
//
// The writer asks a PdfBackend for what only the platform knows: the positioned glyphs of a laid-out
// text together with the font file each glyph comes from, and the pixels of a decoded image. Font
// files are read once per document into a FontFileCache and shared by every glyph of the same face.
//
//     ui::FontFileCache fonts;
//     rt::List<ui::PositionedGlyph> glyphs = ui::ui_text_positioned_glyphs(fonts, layout);
//     // glyphs[0].font->key == "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf#0"
//     rt::Bytes pdf = ui::pdf_write_document("Plan"_s, pages, ui::pdf_default_backend(fonts));
//
// The font readers check every offset and length against the file: a damaged font gives none,
// never a read outside the file.
#pragma once

#include "rt/bytes.hpp"
#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct TextLayout;

// ---- font files ----

// One face of a font file on disk. Faces of one collection file share the file's bytes.
struct FontFileEntry {
    rt::Str key;    // the file's path, "#", the face index in decimal
    rt::Bytes data; // the whole file
    uint32_t faceIndex = 0;
};

// Font files of one document by key; never pruned.
struct FontFileCache {
    rt::Map<rt::Str, Ref<FontFileEntry>> entries;
    uint64_t filesRead = 0; // how many files were read from disk (each at most once)
};

// One glyph of a laid-out text, in drawing order.
struct PositionedGlyph {
    rt::Str text; // the characters of the cluster that starts here; empty for its further glyphs
    Ref<FontFileEntry> font;
    float emSize = 0;
    float x = 0; // the glyph's origin in layout coordinates
    float y = 0; // its baseline
    float advance = 0;
    uint32_t color = 0; // packed, red in the low byte
    float slant = 0;    // the shear of a face slanted by the font system, else 0
    uint16_t glyph = 0;
    bool operator==(const PositionedGlyph&) const = default;
};

// The glyphs of a layout with their font files; empty for the fallback layout. Runs whose font is
// not a readable file on disk are left out.
rt::List<PositionedGlyph> ui_text_positioned_glyphs(FontFileCache& cache, const TextLayout& layout);

// The entry of a face of a font file, reading the file only when no face of it is cached yet; none
// when the file cannot be read.
std::optional<Ref<FontFileEntry>> ui_font_file_entry(FontFileCache& cache, std::string_view path,
                                                     uint32_t faceIndex);

// ---- font tables ----

struct FontTable {
    uint32_t tag = 0; // four bytes, big-endian ("head" is 0x68656164)
    uint32_t offset = 0;
    uint32_t length = 0;
    bool operator==(const FontTable&) const = default;
};

constexpr uint32_t fontTag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}

// The table directory of one face (of a collection when the file starts with "ttcf"); none when the
// directory or a record does not fit in the file.
std::optional<std::vector<FontTable>> pdf_font_tables(std::string_view font, uint32_t faceIndex);
// The bytes of the first table with the tag; none when there is none or it runs past the file's end.
std::optional<std::string_view> pdf_font_table(const std::vector<FontTable>& tables, std::string_view font,
                                               uint32_t tag);
// The PostScript name (name id 6) of a "name" table, reduced to ASCII letters, digits and "-".
std::optional<std::string> pdf_postscript_name(std::string_view nameTable);

// A TrueType font holding the glyphs `glyphs` (glyph ids of the full face) as glyph ids 0, 1, 2 ...
// in that order; glyphs that composite glyphs are made of follow them. None when the face has no
// TrueType outlines or any table is damaged.
std::optional<std::string> pdf_subset_truetype(std::string_view font, uint32_t faceIndex,
                                               const std::vector<uint16_t>& glyphs);
// The same for a face with CFF outlines: an OpenType font whose CFF table holds the glyphs `glyphs`
// as glyphs 0, 1, 2 ... in that order. None when the face has no CFF outlines, its CFF data is
// CID-keyed or any table is damaged.
std::optional<std::string> pdf_subset_cff(std::string_view font, uint32_t faceIndex,
                                          const std::vector<uint16_t>& glyphs);
// A font file from its tables (sorted by tag): the directory, the checksums and the head table's
// checksum adjustment.
std::string pdf_font_file(uint32_t sfntVersion, const std::vector<std::pair<uint32_t, std::string>>& tables);

// ---- documents ----

struct PdfImagePixels {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // straight alpha, rows from the top
};

// What the writer needs of the platform.
struct PdfBackend {
    FontFileCache* fonts = nullptr;
    std::function<rt::List<PositionedGlyph>(FontFileCache&, const TextLayout&)> positionedGlyphs;
    std::function<std::optional<PdfImagePixels>(const DecodedImage&)> imagePixels;
};

// The straight RGBA pixels of a decoded image; none when it has none.
std::optional<PdfImagePixels> ui_image_pixels(const DecodedImage& image);

// The platform's backend over the document's font cache.
PdfBackend pdf_default_backend(FontFileCache& fonts);

// The bytes of a PDF file with one page per entry (sized by the page, in points).
rt::Bytes pdf_write_document(const rt::Str& title, const rt::List<CanvasPage>& pages,
                             const PdfBackend& backend);

} // namespace ui
