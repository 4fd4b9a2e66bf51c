// Texts with line limits, secure and composed text, pickers, disclosure groups, the colour picker,
// stepper number text and code highlighting.
#include "ui/support/view_test_support.hpp"

#include "ui/view/controls.hpp"
#include "ui/text/highlight.hpp"

#include <functional>

using namespace rt::literals;
using namespace ui::views;
using ui::Rect;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class Controls : public uitest::UiTest {};

ui::ViewTextStyle style14() {
    return ui::ui_root_text_style();
}

TEST_F(Controls, LineLimitEndsTheLastLineWithAnEllipsis) {
    ui::ViewTextStyle s = style14();
    s.lineLimit = 1;
    const ui::svc::TextService& service = ui::svc::simpleTextService();
    ui::TextResult r = ui::ui_layout_text(service, "abcdefghij", s, true, 50);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.layout.lineCount(), 1);
    EXPECT_EQ(r.layout.width(), 49); // "abcdef…": as many characters as fit
    ui::TextResult fits = ui::ui_layout_text(service, "abcdefg", s, true, 50);
    EXPECT_FALSE(fits.truncated);
    ui::TextResult unwrapped = ui::ui_layout_text(service, "abcdefghij", s, false, 50);
    EXPECT_FALSE(unwrapped.truncated);
    EXPECT_EQ(unwrapped.layout.width(), 70);
    s.lineLimit = 2;
    ui::TextResult two = ui::ui_layout_text(service, "aaa bbb ccc ddd", s, true, 30);
    EXPECT_TRUE(two.truncated);
    EXPECT_EQ(two.layout.lineCount(), 2);
}

TEST_F(Controls, TextViewWithALineLimitIsMarkedTruncated) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] { text("abcdefghij"_s).width(50).lineLimit(1); });
    const ViewNode& t = w.tree.root.children[0];
    EXPECT_TRUE(t.layout.truncated);
    EXPECT_EQ(t.layout.contentHeight, 17);
}

TEST_F(Controls, SecureTextMapsBulletsBackToTheText) {
    ui::svc::TextLayout l =
        ui::ui_layout_secure_text(ui::svc::simpleTextService(), "p\xC3\xA4ssword", style14());
    EXPECT_EQ(l.width(), 56);
    ASSERT_EQ(l.lineCount(), 1);
    EXPECT_EQ(l.line(0).start, 0);
    EXPECT_EQ(l.line(0).end, 9);
}

TEST_F(Controls, CompositionIsInsertedOnlyForItsOwnerOnCharacterBoundaries) {
    ui::LayoutContext ctx;
    ctx.compositionOwner = 7;
    ctx.compositionText = rt::Str("XY");
    ctx.compositionStart = 1;
    ctx.compositionEnd = 3;
    EXPECT_EQ(ui::ui_layout_insert_preedit(ctx, 7, "abcd"), "aXYd");
    EXPECT_EQ(ui::ui_layout_insert_preedit(ctx, 8, "abcd"), "abcd");
    EXPECT_EQ(ui::ui_layout_insert_preedit(ctx, 7, "\xC3\xA4\xC3\xA4"), "\xC3\xA4\xC3\xA4"); // 1 is inside ä
    ctx.compositionEnd = 9;
    EXPECT_EQ(ui::ui_layout_insert_preedit(ctx, 7, "abcd"), "abcd");
}

TEST_F(Controls, TimeAndLineNumberTexts) {
    const std::pair<double, const char*> times[] = {{65.9, "1:05"}, {3600, "1:00:00"}, {3725, "1:02:05"},
                                                    {-5, "0:00"},   {NAN, "0:00"},     {59.99, "0:59"}};
    for (auto [seconds, text] : times)
        EXPECT_EQ(ui::ui_media_time_text(seconds).str(), text) << seconds;
    EXPECT_EQ(ui::ui_code_line_numbers(3), " 1\n 2\n 3");
    std::string many = ui::ui_code_line_numbers(120);
    EXPECT_EQ(many.substr(0, 8), "  1\n  2\n");
    EXPECT_EQ(many.substr(many.size() - 3), "120");
    EXPECT_EQ(ui::ui_code_line_numbers(0), " 1");
}

