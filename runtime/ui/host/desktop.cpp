// Desktop helpers: font families and font metrics from the platform's font machinery, pictures
// through the toolkit's decoders, the clipboard entries and the appearance flag. The PDF writer is in
// pdf/pdf_document.cpp and pdf/pdf_page.cpp.
#include "ui/host/desktop.hpp"

#include "ui/host/desktop_platform.hpp"
#include "ui/host/services.hpp"
#include "ui/paint/render.hpp"
#include "ui/text/text.hpp"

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

} // namespace

// ---- fonts ----

rt::List<rt::Str> ui_font_families() {
    rt::List<rt::Str> out;
    std::vector<std::string> names;
    for (std::string& name : ui_platform_font_family_names()) {
        if (name.empty() || name[0] == '.') continue;
        names.push_back(std::move(name));
    }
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
    std::optional<FontDesignMetrics> m = ui_platform_font_design_metrics(runs[0]);
    if (!m) return out;
    double factor = size / (m->unitsPerEm == 0 ? 1.0 : static_cast<double>(m->unitsPerEm));
    // Ascent, descent, cap height and x-height are magnitudes; only the line gap keeps its sign.
    out.push(std::fabs(m->ascent) * factor);
    out.push(std::fabs(m->descent) * factor);
    out.push(m->lineGap * factor);
    out.push(std::fabs(m->capHeight) * factor);
    out.push(std::fabs(m->xHeight) * factor);
    return out;
}

// ---- pictures ----

rt::List<int64_t> ui_image_size(const rt::Str& path) {
    rt::List<int64_t> out;
    DecodedImage image = ui_image_load(path.view());
    if (!image.surface) return out;
    out.push(ui_image_pixel_width(image));
    out.push(ui_image_pixel_height(image));
    return out;
}

rt::List<int64_t> ui_image_pixels(const rt::Str& path) {
    DecodedImage image = ui_image_load(path.view());
    if (!image.surface) return {};
    int64_t w = ui_image_pixel_width(image);
    int64_t h = ui_image_pixel_height(image);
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
    return ui_platform_prefers_dark();
}

} // namespace ui
