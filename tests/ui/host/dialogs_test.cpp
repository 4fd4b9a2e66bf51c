// The file, folder and message dialogs (through a fake shell, and in their scripted forms), the toast
// slot and its layout, and the overlays that the host draws for the toast, the tooltip, a drag and a
// collapsed ribbon group.
#include "ui/host/app.hpp"
#include "ui/host/dialogs.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/paint/paint.hpp"
#include "ui/host/script.hpp"
#include "ui/host/services.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

// What the fake shell was asked and what it answers.
struct FakeShell {
    std::optional<std::string> path;
    int box = ui::kBoxDismissed;
    std::string label;
    int calls = 0;
    ui::FileDialogSetup setup;
    bool save = false;
    std::string name;
    ui::MessageBoxRequest request;
};
constinit FakeShell* gFake = nullptr;

ui::ShellOps fakeOps() {
    ui::ShellOps ops;
    ops.fileDialog = [](ui::NativeWindow*, const ui::FileDialogSetup& setup, bool save,
                        std::string_view name) -> std::optional<std::string> {
        ++gFake->calls;
        gFake->setup = setup;
        gFake->save = save;
        gFake->name = std::string(name);
        return gFake->path;
    };
    ops.folderDialog = [](ui::NativeWindow*, std::string_view title) -> std::optional<std::string> {
        ++gFake->calls;
        gFake->setup.title = std::string(title);
        return gFake->path;
    };
    ops.messageBox = [](ui::NativeWindow*, const ui::MessageBoxRequest& request, std::string& label) {
        ++gFake->calls;
        gFake->request = request;
        label = gFake->label;
        return gFake->box;
    };
    return ops;
}

class DialogTest : public uitest::UiTest {
protected:
    void SetUp() override {
        if (const char* s = std::getenv("ROVIR_SCRIPT")) savedScript = std::string(s);
        unsetenv("ROVIR_SCRIPT");
        gFake = &fake;
        ops = fakeOps();
        ui::ui_set_shell(&ops);
        while (ui::ui_script_answer_take()) {
        }
        ui::ui_toast_slot().reset();
        ui::ui_clock_set_virtual(0);
    }
    void TearDown() override {
        ui::ui_set_shell(nullptr);
        gFake = nullptr;
        if (savedScript)
            setenv("ROVIR_SCRIPT", savedScript->c_str(), 1);
        else
            unsetenv("ROVIR_SCRIPT");
        while (ui::ui_script_answer_take()) {
        }
        ui::ui_toast_slot().reset();
        uitest::UiTest::TearDown();
    }
    void scripted() { setenv("ROVIR_SCRIPT", "", 1); }
    void answer(std::string_view text) { ui::ui_script_answer_push(ui::ScriptAnswer{false, rt::Str(text)}); }
    void cancel() { ui::ui_script_answer_push(ui::ScriptAnswer{true, rt::Str()}); }

    FakeShell fake;
    ui::ShellOps ops;
    std::optional<std::string> savedScript;
};

std::string textOf(const std::optional<rt::Str>& s) {
    return s ? std::string(s->view()) : std::string("<none>");
}

// ---- file dialogs ----

TEST_F(DialogTest, SaveAnswersGetTheFirstExtensionUnlessTheyEndInOne) {
    struct Case {
        int32_t kind;
        std::vector<rt::Str> extensions;
        const char* answer;
        const char* expected;
    };
    const Case cases[] = {
        {1, {".dxf"_s}, "C:/a/plan", "C:/a/plan.dxf"},
        {1, {".dxf"_s}, "C:/a/PLAN.DXF", "C:/a/PLAN.DXF"},
        {0, {".dxf"_s}, "C:/a/plan", "C:/a/plan"},
        {0, {".dxf"_s}, "C:/a/PLAN.DXF", "C:/a/PLAN.DXF"},
        {1, {"dwg"_s, "dxf"_s}, "x.txt", "x.txt.dwg"},
        {1, {"dwg"_s, "..DXF"_s}, "x.dxf", "x.dxf"},
        {1, {"..Dwg"_s}, "x", "x.Dwg"}, // the first extension in its given case, dots gone
        {1, {}, "x", "x"},
        {0x100, {"dxf"_s}, "x", "x"}, // only the low byte chooses save
    };
    for (const Case& c : cases) {
        rt::List<rt::Str> extensions;
        for (const rt::Str& e : c.extensions)
            extensions.push(e);
        fake.path = c.answer;
        EXPECT_EQ(textOf(ui::ui_file_dialog(c.kind, "T"_s, "n"_s, extensions)), c.expected) << c.answer;
        scripted();
        answer(c.answer);
        EXPECT_EQ(textOf(ui::ui_file_dialog(c.kind, "T"_s, "n"_s, extensions)), c.expected) << c.answer;
        unsetenv("ROVIR_SCRIPT");
    }
}

