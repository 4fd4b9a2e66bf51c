// Formatting the selection of a rich text editor: toggling bold, italic, underline and
// strikethrough, stepping the size along a ladder, setting the colour or the font, clearing the
// formatting. A selection changes the document; an empty one only sets the style of the text typed
// next at the caret (the UI thread's pending typing style).
//
//     ui::RichText doc{"Hello world"_s, {}};
//     ui::RichFormatResult r = ui::ui_rich_format_document(7, doc, 0, 5, {ui::RichFormatKind::ToggleBold},
//     14);
//     // r.changed: "Hello" is bold now
#pragma once

#include "ui/text/rich.hpp"

#include <cstdint>
#include <optional>

namespace ui {

enum class RichFormatKind : uint8_t {
    SetColor = 0,
    ToggleBold = 1,
    ToggleItalic = 2,
    ToggleUnderline = 3,
    ToggleStrikethrough = 4,
    Larger = 5,
    Smaller = 6,
    SetFont = 7,
    ClearFormatting = 8,
};

struct RichFormatOp {
    RichFormatKind kind = RichFormatKind::ToggleBold;
    std::optional<rt::Str> payload; // the colour (compact JSON) or the font family; none resets it
};

// The sizes that larger and smaller step along, in points.
inline constexpr double kRichSizeLadder[] = {9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 28, 32, 36, 48, 64, 72};

// Bit 0 bold, 1 italic, 2 underline, 3 strikethrough: set when every character of [lo, hi) has the
// attribute; for an empty range, the attributes text typed at the caret of editor `view` would take.
uint8_t ui_rich_selection_style(uint64_t view, const RichText& rich, uint64_t lo, uint64_t hi);
// Changes one set of run attributes; `mask` is the selection's style mask.
void ui_rich_format_attrs(const RichFormatOp& op, uint8_t mask, double baseSize, RichStyle& attrs);

struct RichFormatResult {
    bool changed = false; // the document changed (a selection); otherwise the typing style was set
    uint64_t lo = 0;
    uint64_t hi = 0;
};
// Applies the operation to [anchor, caret) of editor `view` (offsets clamped to the text and moved
// back to a character start). The caller records the undo step and gives the editor focus.
RichFormatResult ui_rich_format_document(uint64_t view, RichText& rich, uint64_t anchor, uint64_t caret,
                                         const RichFormatOp& op, double baseSize);

} // namespace ui
