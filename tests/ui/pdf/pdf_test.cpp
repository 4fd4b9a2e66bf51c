// PDF documents with embedded fonts: the font file readers on good and damaged fonts, the TrueType
// subsets (well-formed, holding the glyphs used under their CIDs), the positioned glyphs of a layout,
// and whole documents parsed back (cross-reference offsets, object numbers, fonts, ToUnicode maps,
// page content operators), plus text extraction by an outside reader when one is installed.
#include "rt/codec.hpp"
#include "rt/files.hpp"
#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/host/desktop.hpp"
#include "ui/pdf/pdf.hpp"
#include "ui/pdf/pdf_writer.hpp"
#include "ui/paint/render.hpp"
#include "ui/host/services.hpp"
#include "ui/text/text.hpp"

#include "ui/support/project_fonts.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace rt::literals;
using ui::CanvasCommand;
using ui::PathElement;
using ui::Ref;
using ui::Rgba8;

namespace {

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";


std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

uint32_t be32(std::string_view s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}
uint16_t be16(std::string_view s, size_t at) {
    return static_cast<uint16_t>(uint8_t(s[at]) << 8 | uint8_t(s[at + 1]));
}
uint32_t tagOf(std::string_view t) {
    return be32(t, 0);
}
void setBe32(std::string& s, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        s[at + size_t(k)] = static_cast<char>((v >> (24 - 8 * k)) & 0xFF);
}

// ---- a small PDF reader ----

struct Pdf {
    std::string bytes;
    std::map<int, std::string> objects; // body of each object, between "N 0 obj\n" and "\nendobj"

    // The decompressed data of a stream object.
    std::string stream(int n) const {
        const std::string& body = objects.at(n);
        size_t key = body.find("/Length ");
        EXPECT_NE(key, std::string::npos) << body.substr(0, 200);
        if (key == std::string::npos) return {};
        size_t length = std::stoul(body.substr(key + 8));
        size_t start = body.find(">>\nstream\n");
        EXPECT_NE(start, std::string::npos);
        start += 10;
        EXPECT_EQ(body.compare(start + length, 10, "\nendstream"), 0);
        std::optional<rt::Bytes> raw = rt::decompress(rt::Bytes::of(body.substr(start, length)), "zlib"_s);
        EXPECT_TRUE(raw.has_value());
        return raw ? std::string(raw->view()) : std::string();
    }
    // The object that a key of object n refers to ("/Contents 6 0 R" gives 6).
    int ref(int n, const std::string& key) const {
        const std::string& body = objects.at(n);
        size_t at = body.find(key + " ");
        if (at == std::string::npos) return 0;
        return std::stoi(body.substr(at + key.size() + 1));
    }
    // Objects whose body contains the text.
    std::vector<int> find(const std::string& text) const {
        std::vector<int> out;
        for (const auto& [n, body] : objects)
            if (body.find(text) != std::string::npos) out.push_back(n);
        return out;
    }
};

// Reads a PDF through its cross-reference table, checking that every entry points at its object.
Pdf parsePdf(const std::string& bytes) {
    Pdf pdf;
    pdf.bytes = bytes;
    EXPECT_EQ(bytes.rfind("%PDF-1.7\n%\x80\x80\x80\x80\n\n", 0), 0u);
    EXPECT_TRUE(bytes.size() > 6 && bytes.substr(bytes.size() - 6) == "%%EOF\n");
    size_t sx = bytes.rfind("startxref\n");
    if (sx == std::string::npos) {
        ADD_FAILURE() << "no startxref";
        return pdf;
    }
    size_t xref = std::stoul(bytes.substr(sx + 10));
    EXPECT_EQ(bytes.compare(xref, 5, "xref\n"), 0);
    std::istringstream table(bytes.substr(xref + 5));
    size_t first = 0, count = 0;
    table >> first >> count;
    table.get();
    std::string line;
    std::getline(table, line);
    EXPECT_EQ(line, "0000000000 65535 f ");
    for (size_t n = 1; n < count; ++n) {
        std::getline(table, line);
        EXPECT_EQ(line.size(), 19u);
        EXPECT_EQ(line.substr(10), " 00000 n ") << "object " << n << " is written";
        size_t at = std::stoul(line.substr(0, 10));
        std::string head = std::to_string(n) + " 0 obj\n";
        EXPECT_EQ(bytes.compare(at, head.size(), head), 0) << "object " << n << " at " << at;
        size_t end = bytes.find("\nendobj\n", at);
        pdf.objects[int(n)] = bytes.substr(at + head.size(), end - at - head.size());
    }
    std::getline(table, line);
    EXPECT_EQ(line, "trailer");
    std::string trailer = bytes.substr(xref);
    EXPECT_NE(trailer.find("<< /Size " + std::to_string(count) + " /Root 2 0 R /Info 4 0 R >>"),
              std::string::npos);
    EXPECT_NE(pdf.objects[2].find("/Type /Catalog /Pages 3 0 R"), std::string::npos);
    return pdf;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The content of the first page.
std::string pageContent(const Pdf& pdf, int page = 5) {
    return pdf.stream(pdf.ref(page, "/Contents"));
}

// ---- fixtures ----

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::useProjectFonts();
        unsetenv("ROVIR_SCRIPT");
        ui::svc::ui_set_dark(false);
        dir_ = std::filesystem::temp_directory_path() /
               ("pdf_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

ui::CanvasPath box(double x0, double y0, double x1, double y1) {
    ui::CanvasPath p;
    p.push(PathElement::move(x0, y0));
    p.push(PathElement::line(x1, y0));
    p.push(PathElement::line(x1, y1));
    p.push(PathElement::line(x0, y1));
    p.push(PathElement::close());
    return p;
}

Pdf document(const rt::List<CanvasCommand>& commands, const ui::PdfBackend& backend, double w = 100,
             double h = 100) {
    rt::List<ui::CanvasPage> pages;
    pages.push(ui::CanvasPage{commands, w, h});
    return parsePdf(std::string(ui::pdf_write_document(""_s, pages, backend).view()));
}

ui::PdfBackend noBackend() {
    return ui::PdfBackend{};
}

// A backend that answers every text with the same glyphs.
struct FixedGlyphs {
    ui::FontFileCache cache;
    rt::List<ui::PositionedGlyph> glyphs;
    ui::PdfBackend backend() {
        ui::PdfBackend b;
        b.fonts = &cache;
        rt::List<ui::PositionedGlyph> list = glyphs;
        b.positionedGlyphs = [list](ui::FontFileCache&, const ui::TextLayout&) { return list; };
        return b;
    }
};

Ref<ui::FontFileEntry> entryOf(const std::string& key, std::string data, uint32_t face = 0) {
    return Ref<ui::FontFileEntry>::make(ui::FontFileEntry{rt::Str(key), rt::Bytes::of(data), face});
}

ui::PositionedGlyph glyph(const Ref<ui::FontFileEntry>& font, uint16_t id, std::string text, float x = 0,
                          float em = 12, uint32_t color = 0xFF000000) {
    ui::PositionedGlyph g;
    g.text = rt::Str(text);
    g.font = font;
    g.emSize = em;
    g.x = x;
    g.y = 20;
    g.advance = em / 2;
    g.color = color;
    g.glyph = id;
    return g;
}

CanvasCommand textCommand() {
    CanvasCommand::DrawText t;
    t.layout = Ref<ui::TextLayout>::make();
    return CanvasCommand{t};
}

// ---- font tables ----

TEST_F(PdfTest, FontTablesOfDejaVuAreFoundAndNamed) {
    std::string font = readFile(kSans);
    ASSERT_FALSE(font.empty());
    auto tables = ui::pdf_font_tables(font, 0);
    ASSERT_TRUE(tables);
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "name", "OS/2"})
        EXPECT_TRUE(ui::pdf_font_table(*tables, font, tagOf(tag))) << tag;
    EXPECT_FALSE(ui::pdf_font_table(*tables, font, ui::fontTag("CFF ")));
    auto name = ui::pdf_font_table(*tables, font, ui::fontTag("name"));
    EXPECT_EQ(ui::pdf_postscript_name(*name), std::optional<std::string>("DejaVuSans"));
}

// A "name" table with the records given as (platform, name id, string bytes).
std::string nameTable(const std::vector<std::tuple<uint16_t, uint16_t, std::string>>& records,
                      uint16_t claimedCount = 0xFFFF) {
    std::string head, storage;
    auto put16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v >> 8);
        s += static_cast<char>(v & 0xFF);
    };
    put16(head, 0);
    put16(head, claimedCount == 0xFFFF ? records.size() : claimedCount);
    put16(head, 6 + 12 * records.size());
    for (const auto& [platform, id, text] : records) {
        put16(head, platform);
        put16(head, 0);
        put16(head, 0);
        put16(head, id);
        put16(head, text.size());
        put16(head, storage.size());
        storage += text;
    }
    return head + storage;
}

