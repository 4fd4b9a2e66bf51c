// The rich text editor view in a headless host: its document through the binding, typing, the
// formatting keys and queued operations, undo, the remembered selection, its layout and its line in
// the view-tree dump.
#include "rt/startup.hpp"
#include "ui/host/app.hpp"
#include "ui/host/describe.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/text/rich_editor.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

struct Notes {
    ui::RichText first;
    ui::RichText second;
    std::vector<std::string> changes;
};
constinit Notes* gNotes = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

class RichEditorTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gNotes = &notes;
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 400, 300, 1, closureOf([] {
                             vstack([] {
                                 richTextEditor(kFirstEditor, rt::Lens<ui::RichText>::of(gNotes->first), 14,
                                                [](rt::Str json) { gNotes->changes.push_back(json.str()); });
                                 richTextEditor(kSecondEditor, rt::Lens<ui::RichText>::of(gNotes->second));
                             });
                         }));
        ui::ui_rebuild(host);
    }
    void TearDown() override {
        ui::ui_rich_histories_keep_only({});
        gNotes = nullptr;
        uitest::UiTest::TearDown();
    }

    ui::ViewNode& editor(size_t n) { return host.view.window.tree.root.children[0].children[n]; }
    void press(std::string_view key, uint32_t modifiers = 0) {
        ui::ui_key_press(host, key, "", modifiers, false);
        ui::ui_rebuild(host);
    }
    void type(std::string_view text) {
        ui::ui_text_input(host, text);
        ui::ui_rebuild(host);
    }
    std::string line(size_t n) {
        std::string out;
        ui::ui_describe_tree(editor(n), 0, out, false, host.view);
        return out.substr(0, out.find('\n'));
    }

    static constexpr uint64_t kFirstEditor = 11, kSecondEditor = 12;
    Notes notes;
    ui::AppHost host;
};

TEST_F(RichEditorTest, TypingBoldAndUndoActOnTheBoundDocument) {
    ui::ui_text_focus_set(host, editor(0).key, 0, 0);
    type("Hello");
    EXPECT_EQ(notes.first.text.str(), "Hello");
    ui::ui_text_focus_set(host, editor(0).key, 0, 3);
    press("b", ui::kModCommand);
    EXPECT_EQ(notes.changes.back(), R"({"text":"Hello","runs":[{"start":0,"end":3,"bold":true}]})");
    EXPECT_EQ(line(0), R"(RichTextEditor "Hello" runs ["0..3 bold"] selected 0..3)");
    // Partly bold becomes all bold; all bold becomes plain.
    ui::ui_text_focus_set(host, editor(0).key, 5, 0);
    press("b", ui::kModCommand);
    EXPECT_EQ(line(0), R"(RichTextEditor "Hello" runs ["0..5 bold"] selected 0..5)");
    press("B", ui::kModCommand | ui::kModShift);
    EXPECT_TRUE(notes.first.runs.empty());
    EXPECT_EQ(host.view.textFocus.anchor, 5); // the selection keeps its direction
    press("z", ui::kModCommand);
    EXPECT_EQ(line(0), R"(RichTextEditor "Hello" runs ["0..5 bold"] selected 0..5)");
    press("z", ui::kModCommand); // the selection comes back as it was before that step
    EXPECT_EQ(line(0), R"(RichTextEditor "Hello" runs ["0..3 bold"] selected 0..5)");
    press("z", ui::kModCommand);
    EXPECT_TRUE(notes.first.runs.empty());
    EXPECT_EQ(notes.first.text.str(), "Hello");
    press("z", ui::kModCommand);
    EXPECT_EQ(notes.first.text.str(), "");
    EXPECT_EQ(notes.changes.back(), R"({"text":"","runs":[]})");
}

