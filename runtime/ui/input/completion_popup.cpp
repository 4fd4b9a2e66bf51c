// The code-completion popup: the ranked list for the word at the caret, the trigger that opens the
// popup while an identifier is typed, its keys, accepting a row, its laid-out rows and presses.
#include "ui/input/completion_popup.hpp"

#include "ui/host/app.hpp"
#include "ui/view/layout.hpp"
#include "ui/paint/paint.hpp"
#include "ui/host/script.hpp"
#include "ui/view/tree.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr uint32_t rgb(uint32_t hex) {
    return ((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16) | (0xFFu << 24);
}

// The code point that ends at `position`, and where it starts.
std::pair<UChar32, uint64_t> previousChar(std::string_view text, uint64_t position) {
    int32_t i = static_cast<int32_t>(position);
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, i, c);
    return {c, static_cast<uint64_t>(i)};
}

bool isDigit(UChar32 c) {
    return c >= '0' && c <= '9';
}

const ViewNode* focusedEditor(AppHost& host) {
    const TextFocus& tf = host.view.textFocus;
    if (!tf.focused || !host.view.hasTree) return nullptr;
    const ViewNode* node = ui_find_node(host.view.window.tree.root, tf.key);
    return node && node->kind == ViewKind::CodeEditor ? node : nullptr;
}

rt::Str viewText(const ViewNode& node) {
    if (const auto* e = node.as<EditorPayload>()) return ui_binding_text(e->binding);
    if (const auto* f = node.as<FieldPayload>()) return ui_binding_text(f->binding);
    return rt::Str();
}

bool inside(const Rect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

svc::TextLayout rowText(AppHost& host, std::string_view text, bool mono, double size, float weight,
                        uint32_t colour) {
    svc::TextLayoutRequest request;
    request.text = text;
    if (mono) request.style.family = svc::FontFamily{1, 0};
    request.style.size = size;
    request.style.weight = weight;
    request.colour = colour;
    const svc::TextService* service =
        host.view.window.text ? host.view.window.text : &svc::simpleTextService();
    return svc::ui_text_layout(*service, request);
}

// The badge letter and colour of a kind name.
std::pair<std::string_view, uint32_t> badgeOf(std::string_view kind) {
    static constexpr struct {
        std::string_view kind, letter;
        uint32_t colour;
    } kBadges[] = {
        {"view", "V", 0xff9500},     {"type", "T", 0xa2845e},     {"case", "c", 0xcca000},
        {"field", "p", 0x30b0c7},    {"method", "m", 0x8e44ad},   {"function", "f", 0x8e44ad},
        {"variable", "v", 0x007aff}, {"modifier", ".", 0x34c759},
    };
    for (const auto& b : kBadges)
        if (b.kind == kind) return {b.letter, rgb(b.colour)};
    return {"k", rgb(0x8e8e93)};
}

// The detail text cut to 47 characters and an ellipsis when it has more than 48.
std::string shortDetail(std::string_view detail) {
    int32_t i = 0, n = static_cast<int32_t>(detail.size());
    size_t count = 0, cut = 0;
    while (i < n) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(detail.data()), i, n, c);
        (void)c;
        ++count;
        if (count == 47) cut = static_cast<size_t>(i);
    }
    if (count <= 48) return std::string(detail);
    return std::string(detail.substr(0, cut)) + "\u2026";
}

// Inserts without the text editing of the host: the text replaces the selection in the binding.
void insertIntoBinding(AppHost& host, std::string_view inserted) {
    TextFocus& tf = host.view.textFocus;
    const ViewNode* node = focusedEditor(host);
    const auto* p = node ? node->as<EditorPayload>() : nullptr;
    auto* slot = p ? static_cast<rt::Str*>(p->binding.address()) : nullptr;
    if (!slot) return;
    std::string text(slot->view());
    size_t lo = std::min<size_t>(std::min(tf.anchor, tf.caret), text.size());
    size_t hi = std::min<size_t>(std::max(tf.anchor, tf.caret), text.size());
    text.replace(lo, hi - lo, inserted);
    *slot = rt::Str(text);
    tf.anchor = tf.caret = static_cast<int64_t>(lo + inserted.size());
    host.needsRebuild = true;
}

} // namespace

// ---- the list ----

