// Text editing over real layouts (DejaVu Sans Mono, 12.33 wide per character at size 20.48): caret
// movement by cluster, word and line, deletion, the pointer, the clipboard and pasting.
#include "ui/input/edit.hpp"
#include "ui/text/text.hpp"

#include "ui/support/project_fonts.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace rt::literals;
using ui::EditCommand;
using ui::EditKind;

namespace {

constexpr double kAdvance = 12.33;

class Edit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { unsetenv("ROVIR_SCRIPT"); }
    void SetUp() override { uitest::useProjectFonts(); }

    static ui::TextLayout lay(std::string_view text, bool wrap = false, double width = 0) {
        ui::TextFormatCache cache;
        return ui::ui_text_layout(cache, text, ui::FontKey{{1, 0}, 20.48, 400, false}, 0xFF000000u, {}, 0, 0,
                                  wrap, width, 0);
    }

    // Applies one command to the text with a selection anchor..caret; returns the new text (or the
    // old one) and leaves the selection in `sel`.
    std::string apply(std::string_view text, uint64_t anchor, uint64_t caret, const EditCommand& cmd,
                      bool multiline = false, bool wrap = false, double width = 0) {
        sel.anchor = anchor;
        sel.caret = caret;
        rt::Str t(text);
        auto changed = ui::ui_edit_apply(t, lay(text, wrap, width), sel, cmd, clipboard, multiline);
        returned = changed.has_value();
        return changed ? changed->str() : std::string(text);
    }

    ui::TextSelection sel;
    ui::Clipboard clipboard{ui::ClipboardKind::Memory};
    bool returned = false;
};

} // namespace

TEST_F(Edit, SelectionIsLimitedToTheTextAndCharacterBoundaries) {
    apply("h\xC3\xA9llo", 99, 2, EditCommand::moveForward(0, true));
    EXPECT_EQ(sel.anchor, 6u);
    EXPECT_EQ(sel.caret, 3u); // from inside "é" (byte 2 moves back to 1), the next stop is 3
}

TEST_F(Edit, ClusterMovesFollowTheStops) {
    struct Case {
        std::string text;
        uint64_t anchor, caret;
        EditCommand cmd;
        uint64_t wantAnchor, wantCaret;
    };
    std::vector<Case> cases = {
        {"abc", 3, 3, EditCommand::moveForward(0, false), 3, 3},
        {"abc", 2, 2, EditCommand::moveForward(0, false), 3, 3},
        {"abc", 0, 0, EditCommand::moveBackward(0, false), 0, 0},
        {"a\xF0\x9F\x98\x80"
         "b",
         1, 1, EditCommand::moveForward(0, false), 5, 5},
        {"abc", 0, 2, EditCommand::moveBackward(0, false), 0, 0}, // collapses to the low end
        {"abc", 0, 2, EditCommand::moveForward(0, false), 2, 2},
        {"abc", 0, 2, EditCommand::moveForward(0, true), 0, 3},
        {"ab cd", 0, 4, EditCommand::moveBackward(1, false), 3, 3}, // word unit: from the caret
        {"ab cd", 0, 0, EditCommand::moveForward(1, false), 2, 2},
        {"ab cd", 5, 5, EditCommand::moveBackward(2, true), 5, 0},
    };
    for (const Case& c : cases) {
        apply(c.text, c.anchor, c.caret, c.cmd);
        EXPECT_EQ(sel.anchor, c.wantAnchor) << c.text << " " << int(c.cmd.kind);
        EXPECT_EQ(sel.caret, c.wantCaret) << c.text << " " << int(c.cmd.kind);
        EXPECT_FALSE(returned);
    }
}

TEST_F(Edit, LineEndsStopBeforeBreaksAndWrappedSpaces) {
    auto two = lay("ab\ncd");
    EXPECT_EQ(ui::ui_edit_line_end(two, 0), 2u);
    EXPECT_EQ(ui::ui_edit_line_end(two, 4), 5u);
    EXPECT_EQ(ui::ui_edit_line_start(two, 4), 3u);
    auto wrapped = lay("aaaa bbbb", true, 5.5 * kAdvance);
    ASSERT_EQ(wrapped.lines.size(), 2);
    EXPECT_EQ(ui::ui_edit_line_end(wrapped, 1), 4u);
    auto inWord = lay("aaaaaaaa", true, 3.2 * kAdvance);
    ASSERT_GE(inWord.lines.size(), 2);
    EXPECT_EQ(ui::ui_edit_line_end(inWord, 0), inWord.lines[0].end - 1);
}