TEST_F(DialogTest, TheShellGetsOneFilterOfTheStrippedExtensionsAndTheProposedName) {
    fake.path = "/tmp/p.dxf";
    ui::ui_file_dialog(1, "Save Plan"_s, "plan"_s, rt::List<rt::Str>{".dxf"_s, "dwg"_s});
    EXPECT_TRUE(fake.save);
    EXPECT_EQ(fake.setup.title, "Save Plan");
    EXPECT_EQ(fake.name, "plan");
    ASSERT_TRUE(fake.setup.filter.has_value());
    EXPECT_EQ(fake.setup.filter->name, ".dxf, .dwg");
    EXPECT_EQ(fake.setup.filter->extensions, (std::vector<std::string>{"dxf", "dwg"}));
    // An open dialog proposes no name; no extensions give no filter.
    ui::ui_file_dialog(0, ""_s, "plan"_s, rt::List<rt::Str>());
    EXPECT_FALSE(fake.save);
    EXPECT_EQ(fake.name, "");
    EXPECT_EQ(fake.setup.title, "");
    EXPECT_FALSE(fake.setup.filter.has_value());
    // Dismissed: none, without an extension added.
    fake.path.reset();
    EXPECT_FALSE(ui::ui_file_dialog(1, "T"_s, "plan"_s, rt::List<rt::Str>{"dxf"_s}).has_value());
}

TEST_F(DialogTest, APathThatIsNotUtf8IsRepairedWithReplacementCharacters) {
    fake.path = std::string("/tmp/a\xff.txt");
    EXPECT_EQ(textOf(ui::ui_file_dialog(0, "T"_s, ""_s, rt::List<rt::Str>())), "/tmp/a\xEF\xBF\xBD.txt");
    EXPECT_EQ(textOf(ui::ui_folder_dialog("F"_s)), "/tmp/a\xEF\xBF\xBD.txt");
    EXPECT_EQ(fake.setup.title, "F");
}

TEST_F(DialogTest, ScriptedDialogsTakeOneAnswerEachAndCancelWhenNoneIsLeft) {
    scripted();
    answer("/plans");
    cancel();
    answer("/second");
    EXPECT_EQ(textOf(ui::ui_folder_dialog("F"_s)), "/plans");
    EXPECT_EQ(textOf(ui::ui_file_dialog(0, "T"_s, ""_s, rt::List<rt::Str>())), "<none>");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ui::ui_alert(0, "Done"_s, ""_s, "OK"_s, ""_s, 0)); // an alert takes no answer
    EXPECT_EQ(textOf(ui::ui_folder_dialog("F"_s)), "/second");
    EXPECT_FALSE(ui::ui_folder_dialog("F"_s).has_value()); // the queue is empty
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fake.calls, 0); // the shell is never asked under a script
}

// ---- message boxes ----

