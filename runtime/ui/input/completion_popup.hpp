// Code completion: while the user types an identifier in a code editor that asks for completions,
// the host keeps a popup open for the word being typed, asks the application for items, ranks the
// items against the typed prefix, lets the arrow keys move through them and inserts the chosen one.
// The list is never stored: it is worked out from the editor's current items and text each time it
// is needed.
//
//     std::vector<ui::CompletionItem> ranked = ui::ui_rank_completions(items, "pr");
//     // print, Print, sprint: exact-case prefix, then case-blind prefix, then containment
//     ui::ui_completion_trigger(host, "p");   // after "p" went into the focused code editor
//     ui::ui_completion_key(host, "down", 0); // the next row
//
// Offsets are UTF-8 byte offsets. Everything runs on the UI thread against the active window.
#pragma once

#include "rt/rt.hpp"
#include "ui/view/node.hpp"
#include "ui/host/services.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct AppHost;
struct ScriptInput;

// What the popup of a window remembers between frames.
struct CompletionPopup {
    bool open = false;
    uint64_t editor = 0;
    uint64_t wordStart = 0;
    uint64_t selected = 0;
    std::string prefix; // the typed prefix when the rows were last laid out
};

struct CompletionRow {
    svc::TextLayout badge;
    svc::TextLayout label;
    svc::TextLayout detail;
    uint32_t colour = 0; // the badge's colour
    size_t index = 0;    // the candidate shown in this row
};

// The popup as the rebuild pass lays it out; absent (open false) while there is nothing to show.
struct CompletionLayout {
    bool open = false;
    std::optional<size_t> selectedRow; // among the shown rows
    std::vector<CompletionRow> rows;
    Rect rect;
    double rowHeight = 22;
};

struct CompletionState {
    CompletionPopup popup;
    CompletionLayout layout;
};

// The completions the popup offers now: the ranked candidates and the range an accepted one
// replaces (from the word start to the end of the identifier, past the caret too).
struct CompletionList {
    std::vector<CompletionItem> candidates;
    uint64_t editor = 0;
    uint64_t start = 0;
    uint64_t end = 0;
};

// ---- the list ----

bool ui_is_identifier_char(uint32_t c);
// Where the run of identifier characters that ends at `position` begins.
uint64_t ui_word_start(std::string_view text, uint64_t position);
// The byte length of the run of identifier characters at the start of `text`.
uint64_t ui_word_len_after(std::string_view text);
std::vector<CompletionItem> ui_rank_completions(const std::vector<CompletionItem>& items,
                                                std::string_view prefix);
std::optional<CompletionList> ui_text_completions(AppHost& host);

// ---- the popup ----

void ui_completion_trigger(AppHost& host, std::string_view lastCharacter);
bool ui_completion_key(AppHost& host, std::string_view key, uint32_t modifiers);
void ui_completion_accept(AppHost& host, const CompletionList& list, size_t row);
void ui_completion_close(AppHost& host);
bool ui_completion_contains(AppHost& host, double x, double y);
bool ui_completion_press(AppHost& host, double x, double y);
// Lays the popup's rows out for the active window (a step of the rebuild pass).
void ui_completion_settle(AppHost& host);
// The "Completions: " line of `dump`, empty when no list shows.
std::string ui_completions_text(AppHost& host);

void ui_completion_input_fill(ScriptInput& table);

} // namespace ui