TEST_F(PdfTest, PostScriptNamesOfNameTables) {
    using std::string_literals::operator""s;
    struct Case {
        const char* what;
        std::string table;
        std::optional<std::string> name;
    };
    std::string utf16 = "\0D\0e\0j\0a\0V\0u\0 \0S\0a\0n\0s"s;
    std::string longString = nameTable({{3, 6, utf16}});
    longString.resize(longString.size() - 4); // the string runs past the table
    const Case cases[] = {
        {"Windows UTF-16, space dropped", nameTable({{3, 6, utf16}}), "DejaVuSans"},
        {"Unicode platform, odd last byte ignored", nameTable({{0, 6, "\0A\0-\0B\0"s}}), "A-B"},
        {"Macintosh bytes", nameTable({{1, 6, "Caf\xE9 Bold"}}), "CafBold"},
        {"other name ids are skipped", nameTable({{3, 4, utf16}, {1, 6, "Ps"}}), "Ps"},
        {"an empty result moves on", nameTable({{1, 6, "  "}, {1, 6, "Next"}}), "Next"},
        {"an unpaired surrogate ends the search", nameTable({{3, 6, "\xD8\x01\0A"s}, {1, 6, "Late"}}),
         std::nullopt},
        {"a string past the end", longString, std::nullopt},
        {"records past the end are not read", nameTable({{1, 6, "X"}}, 40), "X"},
        {"too short", std::string("\0\0\0", 3), std::nullopt},
        {"no name id 6", nameTable({{3, 1, utf16}}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::pdf_postscript_name(c.table), c.name) << c.what;
}

// A collection of two faces that share one table directory of DejaVu Sans.
std::string collection(const std::string& font) {
    const uint32_t shift = 20;
    std::string out = "ttcf";
    out += std::string("\0\1\0\0\0\0\0\2", 8);
    std::string offsets(8, '\0');
    setBe32(offsets, 0, shift);
    setBe32(offsets, 4, shift);
    out += offsets;
    std::string body = font;
    uint16_t count = be16(body, 4);
    for (uint16_t i = 0; i < count; ++i)
        setBe32(body, 12 + 16 * size_t(i) + 8, be32(body, 12 + 16 * size_t(i) + 8) + shift);
    return out + body;
}

TEST_F(PdfTest, DamagedFontsGiveNoneAndNeverReadOutside) {
    std::string font = readFile(kSans);
    std::string ttc = collection(font);
    ASSERT_TRUE(ui::pdf_font_tables(ttc, 1));
    EXPECT_FALSE(ui::pdf_font_tables(ttc.substr(0, 23), 2)) << "no slot for a third face";
    std::string farFace = ttc;
    setBe32(farFace, 16, 0xFFFFFF00);
    EXPECT_FALSE(ui::pdf_font_tables(farFace, 1)) << "a directory past the end";
    EXPECT_TRUE(ui::pdf_font_tables(farFace, 0));
    EXPECT_FALSE(ui::pdf_font_tables(ttc, 0x40000000)) << "a face index whose slot is far past the end";

    std::string bigCount = font;
    bigCount[4] = '\xFF';
    EXPECT_FALSE(ui::pdf_font_tables(bigCount, 0)) << "more records than the file holds";

    std::string pastEnd = font;
    auto tables = *ui::pdf_font_tables(font, 0);
    size_t glyfRecord = 0;
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].tag == ui::fontTag("glyf")) glyfRecord = 12 + 16 * i;
    setBe32(pastEnd, glyfRecord + 12, 0x7FFFFFF0);
    auto damaged = *ui::pdf_font_tables(pastEnd, 0);
    EXPECT_FALSE(ui::pdf_font_table(damaged, pastEnd, ui::fontTag("glyf")));
    EXPECT_FALSE(ui::pdf_subset_truetype(pastEnd, 0, {0, 36}));

    // Every truncation, and bytes spoiled across the whole file: a subset is none or well-formed.
    std::vector<uint16_t> glyphs{0, 36, 37, 100};
    for (size_t cut : {size_t(0), size_t(3), size_t(11), size_t(12), size_t(100)})
        EXPECT_FALSE(ui::pdf_subset_truetype(font.substr(0, cut), 0, glyphs)) << "cut at " << cut;
    for (size_t cut = 200; cut < font.size(); cut += font.size() / 53) {
        std::optional<std::string> subset = ui::pdf_subset_truetype(font.substr(0, cut), 0, glyphs);
        if (subset) {
            EXPECT_TRUE(ui::pdf_font_tables(*subset, 0)) << "cut at " << cut;
        }
    }
    for (size_t at = 0; at < font.size(); at += font.size() / 97 + 1) {
        std::string spoiled = font;
        for (size_t k = 0; k < 8 && at + k < spoiled.size(); ++k)
            spoiled[at + k] = '\xFF';
        std::optional<std::string> subset = ui::pdf_subset_truetype(spoiled, 0, glyphs);
        if (subset) {
            EXPECT_TRUE(ui::pdf_font_tables(*subset, 0)) << "spoiled at " << at;
        }
    }
    EXPECT_FALSE(ui::pdf_subset_truetype(font, 0, {0, 60000})) << "a glyph the face does not have";
}

// ---- subsets ----

