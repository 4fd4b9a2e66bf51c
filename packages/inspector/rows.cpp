// The inspector rows, the colour text and the number arithmetic behind them.
#include "inspector/rows.hpp"

#include "ui/view/views.hpp"
#include "units/format.hpp"
#include "units/parse.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace rt::literals;
using namespace ui::views;

namespace inspector {

namespace {

// Component keys of the rows' editing states, mixed into their identities.
constexpr uint64_t kNumberEdit = 0x6e756d626572; // "number"
constexpr uint64_t kTextEdit = 0x74657874;       // "text"
constexpr uint64_t kColourEdit = 0x636f6c6f7572; // "colour"

ui::UiColor theme(int32_t index) {
    return ui::UiColor::theme(index);
}

// The next view's identity: the text hash of the parts, which name the value shown and whether it
// is mixed, so that an edit state starts afresh when either changes from outside.
void idOfValue(const char* what, const rt::Str& value, bool mixed) {
    id(hashValue(rt::Str(what) + "|"_s + value + (mixed ? "|mixed"_s : "|"_s)));
}

rt::Str mixedText() {
    return "Mixed"_s;
}

// A small icon button of a number row's stepper.
void stepButton(ui::Icon iconName, const rt::Str& tooltip, rt::Fn<void()> action) {
    icon(iconName)
        .font(11)
        .padding(4)
        .background(theme(ui::kControlFill), 4)
        .help(tooltip)
        .onTap(std::move(action));
}

void textRow(const RowState& state) {
    const InspectorProperty& p = state.property;
    row(p.label, p.help, state.labelWidth, {}, [&] {
        if (p.readOnly) {
            text(p.mixed ? mixedText() : p.text).font(13).fillWidth();
            return;
        }
        rt::Str current = p.mixed ? rt::Str() : p.text;
        idOfValue("text", p.text, p.mixed);
        component<TextEditState>(kTextEdit, [&](TextEditState& e) {
            if (!e.started) {
                e.draft = current;
                e.started = true;
            }
            rt::Lens<rt::Str> draft = rt::Lens<rt::Str>::of(e.draft);
            hstack(6, ui::StackAlignment::center, [&] {
                ChangeHandler onChange = state.onChange;
                rt::Str key = p.key;
                // Enter commits the text as it stands, changed or not.
                textField(p.mixed ? mixedText() : rt::Str(), draft).font(13).onSubmit(rt::fn(
                    rt::borrow(draft), key, onChange,
                    [](rt::Lens<rt::Str> draft, const rt::Str& key, const ChangeHandler& onChange) {
                        onChange(key, textValue(draft()));
                    }));
                if (e.draft != current)
                    icon(ui::Icon::undo)
                        .font(11)
                        .foreground(theme(ui::kOrange))
                        .help("Press Enter to apply, or click to go back"_s)
                        .onTap(rt::fn(rt::borrow(draft), current,
                                      [](rt::Lens<rt::Str> draft, const rt::Str& current) { draft() = current; }));
            });
        });
    });
}

void switchRow(const RowState& state) {
    const InspectorProperty& p = state.property;
    row(p.label, p.help, state.labelWidth, {}, [&] {
        bool on = p.flag && !p.mixed;
        ui::Alignment alignment =
            p.mixed ? ui::Alignment::center : (p.flag ? ui::Alignment::trailing : ui::Alignment::leading);
        Modify control =
            zstack(alignment,
                   [&] {
                       zstack([] {}).size(34, 20).fill(theme(on ? ui::kGreen : ui::kControlFill), 10);
                       zstack([] { zstack([] {}).size(16, 16).fill(theme(ui::kWhite), 8); }).padding(2);
                   })
                .opacity(p.readOnly ? 0.5 : 1)
                .accessibilityLabel(p.mixed ? mixedText() : (p.flag ? "On"_s : "Off"_s));
        if (!p.readOnly) {
            ChangeHandler onChange = state.onChange;
            rt::Str key = p.key;
            bool next = p.mixed ? true : !p.flag;
            control.onTap(rt::fn(onChange, key, next, [](const ChangeHandler& onChange, const rt::Str& key, bool next) {
                onChange(key, flagValue(next));
            }));
        }
        if (p.mixed) text(mixedText()).font(13).foreground(theme(ui::kSecondary));
        spacer();
    });
}

void choiceRow(RowState& state) {
    const InspectorProperty& p = state.property;
    rt::Lens<bool> open = rt::Lens<bool>::of(state.open);
    row(p.label, p.help, state.labelWidth, {}, [&] {
        Modify button = hstack(6, ui::StackAlignment::center,
                               [&] {
                                   text(p.mixed ? mixedText() : p.text)
                                       .font(13)
                                       .foreground(theme(p.mixed ? ui::kSecondary : ui::kPrimary));
                                   spacer();
                                   if (!p.readOnly)
                                       icon(ui::Icon::chevronDown).font(10).foreground(theme(ui::kSecondary));
                               })
                            .padding(4, 8, 4, 8)
                            .fillWidth()
                            .border(theme(ui::kBorderColor), 1, 6)
                            .background(theme(ui::kControlFill), 6)
                            .accessibilityLabel(p.label);
        if (!p.readOnly) button.onTap(rt::fn(rt::borrow(open), [](rt::Lens<bool> open) { open() = true; }));
        popover(open, 0, [&] {
            ChangeHandler onChange = state.onChange;
            rt::Str key = p.key;
            double height = std::min(26.0 * static_cast<double>(p.options.size()) + 4, 260.0);
            scroll(ui::ScrollAxis::vertical, [&] {
                vstack(0, ui::StackAlignment::start, [&] {
                    for (const rt::Str& option : p.options) {
                        // Nothing is marked while the selection is mixed.
                        bool selected = !p.mixed && option == p.text;
                        hstack(6, ui::StackAlignment::center,
                               [&] {
                                   icon(ui::Icon::check).font(11).opacity(selected ? 1 : 0);
                                   text(option).font(13);
                                   spacer();
                               })
                            .padding(5, 8, 5, 8)
                            .fillWidth()
                            .background(theme(ui::kAccentFill), 4)
                            .onTap(rt::fn(rt::borrow(open), onChange, key, option,
                                          [](rt::Lens<bool> open, const ChangeHandler& onChange, const rt::Str& key,
                                             const rt::Str& option) {
                                              open() = false;
                                              onChange(key, textValue(option));
                                          }));
                    }
                });
            }).size(200, height);
        });
    });
}

void colourRow(const RowState& state) {
    const InspectorProperty& p = state.property;
    row(p.label, p.help, state.labelWidth, {}, [&] {
        ui::UiColor colour = propertyColour(p);
        rt::Str colourText = colorText(colour);
        if (p.readOnly) {
            hstack(8, ui::StackAlignment::center, [&] {
                zstack([] {}).size(44, 24).fill(colour, 4).border(theme(ui::kBorderColor), 1, 4);
                text(colourText).font(13).foreground(theme(ui::kSecondary));
                spacer();
            });
            return;
        }
        idOfValue("colour", colourText, p.mixed);
        component<ColourEditState>(kColourEdit, [&](ColourEditState& e) {
            if (!e.started) {
                e.colour = colour;
                e.started = true;
            }
            rt::Lens<ui::UiColor> well = rt::Lens<ui::UiColor>::of(e.colour);
            ChangeHandler onChange = state.onChange;
            rt::Str key = p.key;
            hstack(8, ui::StackAlignment::center, [&] {
                colorPicker(well, rt::fn(rt::borrow(well), onChange, key,
                                         [](rt::Lens<ui::UiColor> well, const ChangeHandler& onChange,
                                            const rt::Str& key) {
                                             ui::UiColor picked = well();
                                             onChange(key, colourValue(picked.selector(), picked));
                                         }));
                text(p.mixed ? mixedText() : colourText).font(13).foreground(theme(ui::kSecondary));
                spacer();
            });
        });
    });
}

void readOnlyRow(const RowState& state) {
    const InspectorProperty& p = state.property;
    row(p.label, p.help, state.labelWidth, {}, [&] { text(p.text).font(13).fillWidth(); });
}

void buttonRow(const RowState& state) {
    const InspectorProperty& p = state.property;
    row(p.label, p.help, state.labelWidth, {}, [&] {
        ChangeHandler onChange = state.onChange;
        rt::Str key = p.key;
        button(p.text, rt::fn(onChange, key, [](const ChangeHandler& onChange, const rt::Str& key) {
                   onChange(key, pressedValue());
               })).font(13);
        spacer();
    });
}

const char* const kThemeNames[18] = {
    "primary", "secondary", "gray",  "red",   "orange",    "yellow",  "green",     "blue",      "purple",
    "pink",    "white",     "black", "clear", "lightGray", "sidebar", "highlight", "separator", "background"};

void appendHexByte(std::string& out, int64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    auto byte = static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xff);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xf];
}

} // namespace

