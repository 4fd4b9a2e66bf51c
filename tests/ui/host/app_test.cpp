// The application host: timers on the host clock, the completion queue and background tasks, the
// rebuild pass (build rounds, appear closures, autofocus, size notices), windows, closing and
// quitting, queued files, and menus as data.
#include "rt/env.hpp"
#include "rt/startup.hpp"
#include "ui/host/app.hpp"
#include "ui/host/describe.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/icons.hpp"
#include "ui/paint/svg.hpp"
#include "ui/text/markdown.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

// What the closures of a test record; closures reach it through a pointer that the test sets.
struct Log {
    std::vector<std::string> events;
    int64_t frames = 0;
};
constinit Log* gLog = nullptr;

void note(std::string event) {
    gLog->events.push_back(std::move(event));
}

class HostTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gLog = &log;
        ui::ui_clock_set_virtual(0);
    }
    void TearDown() override {
        ui::ui_exit_release_timers();
        // Results of tasks that a test left behind must not reach the next test.
        for (int i = 0; i < 200 && ui::ui_task_count() > 0; ++i) {
            ui::ui_drain_completions();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ui::ui_drain_completions();
        (void)ui_take_quit_request();
        gLog = nullptr;
        uitest::UiTest::TearDown();
    }
    Log log;
};

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

void initHost(ui::AppHost& host, rt::Fn<void()> frame, double width = 800, double height = 600) {
    ui::ui_host_init(host, "Test"_s, width, height, 1, closureOf(std::move(frame)));
}

std::string treeOf(ui::AppHost& host) {
    std::string out;
    if (host.view.hasTree) ui::ui_describe_tree(host.view.window.tree.root, 0, out, false, host.view);
    return out;
}

// ---- timers ----

TEST_F(HostTest, OneShotTimersDueTogetherRunInTheOrderTheyWereScheduled) {
    ui::after(1, [] { note("first"); });
    ui::after(1, [] { note("second"); });
    ui::after(-1, [] { note("negative delay"); });
    EXPECT_TRUE(ui::ui_timers_fire());
    EXPECT_EQ(log.events, std::vector<std::string>{"negative delay"});
    ui::ui_clock_set_virtual(1);
    EXPECT_TRUE(ui::ui_timers_fire());
    EXPECT_EQ(log.events, (std::vector<std::string>{"negative delay", "first", "second"}));
    EXPECT_FALSE(ui::ui_timers_fire());
    EXPECT_EQ(ui::ui_timer_count(), 0u);
}

TEST_F(HostTest, RepeatingTimerKeepsItsCadenceWhateverTheLatenessOfThePass) {
    ui::ui_clock_set_virtual(10);
    ui::every(1, [] { note("tick"); });
    EXPECT_EQ(ui::ui_timers_earliest_due(), 11.0);
    ui::ui_clock_set_virtual(13.7);
    EXPECT_TRUE(ui::ui_timers_fire());
    EXPECT_EQ(log.events.size(), 1u); // once per pass, catching up over the next passes
    EXPECT_EQ(ui::ui_timers_earliest_due(), 12.0);
    ui::ui_timers_fire();
    ui::ui_timers_fire();
    EXPECT_EQ(log.events.size(), 3u);
    EXPECT_EQ(ui::ui_timers_earliest_due(), 14.0);
    EXPECT_FALSE(ui::ui_timers_fire());
}

TEST_F(HostTest, ARepeatingTimerThatCancelsItselfRunsOnce) {
    static int64_t id = 0;
    id = ui::every(1, [] {
        note("tick");
        ui_timer_cancel(id);
    });
    for (double t : {1.0, 2.0, 3.0}) {
        ui::ui_clock_set_virtual(t);
        ui::ui_timers_fire();
    }
    EXPECT_EQ(log.events.size(), 1u);
    EXPECT_EQ(ui::ui_timer_count(), 0u);
}

TEST_F(HostTest, IntervalsBelowAMillisecondAreRaisedAndCancelZeroRemovesNothing) {
    for (double interval : {0.0, -5.0, std::nan("")})
        ui::every(interval, [] { note("tick"); });
    ui::after(5, [] { note("late"); });
    ui_timer_cancel(0);
    EXPECT_EQ(ui::ui_timer_count(), 4u);
    ui::ui_clock_set_virtual(0.001);
    EXPECT_TRUE(ui::ui_timers_fire());
    EXPECT_EQ(log.events.size(), 3u); // each at most once per pass
    EXPECT_EQ(ui::ui_timers_earliest_due(), 0.002);
}