TEST_F(DialogTest, ScriptedMessageBoxesPrintTheirLine) {
    scripted();
    testing::internal::CaptureStdout();
    answer("anything");
    EXPECT_TRUE(ui::ui_alert(1, "Delete"_s, "Really?"_s, "Delete"_s, "Keep"_s, 1));
    cancel();
    EXPECT_FALSE(ui::ui_alert(1, "Delete"_s, ""_s, "Delete"_s, "Keep"_s, 2));
    EXPECT_FALSE(ui::ui_alert(1, "Delete"_s, ""_s, "Delete"_s, "Keep"_s, 2)); // nothing queued
    EXPECT_TRUE(ui::ui_alert(0, "Saved"_s, ""_s, "OK"_s, "Never shown"_s, 0));
    EXPECT_TRUE(ui::ui_alert(0x200, "Saved"_s, "All of it"_s, "OK"_s, "x"_s, 0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Confirm Delete Really? [Keep] [Delete]\n"
                                                      "Confirm Delete [Keep] [Delete]\n"
                                                      "Confirm Delete [Keep] [Delete]\n"
                                                      "Alert Saved\n"
                                                      "Alert Saved All of it\n");
}

TEST_F(DialogTest, AMessageBoxConfirmsOnOkOrOnItsConfirmButton) {
    struct Case {
        int box;
        const char* label;
        bool expected;
    };
    const Case cases[] = {
        {ui::kBoxOk, "", true},
        {ui::kBoxDismissed, "", false},
        {ui::kBoxCustom, "Delete", true},
        {ui::kBoxCustom, "Keep", false},
    };
    for (const Case& c : cases) {
        fake.box = c.box;
        fake.label = c.label;
        EXPECT_EQ(ui::ui_alert(1, "Delete"_s, "Really?"_s, "Delete"_s, "Keep"_s, 2), c.expected) << c.label;
    }
    EXPECT_TRUE(fake.request.confirmation);
    EXPECT_EQ(fake.request.title, "Delete");
    EXPECT_EQ(fake.request.message, "Really?");
    EXPECT_EQ(fake.request.confirmText, "Delete");
    EXPECT_EQ(fake.request.cancelText, "Keep");
    EXPECT_EQ(fake.request.level, 2u);
    // Without a shell nothing can confirm.
    ui::ui_set_shell(nullptr);
    EXPECT_FALSE(ui::ui_alert(0, "A"_s, ""_s, "OK"_s, ""_s, 0));
}

// ---- the toast ----

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

class ToastTest : public DialogTest {
protected:
    void start(
        double width, double height, rt::Fn<void()> frame = [] { text("Body"_s); }) {
        ui::ui_host_init(host, "Test"_s, width, height, 1, closureOf(std::move(frame)));
        ui::ui_rebuild(host);
    }
    ui::AppHost host;
};

TEST_F(ToastTest, TheToastIsCentredAtTheBottomAndReportsOnlyChanges) {
    start(400, 300);
    ui::ui_toast("Saved"_s, 2);
    ASSERT_TRUE(ui::ui_toast_update(host));
    ASSERT_TRUE(host.view.toast.has_value());
    const ui::ShownTooltip& t = *host.view.toast;
    EXPECT_EQ(t.width, t.layout.width() + 32);
    EXPECT_EQ(t.height, t.layout.height() + 16);
    EXPECT_EQ(t.x, std::round((400 - t.width) * 0.5));
    EXPECT_EQ(t.y, std::round(300 - t.height - 24));
    EXPECT_FALSE(ui::ui_toast_update(host)); // the same text: no change
    ui::ui_clock_set_virtual(1.99);
    EXPECT_FALSE(ui::ui_toast_update(host));
    EXPECT_EQ(ui::ui_toast_deadline(), 2.0);
    ui::ui_clock_set_virtual(2);
    EXPECT_TRUE(ui::ui_toast_update(host)); // expired: removed
    EXPECT_FALSE(host.view.toast.has_value());
    EXPECT_FALSE(ui::ui_toast_update(host));
}

TEST_F(ToastTest, DurationsAndReplacement) {
    start(400, 300);
    struct Case {
        double seconds;
        double deadline;
    };
    const Case cases[] = {{std::numeric_limits<double>::infinity(), 2.5},
                          {std::numeric_limits<double>::quiet_NaN(), 2.5},
                          {-3, 0},
                          {4, 4}};
    for (const Case& c : cases) {
        ui::ui_toast("Hi"_s, c.seconds);
        EXPECT_EQ(ui::ui_toast_deadline(), c.deadline) << c.seconds;
    }
    // Two toasts in one frame: only the second shows.
    ui::ui_toast("First"_s, 5);
    ui::ui_toast("Second"_s, 5);
    EXPECT_TRUE(ui::ui_toast_update(host));
    EXPECT_EQ(host.view.toast->text, "Second"_s);
    ui::ui_toast("Third"_s, 5);
    EXPECT_TRUE(ui::ui_toast_update(host)); // a new text is a change
    // An empty message takes it away at the next update.
    ui::ui_toast(""_s, 5);
    EXPECT_FALSE(ui::ui_toast_deadline().has_value());
    EXPECT_TRUE(ui::ui_toast_update(host));
    EXPECT_FALSE(host.view.toast.has_value());
    // A negative duration expires at the next update.
    ui::ui_toast("Gone"_s, -3);
    EXPECT_FALSE(ui::ui_toast_update(host));
    EXPECT_FALSE(host.view.toast.has_value());
}

TEST_F(ToastTest, InANarrowWindowTheToastWrapsAndStaysInside) {
    start(100, 20);
    ui::ui_toast("A rather long message that has to wrap in a narrow window"_s, 3);
    ASSERT_TRUE(ui::ui_toast_update(host));
    const ui::ShownTooltip& t = *host.view.toast;
    EXPECT_LE(t.layout.width(), 80 + 1e-9);
    EXPECT_GT(t.layout.height(), 20); // more than one line
    EXPECT_EQ(t.x, std::round((100 - t.width) * 0.5));
    EXPECT_EQ(t.y, 4); // never above 4
}

TEST_F(ToastTest, TheIdleStepWakesForTheToastAndTheDumpShowsIt) {
    start(400, 300);
    ui::ui_toast("Saved"_s, 3);
    std::optional<double> wake = ui::ui_app_idle(host);
    ASSERT_TRUE(wake.has_value());
    EXPECT_LE(*wake, 3.0);
    EXPECT_TRUE(host.view.toast.has_value());
    ui::ui_clock_set_virtual(3);
    ui::ui_app_idle(host);
    EXPECT_FALSE(host.view.toast.has_value());
}

// ---- the tooltip ----

TEST_F(ToastTest, TheTooltipKeepsInsideTheWindowAndGoesAboveThePointerNearTheBottom) {
    struct Case {
        double x, y;
        bool above;
    };
    const Case cases[] = {{10, 10, false}, {290, 10, false}, {20, 90, true}};
    for (const Case& c : cases) {
        start(300, 100,
              [] { text("Help"_s).frame(ui::views::Frame().width(300).height(100)).help("Shows how"_s); });
        ui::ui_clock_set_virtual(1);
        ui::ui_pointer_track(host, c.x, c.y);
        ui::ui_clock_set_virtual(1.59);
        EXPECT_FALSE(ui::ui_tooltip_update(host));
        ui::ui_clock_set_virtual(1.6);
        ASSERT_TRUE(ui::ui_tooltip_update(host)) << c.x;
        const ui::ShownTooltip& t = *host.view.tooltip.shown;
        EXPECT_EQ(t.width, t.layout.width() + 16);
        EXPECT_EQ(t.height, t.layout.height() + 10);
        EXPECT_EQ(t.x, std::max(std::min(12 + c.x, 300 - t.width - 4), 4.0)) << c.x;
        EXPECT_EQ(t.y, c.above ? std::max(c.y - t.height - 8, 4.0) : 20 + c.y) << c.y;
        // Painted as a panel with its text 8 and 5 in.
        rt::List<ui::CanvasCommand> commands;
        ui::PaintContext context;
        context.commands = &commands;
        ui::ui_paint_host_overlays(context, host);
        ASSERT_EQ(commands.back().kind(), ui::CanvasCommandKind::DrawText);
        const auto& text = std::get<ui::CanvasCommand::DrawText>(commands.back().payload);
        EXPECT_EQ(text.transform.dx, t.x + 8);
        EXPECT_EQ(text.transform.dy, t.y + 5);
    }
}

// ---- overlays ----

// Every point of a path, controls included.
ui::Rect boundsOf(const ui::CanvasPath& path) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const ui::PathElement& e : path) {
        const double xs[3] = {e.x0, e.x1, e.x2}, ys[3] = {e.y0, e.y1, e.y2};
        for (int i = 0; i < e.pointCount(); ++i) {
            x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]);
            x1 = std::max(x1, xs[i]), y1 = std::max(y1, ys[i]);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

