// Rich text: run operations (normalising, replacing, restyling ranges that split and join runs,
// typing style), the JSON form, run colours, layout of styled runs on the project's DejaVu fonts,
// the HTML clipboard form written and read back, and HTML from elsewhere, hostile included.
#include "ui/input/edit.hpp"
#include "ui/text/rich.hpp"
#include "ui/host/services.hpp"
#include "ui/paint/uicolor.hpp"

#include "ui/support/project_fonts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace rt::literals;

namespace {

ui::RichStyle style(std::string_view flags, std::optional<double> size = std::nullopt,
                    std::optional<std::string_view> color = std::nullopt,
                    std::optional<std::string_view> font = std::nullopt) {
    ui::RichStyle s;
    s.bold = flags.find('b') != std::string_view::npos;
    s.italic = flags.find('i') != std::string_view::npos;
    s.underline = flags.find('u') != std::string_view::npos;
    s.strikethrough = flags.find('s') != std::string_view::npos;
    s.size = size;
    if (color) s.color = rt::Str(*color);
    if (font) s.font = rt::Str(*font);
    return s;
}

const ui::RichStyle kPlain{};
const ui::RichStyle kBold = style("b");
const ui::RichStyle kItalic = style("i");

ui::RichText rich(std::string_view text, std::vector<ui::RichRun> runs = {}) {
    rt::List<ui::RichRun> list;
    for (const ui::RichRun& r : runs)
        list.push(r);
    return ui::RichText{rt::Str(text), list};
}

std::vector<ui::RichRun> runsOf(const ui::RichText& r) {
    return {r.runs.begin(), r.runs.end()};
}

// Runs written as "start-end:flags" for compact expectations.
std::string describe(const ui::RichText& r) {
    std::string out;
    for (const ui::RichRun& run : r.runs) {
        if (!out.empty()) out += ' ';
        out += std::to_string(run.start) + "-" + std::to_string(run.end) + ":";
        if (run.style.bold) out += 'b';
        if (run.style.italic) out += 'i';
        if (run.style.underline) out += 'u';
        if (run.style.strikethrough) out += 's';
        if (run.style.size) out += "@" + std::to_string(*run.style.size).substr(0, 4);
        if (run.style.color) out += "#" + run.style.color->str();
        if (run.style.font) out += "f=" + run.style.font->str();
    }
    return out;
}

} // namespace

// ---- run operations ----

TEST(RichRuns, Normalize) {
    struct Case {
        std::vector<ui::RichRun> in;
        std::string want;
    } cases[] = {
        {{{0, 2, kBold}, {2, 4, kBold}}, "0-4:b"},
        {{{0, 2, kBold}, {3, 4, kBold}}, "0-2:b 3-4:b"},
        {{{2, 2, kBold}, {0, 3, kPlain}}, ""},
        {{{0, 2, kBold}, {2, 3, kItalic}, {3, 4, kItalic}}, "0-2:b 2-4:i"},
        {{{0, 2, style("b", 12)}, {2, 4, style("b", 12.0)}}, "0-4:b@12.0"},
        {{{0, 2, style("", std::nullopt, "\"red\"")}, {2, 4, style("", std::nullopt, "\"blue\"")}},
         "0-2:#\"red\" 2-4:#\"blue\""},
    };
    for (const Case& c : cases) {
        rt::List<ui::RichRun> in;
        for (const ui::RichRun& r : c.in)
            in.push(r);
        EXPECT_EQ(describe(ui::ui_rich_normalize("abcd"_s, in)), c.want);
    }
}

TEST(RichRuns, CoverRuns) {
    EXPECT_TRUE(ui::ui_rich_cover_runs(rich("")).empty());
    std::vector<ui::RichRun> all = {{0, 3, kPlain}};
    EXPECT_EQ(runsOf(ui::RichText{"abc"_s, ui::ui_rich_cover_runs(rich("abc"))}), all);
    std::vector<ui::RichRun> want = {
        {0, 1, kPlain}, {1, 2, kBold}, {2, 4, kPlain}, {4, 5, kItalic}, {5, 6, kPlain}};
    rt::List<ui::RichRun> got = ui::ui_rich_cover_runs(rich("abcdef", {{1, 2, kBold}, {4, 5, kItalic}}));
    EXPECT_EQ(std::vector<ui::RichRun>(got.begin(), got.end()), want);
}