rt::Str colorText(const ui::UiColor& colour) {
    int32_t tag = colour.selector();
    if (tag == ui::kSelectorRgb || tag == ui::kSelectorRgba) {
        ui::RgbaFields f{0, 0, 0, 0};
        if (const rt::RecordObject* r = colour.record())
            std::memcpy(&f, r->fields(),
                        tag == ui::kSelectorRgba ? sizeof(ui::RgbaFields) : sizeof(ui::RgbFields));
        std::string out = "#";
        appendHexByte(out, f.red);
        appendHexByte(out, f.green);
        appendHexByte(out, f.blue);
        // The opacity as a byte: rounded half away from zero, saturated, NaN as 0; then its low byte,
        // so an opacity above 1 wraps.
        if (tag == ui::kSelectorRgba) appendHexByte(out, rt::roundToInt(f.opacity * 255.0));
        return rt::Str(out);
    }
    if (tag >= 1 && tag <= 17) return rt::Str(kThemeNames[tag]);
    return rt::Str(kThemeNames[0]);
}

double clampToRange(double value, double min, double max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

double scrubStep(double value, double step, int64_t decimals) {
    if (step > 0) return step;
    double magnitude = value == 0 || !std::isfinite(value)
                           ? 0.1
                           : std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 2);
    double finest = std::pow(10.0, -static_cast<double>(decimals > 0 ? decimals : 0));
    return magnitude > finest ? magnitude : finest;
}