TEST_F(RichEditorTest, ItalicAtAnEmptySelectionStylesTheTextTypedThere) {
    notes.first = ui::RichText{"ab"_s, {}};
    ui::ui_text_focus_set(host, editor(0).key, 2, 2);
    press("i", ui::kModCommand);
    EXPECT_TRUE(notes.first.runs.empty()); // nothing visible yet, and no undo step
    EXPECT_EQ(ui::ui_rich_history_depth(editor(0).key, false), 0u);
    type("c");
    EXPECT_EQ(line(0), R"(RichTextEditor "abc" runs ["2..3 italic"] selected 3..3)");
}

TEST_F(RichEditorTest, QueuedOperationsUseTheRememberedSelectionAndFocusTheEditor) {
    notes.second = ui::RichText{"plain text"_s, {}};
    ui::ui_rebuild(host);
    uint64_t second = editor(1).key;
    // Select "text" in the second editor, then move the focus away: the pass remembers the selection.
    ui::ui_text_focus_set(host, second, 6, 10);
    ui::ui_rebuild(host);
    ui::ui_text_focus_set(host, editor(0).key, 0, 0);
    ui::ui_rebuild(host);
    ASSERT_EQ(ui::ui_rich_remembered_selection(second), (std::pair<int64_t, int64_t>{6, 10}));

    ui::ui_rich_format_queue(kSecondEditor, {ui::RichFormatKind::ToggleUnderline, std::nullopt});
    ui::ui_rich_format_queue(kSecondEditor, {ui::RichFormatKind::SetFont, rt::Str("Serif")});
    ui::ui_rich_format_queue(99, {ui::RichFormatKind::ToggleBold, std::nullopt}); // no such editor: dropped
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_EQ(line(1),
              R"(RichTextEditor "plain text" runs ["6..10 underline font \"Serif\""] selected 6..10)");
    EXPECT_EQ(host.view.textFocus.key, second);
    EXPECT_EQ(ui::ui_rich_selection_style_of(kSecondEditor), std::optional<uint8_t>(4));
    EXPECT_EQ(ui::ui_rich_history_depth(second, false), 2u);
}

TEST_F(RichEditorTest, SelectionStylesFollowTheCaret) {
    ui::RichStyle bold;
    bold.bold = true;
    notes.first = ui::RichText{"ab\ncd"_s, {}};
    ui::ui_rich_overlay(notes.first, 0, 2, bold);
    struct Case {
        int64_t anchor, caret;
        uint8_t mask;
    };
    // The character before the caret decides, except at a line start, where the one after does.
    for (Case c :
         {Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 3, 0}, Case{0, 0, 1}, Case{0, 2, 1}, Case{0, 4, 0}}) {
        ui::ui_text_focus_set(host, editor(0).key, c.anchor, c.caret);
        ui::ui_rebuild(host);
        EXPECT_EQ(ui::ui_rich_selection_style_of(kFirstEditor), std::optional<uint8_t>(c.mask))
            << c.anchor << ".." << c.caret;
    }
}

TEST_F(RichEditorTest, LaysOutTheDocumentAndPrintsEveryAttribute) {
    ui::RichStyle s;
    s.bold = s.italic = s.underline = s.strikethrough = true;
    s.size = 18;
    s.color = rt::Str(R"({"rgb":{"red":1,"green":0,"blue":0}})");
    notes.first = ui::RichText{"é and more"_s, {}};
    ui::ui_rich_overlay(notes.first, 0, 2, s);
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    const ui::ViewNode& e = editor(0);
    ASSERT_TRUE(e.layout.text);
    EXPECT_EQ(e.layout.extraHeight, e.layout.text.height() + 12);
    EXPECT_GE(e.layout.frame.height, 60);
    EXPECT_EQ(line(0),
              "RichTextEditor \"é and more\" runs [\"0..1 bold italic underline strikethrough size 18 color "
              "{\\\"rgb\\\":{\\\"red\\\":1,\\\"green\\\":0,\\\"blue\\\":0}}\"]");
    // An editor without a document shows an empty one.
    EXPECT_EQ(line(1), R"(RichTextEditor "" runs [])");
}

} // namespace
