// Markdown views: a Markdown text parsed into blocks with styled spans, then laid out one block
// below the other into drawable items (texts, filled boxes, pictures) and link regions.
//
//     ui::MarkdownDocument doc = ui::ui_markdown_parse("# Title\n\nSome *text*.");
//     auto laid = ui::ui_markdown_layout(ui::ui_canvas_text_format_cache(), text, base, 480,
//                                        {14, 400, 0xFF1F1D1D});
//     for (const ui::MarkdownItem& item : laid->items) ...   // drawn in this order
//
// Markdown texts come from outside (help pages, documents): the parser reads at most
// kMarkdownMaxBytes of a text, raw HTML is dropped, and links are never followed here: a link
// region only carries its target for the host to hand to the view's link closure.
#pragma once

#include "ui/paint/canvas.hpp"
#include "ui/view/node.hpp"
#include "ui/paint/render.hpp"
#include "ui/text/text.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

struct PaintContext;

// The longest Markdown text that is read; the rest is left out.
inline constexpr size_t kMarkdownMaxBytes = 512 * 1024;

// A styled byte range [start, end) of a block's or cell's text.
struct MarkdownSpan {
    uint64_t start = 0;
    uint64_t end = 0;
    std::optional<uint64_t> link; // index into the document's link targets
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t code = 0;
    bool operator==(const MarkdownSpan&) const = default;
};

struct MarkdownCell {
    std::string text;
    std::vector<MarkdownSpan> spans;
    bool operator==(const MarkdownCell&) const = default;
};

struct TextBlock {
    std::string text;
    std::vector<MarkdownSpan> spans;
    std::optional<std::string> marker;
    uint8_t headingLevel = 0; // 0 paragraph, 1..6 heading
    bool operator==(const TextBlock&) const = default;
};
struct CodeBlock {
    std::string code; // trailing line feeds removed
    uint8_t highlight = 0;
    bool operator==(const CodeBlock&) const = default;
};
struct ImageBlock {
    std::string url;
    std::string alt;
    bool operator==(const ImageBlock&) const = default;
};
struct TableBlock {
    std::vector<std::vector<MarkdownCell>> rows; // header row first
    bool operator==(const TableBlock&) const = default;
};
struct RuleBlock {
    bool operator==(const RuleBlock&) const = default;
};

struct MarkdownBlock {
    uint64_t listDepth = 0;
    bool quote = false;
    std::variant<TextBlock, CodeBlock, ImageBlock, TableBlock, RuleBlock> content;
    bool operator==(const MarkdownBlock&) const = default;
};

struct MarkdownDocument {
    std::vector<MarkdownBlock> blocks;
    std::vector<std::string> links; // link targets in order of appearance
};

enum class MarkdownItemKind : uint8_t { Text = 0, Box = 1, Picture = 2 };

// One drawable piece; coordinates relative to the view's top-left corner.
struct MarkdownItem {
    MarkdownItemKind kind = MarkdownItemKind::Text;
    double x = 0, y = 0, width = 0, height = 0; // width and height: boxes and pictures
    Ref<TextLayout> text;                       // Text
    uint32_t colour = 0;                        // Box
    double radius = 0;                          // Box
    Ref<DecodedImage> picture;                  // Picture
};

struct MarkdownLink {
    std::vector<Rect> rects; // one per laid-out line the link's text touches
    std::string text;
    std::string target;
};

// The laid-out document; shared by the cache and the view nodes that show it.
struct MarkdownLayoutData {
    std::vector<MarkdownItem> items; // in drawing order
    std::vector<MarkdownLink> links; // in document order
    std::string caption;             // the first 40 characters of the first text block
    double height = 0;
};

struct MarkdownTextStyle {
    double size = 14;
    float weight = 400;
    uint32_t colour = 0xFF1F1D1D;
};

MarkdownDocument ui_markdown_parse(std::string_view text);

// Cached per thread by (hash of text and base, width, size, weight, colour, appearance).
std::shared_ptr<const MarkdownLayoutData> ui_markdown_layout(TextFormatCache& cache, std::string_view markdown,
                                                             std::string_view base, double width,
                                                             const MarkdownTextStyle& style);

// One text with its spans: code spans in the monospaced font, links in the link colour.
TextLayout ui_markdown_text_layout(TextFormatCache& cache, std::string_view text, double size, float weight,
                                   uint32_t colour, const std::vector<MarkdownSpan>& spans, bool wrap,
                                   double width);

// The first n characters (Unicode scalar values) of a text.
std::string ui_text_first_chars(std::string_view text, size_t n);

// The data behind the layout a Markdown view node holds; null when there is none.
const MarkdownLayoutData* ui_markdown_layout_of(const MarkdownLayout& layout);

// Installs the layout routine for the view tree and the picture decoder (idempotent).
void ui_markdown_install();

// Drops the thread's cached layouts.
void ui_markdown_cache_clear();
// How many laid-out documents the cache holds.
size_t ui_markdown_cache_size();

// Draws a Markdown view's items at its content origin (paint_markdown.cpp).
void ui_paint_markdown(PaintContext& context, const ViewNode& node);

} // namespace ui
