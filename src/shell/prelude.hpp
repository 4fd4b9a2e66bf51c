// Small helpers many modules share: the metrics of a face as drafting text needs them (cap height
// as a fraction of the font size, descent as a fraction of the cap height), the width of a text set
// at a cap height, the application's metadata and the pixel size of an image file.
//
//     shell::FontMetrics m = shell::ensureFont("DejaVu Sans"_s, false, false);
//     double w = shell::measureTextWidth("A-101"_s, 2.5, "DejaVu Sans"_s, false, false);
//     rt::Str v = shell::appVersion();                       // "0.2.1"
#pragma once

#include "rt/rt.hpp"

#include <array>
#include <optional>
#include <utility>

namespace zed::shell {

struct FontMetrics {
    double capRatio = 0.716;
    double descentRatio = 0.3;
    bool operator==(const FontMetrics&) const = default;
};

// Ascent, descent and cap height of the face at font size 100; zeros when the face gives no metrics.
std::array<double, 3> faceMetrics(int64_t weightIndex, bool italic, const rt::Str& family);
// The normalisation with its fallbacks (0.716 and 0.3), from the three numbers at size 100.
FontMetrics normaliseMetrics(double descent, double cap);
FontMetrics fontMetrics(const rt::Str& family, bool bold, bool italic);
FontMetrics ensureFont(const rt::Str& family, bool bold, bool italic);
// The key of a face in the start-up table: family, "|", bold digit, italic digit ("Arial|10").
rt::Str faceKey(const rt::Str& family, bool bold, bool italic);
double measureTextWidth(const rt::Str& text, double height, const rt::Str& family, bool bold, bool italic);

// The seven metadata texts (name, identifier, version, build, description, company, legal notice);
// seven empty texts when nothing was registered.
rt::List<rt::Str> appInfo();
rt::Str appVersion();

std::optional<std::pair<int64_t, int64_t>> imageSize(const rt::Str& path);

} // namespace zed::shell