bool ui_is_identifier_char(uint32_t c) {
    if (c < 128) return std::isalnum(static_cast<int>(c)) || c == '_';
    UChar32 u = static_cast<UChar32>(c);
    if (c >= 170 && u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
    if (c >= 178) {
        int8_t type = u_charType(u);
        return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    }
    return false;
}

uint64_t ui_word_start(std::string_view text, uint64_t position) {
    position = std::min<uint64_t>(position, text.size());
    while (position > 0) {
        auto [c, start] = previousChar(text, position);
        if (c < 0 || !ui_is_identifier_char(static_cast<uint32_t>(c))) break;
        position = start;
    }
    return position;
}

uint64_t ui_word_len_after(std::string_view text) {
    int32_t i = 0, n = static_cast<int32_t>(text.size());
    while (i < n) {
        int32_t next = i;
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), next, n, c);
        if (c < 0 || !ui_is_identifier_char(static_cast<uint32_t>(c))) break;
        i = next;
    }
    return static_cast<uint64_t>(i);
}

std::vector<CompletionItem> ui_rank_completions(const std::vector<CompletionItem>& items,
                                                std::string_view prefix) {
    std::vector<CompletionItem> out;
    auto add = [&](const CompletionItem& item) {
        if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    };
    for (const CompletionItem& item : items)
        if (item.name.view().substr(0, prefix.size()) == prefix) add(item);
    rt::Str lowered = rt::Str(prefix).lowercased();
    std::string_view low = lowered.view();
    std::vector<rt::Str> names;
    names.reserve(items.size());
    for (const CompletionItem& item : items)
        names.push_back(item.name.lowercased());
    for (size_t i = 0; i < items.size(); ++i)
        if (names[i].view().substr(0, low.size()) == low) add(items[i]);
    if (!prefix.empty())
        for (size_t i = 0; i < items.size(); ++i)
            if (names[i].view().find(low) != std::string_view::npos) add(items[i]);
    return out;
}

std::optional<CompletionList> ui_text_completions(AppHost& host) {
    const TextFocus& tf = host.view.textFocus;
    const CompletionPopup& popup = host.view.completion.popup;
    if (!tf.focused || !popup.open || popup.editor != tf.key) return std::nullopt;
    if (tf.anchor != tf.caret) return std::nullopt;
    const ViewNode* node = focusedEditor(host);
    const auto* p = node ? node->as<EditorPayload>() : nullptr;
    if (!p || p->marks().completionAnchor < 0 || static_cast<uint64_t>(p->marks().completionAnchor) != popup.wordStart ||
        p->marks().completions.empty())
        return std::nullopt;
    rt::Str text = ui_binding_text(p->binding);
    std::string_view t = text.view();
    uint64_t at = std::min<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(tf.caret, 0)), t.size());
    if (at < popup.wordStart || ui_word_start(t, at) != popup.wordStart) return std::nullopt;
    uint64_t end = at + ui_word_len_after(t.substr(at));
    CompletionList list;
    list.candidates = ui_rank_completions(p->marks().completions, t.substr(popup.wordStart, at - popup.wordStart));
    if (list.candidates.empty()) return std::nullopt;
    std::string_view word = t.substr(popup.wordStart, end - popup.wordStart);
    if (list.candidates.size() == 1 && list.candidates[0].name.view() == word) return std::nullopt;
    list.editor = tf.key;
    list.start = popup.wordStart;
    list.end = end;
    return list;
}

// ---- the popup ----

void ui_completion_close(AppHost& host) {
    host.view.completion.popup.open = false;
    host.view.completion.layout = CompletionLayout{};
}

void ui_completion_trigger(AppHost& host, std::string_view lastCharacter) {
    const ViewNode* node = focusedEditor(host);
    const auto* p = node ? node->as<EditorPayload>() : nullptr;
    if (!p || !p->marks().completionRequest) return;
    UChar32 typed = -1;
    if (!lastCharacter.empty()) typed = previousChar(lastCharacter, lastCharacter.size()).first;
    if (typed < 0 || !(typed == '.' || ui_is_identifier_char(static_cast<uint32_t>(typed)))) {
        ui_completion_close(host);
        return;
    }
    rt::Str text = ui_binding_text(p->binding);
    std::string_view t = text.view();
    int64_t caret = host.view.textFocus.caret;
    if (caret < 0 || static_cast<uint64_t>(caret) > t.size()) {
        ui_completion_close(host);
        return;
    }
    uint64_t at = static_cast<uint64_t>(caret);
    uint64_t start = ui_word_start(t, at);
    if (start < at && isDigit(static_cast<unsigned char>(t[start]))) { // numbers are not completed
        ui_completion_close(host);
        return;
    }
    if (start == at && start > 0 && t[start - 1] == '.' && start > 1 &&
        isDigit(static_cast<unsigned char>(t[start - 2]))) {
        ui_completion_close(host); // a decimal point, not a member access
        return;
    }
    CompletionPopup& popup = host.view.completion.popup;
    if (popup.open && popup.editor == node->key && popup.wordStart == start) return;
    popup.open = true;
    popup.editor = node->key;
    popup.wordStart = start;
    popup.selected = 0;
    Closure request = p->marks().completionRequest;
    request.call<void>(static_cast<int64_t>(at));
    host.needsRebuild = true;
}