// Checks a TrueType file that the subsetter wrote: an outside font reader loads it as the DejaVu face
// it came from, its directory is sorted and aligned, and it holds exactly `glyphCount` glyphs.
void checkTrueType(const std::string& font, uint16_t glyphCount) {
    auto tables = ui::pdf_font_tables(font, 0);
    ASSERT_TRUE(tables);
    for (size_t i = 0; i < tables->size(); ++i) {
        const ui::FontTable& t = (*tables)[i];
        ASSERT_TRUE(ui::pdf_font_table(*tables, font, t.tag));
        EXPECT_EQ(t.offset % 4, 0u);
        if (i > 0) {
            EXPECT_LT((*tables)[i - 1].tag, t.tag) << "the directory is sorted";
        }
    }
    if (std::system("command -v fc-scan >/dev/null 2>&1") == 0) {
        static int counter = 0;
        std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("pdf_subset_" + std::to_string(::getpid()) + "_" +
                                      std::to_string(++counter) + ".ttf");
        std::ofstream(file, std::ios::binary) << font;
        std::string command = "fc-scan --format '%{family[0]}' '" + file.string() + "'";
        std::string family;
        if (FILE* in = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (size_t n = std::fread(buffer, 1, sizeof buffer, in))
                family.append(buffer, n);
            ::pclose(in);
        }
        std::filesystem::remove(file);
        EXPECT_EQ(family.rfind("DejaVu", 0), 0u) << "an outside reader loads the subset: " << family;
    }
    auto maxp = ui::pdf_font_table(*tables, font, ui::fontTag("maxp"));
    auto hhea = ui::pdf_font_table(*tables, font, ui::fontTag("hhea"));
    auto loca = ui::pdf_font_table(*tables, font, ui::fontTag("loca"));
    auto hmtx = ui::pdf_font_table(*tables, font, ui::fontTag("hmtx"));
    auto glyf = ui::pdf_font_table(*tables, font, ui::fontTag("glyf"));
    ASSERT_TRUE(maxp && hhea && loca && hmtx && glyf);
    EXPECT_EQ(be16(*maxp, 4), glyphCount);
    EXPECT_EQ(be16(*hhea, 34), glyphCount);
    EXPECT_EQ(loca->size(), (size_t(glyphCount) + 1) * 4);
    EXPECT_EQ(hmtx->size(), size_t(glyphCount) * 4);
    EXPECT_EQ(be32(*loca, size_t(glyphCount) * 4), glyf->size());
}

// The outline bytes of a glyph of a TrueType file.
std::string outlineOf(const std::string& font, uint16_t gid) {
    auto tables = *ui::pdf_font_tables(font, 0);
    auto head = *ui::pdf_font_table(tables, font, ui::fontTag("head"));
    auto loca = *ui::pdf_font_table(tables, font, ui::fontTag("loca"));
    auto glyf = *ui::pdf_font_table(tables, font, ui::fontTag("glyf"));
    bool longOffsets = be16(head, 50) != 0;
    size_t a = longOffsets ? be32(loca, 4 * size_t(gid)) : 2 * size_t(be16(loca, 2 * size_t(gid)));
    size_t b = longOffsets ? be32(loca, 4 * size_t(gid) + 4) : 2 * size_t(be16(loca, 2 * size_t(gid) + 2));
    return std::string(glyf.substr(a, b - a));
}

TEST_F(PdfTest, SubsetKeepsTheGlyphsUnderTheirNewIds) {
    std::string font = readFile(kSans);
    // Glyphs of "A", "b" and "é" from a layout; "é" is a composite of its base letter and accent.
    ui::TextFormatCache cache;
    ui::FontKey key{ui::ui_font_family(""), 20, 400, false};
    ui::TextLayout layout = ui::ui_text_layout(cache, "Abé", key, 0xFF000000, {}, 0, 0, false, 0, 0);
    ui::FontFileCache files;
    rt::List<ui::PositionedGlyph> glyphs = ui::ui_text_positioned_glyphs(files, layout);
    ASSERT_EQ(glyphs.size(), 3);
    std::vector<uint16_t> order{0};
    for (const ui::PositionedGlyph& g : glyphs)
        order.push_back(g.glyph);
    std::optional<std::string> subset = ui::pdf_subset_truetype(font, 0, order);
    ASSERT_TRUE(subset);
    std::string composite = outlineOf(font, order[3]);
    ASSERT_GE(composite.size(), 2u);
    ASSERT_TRUE(be16(composite, 0) & 0x8000) << "é is made of other glyphs";
    auto tables = *ui::pdf_font_tables(*subset, 0);
    uint16_t count = be16(*ui::pdf_font_table(tables, *subset, ui::fontTag("maxp")), 4);
    EXPECT_GT(count, 4) << "the components of é follow the glyphs asked for";
    checkTrueType(*subset, count);
    for (size_t cid = 0; cid < 3; ++cid) {
        std::string original = outlineOf(font, order[cid]);
        std::string kept = outlineOf(*subset, uint16_t(cid));
        EXPECT_EQ(kept.substr(0, original.size()), original) << "glyph " << cid;
    }
    // The composite now names its components by their ids in the subset.
    std::string kept = outlineOf(*subset, 3);
    uint16_t component = be16(kept, 12);
    EXPECT_GE(component, 1);
    EXPECT_LT(component, count);
}

// ---- positioned glyphs ----

TEST_F(PdfTest, PositionedGlyphsCarryFilesTextsAndColours) {
    ui::TextFormatCache cache;
    ui::FontKey key{ui::ui_font_family(""), 20, 400, false};
    ui::LayoutRun red;
    red.start = 1;
    red.end = 2;
    red.hasColor = 1;
    red.color = 0xFF0000FF;
    ui::LayoutRun runs[] = {red};
    ui::TextLayout layout = ui::ui_text_layout(cache, "Hi\nyo", key, 0xFF112233, runs, 0, 0, false, 0, 0);
    ui::FontFileCache files;
    rt::List<ui::PositionedGlyph> glyphs = ui::ui_text_positioned_glyphs(files, layout);
    ASSERT_EQ(glyphs.size(), 4) << "the line break has no glyph";
    std::string text;
    for (const ui::PositionedGlyph& g : glyphs) {
        text += g.text.view();
        EXPECT_EQ(g.font->key, rt::Str(std::string(kSans) + "#0"));
        EXPECT_EQ(g.emSize, 20);
        EXPECT_EQ(g.slant, 0);
    }
    EXPECT_EQ(text, "Hiyo");
    EXPECT_EQ(glyphs[0].color, 0xFF112233u);
    EXPECT_EQ(glyphs[1].color, 0xFF0000FFu) << "the run's colour";
    EXPECT_LT(glyphs[0].x, glyphs[1].x);
    EXPECT_GT(glyphs[2].y, glyphs[0].y) << "the second line is lower";
    EXPECT_EQ(files.filesRead, 1u) << "the file is read once";
    EXPECT_TRUE(glyphs[0].font.get() == glyphs[3].font.get());

    EXPECT_TRUE(ui::ui_text_positioned_glyphs(files, ui::ui_text_layout_fallback("x", 12, 0)).empty());

    // Where two colour ranges overlap, the later one holds.
    ui::LayoutRun blue = red;
    blue.start = 0;
    blue.end = 2;
    blue.color = 0xFFFF0000;
    ui::LayoutRun both[] = {blue, red};
    ui::TextLayout overlap = ui::ui_text_layout(cache, "ab", key, 0xFF000000, both, 0, 0, false, 0, 0);
    rt::List<ui::PositionedGlyph> two = ui::ui_text_positioned_glyphs(files, overlap);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].color, 0xFFFF0000u);
    EXPECT_EQ(two[1].color, 0xFF0000FFu);
}

TEST_F(PdfTest, FacesOfOneCollectionShareTheirBytes) {
    std::string file = path("two.ttc");
    std::ofstream(file, std::ios::binary) << collection(readFile(kSans));
    ui::FontFileCache cache;
    auto a = ui::ui_font_file_entry(cache, file, 0);
    auto b = ui::ui_font_file_entry(cache, file, 1);
    auto again = ui::ui_font_file_entry(cache, file, 1);
    ASSERT_TRUE(a && b && again);
    EXPECT_EQ((*a)->key, rt::Str(file + "#0"));
    EXPECT_EQ((*b)->key, rt::Str(file + "#1"));
    EXPECT_EQ((*b)->faceIndex, 1u);
    EXPECT_EQ((*a)->data.view().data(), (*b)->data.view().data()) << "one copy of the file";
    EXPECT_EQ(again->get(), b->get());
    EXPECT_EQ(cache.filesRead, 1u);
    EXPECT_FALSE(ui::ui_font_file_entry(cache, path("missing.ttf"), 0));
}