TEST(RichRuns, ReplaceTable) {
    struct Case {
        const char* name;
        std::vector<ui::RichRun> runs;
        uint64_t from, to;
        const char* insert;
        ui::RichStyle style;
        std::string text, want;
    } cases[] = {
        // Eleven characters, the last five bold: the edit before the run moves it.
        {"shrink before", {{6, 11, kBold}}, 0, 5, "ab", kPlain, "ab world", "3-8:b"},
        {"delete inside", {{0, 11, kBold}}, 2, 4, "", kPlain, "Heo world", "0-9:b"},
        {"delete across", {{0, 3, kBold}, {6, 11, kItalic}}, 1, 8, "", kPlain, "Hrld", "0-1:b 1-4:i"},
        {"delete a whole run",
         {{0, 2, kBold}, {2, 5, kItalic}, {5, 11, kBold}},
         2,
         5,
         "",
         kPlain,
         "He world",
         "0-8:b"},
        {"plain into bold splits", {{0, 5, kBold}}, 2, 2, "XY", kPlain, "HeXYllo world", "0-2:b 4-7:b"},
        {"bold into bold joins", {{0, 5, kBold}}, 2, 2, "XY", kBold, "HeXYllo world", "0-7:b"},
        {"italic at a run's end", {{0, 5, kBold}}, 5, 5, "!", kItalic, "Hello! world", "0-5:b 5-6:i"},
        {"replace whole text", {{0, 5, kBold}}, 0, 11, "new", kItalic, "new", "0-3:i"},
        {"insert at start", {{0, 5, kBold}}, 0, 0, ">", kPlain, ">Hello world", "1-6:b"},
        {"insert at end", {{6, 11, kBold}}, 11, 11, "!", kBold, "Hello world!", "6-12:b"},
    };
    for (const Case& c : cases) {
        ui::RichText r = rich("Hello world", c.runs);
        ui::ui_rich_replace(r, c.from, c.to, c.insert, c.style);
        EXPECT_EQ(r.text.str(), c.text) << c.name;
        EXPECT_EQ(describe(r), c.want) << c.name;
    }

    // The typing style at the end of a bold run continues it.
    ui::RichText r = rich("Hello world", {{6, 11, kBold}});
    ui::ui_rich_replace(r, 0, 5, "ab", kPlain);
    ui::ui_rich_replace(r, 8, 8, "!", ui::ui_rich_typing_style(1, r, 8, 8));
    EXPECT_EQ(describe(r), "3-9:b");
}

TEST(RichRuns, ReplaceKeepsMultiByteRunsOnBoundaries) {
    ui::RichText r = rich("ä€x", {{2, 5, kBold}});
    ui::ui_rich_replace(r, 0, 2, "日本", kItalic);
    EXPECT_EQ(r.text.str(), "日本€x");
    EXPECT_EQ(describe(r), "0-6:i 6-9:b");
}

TEST(RichRunsDeath, BadOffsetsAreFaults) {
    EXPECT_EXIT(
        {
            ui::RichText r = rich("ä");
            ui::ui_rich_replace(r, 1, 1, "x", kPlain);
        },
        testing::ExitedWithCode(101), "character boundary");
    EXPECT_EXIT(
        {
            ui::RichText r = rich("abc");
            ui::ui_rich_replace(r, 2, 1, "", kPlain);
        },
        testing::ExitedWithCode(101), "reversed");
    EXPECT_EXIT(
        {
            ui::RichText r = rich("abc");
            ui::ui_rich_replace(r, 0, 4, "", kPlain);
        },
        testing::ExitedWithCode(101), "error: ");
}

TEST(RichRuns, OverlaySplitsAndJoins) {
    struct Case {
        std::vector<ui::RichRun> runs;
        uint64_t from, to;
        ui::RichStyle style;
        std::string want;
    } cases[] = {
        {{}, 2, 5, kBold, "2-5:b"},
        {{{0, 8, kBold}}, 2, 5, kItalic, "0-2:b 2-5:i 5-8:b"},  // splits
        {{{0, 8, kBold}}, 2, 5, kPlain, "0-2:b 5-8:b"},         // clears a hole
        {{{0, 2, kBold}, {5, 8, kBold}}, 2, 5, kBold, "0-8:b"}, // joins three into one
        {{{0, 4, kBold}}, 2, 6, kItalic, "0-2:b 2-6:i"},        // replaces, never merges attributes
        {{{0, 2, kBold}, {2, 4, kItalic}}, 0, 8, kPlain, ""},   // clears all
        {{{1, 3, kBold}}, 6, 99, kItalic, "1-3:b 6-8:i"},       // clamped to the text
    };
    for (const Case& c : cases) {
        ui::RichText r = rich("abcdefgh", c.runs);
        ui::ui_rich_overlay(r, c.from, c.to, c.style);
        EXPECT_EQ(describe(r), c.want);
    }
}

