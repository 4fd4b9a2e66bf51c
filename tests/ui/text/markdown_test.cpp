// Markdown views: the block structure the parser gives, the laid-out sizes on the project's DejaVu
// fonts (every line is 1.45 times its font size high), the painter's commands, and hostile texts.
#include "ui/text/markdown.hpp"
#include "ui/paint/paint.hpp"
#include "ui/host/services.hpp"

#include "ui/support/project_fonts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace ui;

constexpr double kS = 14;
constexpr double kLine = 1.45 * kS;
constexpr double kTol = 0.01;

class Markdown : public ::testing::Test {
protected:
    void SetUp() override { uitest::useProjectFonts(); }
    void TearDown() override {
        ui_markdown_cache_clear();
        svc::ui_set_dark(false);
    }

    static std::shared_ptr<const MarkdownLayoutData> lay(std::string_view md, double width = 480) {
        return ui_markdown_layout(cache(), md, "", width, MarkdownTextStyle{kS, 400, 0xFF000000});
    }
    static TextFormatCache& cache() {
        static TextFormatCache c;
        return c;
    }
};

const TextBlock& textAt(const MarkdownDocument& d, size_t i) {
    static const TextBlock none;
    EXPECT_LT(i, d.blocks.size());
    if (i >= d.blocks.size()) return none;
    const auto* t = std::get_if<TextBlock>(&d.blocks[i].content);
    EXPECT_NE(t, nullptr) << "block " << i;
    return t ? *t : none;
}

// A compact description of a document's blocks: kind letter, depth, quote flag, marker, text.
std::string outline(const MarkdownDocument& d) {
    std::string s;
    for (const MarkdownBlock& b : d.blocks) {
        if (!s.empty()) s += " | ";
        s += std::to_string(b.listDepth) + (b.quote ? "q" : "");
        if (const auto* t = std::get_if<TextBlock>(&b.content)) {
            s += "T" + std::to_string(t->headingLevel);
            if (t->marker) s += "[" + *t->marker + "]";
            s += ":" + t->text;
        } else if (const auto* c = std::get_if<CodeBlock>(&b.content)) {
            s += std::string("C") + (c->highlight ? "h" : "") + ":" + c->code;
        } else if (const auto* i = std::get_if<ImageBlock>(&b.content)) {
            s += "I:" + i->url + "/" + i->alt;
        } else if (const auto* t = std::get_if<TableBlock>(&b.content)) {
            s += "Tab:";
            for (const auto& row : t->rows) {
                s += "(";
                for (const auto& cell : row)
                    s += cell.text + ";";
                s += ")";
            }
        } else {
            s += "R";
        }
    }
    return s;
}

