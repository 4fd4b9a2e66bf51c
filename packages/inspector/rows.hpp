// The inspector rows: the content of each row kind beside its label, the editing state each keeps
// between rebuilds, and what it commits; and the arithmetic behind them (the text of a colour, the
// value a stepper, a drag or a typed entry commits).
#pragma once

#include "inspector/inspector.hpp"
#include "rt/rt.hpp"
#include "ui/paint/uicolor.hpp"

#include <cstdint>
#include <optional>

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

// What was typed into a number row, read in the row's unit. An empty unit, or one the units package
// reads, converts the typed quantity into it. With a unit it does not know, a plain number is taken as
// it stands and an expression with units is refused ("type a plain number: inspector doesn't know the
// unit "mm2x""); an unreadable entry gives the parser's own message.
rt::Result<double> parseTypedNumber(const rt::Str& text, const rt::Str& unit);

// The text a number row shows for its value: empty when mixed, else the value with at most `decimals`
// decimals and no trailing zeros.
rt::Str currentNumberText(double value, int64_t decimals, bool mixed);

// The colour a colour row shows: the RGB record for indexes 18 and 19, else the theme colour.
ui::UiColor propertyColour(const InspectorProperty& property);

// ---- row state ----

// Kept under the row's view, which carries the property's key.
struct RowState {
    InspectorProperty property; // refreshed on every rebuild, as are labelWidth and onChange
    double labelWidth = 0;
    ChangeHandler onChange;
    double scrubRemainder = 0; // number rows: drag movement not yet turned into whole steps
    bool open = false;         // choice rows: the list of options is shown
};

// The states below are keyed by the shown value (and the mixed flag), so that they start afresh
// whenever the value changes from outside; `started` tells a fresh state from one kept.
struct NumberEditState {
    rt::Str draft;    // the text being typed
    rt::Str error;    // why the last entry was refused; empty when none
    rt::Str rejected; // the draft that error belongs to
    bool started = false;
};
struct TextEditState {
    rt::Str draft;
    bool started = false;
};
struct ColourEditState {
    ui::UiColor colour;
    bool started = false;
};

// ---- rows ----

// A number row: the value with its unit, typed entry with units, stepper buttons when step > 0, and
// sideways dragging of the label. Read-only rows only show the value. `commit` gets the new value
// (already clamped to [min, max]); `scrubRemainder` keeps the drag fraction between movements.
void numberRow(const rt::Str& label, double value, const rt::Str& unit, int64_t decimals, double min,
               double max, double step, bool mixed, bool readOnly, double labelWidth, const rt::Str& help,
               rt::Fn<void(double)> commit, rt::Lens<double> scrubRemainder);

// The row of the property in the state, by its kind; any kind outside 0..6 is a button.
void propertyRow(RowState& state);

} // namespace inspector