struct Drawn {
    ui::Rect rect;
    ui::Rgba8 colour;
};

rt::List<ui::CanvasCommand> overlays(ui::AppHost& host, double scale = 1) {
    rt::List<ui::CanvasCommand> commands;
    ui::PaintContext context;
    context.commands = &commands;
    context.scale = scale;
    ui::ui_paint_host_overlays(context, host);
    return commands;
}

std::vector<Drawn> fills(const rt::List<ui::CanvasCommand>& commands) {
    std::vector<Drawn> out;
    for (const ui::CanvasCommand& c : commands)
        if (const auto* f = std::get_if<ui::CanvasCommand::Fill>(&c.payload))
            out.push_back({boundsOf(f->path), f->color});
    return out;
}

void expectRect(const ui::Rect& got, const ui::Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.width, want.width, 1e-9);
    EXPECT_NEAR(got.height, want.height, 1e-9);
}

TEST_F(ToastTest, TheToastIsADarkPillOverAShadowWithItsText) {
    start(400, 300);
    ui::ui_toast("Saved"_s, 3);
    ui::ui_toast_update(host);
    const ui::ShownTooltip& t = *host.view.toast;
    rt::List<ui::CanvasCommand> commands = overlays(host);
    std::vector<Drawn> f = fills(commands);
    ASSERT_EQ(f.size(), 2u);
    expectRect(f[0].rect, {t.x - 1, t.y + 1, t.width + 2, t.height + 2});
    EXPECT_EQ(f[0].colour, (ui::Rgba8{0, 0, 0, 30}));
    expectRect(f[1].rect, {t.x, t.y, t.width, t.height});
    EXPECT_EQ(f[1].colour, (ui::Rgba8{0x2c, 0x2c, 0x2e, 240}));
    ASSERT_EQ(commands.back().kind(), ui::CanvasCommandKind::DrawText);
    const auto& text = std::get<ui::CanvasCommand::DrawText>(commands.back().payload);
    EXPECT_EQ(text.transform.dx, t.x + 16);
    EXPECT_EQ(text.transform.dy, t.y + 8);
}

