// The tray icon: its declaration in the view tree, the menu model with its command identifiers, the
// native message queue that clicks and choices arrive through, the application of the declaration
// to the status-icon service (a fake that records its calls) and the fixed-size tooltip text.
#include "ui/host/app.hpp"
#include "ui/host/tray.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

struct Scene {
    bool declared = true;
    bool checked = false;
    std::vector<std::string> log;
};
constinit Scene* gScene = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

void frame() {
    Scene& s = *gScene;
    text("Main"_s);
    if (!s.declared) return;
    trayIcon("Fixture is running"_s, "settings"_s, true, [&] {
        menuItem("Show"_s, [] { gScene->log.push_back("show"); });
        menuDivider();
        menu("More"_s, [&] {
            menuItem("Alpha"_s, [] { gScene->log.push_back("alpha"); });
            menuItem(
                "Beta"_s, [] { gScene->log.push_back("beta"); }, ""_s, s.checked);
        });
        menuItem("Later"_s, [] { gScene->log.push_back("later"); });
        ui_disabled(1);
    });
}

// A status-icon service that records what it was asked.
struct FakeShell : ui::TrayShell {
    std::vector<std::string> calls;
    bool light = false;
    void show(const std::vector<uint8_t>& rgba, std::string_view tooltip,
              const std::vector<ui::MenuEntry>& menu) override {
        calls.push_back("show " + std::string(tooltip) + " " + std::to_string(rgba.size()) + " " +
                        std::to_string(menu.size()));
    }
    void remove() override { calls.push_back("remove"); }
    bool lightPanel() override { return light; }
};

// A popup menu that records what it was filled with.
struct RecordingMenu : ui::TrayMenuSink {
    std::vector<std::string> lines;
    std::string indent;
    void item(int64_t id, std::string_view title, bool enabled, bool checked) override {
        lines.push_back(indent + std::to_string(id) + " " + std::string(title) + (enabled ? "" : " grey") +
                        (checked ? " checked" : ""));
    }
    void separator() override { lines.push_back(indent + "-"); }
    bool beginSubmenu(std::string_view title, bool enabled) override {
        lines.push_back(indent + std::string(title) + ">" + (enabled ? "" : " grey"));
        indent += "  ";
        return true;
    }
    void endSubmenu() override { indent.resize(indent.size() - 2); }
};

class TrayTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gScene = &scene;
        ui::ui_host_init(host, "Test"_s, 800, 600, 1, closureOf([] { frame(); }));
        ui::ui_tray_set_shell(&shell);
    }
    void TearDown() override {
        ui::ui_tray_end();
        ui::ui_tray_set_shell(nullptr);
        ui::ui_native_drain(host); // nothing posted by a test reaches the next one
        gScene = nullptr;
        uitest::UiTest::TearDown();
    }
    Scene scene;
    FakeShell shell;
    ui::AppHost host;
};

void rebuild(ui::AppHost& host) {
    host.needsRebuild = true;
    ui::ui_rebuild(host);
}

std::vector<ui::MenuEntry> sampleMenu() {
    auto command = [](const char* title, bool enabled = true) {
        ui::MenuEntry e;
        e.kind = ui::MenuEntry::Kind::Command;
        e.title = rt::Str(title);
        e.enabled = enabled;
        return e;
    };
    ui::MenuEntry sub;
    sub.kind = ui::MenuEntry::Kind::Submenu;
    sub.title = "Sub"_s;
    sub.enabled = false;
    sub.entries = {command("C"), command("D")};
    return {command("A"), command("B", false), ui::MenuEntry{}, sub};
}

TEST_F(TrayTest, MenuItemsAreNumberedInOrderAndRememberTheirPaths) {
    RecordingMenu menu;
    std::vector<int64_t> path;
    std::vector<std::vector<int64_t>> commands;
    ui::ui_tray_fill_menu(menu, sampleMenu(), path, commands);
    // A disabled submenu is greyed and still lists its entries.
    EXPECT_EQ(menu.lines, (std::vector<std::string>{"1 A", "2 B grey", "-", "Sub> grey", "  3 C", "  4 D"}));
    EXPECT_EQ(commands, (std::vector<std::vector<int64_t>>{{0}, {1}, {3, 0}, {3, 1}}));
    EXPECT_TRUE(path.empty());
}

TEST_F(TrayTest, TheDeclarationOfTheTreeReachesTheHostAndTheScriptedDescription) {
    rebuild(host);
    ASSERT_TRUE(host.tray);
    EXPECT_EQ(ui::ui_tray_signature(*host.tray), "settings Fixture is running\n"
                                                 "MenuItem \"Show\"\n"
                                                 "MenuDivider\n"
                                                 "Menu \"More\"\n"
                                                 "  MenuItem \"Alpha\"\n"
                                                 "  MenuItem \"Beta\"\n"
                                                 "MenuItem \"Later\" disabled\n");
    EXPECT_TRUE(host.tray->keepRunning);
    scene.declared = false;
    rebuild(host);
    EXPECT_FALSE(host.tray);
}

