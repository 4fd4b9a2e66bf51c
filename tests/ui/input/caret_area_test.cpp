// The caret rectangle of the focused text view and the input method's cursor area sent after a frame.
#include "ui/host/app.hpp"
#include "ui/input/caret_area.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

constinit std::vector<ui::CaretRect>* gSent = nullptr;
constinit rt::Str* gName = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

class CaretAreaTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gSent = &sent;
        gName = &name;
        ops.setImeArea = [](ui::NativeWindow*, double x, double y, double w, double h) {
            gSent->push_back({true, x, y, w, h});
        };
        ui::ui_set_shell(&ops);
        ui::ui_host_init(host, "Test"_s, 400, 300, 1, closureOf([] {
                             vstack([] { textField("Name"_s, rt::Lens<rt::Str>::of(*gName)); }).padding(20);
                         }));
        ui::ui_rebuild(host);
        // Any non-null window: the fake shell never looks at it.
        host.native.window = reinterpret_cast<ui::NativeWindow*>(&host);
    }
    void TearDown() override {
        host.native.window = nullptr;
        ui::ui_set_shell(nullptr);
        gSent = nullptr;
        gName = nullptr;
        uitest::UiTest::TearDown();
    }
    uint64_t fieldKey() { return host.view.window.tree.root.children.at(0).children.at(0).key; }
    void caretAt(int64_t offset) {
        ui::ui_text_focus_set(host, fieldKey(), offset, offset);
        ui::ui_rebuild(host);
    }

    rt::Str name = "abc"_s;
    std::vector<ui::CaretRect> sent;
    ui::ShellOps ops;
    ui::AppHost host;
};

TEST_F(CaretAreaTest, TheCaretSitsInTheFocusedFieldAndMovesWithTheOffset) {
    EXPECT_FALSE(ui::ui_caret_rect(host).present); // no focus
    caretAt(0);
    ui::CaretRect start = ui::ui_caret_rect(host);
    ASSERT_TRUE(start.present);
    EXPECT_EQ(start.width, 1.5);
    EXPECT_GT(start.height, 0);
    const ui::Rect field = host.view.window.tree.root.children.at(0).children.at(0).layout.frame;
    EXPECT_GE(start.x, field.x);
    EXPECT_LT(start.x, field.x + field.width);
    EXPECT_GE(start.y, field.y);
    EXPECT_LE(start.y + start.height, field.y + field.height);
    caretAt(3);
    ui::CaretRect end = ui::ui_caret_rect(host);
    ASSERT_TRUE(end.present);
    EXPECT_GT(end.x, start.x);
    EXPECT_EQ(end.y, start.y);
}

TEST_F(CaretAreaTest, TheAreaIsSentOnceWhileStillAndAgainWhenItComesBack) {
    caretAt(1);
    ui::ui_ime_area_update(host);
    ui::ui_ime_area_update(host);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ui::ui_caret_rect(host));
    ui::ui_text_focus_clear(host);
    ui::ui_ime_area_update(host); // gone: nothing sent, but forgotten
    EXPECT_EQ(sent.size(), 1u);
    caretAt(1);
    ui::ui_ime_area_update(host);
    EXPECT_EQ(sent.size(), 2u); // the same place, sent again
    caretAt(2);
    ui::ui_ime_area_update(host);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_GT(sent[2].x, sent[1].x);
}

} // namespace

namespace {

constinit rt::Str* gLow = nullptr;

// A field low in a scroll view of a 400 by 300 window, with more content below it.
class WindowCaretTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gLow = &low;
        ui::ui_host_init(host, "Test"_s, 400, 300, 1, closureOf([] {
                             scroll([] {
                                 vstack([] {
                                     text("Top"_s).height(200);
                                     textField("Low"_s, rt::Lens<rt::Str>::of(*gLow));
                                     text("Below"_s).height(400);
                                 });
                             });
                         }));
        ui::ui_rebuild(host);
    }
    void TearDown() override {
        gLow = nullptr;
        uitest::UiTest::TearDown();
    }
    ui::ViewNode& scrollView() { return host.view.window.tree.root.children.at(0); }
    uint64_t fieldKey() { return scrollView().children.at(0).children.at(1).key; }
    double scrolled() { return host.view.window.maps.verticalScroll[scrollView().key]; }
    void rebuild() {
        host.needsRebuild = true;
        ui::ui_rebuild(host);
    }

    rt::Str low = "abc"_s;
    ui::AppHost host;
};

TEST_F(WindowCaretTest, ACaretNearTheBottomEdgeScrollsTwelveUnitsClearOfIt) {
    // The field fits: a caret in it well above the bottom edge scrolls nothing.
    ui::ui_text_focus_set(host, fieldKey(), 1, 1);
    rebuild();
    ui::CaretRect caret = ui::ui_caret_rect(host);
    ASSERT_TRUE(caret.present);
    ASSERT_LT(caret.y + caret.height + 12, 300);
    EXPECT_TRUE(host.view.keyboard.ensureCaretVisible);
    EXPECT_FALSE(ui::ui_window_caret_into_view(host));
    EXPECT_FALSE(host.view.keyboard.ensureCaretVisible);
    EXPECT_EQ(scrolled(), 0);

    // A smaller window puts the caret 5 units above the bottom: the view scrolls by 7.
    double bottom = caret.y + caret.height;
    host.view.window.clientHeight = bottom + 5;
    rebuild();
    host.view.keyboard.ensureCaretVisible = true;
    EXPECT_TRUE(ui::ui_window_caret_into_view(host));
    EXPECT_DOUBLE_EQ(scrolled(), 7);
    // Only once per caret move.
    EXPECT_FALSE(ui::ui_window_caret_into_view(host));
    EXPECT_DOUBLE_EQ(scrolled(), 7);
}

} // namespace
