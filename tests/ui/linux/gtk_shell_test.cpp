// The GTK shell: how GDK's keys, modifiers, wheel steps, buttons, pinches, preedit carets,
// cursor shapes and theme settings become the host's window events (no display needed), a run
// without a display, and one interactive run on a virtual display (only where the test is started
// on one, see tests/support/on_display.sh).
#include "rt/rt.hpp"
#include "ui/host/app.hpp"
#include "ui/input/edit.hpp"
#include "ui/linux/backends.hpp"
#include "ui/linux/gtk_shell.hpp"
#include "ui/view/views.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace rt::literals;

namespace {

// ---- keys ----

struct KeyCase {
    uint32_t keyval;
    const char* named;      // "" for none
    const char* characters; // "" for none
    const char* text;       // what the press types
    bool unnamed;
};

TEST(GtkShellTest, KeysGetTheHostsNamesOrTheirCharacters) {
    const KeyCase cases[] = {
        {GDK_KEY_Alt_L, "alt", "", "", false},
        {GDK_KEY_Alt_R, "alt", "", "", false},
        {GDK_KEY_Control_R, "control", "", "", false},
        {GDK_KEY_Shift_L, "shift", "", "", false},
        {GDK_KEY_Super_L, "command", "", "", false},
        {GDK_KEY_Meta_R, "command", "", "", false},
        {GDK_KEY_Return, "enter", "", "", false},
        {GDK_KEY_KP_Enter, "enter", "", "", false},
        {GDK_KEY_Linefeed, "enter", "", "", false},
        {GDK_KEY_Tab, "tab", "", "", false},
        {GDK_KEY_ISO_Left_Tab, "tab", "", "", false},
        {GDK_KEY_space, "space", "", " ", false},
        {GDK_KEY_Down, "down", "", "", false},
        {GDK_KEY_KP_Left, "left", "", "", false},
        {GDK_KEY_Right, "right", "", "", false},
        {GDK_KEY_Up, "up", "", "", false},
        {GDK_KEY_End, "end", "", "", false},
        {GDK_KEY_Home, "home", "", "", false},
        {GDK_KEY_Page_Down, "pagedown", "", "", false},
        {GDK_KEY_Page_Up, "pageup", "", "", false},
        {GDK_KEY_BackSpace, "backspace", "", "", false},
        {GDK_KEY_Delete, "delete", "", "", false},
        {GDK_KEY_KP_Delete, "delete", "", "", false},
        {GDK_KEY_Insert, "insert", "", "", false},
        {GDK_KEY_Escape, "escape", "", "", false},
        {GDK_KEY_F1, "f1", "", "", false},
        {GDK_KEY_F5, "f5", "", "", false},
        {GDK_KEY_F12, "f12", "", "", false},
        {GDK_KEY_a, "", "a", "a", false},
        {GDK_KEY_A, "", "A", "A", false},
        {GDK_KEY_1, "", "1", "1", false},
        {GDK_KEY_exclam, "", "!", "!", false},
        {GDK_KEY_KP_1, "", "1", "1", false},
        {GDK_KEY_eacute, "", "\xC3\xA9", "\xC3\xA9", false},
        {GDK_KEY_Cyrillic_ya, "", "\xD1\x8F", "\xD1\x8F", false},
        {GDK_KEY_EuroSign, "", "\xE2\x82\xAC", "\xE2\x82\xAC", false},
        // Keys the host has no name for: nothing reaches the views.
        {GDK_KEY_F13, "", "", "", true},
        {GDK_KEY_AudioPlay, "", "", "", true},
        {GDK_KEY_Caps_Lock, "", "", "", true},
        {GDK_KEY_ISO_Level3_Shift, "", "", "", true},
        {GDK_KEY_dead_acute, "", "", "", true},
        {GDK_KEY_VoidSymbol, "", "", "", true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(gdk_keyval_name(c.keyval) ? gdk_keyval_name(c.keyval) : "?");
        ui::WindowEvent::Keyboard press = ui::ui_gtk_keyboard(c.keyval, true, false);
        EXPECT_EQ(press.named, c.named);
        EXPECT_EQ(press.characters, c.characters);
        EXPECT_EQ(press.text, c.text);
        EXPECT_EQ(press.unnamed, c.unnamed);
        EXPECT_TRUE(press.pressed);
        ui::WindowEvent::Keyboard release = ui::ui_gtk_keyboard(c.keyval, false, false);
        EXPECT_EQ(release.named, c.named);
        EXPECT_EQ(release.characters, c.characters);
        EXPECT_EQ(release.text, "") << "a release types nothing";
        EXPECT_FALSE(release.pressed);
    }
}

TEST(GtkShellTest, OnlyPressesRepeat) {
    EXPECT_TRUE(ui::ui_gtk_keyboard(GDK_KEY_a, true, true).repeat);
    EXPECT_FALSE(ui::ui_gtk_keyboard(GDK_KEY_a, false, true).repeat);
}

TEST(GtkShellTest, AKeyRepeatsWhilePressedAgainWithoutARelease) {
    std::unordered_set<uint16_t> down;
    EXPECT_FALSE(ui::ui_gtk_key_repeat(down, 38, true));
    EXPECT_TRUE(ui::ui_gtk_key_repeat(down, 38, true));
    EXPECT_TRUE(ui::ui_gtk_key_repeat(down, 38, true));
    EXPECT_FALSE(ui::ui_gtk_key_repeat(down, 50, true)) << "another key is a first press";
    EXPECT_FALSE(ui::ui_gtk_key_repeat(down, 38, false));
    EXPECT_FALSE(ui::ui_gtk_key_repeat(down, 38, true)) << "after its release a key starts again";
    EXPECT_FALSE(ui::ui_gtk_key_repeat(down, 99, false)) << "a release of a key never seen";
}

// ---- modifiers ----

TEST(GtkShellTest, ModifierBitsComeFromTheStateAndTheModifierKeyItself) {
    struct Case {
        uint32_t state;
        uint32_t keyval;
        bool pressed;
        bool shift, alt, control, logo;
    };
    const Case cases[] = {
        {0, 0, false, false, false, false, false},
        {GDK_SHIFT_MASK, 0, false, true, false, false, false},
        {GDK_MOD1_MASK, 0, false, false, true, false, false},
        {GDK_CONTROL_MASK, 0, false, false, false, true, false},
        {GDK_SUPER_MASK, 0, false, false, false, false, true},
        {GDK_MOD4_MASK, 0, false, false, false, false, true},
        {GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_LOCK_MASK | GDK_BUTTON1_MASK, 0, false, true, false, true,
         false},
        // GDK reports the state before the event: the key's own press or release is applied to it.
        {0, GDK_KEY_Shift_L, true, true, false, false, false},
        {GDK_SHIFT_MASK, GDK_KEY_Shift_R, false, false, false, false, false},
        {0, GDK_KEY_Control_L, true, false, false, true, false},
        {GDK_CONTROL_MASK, GDK_KEY_Control_R, false, false, false, false, false},
        {0, GDK_KEY_Alt_L, true, false, true, false, false},
        {GDK_MOD1_MASK, GDK_KEY_Alt_R, false, false, false, false, false},
        {0, GDK_KEY_Super_L, true, false, false, false, true},
        {GDK_SHIFT_MASK, GDK_KEY_a, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " keyval " << c.keyval);
        ui::WindowEvent::ModifiersChanged m = ui::ui_gtk_modifiers(c.state, c.keyval, c.pressed);
        EXPECT_EQ(m.shift, c.shift);
        EXPECT_EQ(m.alt, c.alt);
        EXPECT_EQ(m.control, c.control);
        EXPECT_EQ(m.logo, c.logo);
    }
}

// ---- pointer ----

TEST(GtkShellTest, WheelStepsArePositiveUpwardsAndToTheLeft) {
    struct Case {
        int direction;
        double dx, dy;
        double x, y;
    };
    const Case cases[] = {
        {GDK_SCROLL_UP, 0, 0, 0, 1},      {GDK_SCROLL_DOWN, 0, 0, 0, -1},
        {GDK_SCROLL_LEFT, 0, 0, 1, 0},    {GDK_SCROLL_RIGHT, 0, 0, -1, 0},
        {GDK_SCROLL_SMOOTH, 0, 1, 0, -1}, {GDK_SCROLL_SMOOTH, -0.5, 2.25, 0.5, -2.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " " << c.dx << "," << c.dy);
        std::optional<ui::WindowEvent::MouseWheel> wheel = ui::ui_gtk_wheel(c.direction, c.dx, c.dy);
        ASSERT_TRUE(wheel);
        EXPECT_TRUE(wheel->lines);
        EXPECT_EQ(wheel->x, c.x);
        EXPECT_EQ(wheel->y, c.y);
        EXPECT_FALSE(std::signbit(wheel->x) && wheel->x == 0) << "no negative zero";
    }
    EXPECT_FALSE(ui::ui_gtk_wheel(GDK_SCROLL_SMOOTH, 0, 0)) << "the end of a touchpad scroll";
    EXPECT_FALSE(ui::ui_gtk_wheel(GDK_SCROLL_SMOOTH, NAN, 1));
    EXPECT_FALSE(ui::ui_gtk_wheel(42, 0, 0));
}

TEST(GtkShellTest, OnlyTheThreeMainButtonsAreReported) {
    EXPECT_EQ(ui::ui_gtk_button(1), 0u);
    EXPECT_EQ(ui::ui_gtk_button(3), 1u);
    EXPECT_EQ(ui::ui_gtk_button(2), 2u);
    EXPECT_FALSE(ui::ui_gtk_button(8));
    EXPECT_FALSE(ui::ui_gtk_button(0));
}

TEST(GtkShellTest, APinchReportsTheChangeOfItsScale) {
    double last = 1;
    EXPECT_FALSE(ui::ui_gtk_pinch_delta(last, GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, 1.0));
    std::optional<double> grow = ui::ui_gtk_pinch_delta(last, GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 1.25);
    ASSERT_TRUE(grow);
    EXPECT_DOUBLE_EQ(*grow, 0.25);
    std::optional<double> shrink = ui::ui_gtk_pinch_delta(last, GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 1.0);
    ASSERT_TRUE(shrink);
    EXPECT_DOUBLE_EQ(*shrink, -0.25);
    EXPECT_FALSE(ui::ui_gtk_pinch_delta(last, GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 1.0)) << "no change";
    EXPECT_FALSE(ui::ui_gtk_pinch_delta(last, GDK_TOUCHPAD_GESTURE_PHASE_END, 1.0));
    // The next pinch starts from its own scale, not from the last one's.
    EXPECT_FALSE(ui::ui_gtk_pinch_delta(last, GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, 1.0));
    std::optional<double> next = ui::ui_gtk_pinch_delta(last, GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, 0.5);
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(*next, -0.5);
}

TEST(GtkShellTest, PreeditCaretsTurnFromCharactersIntoBytes) {
    const std::string text = "a\xC3\xB1\xE2\x82\xAC"
                             "b"; // a, n with tilde, euro sign, b
    EXPECT_EQ(ui::ui_gtk_preedit_caret(text, 0), 0u);
    EXPECT_EQ(ui::ui_gtk_preedit_caret(text, 1), 1u);
    EXPECT_EQ(ui::ui_gtk_preedit_caret(text, 2), 3u);
    EXPECT_EQ(ui::ui_gtk_preedit_caret(text, 3), 6u);
    EXPECT_EQ(ui::ui_gtk_preedit_caret(text, 4), 7u);
    EXPECT_EQ(ui::ui_gtk_preedit_caret(text, 99), 7u) << "clamped to the text";
    EXPECT_EQ(ui::ui_gtk_preedit_caret(text, -3), 0u);
    EXPECT_EQ(ui::ui_gtk_preedit_caret("", 2), 0u);
}

TEST(GtkShellTest, CursorShapesHaveTheirNamesAndHigherShapesNone) {
    EXPECT_STREQ(ui::ui_gtk_cursor_name(0), "default");
    EXPECT_STREQ(ui::ui_gtk_cursor_name(1), "pointer");
    EXPECT_STREQ(ui::ui_gtk_cursor_name(5), "text");
    EXPECT_STREQ(ui::ui_gtk_cursor_name(9), "col-resize");
    EXPECT_STREQ(ui::ui_gtk_cursor_name(10), "row-resize");
    EXPECT_STREQ(ui::ui_gtk_cursor_name(12), "zoom-out");
    EXPECT_EQ(ui::ui_gtk_cursor_name(13), nullptr);
    EXPECT_EQ(ui::ui_gtk_cursor_name(255), nullptr);
}

TEST(GtkShellTest, TheDesktopsThemeIsDarkByItsSchemeItsPreferenceOrItsName) {
    struct Case {
        const char* theme;
        bool preferDark;
        const char* scheme;
        bool dark;
    };
    const Case cases[] = {
        {"Adwaita", false, "", false},
        {"Adwaita", false, "default", false},
        {"Adwaita", false, "prefer-dark", true},
        {"Adwaita", true, "", true},
        {"Adwaita-dark", false, "", true},
        {"Arc-Dark", false, "", true},
        {"Adwaita:dark", false, "", true},
        {"Darkness", false, "", false},
        {"Adwaita-dark", true, "prefer-light", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.theme << " " << c.preferDark << " " << c.scheme);
        EXPECT_EQ(ui::ui_gtk_theme_dark(c.theme, c.preferDark, c.scheme), c.dark);
    }
}

TEST(GtkShellTest, HtmlFromTheClipboardIsReadAsUtf8WhateverItsEncoding) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"<b>x</b>", "<b>x</b>"},
        {"<b>\xC3\xA9</b>", "<b>\xC3\xA9</b>"},
        {"<p>\0\0"s, "<p>"},
        {"\xFF\xFE<\0p\0>\0\xE9\0"s, "<p>\xC3\xA9"},
        {"\xFE\xFF\0<\0p\0>\x20\xAC"s, "<p>\xE2\x82\xAC"},
        {"<\0p\0>\0"s, "<p>"},
        {"\xFF\xFE=\xD8\0\xDE"s, "\xF0\x9F\x98\x80"},
        {"\xFF\xFE\0\xD8x\0"s, "\xEF\xBF\xBDx"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(ui::ui_gtk_html_text(c.bytes), c.text);
    }
}

