// Markdown parsing on the CommonMark parser with its table extension, and the layout of the parsed
// blocks into texts, boxes and pictures.
#include "ui/text/markdown.hpp"

#include "ui/view/controls.hpp"
#include "ui/text/highlight.hpp"
#include "ui/host/services.hpp"
#include "ui/view/siphash.hpp"
#include "ui/view/context.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace ui {

namespace {

// ---- parsing ----

bool isWhiteSpace(std::string_view text, size_t& i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
        ++i;
        return true;
    }
    // U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
    auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
    if (b == 0xC2 && (at(i + 1) == 0x85 || at(i + 1) == 0xA0)) {
        i += 2;
        return true;
    }
    if (b == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) {
        i += 3;
        return true;
    }
    if (b == 0xE2 && at(i + 1) == 0x80) {
        unsigned char c = at(i + 2);
        if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) {
            i += 3;
            return true;
        }
    }
    if (b == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0x9F) {
        i += 3;
        return true;
    }
    if (b == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) {
        i += 3;
        return true;
    }
    return false;
}

bool hasContent(std::string_view text) {
    size_t i = 0;
    while (i < text.size())
        if (!isWhiteSpace(text, i)) return true;
    return false;
}

struct Style {
    std::optional<uint64_t> link;
    bool bold = false;
    bool italic = false;
};

struct Pending {
    std::string text;
    std::vector<MarkdownSpan> spans;
};

struct OpenList {
    bool ordered = false;
    int64_t next = 1;
};

class Parser {
public:
    MarkdownDocument doc;

    void enter(cmark_node* node);
    void exit(cmark_node* node);

private:
    std::optional<Pending> pending_;
    std::optional<std::string> marker_;
    int64_t quoteDepth_ = 0;
    std::vector<OpenList> lists_;
    std::vector<Style> styles_{Style{}};
    std::optional<CodeBlock> code_;
    std::optional<ImageBlock> picture_;
    std::optional<TableBlock> table_;
    std::optional<std::vector<MarkdownCell>> row_;

    void add(auto content) {
        doc.blocks.push_back(MarkdownBlock{lists_.size(), quoteDepth_ > 0, std::move(content)});
    }
    void flush(uint8_t level) {
        if (!pending_) return;
        if (hasContent(pending_->text)) {
            add(TextBlock{std::move(pending_->text), std::move(pending_->spans), std::move(marker_), level});
            marker_.reset();
        }
        pending_.reset();
    }
    void append(std::string_view text, bool alwaysSpan, bool code) {
        if (!pending_) pending_.emplace();
        const Style& s = styles_.back();
        uint64_t start = pending_->text.size();
        pending_->text.append(text);
        if (alwaysSpan || s.link || s.bold || s.italic)
            pending_->spans.push_back(MarkdownSpan{start, pending_->text.size(), s.link, uint8_t(s.bold),
                                                   uint8_t(s.italic), uint8_t(code)});
    }
    void pushStyle(Style s) { styles_.push_back(s); }
    void popStyle() {
        if (styles_.size() > 1) styles_.pop_back();
    }
};

std::string_view literal(cmark_node* node) {
    const char* s = cmark_node_get_literal(node);
    return s ? std::string_view(s) : std::string_view();
}

std::string_view typeName(cmark_node* node) {
    const char* s = cmark_node_get_type_string(node);
    return s ? std::string_view(s) : std::string_view();
}

