// What the desktop helpers (ui/host/desktop.hpp) ask of the platform: the names of the installed
// font families, the design-unit metrics of the face behind a glyph run, and the desktop's
// colour-scheme setting. The platform back end serves them (linux/desktop_fonts.cpp); the helpers
// keep the rules (sorting, scaling, when not to ask).
//
//     for (const std::string& name : ui::ui_platform_font_family_names()) ...
#pragma once

#include "ui/text/text.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ui {

// Every installed family name (its English name where the font gives several), unsorted, with
// repeats.
std::vector<std::string> ui_platform_font_family_names();

// Metrics of a face in its design units. Each is the table's value, or where the table gives none
// (older OS/2 tables have no cap height or x-height) the top of the glyph measured for it ("H" for
// the cap height, "x" for the x-height), else 0.
struct FontDesignMetrics {
    double ascent = 0;
    double descent = 0;
    double lineGap = 0;
    double capHeight = 0;
    double xHeight = 0;
    unsigned unitsPerEm = 0;
};
// None when the run has no face the platform can measure.
std::optional<FontDesignMetrics> ui_platform_font_design_metrics(const GlyphRun& run);

// True for a dark colour scheme, false for light or no preference, none when the setting can't be
// read.
std::optional<bool> ui_platform_prefers_dark();

} // namespace ui