// ---- runs ----

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

TEST(GtkShellDeathTest, WithoutADisplayTheInteractiveRunEndsWithAMessage) {
    EXPECT_EXIT(
        {
            unsetenv("ROVIR_SCRIPT");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            ui::ui_set_shell(nullptr);
            ui::ui_linux_install_backends();
            ui::runApp("Shell"_s, 320, 200, 1, [] { ui::views::text("Hello"_s); });
        },
        testing::ExitedWithCode(1), "error: can't open a window: no display is available");
}

// What the interactive run saw, filled in by closures on the UI thread.
struct Watch {
    ui::AppHost* host = nullptr;
    int64_t answer = 0;
    bool closed = false;
    std::string title;
    double width = 0;
    double height = 0;
    int inked = 0; // dark pixels on the screen
    std::string copied;
    std::string copiedPlain;
    std::string copiedHtml;
    std::string accessName; // what assistive technology reads of the window and its one view
    int accessChildren = 0;
    AtkRole childRole = ATK_ROLE_INVALID;
    std::string childName;
    int childWidth = 0;
    AtkRole buttonRole = ATK_ROLE_INVALID;
    std::string buttonName;
    std::string buttonAction;
    bool buttonFocusable = false;
    double resizedWidth = 0; // the laid-out root after the window was made larger
    double resizedHeight = 0;
};
constinit Watch* gWatch = nullptr;

