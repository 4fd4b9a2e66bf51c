// The desktop helpers' platform side: family names from fontconfig, design metrics from the
// HarfBuzz face behind a Pango font, and the colour scheme from the desktop's GSettings.
#include "ui/host/desktop_platform.hpp"

#include "ui/linux/text_pango.hpp"

#include <fontconfig/fontconfig.h>
#include <gio/gio.h>
#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <cstring>

namespace ui {

namespace {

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

std::vector<std::string> ui_platform_font_family_names() {
    // The text layer's font map reads the same configuration; making it first makes sure that
    // configuration (FONTCONFIG_FILE included) is the one loaded.
    (void)ui_graphics_factories();
    std::vector<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i)
            names.push_back(familyName(set->fonts[i]));
        FcFontSetDestroy(set);
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return names;
}

std::optional<FontDesignMetrics> ui_platform_font_design_metrics(const GlyphRun& run) {
    if (!run.fontFace || !run.fontFace->font) return std::nullopt;
    hb_font_t* shaping = pango_font_get_hb_font(run.fontFace->font);
    if (!shaping) return std::nullopt;
    // Design units: a font at the face's own scale reports them unscaled.
    hb_face_t* face = hb_font_get_face(shaping);
    FontDesignMetrics m;
    m.unitsPerEm = hb_face_get_upem(face);
    hb_font_t* design = hb_font_create(face);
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
    m.ascent = metric(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
    m.descent = metric(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
    m.lineGap = metric(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP);
    m.capHeight = metric(HB_OT_METRICS_TAG_CAP_HEIGHT, 'H');
    m.xHeight = metric(HB_OT_METRICS_TAG_X_HEIGHT, 'x');
    hb_font_destroy(design);
    return m;
}

std::optional<bool> ui_platform_prefers_dark() {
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
