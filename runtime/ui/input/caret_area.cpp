// The caret rectangle of the focused text view and the input method's cursor area.
#include "ui/input/caret_area.hpp"

#include "ui/host/app.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/text/text.hpp"

#include <algorithm>

namespace ui {

namespace {

// The last line that starts at or before the caret; the first when all start after it.
const TextLine* lineOf(const TextLayout& layout, uint64_t caret) {
    if (layout.lines.empty()) return nullptr;
    for (int64_t i = layout.lines.size() - 1; i >= 0; --i)
        if (layout.lines[i].start <= caret) return &layout.lines[i];
    return &layout.lines[0];
}

double xOn(const TextLine& line, uint64_t caret) {
    int64_t count = line.stops.size();
    if (caret >= line.end && (count == 0 || caret > line.stops[count - 1].offset)) return line.right;
    if (count == 0) return 0;
    for (int64_t i = count - 1; i >= 0; --i)
        if (line.stops[i].offset <= caret) return line.stops[i].x;
    return line.stops[0].x;
}

} // namespace

CaretRect ui_caret_rect(AppHost& host) {
    WindowView& v = host.view;
    if (!v.textFocus.focused || !v.hasTree) return {};
    const ViewNode* node = ui_active_find(host, v.textFocus.key);
    if (!node || !node->layout.text) return {};
    std::optional<rt::Str> text = ui_view_text(*node);
    if (!text) return {};
    TextLayout layout = ui_edit_layout_of(*node, *text);
    uint64_t caret = static_cast<uint64_t>(std::max<int64_t>(v.textFocus.caret, 0));
    const Composition& c = v.keyboard.composition;
    if (c.phase != 2) {
        uint64_t length = c.text.byteSize();
        uint64_t inside = c.phase == 1 ? std::min(c.caret, length) : length;
        caret = static_cast<uint64_t>(std::max<int64_t>(std::min(v.textFocus.anchor, v.textFocus.caret), 0)) +
                inside;
    }
    const TextLine* line = lineOf(layout, caret);
    if (!line || !(line->top < line->bottom)) return {};
    TextOrigin o = ui_text_origin(host, *node);
    return {true, o.x - o.scrollX + xOn(*line, caret), o.y - o.scrollY + line->top, 1.5,
            line->bottom - line->top};
}

bool ui_window_caret_into_view(AppHost& host) {
    bool& ensure = host.view.keyboard.ensureCaretVisible;
    if (!ensure) return false;
    ensure = false;
    CaretRect caret = ui_caret_rect(host);
    double height = host.view.window.clientHeight;
    double over = caret.y + caret.height + 12 - height;
    if (!caret.present || !(over > 0)) return false;
    ui_wheel(host, caret.x, std::min(caret.y, height - 1), 0, over, host.view.pointer.modifiers);
    return true;
}

void ui_ime_area_update(AppHost& host) {
    CaretRect caret = ui_caret_rect(host);
    std::optional<CaretRect>& last = host.native.imeArea;
    if (!caret.present) {
        last.reset();
        return;
    }
    if (last && *last == caret) return;
    last = caret;
    const ShellOps* shell = ui_shell();
    if (shell && shell->setImeArea && host.native.window)
        shell->setImeArea(host.native.window, caret.x, caret.y, std::max(caret.width, 1.0), caret.height);
}

} // namespace ui
