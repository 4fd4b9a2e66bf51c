// The PDF document: header, pages, page tree, catalog, information, one embedded font subset per
// font file face the pages use, the resource dictionary all pages share, and the cross-reference
// table. Also the export entry that records a drawing and writes it to a file.
#include "rt/files.hpp"
#include "ui/host/desktop.hpp"
#include "ui/pdf/pdf_writer.hpp"
#include "ui/paint/render.hpp"
#include "ui/host/services.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void hex16(std::string& out, uint32_t unit) {
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(unit >> shift) & 0xF];
}

// UTF-8 as UTF-16 code units; a broken sequence stands for U+FFFD.
std::vector<uint16_t> utf16(std::string_view utf8) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int len = svc::utf8Length(b);
        if (len < 1 || i + static_cast<size_t>(len) > utf8.size()) len = 1;
        uint32_t cp = len == 1 ? (b < 0x80 ? b : 0xFFFD) : b & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        i += static_cast<size_t>(len);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
    }
    return out;
}

// A text string: literal when every byte is printable ASCII, else UTF-16BE with its byte order mark.
std::string textString(std::string_view utf8) {
    bool printable = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 32 && c <= 126; });
    if (printable) {
        std::string out = "(";
        for (char c : utf8) {
            if (c == '(' || c == ')' || c == '\\') out += '\\';
            out += c;
        }
        return out + ")";
    }
    std::string out = "<FEFF";
    for (uint16_t unit : utf16(utf8))
        hex16(out, unit);
    return out + ">";
}

int16_t s16(std::string_view table, size_t at) {
    return static_cast<int16_t>(uint16_t(uint8_t(table[at]) << 8 | uint8_t(table[at + 1])));
}

struct FontMetrics {
    int unitsPerEm = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int ascender = 0, descender = 0, capHeight = 0;
    std::string postscriptName = "Font";
};

// Metrics of the full face; zeros and "Font" when its "head" or "hhea" table is missing or short.
FontMetrics fontMetrics(std::string_view font, uint32_t faceIndex) {
    FontMetrics m;
    std::optional<std::vector<FontTable>> tables = pdf_font_tables(font, faceIndex);
    if (!tables) return m;
    std::optional<std::string_view> head = pdf_font_table(*tables, font, fontTag("head"));
    std::optional<std::string_view> hhea = pdf_font_table(*tables, font, fontTag("hhea"));
    if (!head || head->size() < 44 || !hhea || hhea->size() < 8) return m;
    m.unitsPerEm = static_cast<uint16_t>(s16(*head, 18));
    m.xMin = s16(*head, 36);
    m.yMin = s16(*head, 38);
    m.xMax = s16(*head, 40);
    m.yMax = s16(*head, 42);
    m.ascender = s16(*hhea, 4);
    m.descender = s16(*hhea, 6);
    std::optional<std::string_view> os2 = pdf_font_table(*tables, font, fontTag("OS/2"));
    m.capHeight = os2 && os2->size() >= 90 ? s16(*os2, 88) : m.ascender * 7 / 10;
    if (std::optional<std::string_view> name = pdf_font_table(*tables, font, fontTag("name")))
        if (std::optional<std::string> ps = pdf_postscript_name(*name)) m.postscriptName = *ps;
    return m;
}

std::string subsetTag(std::string_view resourceName) {
    std::string tag;
    for (size_t i = 0; i < 6; ++i)
        tag += i < resourceName.size() ? static_cast<char>('A' + uint8_t(resourceName[i]) % 26) : 'N';
    return tag;
}