TEST_F(PdfTest, ClustersLigaturesAndRightToLeftRuns) {
    ui::TextFormatCache cache;
    ui::FontKey key{ui::ui_font_family(""), 20, 400, false};
    auto glyphsOf = [&](const char* text, bool italic = false) {
        ui::FontKey k = key;
        k.italic = italic;
        ui::TextLayout layout = ui::ui_text_layout(cache, text, k, 0xFF000000, {}, 0, 0, false, 0, 0);
        ui::FontFileCache files;
        std::vector<ui::PositionedGlyph> out;
        for (const ui::PositionedGlyph& g : ui::ui_text_positioned_glyphs(files, layout))
            out.push_back(g);
        return out;
    };
    // A ligature holds the characters it joins; the space between is a glyph of its own.
    std::vector<ui::PositionedGlyph> liga = glyphsOf("fi ffi");
    ASSERT_EQ(liga.size(), 3u);
    EXPECT_EQ(liga[0].text, "fi"_s);
    EXPECT_EQ(liga[1].text, " "_s);
    EXPECT_EQ(liga[2].text, "ffi"_s);
    EXPECT_FLOAT_EQ(liga[1].x, liga[0].x + liga[0].advance);
    // Right to left: glyphs in text order, each left of the one before it.
    std::vector<ui::PositionedGlyph> hebrew = glyphsOf("\xD7\x90\xD7\x91\xD7\x92");
    ASSERT_EQ(hebrew.size(), 3u);
    EXPECT_EQ(hebrew[0].text, "\xD7\x90"_s);
    EXPECT_EQ(hebrew[2].text, "\xD7\x92"_s);
    for (size_t k = 1; k < 3; ++k)
        EXPECT_NEAR(hebrew[k].x + hebrew[k].advance, hebrew[k - 1].x, 1e-3);
    EXPECT_NEAR(hebrew[2].x, 0, 1e-3);
    // A character drawn with two glyphs: the second has no text and the default colour.
    std::vector<ui::PositionedGlyph> marks = glyphsOf("e\xCC\x81\xCC\xA3x");
    ASSERT_GE(marks.size(), 3u);
    EXPECT_EQ(marks[0].text, "e\xCC\x81\xCC\xA3"_s);
    EXPECT_EQ(marks[1].text, ""_s);
    EXPECT_EQ(marks.back().text, "x"_s);
    // A face slanted by the font system carries its shear.
    for (const ui::PositionedGlyph& g : glyphsOf("It", true))
        EXPECT_FLOAT_EQ(g.slant, 0.2f);
}

// ---- documents ----

TEST_F(PdfTest, TextIsEmbeddedAsASubsetWithAToUnicodeMap) {
    ui::svc::ui_set_dark(true);
    std::string file = path("text.pdf");
    ASSERT_TRUE(ui::ui_pdf_write(rt::Str(file), "Plan"_s, 300, 200, [](double, double) {
        ui::ui_canvas_text("Héllo wörld"_s, 20, 50, 24, ui::CanvasColor::rgb(0, 0, 255), 0, 0, 0,
                           ui::CanvasColor::rgb(0, 0, 0), 0, false, std::nullopt, true, 0);
    }));
    Pdf pdf = parsePdf(readFile(file));
    EXPECT_NE(pdf.objects[4].find("/Title (Plan) /Creator (Rovir)"), std::string::npos) << pdf.objects[4];
    EXPECT_NE(pdf.objects[5].find("/MediaBox [0 0 300 200]"), std::string::npos);
    EXPECT_EQ(pdf.ref(5, "/Contents"), 6);

    // Objects 7..: the font's five objects follow the page.
    std::vector<int> type0 = pdf.find("/Subtype /Type0");
    ASSERT_EQ(type0.size(), 1u);
    int m = type0[0];
    EXPECT_EQ(m, 7);
    EXPECT_NE(
        pdf.objects[m].find("/BaseFont /SWNNNN+DejaVuSans /Encoding /Identity-H /DescendantFonts [8 0 R] "
                            "/ToUnicode 11 0 R"),
        std::string::npos)
        << pdf.objects[m];
    EXPECT_NE(pdf.objects[m + 1].find("/Subtype /CIDFontType2"), std::string::npos);
    EXPECT_NE(pdf.objects[m + 1].find("/CIDToGIDMap /Identity"), std::string::npos);
    EXPECT_NE(pdf.objects[m + 2].find("/Flags 4"), std::string::npos);
    EXPECT_EQ(pdf.ref(m + 2, "/FontFile2"), m + 3);
    EXPECT_NE(pdf.objects[1].find("/Font << /F0 7 0 R >>"), std::string::npos) << pdf.objects[1];

    // DejaVu Sans has 2048 units per em: its metrics are scaled by 1000/2048.
    std::string font = readFile(kSans);
    auto tables = *ui::pdf_font_tables(font, 0);
    auto hhea = *ui::pdf_font_table(tables, font, ui::fontTag("hhea"));
    std::string ascent = "/Ascent ";
    ui::pdf_number(ascent, int16_t(be16(hhea, 4)) * (1000.0 / 2048));
    EXPECT_NE(pdf.objects[m + 2].find(ascent + " "), std::string::npos) << pdf.objects[m + 2];

    // The subset holds the glyphs the CIDs name: glyph 0, then the letters in order of first use.
    std::string subset = pdf.stream(m + 3);
    auto subsetTables = ui::pdf_font_tables(subset, 0);
    ASSERT_TRUE(subsetTables);
    uint16_t count = be16(*ui::pdf_font_table(*subsetTables, subset, ui::fontTag("maxp")), 4);
    checkTrueType(subset, count);
    // H é l o space w ö r d: nine distinct glyphs besides glyph 0.
    EXPECT_GE(count, 10);

    // The ToUnicode map gives back the characters of every CID.
    std::string cmap = pdf.stream(m + 4);
    EXPECT_EQ(cmap.rfind("%!PS-Adobe-3.0 Resource-CMap\n", 0), 0u);
    EXPECT_NE(cmap.find("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n9 beginbfchar\n"),
              std::string::npos)
        << cmap;
    EXPECT_NE(cmap.find("<0001> <0048>\n<0002> <00E9>\n<0003> <006C>\n<0004> <006F>\n"), std::string::npos);
    std::string ending = "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"
                         "%%EndResource\n%%EOF";
    EXPECT_EQ(cmap.substr(cmap.size() - ending.size()), ending) << "no last line feed";

    // The content shows each glyph by its CID under its own text matrix.
    std::string content = pageContent(pdf);
    EXPECT_EQ(content.rfind("1 0 0 -1 0 200 cm\n", 0), 0u);
    EXPECT_NE(content.find("BT\n0 Tr\n0 0 1 rg\n/F0 1 Tf\n24 0 0 -24 "), std::string::npos) << content;
    size_t shown = 0;
    for (size_t at = content.find("> Tj\n"); at != std::string::npos; at = content.find("> Tj\n", at + 1))
        ++shown;
    EXPECT_EQ(shown, 11u) << "one Tj per glyph";
    EXPECT_EQ(content.find("/F0 1 Tf", content.find("/F0 1 Tf") + 1), std::string::npos)
        << "one font selection";
    EXPECT_NE(content.find("<0003> Tj\n"), std::string::npos);
    EXPECT_EQ(content.back(), 'Q') << "no trailing line feed";
}