bool ui_completion_key(AppHost& host, std::string_view key, uint32_t modifiers) {
    bool shift = modifiers & 0xFF, command = (modifiers >> 16) & 0xFF;
    if (shift || command) return false;
    std::optional<CompletionList> list = ui_text_completions(host);
    if (!list) return false;
    CompletionPopup& popup = host.view.completion.popup;
    uint64_t n = list->candidates.size();
    uint64_t row = std::min<uint64_t>(popup.selected, n - 1);
    if (key == "up") {
        popup.selected = (popup.selected + n - 1) % n;
    } else if (key == "down") {
        popup.selected = (popup.selected + 1) % n;
    } else if (key == "tab") {
        ui_completion_accept(host, *list, row);
    } else if (key == "enter") {
        rt::Str text;
        if (const ViewNode* node = focusedEditor(host)) text = viewText(*node);
        std::string_view t = text.view();
        std::string_view replaced =
            list->end <= t.size() ? t.substr(list->start, list->end - list->start) : std::string_view();
        if (replaced == list->candidates[row].name.view()) {
            ui_completion_close(host);
            host.needsRebuild = true;
            return false; // the word is complete: Enter goes on to a new line
        }
        ui_completion_accept(host, *list, row);
    } else if (key == "escape") {
        ui_completion_close(host);
    } else {
        return false;
    }
    host.needsRebuild = true;
    return true;
}

void ui_completion_accept(AppHost& host, const CompletionList& list, size_t row) {
    if (row >= list.candidates.size()) return;
    const CompletionItem& item = list.candidates[row];
    rt::Str text;
    if (host.view.hasTree)
        if (const ViewNode* node = ui_find_node(host.view.window.tree.root, list.editor))
            text = viewText(*node);
    std::string_view t = text.view();
    std::string inserted(item.name.view());
    std::string_view kind = item.kind.view();
    if (kind == "view" || kind == "method" || kind == "function" || kind == "modifier") {
        if (list.end >= t.size() || t[list.end] != '(') {
            inserted += "(";
            std::string_view detail = item.detail.view();
            while (detail.substr(0, 5) == "view ")
                detail.remove_prefix(5);
            if (detail.substr(0, 2) == "()") inserted += ")";
        }
    }
    TextFocus& tf = host.view.textFocus;
    if (tf.focused) {
        tf.anchor = static_cast<int64_t>(list.start);
        tf.caret = static_cast<int64_t>(list.end);
    }
    ui_completion_close(host);
    if (auto insert = ui_script_input().textEditInsert)
        insert(host, inserted);
    else
        insertIntoBinding(host, inserted);
}

bool ui_completion_contains(AppHost& host, double x, double y) {
    const CompletionLayout& layout = host.view.completion.layout;
    return layout.open && inside(layout.rect, x, y);
}

bool ui_completion_press(AppHost& host, double x, double y) {
    const CompletionLayout& layout = host.view.completion.layout;
    if (!ui_completion_contains(host, x, y)) return false;
    double r = std::floor((y - layout.rect.y - 4) / layout.rowHeight);
    if (!(r >= 0) || r >= static_cast<double>(layout.rows.size())) return false;
    size_t index = layout.rows[static_cast<size_t>(r)].index;
    if (std::optional<CompletionList> list = ui_text_completions(host)) {
        ui_completion_accept(host, *list, index);
        host.needsRebuild = true;
    }
    return true;
}