// Once the window has its new size laid out, asks it to close as the window manager would.
void closeOnceResized() {
    Watch& w = *gWatch;
    const ui::Rect& root = w.host->view.window.tree.root.layout.frame;
    if (root.width != 400 || root.height != 250) {
        ui::after(0.02, [] { closeOnceResized(); });
        return;
    }
    w.resizedWidth = root.width;
    w.resizedHeight = root.height;
    w.closed = true;
    gtk_window_close(GTK_WINDOW(ui::ui_gtk_window_widget(w.host->native.window)));
}

// Looks at the window on the screen and at what reaches it, then makes it larger. Its accessible
// was asked for before; the tree follows with a paint, so until it is there, it waits.
void lookAround() {
    Watch& w = *gWatch;
    GtkWidget* window = ui::ui_gtk_window_widget(w.host->native.window);
    AtkObject* access = gtk_widget_get_accessible(gtk_bin_get_child(GTK_BIN(window)));
    if (atk_object_get_n_accessible_children(access) == 0) {
        ui::after(0.02, [] { lookAround(); });
        return;
    }
    w.accessName = atk_object_get_name(access);
    w.accessChildren = atk_object_get_n_accessible_children(access);
    if (AtkObject* child = atk_object_ref_accessible_child(access, 0)) {
        w.childRole = atk_object_get_role(child);
        w.childName = atk_object_get_name(child);
        gint x = 0, y = 0, height = 0;
        atk_component_get_extents(ATK_COMPONENT(child), &x, &y, &w.childWidth, &height, ATK_XY_WINDOW);
        g_object_unref(child);
    }
    if (AtkObject* button = atk_object_ref_accessible_child(access, 1)) {
        w.buttonRole = atk_object_get_role(button);
        w.buttonName = atk_object_get_name(button);
        if (atk_action_get_n_actions(ATK_ACTION(button)) == 1)
            w.buttonAction = atk_action_get_name(ATK_ACTION(button), 0);
        AtkStateSet* states = atk_object_ref_state_set(button);
        w.buttonFocusable = atk_state_set_contains_state(states, ATK_STATE_FOCUSABLE);
        g_object_unref(states);
        g_object_unref(button);
    }
    w.title = gtk_window_get_title(GTK_WINDOW(window));
    w.width = w.host->view.window.clientWidth;
    w.height = w.host->view.window.clientHeight;
    if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(window), 0, 0, 320, 200)) {
        int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
        const guchar* pixels = gdk_pixbuf_read_pixels(shot);
        for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
            for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
                const guchar* p = pixels + y * stride + x * channels;
                if (p[0] < 128 && p[1] < 128 && p[2] < 128) ++w.inked;
            }
        g_object_unref(shot);
    }
    // The text views' system clipboard is the desktop's: what goes on it comes back through it.
    ui::Clipboard clipboard{ui::ClipboardKind::System};
    ui::ui_clipboard_put_text(clipboard, "Copied \xC3\xA9"_s);
    w.copied = std::string(ui::ui_clipboard_get_text(clipboard).value_or(""_s).view());
    ui::ui_clipboard_set_rich(clipboard, "bold"_s, "<b>bold</b>"_s);
    w.copiedPlain = std::string(ui::ui_clipboard_get_text(clipboard).value_or(""_s).view());
    w.copiedHtml = std::string(ui::ui_clipboard_get_html(clipboard).value_or(""_s).view());
    gtk_window_resize(GTK_WINDOW(window), 400, 250);
    ui::after(0.02, [] { closeOnceResized(); });
}