TEST_F(ToastTest, TheTooltipIsAPanelInTheAppearanceOfTheMoment) {
    start(300, 200);
    ui::ShownTooltip tip;
    tip.text = "Help"_s;
    tip.x = 20, tip.y = 30, tip.width = 60, tip.height = 24;
    host.view.tooltip.shown = tip;
    for (bool dark : {false, true}) {
        ui::svc::ui_set_dark(dark);
        rt::List<ui::CanvasCommand> commands = overlays(host);
        std::vector<Drawn> f = fills(commands);
        ASSERT_EQ(f.size(), 2u);
        expectRect(f[0].rect, {19, 31, 62, 26});
        EXPECT_EQ(f[0].colour, (ui::Rgba8{0, 0, 0, 26}));
        expectRect(f[1].rect, {20, 30, 60, 24});
        EXPECT_EQ(f[1].colour, dark ? (ui::Rgba8{0x2c, 0x2c, 0x2e, 255}) : (ui::Rgba8{255, 255, 255, 255}));
        const auto* border = std::get_if<ui::CanvasCommand::Stroke>(&commands[2].payload);
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(border->color,
                  dark ? (ui::Rgba8{0x4c, 0x4c, 0x50, 255}) : (ui::Rgba8{0xc7, 0xc7, 0xcc, 255}));
    }
}

