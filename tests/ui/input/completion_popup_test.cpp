// Code completion: ranking, words at the caret, the list the popup offers, the trigger while
// typing, the popup's keys, accepting a row, its laid-out rows and presses on them.
#include "ui/host/app.hpp"
#include "ui/input/completion_popup.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/view/views.hpp"
#include "ui/input/window_event.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

ui::CompletionItem item(const char* name, const char* detail = "", const char* kind = "variable") {
    return ui::CompletionItem{rt::Str(name), rt::Str(detail), rt::Str(kind)};
}

std::vector<std::string> names(const std::vector<ui::CompletionItem>& items) {
    std::vector<std::string> out;
    for (const ui::CompletionItem& i : items)
        out.emplace_back(i.name.view());
    return out;
}

TEST(Completions, RankingPutsExactCasePrefixesFirst) {
    std::vector<ui::CompletionItem> items = {item("sprint"), item("Print"), item("print"), item("other")};
    EXPECT_EQ(names(ui::ui_rank_completions(items, "pr")),
              (std::vector<std::string>{"print", "Print", "sprint"}));
    // An empty prefix lists every item once, in order; equal items count once.
    items.push_back(item("print"));
    EXPECT_EQ(names(ui::ui_rank_completions(items, "")),
              (std::vector<std::string>{"sprint", "Print", "print", "other"}));
    EXPECT_EQ(names(ui::ui_rank_completions({item("Äpfel"), item("äpfel", "x")}, "ä")),
              (std::vector<std::string>{"äpfel", "Äpfel"}));
}

TEST(Completions, WordsAroundTheCaret) {
    struct Case {
        const char* text;
        uint64_t at;
        uint64_t start;
    } cases[] = {
        {"let abc", 7, 4}, {"a.bc", 4, 2}, {"a.", 2, 2}, {"x _y9", 5, 2},
        {"été", 5, 0},     {"1+2", 3, 2},  {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ui_word_start(c.text, c.at), c.start) << c.text;
    EXPECT_EQ(ui::ui_word_len_after("def(x)"), 3u);
    EXPECT_EQ(ui::ui_word_len_after("über "), 5u);
    EXPECT_EQ(ui::ui_word_len_after(" x"), 0u);
    EXPECT_TRUE(ui::ui_is_identifier_char(0xB2)); // superscript two is numeric
    EXPECT_FALSE(ui::ui_is_identifier_char('-'));
}

struct Editor {
    rt::Str text;
    int64_t anchor = -1;
    std::vector<ui::CompletionItem> items;
    std::vector<int64_t> requests;
};
constinit Editor* gEditor = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

class CompletionTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gEditor = &editor;
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] {
                             vstack([] {
                                 text("Code"_s);
                                 codeEditor(rt::Lens<rt::Str>::of(gEditor->text));
                                 codeCompletions(
                                     gEditor->anchor,
                                     [](int64_t caret) { gEditor->requests.push_back(caret); },
                                     gEditor->items);
                             });
                         }));
        ui::ui_rebuild(host);
        key = host.view.window.tree.root.children[0].children[1].key;
    }
    void TearDown() override {
        gEditor = nullptr;
        uitest::UiTest::TearDown();
    }
    // Puts the caret at the end of `text` as if it had just been typed, then runs the trigger.
    void typed(const char* text, const char* last) {
        editor.text = rt::Str(text);
        int64_t end = static_cast<int64_t>(std::string_view(text).size());
        host.view.textFocus = ui::TextFocus{true, key, end, end};
        ui::ui_completion_trigger(host, last);
        ui::ui_rebuild(host);
    }
    // The application answers a request with items for the word start.
    void supply(std::vector<ui::CompletionItem> items) {
        editor.items = std::move(items);
        editor.anchor = static_cast<int64_t>(host.view.completion.popup.wordStart);
        host.needsRebuild = true;
        ui::ui_rebuild(host);
    }
    const ui::CompletionPopup& popup() { return host.view.completion.popup; }
    Editor editor;
    ui::AppHost host;
    uint64_t key = 0;
};

