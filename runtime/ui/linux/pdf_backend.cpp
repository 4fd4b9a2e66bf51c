// What the PDF writer asks of the platform: the glyphs of a laid-out text with the font files they
// come from (each glyph of each run as a glyph id of a face of a file on disk, at its position, in
// its colour, with the characters it shows), and the straight RGBA pixels of a decoded image.
#include "ui/linux/text_pango.hpp"
#include "ui/pdf/pdf.hpp"
#include "ui/linux/render_cairo.hpp"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

double fromPango(int v) {
    return static_cast<double>(v) / PANGO_SCALE;
}

// The font file and face of a run's font, as the font system matched it.
struct FaceFile {
    std::string path;
    uint32_t index = 0;
    float slant = 0;
};

std::optional<FaceFile> faceFile(PangoFont* font) {
    if (!font || !g_object_class_find_property(G_OBJECT_GET_CLASS(font), "pattern")) return std::nullopt;
    FcPattern* pattern = nullptr;
    g_object_get(font, "pattern", &pattern, nullptr);
    if (!pattern) return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FaceFile out;
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch && index > 0)
        out.index = static_cast<uint32_t>(index) & 0xFFFF; // the high half names a variable instance
    // A face slanted by the font system is drawn with a shear; the PDF text gets the same one.
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0)
        out.slant = static_cast<float>(matrix->xy);
    return out;
}

// The face's glyph of the space character at byte `at`; PANGO_GLYPH_EMPTY for any other character.
uint32_t spaceGlyph(PangoFont* font, std::string_view text, uint64_t at) {
    if (at >= text.size()) return PANGO_GLYPH_EMPTY;
    gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    if (c == gunichar(-1) || c == gunichar(-2) || g_unichar_type(c) != G_UNICODE_SPACE_SEPARATOR)
        return PANGO_GLYPH_EMPTY;
    hb_font_t* hb = pango_font_get_hb_font(font);
    hb_codepoint_t glyph = 0;
    if (!hb || !hb_font_get_nominal_glyph(hb, c, &glyph) || glyph == 0) return PANGO_GLYPH_EMPTY;
    return glyph;
}

uint32_t colorAt(const TextLayout& layout, std::optional<uint32_t> position) {
    if (position)
        for (size_t i = layout.colorRanges.size(); i-- > 0;) {
            const ColorRange& r = layout.colorRanges[static_cast<int64_t>(i)];
            if (r.start <= *position && *position - r.start < r.length) return r.color;
        }
    return layout.defaultColor;
}

} // namespace

rt::List<PositionedGlyph> ui_text_positioned_glyphs(FontFileCache& cache, const TextLayout& layout) {
    rt::List<PositionedGlyph> out;
    if (!layout.layout) return out;
    std::string_view text = layout.text.view();
    std::vector<uint64_t> index16 = ui_text_utf16_index(text);
    ui_text_each_run(*layout.layout, [&](PangoGlyphItem* run, double x, double baseline) {
        PangoFont* font = run->item->analysis.font;
        std::optional<FaceFile> face = faceFile(font);
        if (!face) return;
        std::optional<Ref<FontFileEntry>> entry = ui_font_file_entry(cache, face->path, face->index);
        if (!entry) return;
        PangoFontDescription* d = pango_font_describe_with_absolute_size(font);
        float emSize = static_cast<float>(fromPango(pango_font_description_get_size(d)));
        pango_font_description_free(d);

        PangoGlyphString* gs = run->glyphs;
        int count = gs->num_glyphs;
        uint64_t itemStart = static_cast<uint64_t>(run->item->offset);
        uint64_t itemEnd =
            std::min<uint64_t>(itemStart + static_cast<uint64_t>(run->item->length), text.size());
        // The glyph string is in visual order: positions follow it from the run's left end.
        std::vector<double> left(static_cast<size_t>(count));
        double pen = x;
        for (int i = 0; i < count; ++i) {
            left[static_cast<size_t>(i)] = pen;
            pen += fromPango(gs->glyphs[i].geometry.width);
        }
        std::vector<uint64_t> starts;
        for (int i = 0; i < count; ++i)
            starts.push_back(itemStart + static_cast<uint64_t>(std::max(0, gs->log_clusters[i])));
        std::vector<uint64_t> sorted = starts;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

        bool rtl = run->item->analysis.level % 2 == 1;
        std::vector<bool> seen(sorted.size(), false);
        for (int k = 0; k < count; ++k) {
            int i = rtl ? count - 1 - k : k; // glyph order follows the text
            const PangoGlyphInfo& info = gs->glyphs[i];
            uint32_t id = info.glyph;
            // The shaper leaves spaces without a glyph; they get the face's own glyph of the character, so
            // that a reader of the document finds the words apart. Line breaks stay out.
            if (id == PANGO_GLYPH_EMPTY) id = spaceGlyph(font, text, starts[static_cast<size_t>(i)]);
            // Hex boxes of missing characters are not glyphs of the face.
            if (id == PANGO_GLYPH_EMPTY || (id & PANGO_GLYPH_UNKNOWN_FLAG) || id > 0xFFFF) continue;
            PositionedGlyph g;
            size_t cluster = static_cast<size_t>(
                std::lower_bound(sorted.begin(), sorted.end(), starts[static_cast<size_t>(i)]) -
                sorted.begin());
            std::optional<uint32_t> position;
            if (!seen[cluster]) {
                seen[cluster] = true;
                uint64_t start = std::min<uint64_t>(sorted[cluster], text.size());
                uint64_t end = cluster + 1 < sorted.size() ? sorted[cluster + 1] : itemEnd;
                if (end > start) g.text = rt::Str::fromUtf8Lossy(text.substr(start, end - start));
                position = static_cast<uint32_t>(std::lower_bound(index16.begin(), index16.end(), start) -
                                                 index16.begin());
            }
            g.font = *entry;
            g.emSize = emSize;
            g.x = static_cast<float>(left[static_cast<size_t>(i)] + fromPango(info.geometry.x_offset));
            g.y = static_cast<float>(baseline + fromPango(info.geometry.y_offset));
            g.advance = static_cast<float>(fromPango(info.geometry.width));
            g.color = colorAt(layout, position);
            g.slant = face->slant;
            g.glyph = static_cast<uint16_t>(id);
            out.push(std::move(g));
        }
    });
    return out;
}

std::optional<PdfImagePixels> ui_image_pixels(const DecodedImage& image) {
    cairo_surface_t* surface = cairoOf(image.surface);
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    if (w <= 0 || h <= 0) return std::nullopt;
    PdfImagePixels out;
    out.width = static_cast<uint32_t>(w);
    out.height = static_cast<uint32_t>(h);
    out.rgba = ui_image_rgba(image);
    if (out.rgba.size() != size_t(w) * size_t(h) * 4) return std::nullopt;
    return out;
}

PdfBackend pdf_default_backend(FontFileCache& fonts) {
    PdfBackend backend;
    backend.fonts = &fonts;
    backend.positionedGlyphs = [](FontFileCache& cache, const TextLayout& layout) {
        return ui_text_positioned_glyphs(cache, layout);
    };
    backend.imagePixels = [](const DecodedImage& image) { return ui_image_pixels(image); };
    return backend;
}

} // namespace ui
