// Text layout on Pango: text formats, layouts with their lines and caret stops, drawing, glyph runs
// and glyph outlines.
#include "ui/linux/text_pango.hpp"
#include "ui/text/text_cache.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace ui {

namespace {

// Font sizes and widths beyond these would overflow the engine's fixed-point units; a size outside
// them cannot be laid out and gets the fallback layout.
constexpr double kMaxFontSize = 100000;
constexpr double kMaxWrapWidth = 1000000;

// Bumped whenever another font configuration is made current; each thread's font map notices it
// before its next use and drops what it matched under the old one.
std::atomic<uint64_t> gFontConfigGeneration{0};

struct FactoryHolder {
    GraphicsFactories factories;
    uint64_t generation = gFontConfigGeneration.load();
    FactoryHolder() {
        // Fonts are set up here, on this thread, rather than on a helper thread of the text engine,
        // so that the font configuration in force is the one this thread's environment names.
        FcInit();
        factories.fontMap = pango_cairo_font_map_new();
        if (!factories.fontMap) rt::raise("Pango: the font map could not be made");
        factories.textContext = pango_font_map_create_context(factories.fontMap);
        if (!factories.textContext) rt::raise("Pango: the text context could not be made");
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
        pango_cairo_context_set_font_options(factories.textContext, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(factories.textContext, 96);
        pango_context_set_round_glyph_positions(factories.textContext, FALSE);
        pango_context_set_base_dir(factories.textContext, PANGO_DIRECTION_LTR);
        pango_context_set_language(factories.textContext, pango_language_from_string("en-us"));
    }
    ~FactoryHolder() {
        if (factories.textContext) g_object_unref(factories.textContext);
        if (factories.fontMap) g_object_unref(factories.fontMap);
    }
};

int toUnits(double v) {
    double u = std::round(v * PANGO_SCALE);
    if (!(u > INT_MIN / 2)) return INT_MIN / 2;
    if (!(u < INT_MAX / 2)) return INT_MAX / 2;
    return static_cast<int>(u);
}

double fromUnits(int v) {
    return static_cast<double>(v) / PANGO_SCALE;
}

// The f32 weight as an integer (truncated, saturating, NaN as 0), within what the engine takes.
int engineWeight(float weight) {
    double w = static_cast<double>(weight);
    int64_t v =
        std::isnan(w) ? 0 : (w >= 2147483647.0 ? 2147483647 : (w <= -2147483648.0 ? INT_MIN : int64_t(w)));
    return static_cast<int>(std::clamp<int64_t>(v, 1, 1000));
}

bool usableSize(double size) {
    double s = static_cast<float>(size);
    return std::isfinite(s) && s > 0 && s <= kMaxFontSize;
}

// Length of the valid UTF-8 sequence at i, or 0 when the bytes there are not one.
size_t validSequence(std::string_view t, size_t i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0)
        len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        len = 4, cp = c & 0x07;
    else
        return 0;
    if (i + len > t.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(t[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// The text as the engine gets it: byte for byte the same offsets, with NUL bytes as spaces and
// each byte of a broken sequence as "?".
std::string engineText(std::string_view text) {
    std::string out(text);
    size_t i = 0;
    while (i < out.size()) {
        size_t len = validSequence(out, i);
        if (len == 0) {
            out[i] = '?';
            len = 1;
        } else if (out[i] == '\0') {
            out[i] = ' ';
        }
        i += len;
    }
    return out;
}

uint32_t decodeAt(std::string_view t, size_t i) {
    gunichar c = g_utf8_get_char_validated(t.data() + i, static_cast<gssize>(t.size() - i));
    return (c == gunichar(-1) || c == gunichar(-2)) ? 0xFFFD : c;
}

Ref<NativeTextFormat> formatFor(TextFormatCache& cache, const FontKey& key) {
    if (Ref<NativeTextFormat>* found = cache.formats.mut(key)) return *found;
    if (!usableSize(key.size)) return {};
    PangoFontDescription* d = pango_font_description_new();
    rt::Str family = ui_font_family_name(key.family);
    pango_font_description_set_family(d, family.str().c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(engineWeight(key.weight)));
    pango_font_description_set_style(d, key.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(d, PANGO_STRETCH_NORMAL);
    pango_font_description_set_absolute_size(d,
                                             static_cast<double>(static_cast<float>(key.size)) * PANGO_SCALE);
    Ref<NativeTextFormat> format = Ref<NativeTextFormat>::make(d);
    cache.formats.set(key, format);
    return format;
}

void insertAttr(PangoAttrList* list, PangoAttribute* a, uint64_t start, uint64_t end) {
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

bool changesFamily(const LayoutRun& r, const FontKey& base) {
    if (r.fontKind != base.family.kind) return true;
    return r.fontKind == 2 && r.fontIndex != base.family.index;
}

// Applies the runs in order, so that a later run wins over an earlier one wherever they overlap,
// as attributes over disjoint byte segments; records the colour segments and the colour ranges.
void applyRuns(PangoAttrList* attrs, std::span<const LayoutRun> runs, const FontKey& base,
               const std::vector<uint64_t>& index16, NativeTextLayout& native, rt::List<ColorRange>& ranges) {
    struct Event {
        uint64_t pos;
        size_t run;
        bool start;
    };
    std::vector<Event> events;
    std::vector<std::pair<uint64_t, uint64_t>> bytes(runs.size(), {0, 0});
    uint64_t n16 = index16.size() - 1;
    for (size_t i = 0; i < runs.size(); ++i) {
        const LayoutRun& r = runs[i];
        uint64_t s16 = std::lower_bound(index16.begin(), index16.end(), r.start) - index16.begin();
        uint64_t e16 = std::lower_bound(index16.begin(), index16.end(), r.end) - index16.begin();
        s16 = std::min(s16, n16);
        e16 = std::min(e16, n16);
        if (s16 >= e16) continue;
        if (r.hasColor == 1)
            ranges.push(ColorRange{static_cast<uint32_t>(s16), static_cast<uint32_t>(e16 - s16), r.color});
        bytes[i] = {index16[s16], index16[e16]};
        events.push_back({index16[s16], i, true});
        events.push_back({index16[e16], i, false});
    }
    if (events.empty()) return;
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.pos < b.pos; });

    std::set<size_t> family, font, color;
    int italic = 0;
    native.colors.push_back({0, std::nullopt});
    size_t e = 0;
    while (e < events.size()) {
        uint64_t pos = events[e].pos;
        for (; e < events.size() && events[e].pos == pos; ++e) {
            const Event& ev = events[e];
            const LayoutRun& r = runs[ev.run];
            auto apply = [&](std::set<size_t>& s) {
                if (ev.start)
                    s.insert(ev.run);
                else
                    s.erase(ev.run);
            };
            if (r.fontKind != -1) {
                apply(font);
                if (changesFamily(r, base)) apply(family);
                if (r.italic == 1) italic += ev.start ? 1 : -1;
            }
            if (r.hasColor == 1) apply(color);
        }
        uint64_t next = e < events.size() ? events[e].pos : pos;
        std::optional<uint32_t> segColor;
        if (!color.empty()) segColor = runs[*color.rbegin()].color;
        if (native.colors.back().color != segColor) {
            if (native.colors.back().start == pos)
                native.colors.back().color = segColor;
            else
                native.colors.push_back({pos, segColor});
        }
        if (next <= pos) continue;
        if (!family.empty()) {
            const LayoutRun& r = runs[*family.rbegin()];
            rt::Str name = ui_font_family_name(FontFamilyRef{r.fontKind, r.fontIndex});
            insertAttr(attrs, pango_attr_family_new(name.str().c_str()), pos, next);
        }
        if (!font.empty()) {
            const LayoutRun& r = runs[*font.rbegin()];
            insertAttr(attrs, pango_attr_weight_new(static_cast<PangoWeight>(engineWeight(r.weight))), pos,
                       next);
            if (usableSize(r.size))
                insertAttr(
                    attrs,
                    pango_attr_size_new_absolute(toUnits(static_cast<double>(static_cast<float>(r.size)))),
                    pos, next);
        }
        if (italic > 0) insertAttr(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), pos, next);
        if (!color.empty()) {
            // Splits the glyph runs at colour changes (after shaping), so each run has one colour.
            uint32_t c = runs[*color.rbegin()].color;
            insertAttr(attrs,
                       pango_attr_foreground_new(uint16_t((c & 0xFF) * 257),
                                                 uint16_t(((c >> 8) & 0xFF) * 257),
                                                 uint16_t(((c >> 16) & 0xFF) * 257)),
                       pos, next);
        }
    }
}

struct ClusterInfo {
    double leading = 0; // caret x of the cluster's leading edge, from the line's left edge
    double width = 0;
    double right = 0; // right edge of its glyphs
    bool seen = false;
};

// Calls f(glyphItem, runX) for each run of a line in visual order, runX from the line's left edge.
template <class F> void forRuns(PangoLayoutLine* line, F&& f) {
    double x = 0;
    for (GSList* l = line->runs; l; l = l->next) {
        auto* run = static_cast<PangoGlyphItem*>(l->data);
        f(run, x);
        x += fromUnits(pango_glyph_string_get_width(run->glyphs));
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The text engine matches fonts on worker threads of its own and may still hold font patterns from
// them when the process ends; those blocks belong to the font libraries, not to this program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\n";
}
#endif

GraphicsFactories& ui_graphics_factories() {
    thread_local FactoryHolder holder;
    uint64_t now = gFontConfigGeneration.load();
    if (holder.generation != now) {
        holder.generation = now;
        // A font map matches against the configuration it was made under; a new one reads the
        // current configuration.
        if (PangoFontMap* map = pango_cairo_font_map_new()) {
            pango_context_set_font_map(holder.factories.textContext, map);
            g_object_unref(holder.factories.fontMap);
            holder.factories.fontMap = map;
        }
    }
    return holder.factories;
}

void ui_text_use_font_config(std::string_view path) {
    static std::mutex lock;
    static std::string current;
    std::lock_guard<std::mutex> guard(lock);
    if (current == path) return;
    // The font library reads a relative name against its own configuration folder, not ours.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
    std::string file = error ? std::string(path) : absolute.lexically_normal().string();
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return;
    }
    FcConfigDestroy(config); // the current configuration keeps its own reference
    current = file;
    gFontConfigGeneration.fetch_add(1);
    // Layouts kept across frames were measured with the old fonts.
    TextLayoutCache::invalidateAll();
}

NativeTextFormat::~NativeTextFormat() {
    if (description) pango_font_description_free(description);
}

NativeFont::NativeFont(PangoFont* f) : font(f) {
    if (font) g_object_ref(font);
}
NativeFont::~NativeFont() {
    if (font) g_object_unref(font);
}

NativeTextLayout::~NativeTextLayout() {
    if (layout) g_object_unref(layout);
}

std::optional<uint32_t> NativeTextLayout::colorAt(uint64_t byte) const {
    auto it = std::upper_bound(colors.begin(), colors.end(), byte,
                               [](uint64_t b, const ColorSegment& s) { return b < s.start; });
    if (it == colors.begin()) return std::nullopt;
    return std::prev(it)->color;
}

bool ui_has_system_family(std::string_view name) {
    if (name.empty()) return false;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(ui_graphics_factories().fontMap, &families, &count);
    bool found = false;
    std::string wanted(name);
    for (int i = 0; i < count && !found; ++i)
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), wanted.c_str()) == 0;
    g_free(families);
    return found;
}

TextLayout ui_text_layout(TextFormatCache& cache, std::string_view text, const FontKey& font,
                          uint32_t defaultColor, std::span<const LayoutRun> runs, uint64_t lineSpacingMode,
                          double lineSpacing, bool wrap, double wrapWidth, uint8_t align) {
    if (text.size() >= static_cast<size_t>(INT_MAX)) rt::raise("a text of 2 GiB or more can't be laid out");
    std::vector<uint64_t> index16 = ui_text_utf16_index(text);
    if (index16.size() - 1 > 4294967295ull)
        rt::raise("a text of more than 4294967295 UTF-16 units can't be laid out");

    Ref<NativeTextFormat> format = formatFor(cache, font);
    if (!format) return ui_text_layout_fallback(text, font.size, defaultColor);

    std::string engine = engineText(text);
    PangoLayout* pl = pango_layout_new(ui_graphics_factories().textContext);
    if (!pl) return ui_text_layout_fallback(text, font.size, defaultColor);
    Ref<NativeTextLayout> native = Ref<NativeTextLayout>::make(pl);
    pango_layout_set_auto_dir(pl, FALSE);
    pango_layout_set_font_description(pl, format->description);
    pango_layout_set_text(pl, engine.data(), static_cast<int>(engine.size()));
    if (wrap && !std::isnan(wrapWidth) && wrapWidth < kMaxWrapWidth) {
        double w = std::max(static_cast<double>(static_cast<float>(wrapWidth)) + 0.5, 0.0);
        pango_layout_set_width(pl, toUnits(w));
        pango_layout_set_wrap(pl, PANGO_WRAP_WORD_CHAR);
    }

    PangoAttrList* attrs = pango_attr_list_new();
    // Words broken at the wrapping width are broken as they are, without a hyphen.
    insertAttr(attrs, pango_attr_insert_hyphens_new(FALSE), 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    if (cache.noKerning)
        insertAttr(attrs, pango_attr_font_features_new("kern 0"), 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    float spacing = static_cast<float>(cache.letterSpacing);
    if (spacing != 0 && std::isfinite(spacing))
        insertAttr(attrs, pango_attr_letter_spacing_new(toUnits(spacing)), 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    TextLayout out;
    applyRuns(attrs, runs, font, index16, *native, out.colorRanges);
    pango_layout_set_attributes(pl, attrs);
    pango_attr_list_unref(attrs);

    // Lines, clusters and widths, from the line's left edge.
    struct LineData {
        PangoLayoutLine* line;
        double height, ascent, logicalWidth, inkWidth;
        uint64_t start, end;
        std::vector<std::pair<uint64_t, ClusterInfo>> clusters; // by byte offset
    };
    std::vector<LineData> lines;
    GSList* list = pango_layout_get_lines_readonly(pl);
    for (GSList* l = list; l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        LineData d{line,
                   fromUnits(logical.height),
                   -fromUnits(logical.y),
                   fromUnits(logical.width),
                   0,
                   static_cast<uint64_t>(line->start_index),
                   0,
                   {}};
        d.end = l->next ? static_cast<uint64_t>(static_cast<PangoLayoutLine*>(l->next->data)->start_index)
                        : text.size();
        std::unordered_map<uint64_t, ClusterInfo> clusters;
        forRuns(line, [&](PangoGlyphItem* run, double runX) {
            PangoGlyphString* gs = run->glyphs;
            bool rtl = run->item->analysis.level % 2 == 1;
            double x = runX;
            for (int g = 0; g < gs->num_glyphs; ++g) {
                double w = fromUnits(gs->glyphs[g].geometry.width);
                uint64_t c = static_cast<uint64_t>(run->item->offset + gs->log_clusters[g]);
                ClusterInfo& ci = clusters[c];
                if (!ci.seen) {
                    ci.seen = true;
                    ci.leading = rtl ? x + w : x;
                    ci.right = x + w;
                } else {
                    ci.leading = rtl ? std::max(ci.leading, x + w) : std::min(ci.leading, x);
                    ci.right = std::max(ci.right, x + w);
                }
                ci.width += w;
                x += w;
            }
        });
        for (auto& [offset, ci] : clusters) {
            d.clusters.emplace_back(offset, ci);
            bool space = offset < engine.size() && g_unichar_isspace(decodeAt(engine, offset));
            if (!space) d.inkWidth = std::max(d.inkWidth, ci.right);
        }
        std::sort(d.clusters.begin(), d.clusters.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        lines.push_back(std::move(d));
    }
    if (lines.empty()) return ui_text_layout_fallback(text, font.size, defaultColor);

    double width = 0, widthWithTrailing = 0;
    for (const LineData& d : lines) {
        width = std::max(width, d.inkWidth);
        widthWithTrailing = std::max(widthWithTrailing, d.logicalWidth);
    }
    widthWithTrailing = std::isnan(width) ? widthWithTrailing : std::max(width, widthWithTrailing);
    double box = width + 0.5;

    double uniform = 0;
    if (lineSpacingMode == 1)
        uniform = static_cast<float>(lineSpacing);
    else if (lineSpacingMode != 0)
        uniform = static_cast<float>(lineSpacing * font.size);
    bool useUniform = lineSpacingMode != 0 && std::isfinite(uniform) && uniform > 0;
    double firstBaseline = lines[0].ascent + (uniform - lines[0].height) * 0.5;

    double y = 0;
    for (const LineData& d : lines) {
        double lineX = 0;
        if (align == 1)
            lineX = (box - d.inkWidth) / 2;
        else if (align != 0)
            lineX = box - d.inkWidth;
        double height = useUniform ? uniform : d.height;
        double baseline = useUniform ? y + firstBaseline : y + d.ascent;
        native->lines.push_back({lineX, baseline});

        TextLine tl;
        tl.start = d.start;
        tl.end = d.end;
        tl.top = y;
        tl.bottom = y + height;
        double right = 0;
        for (const auto& [offset, ci] : d.clusters) {
            tl.stops.push(CaretStop{offset, lineX + ci.leading});
            right = std::max(right, lineX + ci.leading + ci.width);
        }
        // The paragraph separator at the end of the line has no glyph: its caret stop sits at the
        // line's end, and it does not widen the line.
        uint64_t delimiter = static_cast<uint64_t>(d.line->start_index + d.line->length);
        if (delimiter < d.end) {
            int xu = 0;
            pango_layout_line_index_to_x(d.line, static_cast<int>(delimiter), FALSE, &xu);
            tl.stops.push(CaretStop{delimiter, lineX + fromUnits(xu)});
        }
        if (tl.stops.empty()) {
            int xu = 0;
            pango_layout_line_index_to_x(d.line, static_cast<int>(d.start), FALSE, &xu);
            tl.stops.push(CaretStop{d.start, lineX + fromUnits(xu)});
            right = lineX + fromUnits(xu);
        }
        tl.right = right;
        out.lines.push(std::move(tl));
        y += height;
    }

    out.text = rt::Str::fromUtf8Lossy(text);
    out.layout = std::move(native);
    out.defaultColor = defaultColor;
    out.width = width;
    out.widthWithTrailing = widthWithTrailing;
    out.height = y;
    out.length = text.size();
    return out;
}

// ---- drawing and glyph runs ----

namespace {

template <class F> void forEachRun(const NativeTextLayout& native, F&& f) {
    size_t i = 0;
    for (GSList* l = pango_layout_get_lines_readonly(native.layout); l && i < native.lines.size();
         l = l->next, ++i) {
        const NativeTextLayout::LineBox& box = native.lines[i];
        forRuns(static_cast<PangoLayoutLine*>(l->data),
                [&](PangoGlyphItem* run, double runX) { f(run, box.x + runX, box.baseline); });
    }
}

void setColor(cairo_t* cr, uint32_t packed) {
    Rgba8 c = Rgba8::fromPacked(packed);
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

} // namespace

void ui_text_each_run(const NativeTextLayout& native,
                      const std::function<void(PangoGlyphItem* run, double x, double baseline)>& f) {
    forEachRun(native, f);
}

void ui_text_draw_pango(cairo_t* cr, const TextLayout& text, std::optional<Rgba8> override, double dx,
                        double dy) {
    if (!text.layout) return;
    const NativeTextLayout& native = *text.layout;
    forEachRun(native, [&](PangoGlyphItem* run, double x, double baseline) {
        uint32_t color =
            override ? override->packed() : native.colorAt(run->item->offset).value_or(text.defaultColor);
        setColor(cr, color);
        cairo_move_to(cr, dx + x, dy + baseline);
        pango_cairo_show_glyph_string(cr, run->item->analysis.font, run->glyphs);
    });
}

rt::List<GlyphRun> ui_text_glyph_runs(const TextLayout& layout) {
    rt::List<GlyphRun> out;
    if (!layout.layout) return out;
    std::string_view bytes = layout.text.view();
    std::vector<uint64_t> index16 = ui_text_utf16_index(bytes);
    forEachRun(*layout.layout, [&](PangoGlyphItem* run, double x, double baseline) {
        if (!run->item->analysis.font) return;
        PangoGlyphString* gs = run->glyphs;
        bool rtl = run->item->analysis.level % 2 == 1;
        GlyphRun g;
        g.fontFace = Ref<NativeFont>::make(run->item->analysis.font);
        PangoFontDescription* d = pango_font_describe_with_absolute_size(run->item->analysis.font);
        g.emSize = static_cast<float>(fromUnits(pango_font_description_get_size(d)));
        pango_font_description_free(d);
        double runWidth = fromUnits(pango_glyph_string_get_width(gs));
        g.originX = static_cast<float>(rtl ? x + runWidth : x);
        g.originY = static_cast<float>(baseline);
        g.rightToLeft = rtl;
        g.sideways = false;
        std::set<uint64_t> seenClusters;
        for (int k = 0; k < gs->num_glyphs; ++k) {
            int gi = rtl ? gs->num_glyphs - 1 - k : k;
            const PangoGlyphInfo& info = gs->glyphs[gi];
            g.glyphs.push(info.glyph);
            g.advances.push(static_cast<float>(fromUnits(info.geometry.width)));
            float xo = static_cast<float>(fromUnits(info.geometry.x_offset));
            float yo = static_cast<float>(fromUnits(info.geometry.y_offset));
            g.offsets.push(GlyphOffset{rtl ? -xo : xo, -yo});
            uint64_t cluster = static_cast<uint64_t>(run->item->offset + gs->log_clusters[gi]);
            if (seenClusters.insert(cluster).second) {
                uint64_t pos = std::lower_bound(index16.begin(), index16.end(), cluster) - index16.begin();
                g.textPositions.push(static_cast<uint32_t>(pos));
            } else {
                g.textPositions.push(std::nullopt);
            }
        }
        out.push(std::move(g));
    });
    return out;
}

CanvasPath ui_text_outline(const TextLayout& layout) {
    CanvasPath out;
    if (!layout.layout) return out;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    forEachRun(*layout.layout, [&](PangoGlyphItem* run, double x, double baseline) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, baseline);
        pango_cairo_glyph_string_path(cr, run->item->analysis.font, run->glyphs);
        cairo_path_t* path = cairo_copy_path(cr);
        if (path->status == CAIRO_STATUS_SUCCESS) {
            for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
                const cairo_path_data_t* d = &path->data[i];
                switch (d->header.type) {
                case CAIRO_PATH_MOVE_TO:
                    // A figure starts afresh: drop a move that nothing followed.
                    if (!out.empty() && out.back().kind == PathKind::Move) out.pop();
                    out.push(PathElement::move(d[1].point.x, d[1].point.y));
                    break;
                case CAIRO_PATH_LINE_TO:
                    out.push(PathElement::line(d[1].point.x, d[1].point.y));
                    break;
                case CAIRO_PATH_CURVE_TO:
                    out.push(PathElement::cubic(d[1].point.x, d[1].point.y, d[2].point.x, d[2].point.y,
                                                d[3].point.x, d[3].point.y));
                    break;
                case CAIRO_PATH_CLOSE_PATH:
                    out.push(PathElement::close());
                    break;
                }
            }
            if (!out.empty() && out.back().kind == PathKind::Move) out.pop();
        }
        cairo_path_destroy(path);
    });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

rt::Str ui_native_font_family(const Ref<NativeFont>& font) {
    if (!font || !font->font) return {};
    PangoFontDescription* d = pango_font_describe(font->font);
    const char* family = pango_font_description_get_family(d);
    rt::Str name = family ? rt::Str(std::string_view(family)) : rt::Str();
    pango_font_description_free(d);
    return name;
}

} // namespace ui