TEST_F(Edit, VerticalMovesKeepTheColumn) {
    std::string text = "abcd\nab\nabcdef";
    apply(text, 3, 3, EditCommand::moveDown(false));
    EXPECT_EQ(sel.caret, 7u); // the short line's end
    apply(text, 2, 2, EditCommand::moveDown(false));
    EXPECT_EQ(sel.caret, 7u);
    apply(text, 6, 6, EditCommand::moveDown(true));
    EXPECT_EQ(sel.caret, 9u);
    EXPECT_EQ(sel.anchor, 6u);
    apply(text, 2, 2, EditCommand::moveUp(false));
    EXPECT_EQ(sel.caret, 0u);
    apply(text, 10, 10, EditCommand::moveDown(false));
    EXPECT_EQ(sel.caret, text.size());
    apply(text, 10, 10, EditCommand::moveUp(false));
    EXPECT_EQ(sel.caret, 7u);
}

TEST_F(Edit, Deleting) {
    struct Case {
        std::string text;
        uint64_t anchor, caret;
        EditCommand cmd;
        std::string want;
        uint64_t caretAfter;
        bool changed;
    };
    std::vector<Case> cases = {
        {"abc", 0, 0, EditCommand::deleteBackward(0), "abc", 0, false},
        {"abc", 3, 3, EditCommand::deleteForward(0), "abc", 3, false},
        {"abc", 2, 2, EditCommand::deleteBackward(0), "ac", 1, true},
        {"a\xC3\xA9z", 3, 3, EditCommand::deleteBackward(0), "az", 1, true},
        {"abc", 1, 3, EditCommand::deleteForward(0), "a", 1, true},
        {"one word  x", 10, 10, EditCommand::deleteBackward(1), "one x", 4, true},
        {"x  word y", 1, 1, EditCommand::deleteForward(1), "x y", 1, true},
        {"ab\ncd", 5, 5, EditCommand::deleteBackward(2), "ab\n", 3, true},
        {"ab\ncd", 0, 0, EditCommand::deleteForward(2), "\ncd", 0, true},
    };
    for (const Case& c : cases) {
        std::string got = apply(c.text, c.anchor, c.caret, c.cmd);
        EXPECT_EQ(got, c.want) << c.text;
        EXPECT_EQ(returned, c.changed) << c.text;
        EXPECT_EQ(sel.caret, c.caretAfter) << c.text;
        EXPECT_EQ(sel.anchor, sel.caret) << c.text;
    }
}

TEST_F(Edit, InsertReplacesTheSelection) {
    EXPECT_EQ(apply("hello", 1, 4, EditCommand::insert("EY"_s)), "hEYo");
    EXPECT_EQ(sel.caret, 3u);
    EXPECT_TRUE(returned);
    EXPECT_EQ(apply("", 0, 0, EditCommand::insert("\xC3\xA9"_s)), "\xC3\xA9");
    EXPECT_EQ(sel.caret, 2u);
}

TEST_F(Edit, WordsAndDoubleClicks) {
    EXPECT_EQ(ui::ui_edit_word_at("a   b", 2), (std::pair<uint64_t, uint64_t>{1, 4}));
    EXPECT_EQ(ui::ui_edit_word_at("x==y", 2), (std::pair<uint64_t, uint64_t>{1, 3}));
    EXPECT_EQ(ui::ui_edit_word_at("ab\n\ncd", 3), (std::pair<uint64_t, uint64_t>{3, 3}));
    EXPECT_EQ(ui::ui_edit_word_at("end word", 8), (std::pair<uint64_t, uint64_t>{4, 8}));
    EXPECT_EQ(ui::ui_edit_word_at("", 0), (std::pair<uint64_t, uint64_t>{0, 0}));
    EXPECT_EQ(ui::ui_edit_word_at("caf\xC3\xA9_9 x", 1), (std::pair<uint64_t, uint64_t>{0, 7}));
    EXPECT_TRUE(ui::ui_edit_is_word_char(0x0663)); // Arabic-Indic digit three
    EXPECT_FALSE(ui::ui_edit_is_word_char('-'));
    EXPECT_TRUE(ui::ui_edit_same_class(' ', 0x3000));
    EXPECT_FALSE(ui::ui_edit_same_class('=', '+'));
    EXPECT_EQ(ui::ui_edit_next_word_end("  ab cd", 0), 4u);
    EXPECT_EQ(ui::ui_edit_prev_word_start("ab cd  ", 7), 3u);
}