TEST(RichRuns, StyleAtAndTypingStyle) {
    // Two characters, a line feed and two more, the fourth character italic.
    ui::RichText r = rich("ab\ncd", {{0, 2, kBold}, {3, 4, kItalic}});
    EXPECT_EQ(ui::ui_rich_style_at(r, 0), kBold);
    EXPECT_EQ(ui::ui_rich_style_at(r, 2), kPlain);
    EXPECT_EQ(ui::ui_rich_style_at(r, 3), kItalic);
    EXPECT_EQ(ui::ui_rich_style_at(r, 99), kPlain);
    ui::ui_rich_clear_pending_typing_style();
    EXPECT_EQ(ui::ui_rich_typing_style(7, r, 3, 3), kItalic); // start of a line: the character at the caret
    EXPECT_EQ(ui::ui_rich_typing_style(7, r, 2, 2), kBold);   // the character before
    EXPECT_EQ(ui::ui_rich_typing_style(7, r, 0, 0), kBold);
    EXPECT_EQ(ui::ui_rich_typing_style(7, r, 4, 5), kItalic); // a selection: the character before it

    ui::RichStyle pending = style("us");
    ui::ui_rich_set_pending_typing_style(7, 2, pending);
    EXPECT_EQ(ui::ui_rich_typing_style(7, r, 2, 2), pending);
    EXPECT_EQ(ui::ui_rich_typing_style(8, r, 2, 2), kBold); // another editor
    EXPECT_EQ(ui::ui_rich_typing_style(7, r, 1, 1), kBold); // another position
    EXPECT_EQ(ui::ui_rich_typing_style(7, r, 2, 4), kBold); // not an empty selection
    ui::ui_rich_clear_pending_typing_style();

    // A multi-byte character before the caret.
    ui::RichText m = rich("a€", {{1, 4, kItalic}});
    EXPECT_EQ(ui::ui_rich_typing_style(1, m, 4, 4), kItalic);
}

TEST(RichRuns, CharOffsets) {
    rt::List<uint64_t> o = ui::ui_rich_char_offsets("aé€😀");
    EXPECT_EQ(std::vector<uint64_t>(o.begin(), o.end()), (std::vector<uint64_t>{0, 1, 3, 6, 10}));
    EXPECT_EQ(ui::ui_rich_char_offsets("").size(), 1);
}

// ---- JSON form ----

TEST(RichJson, Reading) {
    struct Case {
        const char* json;
        std::string text, want;
    } cases[] = {
        {R"({"text":"abc"})", "abc", ""},
        {"not json", "", ""},
        {R"([1,2])", "", ""},
        {R"({"text":5,"runs":[{"start":0,"end":1,"bold":true}]})", "", ""},
        {R"({"text":"abc","runs":[{"start":1,"end":1,"bold":true},{"start":0,"bold":true}]})", "abc", ""},
        {R"({"text":"abc","runs":[{"start":-5,"end":99,"bold":true}]})", "abc", "0-3:b"},
        {R"({"text":"abc","runs":[{"start":1.0,"end":2,"bold":true}]})", "abc", "0-2:b"},
        {R"({"text":"abc","runs":[{"start":0,"end":2.0,"bold":true}]})", "abc", ""},
        {R"({"text":"abc","runs":[{"start":0,"end":-1,"bold":true}]})", "abc", ""},
        {R"({"text":"abcdefgh","runs":[{"start":0,"end":4,"bold":true},{"start":2,"end":6,"italic":true}]})",
         "abcdefgh", "0-2:b 2-6:i"},
        {R"({"text":"abc","runs":[{"start":0,"end":3,"size":0},{"start":0,"end":1,"size":-3},)"
         R"({"start":1,"end":2,"size":"12"}]})",
         "abc", ""},
        {R"({"text":"abc","runs":[{"start":0,"end":3,"color":null,"font":""},{"start":0,"end":3,"color":"primary"}]})",
         "abc", ""},
        {R"({"text":"abc","runs":[{"start":0,"end":3,"bold":1,"italic":"true","underline":true}]})", "abc",
         "0-3:u"},
        {R"({"text":"abc","runs":[{"start":0,"end":3,"size":9}]})", "abc", "0-3:@9.00"},
        {R"({"text":"éa","runs":[{"start":1,"end":2,"bold":true}]})", "éa", "2-3:b"},
        {R"({"text":"abcd","runs":[{"start":0,"end":2,"bold":true},{"start":2,"end":4,"bold":true}]})",
         "abcd", "0-4:b"},
        {R"({"text":"abc","runs":[7,null,{"start":0,"end":3,"color":{"rgb":{"red":1,"green":2,"blue":3}}}]})",
         "abc", R"(0-3:#{"rgb":{"red":1,"green":2,"blue":3}})"},
        {R"({"text":"abc","runs":[{"start":0,"end":3,"color":[1,2]}]})", "abc", "0-3:#[1,2]"},
    };
    for (const Case& c : cases) {
        ui::RichText r = ui::ui_rich_from_json(rt::Str(c.json));
        EXPECT_EQ(r.text.str(), c.text) << c.json;
        EXPECT_EQ(describe(r), c.want) << c.json;
    }
}