TEST_F(CompletionTest, TypingAnIdentifierOpensThePopupAndAsksForItems) {
    typed("let pr", "r");
    EXPECT_TRUE(popup().open);
    EXPECT_EQ(popup().wordStart, 4u);
    EXPECT_EQ(editor.requests, std::vector<int64_t>{6});
    EXPECT_FALSE(ui::ui_text_completions(host)); // no items yet: open but empty
    supply({item("print"), item("Print"), item("sprint"), item("zap")});
    std::optional<ui::CompletionList> list = ui::ui_text_completions(host);
    ASSERT_TRUE(list);
    EXPECT_EQ(names(list->candidates), (std::vector<std::string>{"print", "Print", "sprint"}));
    EXPECT_EQ(list->start, 4u);
    EXPECT_EQ(list->end, 6u);
    EXPECT_EQ(ui::ui_completions_text(host), "Completions: [print] Print sprint\n");
    // The same word again asks nothing more.
    typed("let pri", "i");
    EXPECT_EQ(editor.requests.size(), 1u);
}

TEST_F(CompletionTest, NumbersAndDecimalPointsAreNotCompleted) {
    typed("x = 1.", ".");
    EXPECT_FALSE(popup().open);
    typed("x = a.", ".");
    EXPECT_TRUE(popup().open);
    EXPECT_EQ(popup().wordStart, 6u); // an empty word after the member access
    typed("x = a.3", "3");
    EXPECT_FALSE(popup().open);
    typed("x = ab", "b");
    EXPECT_TRUE(popup().open);
    typed("x = ab ", " ");
    EXPECT_FALSE(popup().open);
}

TEST_F(CompletionTest, TheListNeedsAnEmptySelectionAMatchingAnchorAndAnIncompleteWord) {
    typed("abc", "c");
    supply({item("abcdef")});
    ASSERT_TRUE(ui::ui_text_completions(host));
    host.view.textFocus.anchor = 1; // a selection
    EXPECT_FALSE(ui::ui_text_completions(host));
    host.view.textFocus.anchor = 3;
    editor.text = "abcdef"_s; // the caret inside a word that is complete already
    EXPECT_FALSE(ui::ui_text_completions(host));
    editor.text = "abc"_s;
    editor.anchor = 9; // items for an older word
    ui::ui_rebuild(host);
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_FALSE(ui::ui_text_completions(host));
}

TEST_F(CompletionTest, ArrowsWrapAndEscapeCloses) {
    typed("p", "p");
    supply({item("pa"), item("pb"), item("pc")});
    EXPECT_TRUE(ui::ui_completion_key(host, "up", 0));
    EXPECT_EQ(popup().selected, 2u);
    EXPECT_TRUE(ui::ui_completion_key(host, "down", 0));
    EXPECT_EQ(popup().selected, 0u);
    EXPECT_TRUE(ui::ui_completion_key(host, "down", 0));
    EXPECT_FALSE(ui::ui_completion_key(host, "tab", 1)); // Shift+Tab is not the popup's
    EXPECT_FALSE(ui::ui_completion_key(host, "down", 1u << 16));
    EXPECT_FALSE(ui::ui_completion_key(host, "left", 0));
    ui::ui_rebuild(host);
    EXPECT_EQ(ui::ui_completions_text(host), "Completions: pa [pb] pc\n");
    EXPECT_TRUE(ui::ui_completion_key(host, "escape", 0));
    EXPECT_FALSE(popup().open);
    EXPECT_FALSE(ui::ui_completion_key(host, "escape", 0)); // nothing showing: it goes on
}

TEST_F(CompletionTest, AcceptingInsertsTheNameWithParenthesesByKind) {
    struct Case {
        ui::CompletionItem item;
        const char* after;
        const char* result;
    } cases[] = {
        {item("frame", "() -> Int", "function"), "", "frame()"},
        {item("frame", "(x: Int)", "function"), "", "frame("},
        {item("frameView", "view view () -> View", "view"), "", "frameView()"},
        {item("frame", "()", "function"), "(1)", "frame(1)"},
        {item("frameCount", "()", "variable"), "", "frameCount"},
    };
    for (const Case& c : cases) {
        typed("fr", "r");
        supply({c.item, item("zz")});
        editor.text = rt::Str(std::string("fr") + c.after);
        ASSERT_TRUE(ui::ui_completion_key(host, "tab", 0)) << c.result;
        EXPECT_EQ(editor.text.view(), c.result);
        EXPECT_FALSE(popup().open);
        ui::ui_rebuild(host);
    }
}