Scrub scrub(double dx, double remainder, double value, bool mixed, double step, int64_t decimals, double min,
            double max) {
    double acc = dx + remainder;
    double whole = std::trunc(acc);
    Scrub out{acc - whole, std::nullopt};
    if (whole == 0) return out;
    double base = mixed ? 0.0 : value;
    out.commit = clampToRange(scrubStep(value, step, decimals) * whole + base, min, max);
    return out;
}

rt::Result<double> parseTypedNumber(const rt::Str& text, const rt::Str& unit) {
    rt::Str trimmedUnit = unit.trimmed();
    if (trimmedUnit.empty() || units::parseUnitText(unit)) return units::parseInUnit(text, unit);
    // A unit the units package cannot read: only what carries no unit at all can be taken.
    rt::Result<units::ParsedQuantity> typed = units::parseQuantity(text, units::ParsedUnit{});
    if (!typed) return rt::Result<double>::fail(typed.error());
    if (typed->plain) return typed->value;
    return rt::Result<double>::fail("type a plain number: inspector doesn't know the unit \""_s +
                                    trimmedUnit + "\""_s);
}

rt::Str currentNumberText(double value, int64_t decimals, bool mixed) {
    return mixed ? rt::Str() : units::formatNumber(value, decimals);
}

ui::UiColor propertyColour(const InspectorProperty& property) {
    if ((property.colorIndex == ui::kSelectorRgb || property.colorIndex == ui::kSelectorRgba) &&
        property.color)
        return *property.color;
    return ui::UiColor::theme(property.colorIndex);
}

