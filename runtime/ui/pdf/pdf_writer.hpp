// The state the PDF writer keeps while it writes one document, shared by the page-content writer
// (pdf_page.cpp) and the document writer (pdf_document.cpp).
//
// Objects are numbered as they are made; 1 to 4 are the resources, the catalog, the page tree and
// the document information. Each page's content goes into a stack of frames: the page itself and one
// frame per open transparency group, which becomes a form XObject when it is closed.
//
//     ui::PdfWriterState state;
//     state.frames.push_back(ui::PdfContentFrame{});
//     ui::pdf_write_commands(state, commands, ui::Affine2D{});
//     while (state.frames.size() > 1) ui::pdf_pop_layer(state);
#pragma once

#include "ui/pdf/pdf.hpp"

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ui {

// A number as a 32-bit real: the shortest form that reads back the same, whole numbers without a
// decimal point; a value that is not finite is written as 0.
void pdf_number(std::string& out, double v);
std::string pdf_numbers(std::initializer_list<double> values);

// Indirect objects in a byte buffer, with the offset of each for the cross-reference table.
struct PdfObjects {
    std::string out;
    std::vector<size_t> offsets; // by object number; 0 for a number not written

    void object(int32_t n, std::string_view body);
    // A stream compressed with zlib; `dict` holds the entries other than its filter and length.
    void stream(int32_t n, std::string_view dict, std::string_view data);
};

struct PdfContentFrame {
    std::string content;
    int64_t openClips = 0;
    // Of a group frame: what the PushLayer that opened it asked for.
    bool group = false;
    CanvasPath mask; // in page coordinates
    float opacity = 1;
    bool evenOdd = false;
    uint8_t blend = kBlendNormal;
};

struct PdfGlyphEntry {
    float width = 0;  // thousandths of the em
    std::string text; // UTF-8, possibly empty
};

struct PdfFontUsage {
    std::string name; // "F0", "F1", ...
    Ref<FontFileEntry> entry;
    std::map<uint16_t, uint16_t> cids;       // glyph of the full face -> CID
    std::vector<uint16_t> glyphs;            // CID -> glyph of the full face
    std::map<uint16_t, PdfGlyphEntry> table; // by CID
};

struct PdfGlyphItem {
    std::string font; // resource name
    uint16_t cid = 0;
    PositionedGlyph glyph;
};

struct PdfNamedObject {
    std::string name;
    int32_t object = 0;
};

struct PdfImageObject {
    std::string name;
    int32_t object = 0;
    uint32_t width = 0, height = 0; // in pixels
};

struct PdfWriterState {
    PdfObjects objects;
    int32_t nextObject = 5;
    static constexpr int32_t resourcesObject = 1;
    std::vector<PdfContentFrame> frames;
    std::vector<PdfNamedObject> xobjects;
    std::vector<PdfNamedObject> shadings;
    std::vector<PdfNamedObject> patterns;
    std::map<std::tuple<uint32_t, uint32_t, uint8_t>, PdfNamedObject> graphicsStates;
    std::map<const void*, PdfImageObject> images;
    std::map<std::string, PdfFontUsage> fonts;
    std::vector<std::string> fontOrder;
    const PdfBackend* backend = nullptr;
    double pageHeight = 0; // of the page being written

    int32_t take() { return nextObject++; }
};

void pdf_write_commands(PdfWriterState& state, const rt::List<CanvasCommand>& commands, const Affine2D& base);
void pdf_pop_layer(PdfWriterState& state);
void pdf_graphics_state(PdfWriterState& state, float fillOpacity, float strokeOpacity, uint8_t blend);
void pdf_fill_shading(PdfWriterState& state, const CanvasPath& path, bool evenOdd, const GradientBrush& brush,
                      const Affine2D& matrix);
enum class PdfTextMode { Fill, Stroke };
void pdf_show_glyphs(PdfContentFrame& frame, const std::vector<PdfGlyphItem>& items,
                     std::optional<Rgba8> color, PdfTextMode mode, double lineWidth);
// False when a point is not finite (nothing is written then).
bool pdf_path(PdfContentFrame& frame, const CanvasPath& elements);
bool pdf_clip_path(PdfContentFrame& frame, const CanvasPath& elements, bool evenOdd);

} // namespace ui