TEST_F(Controls, CodeEditorLaysOutCodeAndGutter) {
    rt::Str code = "let a = 1\nlet b = 2\n"_s;
    ui::HostWindow w = uitest::layoutOnce(600, 400, [&] { codeEditor(rt::Lens<rt::Str>::of(code)); });
    const ViewNode& e = w.tree.root.children[0];
    EXPECT_EQ(e.layout.frame, (Rect{0, 0, 600, 400}));
    EXPECT_EQ(e.layout.text.lineCount(), 3);
    EXPECT_EQ(e.layout.extraHeight, 80);          // three lines of 20, plus 20
    EXPECT_EQ(e.layout.extraWidth, 2 * 6.5 + 22); // two digits at size 13
    EXPECT_EQ(e.layout.text2.lineCount(), 3);
}

// ---- pickers and disclosure groups ----

struct PickerCase {
    const char* name;
    int32_t style;
    bool open;
    std::vector<std::pair<std::vector<size_t>, Rect>> frames;
    std::vector<ui::HitRect> hits;
};

TEST_F(Controls, PickerParts) {
    const PickerCase cases[] = {
        {"segmented",
         0,
         false,
         {{{0}, {153, 134.5, 94, 31}}, {{0, 0}, {167, 141.5, 14, 17}}, {{0, 1}, {205, 141.5, 28, 17}}},
         {{155, 136.5, 38, 27, 0}, {193, 136.5, 52, 27, 1}}},
        {"radio list",
         1,
         false,
         {{{0}, {175, 130, 50, 40}}, {{0, 0}, {197, 130, 14, 17}}, {{0, 1}, {197, 153, 28, 17}}},
         {{175, 130, 36, 17, 0}, {175, 153, 50, 17, 1}}},
        {"pop-up, closed",
         2,
         false,
         {{{0}, {165, 135.5, 70, 29}}, {{0, 0}, {165, 135.5, 0, 0}}, {{0, 1}, {175, 141.5, 28, 17}}},
         {}},
        {"pop-up, open",
         2,
         true,
         {{{0, 0}, {191, 176, 14, 17}}, {{0, 1}, {191, 200, 28, 17}}},
         {{169, 172.5, 62, 24, 0}, {169, 196.5, 62, 24, 1}}},
    };
    int64_t selection = 2;
    for (const PickerCase& c : cases) {
        auto build = [&] {
            picker(static_cast<ui::PickerStyle>(c.style), rt::Lens<int64_t>::of(selection), [] {
                text("ab"_s).tag(int64_t(1));
                text("abcd"_s).tag(int64_t(2));
            });
        };
        ui::HostWindow w = uitest::layoutOnce(400, 300, build);
        if (c.open) {
            w.maps.openPicker = w.tree.root.children[0].key;
            ui::frameStep(w, build);
        }
        for (const auto& [path, rect] : c.frames) {
            ViewNode* n = &w.tree.root;
            for (size_t i : path)
                n = &n->children[i];
            EXPECT_EQ(n->layout.frame, rect) << c.name;
        }
        EXPECT_EQ(w.tree.root.children[0].layout.hitRects, c.hits) << c.name;
    }
}

TEST_F(Controls, DisclosureGroupHeaderAndBody) {
    bool open = true;
    ui::HostWindow w = uitest::layoutOnce(
        400, 300, [&] { disclosure("abcd"_s, rt::Lens<bool>::of(open), [] { text("ab"_s); }); });
    const ViewNode& d = w.tree.root.children[0];
    // A disclosure group stretches across: it takes the window's width.
    EXPECT_EQ(d.layout.frame, (Rect{0, 128, 400, 44}));
    EXPECT_EQ(d.layout.hitRects, (std::vector<ui::HitRect>{{0, 128, 400, 23, 0}}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 0}), (Rect{18, 155, 14, 17}));
}