void numberRow(const rt::Str& label, double value, const rt::Str& unit, int64_t decimals, double min,
               double max, double step, bool mixed, bool readOnly, double labelWidth, const rt::Str& help,
               rt::Fn<void(double)> commit, rt::Lens<double> scrubRemainder) {
    rt::Str current = currentNumberText(value, decimals, mixed);
    if (readOnly) {
        row(label, help, labelWidth, {}, [&] {
            rt::Str shown = mixed ? mixedText() : (unit.empty() ? current : current + " "_s + unit);
            text(shown).font(13).fillWidth();
        });
        return;
    }
    // One step per unit of sideways movement; the fraction waits for the next movement.
    rt::Fn<void(double, double)> drag =
        rt::fn(rt::borrow(scrubRemainder), value, mixed, step, decimals, min, max, commit,
               [](rt::Lens<double> scrubRemainder, double value, bool mixed, double step, int64_t decimals,
                  double min, double max, const rt::Fn<void(double)>& commit, double dx, double) {
                   double& remainder = scrubRemainder();
                   Scrub s = scrub(dx, remainder, value, mixed, step, decimals, min, max);
                   remainder = s.remainder;
                   if (s.commit) commit(*s.commit);
               });
    row(label, help, labelWidth, drag, [&] {
        idOfValue("number", rt::Str::of(value), mixed);
        component<NumberEditState>(kNumberEdit, [&](NumberEditState& e) {
            if (!e.started) {
                e.draft = current;
                e.started = true;
            }
            rt::Lens<rt::Str> draft = rt::Lens<rt::Str>::of(e.draft);
            rt::Lens<rt::Str> error = rt::Lens<rt::Str>::of(e.error);
            rt::Lens<rt::Str> rejected = rt::Lens<rt::Str>::of(e.rejected);
            vstack(2, ui::StackAlignment::start, [&] {
                hstack(6, ui::StackAlignment::center, [&] {
                    textField(mixed ? mixedText() : rt::Str(), draft)
                        .font(13)
                        .onSubmit(rt::fn(rt::borrow(draft), rt::borrow(error), rt::borrow(rejected), unit,
                                         decimals, min, max, commit,
                                         [](rt::Lens<rt::Str> draft, rt::Lens<rt::Str> error,
                                            rt::Lens<rt::Str> rejected, const rt::Str& unit, int64_t decimals,
                                            double min, double max, const rt::Fn<void(double)>& commit) {
                            rt::Result<double> typed = parseTypedNumber(draft(), unit);
                            if (!typed) {
                                error() = typed.error();
                                rejected() = draft();
                                return;
                            }
                            double v = clampToRange(*typed, min, max);
                            draft() = units::formatNumber(v, decimals);
                            error() = rt::Str();
                            commit(v);
                        }));
                    if (e.error.empty() && e.draft != current)
                        icon(ui::Icon::undo)
                            .font(11)
                            .foreground(theme(ui::kOrange))
                            .help("Press Enter to apply, or click to go back to "_s +
                                  units::formatNumber(value, decimals))
                            .onTap(rt::fn(rt::borrow(draft), current, [](rt::Lens<rt::Str> draft,
                                                                         const rt::Str& current) { draft() = current; }));
                    if (!unit.empty()) text(unit).font(13).foreground(theme(ui::kSecondary));
                });
                if (!e.error.empty() && e.draft == e.rejected)
                    text(e.error).font(11).foreground(theme(ui::kRed));
            });
        });
        if (step > 0) {
            rt::Str stepText = units::formatNumber(step, 6);
            // The stepper starts from the stored value even while the row is mixed.
            double less = clampToRange(value - step, min, max), more = clampToRange(value + step, min, max);
            hstack(2, ui::StackAlignment::center, [&] {
                auto stepBy = [](const rt::Fn<void(double)>& commit, double to) { commit(to); };
                stepButton(ui::Icon::minus, stepText + " less"_s, rt::fn(commit, less, stepBy));
                stepButton(ui::Icon::plus, stepText + " more"_s, rt::fn(commit, more, stepBy));
            });
        }
    });
}

void propertyRow(RowState& state) {
    const InspectorProperty& p = state.property;
    switch (p.kind) {
    case kNumberRow:
    case kWholeNumberRow: {
        bool whole = p.kind == kWholeNumberRow;
        ChangeHandler onChange = state.onChange;
        rt::Str key = p.key;
        // A whole-number row rounds what it commits, halves away from zero.
        rt::Fn<void(double)> commit =
            rt::fn(onChange, key, whole, [](const ChangeHandler& onChange, const rt::Str& key, bool whole, double v) {
                onChange(key, numberValue(whole ? std::round(v) : v));
            });
        numberRow(p.label, p.number, p.unit, whole ? 0 : p.decimals, p.min, p.max, p.step, p.mixed,
                  p.readOnly, state.labelWidth, p.help, commit, rt::Lens<double>::of(state.scrubRemainder));
        break;
    }
    case kTextRow:
        textRow(state);
        break;
    case kSwitchRow:
        switchRow(state);
        break;
    case kChoiceRow:
        choiceRow(state);
        break;
    case kColourRow:
        colourRow(state);
        break;
    case kReadOnlyRow:
        readOnlyRow(state);
        break;
    default:
        buttonRow(state);
        break;
    }
}

} // namespace inspector