void Parser::enter(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH:
    case CMARK_NODE_HEADING:
        flush(0);
        pending_.emplace();
        return;
    case CMARK_NODE_BLOCK_QUOTE:
        ++quoteDepth_;
        return;
    case CMARK_NODE_CODE_BLOCK: {
        flush(0);
        int length = 0, offset = 0;
        char ch = 0;
        bool fenced = cmark_node_get_fenced(node, &length, &offset, &ch) != 0;
        const char* info = cmark_node_get_fence_info(node);
        std::string_view i = info ? std::string_view(info) : std::string_view();
        code_ = CodeBlock{std::string(literal(node)), uint8_t(fenced && (i == "kld" || i == "rovir"))};
        // The block has no children: it ends here.
        std::string& c = code_->code;
        while (!c.empty() && c.back() == '\n')
            c.pop_back();
        add(std::move(*code_));
        code_.reset();
        return;
    }
    case CMARK_NODE_LIST:
        flush(0);
        lists_.push_back(OpenList{cmark_node_get_list_type(node) == CMARK_ORDERED_LIST,
                                  cmark_node_get_list_start(node)});
        return;
    case CMARK_NODE_ITEM:
        if (!lists_.empty() && lists_.back().ordered) {
            marker_ = std::to_string(lists_.back().next) + ".";
            if (lists_.back().next < INT64_MAX) ++lists_.back().next;
        } else {
            marker_ = "\u2022";
        }
        pending_.emplace();
        return;
    case CMARK_NODE_EMPH:
    case CMARK_NODE_STRONG: {
        Style s = styles_.back();
        (cmark_node_get_type(node) == CMARK_NODE_EMPH ? s.italic : s.bold) = true;
        pushStyle(s);
        return;
    }
    case CMARK_NODE_LINK: {
        const char* url = cmark_node_get_url(node);
        doc.links.emplace_back(url ? url : "");
        Style s = styles_.back();
        s.link = doc.links.size() - 1;
        pushStyle(s);
        return;
    }
    case CMARK_NODE_IMAGE: {
        const char* url = cmark_node_get_url(node);
        picture_ = ImageBlock{url ? url : "", ""};
        return;
    }
    case CMARK_NODE_TEXT:
        if (picture_)
            picture_->alt.append(literal(node));
        else
            append(literal(node), false, false);
        return;
    case CMARK_NODE_CODE:
        if (picture_)
            picture_->alt.append(literal(node));
        else
            append(literal(node), true, true);
        return;
    case CMARK_NODE_SOFTBREAK:
        if (picture_)
            picture_->alt.push_back(' ');
        else
            append(" ", false, false);
        return;
    case CMARK_NODE_LINEBREAK:
        if (picture_)
            picture_->alt.push_back('\n');
        else
            append("\n", false, false);
        return;
    case CMARK_NODE_THEMATIC_BREAK:
        flush(0);
        add(RuleBlock{});
        return;
    default:
        break;
    }
    // The table extension's nodes are known by their type names.
    std::string_view t = typeName(node);
    if (t == "table") {
        flush(0);
        table_.emplace();
    } else if (t == "table_header" || t == "table_row") {
        row_.emplace();
    } else if (t == "table_cell") {
        pending_.emplace();
    }
}

void Parser::exit(cmark_node* node) {
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH:
    case CMARK_NODE_ITEM:
        flush(0);
        return;
    case CMARK_NODE_HEADING:
        flush(uint8_t(std::clamp(cmark_node_get_heading_level(node), 1, 6)));
        return;
    case CMARK_NODE_BLOCK_QUOTE:
        if (quoteDepth_ > 0) --quoteDepth_;
        return;
    case CMARK_NODE_LIST:
        if (!lists_.empty()) lists_.pop_back();
        return;
    case CMARK_NODE_EMPH:
    case CMARK_NODE_STRONG:
    case CMARK_NODE_LINK:
        popStyle();
        return;
    case CMARK_NODE_IMAGE:
        flush(0);
        if (picture_) add(std::move(*picture_));
        picture_.reset();
        pending_.emplace();
        return;
    default:
        break;
    }
    std::string_view t = typeName(node);
    if (t == "table") {
        if (table_) add(std::move(*table_));
        table_.reset();
    } else if (t == "table_header" || t == "table_row") {
        if (table_ && row_) table_->rows.push_back(std::move(*row_));
        row_.reset();
    } else if (t == "table_cell") {
        if (row_) {
            if (pending_)
                row_->push_back(MarkdownCell{std::move(pending_->text), std::move(pending_->spans)});
            else
                row_->push_back(MarkdownCell{});
        }
        pending_.reset();
    }
}