TEST_F(Controls, PopoversSitBesideTheirAnchorOnTheAskedSide) {
    // The anchor is (172, 135.5, 56 x 29) in a 400 x 300 window; the popover is 59 x 41 (its text
    // inset by 12). Six points apart, centred on the anchor across; a sheet is centred and rounded.
    struct Case {
        int32_t placement;
        Rect frame;
    };
    for (const Case& c : {Case{0, {170.5, 88.5, 59, 41}}, Case{1, {170.5, 170.5, 59, 41}},
                          Case{2, {107, 129.5, 59, 41}}, Case{3, {234, 129.5, 59, 41}},
                          Case{4, {171, 130, 59, 41}}}) {
        bool shown = true;
        ui::HostWindow w = uitest::layoutOnce(400, 300, [&] {
            button("abcd"_s, [] {});
            popover(rt::Lens<bool>::of(shown), c.placement, [] { text("hello"_s); });
        });
        EXPECT_EQ(w.tree.root.children[0].layout.frame, (Rect{172, 135.5, 56, 29}));
        EXPECT_EQ(w.tree.root.children[1].layout.frame, c.frame) << "placement " << c.placement;
        Rect inner = uitest::frameOf(w.tree.root, {1, 0});
        EXPECT_EQ(inner.x, c.frame.x + 12) << "placement " << c.placement;
    }
}

TEST_F(Controls, APopoverFlipsWhenItsSideHasNoRoomAndIsSkippedWithoutItsAnchor) {
    // An anchor at the top of the window: above does not fit, so placement 0 opens below.
    bool shown = true;
    auto top = [&](int32_t placement) {
        return uitest::layoutOnce(400, 300, [&] {
            vstack([&] {
                button("abcd"_s, [] {});
                popover(rt::Lens<bool>::of(shown), placement, [] { text("hello"_s); });
                spacer();
            });
        });
    };
    ui::HostWindow w = top(0);
    Rect anchor = uitest::frameOf(w.tree.root, {0, 0});
    ASSERT_LT(anchor.y, 47);
    EXPECT_EQ(w.tree.root.children[1].layout.frame.y, anchor.y + anchor.height + 6);
    // Placement 1 has its room below and stays there.
    EXPECT_EQ(top(1).tree.root.children[1].layout.frame.y, anchor.y + anchor.height + 6);
    // Wide content is measured with at most 280 points.
    ui::HostWindow wide = uitest::layoutOnce(800, 600, [&] {
        button("abcd"_s, [] {});
        popover(rt::Lens<bool>::of(shown), 1, [] { text(rt::Str(std::string(400, 'm'))).lineLimit(1); });
    });
    EXPECT_LE(wide.tree.root.children[1].layout.frame.width, 280);
    // With its anchor gone the popover is not laid out at all.
    ViewNode& pop = w.tree.root.children[1];
    pop.as<ui::PopoverPayload>()->anchor = 0xDEADBEEF;
    pop.layout.frame = Rect{1, 2, 3, 4};
    ui::LayoutContext ctx;
    ctx.text = w.text;
    ctx.maps = &w.maps;
    ui::ui_layout_window(ctx, w.tree.root, 400, 300, 0);
    EXPECT_EQ(pop.layout.frame, (Rect{1, 2, 3, 4}));
}

// ---- colour picker ----

int changes = 0;

struct PickerWindow {
    ui::UiColor colour;
    ui::HostWindow window;
    void frame() {
        ui::frameStep(window, [this] {
            vstack([this] { colorPicker(rt::Lens<ui::UiColor>::of(colour), [] { ++changes; }); });
        });
    }
    uint64_t pickerKey() { return uitest::at(window.tree.root, {0, 0}).key; }
};

TEST_F(Controls, PaletteFollowsTheHslRule) {
    const auto& p = ui::colourPalette();
    EXPECT_EQ(p[0], 0xFFFFFFFFu);
    EXPECT_EQ(p[4], 0xFF999999u);
    EXPECT_EQ(p[9], 0xFF000000u);
    EXPECT_EQ(p[10], 0xFFAFAFF4u); // hue 0 at (0.75, 0.82)
    EXPECT_EQ(p[37], 0xFFD66B1Fu); // hue 215 at (0.75, 0.48)
}

