// Formatting operations on the selection of a rich text editor.
#include "ui/text/rich_format.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

uint8_t maskOf(const RichStyle& s) {
    return static_cast<uint8_t>((s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) |
                                (s.strikethrough ? 8 : 0));
}

uint64_t characterStart(std::string_view text, uint64_t offset) {
    offset = std::min<uint64_t>(offset, text.size());
    while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        --offset;
    return offset;
}

double stepSize(double current, bool larger) {
    if (larger) {
        if (current + 0.01 >= 72) return current;
        for (double v : kRichSizeLadder)
            if (v > current + 0.01) return v;
        return current;
    }
    if (current - 0.01 <= 9) return current;
    double best = current;
    for (double v : kRichSizeLadder)
        if (v < current - 0.01) best = v;
    return best;
}

} // namespace

uint8_t ui_rich_selection_style(uint64_t view, const RichText& rich, uint64_t lo, uint64_t hi) {
    if (lo >= hi) return maskOf(ui_rich_typing_style(view, rich, lo, lo));
    uint8_t mask = 15;
    for (const RichRun& r : ui_rich_cover_runs(rich))
        if (r.start < hi && r.end > lo) mask &= maskOf(r.style);
    return mask;
}

void ui_rich_format_attrs(const RichFormatOp& op, uint8_t mask, double baseSize, RichStyle& attrs) {
    switch (op.kind) {
    case RichFormatKind::SetColor:
        attrs.color = op.payload;
        break;
    case RichFormatKind::ToggleBold:
        attrs.bold = !(mask & 1);
        break;
    case RichFormatKind::ToggleItalic:
        attrs.italic = !(mask & 2);
        break;
    case RichFormatKind::ToggleUnderline:
        attrs.underline = !(mask & 4);
        break;
    case RichFormatKind::ToggleStrikethrough:
        attrs.strikethrough = !(mask & 8);
        break;
    case RichFormatKind::Larger:
    case RichFormatKind::Smaller: {
        double size = stepSize(attrs.size.value_or(baseSize), op.kind == RichFormatKind::Larger);
        attrs.size = std::abs(size - baseSize) > 0.01 ? std::optional<double>(size) : std::nullopt;
        break;
    }
    case RichFormatKind::SetFont:
        attrs.font = op.payload;
        break;
    case RichFormatKind::ClearFormatting:
        attrs = RichStyle{};
        break;
    }
}

RichFormatResult ui_rich_format_document(uint64_t view, RichText& rich, uint64_t anchor, uint64_t caret,
                                         const RichFormatOp& op, double baseSize) {
    std::string_view t = rich.text.view();
    anchor = characterStart(t, anchor);
    caret = characterStart(t, caret);
    RichFormatResult out{false, std::min(anchor, caret), std::max(anchor, caret)};
    uint8_t mask = ui_rich_selection_style(view, rich, out.lo, out.hi);
    if (out.lo < out.hi) {
        rt::List<RichRun> parts;
        for (const RichRun& r : ui_rich_cover_runs(rich)) {
            uint64_t a = std::max(r.start, out.lo), b = std::min(r.end, out.hi);
            if (a >= b) {
                parts.push(r);
                continue;
            }
            if (r.start < a) parts.push(RichRun{r.start, a, r.style});
            RichStyle inside = r.style;
            ui_rich_format_attrs(op, mask, baseSize, inside);
            parts.push(RichRun{a, b, inside});
            if (b < r.end) parts.push(RichRun{b, r.end, r.style});
        }
        rich = ui_rich_normalize(rich.text, parts);
        out.changed = true;
        return out;
    }
    RichStyle attrs = ui_rich_typing_style(view, rich, out.lo, out.lo);
    if (op.kind == RichFormatKind::Larger || op.kind == RichFormatKind::Smaller)
        attrs.size = ui_rich_style_at(rich, out.lo).size.value_or(baseSize);
    ui_rich_format_attrs(op, mask, baseSize, attrs);
    ui_rich_set_pending_typing_style(view, out.lo, attrs);
    return out;
}

} // namespace ui
