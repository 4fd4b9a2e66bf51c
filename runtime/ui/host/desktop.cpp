// Desktop helpers: font families from fontconfig, font metrics from the face that Pango picks,
// pictures through the toolkit's decoders, the clipboard entries and the appearance flag. The PDF
// writer is in pdf_document.cpp and pdf_page.cpp.
#include "ui/host/desktop.hpp"

#include "ui/linux/text_pango.hpp"
#include "ui/paint/render.hpp"
#include "ui/host/services.hpp"
#include "ui/text/text.hpp"

#include <fontconfig/fontconfig.h>
#include <gio/gio.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ui {

namespace {

bool scriptedRun() {
    return std::getenv("ROVIR_SCRIPT") != nullptr;
}

// The English name of a family pattern when it has one, else its first name.
std::string familyName(FcPattern* pattern) {
    FcChar8* first = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &first) != FcResultMatch || !first) return {};
    for (int i = 0;; ++i) {
        FcChar8* lang = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) != FcResultMatch) break;
        const char* l = reinterpret_cast<const char*>(lang);
        if (std::strcmp(l, "en") == 0 || std::strcmp(l, "en-us") == 0) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch && name)
                return reinterpret_cast<const char*>(name);
            break;
        }
    }
    return reinterpret_cast<const char*>(first);
}

} // namespace

// ---- fonts ----

rt::List<rt::Str> ui_font_families() {
    rt::List<rt::Str> out;
    // The text layer's font map reads the same configuration; making it first makes sure that
    // configuration (FONTCONFIG_FILE included) is the one loaded.
    (void)ui_graphics_factories();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    std::vector<std::string> names;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            std::string name = familyName(set->fonts[i]);
            if (name.empty() || name[0] == '.') continue;
            names.push_back(std::move(name));
        }
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& n : names)
        out.push(rt::Str(n));
    return out;
}

rt::List<double> ui_font_metrics(double size, int64_t weightIndex, bool italic,
                                 const std::optional<rt::Str>& family) {
    rt::List<double> out;
    if (!std::isfinite(size) || size <= 0) return out;
    int32_t weight = static_cast<int32_t>(std::clamp<int64_t>(weightIndex, 0, 8));
    std::optional<TextLayout> layout =
        ui_canvas_text_layout(rt::Str("Hx"), size, weight, italic, family, true, 0);
    if (!layout) return out;
    rt::List<GlyphRun> runs = ui_text_layout_glyph_runs(*layout);
    if (runs.empty()) return out;
    const GlyphRun& run = runs[0];
    if (!run.fontFace || !run.fontFace->font) return out;
    hb_font_t* shaping = pango_font_get_hb_font(run.fontFace->font);
    if (!shaping) return out;
    // Design units: a font at the face's own scale reports them unscaled.
    hb_face_t* face = hb_font_get_face(shaping);
    unsigned upem = hb_face_get_upem(face);
    hb_font_t* design = hb_font_create(face);
    // A face whose tables don't give a value (older OS/2 tables have no cap height or x-height)
    // is measured on its glyph: the top of "H" or of "x".
    auto metric = [&](hb_ot_metrics_tag_t tag, hb_codepoint_t measured = 0) {
        hb_position_t v = 0;
        if (hb_ot_metrics_get_position(design, tag, &v) && v != 0) return static_cast<double>(v);
        hb_codepoint_t glyph = 0;
        hb_glyph_extents_t extents{};
        if (measured && hb_font_get_nominal_glyph(design, measured, &glyph) &&
            hb_font_get_glyph_extents(design, glyph, &extents))
            return static_cast<double>(extents.y_bearing);
        return static_cast<double>(v);
    };
    double ascent = metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    double descent = metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    double lineGap = metric(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP);
    double capHeight = metric(HB_OT_METRICS_TAG_CAP_HEIGHT, 'H');
    double xHeight = metric(HB_OT_METRICS_TAG_X_HEIGHT, 'x');
    hb_font_destroy(design);
    double factor = size / (upem == 0 ? 1.0 : static_cast<double>(upem));
    // Ascent, descent, cap height and x-height are magnitudes; only the line gap keeps its sign.
    out.push(std::fabs(ascent) * factor);
    out.push(std::fabs(descent) * factor);
    out.push(lineGap * factor);
    out.push(std::fabs(capHeight) * factor);
    out.push(std::fabs(xHeight) * factor);
    return out;
}

// ---- pictures ----

rt::List<int64_t> ui_image_size(const rt::Str& path) {
    rt::List<int64_t> out;
    DecodedImage image = ui_image_load(path.view());
    if (!image.surface) return out;
    out.push(cairo_image_surface_get_width(image.surface));
    out.push(cairo_image_surface_get_height(image.surface));
    return out;
}

rt::List<int64_t> ui_image_pixels(const rt::Str& path) {
    DecodedImage image = ui_image_load(path.view());
    if (!image.surface) return {};
    int64_t w = cairo_image_surface_get_width(image.surface);
    int64_t h = cairo_image_surface_get_height(image.surface);
    std::vector<uint8_t> rgba = ui_image_rgba(image);
    if (rgba.size() != static_cast<size_t>(w * h * 4)) return {};
    rt::List<int64_t> out = rt::List<int64_t>::withCapacity(std::max<int64_t>(4, w * h));
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.push((int64_t(rgba[i]) << 24) | (int64_t(rgba[i + 1]) << 16) | (int64_t(rgba[i + 2]) << 8) |
                 int64_t(rgba[i + 3]));
    return out;
}

// ---- clipboard ----

bool ui_clipboard_set_text(const rt::Str& text) {
    if (scriptedRun()) {
        ui_clipboard_script_store(text);
        return true;
    }
    Clipboard system{ClipboardKind::System};
    return ui_clipboard_put_text(system, text);
}

void ui_clipboard_script_store(const rt::Str& text) {
    ui_clipboard_shared_set(text);
}

// ---- appearance ----

bool ui_is_dark() {
    return svc::ui_is_dark();
}

std::optional<bool> ui_desktop_prefers_dark() {
    if (scriptedRun()) return std::nullopt;
    // Look the schema up first: opening settings whose schema is not installed ends the process.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return std::nullopt;
    std::optional<bool> dark;
    if (g_settings_schema_has_key(schema, "color-scheme")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar* scheme = g_settings_get_string(settings, "color-scheme");
        dark = scheme && std::strcmp(scheme, "prefer-dark") == 0;
        g_free(scheme);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return dark;
}

} // namespace ui