TEST_F(Controls, HexTextOfTheOpenedPicker) {
    PickerWindow w;
    w.colour = ui::UiColor::rgb(255, 0, 0);
    w.frame();
    ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), false);
    EXPECT_EQ(ui::colourHexText(), "#ff0000"_s);
    EXPECT_TRUE(w.window.needsFrame);
    ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), false); // a second click closes it
    EXPECT_FALSE(ui::colourPickerState().open);
    w.colour = ui::UiColor::rgba(255, 0, 0, 0.5);
    ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), true);
    EXPECT_EQ(ui::colourHexText(), "#ff000080"_s);
}

TEST_F(Controls, OpenPanelIsBuiltInsideThePicker) {
    PickerWindow w;
    w.window.clientHeight = 600;
    w.frame();
    ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), true);
    w.frame();
    ViewNode& picker = uitest::at(w.window.tree.root, {0, 0});
    ASSERT_EQ(picker.children.size(), 1u);
    ViewNode& panel = picker.children[0];
    ASSERT_EQ(panel.children.size(), 7u);
    EXPECT_EQ(panel.children[0].children.size(), 10u);
    EXPECT_EQ(panel.children[0].children[0].kind, ViewKind::Swatch);
    EXPECT_EQ(panel.children[0].children[0].layout.frame.width, 18);
    ViewNode& hex = panel.children[6].children[1];
    EXPECT_EQ(hex.kind, ViewKind::TextField);
    EXPECT_TRUE(hex.autofocus);
    EXPECT_EQ(ui::colourPickerState().hexField, hex.key);
    EXPECT_FALSE(ui::colourPickerState().focusRequest);
    // 10 swatches of 18 with 4 between, plus 10 padding on each side.
    EXPECT_EQ(panel.layout.frame.width, 10 * 18 + 9 * 4 + 20);
    EXPECT_EQ(panel.layout.frame.y, picker.layout.frame.y + picker.layout.frame.height + 4);
}

TEST_F(Controls, HexEntries) {
    struct Case {
        const char* typed;
        bool applied;
        int32_t selector;
        uint32_t packed;
    };
    const Case cases[] = {
        {"  ##0F8 ", true, ui::kSelectorRgb, 0xFF88FF00},
        {"#12345678", true, ui::kSelectorRgba, 0x78563412},
        {"12345", false, 0, 0},
        {"#abg", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        changes = 0;
        PickerWindow w;
        w.frame();
        ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), false);
        w.frame();
        ui::colourHexText() = rt::Str(c.typed);
        ui::ui_hex_field_enter(w.window);
        EXPECT_EQ(changes, c.applied ? 1 : 0) << c.typed;
        EXPECT_EQ(ui::colourPickerState().open, !c.applied) << c.typed;
        if (c.applied) {
            EXPECT_EQ(w.colour.selector(), c.selector) << c.typed;
            EXPECT_EQ(w.colour.resolve(), c.packed) << c.typed;
        } else {
            EXPECT_EQ(w.colour.selector(), 0) << c.typed;
            EXPECT_EQ(ui::colourHexText(), rt::Str(c.typed));
        }
        ui::ui_reset_ui();
    }
    EXPECT_EQ(ui::parseHexColour("abc"), std::optional<uint32_t>(0xFFCCBBAA));
}

TEST_F(Controls, PickingTheSameColourWritesNothing) {
    changes = 0;
    PickerWindow w;
    w.colour = ui::UiColor::theme(ui::kBlack);
    w.frame();
    ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), false);
    ui::ui_apply_picked_colour(w.window, 0xFF000000);
    EXPECT_EQ(w.colour.selector(), ui::kBlack);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(ui::colourPickerState().open);

    ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), false);
    ui::ui_apply_picked_colour(w.window, 0x80102030);
    EXPECT_EQ(w.colour.selector(), ui::kSelectorRgba);
    ui::RgbaFields f;
    std::memcpy(&f, w.colour.record()->fields(), sizeof(f));
    EXPECT_EQ(f.red, 0x30);
    EXPECT_EQ(f.opacity, 128.0 / 255.0);
    EXPECT_EQ(changes, 1);
}