TEST_F(CompletionTest, EnterOnACompleteWordClosesAndGoesOn) {
    typed("pa", "a");
    supply({item("pa"), item("pab")});
    EXPECT_FALSE(ui::ui_completion_key(host, "enter", 0));
    EXPECT_FALSE(popup().open);
    EXPECT_EQ(editor.text.view(), "pa");
    typed("pa", "a");
    supply({item("pa"), item("pab")});
    ASSERT_TRUE(ui::ui_completion_key(host, "down", 0));
    EXPECT_TRUE(ui::ui_completion_key(host, "enter", 0));
    EXPECT_EQ(editor.text.view(), "pab");
}

TEST_F(CompletionTest, ThePopupIsLaidOutBelowTheWordAndAPressAcceptsARow) {
    typed("v", "v");
    std::vector<ui::CompletionItem> many;
    for (int i = 0; i < 14; ++i)
        many.push_back(item(("v" + std::to_string(i)).c_str(), "detail", i % 2 ? "function" : "type"));
    supply(many);
    const ui::CompletionLayout& layout = host.view.completion.layout;
    ASSERT_TRUE(layout.open);
    EXPECT_EQ(layout.rows.size(), 10u);
    EXPECT_EQ(layout.rect.height, 10 * 22 + 8);
    EXPECT_GE(layout.rect.width, 220);
    EXPECT_EQ(layout.selectedRow, std::optional<size_t>(0));
    const ui::ViewNode& node = host.view.window.tree.root.children[0].children[1];
    EXPECT_GT(layout.rect.y, node.layout.frame.y);
    // Moving past the tenth row scrolls the rows.
    for (int i = 0; i < 11; ++i)
        ui::ui_completion_key(host, "down", 0);
    ui::ui_rebuild(host);
    EXPECT_EQ(layout.rows.front().index, 2u);
    EXPECT_EQ(layout.selectedRow, std::optional<size_t>(9));

    const ui::Rect r = layout.rect;
    EXPECT_FALSE(ui::ui_completion_press(host, r.x + 5, r.y + 2)); // above the first row
    EXPECT_TRUE(ui::ui_completion_contains(host, r.x + 5, r.y + 2));
    EXPECT_TRUE(ui::ui_completion_press(host, r.x + 5, r.y + 4 + 22 + 3)); // the second row shown
    EXPECT_EQ(editor.text.view(), "v3(");
    EXPECT_FALSE(popup().open);
    ui::ui_rebuild(host);
    EXPECT_FALSE(host.view.completion.layout.open);
    EXPECT_FALSE(ui::ui_completion_contains(host, r.x + 5, r.y + 2));
}

TEST_F(CompletionTest, ClicksOnARowAcceptItAndNotTheEditorBelow) {
    typed("v", "v");
    supply({item("v1"), item("v2")});
    ui::Rect r = host.view.completion.layout.rect;
    ASSERT_TRUE(host.view.completion.layout.open);
    // A left press of the pointer on the second row.
    ui::ui_window_event(host, host.native.window, {ui::WindowEvent::CursorMoved{r.x + 5, r.y + 4 + 22 + 3}});
    ui::ui_window_event(host, host.native.window, {ui::WindowEvent::MouseButton{true, 0}});
    ui::ui_window_event(host, host.native.window, {ui::WindowEvent::MouseButton{false, 0}});
    EXPECT_EQ(editor.text.view(), "v2");
    EXPECT_FALSE(popup().open);
    // The script's click on the first row.
    typed("v", "v");
    supply({item("v1"), item("v2")});
    r = host.view.completion.layout.rect;
    ASSERT_TRUE(host.view.completion.layout.open);
    ui::ui_pointer_down(host, r.x + 5, r.y + 4 + 3);
    EXPECT_EQ(editor.text.view(), "v1");
    EXPECT_FALSE(popup().open);
}

} // namespace