TEST_F(Markdown, ParsesBlockStructure) {
    struct Case {
        const char* markdown;
        const char* outline;
    } cases[] = {
        {"# Title\n\nBody text", "0T1:Title | 0T0:Body text"},
        {"###### Six\n####### seven", "0T6:Six | 0T0:####### seven"},
        {"- a\n  - b\n- c", "1T0[\xE2\x80\xA2]:a | 2T0[\xE2\x80\xA2]:b | 1T0[\xE2\x80\xA2]:c"},
        {"3. x\n4. y", "1T0[3.]:x | 1T0[4.]:y"},
        {"- p1\n\n  p2", "1T0[\xE2\x80\xA2]:p1 | 1T0:p2"},
        {"```kld\nlet x = 1\n\n\n```", "0Ch:let x = 1"},
        {"```rovir\nx\n```", "0Ch:x"},
        {"```kld more\nx\n```", "0C:x"},
        {"    indented\n", "0C:indented"},
        {"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 |", "0Tab:(a;b;)(1;2;)(3;;)"},
        {"a <b>c</b> d", "0T0:a c d"},
        {"<!-- hidden -->\n\n<div>\nblock\n</div>\n\nshown", "0T0:shown"},
        {"~~x~~", "0T0:~~x~~"},
        {"a ![alt *t*](p.png) b", "0T0:a  | 0I:p.png/alt t | 0T0: b"},
        {"> q\n>\n> > r\n\nout", "0qT0:q | 0qT0:r | 0T0:out"},
        {"a\n\n---\n\nb", "0T0:a | 0R | 0T0:b"},
        {"line one\nline two  \nthree", "0T0:line one line two\nthree"},
        {"", ""},
        {"   \n\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outline(ui_markdown_parse(c.markdown)), c.outline) << c.markdown;
}

TEST_F(Markdown, SpansCarryInlineStyles) {
    MarkdownDocument d = ui_markdown_parse("Some *it* and **bold** `code` [**x**](http://a.b) [y](z)");
    const TextBlock& t = textAt(d, 0);
    EXPECT_EQ(t.text, "Some it and bold code x y");
    std::vector<MarkdownSpan> want = {
        {5, 7, std::nullopt, 0, 1, 0},   {12, 16, std::nullopt, 1, 0, 0}, {17, 21, std::nullopt, 0, 0, 1},
        {22, 23, uint64_t(0), 1, 0, 0}, {24, 25, uint64_t(1), 0, 0, 0},
    };
    EXPECT_EQ(t.spans, want);
    EXPECT_EQ(d.links, (std::vector<std::string>{"http://a.b", "z"}));
}

TEST_F(Markdown, EmptyTextHasNoItems) {
    auto l = lay("");
    EXPECT_TRUE(l->items.empty());
    EXPECT_TRUE(l->links.empty());
    EXPECT_EQ(l->caption, "");
    EXPECT_EQ(l->height, 0);
}

TEST_F(Markdown, HeadingUnderlineAndSpacing) {
    auto l = lay("# Title\n\nBody");
    ASSERT_EQ(l->items.size(), 3u);
    double h1 = 1.75 * kS * 1.45;
    EXPECT_EQ(l->items[0].kind, MarkdownItemKind::Text);
    EXPECT_NEAR(l->items[0].text->height, h1, kTol);
    const MarkdownItem& rule = l->items[1];
    EXPECT_EQ(rule.kind, MarkdownItemKind::Box);
    EXPECT_NEAR(rule.y, h1 + 0.3 * kS, kTol);
    EXPECT_NEAR(rule.width, 480, kTol);
    EXPECT_NEAR(rule.height, 1, kTol);
    double bodyTop = h1 + 0.3 * kS + 1 + 0.8 * kS;
    EXPECT_NEAR(l->items[2].y, bodyTop, kTol);
    EXPECT_NEAR(l->height, bodyTop + kLine, kTol);
    EXPECT_EQ(l->caption, "Title");
}

TEST_F(Markdown, ParagraphWrapsAtTheWidth) {
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word ";
    auto l = lay(words, 200);
    ASSERT_EQ(l->items.size(), 1u);
    const TextLayout& t = *l->items[0].text;
    EXPECT_GT(t.lines.size(), 2u);
    EXPECT_LE(t.width, 200 + kTol);
    EXPECT_NEAR(l->height, kLine * double(t.lines.size()), kTol);
    EXPECT_EQ(l->caption, std::string(words, 0, 40));
}

TEST_F(Markdown, ListMarkersSitLeftOfTheText) {
    auto l = lay("- one\n  - two\n3. x");
    // Items: marker, text, marker, text (nested), then the ordered list's marker and text.
    ASSERT_EQ(l->items.size(), 6u);
    const MarkdownItem& marker = l->items[0];
    const MarkdownItem& text = l->items[1];
    EXPECT_NEAR(text.x, 22, kTol);
    EXPECT_NEAR(marker.x + marker.text->width, 22 - 8, 0.05);
    EXPECT_NEAR(l->items[3].x, 44, kTol);
    EXPECT_NEAR(l->items[3].y, kLine + 0.35 * kS, kTol);
    // A new list after a list: ordinary block spacing does not apply to marked items.
    EXPECT_NEAR(l->items[5].y, 2 * kLine + 2 * 0.35 * kS, kTol);
}

TEST_F(Markdown, QuoteRegionBeneathItsContent) {
    auto l = lay("> a\n>\n> b");
    ASSERT_EQ(l->items.size(), 4u);
    EXPECT_EQ(l->items[0].kind, MarkdownItemKind::Box); // background
    EXPECT_EQ(l->items[1].kind, MarkdownItemKind::Box); // bar
    EXPECT_NEAR(l->items[1].width, 3, kTol);
    EXPECT_NEAR(l->items[2].x, 14, kTol);
    EXPECT_NEAR(l->items[2].y, 8, kTol);
    double bottom = 8 + kLine + 0.8 * kS + kLine;
    EXPECT_NEAR(l->items[0].height, bottom + 8, kTol);
    EXPECT_NEAR(l->height, bottom + 8, kTol);
    EXPECT_EQ(l->items[0].colour, 0xFFF6F3F3u);

    auto after = lay("> a\n\nb");
    ASSERT_EQ(after->items.size(), 4u);
    EXPECT_NEAR(after->items[3].y, 8 + kLine + 8 + 0.8 * kS, kTol);
    EXPECT_NEAR(after->height, after->items[3].y + kLine, kTol);
}

TEST_F(Markdown, CodeBlockBoxAndHighlighting) {
    auto l = lay("```kld\nlet x = \"s\"\n```\n\n```\nlet x = \"s\"\n```");
    ASSERT_EQ(l->items.size(), 4u);
    const MarkdownItem& box = l->items[0];
    const MarkdownItem& code = l->items[1];
    EXPECT_EQ(box.kind, MarkdownItemKind::Box);
    EXPECT_NEAR(box.width, 480, kTol);
    EXPECT_NEAR(code.x, 10, kTol);
    EXPECT_NEAR(code.y, 10, kTol);
    EXPECT_NEAR(code.text->height, 0.9 * kS * 1.45, kTol);
    EXPECT_NEAR(box.height, code.text->height + 20, kTol);
    EXPECT_FALSE(code.text->colorRanges.empty());
    EXPECT_TRUE(l->items[3].text->colorRanges.empty());
}

TEST_F(Markdown, TableColumnsAndRules) {
    auto l = lay("| a | b |\n|---|---|\n| 1 | 2 |");
    // Per row: two texts, then a rule.
    ASSERT_EQ(l->items.size(), 6u);
    const MarkdownItem& a = l->items[0];
    const MarkdownItem& b = l->items[1];
    EXPECT_NEAR(a.x, 8, kTol);
    EXPECT_NEAR(a.y, 5, kTol);
    EXPECT_NEAR(b.x, 8 + a.text->width + 1 + 16, 0.05);
    double rowHeight = 0.95 * kS * 1.45 + 10;
    EXPECT_NEAR(l->items[2].y, rowHeight - 1.5, kTol);
    EXPECT_NEAR(l->items[2].height, 1.5, kTol);
    EXPECT_NEAR(l->items[5].y, 2 * rowHeight - 1, kTol);
    EXPECT_NEAR(l->height, 2 * rowHeight, kTol);

    // Too wide for the view: columns shrink, none below 36.
    std::string wide = "| " + std::string(200, 'x') + " | " + std::string(200, 'y') + " | z |\n|---|---|---|\n";
    auto w = lay(wide, 200);
    ASSERT_GE(w->items.size(), 3u);
    double x0 = w->items[0].x, x1 = w->items[1].x, x2 = w->items[2].x;
    EXPECT_GE(x1 - x0 - 16, 36 - kTol);
    EXPECT_GE(x2 - x1 - 16, 36 - kTol);
    EXPECT_LE(w->items[3].width, 200 + kTol);
}

TEST_F(Markdown, LinksGetRegionsPerLine) {
    auto l = lay("See [the long link text here](https://example.org/a) now.", 90);
    ASSERT_EQ(l->links.size(), 1u);
    const MarkdownLink& link = l->links[0];
    EXPECT_EQ(link.text, "the long link text here");
    EXPECT_EQ(link.target, "https://example.org/a");
    EXPECT_GE(link.rects.size(), 2u);
    for (const Rect& r : link.rects) {
        EXPECT_GT(r.width, 0);
        EXPECT_LE(r.x + r.width, 90 + kTol);
        EXPECT_NEAR(r.height, kLine, kTol);
    }
    // A link inside a table cell is placed relative to the cell.
    auto t = lay("| [x](u) |\n|---|\n");
    ASSERT_EQ(t->links.size(), 1u);
    ASSERT_EQ(t->links[0].rects.size(), 1u);
    EXPECT_NEAR(t->links[0].rects[0].x, 8, kTol);
    EXPECT_NEAR(t->links[0].rects[0].y, 5, kTol);
}

TEST_F(Markdown, MissingPictureShowsItsAlternativeText) {
    auto l = lay("![](/no/such/picture.png)\n\n![Alt](nothing.png)");
    ASSERT_EQ(l->items.size(), 2u);
    EXPECT_EQ(l->items[0].text->text.view(), "/no/such/picture.png");
    EXPECT_EQ(l->items[1].text->text.view(), "Alt");
    EXPECT_NEAR(l->height, 2 * kLine + 0.8 * kS, kTol);
}

TEST_F(Markdown, CacheSharesUnchangedLayouts) {
    auto a = lay("# Same");
    EXPECT_EQ(lay("# Same").get(), a.get());
    EXPECT_NE(lay("# Same", 300).get(), a.get());
    svc::ui_set_dark(true);
    auto dark = lay("# Same");
    EXPECT_NE(dark.get(), a.get());
    EXPECT_EQ(dark->items[1].colour, 0xFF423E3Eu);
    svc::ui_set_dark(false);
    for (int i = 0; i < 8; ++i)
        lay("x" + std::to_string(i));
    EXPECT_NE(lay("# Same").get(), a.get()); // pushed out by eight newer layouts
}

TEST_F(Markdown, PainterDrawsItemsAtTheContentOrigin) {
    auto data = lay("# T\n\n```\ncode\n```");
    ViewNode node;
    node.kind = ViewKind::Markdown;
    node.layout.frame = {10, 20, 480, data->height};
    node.layout.markdown.edit().height = data->height;
    node.layout.markdown.edit().document = std::const_pointer_cast<MarkdownLayoutData>(data);
    rt::List<CanvasCommand> commands;
    PaintContext ctx;
    ctx.commands = &commands;
    ui_paint_markdown(ctx, node);
    ASSERT_EQ(commands.size(), 4);
    ASSERT_TRUE(std::holds_alternative<CanvasCommand::DrawText>(commands[0].payload));
    const auto& text = std::get<CanvasCommand::DrawText>(commands[0].payload);
    EXPECT_NEAR(text.transform.dx, 10, kTol);
    EXPECT_NEAR(text.transform.dy, 20, kTol);

    // Culled to a band below the heading: only the code block's box and text remain.
    rt::List<CanvasCommand> culled;
    ctx.commands = &culled;
    ctx.cullMode = 1;
    ctx.cull = {0, 20 + data->items[2].y, 480, 15};
    ui_paint_markdown(ctx, node);
    EXPECT_EQ(culled.size(), 2);
}

TEST_F(Markdown, HostileInputStaysBounded) {
    std::string quotes(20000, '>');
    quotes += " deep";
    std::string lists;
    for (int i = 0; i < 3000; ++i)
        lists += "- ";
    lists += "x";
    std::string brackets(20000, '[');
    std::string stars = std::string(50000, '*') + "a" + std::string(50000, '*');
    for (const std::string& s : {quotes, lists, brackets, stars}) {
        auto l = lay(s, 300);
        EXPECT_GT(l->height, 0);
        for (const MarkdownItem& item : l->items)
            EXPECT_LE(item.x, 3000 * 22 + 14 + kTol);
    }
    // The deepest list item is laid out at the width floor.
    MarkdownDocument d = ui_markdown_parse(lists);
    ASSERT_FALSE(d.blocks.empty());
    EXPECT_EQ(d.blocks.back().listDepth, 3000u);

    // A huge text is read only up to the limit, never past a character boundary.
    std::string huge;
    while (huge.size() < 3 * kMarkdownMaxBytes)
        huge += "\xC3\xA9t\xC3\xA9 ";
    MarkdownDocument h = ui_markdown_parse(huge);
    ASSERT_EQ(h.blocks.size(), 1u);
    const std::string& text = std::get<TextBlock>(h.blocks[0].content).text;
    EXPECT_LE(text.size(), kMarkdownMaxBytes);
    EXPECT_GT(text.size(), kMarkdownMaxBytes - 8);
    EXPECT_EQ(ui_text_first_chars(text, 3), "\xC3\xA9t\xC3\xA9");
}

} // namespace