TEST_F(PdfTest, AnOutsideReaderExtractsTheText) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    std::string file = path("read.pdf");
    ASSERT_TRUE(ui::ui_pdf_write(rt::Str(file), "Reader"_s, 400, 300, [](double, double) {
        ui::ui_canvas_text("Grade 2.5% café"_s, 20, 50, 18, ui::CanvasColor::rgb(0, 0, 0), 0, 0, 0,
                           ui::CanvasColor::rgb(0, 0, 0), 0, false, std::nullopt, true, 0);
        ui::ui_canvas_text("Bold line"_s, 20, 100, 14, ui::CanvasColor::rgb(200, 0, 0), 3, 0, 0,
                           ui::CanvasColor::rgb(0, 0, 0), 0, false, std::nullopt, true, 0);
        ui::ui_canvas_new_page(200, 100);
        ui::ui_canvas_text("Mono page"_s, 10, 40, 12, ui::CanvasColor::rgb(0, 0, 0), 0, 0, 0,
                           ui::CanvasColor::rgb(0, 0, 0), 0, false, rt::Str("DejaVu Sans Mono"), true, 0);
    }));
    std::string out = path("read.txt");
    std::string command = "pdftotext -q -enc UTF-8 '" + file + "' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string text = readFile(out);
    EXPECT_NE(text.find("Grade 2.5% café"), std::string::npos) << text;
    EXPECT_NE(text.find("Bold line"), std::string::npos) << text;
    EXPECT_NE(text.find("Mono page"), std::string::npos) << text;
    if (std::system("command -v qpdf >/dev/null 2>&1") == 0) {
        std::string check = "qpdf --check '" + file + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(check.c_str()), 0) << "qpdf finds the file sound";
    }
    Pdf pdf = parsePdf(readFile(file));
    EXPECT_EQ(pdf.find("/Subtype /Type0").size(), 3u) << "regular, bold and mono faces";
    EXPECT_NE(pdf.objects[3].find("/Count 2"), std::string::npos);
}

TEST_F(PdfTest, PagesKeepTheirSizesAndObjectNumbers) {
    std::string file = path("pages.pdf");
    ASSERT_TRUE(ui::ui_pdf_write(rt::Str(file), ""_s, 300, 200, [](double, double) {
        ui::ui_canvas_fill_rect(0, 0, 10, 10, ui::CanvasColor::rgb(255, 0, 0), 0);
        ui::ui_canvas_new_page(100, 400);
        ui::ui_canvas_fill_rect(0, 0, 10, 10, ui::CanvasColor::rgb(255, 0, 0), 0);
    }));
    Pdf pdf = parsePdf(readFile(file));
    EXPECT_EQ(pdf.objects[4], "<< /Creator (Rovir) >>") << "no title for an empty one";
    EXPECT_NE(pdf.objects[3].find("/Kids [5 0 R 8 0 R] /Count 2"), std::string::npos) << pdf.objects[3];
    EXPECT_NE(pdf.objects[5].find("/MediaBox [0 0 300 200] /Parent 3 0 R /Contents 6 0 R /Resources 1 0 R"),
              std::string::npos)
        << pdf.objects[5];
    EXPECT_NE(pdf.objects[7].find("/Type /ExtGState /ca 1 /CA 1"), std::string::npos) << "made by page 1";
    EXPECT_NE(pdf.objects[8].find("/MediaBox [0 0 100 400]"), std::string::npos);
    EXPECT_EQ(pdf.ref(8, "/Contents"), 9);
    EXPECT_EQ(pageContent(pdf, 8).rfind("1 0 0 -1 0 400 cm\n", 0), 0u);
    EXPECT_NE(pageContent(pdf, 8).find("/G0 gs"), std::string::npos) << "the state is shared by both pages";
    EXPECT_EQ(pdf.objects.size(), 9u);
}

TEST_F(PdfTest, TitlesAreLiteralOrUtf16) {
    struct Case {
        const char* title;
        const char* info;
    };
    const Case cases[] = {
        {"Plan (a)\\b", "<< /Title (Plan \\(a\\)\\\\b) /Creator (Rovir) >>"},
        {"Plan é", "<< /Title <FEFF0050006C0061006E002000E9> /Creator (Rovir) >>"},
        {"\xF0\x9F\x98\x80", "<< /Title <FEFFD83DDE00> /Creator (Rovir) >>"},
        {"tab\there", "<< /Title <FEFF00740061006200090068006500720065> /Creator (Rovir) >>"},
    };
    for (const Case& c : cases) {
        rt::List<ui::CanvasPage> pages;
        pages.push(ui::CanvasPage{{}, 10, 10});
        Pdf pdf = parsePdf(std::string(ui::pdf_write_document(rt::Str(c.title), pages, noBackend()).view()));
        EXPECT_EQ(pdf.objects[4], c.info);
    }
}

// ---- page content ----