TEST_F(HostTest, ARepeatingTimerMovesBehindATimerAddedAfterIt) {
    ui::every(1, [] { note("A"); });
    ui::after(1.5, [] { note("B"); });
    ui::ui_clock_set_virtual(1);
    ui::ui_timers_fire();
    ui::ui_clock_set_virtual(2);
    ui::ui_timers_fire();
    EXPECT_EQ(log.events, (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(HostTest, ATimerAddedDuringAPassWaitsForTheNextPass) {
    ui::after(0, [] {
        note("outer");
        ui::after(0, [] { note("inner"); });
    });
    ui::ui_timers_fire();
    EXPECT_EQ(log.events, std::vector<std::string>{"outer"});
    ui::ui_timers_fire();
    EXPECT_EQ(log.events, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(HostTest, IdsOfTheUiThreadAreNeverReused) {
    int64_t a = ui::every(1, [] {});
    int64_t b = ui::ui_next_id();
    int64_t c = ui::every(1, [] {});
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
}

// ---- completion queue and background tasks ----

std::atomic<int> gWakes{0};

TEST_F(HostTest, PostsBeforeADrainCauseOneWakeUpAndArriveInPostingOrder) {
    gWakes = 0;
    ui::ui_drain_completions();
    ui::ui_completion_wake_consumed();
    ui::ui_set_wake_target([] { gWakes += 1; });
    static std::vector<int64_t> lines;
    lines.clear();
    ui::ui_set_completion_handler(ui::CompletionKind::ProcessLine,
                                  [](ui::Completion& m) { lines.push_back(m.id); });
    std::thread worker([] {
        for (int64_t i = 1; i <= 50; ++i) {
            ui::Completion m;
            m.kind = ui::CompletionKind::ProcessLine;
            m.id = i;
            m.bytes = "line";
            ui::ui_post_completion(std::move(m));
        }
    });
    worker.join();
    EXPECT_EQ(gWakes.load(), 1);
    ui::ui_completion_wake_consumed();
    EXPECT_TRUE(ui::ui_drain_completions());
    ASSERT_EQ(lines.size(), 50u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], static_cast<int64_t>(i + 1));
    EXPECT_FALSE(ui::ui_drain_completions());
    ui::ui_set_completion_handler(ui::CompletionKind::ProcessLine, nullptr);
    ui::ui_set_wake_target(nullptr);
}

TEST_F(HostTest, AMessageOfWorkThatIsGoneIsTakenAndRunsNothing) {
    ui::Completion m;
    m.kind = ui::CompletionKind::TaskDone;
    m.id = 987654321;
    ui::ui_post_completion(std::move(m));
    EXPECT_TRUE(ui::ui_drain_completions());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(HostTest, ATaskDeliversItsResultOnTheUiThreadNeverInsideTheSpawn) {
    std::thread::id ui = std::this_thread::get_id();
    static std::thread::id deliveredOn;
    int64_t id = ui::spawnTask<int64_t>([]() -> int64_t { return 6 * 7; },
                                        [](int64_t v) {
                                            note("done " + std::to_string(v));
                                            deliveredOn = std::this_thread::get_id();
                                        });
    EXPECT_GT(id, 0);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(ui::ui_background_pending());
    for (int i = 0; i < 2000 && ui::ui_background_pending(); ++i) {
        if (!ui::ui_drain_completions()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(log.events, std::vector<std::string>{"done 42"});
    EXPECT_EQ(deliveredOn, ui);
    EXPECT_FALSE(ui::ui_background_pending());
}

TEST_F(HostTest, AWindowlessProgramEndsOnceItsTimersAndTasksAreDone) {
    ui::after(0, [] { note("timer"); });
    ui::spawnTask<int64_t>([]() -> int64_t { return 1; }, [](int64_t) { note("task"); });
    rt_run_pending();
    EXPECT_EQ(log.events.size(), 2u);
    EXPECT_EQ(ui::ui_timer_count(), 0u);
    EXPECT_FALSE(ui::ui_background_pending());
    rt_run_pending(); // nothing left: returns at once
}

// ---- rebuild pass ----

TEST_F(HostTest, AFrameThatAlwaysChangesStateBuildsEightTimesAndStaysDirty) {
    ui::AppHost host;
    initHost(host, [] {
        gLog->frames += 1;
        // A view that is new in every build runs its appear closure, which asks for another build.
        ui_id(static_cast<uint64_t>(gLog->frames));
        text("x"_s);
        ui::ui_set_handler(ui::kOnAppear, closureOf([] {}));
    });
    ui::ui_rebuild(host);
    EXPECT_EQ(log.frames, 8);
    EXPECT_TRUE(host.needsRebuild);
}

TEST_F(HostTest, AppearRunsOnceForAViewAndAgainWhenItComesBack) {
    static bool shown = true;
    shown = true;
    ui::AppHost host;
    initHost(host, [] {
        gLog->frames += 1;
        if (shown) {
            text("hello"_s);
            ui::ui_set_handler(ui::kOnAppear, closureOf([] { note("appear"); }));
        }
    });
    ui::ui_rebuild(host);
    EXPECT_EQ(log.events, std::vector<std::string>{"appear"});
    EXPECT_EQ(log.frames, 2); // the appear closure asked for one more build
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_EQ(log.events.size(), 1u);
    shown = false;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    shown = true;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(HostTest, TheLastNewAutofocusFieldTakesTheFocusWithTheCaretAtItsEnd) {
    static rt::Str first, second;
    static bool withSecond = false;
    first = "abc"_s;
    second = "hello"_s;
    withSecond = false;
    ui::AppHost host;
    initHost(host, [] {
        vstack([] {
            textField("First"_s, rt::Lens<rt::Str>::of(first)).autofocus();
            if (withSecond) textField("Second"_s, rt::Lens<rt::Str>::of(second)).autofocus();
        });
    });
    ui::ui_rebuild(host);
    ASSERT_TRUE(host.view.textFocus.focused);
    uint64_t firstKey = host.view.textFocus.key;
    EXPECT_EQ(host.view.textFocus.caret, 3);
    EXPECT_EQ(host.view.textFocus.anchor, 3);

    // A field that was there before does not take the focus again; the new one does.
    withSecond = true;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_NE(host.view.textFocus.key, firstKey);
    EXPECT_EQ(host.view.textFocus.caret, 5);
    host.view.textFocus = ui::TextFocus();
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_FALSE(host.view.textFocus.focused);
}

TEST_F(HostTest, ASizeNoticeIsDeliveredOnceWhileTheSizeStaysTheSame) {
    ui::AppHost host;
    initHost(host, [] {
        text("sized"_s).frame(Frame().width(120).height(40)).padding(5);
        rt::Fn<void(double, double)> onSize = [](double w, double h) {
            note("size " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
        };
        ui::ui_set_handler(ui::kOnSize, ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(
                                                               rt::Fn<void(double, double)>::invoker()),
                                                           onSize.release()));
    });
    ui::ui_rebuild(host);
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], "size 110x30"); // the frame less its padding
}

TEST_F(HostTest, DeclaredWindowsComeInSignedKeyOrderAndGoAwayWithTheirDeclaration) {
    static bool open1 = true, open2 = true;
    open1 = open2 = true;
    ui::AppHost host;
    initHost(host, [] {
        text("main"_s);
        window("One"_s, rt::Lens<bool>::of(open1), 300, 200, [] { text("in one"_s); });
        window("Two"_s, rt::Lens<bool>::of(open2), 640.5, 480, [] { text("in two"_s); });
    });
    ui::ui_rebuild(host);
    std::vector<ui::DeclaredWindow> declared = ui::ui_declared_windows(host);
    ASSERT_EQ(declared.size(), 2u);
    EXPECT_LT(static_cast<int64_t>(declared[0].key), static_cast<int64_t>(declared[1].key));
    ui::WindowKey two = declared[0].title.view() == "Two" ? declared[0].key : declared[1].key;

    // Closing the active secondary window clears its open binding; the next pass drops it and the
    // main window becomes active again.
    ASSERT_TRUE(ui::ui_window_switch(host, two));
    EXPECT_TRUE(ui::ui_window_switch(host, two));
    EXPECT_EQ(treeOf(host), "Window \"Two\"\n  Text \"in two\"\n");
    ui::ui_window_close_request(host);
    EXPECT_FALSE(open2);
    ui::ui_rebuild(host);
    EXPECT_EQ(host.view.key, 0u);
    EXPECT_EQ(ui::ui_declared_windows(host).size(), 1u);
    EXPECT_FALSE(ui::ui_window_switch(host, two));
    EXPECT_FALSE(host.quitRequested);
}

TEST_F(HostTest, ClosingTheMainWindowAsksItsCloseHandlerElseQuits) {
    static bool withHandler = true;
    withHandler = true;
    ui::AppHost host;
    initHost(host, [] {
        vstack([] { text("body"_s); });
        if (withHandler) ui::ui_set_handler(ui::kOnClose, closureOf([] { note("close asked"); }));
    });
    ui::ui_rebuild(host);
    ui::ui_app_quit(host);
    EXPECT_EQ(log.events, std::vector<std::string>{"close asked"});
    EXPECT_FALSE(host.quitRequested);
    withHandler = false;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    ui::ui_app_quit(host);
    EXPECT_TRUE(host.quitRequested);
}

TEST_F(HostTest, AQuitRequestFromTheApplicationReachesTheHost) {
    ui::AppHost host;
    initHost(host, [] { text("x"_s); });
    ui_request_quit();
    ui::ui_requests_apply(host);
    EXPECT_TRUE(host.quitRequested);
}

TEST_F(HostTest, QueuedFilesWaitForAnOpenFileHandlerThenArriveInOrder) {
    static bool withHandler = false;
    withHandler = false;
    ui::AppHost host;
    initHost(host, [] {
        gLog->frames += 1;
        text("x"_s);
        if (!withHandler) return;
        rt::Fn<void(rt::StringObject*)> open = [](rt::StringObject* path) {
            note("open " + rt::Str::adopt(path).str());
        };
        ui::ui_set_handler(
            ui::kOnOpenFile,
            ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void(rt::StringObject*)>::invoker()),
                               open.release()));
    });
    host.openFileQueue = {"a.dxf"_s, "b.dxf"_s};
    ui::ui_rebuild(host);
    EXPECT_FALSE(ui::ui_open_files_deliver(host));
    EXPECT_EQ(host.openFileQueue.size(), 2u);
    withHandler = true;
    host.needsRebuild = true;
    log.frames = 0;
    ui::ui_rebuild(host);
    EXPECT_EQ(log.events, (std::vector<std::string>{"open a.dxf", "open b.dxf"}));
    EXPECT_TRUE(host.openFileQueue.empty());
    EXPECT_EQ(log.frames, 2); // the pass ran once more after the handler took the files
}

TEST_F(HostTest, DismissingAPopoverClosesOnlyTheOneDeclaredLast) {
    static bool first = true, second = true;
    first = second = true;
    ui::AppHost host;
    initHost(host, [] {
        text("anchor one"_s);
        popover(rt::Lens<bool>::of(first), 1, [] { text("first"_s); });
        text("anchor two"_s);
        popover(rt::Lens<bool>::of(second), 1, [] { text("second"_s); });
    });
    ui::ui_rebuild(host);
    ASSERT_EQ(ui::ui_popover_list(host).size(), 2u);
    ui_dismiss_popover();
    ui::ui_requests_apply(host);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(host.needsRebuild);
}

// ---- menus ----

TEST_F(HostTest, ShortcutTexts) {
    struct Case {
        const char* text;
        const char* read; // "" for none
    };
    for (const Case& c : std::initializer_list<Case>{{"cmd+s", "cmd+s"},
                                                     {"Command+Shift+Z", "cmd+shift+z"},
                                                     {"ctrl+s", ""},
                                                     {"shift+F5", ""},
                                                     {"\u2318\u21E7S", "cmd+shift+s"},
                                                     {"alt+f4", ""},
                                                     {" Alt+Enter ", "alt+enter"},
                                                     {"cmd++", "cmd++"},
                                                     {"cmd+", ""},
                                                     {"hyper+x", ""},
                                                     {"", ""}}) {
        std::optional<ui::MenuShortcut> s = ui::ui_parse_shortcut(c.text);
        EXPECT_EQ(s ? ui::ui_shortcut_text(*s) : std::string(), c.read) << c.text;
    }
}

TEST_F(HostTest, MenuModelOfDeclaredViews) {
    ui::FrameResult frame = ui::buildFrame([] {
        vstack([] {
            menuItem(
                "Open"_s, [] {}, "cmd+o"_s);
            menuDivider();
            menu("Recent"_s, [] { menuItem("a.dxf"_s, [] {}); });
            menuItem("Quit"_s, [] {});
            ui_disabled(1);
            menu("Hidden"_s, [] { menuItem("x"_s, [] {}); });
            ui_clipped(0);
        });
        menu("Off"_s, [] { menuItem("Inner"_s, [] {}); });
        ui_disabled(1);
        menu("Empty"_s, [] {});
    });
    // Hide the second menu after the build, as the hidden modifier would.
    ui::ViewNode& stack = frame.root.children[0];
    stack.children[4].hidden = true;
    std::vector<ui::MenuEntry> entries = ui::ui_menu_model_of_children(frame.root);
    EXPECT_EQ(ui::ui_menu_entries_inline(entries),
              "MenuItem \"Open\" cmd+o, MenuDivider, Menu \"Recent\" [MenuItem \"a.dxf\"], MenuItem \"Quit\" "
              "disabled, "
              "Menu \"Off\" disabled [MenuItem \"Inner\" disabled], Menu \"Empty\" []");
    std::string text;
    ui::ui_menu_text(entries, 1, text);
    EXPECT_NE(text.find("  MenuItem \"Quit\" disabled\n"), std::string::npos);
    EXPECT_NE(text.find("  Menu \"Off\" disabled\n    MenuItem \"Inner\" disabled\n"), std::string::npos);
    EXPECT_EQ(ui::ui_menu_entries_inline({}), "");
}

ui::MenuEntry command(const char* title, rt::Fn<void()> action = {}) {
    ui::MenuEntry e;
    e.kind = ui::MenuEntry::Kind::Command;
    e.title = rt::Str(title);
    e.action = closureOf(std::move(action));
    return e;
}

TEST_F(HostTest, ChoosingMenuItemsByPath) {
    ui::AppHost host;
    initHost(host, [] { text("x"_s); });
    ui::ui_rebuild(host);
    ui::MenuEntry file;
    file.kind = ui::MenuEntry::Kind::Submenu;
    file.title = "File"_s;
    file.entries.push_back(command("Open", [] { note("open"); }));
    ui::MenuEntry disabled = command("Save", [] { note("save"); });
    disabled.enabled = false;
    file.entries.push_back(disabled);
    ui::MenuEntry zoom = command("Zoom");
    zoom.role = ui::MenuRole::Zoom;
    file.entries.push_back(zoom);
    std::vector<ui::MenuEntry> bar = {file};

    auto choose = [&](std::vector<rt::Str> path) {
        rt::Result<void> r = ui::ui_menu_choose(host, bar, path);
        return r ? std::string("ok") : std::string(r.error().view());
    };
    EXPECT_EQ(choose({}), "name a menu, then an item in it");
    EXPECT_EQ(choose({"Edit"_s}), "no menu item Edit");
    EXPECT_EQ(choose({"File"_s, "Close"_s}), "no menu item File > Close");
    EXPECT_EQ(choose({"File"_s, "Open"_s, "More"_s}), "Open has no items");
    EXPECT_EQ(choose({"File"_s}), "ok");
    EXPECT_EQ(choose({"File"_s, "Save"_s}), "ok");
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(choose({"File"_s, "Open"_s}), "ok");
    EXPECT_EQ(log.events, std::vector<std::string>{"open"});
    EXPECT_TRUE(host.needsRebuild);
    EXPECT_EQ(choose({"File"_s, "Zoom"_s}), "ok");
    EXPECT_EQ(choose({"File"_s, "Zoom"_s}), "ok");
    EXPECT_EQ(host.pendingWindowCommands, (std::vector<uint8_t>{12, 12}));
}

TEST_F(HostTest, TheMenuBarGainsTheStandardMenus) {
    static bool withBar = true;
    withBar = true;
    ui::AppHost host;
    initHost(host, [] {
        text("x"_s);
        if (!withBar) return;
        menuList(1, [] {
            menu("Edit"_s, [] {
                menuItem(
                    "Find"_s, [] {}, "cmd+f"_s);
            });
            menuItem("Stray"_s, [] {});
            menu("Tools"_s, [] {
                menuItem(
                    "Measure"_s, [] {}, "cmd+z"_s);
            });
        });
    });
    ui::ui_rebuild(host);
    std::string text;
    ui::ui_menu_text(host.menuBar, 0, text);
    EXPECT_EQ(text, "Menu \"Edit\"\n"
                    "  MenuItem \"Undo\"\n" // the application took cmd+z
                    "  MenuItem \"Redo\" cmd+shift+z\n"
                    "  MenuItem \"Cut\" cmd+x\n"
                    "  MenuItem \"Copy\" cmd+c\n"
                    "  MenuItem \"Paste\" cmd+v\n"
                    "  MenuItem \"Select All\" cmd+a\n"
                    "  MenuDivider\n"
                    "  MenuItem \"Find\" cmd+f\n"
                    "  MenuDivider\n"
                    "  MenuItem \"Quit\" cmd+q\n"
                    "Menu \"Tools\"\n"
                    "  MenuItem \"Measure\" cmd+z\n");
    withBar = false;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_TRUE(host.menuBar.empty());
    EXPECT_FALSE(host.hasMenuBar);
}

TEST_F(HostTest, AHostDrawnMenuBarMovesTheMainWindowsContentDown) {
    ui::AppHost host;
    initHost(host, [] {
        text("x"_s);
        menuList(1, [] { menu("File"_s, [] { menuItem("Open"_s, [] {}); }); });
    });
    ui::ui_rebuild(host);
    EXPECT_EQ(host.view.window.tree.root.layout.frame.y, 26);
    host.menuBarNative = true;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_EQ(host.view.window.tree.root.layout.frame.y, 0);
}

} // namespace

namespace {

// A window shell that only records fullscreen changes.
constinit std::vector<bool>* gFullscreenCalls = nullptr;
constinit bool gShellFullscreen = false;

TEST(WindowRequests, FullscreenIsCarriedOutByTheNextPaintedWindowAndPublished) {
    std::vector<bool> calls;
    gFullscreenCalls = &calls;
    gShellFullscreen = false;
    ui::ShellOps ops;
    ops.setFullscreen = [](ui::NativeWindow*, bool on) {
        gFullscreenCalls->push_back(on);
        gShellFullscreen = on;
    };
    ops.isFullscreen = [](ui::NativeWindow*) { return gShellFullscreen; };
    ui::ui_set_shell(&ops);
    int stand = 0; // any window: the fake shell never looks at it
    auto* window = reinterpret_cast<ui::NativeWindow*>(&stand);

    ui_set_fullscreen(true);
    EXPECT_FALSE(ui_is_fullscreen()) << "nothing changes before a window is painted";
    ui::ui_window_requests_paint(nullptr); // no native window (a script): the request waits
    EXPECT_TRUE(calls.empty());
    ui::ui_window_requests_paint(window);
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_TRUE(ui_is_fullscreen());
    ui::ui_window_requests_paint(window); // taken once; the flag is read again on every paint
    EXPECT_EQ(calls.size(), 1u);
    gShellFullscreen = false;             // the user left fullscreen through the desktop
    ui::ui_window_requests_paint(window);
    EXPECT_FALSE(ui_is_fullscreen());
    ui_set_fullscreen(false);
    ui::ui_window_requests_paint(window);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));

    ui::ui_set_shell(nullptr);
    gFullscreenCalls = nullptr;
}

} // namespace

namespace {

TEST(ShutdownClear, EmptiesThePaintersCaches) {
    // Fill the caches the way painting does: an icon picture, a Markdown layout of a shown view,
    // a cached canvas picture and a decoded image.
    ui::ui_icons_install();
    ASSERT_TRUE(ui::ui_svg_picture(ui::ui_builtin_icon_row(0).svg, 0xFF000000u));
    ui::HostWindow w = uitest::layoutOnce(300, 200, [] { markdown("Some *text*"_s); });
    ui::ui_picture_cache().set(42, ui::PictureCacheEntry{});
    ASSERT_GT(ui::ui_svg_cache_size(), 0u);
    ASSERT_GT(ui::ui_markdown_cache_size(), 0u);
    ASSERT_GT(ui::ui_picture_cache().size(), 0);
    ui::ui_shutdown_clear();
    EXPECT_EQ(ui::ui_svg_cache_size(), 0u);
    EXPECT_EQ(ui::ui_markdown_cache_size(), 0u);
    EXPECT_EQ(ui::ui_picture_cache().size(), 0);
    EXPECT_EQ(ui::ui_image_cache().entries.size(), 0);
}

} // namespace