TEST(RichJson, WritingAndRoundTrip) {
    ui::RichText r = rich(
        "éa b\n\"c\"", {{2, 3, style("bi", 12, "\"blue\"", "Serif Pro")},
                        {5, 6, style("us", 10.5, R"({"rgba":{"red":1,"green":2,"blue":3,"opacity":0.5}})")}});
    rt::Str json = ui::ui_rich_to_json(r);
    EXPECT_EQ(
        json.str(),
        R"({"text":"éa b\n\"c\"","runs":[{"start":1,"end":2,"bold":true,"italic":true,"size":12.0,)"
        R"("color":"blue","font":"Serif Pro"},{"start":4,"end":5,"underline":true,"strikethrough":true,)"
        R"("size":10.5,"color":{"rgba":{"red":1,"green":2,"blue":3,"opacity":0.5}}}]})");
    EXPECT_EQ(ui::ui_rich_from_json(json), r);
    EXPECT_EQ(ui::ui_rich_to_json(rich("")).str(), R"({"text":"","runs":[]})");
}

TEST(RichJson, ManyRunsAreReadInOnePass) {
    // Hostile input: many overlapping runs. The result is what reading them one after another gives.
    std::string json = R"({"text":")" + std::string(5000, 'x') + R"(","runs":[)";
    for (int i = 0; i < 20000; ++i) {
        if (i) json += ',';
        json += R"({"start":)" + std::to_string(i % 4990) + R"(,"end":)" + std::to_string(i % 4990 + 10) +
                (i % 2 ? R"(,"bold":true})" : R"(,"italic":true})");
    }
    json += "]}";
    ui::RichText r = ui::ui_rich_from_json(rt::Str(json));
    ASSERT_FALSE(r.runs.empty());
    // Last writer wins: element 19999 (bold, 19999 % 4990 = 39) covers 39..49; 19998 (italic) 38..48.
    EXPECT_EQ(ui::ui_rich_style_at(r, 48), kBold);
    EXPECT_EQ(ui::ui_rich_style_at(r, 38), kItalic);
    EXPECT_EQ(ui::ui_rich_from_json(ui::ui_rich_to_json(r)), r);
}

// ---- colours ----

TEST(RichColor, Conversion) {
    struct Case {
        const char* json;
        std::optional<uint32_t> want;
    } cases[] = {
        {R"({"rgba":{"red":255,"green":0,"blue":0,"opacity":0.5}})", 0x800000FFu},
        {R"({"rgb":{"red":300,"green":-4,"blue":12.5}})", 0xFF0000FFu},
        {R"({"rgb":{"red":1,"green":2,"blue":3},"rgba":{}})", 0xFF030201u},
        {R"({"rgba":{"red":1,"green":2,"blue":3}})", 0xFF030201u},
        {R"({"rgba":{"red":1,"green":2,"blue":3,"opacity":7}})", 0xFF030201u},
        {R"({"color":{"red":1}})", std::nullopt},
        {"7", std::nullopt},
        {"null", std::nullopt},
        {"{}", std::nullopt},
        {R"("lightgray")", std::nullopt},
        {R"("lightGray")", ui::themeColour(13, false)},
        {R"("red")", ui::themeColour(3, false)},
        {"not json", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ui_rich_color_rgba(rt::Str(c.json), false), c.want) << c.json;
    EXPECT_EQ(ui::ui_rich_color_rgba(R"("blue")"_s, true), ui::themeColour(7, true));
}

// ---- layout ----

namespace {

constexpr double kSize = 20.48; // DejaVu Sans: an advance of n font units is n / 100 wide
constexpr double kTol = 0.05;

class RichLayout : public ::testing::Test {
protected:
    void SetUp() override { uitest::useProjectFonts(); }
    static ui::FontKey base() { return ui::FontKey{{}, kSize, 400, false}; }
    static double plainWidth(std::string_view text, double size = kSize, float weight = 400,
                             bool italic = false) {
        ui::TextFormatCache cache;
        cache.noKerning = true;
        return ui::ui_text_layout(cache, text, ui::FontKey{{}, size, weight, italic}, 0xFF000000u, {}, 0, 0,
                                  false, 0, 0)
            .width;
    }
    static ui::TextLayout layout(const ui::RichText& r) {
        ui::TextFormatCache cache;
        cache.noKerning = true;
        return ui::ui_rich_text_layout(cache, r, base(), 0xFF000000u, false, 0);
    }
};

} // namespace

TEST_F(RichLayout, StyledRunWidths) {
    struct Case {
        ui::RichStyle style;
        double size;
        float weight;
        bool italic;
    } cases[] = {
        {kBold, kSize, 700, false},
        {kItalic, kSize, 400, true},
        {style("", kSize * 2), kSize * 2, 400, false},
        {style("bi", kSize / 2), kSize / 2, 700, true},
        {style("us"), kSize, 400, false}, // decorations are painted, they do not change the layout
    };
    for (const Case& c : cases) {
        ui::TextLayout t = layout(rich("mwmw abc", {{0, 4, c.style}}));
        double want = plainWidth("mwmw", c.size, c.weight, c.italic) + plainWidth(" abc");
        EXPECT_NEAR(t.width, want, kTol);
    }
    double plain = layout(rich("mwmw abc")).width;
    EXPECT_NEAR(plain, plainWidth("mwmw abc"), kTol);
    EXPECT_GT(layout(rich("mwmw abc", {{0, 4, kBold}})).width, plain + 1);
}

TEST_F(RichLayout, ColoursAndFonts) {
    ui::svc::ui_set_dark(false);
    ui::RichText r =
        rich("ab€cd", {{0, 2, style("", std::nullopt, R"({"rgb":{"red":255,"green":0,"blue":0}})")},
                       {2, 5, style("", std::nullopt, "7")},
                       {5, 7, style("", std::nullopt, R"("blue")")}});
    ui::TextLayout t = layout(r);
    ASSERT_EQ(t.colorRanges.size(), 2);
    EXPECT_EQ(t.colorRanges[0], (ui::ColorRange{0, 2, 0xFF0000FFu}));
    EXPECT_EQ(t.colorRanges[1], (ui::ColorRange{3, 2, ui::themeColour(7, false)}));

    // A named family that is not installed falls back to DejaVu Sans: the same widths.
    ui::RichText f = rich("mwmw", {{0, 4, style("", std::nullopt, std::nullopt, "No Such Family")}});
    EXPECT_NEAR(layout(f).width, plainWidth("mwmw"), kTol);
    ui::RichText mono = rich("iiii", {{0, 4, style("", std::nullopt, std::nullopt, "monospaced")}});
    EXPECT_GT(layout(mono).width, plainWidth("iiii") + 5); // monospaced i is wider

    rt::List<ui::LayoutRun> lr =
        ui::ui_rich_layout_runs(rich("ab", {{0, 2, kBold}}), ui::FontKey{{}, 12, 800, true});
    ASSERT_EQ(lr.size(), 1);
    EXPECT_EQ(lr[0].weight, 800); // a bold run is at least 700, never lighter than the base
    EXPECT_EQ(lr[0].italic, 1);
    EXPECT_EQ(lr[0].size, 12);
}

// ---- clipboard forms ----

TEST(RichHtml, Escape) {
    EXPECT_EQ(ui::ui_html_escape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'"_s);
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"plain", "plain"},           {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"a&nbsp;b", "a\u00A0b"},     {"&#65;&#x42;&#X43;&#+68;&#x+45;", "ABCDE"},
        {"&euro;", "&euro;"},         {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"}, {"&abcdefghij;", "&abcdefghij;"},
        {"&;&a;", "&;&a;"},           {"&LT;", "&LT;"},
        {"&amp;lt;", "&lt;"},         {"&&lt;", "&<"},
        {"& no end", "& no end"},     {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"&#x1F600;", "😀"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ui_html_unescape(c.in).str(), c.want) << c.in;
}

TEST(RichHtml, Attribute) {
    EXPECT_EQ(ui::ui_html_attribute(R"(span STYLE = "a:b" x)", "style"), std::optional("a:b"_s));
    EXPECT_EQ(ui::ui_html_attribute(R"(span style='it&quot;s')", "style"), std::optional("it\"s"_s));
    EXPECT_EQ(ui::ui_html_attribute(R"(font color=red>x)", "color"), std::optional("red"_s));
    EXPECT_EQ(ui::ui_html_attribute(R"(span data-style="x" style="y")", "style"), std::optional("y"_s));
    EXPECT_EQ(ui::ui_html_attribute(R"(span style nothing style="z")", "style"), std::optional("z"_s));
    EXPECT_EQ(ui::ui_html_attribute(R"(span style="unterminated)", "style"), std::optional("unterminated"_s));
    EXPECT_EQ(ui::ui_html_attribute("span", "style"), std::nullopt);
    EXPECT_EQ(ui::ui_html_attribute("span style", "style"), std::nullopt);
}

TEST(RichHtml, CssValues) {
    struct Case {
        const char* in;
        std::optional<std::string> want;
    } colours[] = {
        {"rgb(10, 20, 25)", std::nullopt},
        {" #1e1e1e ", R"({"rgb":{"red":30,"green":30,"blue":30}})"},
        {"#F0a", R"({"rgb":{"red":255,"green":0,"blue":170}})"},
        {"red", std::nullopt},
        {"#12345", std::nullopt},
        {"#ggg", std::nullopt},
        {"rgba(255,0,0,0.5)", R"({"rgb":{"red":255,"green":0,"blue":0}})"},
        {"rgb(300, 40.9, -7))", R"({"rgb":{"red":255,"green":40,"blue":0}})"},
        {"rgb(255, x, 3)", std::nullopt},
        {"rgb(", std::nullopt},
        {"hsl(0, 100%, 50%)", std::nullopt},
    };
    for (const Case& c : colours) {
        std::optional<rt::Str> got = ui::ui_css_color(c.in);
        EXPECT_EQ(got ? std::optional(got->str()) : std::nullopt, c.want) << c.in;
    }
    Case fonts[] = {
        {R"("Segoe UI", sans-serif)", "Segoe UI"},
        {" 'Noto Serif' ", "Noto Serif"},
        {"sans-serif", std::nullopt},
        {"-apple-system, Arial", std::nullopt},
        {"SERIF", std::nullopt},
        {".SFNSText", std::nullopt},
        {"\"\"", std::nullopt},
    };
    for (const Case& c : fonts) {
        std::optional<rt::Str> got = ui::ui_css_font_family(c.in);
        EXPECT_EQ(got ? std::optional(got->str()) : std::nullopt, c.want) << c.in;
    }
}

TEST(RichHtml, Writing) {
    ui::svc::ui_set_dark(false);
    EXPECT_EQ(
        ui::ui_rich_to_html(rich("ab", {{0, 2, style("b", 14)}})).str(),
        R"(<meta charset="utf-8"><div data-rovir-rich="{&quot;text&quot;:&quot;ab&quot;,&quot;runs&quot;:)"
        R"([{&quot;start&quot;:0,&quot;end&quot;:2,&quot;bold&quot;:true,&quot;size&quot;:14.0}]}">)"
        R"(<span style="font-size:14px"><b>ab</b></span></div>)");

    ui::RichText r = rich("x<&\"\ny z", {{5, 6, style("bius", 10.5, R"("blue")", "It's")},
                                         {7, 8, style("", std::nullopt, "7")}});
    std::string html = ui::ui_rich_to_html(r).str();
    std::string body = html.substr(html.find("\">", html.find("data-rovir-rich")) + 2);
    char blue[8];
    uint32_t c = ui::themeColour(7, false);
    snprintf(blue, sizeof blue, "%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    EXPECT_EQ(body, std::string("x&lt;&amp;&quot;<br><span style=\"font-size:10.5px;color:#") + blue +
                        ";font-family:'Its'\"><b><i><u><s>y</s></u></i></b></span> z</div>");
}

TEST(RichHtml, OwnFormRoundTrip) {
    ui::RichText r =
        rich("Tab\t<b>&amp; \"q\" 'é'\nline 2",
             {{0, 3, style("b", 12)},
              {3, 8, style("i", std::nullopt, R"("lightGray")")},
              {9, 14, style("us", 9.5, R"({"rgba":{"red":1,"green":2,"blue":3,"opacity":0.25}})")},
              {14, 18, style("", std::nullopt, std::nullopt, "Font \"with\" <quotes> & 'more'")},
              {18, 20, style("", std::nullopt, "[1,{\"a\":null}]")}});
    EXPECT_EQ(ui::ui_rich_from_html(ui::ui_rich_to_html(r).view()), r);
    EXPECT_EQ(ui::ui_rich_from_html(ui::ui_rich_to_html(rich("")).view()), rich(""));

    // A slice pasted through the memory clipboard keeps every run exactly.
    ui::Clipboard clip{ui::ClipboardKind::Memory, {}};
    ui::ui_rich_copy(clip, r, 3, 18);
    ui::RichText target = rich("[]", {{0, 2, kBold}});
    uint64_t caret = ui::ui_rich_paste(clip, 1, target, 1, 1);
    EXPECT_EQ(caret, 16u);
    EXPECT_EQ(ui::ui_rich_slice(target, 1, 16), ui::ui_rich_slice(r, 3, 18));
    EXPECT_EQ(ui::ui_rich_style_at(target, 0), kBold);
    EXPECT_EQ(ui::ui_rich_style_at(target, 16), kBold);
}

TEST(RichHtml, PlainFragmentSplitsABoldRun) {
    ui::RichText r = rich("Hello", {{0, 5, kBold}});
    ui::ui_rich_insert_fragment(r, 2, 2, rich("XY"));
    EXPECT_EQ(r.text.str(), "HeXYllo");
    EXPECT_EQ(describe(r), "0-2:b 4-7:b");

    ui::RichText s = rich("Hello", {{0, 5, kBold}});
    ui::ui_rich_insert_fragment(s, 1, 4, rich("abc", {{0, 1, kBold}, {2, 3, kItalic}}));
    EXPECT_EQ(s.text.str(), "Habco");
    EXPECT_EQ(describe(s), "0-2:b 3-4:i 4-5:b");

    // Without HTML on the clipboard the plain text is pasted in the typing style.
    ui::Clipboard clip{ui::ClipboardKind::Memory, {}};
    ui::ui_clipboard_put_text(clip, "!!"_s);
    ui::RichText t = rich("Hello", {{0, 5, kBold}});
    EXPECT_EQ(ui::ui_rich_paste(clip, 9, t, 5, 5), 7u);
    EXPECT_EQ(describe(t), "0-7:b");
}

TEST(RichHtml, ReadingOtherPrograms) {
    struct Case {
        const char* html;
        std::string text, want;
    } cases[] = {
        {"<p>Hello <b>bold</b> word</p><p>Second</p>", "Hello bold word\nSecond", "6-10:b"},
        {"  \n  a \t\n b&nbsp;&nbsp;c<br>  d", "a b  c\nd", ""},
        {"<html><head><title>T</title><style>p{}</style></head><body>x<script>alert(1)</script>y</body>",
         "xy", ""},
        {"<pre>a\n  b</pre>after", "a\n  b\nafter", ""},
        {"<span style=\"color: rgb(10, 20, 25)\">a</span>", "a", ""},
        {"<span style=\"color: #1e1e1e\">a</span>", "a", R"(0-1:#{"rgb":{"red":30,"green":30,"blue":30}})"},
        {"<span style=\"color: red\">a</span>", "a", ""},
        {"<span style=\"color: rgba(255,0,0,0.5) !important\">a</span>", "a",
         R"(0-1:#{"rgb":{"red":255,"green":0,"blue":0}})"},
        {"<font color=\"#ff0000\" face=\"Courier New, monospace\">a</font>", "a",
         R"(0-1:#{"rgb":{"red":255,"green":0,"blue":0}}f=Courier New)"},
        {"<span style='font-size: 13.3px'>a</span><span style='font-size:12PT'>b</span>", "ab",
         "0-1:@13.5 1-2:@12.0"},
        {"<span style='font-size:1px'>a</span><span style='font-size:1em'>b</span>"
         "<span style='font-size:1000px'>c</span>",
         "abc", ""},
        {"<span style='font-weight:600'>a</span><b><span style='font-weight: 500'>b</span></b>", "ab",
         "0-1:b"},
        {"<i><span style='font-style:normal'>a</span>b</i>", "ab", "1-2:i"},
        {"<span style='text-decoration: underline line-through'>a</span>"
         "<u><span style='text-decoration:none'>b</span></u>",
         "ab", "0-1:us"},
        {"<span style='font-family: \"Segoe UI\", sans-serif'>a</span><span "
         "style='font-family:sans-serif'>b</span>",
         "ab", "0-1:f=Segoe UI"},
        {"<b>a</i>b</b>c", "abc", "0-2:b"},
        {"<div><b>a</div>b", "a\nb", "0-1:b"},
        {"<p>x</p><br>", "x", ""},
        {"<br>x", "\nx", ""},
        {"<h1>T</h1><h4>u</h4><strong>s</strong><em>e</em><del>d</del><ins>n</ins>", "T\nu\nsedn",
         "0-1:b 4-5:b 5-6:i 6-7:s 7-8:u"},
        {"<ul><li>one</li><li>two</li></ul>", "one\ntwo", ""},
        {"a<!-- <b>hidden</b> -->b", "ab", ""},
        {"<span style=\"color:#00ff00;font-weight:bold;\">a</span>", "a",
         R"(0-1:b#{"rgb":{"red":0,"green":255,"blue":0}})"},
        {"", "", ""},
        {"<p></p><div> </div>", "", ""},
    };
    for (const Case& c : cases) {
        ui::RichText r = ui::ui_rich_from_html(c.html);
        EXPECT_EQ(r.text.str(), c.text) << c.html;
        EXPECT_EQ(describe(r), c.want) << c.html;
    }
}

TEST(RichHtml, HostileInput) {
    struct Case {
        std::string html;
        std::string text, want;
    } cases[] = {
        {"abc<b", "abc", ""},
        {"a<!-- never closed <b>x</b>", "a", ""},
        {"<img src=\"http://example.invalid/x.png\" onerror=\"alert(1)\">t<link rel=stylesheet href=x>", "t",
         ""},
        {"<script>never closed <b>x</b>", "", ""},
        {"</b></b></div></p>x", "x", ""},
        {"<<<>>>x", ">>x", ""},
        {"x\xff\xfe<b>y</b>", "x\xEF\xBF\xBD\xEF\xBF\xBDy", "7-8:b"},
        {"<div data-rovir-rich=\"not json\">visible</div>", "", ""},
        {"<div "
         "data-rovir-rich='{\"text\":\"ab\",\"runs\":[{\"start\":-9,\"end\":99999999999999,\"bold\":true}]}'>"
         "x",
         "ab", "0-2:b"},
        {"<div data-rovir-rich=\"{&quot;text&quot;:&quot;ab&quot;,&quot;runs&quot;:[{&quot;start&quot;:"
         "9223372036854775807,&quot;end&quot;:-9223372036854775808}]}\">",
         "ab", ""},
        {"<span style=\";;:;color:;font-size:px;font-size:-5pt;font-size:nanpx;font-size:infpx;"
         "font-weight:1e999\">a</span>",
         "a", "0-1:b"},
    };
    for (const Case& c : cases) {
        ui::RichText r = ui::ui_rich_from_html(c.html);
        EXPECT_EQ(r.text.str(), c.text) << c.html;
        EXPECT_EQ(describe(r), c.want) << c.html;
    }

    // Deep nesting: the element stack stays bounded and the text keeps the innermost style it has.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<span style='font-weight:bold'>";
    deep += "x";
    for (int i = 0; i < 100000; ++i)
        deep += "</i>";
    deep += "y";
    ui::RichText r = ui::ui_rich_from_html(deep);
    EXPECT_EQ(r.text.str(), "xy");
    EXPECT_EQ(describe(r), "0-2:b");

    // HTML beyond 64 MiB is not read as rich text (the paste falls back to the plain text).
    std::string big(size_t{1} << 20, 'a');
    EXPECT_EQ(ui::ui_rich_from_html(big).text.view().size(), big.size());
    std::string huge((size_t{64} << 20) + 1, 'a');
    EXPECT_EQ(ui::ui_rich_from_html(huge), rich(""));

    // Many entity-like fragments and many tags stay linear.
    std::string many;
    for (int i = 0; i < 50000; ++i)
        many += "&#x;&amp<i>";
    EXPECT_EQ(ui::ui_rich_from_html(many).text.view().size(), 50000u * 8);
}