TEST_F(PdfTest, CommandsBecomeContentOperators) {
    using C = CanvasCommand;
    ui::StrokeStyle square;
    square.width = 2;
    square.startCap = ui::kCapSquare;
    square.join = ui::kJoinBevel;
    ui::StrokeStyle dashed;
    dashed.dashes.push(3);
    dashed.dashes.push(1.5);
    dashed.dashOffset = 1;
    ui::StrokeStyle negative;
    negative.width = -1;
    struct Case {
        const char* what;
        C command;
        std::string content; // the page content after the flip
    };
    std::vector<Case> cases = {
        {"a fill with alpha 0 writes nothing", C{C::Fill{box(0, 0, 1, 1), {}, Rgba8{255, 0, 0, 0}, 0}}, ""},
        {"an opaque fill", C{C::Fill{box(0, 0, 1, 1), {}, Rgba8{255, 0, 0, 255}, 0}},
         "q\n/G0 gs\n1 0 0 rg\n0 0 m\n1 0 l\n1 1 l\n0 1 l\nh\nf\nQ"},
        {"an even-odd fill under a transform",
         C{C::Fill{box(0, 0, 1, 1), ui::Affine2D{2, 0, 0, 2, 10, 0}, Rgba8{0, 0, 255, 128}, 1}},
         "q\n/G0 gs\n0 0 1 rg\n10 0 m\n12 0 l\n12 2 l\n10 2 l\nh\nf*\nQ"},
        {"a square-capped bevelled stroke",
         C{C::Stroke{square, box(0, 0, 1, 1), ui::Affine2D{1, 0, 0, 1, 5, 5}, Rgba8{0, 255, 0, 255}}},
         "q\n/G0 gs\n1 0 0 1 5 5 cm\n2 w\n2 J\n2 j\n4 M\n0 1 0 RG\n0 0 m\n1 0 l\n1 1 l\n0 1 l\nh\nS\nQ"},
        {"a dashed stroke", C{C::Stroke{dashed, box(0, 0, 1, 1), {}, Rgba8{0, 0, 0, 255}}},
         "q\n/G0 gs\n1 0 0 1 0 0 cm\n1 w\n0 J\n0 j\n4 M\n[3 1.5] 1 d\n0 0 0 RG\n0 0 m\n1 0 l\n1 1 l\n0 1 "
         "l\nh\nS\nQ"},
        {"a stroke of negative width is left out",
         C{C::Stroke{negative, box(0, 0, 1, 1), {}, Rgba8{0, 0, 0, 255}}}, ""},
        {"a plain layer is a clip", C{C::PushLayer{box(0, 0, 1, 1), {}, 1.0f, 1, ui::kBlendNormal}},
         "q\n0 0 m\n1 0 l\n1 1 l\n0 1 l\nh\nW* n"},
        {"a pop without a layer writes nothing", C{C::PopLayer{}}, ""},
    };
    for (Case& c : cases) {
        rt::List<CanvasCommand> commands;
        commands.push(c.command);
        Pdf pdf = document(commands, noBackend());
        std::string content = pageContent(pdf);
        std::string flip = "1 0 0 -1 0 100 cm";
        EXPECT_EQ(content, c.content.empty() ? flip : flip + "\n" + c.content) << c.what;
    }
    // The states: fill opacity under /ca, stroke opacity under /CA.
    rt::List<CanvasCommand> commands;
    commands.push(C{C::Fill{box(0, 0, 1, 1), {}, Rgba8{0, 0, 0, 128}, 0}});
    commands.push(C{C::Fill{box(0, 0, 1, 1), {}, Rgba8{9, 9, 9, 128}, 0}});
    commands.push(C{C::Stroke{{}, box(0, 0, 1, 1), {}, Rgba8{0, 0, 0, 128}}});
    commands.push(C{C::Fill{box(0, 0, 1, 1), {}, Rgba8{0, 0, 0, 255}, 0}});
    commands.push(C{C::Stroke{{}, box(0, 0, 1, 1), {}, Rgba8{0, 0, 0, 255}}});
    Pdf pdf = document(commands, noBackend());
    std::string half;
    ui::pdf_number(half, 128 / 255.0f);
    EXPECT_EQ(pdf.objects[7], "<< /Type /ExtGState /ca " + half + " /CA 1 >>");
    EXPECT_EQ(pdf.objects[8], "<< /Type /ExtGState /ca 1 /CA " + half + " >>");
    EXPECT_EQ(pdf.objects[9], "<< /Type /ExtGState /ca 1 /CA 1 >>") << "opaque fill and stroke share one";
    EXPECT_EQ(pdf.objects.size(), 9u);
    EXPECT_EQ(count(pageContent(pdf), " gs\n"), 5u);
    EXPECT_NE(pdf.objects[1].find("/ExtGState << /G0 7 0 R /G1 8 0 R /G2 9 0 R >>"), std::string::npos)
        << pdf.objects[1];
}

TEST_F(PdfTest, QuadsBecomeCubicsFromTheCurrentPoint) {
    ui::CanvasPath p;
    p.push(PathElement::move(0, 0));
    p.push(PathElement::line(3, 0));
    p.push(PathElement::close());
    p.push(PathElement::quad(3, 3, 6, 0)); // after a close: from the subpath's start (0, 0)
    ui::PdfContentFrame frame;
    ASSERT_TRUE(ui::pdf_path(frame, p));
    EXPECT_EQ(frame.content, "0 0 m\n3 0 l\nh\n2 2 4 2 6 0 c\n");
    ui::CanvasPath bad;
    bad.push(PathElement::move(0, std::nan("")));
    ui::PdfContentFrame untouched;
    EXPECT_FALSE(ui::pdf_clip_path(untouched, bad, false));
    EXPECT_EQ(untouched.content, "");
}

TEST_F(PdfTest, GradientsBecomeShadingsWithTheirFunctions) {
    using C = CanvasCommand;
    auto gradient = [](std::vector<std::pair<float, Rgba8>> stops) {
        ui::GradientBrush brush;
        for (auto [at, colour] : stops)
            brush.stops.push(ui::GradientStop{at, colour});
        brush.x1 = 100;
        return C{C::FillGradient{box(0, 0, 10, 10), brush, {}, {}, 0}};
    };
    const Rgba8 red{255, 0, 0, 255}, blue{0, 0, 255, 128};
    {
        // One stop at 0.3 fills up to (0, red), (0.3, red), (1, red).
        rt::List<CanvasCommand> commands;
        commands.push(gradient({{0.3f, red}}));
        Pdf pdf = document(commands, noBackend());
        EXPECT_EQ(pdf.objects[7], "<< /FunctionType 3 /Domain [0 1] /Functions [8 0 R 9 0 R] /Bounds [0.3] "
                                  "/Encode [0 1 0 1] >>");
        EXPECT_EQ(pdf.objects[8], "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] /N 1 >>");
        EXPECT_EQ(pdf.objects[10],
                  "<< /ShadingType 2 /Coords [0 0 100 0] /ColorSpace /DeviceRGB /Function 7 0 R "
                  "/Extend [true true] >>");
        EXPECT_EQ(pageContent(pdf), "1 0 0 -1 0 100 cm\nq\n0 0 m\n10 0 l\n10 10 l\n0 10 l\nh\nW n\n"
                                    "1 0 0 1 0 0 cm\n/S0 sh\nQ");
        EXPECT_NE(pdf.objects[1].find("/Shading << /S0 10 0 R >>"), std::string::npos);
    }
    {
        // Stops at exactly 0 and 1: one exponential function; alpha is not used.
        rt::List<CanvasCommand> commands;
        commands.push(gradient({{0, red}, {1, blue}}));
        commands.push(gradient({{0, red}, {1, blue}})); // a second fill writes its own
        Pdf pdf = document(commands, noBackend());
        EXPECT_EQ(pdf.objects[7], "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>");
        EXPECT_NE(pdf.objects[8].find("/Function 7 0 R"), std::string::npos);
        EXPECT_EQ(pdf.find("/FunctionType 3").size(), 0u);
        EXPECT_EQ(pdf.find("/ShadingType 2").size(), 2u);
    }
    {
        // Out-of-order and out-of-range offsets are sorted and kept in 0..1; no stops paint nothing.
        rt::List<CanvasCommand> commands;
        commands.push(gradient({{0.8f, red}, {-2, blue}, {7, red}}));
        commands.push(gradient({}));
        Pdf pdf = document(commands, noBackend());
        EXPECT_NE(pdf.objects[7].find("/Bounds [0.8]"), std::string::npos) << pdf.objects[7];
        EXPECT_EQ(pdf.find("/ShadingType").size(), 1u);
    }
    {
        // A radial brush, and a gradient along a stroke as a shading pattern in the page's space.
        ui::GradientBrush radial;
        radial.kind = ui::GradientKind::Radial;
        radial.x0 = 5;
        radial.y0 = 6;
        radial.radius = 4;
        radial.stops.push(ui::GradientStop{0, red});
        radial.stops.push(ui::GradientStop{1, blue});
        rt::List<CanvasCommand> commands;
        commands.push(C{C::FillGradient{box(0, 0, 10, 10), radial, {}, {}, 0}});
        commands.push(C{C::StrokeGradient{ui::StrokeStyle{}, box(0, 0, 10, 10), radial, {}, {}}});
        Pdf pdf = document(commands, noBackend());
        EXPECT_NE(pdf.objects[8].find("/ShadingType 3 /Coords [5 6 0 5 6 4]"), std::string::npos);
        std::vector<int> patterns = pdf.find("/PatternType 2");
        ASSERT_EQ(patterns.size(), 1u);
        EXPECT_NE(pdf.objects[patterns[0]].find("/Matrix [1 0 0 -1 0 100]"), std::string::npos);
        EXPECT_NE(pageContent(pdf).find("/Pattern CS /P0 SCN\n"), std::string::npos);
        EXPECT_NE(pdf.objects[1].find("/Pattern << /P0 "), std::string::npos);
    }
}

