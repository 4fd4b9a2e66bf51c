// Formatting the selection of a rich text editor: toggles over mixed selections, the size ladder,
// colours and fonts, clearing, and the style that an empty selection leaves for typing.
#include "ui/text/rich_format.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

using namespace rt::literals;

namespace {

class RichFormatTest : public uitest::UiTest {};

ui::RichStyle boldStyle() {
    ui::RichStyle s;
    s.bold = true;
    return s;
}

TEST_F(RichFormatTest, ToggleMakesAMixedSelectionUniformThenClearsIt) {
    ui::RichText doc{"Hello world"_s, {}};
    ui::ui_rich_overlay(doc, 0, 3, boldStyle());
    ui::RichFormatOp bold{ui::RichFormatKind::ToggleBold, std::nullopt};
    EXPECT_EQ(ui::ui_rich_selection_style(1, doc, 0, 5), 0);
    ui::RichFormatResult r = ui::ui_rich_format_document(1, doc, 5, 0, bold, 14);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.lo, 0u);
    EXPECT_EQ(r.hi, 5u);
    ASSERT_EQ(doc.runs.size(), 1);
    EXPECT_EQ(doc.runs[0], (ui::RichRun{0, 5, boldStyle()}));
    EXPECT_EQ(ui::ui_rich_selection_style(1, doc, 0, 5), 1);
    ui::ui_rich_format_document(1, doc, 0, 5, bold, 14);
    EXPECT_TRUE(doc.runs.empty());
}

TEST(RichFormatAttrs, TheSizeLadder) {
    struct Case {
        ui::RichFormatKind kind;
        std::optional<double> from;
        std::optional<double> to;
    } cases[] = {
        {ui::RichFormatKind::Larger, 11, 12},
        {ui::RichFormatKind::Larger, 11.5, 12},
        {ui::RichFormatKind::Larger, 14, 16},
        {ui::RichFormatKind::Larger, 72, 72},
        {ui::RichFormatKind::Smaller, 9, 9},
        {ui::RichFormatKind::Smaller, 100, 72},
        {ui::RichFormatKind::Smaller, 12.5, 12},
        {ui::RichFormatKind::Larger, std::nullopt, 16},
        {ui::RichFormatKind::Smaller, 16, std::nullopt}, // back at the base size: no explicit size
    };
    for (const Case& c : cases) {
        ui::RichStyle s;
        s.size = c.from;
        ui::ui_rich_format_attrs({c.kind, std::nullopt}, 0, 14, s);
        EXPECT_EQ(s.size, c.to) << (c.from ? *c.from : -1);
    }
}

TEST_F(RichFormatTest, LargerThenSmallerAtTheBaseSizeLeavesNoSize) {
    ui::RichText doc{"abc"_s, {}};
    ui::ui_rich_format_document(1, doc, 0, 3, {ui::RichFormatKind::Larger, std::nullopt}, 13);
    ASSERT_EQ(doc.runs.size(), 1);
    EXPECT_EQ(doc.runs[0].style.size, std::optional<double>(14));
    ui::ui_rich_format_document(1, doc, 0, 3, {ui::RichFormatKind::Smaller, std::nullopt}, 13);
    EXPECT_TRUE(doc.runs.empty());
}

TEST_F(RichFormatTest, ClearingMixedColoursAndFontsLeavesPlainText) {
    ui::RichText doc{"red blue"_s, {}};
    ui::ui_rich_format_document(1, doc, 0, 3, {ui::RichFormatKind::SetColor, "\"red\""_s}, 14);
    ui::ui_rich_format_document(1, doc, 4, 8, {ui::RichFormatKind::SetFont, "Serif"_s}, 14);
    ui::ui_rich_format_document(1, doc, 4, 8, {ui::RichFormatKind::ToggleItalic, std::nullopt}, 14);
    ASSERT_EQ(doc.runs.size(), 2);
    EXPECT_EQ(doc.runs[0].style.color, std::optional<rt::Str>("\"red\""_s));
    EXPECT_EQ(doc.runs[1].style.font, std::optional<rt::Str>("Serif"_s));
    ui::ui_rich_format_document(1, doc, 0, 8, {ui::RichFormatKind::ClearFormatting, std::nullopt}, 14);
    EXPECT_TRUE(doc.runs.empty());
    // A colour of none resets it.
    ui::ui_rich_format_document(1, doc, 0, 3, {ui::RichFormatKind::SetColor, "\"red\""_s}, 14);
    ui::ui_rich_format_document(1, doc, 0, 3, {ui::RichFormatKind::SetColor, std::nullopt}, 14);
    EXPECT_TRUE(doc.runs.empty());
}

TEST_F(RichFormatTest, AnEmptySelectionSetsTheStyleForTypingAtTheCaretOnly) {
    ui::RichText doc{"ab"_s, {}};
    ui::RichText before = doc;
    ui::RichFormatResult r =
        ui::ui_rich_format_document(4, doc, 2, 2, {ui::RichFormatKind::ToggleItalic, std::nullopt}, 14);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(doc, before);
    EXPECT_TRUE(ui::ui_rich_typing_style(4, doc, 2, 2).italic);
    EXPECT_FALSE(ui::ui_rich_typing_style(4, doc, 1, 1).italic); // another caret
    EXPECT_FALSE(ui::ui_rich_typing_style(5, doc, 2, 2).italic); // another editor
    EXPECT_EQ(ui::ui_rich_selection_style(4, doc, 2, 2), 2);
    // Larger starts from the run at the caret, not from the pending size.
    ui::ui_rich_format_document(4, doc, 2, 2, {ui::RichFormatKind::Larger, std::nullopt}, 14);
    ui::ui_rich_format_document(4, doc, 2, 2, {ui::RichFormatKind::Larger, std::nullopt}, 14);
    EXPECT_EQ(ui::ui_rich_typing_style(4, doc, 2, 2).size, std::optional<double>(16));
    EXPECT_TRUE(ui::ui_rich_typing_style(4, doc, 2, 2).italic);
}

TEST_F(RichFormatTest, OffsetsAreClampedAndMovedToCharacterStarts) {
    ui::RichText doc{"é!"_s, {}};
    ui::RichFormatResult r =
        ui::ui_rich_format_document(1, doc, 1, 99, {ui::RichFormatKind::ToggleUnderline, std::nullopt}, 14);
    EXPECT_EQ(r.lo, 0u);
    EXPECT_EQ(r.hi, 3u);
    ASSERT_EQ(doc.runs.size(), 1);
    EXPECT_TRUE(doc.runs[0].style.underline);
}

} // namespace
