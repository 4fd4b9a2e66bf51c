// What the inspector rows show and commit, apart from drawing them: the text of a colour, the value
// a stepper, a drag or a typed entry commits.
#pragma once

#include "rt/rt.hpp"
#include "ui/uicolor.hpp"

#include <cstdint>

namespace inspector {

// The text a colour row shows: the theme colour's name, or "#rrggbb" ("#rrggbbaa" with an opacity).
rt::Str colorText(const ui::UiColor& colour);

// The value clamped to [min, max]: below min gives min, above max gives max.
double clampToRange(double value, double min, double max);

// The amount one unit of sideways drag changes a number row by: the row's step when it is above 0,
// otherwise the larger of 10^(floor(log10 |value|) - 2) (0.1 for a zero or non-finite value) and
// 10^-max(decimals, 0).
double scrubStep(double value, double step, int64_t decimals);

// A sideways drag by dx on a number row's label. Whole units of movement become steps; the fraction
// carries over in remainder. Returns the value to commit, or nothing when no whole step was made.
struct Scrub {
    double remainder = 0;
    std::optional<double> commit;
};
Scrub scrub(double dx, double remainder, double value, bool mixed, double step, int64_t decimals, double min,
            double max);

} // namespace inspector