// The longest prefix of at most `limit` bytes that ends on a character boundary.
std::string_view boundedPrefix(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// ---- layout ----

struct Palette {
    uint32_t quoteBackground, quoteBar, rule, marker, codeBackground, codeText, inlineCode;
};

constexpr uint32_t rgb(uint32_t hex) {
    return 0xFF000000u | ((hex >> 16) & 0xFF) | (hex & 0xFF00) | ((hex & 0xFF) << 16);
}

Palette palette(bool dark) {
    if (dark)
        return {rgb(0x252527), rgb(0x0A84FF), rgb(0x3E3E42), rgb(0x98989D),
                rgb(0x222224), rgb(0xF5F5F7), rgb(0x5DD8FF)};
    return {rgb(0xF3F3F6), rgb(0x007AFF), rgb(0xD8D8DE), rgb(0x6E6E73),
            rgb(0xF5F5F7), rgb(0x1D1D1F), rgb(0x0B4F79)};
}

constexpr double kLineFactor = 1.45;

TextLayout layoutText(TextFormatCache& cache, std::string_view text, const FontKey& font, uint32_t colour,
                      const std::vector<LayoutRun>& runs, bool wrap, double width) {
    return ui_text_layout(cache, text, font, colour, runs, 2, kLineFactor, wrap, width, 0);
}

// The rectangles of the byte range [start, end) of a layout, one per line it touches.
std::vector<Rect> rangeRects(const TextLayout& t, uint64_t start, uint64_t end) {
    std::vector<Rect> out;
    for (const TextRangeRect& r : ui_text_range_rects(t, start, end))
        out.push_back(Rect{r.x0, r.top, r.x1 - r.x0, r.bottom - r.top});
    return out;
}

class Layouter {
public:
    Layouter(TextFormatCache& cache, const MarkdownDocument& doc, std::string_view base, double width,
             const MarkdownTextStyle& style)
        : cache_(cache), doc_(doc), base_(base), A_(width), S_(style.size), W_(style.weight),
          C_(style.colour), p_(palette(svc::ui_is_dark())) {}

    MarkdownLayoutData run();

private:
    TextFormatCache& cache_;
    const MarkdownDocument& doc_;
    std::string_view base_;
    double A_, S_;
    float W_;
    uint32_t C_;
    Palette p_;
    MarkdownLayoutData out_;
    double y_ = 0;
    std::optional<std::pair<size_t, double>> quote_; // item index and top of the open quote region

    void text(double x, double y, TextLayout t) {
        MarkdownItem item;
        item.kind = MarkdownItemKind::Text;
        item.x = x;
        item.y = y;
        item.height = t.height;
        item.width = t.width;
        item.text = Ref<TextLayout>::make(std::move(t));
        out_.items.push_back(std::move(item));
    }
    MarkdownItem box(uint32_t colour, double radius, double x, double y, double w, double h) {
        MarkdownItem item;
        item.kind = MarkdownItemKind::Box;
        item.colour = colour;
        item.radius = radius;
        item.x = x;
        item.y = y;
        item.width = w;
        item.height = h;
        return item;
    }
    void closeQuote() {
        auto [at, top] = *quote_;
        double h = y_ - top + 8;
        MarkdownItem bg = box(p_.quoteBackground, 6, 0, top, A_, h);
        MarkdownItem bar = box(p_.quoteBar, 1.5, 0, top, 3, h);
        out_.items.insert(out_.items.begin() + static_cast<std::ptrdiff_t>(at), {bg, bar});
        quote_.reset();
    }
    void links(const TextLayout& t, const std::vector<MarkdownSpan>& spans, std::string_view text, double x,
               double y) {
        for (const MarkdownSpan& s : spans) {
            if (!s.link || *s.link >= doc_.links.size()) continue;
            MarkdownLink link;
            for (Rect r : rangeRects(t, s.start, s.end)) {
                r.x += x;
                r.y += y;
                link.rects.push_back(r);
            }
            link.text = std::string(text.substr(s.start, s.end - s.start));
            link.target = doc_.links[*s.link];
            out_.links.push_back(std::move(link));
        }
    }
    void textBlock(const TextBlock& b, double x, double w);
    void codeBlock(const CodeBlock& b, double x, double w);
    void imageBlock(const ImageBlock& b, double x, double w);
    void tableBlock(const TableBlock& b, double x, double w);
};

MarkdownLayoutData Layouter::run() {
    bool first = true;
    bool captionSet = false;
    for (const MarkdownBlock& block : doc_.blocks) {
        if (quote_ && !block.quote) {
            closeQuote();
            y_ += 8;
        }
        const auto* tb = std::get_if<TextBlock>(&block.content);
        if (!first) {
            double f = 0.8;
            if (tb && tb->headingLevel > 0)
                f = 1.4;
            else if (tb && tb->marker)
                f = 0.35;
            y_ += f * S_;
        }
        first = false;
        if (block.quote && !quote_) {
            quote_ = {out_.items.size(), y_};
            y_ += 8;
        }
        // Very deep lists are clamped by the width floor below rather than by the depth itself.
        double x = std::min(static_cast<double>(block.listDepth), 1e6) * 22 + (block.quote ? 14 : 0);
        double w = std::max(A_ - x - (block.quote ? 14 : 0), 40.0);
        if (tb) {
            if (!captionSet) {
                out_.caption = ui_text_first_chars(tb->text, 40);
                captionSet = true;
            }
            textBlock(*tb, x, w);
        } else if (const auto* cb = std::get_if<CodeBlock>(&block.content)) {
            codeBlock(*cb, x, w);
        } else if (const auto* ib = std::get_if<ImageBlock>(&block.content)) {
            imageBlock(*ib, x, w);
        } else if (const auto* t = std::get_if<TableBlock>(&block.content)) {
            tableBlock(*t, x, w);
        } else {
            out_.items.push_back(box(p_.rule, 0, x, y_, w, 1));
            y_ += 1;
        }
    }
    bool lastQuoted = !doc_.blocks.empty() && doc_.blocks.back().quote;
    if (quote_) closeQuote();
    out_.height = y_ + (lastQuoted ? 8 : 0);
    return std::move(out_);
}

void Layouter::textBlock(const TextBlock& b, double x, double w) {
    static constexpr double kFactor[7] = {1.0, 1.75, 1.4, 1.15, 1.0, 1.0, 1.0};
    uint8_t level = std::min<uint8_t>(b.headingLevel, 6);
    double size = kFactor[level] * S_;
    float weight = level == 0 ? W_ : 700.0f;
    TextLayout t = ui_markdown_text_layout(cache_, b.text, size, weight, C_, b.spans, true, w);
    links(t, b.spans, b.text, x, y_);
    if (b.marker) {
        TextLayout m = layoutText(cache_, *b.marker, FontKey{{0, 0}, S_, W_, false}, p_.marker, {}, false, 0);
        double mx = std::max(x - 8 - m.width, 0.0);
        text(mx, y_, std::move(m));
    }
    double h = t.height;
    text(x, y_, std::move(t));
    y_ += h;
    if (level == 1 || level == 2) {
        out_.items.push_back(box(p_.rule, 0, x, y_ + 0.3 * S_, w, 1));
        y_ += 0.3 * S_ + 1;
    }
}

void Layouter::codeBlock(const CodeBlock& b, double x, double w) {
    std::vector<LayoutRun> runs;
    if (b.highlight) {
        for (const HighlightSpan& h : ui_code_highlight(b.code)) {
            LayoutRun r;
            r.start = static_cast<uint64_t>(std::max<int64_t>(h.start, 0));
            r.end = static_cast<uint64_t>(std::max<int64_t>(h.end, 0));
            r.hasColor = 1;
            r.color = h.colour;
            runs.push_back(r);
        }
    }
    TextLayout t = layoutText(cache_, b.code, FontKey{{1, 0}, 0.9 * S_, 400, false}, p_.codeText, runs, true,
                              std::max(w - 20, 40.0));
    double h = t.height;
    out_.items.push_back(box(p_.codeBackground, 6, x, y_, w, h + 20));
    text(x + 10, y_ + 10, std::move(t));
    y_ += h + 20;
}

void Layouter::imageBlock(const ImageBlock& b, double x, double w) {
    std::string path = b.url;
    if (!base_.empty() && (b.url.empty() || b.url[0] != '/')) path = std::string(base_) + "/" + b.url;
    std::optional<Ref<DecodedImage>> picture = ui_image_cached(rt::Str(path));
    if (picture && *picture) {
        double pw = (*picture)->width, ph = (*picture)->height;
        double scale = std::min(w / std::max(pw, 1.0), 1.0);
        MarkdownItem item;
        item.kind = MarkdownItemKind::Picture;
        item.x = x;
        item.y = y_;
        item.width = pw * scale;
        item.height = ph * scale;
        item.picture = *picture;
        out_.items.push_back(std::move(item));
        y_ += ph * scale;
        return;
    }
    std::string_view alt = b.alt.empty() ? std::string_view(b.url) : std::string_view(b.alt);
    std::vector<LayoutRun> runs;
    LayoutRun italic;
    italic.fontKind = 0;
    italic.size = S_;
    italic.weight = W_;
    italic.italic = 1;
    italic.end = alt.size();
    runs.push_back(italic);
    TextLayout t = layoutText(cache_, alt, FontKey{{0, 0}, S_, W_, false}, p_.marker, runs, true, w);
    double h = t.height;
    text(x, y_, std::move(t));
    y_ += h;
}

void Layouter::tableBlock(const TableBlock& b, double x, double w) {
    size_t columns = 0;
    for (const auto& row : b.rows)
        columns = std::max(columns, row.size());
    double T = 0.95 * S_;
    std::vector<double> widths(columns, 0);
    for (size_t r = 0; r < b.rows.size(); ++r) {
        float weight = r == 0 ? 600.0f : W_;
        for (size_t c = 0; c < b.rows[r].size(); ++c) {
            const MarkdownCell& cell = b.rows[r][c];
            TextLayout t = ui_markdown_text_layout(cache_, cell.text, T, weight, C_, cell.spans, false, 0);
            widths[c] = std::max(widths[c], t.width + 1);
        }
    }
    double sum = 0;
    for (double cw : widths)
        sum += cw;
    double margins = 16.0 * static_cast<double>(columns);
    if (sum + margins > w && sum > 0) {
        double f = std::max((w - margins) / sum, 0.05);
        sum = 0;
        for (double& cw : widths) {
            cw = std::max(cw * f, 36.0);
            sum += cw;
        }
    }
    double tableWidth = std::max(std::min(sum + margins, w), 1.0);
    for (size_t r = 0; r < b.rows.size(); ++r) {
        float weight = r == 0 ? 600.0f : W_;
        double cx = x;
        double rowHeight = 0;
        for (size_t c = 0; c < b.rows[r].size(); ++c) {
            const MarkdownCell& cell = b.rows[r][c];
            TextLayout t = ui_markdown_text_layout(cache_, cell.text, T, weight, C_, cell.spans, true, widths[c]);
            links(t, cell.spans, cell.text, cx + 8, y_ + 5);
            rowHeight = std::max(rowHeight, t.height);
            text(cx + 8, y_ + 5, std::move(t));
            cx += widths[c] + 16;
        }
        y_ += rowHeight + 10;
        double thickness = r == 0 ? 1.5 : 1;
        out_.items.push_back(box(p_.rule, 0, x, y_ - thickness, tableWidth, thickness));
    }
}

// ---- the per-thread cache ----

struct CacheEntry {
    uint64_t hash = 0;
    double width = 0;
    double size = 0;
    float weight = 0;
    uint32_t colour = 0;
    bool dark = false;
    std::shared_ptr<const MarkdownLayoutData> layout;
};

std::vector<CacheEntry>& layoutCache() {
    return ui_context_part<std::vector<CacheEntry>>(ContextPart::MarkdownLayouts);
}

uint64_t keyHash(std::string_view markdown, std::string_view base) {
    std::string bytes;
    bytes.reserve(markdown.size() + base.size() + 16);
    uint64_t n = markdown.size();
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>(n >> (8 * i)));
    bytes.append(markdown);
    bytes.append(base);
    return sipHash13(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

MarkdownLayout viewLayoutRoutine(const svc::TextService&, std::string_view markdown, std::string_view base,
                                 const ViewTextStyle& style, double width) {
    std::shared_ptr<const MarkdownLayoutData> data = ui_markdown_layout(
        ui_canvas_text_format_cache(), markdown, base, width, {style.size, style.weight, style.colour});
    MarkdownLayout out;
    out.width = width;
    out.height = data->height;
    out.document = std::const_pointer_cast<MarkdownLayoutData>(data);
    return out;
}

} // namespace

MarkdownDocument ui_markdown_parse(std::string_view text) {
    text = boundedPrefix(text, kMarkdownMaxBytes);
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (cmark_syntax_extension* table = cmark_find_syntax_extension("table"))
        cmark_parser_attach_syntax_extension(parser, table);
    cmark_parser_feed(parser, text.data(), text.size());
    cmark_node* root = cmark_parser_finish(parser);
    Parser p;
    if (root) {
        cmark_iter* it = cmark_iter_new(root);
        for (cmark_event_type e; (e = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
            cmark_node* node = cmark_iter_get_node(it);
            if (e == CMARK_EVENT_ENTER)
                p.enter(node);
            else if (e == CMARK_EVENT_EXIT)
                p.exit(node);
        }
        cmark_iter_free(it);
        cmark_node_free(root);
    }
    cmark_parser_free(parser);
    return std::move(p.doc);
}

TextLayout ui_markdown_text_layout(TextFormatCache& cache, std::string_view text, double size, float weight,
                                   uint32_t colour, const std::vector<MarkdownSpan>& spans, bool wrap,
                                   double width) {
    Palette p = palette(svc::ui_is_dark());
    std::vector<LayoutRun> runs;
    runs.reserve(spans.size());
    for (const MarkdownSpan& s : spans) {
        LayoutRun r;
        r.start = s.start;
        r.end = s.end;
        r.fontKind = s.code ? 1 : 0;
        r.size = s.code ? 0.92 * size : size;
        r.weight = s.bold ? 700.0f : weight;
        r.italic = s.italic;
        if (s.code) {
            r.hasColor = 1;
            r.color = p.inlineCode;
        } else if (s.link) {
            r.hasColor = 1;
            r.color = p.quoteBar;
        }
        runs.push_back(r);
    }
    return layoutText(cache, text, FontKey{{0, 0}, size, weight, false}, colour, runs, wrap, width);
}

std::shared_ptr<const MarkdownLayoutData> ui_markdown_layout(TextFormatCache& cache, std::string_view markdown,
                                                             std::string_view base, double width,
                                                             const MarkdownTextStyle& style) {
    uint64_t hash = keyHash(markdown, base);
    bool dark = svc::ui_is_dark();
    std::vector<CacheEntry>& entries = layoutCache();
    for (const CacheEntry& e : entries)
        if (e.hash == hash && std::bit_cast<uint64_t>(e.width) == std::bit_cast<uint64_t>(width) &&
            std::bit_cast<uint64_t>(e.size) == std::bit_cast<uint64_t>(style.size) &&
            std::bit_cast<uint32_t>(e.weight) == std::bit_cast<uint32_t>(style.weight) &&
            e.colour == style.colour && e.dark == dark)
            return e.layout;
    MarkdownDocument doc = ui_markdown_parse(markdown);
    auto data = std::make_shared<const MarkdownLayoutData>(Layouter(cache, doc, base, width, style).run());
    if (entries.size() > 7) entries.erase(entries.begin());
    entries.push_back({hash, width, style.size, style.weight, style.colour, dark, data});
    return data;
}

std::string ui_text_first_chars(std::string_view text, size_t n) {
    size_t i = 0;
    for (size_t count = 0; i < text.size() && count < n; ++count)
        i += static_cast<size_t>(svc::utf8Length(static_cast<unsigned char>(text[i])));
    return std::string(text.substr(0, std::min(i, text.size())));
}

const MarkdownLayoutData* ui_markdown_layout_of(const MarkdownLayout& layout) {
    return static_cast<const MarkdownLayoutData*>(layout.document.get());
}

void ui_markdown_install() {
    setMarkdownLayoutRoutine(&viewLayoutRoutine);
    ui_image_ensure_decoder();
}

void ui_markdown_cache_clear() {
    layoutCache().clear();
}

size_t ui_markdown_cache_size() {
    return layoutCache().size();
}

} // namespace ui
