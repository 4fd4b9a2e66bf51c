// Text editing: one operation, ui_edit_apply, moves the caret and selection of a text view and
// returns the new text when the text changes; and the clipboard access for text.
//
// Positions are UTF-8 byte offsets on character boundaries. Moving by character follows the caret
// stops of the laid-out text (a combined character or a ligature is passed over whole); moving by
// word follows Unicode character classes; moving by line and by pointer follows the laid-out lines.
//
//     ui::TextSelection sel;               // caret at 0
//     ui::Clipboard clip{ui::ClipboardKind::Memory};
//     auto changed = ui::ui_edit_apply(text, layout, sel, ui::EditCommand::insert("x"_s), clip, false);
//     // *changed is the new text; sel.caret == 1
#pragma once

#include "rt/rt.hpp"
#include "ui/text/text.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ui {

struct TextSelection {
    uint64_t dragMode = 0; // what a drag extends: 0 characters, 1 whole words, 2 nothing
    uint64_t wordStart = 0;
    uint64_t wordEnd = 0;
    uint64_t view = 0; // the view the selection belongs to (not used here)
    uint64_t anchor = 0;
    uint64_t caret = 0;
    bool operator==(const TextSelection&) const = default;
};

enum class EditKind : uint8_t {
    Insert = 0,
    DeleteBackward = 1,
    DeleteForward = 2,
    MoveBackward = 3,
    MoveForward = 4,
    MoveUp = 5,
    MoveDown = 6,
    SelectAll = 7,
    Copy = 8,
    Cut = 9,
    Paste = 10,
    PointerPress = 11,
    PointerDrag = 12,
};

inline constexpr uint8_t kEditUnitCluster = 0, kEditUnitWord = 1, kEditUnitLine = 2;

struct EditCommand {
    EditKind kind = EditKind::Insert;
    rt::Str text;        // Insert
    uint8_t unit = 0;    // deletions and horizontal moves
    bool extend = false; // moves and PointerPress
    double x = 0, y = 0; // pointer commands, layout coordinates
    uint32_t clickCount = 0;
    bool operator==(const EditCommand&) const = default;

    static EditCommand insert(rt::Str t) { return {EditKind::Insert, std::move(t)}; }
    static EditCommand deleteBackward(uint8_t unit) { return {EditKind::DeleteBackward, {}, unit}; }
    static EditCommand deleteForward(uint8_t unit) { return {EditKind::DeleteForward, {}, unit}; }
    static EditCommand moveBackward(uint8_t unit, bool extend) {
        return {EditKind::MoveBackward, {}, unit, extend};
    }
    static EditCommand moveForward(uint8_t unit, bool extend) {
        return {EditKind::MoveForward, {}, unit, extend};
    }
    static EditCommand moveUp(bool extend) { return {EditKind::MoveUp, {}, 0, extend}; }
    static EditCommand moveDown(bool extend) { return {EditKind::MoveDown, {}, 0, extend}; }
    static EditCommand of(EditKind k) { return {k}; }
    static EditCommand press(double x, double y, bool extend, uint32_t clicks) {
        return {EditKind::PointerPress, {}, 0, extend, x, y, clicks};
    }
    static EditCommand drag(double x, double y) { return {EditKind::PointerDrag, {}, 0, false, x, y}; }
};

enum class ClipboardKind : uint8_t { System = 0, Memory = 1, Shared = 2 };

// The clipboard handle a window passes: the system clipboard, a text held in the handle, or the
// thread's shared text slot.
struct Clipboard {
    ClipboardKind kind = ClipboardKind::System;
    rt::Str memoryText;
    bool operator==(const Clipboard&) const = default;
};

std::optional<rt::Str> ui_edit_apply(const rt::Str& text, const TextLayout& layout, TextSelection& selection,
                                     const EditCommand& command, Clipboard& clipboard, bool multiline);
rt::Str ui_edit_replace_selection(const rt::Str& text, TextSelection& selection, std::string_view inserted);

uint64_t ui_edit_next_stop(const TextLayout& layout, uint64_t offset);
uint64_t ui_edit_prev_stop(const TextLayout& layout, uint64_t offset);
uint64_t ui_edit_line_start(const TextLayout& layout, uint64_t offset);
uint64_t ui_edit_line_end(const TextLayout& layout, uint64_t offset);
uint64_t ui_edit_line_move(const TextLayout& layout, uint64_t offset, bool up);
uint64_t ui_edit_hit_test(const TextLayout& layout, double x, double y);

uint64_t ui_edit_next_word_end(std::string_view text, uint64_t offset);
uint64_t ui_edit_prev_word_start(std::string_view text, uint64_t offset);
std::pair<uint64_t, uint64_t> ui_edit_word_at(std::string_view text, uint64_t offset);
bool ui_edit_same_class(uint32_t reference, uint32_t candidate);
bool ui_edit_is_word_char(uint32_t c);

// ---- clipboard ----

// Writes the text through the handle; false when the system clipboard can't be written.
bool ui_clipboard_put_text(Clipboard& clipboard, const rt::Str& text);
// The handle's text: none when the clipboard holds no text or can't be read.
std::optional<rt::Str> ui_clipboard_get_text(const Clipboard& clipboard);
void ui_clipboard_set_rich(Clipboard& clipboard, const rt::Str& plain, const rt::Str& html);
std::optional<rt::Str> ui_clipboard_get_html(const Clipboard& clipboard);
void ui_clipboard_shared_set(const rt::Str& text);

// The operating system clipboard, installed by the host. Until then the system clipboard is a text
// slot of the thread; whenever ROVIR_SCRIPT is set it is the thread's shared (scripted) slot.
struct SystemClipboard {
    std::optional<rt::Str> (*getText)() = nullptr;
    bool (*setText)(const rt::Str& text) = nullptr;
    bool (*setHtml)(const rt::Str& html, const rt::Str& plain) = nullptr;
    std::optional<rt::Str> (*getHtml)() = nullptr;
};
void ui_clipboard_install_system(const SystemClipboard& system);

} // namespace ui