TEST_F(Edit, PointerPressesAndDrags) {
    std::string text = "one two three";
    double x = 5.4 * kAdvance; // inside "two", nearer the "w"/"o" boundary's left
    apply(text, 0, 0, EditCommand::press(x, 5, false, 1));
    EXPECT_EQ(sel.caret, 5u);
    EXPECT_EQ(sel.anchor, 5u);
    apply(text, 0, 0, EditCommand::press(x, 5, true, 1));
    EXPECT_EQ(sel.anchor, 0u);
    EXPECT_EQ(sel.caret, 5u);
    apply(text, 0, 0, EditCommand::press(1000, 5, false, 1));
    EXPECT_EQ(sel.caret, text.size());

    // Double click, then drag left over the first word: whole words, the clicked one kept.
    apply(text, 0, 0, EditCommand::press(x, 5, false, 2));
    EXPECT_EQ(sel.anchor, 4u);
    EXPECT_EQ(sel.caret, 7u);
    EXPECT_EQ(sel.dragMode, 1u);
    rt::Str t(text);
    auto layout = lay(text);
    ui::ui_edit_apply(t, layout, sel, EditCommand::drag(1 * kAdvance, 5), clipboard, false);
    EXPECT_EQ(sel.anchor, 7u);
    EXPECT_EQ(sel.caret, 0u);
    ui::ui_edit_apply(t, layout, sel, EditCommand::drag(9.5 * kAdvance, 5), clipboard, false);
    EXPECT_EQ(sel.anchor, 4u);
    EXPECT_EQ(sel.caret, 13u);

    // A triple click selects everything and drags change nothing.
    apply(text, 0, 0, EditCommand::press(x, 5, false, 3));
    EXPECT_EQ(sel.anchor, 0u);
    EXPECT_EQ(sel.caret, text.size());
    ui::ui_edit_apply(t, layout, sel, EditCommand::drag(0, 0), clipboard, false);
    EXPECT_EQ(sel.caret, text.size());

    // Below the last line: the end of the text; on the first of two lines past its end: before the break.
    auto twoLines = lay("ab\ncd");
    EXPECT_EQ(ui::ui_edit_hit_test(twoLines, 500, 5), 2u);
    EXPECT_EQ(ui::ui_edit_hit_test(twoLines, 500, 500), 5u);
    EXPECT_EQ(ui::ui_edit_hit_test(twoLines, 0.4 * kAdvance, 30), 3u);
    EXPECT_EQ(ui::ui_edit_hit_test(twoLines, 0.6 * kAdvance, 30), 4u);
}

TEST_F(Edit, CopyCutAndPaste) {
    EXPECT_EQ(apply("hello", 2, 2, EditCommand::of(EditKind::Cut)), "hello");
    EXPECT_FALSE(returned);
    EXPECT_EQ(apply("hello", 1, 3, EditCommand::of(EditKind::Copy)), "hello");
    EXPECT_FALSE(returned);
    EXPECT_EQ(clipboard.memoryText, "el"_s);
    EXPECT_EQ(apply("hello", 3, 5, EditCommand::of(EditKind::Cut)), "hel");
    EXPECT_EQ(clipboard.memoryText, "lo"_s);
    EXPECT_EQ(apply("ab", 1, 1, EditCommand::of(EditKind::Paste)), "alob");
    EXPECT_EQ(sel.caret, 3u);

    clipboard.memoryText = "a\r\nb\rc"_s;
    EXPECT_EQ(apply("", 0, 0, EditCommand::of(EditKind::Paste), false), "a b c");
    EXPECT_EQ(apply("", 0, 0, EditCommand::of(EditKind::Paste), true), "a\nb\nc");
    clipboard.memoryText = ""_s;
    EXPECT_EQ(apply("xyz", 0, 2, EditCommand::of(EditKind::Paste)), "z");
    EXPECT_TRUE(returned);
    EXPECT_EQ(apply("xyz", 1, 1, EditCommand::of(EditKind::SelectAll)), "xyz");
    EXPECT_EQ(sel.anchor, 0u);
    EXPECT_EQ(sel.caret, 3u);
}

TEST_F(Edit, ClipboardKindsAndRichCopies) {
    ui::Clipboard shared{ui::ClipboardKind::Shared};
    ui::Clipboard system{ui::ClipboardKind::System};
    ui::ui_clipboard_shared_set("shared text"_s);
    EXPECT_EQ(ui::ui_clipboard_get_text(shared), "shared text"_s);
    ui::ui_clipboard_put_text(system, "system text"_s);
    EXPECT_EQ(ui::ui_clipboard_get_text(system), "system text"_s);
    EXPECT_EQ(ui::ui_clipboard_get_text(shared), "shared text"_s);

    ui::ui_clipboard_set_rich(shared, "bold"_s, "<b>bold</b>"_s);
    EXPECT_EQ(ui::ui_clipboard_get_text(shared), "bold"_s);
    EXPECT_EQ(ui::ui_clipboard_get_html(shared), std::optional<rt::Str>("<b>bold</b>"_s));
    ui::ui_clipboard_put_text(shared, "plain from elsewhere"_s);
    EXPECT_EQ(ui::ui_clipboard_get_html(shared), std::nullopt);
}