std::string toUnicode(const PdfFontUsage& usage) {
    std::string out = "%!PS-Adobe-3.0 Resource-CMap\n"
                      "%%DocumentNeededResources: procset CIDInit\n"
                      "%%IncludeResource: procset CIDInit\n"
                      "%%BeginResource: CMap Custom\n"
                      "%%Title: (Custom Adobe Identity 0)\n"
                      "%%Version: 1\n"
                      "%%EndComments\n"
                      "/CIDInit /ProcSet findresource begin\n"
                      "12 dict begin\n"
                      "begincmap\n"
                      "/CIDSystemInfo 3 dict dup begin\n"
                      "    /Registry (Adobe) def\n"
                      "    /Ordering (Identity) def\n"
                      "    /Supplement 0 def\n"
                      "end def\n"
                      "/CMapName /Custom def\n"
                      "/CMapVersion 1 def\n"
                      "/CMapType 0 def\n"
                      "/WMode 0 def\n"
                      "1 begincodespacerange\n"
                      "<0000> <FFFF>\n"
                      "endcodespacerange\n";
    std::vector<std::pair<uint16_t, const std::string*>> mapped;
    for (const auto& [cid, entry] : usage.table)
        if (!entry.text.empty()) mapped.emplace_back(cid, &entry.text);
    for (size_t block = 0; block < mapped.size(); block += 100) {
        size_t end = std::min(mapped.size(), block + 100);
        out += std::to_string(end - block) + " beginbfchar\n";
        for (size_t i = block; i < end; ++i) {
            out += "<";
            hex16(out, mapped[i].first);
            out += "> <";
            for (uint16_t unit : utf16(*mapped[i].second))
                hex16(out, unit);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n"
           "%%EndResource\n"
           "%%EOF";
    return out;
}

// The five objects of one font, numbered from the next free number on.
void writeFont(PdfWriterState& state, const PdfFontUsage& usage) {
    std::string_view file = usage.entry->data.view();
    uint32_t face = usage.entry->faceIndex;
    // A face neither subsetter can read (damaged, or CID-keyed CFF outlines) is named without its
    // file: the text keeps its place, its widths and its characters, and the reader draws it in a
    // font of its own.
    std::optional<std::string> subset = pdf_subset_truetype(file, face, usage.glyphs);
    if (!subset) subset = pdf_subset_cff(file, face, usage.glyphs);
    bool cff = false;
    if (subset) {
        std::optional<std::vector<FontTable>> tables = pdf_font_tables(*subset, 0);
        cff = tables && pdf_font_table(*tables, *subset, fontTag("CFF ")).has_value();
    }
    FontMetrics metrics = fontMetrics(file, face);
    int32_t m = state.take();
    for (int k = 0; k < 4; ++k)
        state.take();
    std::string baseFont = subsetTag(usage.name) + "+" + metrics.postscriptName;
    state.objects.object(m, "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont +
                                " /Encoding /Identity-H /DescendantFonts [" + std::to_string(m + 1) +
                                " 0 R] /ToUnicode " + std::to_string(m + 4) + " 0 R >>");
    std::string widths;
    for (const auto& [cid, entry] : usage.table)
        widths += (widths.empty() ? "" : " ") + std::to_string(cid) + " [" + pdf_numbers({entry.width}) + "]";
    state.objects.object(m + 1,
                         "<< /Type /Font /Subtype /" + std::string(cff ? "CIDFontType0" : "CIDFontType2") +
                             " /BaseFont /" + baseFont +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>" +
                             " /FontDescriptor " + std::to_string(m + 2) + " 0 R /DW 0" +
                             (cff ? "" : " /CIDToGIDMap /Identity") + " /W [" + widths + "] >>");
    double s = metrics.unitsPerEm < 2 ? 1000 : 1000.0 / metrics.unitsPerEm;
    std::string descriptor =
        "<< /Type /FontDescriptor /FontName /" + baseFont + " /Flags 4 /FontBBox [" +
        pdf_numbers({metrics.xMin * s, metrics.yMin * s, metrics.xMax * s, metrics.yMax * s}) +
        "] /ItalicAngle 0 /Ascent " + pdf_numbers({metrics.ascender * s}) + " /Descent " +
        pdf_numbers({metrics.descender * s}) + " /CapHeight " + pdf_numbers({metrics.capHeight * s}) +
        " /StemV 80";
    if (subset)
        descriptor += std::string(cff ? " /FontFile3 " : " /FontFile2 ") + std::to_string(m + 3) + " 0 R";
    state.objects.object(m + 2, descriptor + " >>");
    if (subset)
        state.objects.stream(m + 3, cff ? "/Subtype /OpenType" : "", *subset);
    else
        state.objects.object(m + 3, "null");
    state.objects.stream(m + 4, "/Type /CMap", toUnicode(usage));
}

std::string dictionary(const std::vector<PdfNamedObject>& entries) {
    std::string out = "<<";
    for (const PdfNamedObject& e : entries)
        out += " /" + e.name + " " + std::to_string(e.object) + " 0 R";
    return out + (entries.empty() ? ">>" : " >>");
}

} // namespace

rt::Bytes pdf_write_document(const rt::Str& title, const rt::List<CanvasPage>& pages,
                             const PdfBackend& backend) {
    PdfWriterState state;
    state.backend = &backend;
    std::string& out = state.objects.out;
    out = "%PDF-1.7\n%\x80\x80\x80\x80\n\n";

    std::string kids;
    for (const CanvasPage& page : pages) {
        double width = std::isfinite(page.width) ? std::clamp(page.width, 1.0, kPdfMaxPageSide) : 1;
        double height = std::isfinite(page.height) ? std::clamp(page.height, 1.0, kPdfMaxPageSide) : 1;
        int32_t pageObject = state.take(), contents = state.take();
        state.pageHeight = height;
        state.frames.clear();
        state.frames.push_back(PdfContentFrame{});
        // Canvas units are points with y downwards: the page is flipped once.
        state.frames.back().content = "1 0 0 -1 0 " + pdf_numbers({height}) + " cm\n";
        pdf_write_commands(state, page.commands, Affine2D{});
        while (state.frames.size() > 1)
            pdf_pop_layer(state);
        std::string_view content = state.frames.back().content;
        if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
        state.objects.stream(contents, "", content);
        state.objects.object(pageObject, "<< /Type /Page /MediaBox [0 0 " + pdf_numbers({width, height}) +
                                             "] /Parent 3 0 R /Contents " + std::to_string(contents) +
                                             " 0 R /Resources 1 0 R >>");
        kids += (kids.empty() ? "" : " ") + std::to_string(pageObject) + " 0 R";
    }
    state.objects.object(3, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                                " >>");
    state.objects.object(2, "<< /Type /Catalog /Pages 3 0 R >>");
    std::string info = "<<";
    if (!title.empty()) info += " /Title " + textString(title.view());
    state.objects.object(4, info + " /Creator (Rovir) >>");

    std::vector<PdfNamedObject> fonts;
    for (const std::string& key : state.fontOrder) {
        auto found = state.fonts.find(key);
        if (found == state.fonts.end()) continue;
        int32_t first = state.nextObject;
        writeFont(state, found->second);
        fonts.push_back({found->second.name, first});
        state.fonts.erase(found);
    }

    std::vector<PdfNamedObject> states;
    for (const auto& [key, named] : state.graphicsStates)
        states.push_back(named);
    std::string resources = "<< /Font " + dictionary(fonts) + " /XObject " + dictionary(state.xobjects) +
                            " /ExtGState " + dictionary(states) + " /Shading " + dictionary(state.shadings);
    if (!state.patterns.empty()) resources += " /Pattern " + dictionary(state.patterns);
    state.objects.object(1, resources + " >>");

    size_t count = std::max<size_t>(state.objects.offsets.size(), size_t(state.nextObject));
    state.objects.offsets.resize(count, 0);
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t i = 1; i < count; ++i) {
        size_t at = state.objects.offsets[i];
        std::snprintf(entry, sizeof entry, at ? "%010zu 00000 n \n" : "%010zu 65535 f \n", at);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(count) + " /Root 2 0 R /Info 4 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return rt::Bytes::of(out);
}

rt::Bytes ui_pdf_document(const rt::Str& title, const rt::List<CanvasPage>& pages) {
    FontFileCache fonts;
    return pdf_write_document(title, pages, pdf_default_backend(fonts));
}

bool ui_pdf_write(const rt::Str& path, const rt::Str& title, double width, double height,
                  const DrawingClosure& closure) {
    if (!(width >= 1 && width <= kPdfMaxPageSide) || !(height >= 1 && height <= kPdfMaxPageSide))
        return false;
    // Printed pages are always drawn in the light appearance.
    bool dark = svc::ui_is_dark();
    svc::ui_set_dark(false);
    CanvasRecording recording = ui_canvas_record(closure, width, height, true);
    svc::ui_set_dark(dark);

    rt::List<CanvasPage> pages = recording.pages;
    pages.push(CanvasPage{recording.commands, recording.width, recording.height});
    rt::Bytes bytes = ui_pdf_document(title, pages);
    pages.clear();
    recording.pages.clear();
    ui_draw_list_drop(std::move(recording.commands));

    // The result is the only report: the caller's last error is left as it was.
    rt::Str before = rt::lastError();
    bool ok = static_cast<bool>(rt::fileWriteBytes(path, bytes));
    if (before.empty())
        rt::clearLastError();
    else
        rt_set_last_error(before.release());
    return ok;
}

} // namespace ui