// Once the first frame is on the screen (until then it tries again through a timer), starts a
// background task whose result, delivered to the idle loop, sets a timer that looks at the window
// and closes it.
void closeOncePainted() {
    Watch& w = *gWatch;
    if (!w.host->native.window || ui::ui_gtk_frames_painted() == 0) {
        ui::after(0.02, [] { closeOncePainted(); });
        return;
    }
    // Assistive technology looks at the window for the first time.
    GtkWidget* window = ui::ui_gtk_window_widget(w.host->native.window);
    gtk_widget_get_accessible(gtk_bin_get_child(GTK_BIN(window)));
    ui::spawnTask<int64_t>([]() -> int64_t { return 6 * 7; },
                           [](int64_t answer) {
                               gWatch->answer = answer;
                               ui::after(0.05, [] { lookAround(); });
                           });
}

// One interactive run: the main window opens with its title and size and paints its first frame
// (its text shows on the screen, and to assistive technology); a background task started once the
// window is quiet wakes the loop from its thread, a timer set then fires at its deadline, the
// clipboard carries text both ways, a larger window is laid out anew, and closing the window as the
// window manager would ends the run normally. Nothing else wakes the loop: a missing wake-up or
// deadline leaves it waiting (and CTest's time-out fails the test).
TEST(GtkShellDisplay, TheMainWindowOpensPaintsAndClosingItEndsTheRun) {
    const char* wanted = std::getenv("ZED_GTK_DISPLAY_TEST");
    if (!wanted || std::string(wanted) != "1")
        GTEST_SKIP() << "runs only on the virtual display of its CTest";
    ui::AppHost host;
    ui::ui_host_init(host, "Shell Test"_s, 320, 200, 1, closureOf([] {
                         using namespace ui::views;
                         vstack(4, [] {
                             text("Hello"_s);
                             button("Press"_s, [] {});
                         });
                     }));
    const ui::ShellOps& shell = ui::ui_gtk_shell();
    ui::ui_set_shell(&shell);
    std::string error;
    ASSERT_TRUE(shell.createLoop(error)) << error;
    ui::ui_set_wake_target(shell.wake);

    Watch watch;
    watch.host = &host;
    gWatch = &watch;
    ui::after(0.05, [] { closeOncePainted(); });

    EXPECT_EQ(shell.runLoop(host, error), 0) << error;
    EXPECT_EQ(watch.answer, 42);
    EXPECT_TRUE(watch.closed);
    EXPECT_TRUE(host.quitRequested);
    EXPECT_EQ(watch.title, "Shell Test");
    EXPECT_EQ(watch.width, 320);
    EXPECT_EQ(watch.height, 200);
    EXPECT_TRUE(host.view.hasTree);
    // "Hello" and "Press" in dark letters on white: some pixels, far fewer than the window has.
    EXPECT_GT(watch.inked, 10);
    EXPECT_LT(watch.inked, 320 * 200 / 10);
    EXPECT_EQ(watch.copied, "Copied \xC3\xA9");
    EXPECT_EQ(watch.copiedPlain, "bold");
    EXPECT_EQ(watch.copiedHtml, "<b>bold</b>");
    EXPECT_EQ(watch.accessName, "Shell Test");
    EXPECT_EQ(watch.accessChildren, 2);
    EXPECT_EQ(watch.childRole, ATK_ROLE_LABEL);
    EXPECT_EQ(watch.childName, "Hello");
    EXPECT_GT(watch.childWidth, 10);
    EXPECT_EQ(watch.buttonRole, ATK_ROLE_PUSH_BUTTON);
    EXPECT_EQ(watch.buttonName, "Press");
    EXPECT_EQ(watch.buttonAction, "click");
    EXPECT_TRUE(watch.buttonFocusable);
    EXPECT_EQ(watch.resizedWidth, 400);
    EXPECT_EQ(watch.resizedHeight, 250);

    // A second loop is refused.
    std::string again;
    EXPECT_FALSE(shell.createLoop(again));
    EXPECT_EQ(again, "the event loop has been created before");

    shell.closeWindow(host.native.window);
    host.native.window = nullptr;
    ui::ui_exit_release_timers();
    ui::ui_set_wake_target(nullptr);
    ui::ui_set_shell(nullptr);
    gWatch = nullptr;
}

} // namespace
