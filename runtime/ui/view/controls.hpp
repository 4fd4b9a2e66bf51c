// The colour picker (a colour well bound to a UiColor variable, with a panel of swatches and a hex
// field), the number text of steppers, and the hook through which Markdown views are laid out.
#pragma once

#include "rt/rt.hpp"
#include "ui/view/layout.hpp"
#include "ui/view/node.hpp"
#include "ui/paint/uicolor.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

struct HostWindow;

// The value with exactly `digits` digits after the point. A digit count above 65535 is clamped
// (and a negative one counts as 0).
std::string formatDecimals(double value, int64_t digits);

// The 60 swatches of the colour panel, row by row, packed.
const std::array<uint32_t, 60>& colourPalette();

// A colour typed into the hex field: "#rgb", "#rrggbb" or "#rrggbbaa" (white space around and any
// number of leading "#" allowed); nothing for anything else.
std::optional<uint32_t> parseHexColour(std::string_view text);
// "#rrggbb", with "aa" added when the alpha is not 255.
std::string hexOfColour(uint32_t packed);

// The colour picker state of the UI thread.
struct ColourPickerState {
    bool open = false;
    uint64_t picker = 0;
    std::optional<uint32_t> shownColour;
    bool focusRequest = false;
    bool hexFieldPresent = false;
    uint64_t hexField = 0;
};
ColourPickerState& colourPickerState();
// The text bound to the hex field, shared by all pickers.
rt::Str& colourHexText();

// Applies a picked colour to the open picker's variable and closes the panel.
void ui_apply_picked_colour(HostWindow& window, uint32_t packed);
// Opens the panel for a picker, or closes it when it is open for that picker.
void ui_host_toggle_colour_picker(HostWindow& window, uint64_t picker, bool focusRequest);
// Enter in the hex field: applies the typed colour when it is valid; the window gets a new frame.
void ui_hex_field_enter(HostWindow& window);

// The Markdown layout routine of the text service, and the hook that layout calls. Until the first
// ui_markdown call registers the routine, the hook returns an empty layout.
using MarkdownLayoutRoutine = MarkdownLayout (*)(const svc::TextService& service, std::string_view markdown,
                                                 std::string_view base, const ViewTextStyle& style,
                                                 double width);
void setMarkdownLayoutRoutine(MarkdownLayoutRoutine routine);
MarkdownLayout ui_markdown_layout_hook(LayoutContext& ctx, const MarkdownPayload& markdown,
                                       const ViewTextStyle& style, double width);

} // namespace ui

extern "C" {
void ui_color_picker(ui::UiInvoke bindingInvoke, rt::RecordObject* binding, ui::UiInvoke changeInvoke,
                     rt::RecordObject* change);
rt::StringObject* ui_format_decimals(double value, int64_t digits);
}
