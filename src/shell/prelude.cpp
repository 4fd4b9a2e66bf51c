#include "shell/prelude.hpp"

#include "rt/env.hpp"
#include "ui/host/desktop.hpp"
#include "ui/paint/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace zed::shell {

using namespace rt::literals;

std::array<double, 3> faceMetrics(int64_t weightIndex, bool italic, const rt::Str& family) {
    const rt::List<double> m = ui::ui_font_metrics(100, weightIndex, italic, std::optional<rt::Str>(family));
    if (m.size() <= 4) return {0, 0, 0};
    return {m[0], m[1], m[3]};
}

FontMetrics normaliseMetrics(double descent, double cap) {
    FontMetrics r;
    double capRatio = cap / 100;
    // A face that reports no usable cap height is measured as a typical sans face.
    if (!(capRatio > 0.2 && capRatio < 1.5)) capRatio = 0.716;
    double descentRatio = (descent / 100) / capRatio;
    if (!(descentRatio > 0 && descentRatio < 1.5)) descentRatio = 0.3;
    r.capRatio = capRatio;
    r.descentRatio = descentRatio;
    return r;
}

FontMetrics fontMetrics(const rt::Str& family, bool bold, bool italic) {
    const rt::Str face = family.empty() ? "system"_s : family;
    const std::array<double, 3> m = faceMetrics(bold ? 3 : 0, italic, face);
    return normaliseMetrics(m[1], m[2]);
}

rt::Str faceKey(const rt::Str& family, bool bold, bool italic) {
    return family + "|"_s + (bold ? "1"_s : "0"_s) + (italic ? "1"_s : "0"_s);
}

// Stand-in: the text module's start-up table of measured faces keeps a different measure (width and
// height of a sample) and no cap ratios yet, so every face is measured on request; the result is
// the same, only slower for faces the table would hold.
FontMetrics ensureFont(const rt::Str& family, bool bold, bool italic) {
    return fontMetrics(family, bold, italic);
}

double measureTextWidth(const rt::Str& text, double height, const rt::Str& family, bool bold, bool italic) {
    if (text.empty() || !(height > 0)) return 0.0;
    const std::optional<rt::Str> face = family.empty() ? "system"_s : family;
    // Unwrapped, line by line: the text is as wide as its widest line.
    double widest = 0;
    for (const rt::Str& line : text.split("\n"_s)) {
        const double w = ui::ui_canvas_measure_text(line, 100.0, bold ? 3 : 0, italic, face, true, 0);
        if (std::isfinite(w)) widest = std::max(widest, w);
    }
    return height * (widest / 100) / ensureFont(family, bold, italic).capRatio;
}

rt::List<rt::Str> appInfo() {
    const rt::List<rt::Str> info = rt::appInfo();
    if (info.size() > 6) return info.slice(0, 7);
    rt::List<rt::Str> empty;
    for (int i = 0; i < 7; ++i)
        empty.push(rt::Str());
    return empty;
}

rt::Str appVersion() {
    return appInfo()[2];
}

std::optional<std::pair<int64_t, int64_t>> imageSize(const rt::Str& path) {
    const rt::List<int64_t> s = ui::ui_image_size(path);
    if (s.size() < 2) return std::nullopt;
    return std::pair<int64_t, int64_t>(s[0], s[1]);
}

} // namespace zed::shell