TEST_F(ToastTest, ADragPreviewFollowsThePointerInATranslucentLayer) {
    start(400, 300, [] {
        vstack([] {
            text("Top"_s).frame(ui::views::Frame().width(100).height(30));
            text("Drag me"_s).frame(ui::views::Frame().width(80).height(20)).draggable("payload"_s);
        });
    });
    const ui::ViewNode& source = host.view.window.tree.root.children[0].children[1];
    const ui::Rect frame = source.layout.frame;
    ui::ui_dnd_begin(host, source.key, frame.x + 10, frame.y + 5);
    ui::ui_dnd_over(host, 200, 150);
    ASSERT_NE(host.view.pointer.dnd.phase, 2);
    rt::List<ui::CanvasCommand> commands = overlays(host, 2);
    ASSERT_GE(commands.size(), 5);
    // The layer clips to the preview grown by 8, at opacity 0.8.
    const auto* layer = std::get_if<ui::CanvasCommand::PushLayer>(&commands[0].payload);
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->opacity, 0.8f);
    ui::Rect preview{190, 145, frame.width, frame.height};
    expectRect(boundsOf(layer->mask),
               {preview.x - 8, preview.y - 8, preview.width + 16, preview.height + 16});
    std::vector<Drawn> f = fills(commands);
    ASSERT_GE(f.size(), 2u);
    expectRect(f[0].rect, {preview.x - 2, preview.y + 1, preview.width + 4, preview.height + 4});
    EXPECT_EQ(f[0].colour, (ui::Rgba8{0, 0, 0, 30}));
    expectRect(f[1].rect, preview);
    // The view itself, painted apart and moved to the preview in device pixels.
    const auto* picture = std::get_if<ui::CanvasCommand::Picture>(&commands[commands.size() - 2].payload);
    ASSERT_NE(picture, nullptr);
    EXPECT_DOUBLE_EQ(picture->transform.dx, (preview.x - frame.x) * 2);
    EXPECT_DOUBLE_EQ(picture->transform.dy, (preview.y - frame.y) * 2);
    EXPECT_EQ(commands.back().kind(), ui::CanvasCommandKind::PopLayer);
    // A drag whose source left the tree shows nothing.
    host.view.pointer.dnd.source = 999999;
    EXPECT_EQ(overlays(host).size(), 0);
}

TEST_F(ToastTest, AnOpenCollapsedRibbonGroupShowsItsCommandsInAPanel) {
    static rt::Str selected = "Home"_s;
    selected = "Home"_s;
    start(120, 300, [] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] {
                ribbonGroup("Clipboard"_s, 60, [] {
                    ribbonButton("Paste"_s, 60, true);
                    ribbonButton("Copy"_s, 61, true);
                });
                ribbonGroup("Font"_s, 82, [] {
                    ribbonButton("Bold"_s, 60, true);
                    ribbonButton("Italic"_s, 61, true);
                });
            });
        });
    });
    const ui::ViewNode& font = host.view.window.tree.root.children.at(0).children.at(0).children.at(1);
    ASSERT_TRUE(font.layout.collapsed);
    const ui::Rect popup = font.layout.popup;
    size_t closed = overlays(host).size();
    EXPECT_EQ(closed, 0);
    ui::ui_drop_down_state() = ui::DropDownState{true, font.key};
    rt::List<ui::CanvasCommand> commands = overlays(host);
    std::vector<Drawn> f = fills(commands);
    ASSERT_GE(f.size(), 2u);
    expectRect(f[0].rect, {popup.x - 1.5, popup.y + 1.5, popup.width + 3, popup.height + 3});
    EXPECT_EQ(f[0].colour, (ui::Rgba8{0, 0, 0, 26}));
    expectRect(f[1].rect, popup);
    EXPECT_EQ(f[1].colour, (ui::Rgba8{255, 255, 255, 255}));
    // The two commands' labels and the group's title, centred in the band 75 below the top.
    size_t texts = 0;
    const ui::CanvasCommand::DrawText* last = nullptr;
    for (const ui::CanvasCommand& c : commands)
        if (const auto* t = std::get_if<ui::CanvasCommand::DrawText>(&c.payload)) ++texts, last = t;
    EXPECT_GE(texts, 3u);
    ASSERT_NE(last, nullptr);
    const ui::svc::TextLayout& title = font.layout.text;
    EXPECT_DOUBLE_EQ(last->transform.dx, popup.x + (popup.width - title.width()) / 2);
    EXPECT_DOUBLE_EQ(last->transform.dy, popup.y + 75 + (18 - title.height()) / 2);
    // A group recorded open that is not collapsed draws nothing.
    ui::ui_drop_down_state() =
        ui::DropDownState{true, host.view.window.tree.root.children.at(0).children.at(0).children.at(0).key};
    EXPECT_EQ(overlays(host).size(), 0);
    ui::ui_drop_down_state() = ui::DropDownState{};
    selected = rt::Str();
}

} // namespace