TEST_F(TrayTest, ChoicesAndClicksArriveThroughTheNativeQueue) {
    rebuild(host);
    std::vector<std::vector<int64_t>> commands;
    RecordingMenu menu;
    std::vector<int64_t> path;
    ui::ui_tray_fill_menu(menu, host.tray->menu, path, commands);
    ui::ui_tray_choose(commands, 0);                                         // dismissed
    ui::ui_tray_choose(commands, static_cast<int64_t>(commands.size()) + 1); // unknown
    EXPECT_FALSE(ui::ui_native_drain(host));
    ui::ui_tray_choose(commands, 3); // More > Beta
    host.needsRebuild = false;
    EXPECT_TRUE(ui::ui_native_drain(host));
    EXPECT_EQ(scene.log, std::vector<std::string>{"beta"});
    EXPECT_TRUE(host.needsRebuild);

    host.mainWindowHidden = true;
    ui::ui_native_post({ui::NativeMessage::Kind::TrayClicked, {}});
    EXPECT_TRUE(ui::ui_native_drain(host));
    EXPECT_FALSE(host.mainWindowHidden);
    EXPECT_EQ(host.visibilityRequest, 1);
}

TEST_F(TrayTest, PathsThatDoNotEndOnAnEnabledCommandDoNothing) {
    rebuild(host);
    std::vector<std::vector<int64_t>> paths = {{3}, {1}, {2}, {2, 5}, {0, 0}, {9}, {-1}, {}};
    for (const std::vector<int64_t>& p : paths)
        ui::ui_native_post({ui::NativeMessage::Kind::TrayCommand, p});
    EXPECT_TRUE(ui::ui_native_drain(host));
    EXPECT_TRUE(scene.log.empty());
    scene.declared = false;
    rebuild(host);
    ui::ui_native_post({ui::NativeMessage::Kind::TrayCommand, {0}});
    ui::ui_native_drain(host);
    EXPECT_TRUE(scene.log.empty());
}

TEST_F(TrayTest, TheServiceIsTouchedOnlyWhenTheDeclarationChanges) {
    rebuild(host);
    ui::ui_tray_apply(host);
    ui::ui_tray_apply(host);
    EXPECT_EQ(shell.calls, std::vector<std::string>{"show Fixture is running 4096 4"});
    scene.checked = true; // only a checked state: a new signature
    rebuild(host);
    ui::ui_tray_apply(host);
    EXPECT_EQ(shell.calls.size(), 2u);
    scene.declared = false;
    rebuild(host);
    ui::ui_tray_apply(host);
    ui::ui_tray_apply(host);
    EXPECT_EQ(shell.calls.back(), "remove");
    EXPECT_EQ(shell.calls.size(), 3u);
}

TEST_F(TrayTest, TheIconIsDrawnInThePanelsContrastColourAndUnknownNamesAreTransparent) {
    auto opaqueColour = [](const std::vector<uint8_t>& px) -> int {
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i + 3] == 255) return px[i];
        return -1;
    };
    std::vector<uint8_t> white = ui::ui_tray_icon_pixels("settings", false);
    std::vector<uint8_t> black = ui::ui_tray_icon_pixels("settings", true);
    ASSERT_EQ(white.size(), 32u * 32 * 4);
    EXPECT_EQ(opaqueColour(white), 255);
    EXPECT_EQ(opaqueColour(black), 0);
    std::vector<uint8_t> none = ui::ui_tray_icon_pixels("no such icon", false);
    EXPECT_EQ(none, std::vector<uint8_t>(32 * 32 * 4, 0));
}

TEST_F(TrayTest, TextsAreCopiedIntoFixedFieldsWithoutOverflow) {
    char16_t field[128];
    std::string exact(127, 'a');
    EXPECT_EQ(ui::ui_tray_copy_text(exact, field, 128), 127u);
    EXPECT_EQ(field[127], 0);
    EXPECT_EQ(ui::ui_tray_copy_text(exact + "b", field, 128), 127u);
    EXPECT_EQ(field[126], u'a');
    // A character outside the basic plane takes two units and is never split.
    std::string wide = std::string(126, 'a') + "\xF0\x9F\x98\x80";
    EXPECT_EQ(ui::ui_tray_copy_text(wide, field, 128), 126u);
    EXPECT_EQ(ui::ui_tray_copy_text("\xF0\x9F\x98\x80x", field, 4), 3u);
    EXPECT_EQ(field[0], 0xD83D);
    EXPECT_EQ(field[1], 0xDE00);
    EXPECT_EQ(field[2], u'x');
    EXPECT_EQ(field[3], 0);
}

} // namespace