TEST_F(PdfTest, LayersWithOpacityBecomeTransparencyGroups) {
    using C = CanvasCommand;
    rt::List<CanvasCommand> commands;
    commands.push(C{C::PushLayer{box(0, 0, 10, 10), {}, 0.5f, 0, ui::kBlendNormal}});
    commands.push(C{C::Fill{box(0, 0, 1, 1), {}, Rgba8{0, 255, 0, 255}, 0}});
    commands.push(C{C::PushLayer{box(0, 0, 5, 5), {}, 1.0f, 0, ui::kBlendMultiply}});
    commands.push(C{C::PushLayer{box(0, 0, 2, 2), {}, 1.0f, 0, ui::kBlendNormal}}); // left open
    Pdf pdf = document(commands, noBackend());
    // The inner group (multiply) is closed first by the end of the page, then the outer one.
    std::vector<int> forms = pdf.find("/Subtype /Form");
    ASSERT_EQ(forms.size(), 2u);
    for (int n : forms)
        EXPECT_NE(pdf.objects[n].find(
                      "/BBox [-100000 -100000 100000 100000] /Resources 1 0 R /Group << /Type /Group "
                      "/S /Transparency /I false /K false >> /Filter /FlateDecode"),
                  std::string::npos)
            << pdf.objects[n];
    std::string inner = pdf.stream(forms[0]);
    EXPECT_EQ(inner, "q\n0 0 m\n2 0 l\n2 2 l\n0 2 l\nh\nW n\nQ") << "the open clip is closed with the group";
    std::string outer = pdf.stream(forms[1]);
    EXPECT_NE(outer.find("0 1 0 rg"), std::string::npos);
    EXPECT_NE(outer.find("q\n0 0 m\n5 0 l\n5 5 l\n0 5 l\nh\nW n\n/G1 gs\n/X0 Do\nQ"), std::string::npos)
        << outer;
    EXPECT_NE(pdf.find("/Type /ExtGState /ca 1 /CA 1 /BM /Multiply").size(), 0u);
    EXPECT_NE(pdf.find("/Type /ExtGState /ca 0.5 /CA 0.5 >>").size(), 0u);
    std::string content = pageContent(pdf);
    EXPECT_EQ(content, "1 0 0 -1 0 100 cm\nq\n0 0 m\n10 0 l\n10 10 l\n0 10 l\nh\nW n\n/G2 gs\n/X1 Do\nQ");
    EXPECT_NE(pdf.objects[1].find("/XObject << /X0 "), std::string::npos);
}

TEST_F(PdfTest, ImagesAreSharedAndMaskedOnlyWhenTranslucent) {
    using C = CanvasCommand;
    ui::PdfBackend backend;
    int asked = 0;
    backend.imagePixels = [&](const ui::DecodedImage&) {
        ++asked;
        ui::PdfImagePixels p;
        p.width = 2;
        p.height = 1;
        p.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
        return std::optional(p);
    };
    auto image = Ref<ui::DecodedImage>::make();
    rt::List<CanvasCommand> commands;
    commands.push(C{C::DrawImage{image, ui::Affine2D{10, 0, 0, 10, 5, 5}, 1}});
    commands.push(C{C::DrawImage{image, {}, 0.5f}});
    rt::List<ui::CanvasPage> pages;
    pages.push(ui::CanvasPage{commands, 100, 100});
    pages.push(ui::CanvasPage{commands, 100, 100});
    Pdf pdf = parsePdf(std::string(ui::pdf_write_document(""_s, pages, backend).view()));
    EXPECT_EQ(asked, 1);
    std::vector<int> images = pdf.find("/Subtype /Image");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(pdf.objects[images[0]].find("/SMask"), std::string::npos);
    EXPECT_EQ(pdf.stream(images[0]), std::string("\xFF\0\0\0\xFF\0", 6));
    std::string content = pageContent(pdf);
    EXPECT_NE(content.find("q\n/G0 gs\n20 0 0 -10 5 15 cm\n/I0 Do\nQ"), std::string::npos) << content;
    EXPECT_NE(pageContent(pdf, pdf.ref(3, "/Kids [5 0 R")).find("/I0 Do"), std::string::npos);
}

// ---- text through a given backend ----

TEST_F(PdfTest, GlyphsGetCidsInOrderOfFirstUse) {
    std::string font = readFile(kSans);
    FixedGlyphs fixed;
    auto sans = entryOf("sans#0", font);
    fixed.glyphs.push(glyph(sans, 36, "A", 0));
    fixed.glyphs.push(glyph(sans, 0, "", 10)); // glyph 0 keeps CID 0
    fixed.glyphs.push(glyph(sans, 37, "B", 20));
    fixed.glyphs.push(glyph(sans, 36, "A", 30)); // met again: the same CID
    fixed.glyphs.push(glyph(sans, 68, "", 40));  // a further glyph of a cluster
    ui::PositionedGlyph slanted = glyph(sans, 37, "B", 50);
    slanted.slant = 0.35f;
    fixed.glyphs.push(slanted);
    rt::List<CanvasCommand> commands;
    commands.push(textCommand());
    Pdf pdf = document(commands, fixed.backend());
    std::string content = pageContent(pdf);
    EXPECT_EQ(content, "1 0 0 -1 0 100 cm\nq\n1 0 0 1 0 0 cm\nBT\n0 Tr\n0 0 0 rg\n/F0 1 Tf\n"
                       "12 0 0 -12 0 20 Tm\n<0001> Tj\n12 0 0 -12 10 20 Tm\n<0000> Tj\n"
                       "12 0 0 -12 20 20 Tm\n<0002> Tj\n12 0 0 -12 30 20 Tm\n<0001> Tj\n"
                       "12 0 0 -12 40 20 Tm\n<0003> Tj\n12 0 4.2 -12 50 20 Tm\n<0002> Tj\nET\nQ");
    int m = pdf.find("/Subtype /Type0")[0];
    EXPECT_NE(pdf.objects[m + 1].find("/DW 0 /CIDToGIDMap /Identity /W [0 [500] 1 [500] 2 [500] 3 [500]]"),
              std::string::npos)
        << pdf.objects[m + 1];
    std::string cmap = pdf.stream(m + 4);
    EXPECT_NE(cmap.find("2 beginbfchar\n<0001> <0041>\n<0002> <0042>\nendbfchar\n"), std::string::npos)
        << cmap;
    // The subset holds exactly the four glyphs, in CID order.
    std::string subset = pdf.stream(m + 3);
    checkTrueType(subset, 4);
    for (auto [cid, gid] : {std::pair{0, 0}, {1, 36}, {2, 37}, {3, 68}})
        EXPECT_EQ(
            outlineOf(subset, uint16_t(cid)),
            outlineOf(font, uint16_t(gid)).append((4 - outlineOf(font, uint16_t(gid)).size() % 4) % 4, '\0'))
            << "CID " << cid;
}