void ui_completion_settle(AppHost& host) {
    CompletionState& state = host.view.completion;
    state.layout = CompletionLayout{};
    std::optional<CompletionList> list = ui_text_completions(host);
    if (!list) return;
    const TextFocus& tf = host.view.textFocus;
    const ViewNode* node =
        host.view.hasTree ? ui_find_node(host.view.window.tree.root, list->editor) : nullptr;
    if (!node || !node->layout.text) return;
    rt::Str text = viewText(*node);
    std::string_view t = text.view();
    uint64_t S = list->start;
    uint64_t at = std::min<uint64_t>(static_cast<uint64_t>(std::max<int64_t>(tf.caret, 0)), t.size());
    std::string prefix = S <= t.size() && at >= S ? std::string(t.substr(S, at - S)) : std::string();
    CompletionPopup& popup = state.popup;
    if (prefix != popup.prefix) {
        popup.prefix = prefix;
        popup.selected = 0;
    }
    uint64_t n = list->candidates.size();
    popup.selected = std::min<uint64_t>(popup.selected, n - 1);

    // Where the word starts on screen: the popup opens below it (above when there is no room).
    Rect c = ui_paint_content(*node);
    double gutter = node->kind == ViewKind::CodeEditor ? node->layout.extraWidth : 0;
    double ox = c.x + gutter + 12, oy = c.y + 10;
    auto offset = [](const std::unordered_map<uint64_t, double>& map, uint64_t key) {
        auto it = map.find(key);
        return it == map.end() ? 0.0 : it->second;
    };
    double sx = offset(host.view.window.maps.horizontalScroll, node->key);
    double sy = offset(host.view.window.maps.verticalScroll, node->key);
    double ax = ox, top = oy, bottom = oy + 16;
    CaretGeometry g =
        ui_text_caret_geometry(node->layout.text, static_cast<int64_t>(S), static_cast<int64_t>(S));
    if (g.caret && g.caret->height > 0) {
        ax = ox - sx + g.caret->x;
        top = oy - sy + g.caret->y;
        bottom = top + g.caret->height;
    }

    bool dark = svc::ui_is_dark();
    uint32_t labelColour = dark ? rgb(0xf5f5f7) : rgb(0x1d1d1f);
    uint64_t first = popup.selected >= 9 ? popup.selected - 9 : 0;
    double widest = 0;
    for (uint64_t i = first; i < n && i < first + 10; ++i) {
        const CompletionItem& item = list->candidates[i];
        auto [letter, colour] = badgeOf(item.kind.view());
        CompletionRow row;
        row.badge = rowText(host, letter, true, 11, 700, rgb(0xffffff));
        row.label = rowText(host, item.name.view(), true, 13, 400, labelColour);
        row.detail = rowText(host, shortDetail(item.detail.view()), false, 11.5, 400, rgb(0x8e8e93));
        row.colour = colour;
        row.index = i;
        widest = std::max(widest, row.label.width() + row.detail.width());
        state.layout.rows.push_back(std::move(row));
    }
    double W = host.view.window.clientWidth, H = host.view.window.clientHeight;
    double rows = static_cast<double>(state.layout.rows.size());
    double width = std::min(std::min(std::max(widest + 64, 220.0), 560.0), W - 8);
    double height = rows * 22 + 8;
    double x = std::max(std::min(ax - 32, W - width - 4), 4.0);
    double y = bottom + 2;
    if (y + height > H - 4 && top - height - 2 > 4) y = top - height - 2;
    state.layout.open = true;
    state.layout.selectedRow = popup.selected - first;
    state.layout.rect = Rect{x, y, width, height};
    state.layout.rowHeight = 22;
}

std::string ui_completions_text(AppHost& host) {
    std::optional<CompletionList> list = ui_text_completions(host);
    if (!list) return {};
    uint64_t selected = host.view.completion.popup.selected;
    std::string out = "Completions:";
    for (size_t i = 0; i < list->candidates.size(); ++i) {
        out += " ";
        std::string_view name = list->candidates[i].name.view();
        if (i == selected)
            out += "[" + std::string(name) + "]";
        else
            out += name;
    }
    return out + "\n";
}

void ui_completion_input_fill(ScriptInput& table) {
    table.completionContains = &ui_completion_contains;
    table.completionPress = &ui_completion_press;
    table.completionKey = &ui_completion_key;
    table.completionTrigger = &ui_completion_trigger;
    table.completionClose = &ui_completion_close;
}

} // namespace ui