TEST_F(Controls, OnePanelAtATime) {
    ui::UiColor a, b;
    ui::HostWindow w;
    auto build = [&] {
        colorPicker(rt::Lens<ui::UiColor>::of(a));
        colorPicker(rt::Lens<ui::UiColor>::of(b));
    };
    ui::frameStep(w, build);
    uint64_t first = w.tree.root.children[0].key, second = w.tree.root.children[1].key;
    ui::ui_host_toggle_colour_picker(w, first, false);
    ui::ui_host_toggle_colour_picker(w, second, false);
    EXPECT_EQ(ui::colourPickerState().picker, second);
    ui::frameStep(w, build);
    EXPECT_TRUE(w.tree.root.children[0].children.empty());
    EXPECT_EQ(w.tree.root.children[1].children.size(), 1u);
}

TEST_F(Controls, PanelNearTheBottomOpensAbove) {
    PickerWindow w;
    w.window.clientHeight = 200;
    w.frame();
    ui::ui_host_toggle_colour_picker(w.window, w.pickerKey(), false);
    w.frame();
    ViewNode& picker = uitest::at(w.window.tree.root, {0, 0});
    const Rect& panel = picker.children[0].layout.frame;
    // Above would start below 4: the panel is kept 4 units from the window's bottom, at least 4 down.
    EXPECT_EQ(panel.y, std::max(200 - 4 - panel.height, 4.0));
}

// ---- number text ----

TEST_F(Controls, FormatDecimals) {
    EXPECT_EQ(ui::formatDecimals(2.5, 2), "2.50");
    EXPECT_EQ(ui::formatDecimals(2.5, 0), "2");
    EXPECT_EQ(ui::formatDecimals(-0.125, 2), "-0.12");
    EXPECT_EQ(ui::formatDecimals(3, -4), "3");
    // An oversize count is clamped rather than read past anything.
    std::string huge = ui::formatDecimals(1, 1000000);
    EXPECT_EQ(huge.size(), 2u + 65535u);
    rt::Str s = rt::Str::adopt(ui_format_decimals(1.25, 1));
    EXPECT_EQ(s, "1.2"_s);
}

// ---- code highlighting ----

struct Span {
    int64_t start, end;
    ui::TokenClass token;
};

void expectSpans(std::string_view text, std::vector<Span> spans, bool dark = false) {
    std::vector<ui::HighlightSpan> want;
    for (const Span& s : spans)
        want.push_back({s.start, s.end, ui::tokenColour(s.token, dark)});
    EXPECT_EQ(ui::ui_code_highlight(text, dark), want) << text;
}

TEST(CodeHighlight, Tokens) {
    using T = ui::TokenClass;
    expectSpans("let x = Foo.bar(1)",
                {{0, 3, T::Keyword}, {8, 11, T::TypeName}, {12, 15, T::FunctionCall}, {16, 17, T::Number}});
    expectSpans(".foo(.bar x.baz x.qux()",
                {{1, 4, T::ImplicitMember}, {6, 9, T::ImplicitMember}, {18, 21, T::FunctionCall}});
    expectSpans("f().go", {{0, 1, T::FunctionCall}});
    expectSpans("\"a{n + 1}b\"", {{0, 3, T::String}, {7, 8, T::Number}, {8, 11, T::String}});
    expectSpans("\"abc\nlet", {{0, 4, T::String}, {5, 8, T::Keyword}});
    expectSpans("\"a\\\"b\" x", {{0, 6, T::String}});
    expectSpans("0x1F_ab 1_000 1.5e-3 2.x 7e", {{0, 7, T::Number},
                                                {8, 13, T::Number},
                                                {14, 20, T::Number},
                                                {21, 22, T::Number},
                                                {25, 26, T::Number}});
    expectSpans("x // note\ny", {{2, 9, T::Comment}});
    expectSpans("Let let", {{0, 3, T::TypeName}, {4, 7, T::Keyword}});
    expectSpans("\"{\"x\"}\"", {{0, 2, T::String}, {2, 5, T::String}, {5, 7, T::String}});
    expectSpans("\xC3\xA4 if", {{3, 5, T::Keyword}});
    expectSpans("", {});
    expectSpans("match", {{0, 5, T::Keyword}}, true);
}

} // namespace