TEST_F(PdfTest, ColoursFontsAndOutlinesOfText) {
    std::string font = readFile(kSans);
    FixedGlyphs fixed;
    auto a = entryOf("a#0", font), b = entryOf("b#0", font);
    fixed.glyphs.push(glyph(a, 36, "A", 0, 12, 0xFF0000FF));
    fixed.glyphs.push(glyph(a, 37, "B", 10, 12, 0xFF0000FF));
    fixed.glyphs.push(glyph(a, 38, "C", 20, 12, 0xFF00FF00)); // new colour
    fixed.glyphs.push(glyph(b, 38, "C", 30, 12, 0xFF00FF00)); // new font
    fixed.glyphs.push(glyph(b, 38, "C", 40, 14, 0xFF00FF00)); // new size
    CanvasCommand::DrawText t;
    t.layout = Ref<ui::TextLayout>::make();
    t.hasOutline = true;
    t.outlineColor = Rgba8{0, 0, 255, 255};
    t.outlineWidth = 0.5;
    t.transform = ui::Affine2D{1, 0, 0, 1, 3, 4};
    rt::List<CanvasCommand> commands;
    commands.push(CanvasCommand{t});
    Pdf pdf = document(commands, fixed.backend());
    std::string content = pageContent(pdf);
    size_t stroke = content.find("BT\n1 Tr\n0.5 w\n1 j\n0 0 1 RG\n/F0 1 Tf\n");
    ASSERT_NE(stroke, std::string::npos) << content;
    size_t fill = content.find("BT\n0 Tr\n1 0 0 rg\n/F0 1 Tf\n");
    ASSERT_NE(fill, std::string::npos) << content;
    EXPECT_LT(stroke, fill);
    std::string filled = content.substr(fill);
    EXPECT_EQ(count(filled, " rg\n"), 4u) << "at the start and at each change of colour, font or size";
    EXPECT_EQ(count(content.substr(stroke, fill - stroke), " RG\n"), 3u)
        << "at the start and at each font or size";
    EXPECT_NE(filled.find("0 1 0 rg\n/F0 1 Tf\n"), std::string::npos);
    EXPECT_NE(filled.find("0 1 0 rg\n/F1 1 Tf\n12 0 0 -12 30 20 Tm"), std::string::npos);
    EXPECT_NE(filled.find("0 1 0 rg\n/F1 1 Tf\n14 0 0 -14 40 20 Tm"), std::string::npos);
    EXPECT_NE(content.find("q\n1 0 0 1 3 4 cm\nBT"), std::string::npos);
    EXPECT_NE(pdf.objects[1].find("/Font << /F0 7 0 R /F1 12 0 R >>"), std::string::npos) << pdf.objects[1];
}

TEST_F(PdfTest, FontNamesTagsAndToUnicodeBlocks) {
    std::string font = readFile(kSans);
    FixedGlyphs fixed;
    // Eleven fonts: the eleventh is F10 with the tag SXWNNN.
    for (int i = 0; i < 11; ++i)
        fixed.glyphs.push(glyph(entryOf("f" + std::to_string(i) + "#0", font), 36, "A"));
    // 250 glyphs with text in the last font give blocks of 100, 100 and 50.
    auto many = entryOf("f10#0", font);
    for (uint16_t g = 1; g <= 250; ++g)
        fixed.glyphs.push(glyph(many, uint16_t(g + 100), "x"));
    rt::List<CanvasCommand> commands;
    commands.push(textCommand());
    Pdf pdf = document(commands, fixed.backend());
    EXPECT_EQ(pdf.find("/BaseFont /SWNNNN+DejaVuSans /Encoding").size(), 1u);
    std::vector<int> last = pdf.find("/BaseFont /SXWNNN+DejaVuSans /Encoding");
    ASSERT_EQ(last.size(), 1u);
    std::string cmap = pdf.stream(last[0] + 4);
    std::vector<std::string> blocks;
    for (size_t at = cmap.find(" beginbfchar\n"); at != std::string::npos;
         at = cmap.find(" beginbfchar\n", at + 1))
        blocks.push_back(cmap.substr(cmap.rfind('\n', at) + 1, at - cmap.rfind('\n', at) - 1));
    EXPECT_EQ(blocks, (std::vector<std::string>{"100", "100", "51"})) << "A and 250 x's";
    EXPECT_NE(pdf.objects[1].find("/F10 "), std::string::npos);
}

TEST_F(PdfTest, DamagedOrShortFontsStillGiveADocument) {
    std::string font = readFile(kSans);
    // Without an OS/2 table the cap height is 7/10 of the ascender; 2048 units per em scale it.
    std::string noOs2 = font;
    auto tables = *ui::pdf_font_tables(font, 0);
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i].tag == ui::fontTag("OS/2")) noOs2[12 + 16 * i] = 'X';
    int16_t ascender = int16_t(be16(*ui::pdf_font_table(tables, font, ui::fontTag("hhea")), 4));
    FixedGlyphs fixed;
    fixed.glyphs.push(glyph(entryOf("noos2#0", noOs2), 36, "A"));
    fixed.glyphs.push(glyph(entryOf("junk#0", std::string(300, '\x5A')), 5, "B"));
    fixed.glyphs.push(glyph(entryOf("empty#0", ""), 5, "C"));
    rt::List<CanvasCommand> commands;
    commands.push(textCommand());
    Pdf pdf = document(commands, fixed.backend());
    std::vector<int> fonts = pdf.find("/Subtype /Type0");
    ASSERT_EQ(fonts.size(), 3u);
    std::string cap = "/CapHeight ";
    ui::pdf_number(cap, (ascender * 7 / 10) * (1000.0 / 2048));
    EXPECT_NE(pdf.objects[fonts[0] + 2].find(cap + " /StemV 80 /FontFile2"), std::string::npos)
        << pdf.objects[fonts[0] + 2];
    checkTrueType(pdf.stream(fonts[0] + 3), 2);
    // A font that can't be read: metrics 0, the name "Font", no file, but its text still maps back.
    for (int m : {fonts[1], fonts[2]}) {
        EXPECT_NE(pdf.objects[m].find("+Font /Encoding"), std::string::npos) << pdf.objects[m];
        EXPECT_NE(
            pdf.objects[m + 2].find("/FontBBox [0 0 0 0] /ItalicAngle 0 /Ascent 0 /Descent 0 /CapHeight 0 "
                                    "/StemV 80 >>"),
            std::string::npos)
            << pdf.objects[m + 2];
        EXPECT_EQ(pdf.objects[m + 3], "null");
        EXPECT_NE(pdf.stream(m + 4).find("<0001> <00"), std::string::npos);
    }
}

} // namespace

TEST_F(PdfTest, AnEmptyClipPathHidesEverythingAsOnScreen) {
    std::string file = path("clip.pdf");
    ASSERT_TRUE(ui::ui_pdf_write(rt::Str(file), "Clip"_s, 100, 100, [](double, double) {
        ui::ui_canvas_save();
        ui::ui_canvas_begin_path();
        ui::ui_canvas_clip_path(false); // no path: nothing inside may show
        ui::ui_canvas_fill_rect(0, 0, 100, 100, ui::CanvasColor::rgb(255, 0, 0), 0);
        ui::ui_canvas_restore();
    }));
    std::string content = pageContent(parsePdf(readFile(file)));
    size_t clip = content.find("-2 -2 1 1 re W n\n");
    ASSERT_NE(clip, std::string::npos) << content;
    EXPECT_LT(clip, content.find(" rg\n")) << "the clip comes before the fill";
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0) return;
    // An outside renderer agrees: the page stays white.
    std::string prefix = path("clip");
    std::string command = "pdftoppm -r 18 -png -singlefile '" + file + "' '" + prefix + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    rt::List<int64_t> pixels = ui::ui_image_pixels(rt::Str(prefix + ".png"));
    ASSERT_GT(pixels.size(), 0);
    for (int64_t p : pixels)
        ASSERT_EQ(p, 0xFFFFFFFF) << "no red shows through an empty clip";
}
