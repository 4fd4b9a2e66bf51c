// Rich text: a UTF-8 text with styled runs over byte ranges of it, the operations the rich text
// editor and the host's text input use, its JSON form, its HTML clipboard form, and its layout.
//
// Every value these functions return or store is normalised: runs ascending, not overlapping, none
// empty or plain, and no two touching runs with equal styles. Offsets are UTF-8 byte offsets on
// character boundaries; the JSON form counts characters.
//
//     ui::RichText doc{"Hello world"_s, {}};
//     ui::RichStyle bold;
//     bold.bold = true;
//     ui::ui_rich_overlay(doc, 6, 11, bold);                  // "world" bold
//     ui::ui_rich_replace(doc, 0, 5, "Hi", ui::RichStyle{});  // runs move: bold is now 3..8
//     rt::Str json = ui::ui_rich_to_json(doc);  // {"text":"Hi
//     world","runs":[{"start":3,"end":8,"bold":true}]} rt::Str html = ui::ui_rich_to_html(doc);  // <meta
//     charset="utf-8"><div data-rovir-rich="...">Hi <b>world</b></div>
//
// A run colour is kept as the compact JSON text of the value it was given as (a theme colour name,
// {"rgb":{...}} or {"rgba":{...}}, or anything else, which converts to no colour).
#pragma once

#include "rt/rt.hpp"
#include "ui/text/text.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui {

struct Clipboard;

struct RichStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    std::optional<double> size;   // above 0 and finite when present
    std::optional<rt::Str> color; // compact JSON text of the colour value
    std::optional<rt::Str> font;  // family name
    bool operator==(const RichStyle&) const = default;
    bool plain() const { return *this == RichStyle{}; }
};

struct RichRun {
    uint64_t start = 0;
    uint64_t end = 0;
    RichStyle style;
    bool operator==(const RichRun&) const = default;
};

struct RichText {
    rt::Str text;
    rt::List<RichRun> runs;
    bool operator==(const RichText&) const = default;
};

// ---- runs ----

// A normalised value from a text and candidate runs in order (neither sorted nor clamped here).
RichText ui_rich_normalize(rt::Str text, const rt::List<RichRun>& runs);
// The runs with a plain run in every gap, covering the whole text.
rt::List<RichRun> ui_rich_cover_runs(const RichText& rich);
// Replaces bytes [from, to) by `text` in `style`; later runs move by the change in length.
void ui_rich_replace(RichText& rich, uint64_t from, uint64_t to, std::string_view text,
                     const RichStyle& style);
// Sets `style` over [from, to), replacing whatever style was there.
void ui_rich_overlay(RichText& rich, uint64_t from, uint64_t to, const RichStyle& style);
RichStyle ui_rich_style_at(const RichText& rich, uint64_t position);
// The style that text typed over the selection [start, end) of editor `view` takes.
RichStyle ui_rich_typing_style(uint64_t view, const RichText& rich, uint64_t start, uint64_t end);
// The UI thread's pending typing style, left by a style command applied at an empty selection.
void ui_rich_set_pending_typing_style(uint64_t view, uint64_t position, const RichStyle& style);
void ui_rich_clear_pending_typing_style();
// Byte offset of every character boundary: n + 1 entries for n characters.
rt::List<uint64_t> ui_rich_char_offsets(std::string_view text);

// ---- JSON form ----

RichText ui_rich_from_json(const rt::Str& json);
rt::Str ui_rich_to_json(const RichText& rich);

// ---- colours ----

// The packed colour (red in the low byte, alpha in the high byte) of a run colour, in the given
// appearance or the UI thread's current one; none when the value names no colour.
std::optional<uint32_t> ui_rich_color_rgba(const rt::Str& colorJson, bool dark);
std::optional<uint32_t> ui_rich_color_rgba(const rt::Str& colorJson);

// ---- layout ----

// Lays the text out with each run's font, size, weight (bold: at least 700), slant and colour over
// its byte range; the base font and colour hold elsewhere. Underline and strikethrough are drawn by
// the painter, not by the layout.
TextLayout ui_rich_text_layout(TextFormatCache& cache, const RichText& rich, const FontKey& base,
                               uint32_t defaultColor, bool wrap, double wrapWidth);
// The layout runs of a value over that base font (one per stored run).
rt::List<LayoutRun> ui_rich_layout_runs(const RichText& rich, const FontKey& base);

// ---- clipboard forms (rich_clipboard.cpp) ----

RichText ui_rich_slice(const RichText& rich, uint64_t from, uint64_t to);
// Puts `fragment` in place of [from, to), keeping the fragment's styles.
void ui_rich_insert_fragment(RichText& rich, uint64_t from, uint64_t to, const RichText& fragment);
rt::Str ui_rich_to_html(const RichText& rich);
// Reads HTML from anywhere: the own data-rovir-rich form when present, else a forgiving subset of
// HTML and inline CSS. Never follows a reference and never fails; the result may be empty.
RichText ui_rich_from_html(std::string_view html);

rt::Str ui_html_escape(std::string_view text);
rt::Str ui_html_unescape(std::string_view text);
std::optional<rt::Str> ui_html_attribute(std::string_view text, std::string_view name);
// A colour value ({"rgb":{"red":..,"green":..,"blue":..}} as JSON text), none for near-black.
std::optional<rt::Str> ui_css_color(std::string_view value);
std::optional<rt::Str> ui_css_font_family(std::string_view value);

// Copy: the selected fragment's plain text and HTML go on the clipboard. Nothing for an empty range.
void ui_rich_copy(Clipboard& clipboard, const RichText& rich, uint64_t from, uint64_t to);
// Paste over [from, to) of editor `view`: the clipboard's HTML when it carries text, else its plain
// text in the typing style. Returns the caret after the pasted text.
uint64_t ui_rich_paste(const Clipboard& clipboard, uint64_t view, RichText& rich, uint64_t from, uint64_t to);

} // namespace ui
