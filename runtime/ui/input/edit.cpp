// Text editing: caret and selection movement over the laid-out text, word rules, the editing
// commands and the text clipboard.
#include "ui/input/edit.hpp"
#include "ui/view/context.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

namespace ui {

namespace {

// ---- characters ----

size_t seqLen(unsigned char c) {
    return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
}

// The character at byte i (U+FFFD for a broken sequence) and its length.
uint32_t charAt(std::string_view t, size_t i, size_t* len = nullptr) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    size_t n = seqLen(c);
    if (i + n > t.size()) n = 1;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(t[i + k]);
        if ((d & 0xC0) != 0x80) {
            n = 1;
            cp = 0xFFFD;
            break;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    if (n == 1 && c >= 0x80) cp = 0xFFFD;
    if (len) *len = n;
    return cp;
}

// The start of the character that ends at byte i (i > 0).
size_t prevStart(std::string_view t, size_t i) {
    size_t j = i - 1;
    while (j > 0 && (static_cast<unsigned char>(t[j]) & 0xC0) == 0x80 && i - j < 4)
        --j;
    return j;
}

size_t boundary(std::string_view t, uint64_t offset) {
    size_t i = static_cast<size_t>(std::min<uint64_t>(offset, t.size()));
    while (i > 0 && i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

bool isWhiteSpace(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// ---- lines ----

size_t lineIndexOf(const TextLayout& layout, uint64_t offset) {
    size_t found = 0;
    for (int64_t i = 0; i < layout.lines.size(); ++i)
        if (layout.lines[i].start <= offset) found = static_cast<size_t>(i);
    return found;
}

uint64_t lineEndOf(const TextLayout& layout, size_t li) {
    const TextLine& line = layout.lines[static_cast<int64_t>(li)];
    if (li + 1 == static_cast<size_t>(layout.lines.size())) return layout.length;
    const TextLine& next = layout.lines[static_cast<int64_t>(li + 1)];
    if (!line.stops.empty()) {
        uint64_t s = line.stops.back().offset;
        if (s < line.end && next.start == s + 1 && line.end == next.start) return s;
    }
    return line.end;
}

// The first stop of the line whose midpoint with the next stop (or the right edge) lies right of x.
std::optional<uint64_t> stopAtX(const TextLine& line, double x) {
    for (int64_t i = 0; i < line.stops.size(); ++i) {
        double nextX = i + 1 < line.stops.size() ? line.stops[i + 1].x : line.right;
        if ((line.stops[i].x + nextX) / 2 > x) return line.stops[i].offset;
    }
    return std::nullopt;
}

// The x of the last stop at or before c (the first stop's x when c precedes them all).
double stopX(const TextLine& line, uint64_t c) {
    if (line.stops.empty()) return 0;
    double x = line.stops[0].x;
    for (const CaretStop& s : line.stops)
        if (s.offset <= c) x = s.x;
    return x;
}

// ---- clipboard slots ----

struct ClipboardSlots {
    std::optional<rt::Str> shared; // the scripted clipboard: no text until something is stored
    std::optional<rt::Str> system; // the system clipboard while the host has installed none
    bool hasRich = false;
    rt::Str richPlain;
    rt::Str richHtml;
};

ClipboardSlots& slots() {
    return ui_context_part<ClipboardSlots>(ContextPart::Clipboards);
}

std::atomic<const SystemClipboard*> gSystem{nullptr};

bool scriptedRun() {
    return std::getenv("ROVIR_SCRIPT") != nullptr;
}

const SystemClipboard* systemClipboard() {
    if (scriptedRun()) return nullptr;
    return gSystem.load();
}

// What a system handle reads and writes when no host clipboard serves it. A scripted run has one
// clipboard, so that text put there by the library is what the editors paste, and the reverse.
std::optional<rt::Str>& systemSlot() {
    ClipboardSlots& s = slots();
    return scriptedRun() ? s.shared : s.system;
}

rt::Str normalisePaste(std::string_view t, bool multiline) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            out += multiline ? '\n' : ' ';
            ++i;
        } else if (c == '\r' || c == '\n') {
            out += multiline ? '\n' : ' ';
        } else {
            out += c;
        }
    }
    return rt::Str(out);
}

} // namespace

// ---- positions ----

uint64_t ui_edit_next_stop(const TextLayout& layout, uint64_t offset) {
    std::optional<uint64_t> best;
    for (const TextLine& line : layout.lines)
        for (const CaretStop& s : line.stops)
            if (s.offset > offset && (!best || s.offset < *best)) best = s.offset;
    return best.value_or(layout.length);
}

uint64_t ui_edit_prev_stop(const TextLayout& layout, uint64_t offset) {
    std::optional<uint64_t> best;
    for (const TextLine& line : layout.lines)
        for (const CaretStop& s : line.stops)
            if (s.offset < offset && (!best || s.offset > *best)) best = s.offset;
    return best.value_or(0);
}

uint64_t ui_edit_line_start(const TextLayout& layout, uint64_t offset) {
    if (layout.lines.empty()) return 0;
    return layout.lines[static_cast<int64_t>(lineIndexOf(layout, offset))].start;
}

uint64_t ui_edit_line_end(const TextLayout& layout, uint64_t offset) {
    if (layout.lines.empty()) return layout.length;
    return lineEndOf(layout, lineIndexOf(layout, offset));
}

uint64_t ui_edit_hit_test(const TextLayout& layout, double x, double y) {
    if (layout.lines.empty()) return layout.length;
    size_t li = static_cast<size_t>(layout.lines.size() - 1);
    for (int64_t i = 0; i < layout.lines.size(); ++i)
        if (layout.lines[i].bottom > y) {
            li = static_cast<size_t>(i);
            break;
        }
    if (auto s = stopAtX(layout.lines[static_cast<int64_t>(li)], x)) return *s;
    return li + 1 == static_cast<size_t>(layout.lines.size()) ? layout.length : lineEndOf(layout, li);
}

uint64_t ui_edit_line_move(const TextLayout& layout, uint64_t c, bool up) {
    if (layout.lines.empty()) return up ? 0 : layout.length;
    size_t li = lineIndexOf(layout, c);
    const TextLine& line = layout.lines[static_cast<int64_t>(li)];
    double x;
    if (c < line.end)
        x = stopX(line, c);
    else if (line.stops.empty() || line.stops.back().offset < c)
        x = line.right;
    else
        x = stopX(line, c);
    size_t last = static_cast<size_t>(layout.lines.size() - 1);
    if (up && li == 0) return 0;
    if (!up && li == last) return layout.length;
    size_t ti = up ? li - 1 : li + 1;
    const TextLine& target = layout.lines[static_cast<int64_t>(ti)];
    if (target.stops.empty()) return ti == last ? layout.length : target.end;
    if (auto s = stopAtX(target, x)) return *s;
    return ti == last ? layout.length : lineEndOf(layout, ti);
}

// ---- words ----

bool ui_edit_is_word_char(uint32_t c) {
    if (c == '_') return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool ui_edit_same_class(uint32_t reference, uint32_t candidate) {
    if (ui_edit_is_word_char(reference)) return ui_edit_is_word_char(candidate);
    if (isWhiteSpace(reference)) return isWhiteSpace(candidate);
    return reference == candidate;
}

uint64_t ui_edit_next_word_end(std::string_view t, uint64_t offset) {
    size_t i = boundary(t, offset);
    size_t len = 0;
    while (i < t.size() && !ui_edit_is_word_char(charAt(t, i, &len)))
        i += len;
    while (i < t.size() && ui_edit_is_word_char(charAt(t, i, &len)))
        i += len;
    return i;
}

uint64_t ui_edit_prev_word_start(std::string_view t, uint64_t offset) {
    size_t i = boundary(t, offset);
    while (i > 0 && !ui_edit_is_word_char(charAt(t, prevStart(t, i))))
        i = prevStart(t, i);
    while (i > 0 && ui_edit_is_word_char(charAt(t, prevStart(t, i))))
        i = prevStart(t, i);
    return i;
}

std::pair<uint64_t, uint64_t> ui_edit_word_at(std::string_view t, uint64_t offset) {
    size_t i = boundary(t, offset);
    uint32_t reference;
    if (i < t.size() && t[i] != '\n') {
        reference = charAt(t, i);
    } else {
        if (i == 0) return {0, 0};
        size_t p = prevStart(t, i);
        if (t[p] == '\n') return {i, i};
        i = p;
        reference = charAt(t, i);
    }
    size_t start = i;
    while (start > 0 && ui_edit_same_class(reference, charAt(t, prevStart(t, start))))
        start = prevStart(t, start);
    size_t end = i, len = 0;
    while (end < t.size() && ui_edit_same_class(reference, charAt(t, end, &len)))
        end += len;
    return {start, end};
}

// ---- commands ----

rt::Str ui_edit_replace_selection(const rt::Str& text, TextSelection& selection, std::string_view inserted) {
    std::string_view t = text.view();
    uint64_t lo = std::min(selection.anchor, selection.caret),
             hi = std::max(selection.anchor, selection.caret);
    lo = std::min<uint64_t>(lo, t.size());
    hi = std::min<uint64_t>(hi, t.size());
    std::string out;
    out.reserve(t.size() - (hi - lo) + inserted.size());
    out.append(t.substr(0, lo));
    out.append(inserted);
    out.append(t.substr(hi));
    selection.anchor = selection.caret = lo + inserted.size();
    return rt::Str(out);
}

std::optional<rt::Str> ui_edit_apply(const rt::Str& text, const TextLayout& layout, TextSelection& sel,
                                     const EditCommand& cmd, Clipboard& clipboard, bool multiline) {
    std::string_view t = text.view();
    sel.anchor = boundary(t, sel.anchor);
    sel.caret = boundary(t, sel.caret);
    uint64_t lo = std::min(sel.anchor, sel.caret), hi = std::max(sel.anchor, sel.caret);

    auto target = [&](bool backward, uint8_t unit) -> uint64_t {
        uint64_t c = sel.caret;
        if (unit == kEditUnitWord)
            return backward ? ui_edit_prev_word_start(t, c) : ui_edit_next_word_end(t, c);
        if (unit == kEditUnitLine)
            return backward ? ui_edit_line_start(layout, c) : ui_edit_line_end(layout, c);
        return backward ? ui_edit_prev_stop(layout, c) : ui_edit_next_stop(layout, c);
    };
    // Layout positions may run past a text the application has shortened; keep them on boundaries.
    auto place = [&](uint64_t v) { return static_cast<uint64_t>(boundary(t, v)); };

    switch (cmd.kind) {
    case EditKind::Insert:
        return ui_edit_replace_selection(text, sel, cmd.text.view());
    case EditKind::DeleteBackward:
    case EditKind::DeleteForward: {
        if (lo < hi) return ui_edit_replace_selection(text, sel, {});
        uint64_t to = place(target(cmd.kind == EditKind::DeleteBackward, cmd.unit));
        sel.caret = to;
        if (to == sel.anchor) return std::nullopt;
        return ui_edit_replace_selection(text, sel, {});
    }
    case EditKind::MoveBackward:
    case EditKind::MoveForward: {
        bool backward = cmd.kind == EditKind::MoveBackward;
        if (!cmd.extend && lo < hi && cmd.unit == kEditUnitCluster) {
            sel.anchor = sel.caret = backward ? lo : hi;
            return std::nullopt;
        }
        sel.caret = place(target(backward, cmd.unit));
        if (!cmd.extend) sel.anchor = sel.caret;
        return std::nullopt;
    }
    case EditKind::MoveUp:
    case EditKind::MoveDown:
        sel.caret = place(ui_edit_line_move(layout, sel.caret, cmd.kind == EditKind::MoveUp));
        if (!cmd.extend) sel.anchor = sel.caret;
        return std::nullopt;
    case EditKind::SelectAll:
        sel.anchor = 0;
        sel.caret = t.size();
        return std::nullopt;
    case EditKind::Copy:
    case EditKind::Cut:
        if (lo == hi) return std::nullopt;
        ui_clipboard_put_text(clipboard, rt::Str(t.substr(lo, hi - lo)));
        if (cmd.kind == EditKind::Copy) return std::nullopt;
        return ui_edit_replace_selection(text, sel, {});
    case EditKind::Paste: {
        rt::Str pasted =
            normalisePaste(ui_clipboard_get_text(clipboard).value_or(rt::Str()).view(), multiline);
        return ui_edit_replace_selection(text, sel, pasted.view());
    }
    case EditKind::PointerPress: {
        sel.dragMode = 0;
        uint64_t p = place(ui_edit_hit_test(layout, cmd.x, cmd.y));
        if (cmd.extend) {
            sel.caret = p;
        } else if (cmd.clickCount == 1) {
            sel.anchor = sel.caret = p;
        } else if (cmd.clickCount == 2) {
            auto [s, e] = ui_edit_word_at(t, p);
            sel.anchor = s;
            sel.caret = e;
            sel.dragMode = 1;
            sel.wordStart = std::min(s, e);
            sel.wordEnd = std::max(s, e);
        } else {
            sel.anchor = 0;
            sel.caret = t.size();
            sel.dragMode = 2;
        }
        return std::nullopt;
    }
    case EditKind::PointerDrag: {
        if (sel.dragMode == 2) return std::nullopt;
        uint64_t p = place(ui_edit_hit_test(layout, cmd.x, cmd.y));
        if (sel.dragMode == 0) {
            sel.caret = p;
        } else {
            auto [s, e] = ui_edit_word_at(t, p);
            if (s < sel.wordStart) {
                sel.anchor = sel.wordEnd;
                sel.caret = s;
            } else {
                sel.anchor = sel.wordStart;
                sel.caret = std::max(e, sel.wordEnd);
            }
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// ---- clipboard ----

void ui_clipboard_install_system(const SystemClipboard& system) {
    static SystemClipboard installed;
    installed = system;
    gSystem.store(&installed);
}

void ui_clipboard_shared_set(const rt::Str& text) {
    slots().shared = text;
}

bool ui_clipboard_put_text(Clipboard& clipboard, const rt::Str& text) {
    switch (clipboard.kind) {
    case ClipboardKind::System:
        if (const SystemClipboard* s = systemClipboard(); s && s->setText) return s->setText(text);
        systemSlot() = text;
        return true;
    case ClipboardKind::Memory:
        clipboard.memoryText = text;
        return true;
    case ClipboardKind::Shared:
        slots().shared = text;
        return true;
    }
    return false;
}

std::optional<rt::Str> ui_clipboard_get_text(const Clipboard& clipboard) {
    switch (clipboard.kind) {
    case ClipboardKind::System:
        if (const SystemClipboard* s = systemClipboard(); s && s->getText) return s->getText();
        return systemSlot();
    case ClipboardKind::Memory:
        return clipboard.memoryText;
    case ClipboardKind::Shared:
        return slots().shared;
    }
    return std::nullopt;
}

void ui_clipboard_set_rich(Clipboard& clipboard, const rt::Str& plain, const rt::Str& html) {
    if (clipboard.kind == ClipboardKind::System) {
        if (const SystemClipboard* s = systemClipboard(); s && s->setHtml) {
            if (!s->setHtml(html, plain)) ui_clipboard_put_text(clipboard, plain);
            return;
        }
    }
    ui_clipboard_put_text(clipboard, plain);
    ClipboardSlots& sl = slots();
    sl.hasRich = true;
    sl.richPlain = plain;
    sl.richHtml = html;
}

std::optional<rt::Str> ui_clipboard_get_html(const Clipboard& clipboard) {
    if (clipboard.kind == ClipboardKind::System) {
        if (const SystemClipboard* s = systemClipboard(); s && s->getHtml) {
            std::optional<rt::Str> html = s->getHtml();
            if (!html || html->trimmed().empty()) return std::nullopt;
            return html;
        }
    }
    ClipboardSlots& sl = slots();
    if (!sl.hasRich) return std::nullopt;
    if (!(ui_clipboard_get_text(clipboard) == sl.richPlain)) return std::nullopt;
    return sl.richHtml;
}

} // namespace ui
