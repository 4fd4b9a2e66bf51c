// Pointer input of the host: the hit test, presses and releases through window events, click
// counting and capture, hover and the tooltip timer, the gestures (sliders, splits, drag and drop),
// the wheel, and the window-event dispatch around them.
#include "rt/startup.hpp"
#include "ui/host/app.hpp"
#include "ui/view/controls.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/host/describe.hpp"
#include "ui/host/host_menus.hpp"
#include "ui/host/script.hpp"
#include "ui/text/markdown.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/views.hpp"
#include "ui/input/window_event.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

// What the test frames show and what their closures record.
struct State {
    std::vector<std::string> events;
    int64_t presses = 0;
    int64_t taps = 0;
    bool lamp = false;
    double level = 0;
    double splitAt = 100;
    bool targeted = false;
    rt::Str dropped;
    double dropX = -1, dropY = -1;
};
constinit State* gS = nullptr;

void note(std::string event) {
    gS->events.push_back(std::move(event));
}

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

class PointerTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gS = &state;
        ui::ui_clock_set_virtual(0);
    }
    void TearDown() override {
        gS = nullptr;
        unsetenv("ROVIR_DEBUG_EVENTS");
        uitest::UiTest::TearDown();
    }

    void start(rt::Fn<void()> frame, double width = 400, double height = 300) {
        ui::ui_host_init(host, "Test"_s, width, height, 1, closureOf(std::move(frame)));
        ui::ui_rebuild(host);
    }

    const ui::ViewNode& root() { return host.view.window.tree.root; }
    ui::Rect frameAt(std::initializer_list<size_t> path) {
        const ui::ViewNode* n = &root();
        for (size_t i : path)
            n = &n->children.at(i);
        return n->layout.frame;
    }

    void send(ui::WindowEvent event) { ui::ui_window_event(host, host.native.window, event); }
    void moveTo(double x, double y) { send({ui::WindowEvent::CursorMoved{x, y}}); }
    void mouse(bool pressed, uint32_t which = 0) { send({ui::WindowEvent::MouseButton{pressed, which}}); }
    void clickAt(double x, double y) {
        moveTo(x, y);
        mouse(true);
        mouse(false);
    }

    State state;
    ui::AppHost host;
};

double midX(const ui::Rect& r) {
    return r.x + r.width / 2;
}
double midY(const ui::Rect& r) {
    return r.y + r.height / 2;
}

rt::Fn<void(ui::PointerEvent&)> logPointer() {
    return [](ui::PointerEvent& e) {
        note("phase " + std::to_string(e.phase) + " button " + std::to_string(e.button) + " clicks " +
             std::to_string(e.clickCount));
    };
}

// ---- hit testing ----

TEST_F(PointerTest, HitKindsFollowTheViewUnderThePoint) {
    start([] {
        vstack(4, ui::StackAlignment::start, [] {
            button("Go"_s, [] {});
            toggle("Lamp"_s, rt::Lens<bool>::of(gS->lamp));
            slider(rt::Lens<double>::of(gS->level), 0, 1).frame(Frame().width(100));
            text("Tap"_s).onTap([] {});
            text("Drag"_s).onDrag([](double, double) {});
            text("Pad"_s).onPointer(logPointer());
            text("Plain"_s);
            // A disabled button leaves the press to its container's handlers.
            vstack([] { button("Off"_s, [] {}).disabled(); }).onTap([] {});
        });
    });
    struct Case {
        size_t child;
        ui::HitKind kind;
    };
    const Case cases[] = {
        {0, ui::HitKind::Button},  {1, ui::HitKind::Toggle},      {2, ui::HitKind::Slider},
        {3, ui::HitKind::Tap},     {4, ui::HitKind::DragHandler}, {5, ui::HitKind::PointerView},
        {6, ui::HitKind::Nothing}, {7, ui::HitKind::Tap},
    };
    for (const Case& c : cases) {
        ui::Rect r = frameAt({0, c.child});
        ui::HitResult hit = ui::ui_hit_test(host, midX(r), midY(r));
        EXPECT_EQ(hit.kind, c.kind) << "child " << c.child;
    }
}

TEST_F(PointerTest, SplitDividerIsHitThreePixelsAroundIt) {
    start([] {
        split(
            true,
            [] {
                text("Left"_s).fillWidth();
                text("Right"_s).fillWidth();
            },
            rt::Lens<double>::of(gS->splitAt));
    });
    const ui::ViewNode& s = root().children.at(0);
    ASSERT_FALSE(s.layout.hitRects.empty());
    const ui::HitRect& d = s.layout.hitRects.front();
    double y = d.y + d.height / 2;
    EXPECT_EQ(ui::ui_hit_test(host, d.x - 2, y).kind, ui::HitKind::Divider);
    EXPECT_NE(ui::ui_hit_test(host, d.x - 4, y).kind, ui::HitKind::Divider);
}

TEST_F(PointerTest, ModalPopoverTakesPointsOutsideIt) {
    static bool shown = true;
    start([] {
        vstack([] {
            button("Under"_s, [] { note("under"); });
            popover(rt::Lens<bool>::of(shown), 4, [] { text("Sheet"_s); });
        });
    });
    ui::Rect under = frameAt({0, 0});
    ui::HitResult hit = ui::ui_hit_test(host, midX(under), midY(under));
    EXPECT_NE(hit.kind, ui::HitKind::Button);
}

// ---- presses and clicks ----

TEST_F(PointerTest, ReleaseOverThePressedButtonClicksIt) {
    start([] {
        vstack(20, ui::StackAlignment::start, [] {
            button("One"_s, [] { note("one"); });
            button("Two"_s, [] { note("two"); });
        });
    });
    ui::Rect one = frameAt({0, 0}), two = frameAt({0, 1});
    clickAt(midX(one), midY(one));
    EXPECT_EQ(state.events, std::vector<std::string>{"one"});
    // Pressed on one, released over the other: neither is clicked.
    moveTo(midX(one), midY(one));
    mouse(true);
    moveTo(midX(two), midY(two));
    mouse(false);
    EXPECT_EQ(state.events, std::vector<std::string>{"one"});
}

TEST_F(PointerTest, ClickOnToggleFlipsItsBinding) {
    start([] { toggle("Lamp"_s, rt::Lens<bool>::of(gS->lamp), [] { note("changed"); }); });
    ui::Rect r = frameAt({0});
    clickAt(midX(r), midY(r));
    EXPECT_TRUE(state.lamp);
    EXPECT_EQ(state.events, std::vector<std::string>{"changed"});
    clickAt(midX(r), midY(r));
    EXPECT_FALSE(state.lamp);
}

TEST_F(PointerTest, ClickOnTextFieldFocusesItWithTheCaretAtTheEnd) {
    static rt::Str name = "abc"_s;
    start([] {
        vstack(10, ui::StackAlignment::start, [] {
            textField("Name"_s, rt::Lens<rt::Str>::of(name));
            button("Go"_s, [] {});
        });
    });
    ui::Rect field = frameAt({0, 0}), go = frameAt({0, 1});
    clickAt(midX(field), midY(field));
    EXPECT_TRUE(host.view.textFocus.focused);
    EXPECT_EQ(host.view.textFocus.caret, 3);
    EXPECT_TRUE(host.view.pointer.imeAllowed);
    clickAt(midX(go), midY(go));
    EXPECT_FALSE(host.view.textFocus.focused);
    EXPECT_FALSE(host.view.pointer.imeAllowed);
}

TEST_F(PointerTest, ClickFocusesAFieldUnscrolledWhateverTheLastFocusedFieldLeft) {
    static rt::Str longText, shortText;
    longText = rt::Str(std::string(200, 'w'));
    shortText = "ab"_s;
    start([] {
        vstack(10, ui::StackAlignment::start, [] {
            textField("Long"_s, rt::Lens<rt::Str>::of(longText)).frame(Frame().width(100));
            textField("Short"_s, rt::Lens<rt::Str>::of(shortText)).frame(Frame().width(100));
            button("Go"_s, [] {});
        });
    });
    ui::Rect a = frameAt({0, 0}), b = frameAt({0, 1}), go = frameAt({0, 2});
    // The script's click: the caret goes to the end of the long text, which scrolls it.
    ui::ui_pointer_down(host, midX(a), midY(a));
    ui::ui_rebuild(host);
    ASSERT_GT(host.view.keyboard.singleLineScroll, 0);
    host.view.keyboard.granularity = 2;
    ui::ui_pointer_down(host, midX(go), midY(go));
    ui::ui_pointer_down(host, midX(b), midY(b));
    EXPECT_EQ(host.view.textFocus.key, root().children[0].children[1].key);
    EXPECT_EQ(host.view.textFocus.caret, 2);
    EXPECT_EQ(host.view.keyboard.singleLineScroll, 0);
    EXPECT_EQ(host.view.keyboard.granularity, 0);
}

TEST_F(PointerTest, ClickOnTheOpenColourPickersHexFieldHidesTheFocusIndicator) {
    static ui::UiColor colour = ui::UiColor::rgb(255, 0, 0);
    start([] { vstack([] { colorPicker(rt::Lens<ui::UiColor>::of(colour)); }); }, 400, 600);
    ui::Rect picker = frameAt({0, 0});
    ui::ui_pointer_down(host, midX(picker), midY(picker));
    ui::ui_rebuild(host);
    const ui::ColourPickerState& s = ui::colourPickerState();
    ASSERT_TRUE(s.open);
    ASSERT_TRUE(s.hexFieldPresent);
    const ui::ViewNode* hex = ui::ui_find_node(root(), s.hexField);
    ASSERT_NE(hex, nullptr);
    double x = midX(hex->layout.frame), y = midY(hex->layout.frame);
    ui::HitResult onHex = ui::ui_hit_test(host, x, y);
    ASSERT_EQ(onHex.kind, ui::HitKind::TextArea);
    ASSERT_EQ(onHex.key, s.hexField);
    host.view.controlFocus = s.picker;
    host.view.keyboard.focusIndicator = true;
    ui::ui_pointer_down(host, x, y);
    EXPECT_FALSE(host.view.keyboard.focusIndicator);
    EXPECT_EQ(host.view.controlFocus, std::optional<uint64_t>(s.picker));
    EXPECT_TRUE(host.view.textFocus.focused);
}

TEST_F(PointerTest, ClickCountsRepeatWithinTimeAndDistance) {
    start([] { text("Pad"_s).frame(Frame().width(100).height(100)).onPointer(logPointer()); });
    ui::Rect r = frameAt({0});
    double x = midX(r), y = midY(r);
    struct Case {
        double delay;
        double dx;
        const char* second;
    };
    const Case cases[] = {
        {0.35, 3, "phase 0 button 0 clicks 2"},
        {0.45, 0, "phase 0 button 0 clicks 1"},
        {0.1, 4, "phase 0 button 0 clicks 1"},
    };
    double now = 10;
    for (const Case& c : cases) {
        now += 5;
        ui::ui_clock_set_virtual(now);
        state.events.clear();
        clickAt(x, y);
        ui::ui_clock_set_virtual(now + c.delay);
        moveTo(x + c.dx, y);
        mouse(true);
        mouse(false);
        std::vector<std::string> presses;
        for (const std::string& e : state.events)
            if (e.rfind("phase 0", 0) == 0) presses.push_back(e);
        ASSERT_EQ(presses.size(), 2u) << c.delay;
        EXPECT_EQ(presses[0], "phase 0 button 0 clicks 1");
        EXPECT_EQ(presses[1], c.second) << c.delay << " " << c.dx;
    }
}

TEST_F(PointerTest, RightPressCapturesThePointerUntilTheRightRelease) {
    start([] { text("Pad"_s).frame(Frame().width(100).height(100)).onPointer(logPointer()); });
    ui::Rect r = frameAt({0});
    moveTo(midX(r), midY(r));
    mouse(true, 1);
    mouse(true, 0);
    mouse(false, 0);
    mouse(false, 1);
    EXPECT_EQ(state.events,
              (std::vector<std::string>{"phase 2 button 0 clicks 0", "phase 0 button 1 clicks 1",
                                        "phase 1 button 1 clicks 1"}));
    EXPECT_FALSE(host.view.pointer.capture.held);
}

TEST_F(PointerTest, MovesWhileCapturedAreDragsWithDeltas) {
    static std::vector<double> moves;
    moves.clear();
    start([] {
        text("Pad"_s).frame(Frame().width(100).height(100)).onPointer([](ui::PointerEvent& e) {
            if (e.phase == ui::kPointerDrag) {
                moves.push_back(e.amountX);
                moves.push_back(e.amountY);
            }
        });
    });
    ui::Rect r = frameAt({0});
    moveTo(midX(r), midY(r));
    mouse(true);
    moveTo(midX(r) + 300, midY(r) + 2); // far outside: the capture still gets it
    mouse(false);
    EXPECT_EQ(moves, (std::vector<double>{300, 2}));
}

// ---- gestures ----

TEST_F(PointerTest, SliderMapsThePressAlongItsTrack) {
    static double step = 0;
    start([] { slider(rt::Lens<double>::of(gS->level), 0, 100, step).frame(Frame().width(218)); });
    ui::Rect r = frameAt({0});
    struct Case {
        double step;
        double x;
        double value;
    };
    const Case cases[] = {{0, 9, 0}, {0, 109, 50}, {0, 300, 100}, {30, 109, 60}};
    for (const Case& c : cases) {
        step = c.step;
        host.needsRebuild = true;
        ui::ui_rebuild(host);
        uint64_t key = host.view.window.tree.root.children.at(0).key;
        ui::ui_slider_set_from_x(host, key, r.x + c.x);
        EXPECT_DOUBLE_EQ(state.level, c.value) << c.step << " " << c.x;
    }
}

TEST_F(PointerTest, SliderFollowsThePointerWhileTheButtonIsHeld) {
    start([] { slider(rt::Lens<double>::of(gS->level), 0, 100).frame(Frame().width(218)); });
    ui::Rect r = frameAt({0});
    moveTo(r.x + 9, midY(r));
    mouse(true);
    EXPECT_DOUBLE_EQ(state.level, 0);
    moveTo(r.x + 109, midY(r));
    EXPECT_DOUBLE_EQ(state.level, 50);
    mouse(false);
    moveTo(r.x + 200, midY(r));
    EXPECT_DOUBLE_EQ(state.level, 50);
}

TEST_F(PointerTest, SplitDragStopsAtThePaneMinimumAndStoresTheRoundedPosition) {
    start([] {
        split(
            true,
            [] {
                text("Left"_s).fillWidth();
                text("Right"_s).fillWidth();
            },
            rt::Lens<double>::of(gS->splitAt));
    });
    const ui::ViewNode& s = root().children.at(0);
    ui::HitRect d = s.layout.hitRects.front();
    double extent = s.layout.frame.width;
    moveTo(d.x + d.width / 2, d.y + 10);
    mouse(true);
    moveTo(d.x + d.width / 2 + 50.4, d.y + 10);
    EXPECT_DOUBLE_EQ(state.splitAt, 150);
    moveTo(d.x + 1000, d.y + 10);
    mouse(false);
    EXPECT_DOUBLE_EQ(state.splitAt, std::round(extent - 1 - 24));
}

TEST_F(PointerTest, DragAndDropDeliversThePayloadRelativeToTheTarget) {
    start([] {
        vstack(10, ui::StackAlignment::start, [] {
            text("Card"_s).frame(Frame().width(80).height(30)).draggable("card"_s).onTap([] { note("tap"); });
            text("Bin"_s)
                .frame(Frame().width(80).height(30))
                .dropTarget(
                    [](rt::StringObject* payload, double x, double y) {
                        gS->dropped = rt::Str::adopt(payload);
                        gS->dropX = x;
                        gS->dropY = y;
                    },
                    rt::Lens<bool>::of(gS->targeted));
        });
    });
    ui::Rect card = frameAt({0, 0}), bin = frameAt({0, 1});
    // Within 4 pixels the press stays a click.
    moveTo(midX(card), midY(card));
    mouse(true);
    moveTo(midX(card) + 4, midY(card));
    mouse(false);
    EXPECT_EQ(state.events, std::vector<std::string>{"tap"});
    // Beyond it a drag starts; over the bin the target is marked, and the drop delivers.
    moveTo(midX(card), midY(card));
    mouse(true);
    moveTo(midX(card) + 5, midY(card));
    EXPECT_EQ(host.view.pointer.dnd.phase, 0);
    moveTo(bin.x + 10, bin.y + 12);
    EXPECT_TRUE(state.targeted);
    mouse(false);
    EXPECT_EQ(state.events, std::vector<std::string>{"tap"});
    EXPECT_EQ(state.dropped.view(), "card");
    EXPECT_DOUBLE_EQ(state.dropX, 10);
    EXPECT_DOUBLE_EQ(state.dropY, 12);
    EXPECT_FALSE(state.targeted);
    EXPECT_EQ(host.view.pointer.dnd.phase, 2);
}

TEST_F(PointerTest, CancelledDragClearsTheTargetAndDropsNothing) {
    start([] {
        vstack(10, ui::StackAlignment::start, [] {
            text("Card"_s).frame(Frame().width(80).height(30)).draggable("card"_s);
            text("Bin"_s)
                .frame(Frame().width(80).height(30))
                .dropTarget(
                    [](rt::StringObject* payload, double, double) { gS->dropped = rt::Str::adopt(payload); },
                    rt::Lens<bool>::of(gS->targeted));
        });
    });
    ui::Rect card = frameAt({0, 0}), bin = frameAt({0, 1});
    ui::ui_dnd_begin(host, root().children.at(0).children.at(0).key, midX(card), midY(card));
    ui::ui_dnd_over(host, midX(bin), midY(bin));
    EXPECT_TRUE(state.targeted);
    ui::ui_dnd_end(host, std::nullopt);
    EXPECT_FALSE(state.targeted);
    EXPECT_TRUE(state.dropped.empty());
}

// ---- wheel ----

TEST_F(PointerTest, WheelNotchScrollsFortyPixelsAndStopsAtTheEnd) {
    start([] {
        scroll([] {
            vstack(0, ui::StackAlignment::start, [] {
                for (int i = 0; i < 10; ++i)
                    text("Row"_s).frame(Frame().height(20));
            });
        }).frame(Frame().height(100));
    });
    uint64_t key = root().children.at(0).key;
    ui::Rect r = frameAt({0});
    moveTo(midX(r), midY(r));
    send({ui::WindowEvent::MouseWheel{true, 0, -1}});
    EXPECT_DOUBLE_EQ(host.view.window.maps.verticalScroll[key], 40);
    send({ui::WindowEvent::MouseWheel{true, 0, -10}});
    EXPECT_DOUBLE_EQ(host.view.window.maps.verticalScroll[key], 100); // 200 of content, 100 shown
    send({ui::WindowEvent::MouseWheel{false, 0, 1000}});
    EXPECT_DOUBLE_EQ(host.view.window.maps.verticalScroll[key], 0);
}

TEST_F(PointerTest, VerticalWheelScrollsAHorizontalOnlyScrollSideways) {
    start([] {
        scroll(ui::ScrollAxis::horizontal, [] {
            hstack(0, [] {
                for (int i = 0; i < 10; ++i)
                    text("Column"_s).frame(Frame().width(100));
            });
        }).frame(Frame().width(200));
    });
    uint64_t key = root().children.at(0).key;
    ui::Rect r = frameAt({0});
    ui::ui_wheel(host, midX(r), midY(r), 0, 40, 0);
    EXPECT_DOUBLE_EQ(host.view.window.maps.horizontalScroll[key], 40);
}

TEST_F(PointerTest, WheelOverAPointerViewIsItsScrollEvent) {
    start([] { text("Pad"_s).frame(Frame().width(100).height(100)).onPointer(logPointer()); });
    ui::Rect r = frameAt({0});
    ui::ui_wheel(host, midX(r), midY(r), 0, 40, 0);
    EXPECT_EQ(state.events, std::vector<std::string>{"phase 4 button 0 clicks 0"});
}

// ---- hover and the tooltip ----

TEST_F(PointerTest, TooltipAppearsAfterTheRestAndIsPlacedInsideTheWindow) {
    start([] { text("Help"_s).frame(Frame().width(300).height(40)).help("Shows how"_s); }, 300, 100);
    ui::ui_clock_set_virtual(1);
    ui::Rect r = frameAt({0});
    moveTo(250, midY(r));
    ui::ui_clock_set_virtual(1.59);
    EXPECT_FALSE(ui::ui_tooltip_update(host));
    ui::ui_clock_set_virtual(1.6);
    ASSERT_TRUE(ui::ui_tooltip_update(host));
    const ui::ShownTooltip& t = *host.view.tooltip.shown;
    EXPECT_DOUBLE_EQ(t.x, std::max(std::min(262.0, 300 - t.width - 4), 4.0));
    // A button press dismisses it until the pointer reaches another help view.
    mouse(true);
    EXPECT_FALSE(host.view.tooltip.shown.has_value());
    EXPECT_EQ(host.view.tooltip.phase, 1);
    ui::ui_clock_set_virtual(5);
    EXPECT_FALSE(ui::ui_tooltip_update(host));
}

TEST_F(PointerTest, HoverMovesBetweenPointerViewsWithLeaveEvents) {
    start([] {
        vstack(10, ui::StackAlignment::start, [] {
            text("A"_s).frame(Frame().width(100).height(30)).onPointer([](ui::PointerEvent& e) {
                note("a " + std::to_string(e.phase));
            });
            text("B"_s).frame(Frame().width(100).height(30)).onPointer([](ui::PointerEvent& e) {
                note("b " + std::to_string(e.phase));
            });
        });
    });
    ui::Rect a = frameAt({0, 0}), b = frameAt({0, 1});
    moveTo(midX(a), midY(a));
    moveTo(midX(b), midY(b));
    send({ui::WindowEvent::CursorLeft{}});
    EXPECT_EQ(state.events, (std::vector<std::string>{"a 2", "a 6", "b 2", "b 6"}));
}

// ---- the dispatch ----

TEST_F(PointerTest, ModifiersFromTheShellSetCommandWithControl) {
    start([] { text("x"_s); });
    send({ui::WindowEvent::ModifiersChanged{false, false, true, false}});
    EXPECT_EQ(host.view.pointer.modifiers, (1u << 16) | (1u << 24));
    send({ui::WindowEvent::ModifiersChanged{true, false, false, true}});
    EXPECT_EQ(host.view.pointer.modifiers, 1u);
}

TEST_F(PointerTest, DebugLinesNameEveryEventButRedraws) {
    start([] { text("x"_s); });
    setenv("ROVIR_DEBUG_EVENTS", "", 1);
    testing::internal::CaptureStderr();
    send({ui::WindowEvent::RedrawRequested{}});
    send({ui::WindowEvent::Focused{true}});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "event: Focused(true)\n");
}

TEST_F(PointerTest, ThemeChangeLeavesAForcedAppearanceAlone) {
    start([] { text("x"_s); });
    bool before = ui::svc::ui_is_dark();
    send({ui::WindowEvent::ThemeChanged{!before}});
    EXPECT_EQ(ui::svc::ui_is_dark(), before);
    host.appearance = 0;
    send({ui::WindowEvent::ThemeChanged{!before}});
    EXPECT_EQ(ui::svc::ui_is_dark(), !before);
}

TEST_F(PointerTest, EventsOfAnUnknownWindowAreDropped) {
    start([] { button("Go"_s, [] { note("go"); }); });
    ui::Rect r = frameAt({0});
    moveTo(midX(r), midY(r));
    auto* stranger = reinterpret_cast<ui::NativeWindow*>(0x10);
    ui::WindowEvent press{ui::WindowEvent::MouseButton{true, 0}},
        release{ui::WindowEvent::MouseButton{false, 0}};
    ui::ui_window_event(host, stranger, press);
    ui::ui_window_event(host, stranger, release);
    EXPECT_TRUE(state.events.empty());
}

TEST_F(PointerTest, InvalidBytesOfADroppedPathBecomeReplacementCharacters) {
    start([] { text("Target"_s).onDrop([](rt::Str path) { gS->dropped = path; }); });
    send({ui::WindowEvent::DroppedFile{std::string("/tmp/a\xff"
                                                   "b.txt")}});
    EXPECT_EQ(state.dropped.view(), "/tmp/a\xEF\xBF\xBD"
                                    "b.txt");
}

// ---- selections ----

TEST_F(PointerTest, TabClickWritesACopyOfTheTabsTag) {
    static rt::Str page = "a"_s;
    start([] {
        tabView(
            rt::Lens<rt::Str>::of(page),
            [] {
                text("First"_s).tabLabel("One"_s).tag(rt::Str("a"));
                text("Second"_s).tabLabel("Two"_s).tag(rt::Str("b"));
            },
            [] { note("changed"); });
    });
    ui::Rect two = root().children.at(0).layout.tabs.at(1).button;
    clickAt(midX(two), midY(two));
    EXPECT_EQ(page.view(), "b");
    clickAt(midX(two), midY(two));
    EXPECT_EQ(state.events, std::vector<std::string>{"changed"});
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    EXPECT_EQ(root().children.at(0).children.size(), 2u);
    page = rt::Str();
}

TEST_F(PointerTest, PickerOptionsSelectAndTheGapsBetweenThemAnswerNothing) {
    static int64_t choice = 1;
    choice = 1;
    start([] {
        picker(
            ui::PickerStyle::segmented, rt::Lens<int64_t>::of(choice),
            [] {
                text("Metres"_s).tag(int64_t{1});
                text("Feet"_s).tag(int64_t{2});
            },
            [] { note("changed"); });
    });
    const ui::ViewNode& p = root().children.at(0);
    ui::HitRect feet = p.layout.hitRects.at(1);
    clickAt(feet.x + feet.width / 2, feet.y + feet.height / 2);
    EXPECT_EQ(choice, 2);
    clickAt(feet.x + feet.width / 2, feet.y + feet.height / 2);
    EXPECT_EQ(state.events, std::vector<std::string>{"changed"});
    // The picker's frame is wider than its segments: the rest of it is nothing.
    ui::Rect frame = frameAt({0});
    EXPECT_EQ(ui::ui_hit_test(host, frame.x + 1, frame.y + 1).kind, ui::HitKind::Nothing);
}

TEST_F(PointerTest, DropDownPickerOpensItsListAndAClickElsewhereClosesIt) {
    static int64_t choice = 1;
    choice = 1;
    start([] {
        vstack(0, ui::StackAlignment::start, [] {
            picker(ui::PickerStyle::popUpMenu, rt::Lens<int64_t>::of(choice), [] {
                text("Metres"_s).tag(int64_t{1});
                text("Feet"_s).tag(int64_t{2});
            });
            spacer();
        });
    });
    ui::Rect r = frameAt({0, 0});
    clickAt(midX(r), midY(r));
    uint64_t key = root().children.at(0).children.at(0).key;
    EXPECT_EQ(host.view.window.maps.openPicker, key);
    EXPECT_EQ(host.view.controlFocus, key);
    ui::HitRect feet = root().children.at(0).children.at(0).layout.hitRects.at(1);
    clickAt(feet.x + 5, feet.y + feet.height / 2);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(host.view.window.maps.openPicker, 0u);
    clickAt(midX(r), midY(r));
    ASSERT_EQ(host.view.window.maps.openPicker, key);
    clickAt(390, 290);
    EXPECT_EQ(host.view.window.maps.openPicker, 0u);
}

TEST_F(PointerTest, DisclosureHeaderClickFlipsExpanded) {
    static bool open = false;
    open = false;
    start([] { disclosure("More"_s, rt::Lens<bool>::of(open), [] { text("Inside"_s); }); });
    const ui::HitRect& h = root().children.at(0).layout.hitRects.at(0);
    double x = h.x + 5, y = h.y + h.height / 2;
    clickAt(x, y);
    EXPECT_TRUE(open);
    clickAt(x, y);
    EXPECT_FALSE(open);
}

TEST_F(PointerTest, ClickOnAMarkdownLinkHandsItsTargetToTheLinkClosure) {
    start([] {
        markdown("See [the guide](guide.md) here"_s, {},
                 [](rt::StringObject* target) { gS->dropped = rt::Str::adopt(target); });
    });
    const ui::ViewNode& n = root().children.at(0);
    const ui::MarkdownLayoutData* data = ui::ui_markdown_layout_of(n.layout.markdown);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->links.size(), 1u);
    ui::Rect r = data->links[0].rects.at(0);
    double x = n.layout.frame.x + n.padding.left + r.x + r.width / 2;
    double y = n.layout.frame.y + n.padding.top + r.y + r.height / 2;
    ui::HitResult hit = ui::ui_hit_test(host, x, y);
    EXPECT_EQ(hit.kind, ui::HitKind::Link);
    ui::ui_pointer_down(host, x, y);
    EXPECT_EQ(state.dropped.view(), "guide.md");
}

TEST_F(PointerTest, AScriptFindsAMarkdownLinkByItsTextAndClicksIt) {
    start([] {
        markdown("See [the guide](guide.md) here"_s, {},
                 [](rt::StringObject* target) { gS->dropped = rt::Str::adopt(target); });
    });
    std::optional<ui::ScriptPoint> p = ui::ui_find_label_point(host, "the guide");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(ui::ui_hit_test(host, p->x, p->y).kind, ui::HitKind::Link);
    ui::ui_pointer_down(host, p->x, p->y);
    EXPECT_EQ(state.dropped.view(), "guide.md");
    EXPECT_FALSE(ui::ui_find_label_point(host, "the").has_value()) << "labels match whole";
}

TEST_F(PointerTest, PointerViewInsideAPopoverKeepsItOpen) {
    static bool shown = true;
    shown = true;
    start([] {
        vstack(0, ui::StackAlignment::start, [] {
            text("Anchor"_s);
            popover(rt::Lens<bool>::of(shown), 0,
                    [] { text("Pad"_s).frame(Frame().width(80).height(40)).onPointer(logPointer()); });
            text("Outside"_s).frame(Frame().width(80).height(40)).onPointer(logPointer());
        });
    });
    const ui::ViewNode& popover = root().children.back();
    ASSERT_EQ(popover.kind, ui::ViewKind::Popover);
    ui::Rect pad = popover.children.at(0).layout.frame;
    clickAt(midX(pad), midY(pad));
    EXPECT_TRUE(shown);
    ui::Rect outside = frameAt({0, 0});
    clickAt(midX(outside), midY(outside));
    EXPECT_FALSE(shown);
}

TEST_F(PointerTest, RibbonTabsSelectByTitleAndCollapsedGroupsToggleTheirDropDown) {
    static rt::Str selected = "Home"_s;
    selected = "Home"_s;
    start(
        [] {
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
                ribbonTab("Insert"_s, [] {});
            });
        },
        120, 300);
    const ui::ViewNode& r = root().children.at(0);
    ASSERT_EQ(r.layout.tabs.size(), 2u);
    const ui::ViewNode& font = r.children.at(0).children.at(1);
    ASSERT_TRUE(font.layout.collapsed);
    ui::Rect group = font.layout.frame, popup = font.layout.popup;
    uint64_t fontKey = font.key;
    ui::Rect insert = r.layout.tabs[1].button;
    // Closed, the group's commands cannot be hit where its drop-down would show them.
    EXPECT_EQ(ui::ui_hit_test(host, popup.x + popup.width - 2, popup.y + popup.height - 2).kind,
              ui::HitKind::Nothing);
    clickAt(midX(group), midY(group));
    EXPECT_TRUE(ui::ui_drop_down_state().open);
    EXPECT_EQ(ui::ui_drop_down_state().owner, fontKey);
    EXPECT_EQ(ui::ui_hit_test(host, popup.x + popup.width - 2, popup.y + popup.height - 2).kind,
              ui::HitKind::DropDownEmpty);
    clickAt(midX(group), midY(group));
    EXPECT_FALSE(ui::ui_drop_down_state().open);
    clickAt(midX(insert), midY(insert));
    EXPECT_EQ(selected.view(), "Insert");
    selected = rt::Str();
}

TEST_F(PointerTest, ARibbonToggleFlipsItsFlagAndShowsItsState) {
    static rt::Str selected = "Home"_s;
    selected = "Home"_s;
    start(
        [] {
            ribbon(rt::Lens<rt::Str>::of(selected), [] {
                ribbonTab("Home"_s, [] {
                    ribbonGroup("Font"_s, 82, [] {
                        ribbonToggle("Bold"_s, 60, true, rt::Lens<bool>::of(gS->lamp), [] { note("bold"); });
                    });
                });
            });
        },
        400, 300);
    const ui::ViewNode& bold = root().children.at(0).children.at(0).children.at(0).children.at(0);
    ASSERT_EQ(ui::kindName(bold), "RibbonToggle");
    ui::Rect f = bold.layout.frame;
    EXPECT_EQ(ui::ui_hit_test(host, midX(f), midY(f)).kind, ui::HitKind::Toggle);
    clickAt(midX(f), midY(f));
    EXPECT_TRUE(state.lamp);
    EXPECT_EQ(state.events, (std::vector<std::string>{"bold"}));
    std::string tree;
    ui::ui_describe_tree(root(), 0, tree, false, host.view);
    EXPECT_NE(tree.find("RibbonToggle \"Bold\" large = true"), std::string::npos) << tree;
    clickAt(midX(f), midY(f));
    EXPECT_FALSE(state.lamp);
    selected = rt::Str();
}

// ---- tables ----

struct TableState {
    rt::List<int64_t> selection;
    int64_t sortColumn = 0;
    bool ascending = true;
    int64_t sorts = 0;
};
constinit TableState* gT = nullptr;

void buildTable() {
    Table(20, 24)
        .column("Name"_s, [](int64_t r) { text(rt::interp("Row ", r)); })
        .column(
            "Size"_s, [](int64_t r) { text(rt::Str::of(r)); }, 120.0, ui::TextAlignment::leading,
            [](int64_t, rt::StringObject* t) { rt::Str::adopt(t); })
        .sort(rt::Lens<int64_t>::of(gT->sortColumn), rt::Lens<bool>::of(gT->ascending),
              [] { gT->sorts += 1; })
        .build();
}

class TablePointerTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        gT = &table;
    }
    void TearDown() override {
        gT = nullptr;
        PointerTest::TearDown();
    }
    TableState table;
};

TEST_F(TablePointerTest, HeaderEdgesBelongToTheColumnLeftOfThem) {
    start([] { buildTable(); });
    const ui::ViewNode& t = root().children.at(0);
    ASSERT_EQ(t.layout.header.size(), 2u);
    ui::Rect first = t.layout.header[0].rect, second = t.layout.header[1].rect;
    double y = midY(first), boundary = second.x;
    struct Case {
        double x;
        ui::HitKind kind;
        int64_t index;
    };
    const Case cases[] = {
        {boundary - 3, ui::HitKind::ColumnEdge, 0},
        {boundary + 3, ui::HitKind::ColumnEdge, 0},
        {first.x + 1, ui::HitKind::ColumnHeader, 0},
        {second.x + second.width - 1, ui::HitKind::ColumnHeader, 1},
        {boundary + 20, ui::HitKind::ColumnHeader, 1},
    };
    for (const Case& c : cases) {
        ui::HitResult hit = ui::ui_hit_test(host, c.x, y);
        EXPECT_EQ(hit.kind, c.kind) << c.x;
        EXPECT_EQ(hit.index, c.index) << c.x;
    }
}

TEST_F(TablePointerTest, DraggingAColumnEdgeFarLeftLeavesTheMinimumWidth) {
    start([] { buildTable(); });
    const ui::ViewNode& t = root().children.at(0);
    uint64_t key = t.key;
    ui::Rect first = t.layout.header[0].rect;
    double edge = first.x + first.width - 2, y = midY(first);
    moveTo(edge, y);
    mouse(true);
    moveTo(edge - 1000, y);
    mouse(false);
    const auto& widths = host.view.window.maps.columnWidths[key];
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0], 24.0);
    EXPECT_FALSE(widths[1].has_value());
}

TEST_F(TablePointerTest, HeaderClicksSortAscendingThenDescending) {
    start([] { buildTable(); });
    ui::Rect second = root().children.at(0).layout.header[1].rect;
    clickAt(midX(second), midY(second));
    EXPECT_EQ(table.sortColumn, 1);
    EXPECT_TRUE(table.ascending);
    clickAt(midX(second), midY(second));
    EXPECT_FALSE(table.ascending);
    EXPECT_EQ(table.sorts, 2);
}

TEST_F(TablePointerTest, DoubleClickOnAnEditableColumnStartsACellEdit) {
    start([] { buildTable(); });
    ui::ui_rebuild(host); // the rows are built once the table knows its visible range
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    const ui::ViewNode& t = root().children.at(0);
    ui::Rect size = t.layout.header[1].rect;
    double x = midX(size), y = size.y + size.height + 24 * 2 + 12;
    ASSERT_EQ(ui::ui_hit_test(host, x, y).kind, ui::HitKind::Row);
    ui::ui_clock_set_virtual(3);
    ui::ui_pointer_down(host, x, y);
    EXPECT_NE(ui::ui_table_edit_state().phase, 0);
    ui::ui_clock_set_virtual(3.2);
    ui::ui_pointer_down(host, x, y);
    EXPECT_EQ(ui::ui_table_edit_state().phase, 0);
    EXPECT_EQ(ui::ui_table_edit_state().row, 2);
    EXPECT_EQ(ui::ui_table_edit_state().column, 1);
}

// ---- scroll bars, popovers, cursors ----

TEST_F(PointerTest, PressingAScrollBarTrackCentresTheThumbOnThePointer) {
    start([] {
        scroll([] {
            vstack(0, ui::StackAlignment::start, [] {
                for (int i = 0; i < 40; ++i)
                    text("Row"_s).frame(Frame().height(20));
            });
        }).frame(Frame().width(200).height(200));
    });
    uint64_t key = root().children.at(0).key;
    ui::Rect r = frameAt({0});
    double barX = r.x + r.width - 6;
    ui::ScrollbarHit hit = ui::ui_scrollbar_hit(host, barX, r.y + 150);
    ASSERT_EQ(hit.axis, 1);
    moveTo(barX, r.y + 150);
    mouse(true);
    mouse(false);
    // Track 194 long from y + 3, thumb 200 * 194 / 800 = 48.5: centred on 150 it starts at 125.75.
    double expected = (150 - 48.5 / 2 - 3) / (194 - 48.5) * 600;
    EXPECT_NEAR(host.view.window.maps.verticalScroll[key], expected, 1e-9);
}

TEST_F(PointerTest, PressOnNothingClosesAPopoverAnchoredToTheFocusedField) {
    static bool shown = false;
    static rt::Str name;
    shown = false;
    start([] {
        vstack(0, ui::StackAlignment::start, [] {
            textField("Name"_s, rt::Lens<rt::Str>::of(name)).frame(Frame().width(100));
            popover(rt::Lens<bool>::of(shown), 0, [] { text("Hints"_s); });
            spacer();
        });
    });
    ui::Rect field = frameAt({0, 0});
    clickAt(midX(field), midY(field));
    ASSERT_TRUE(host.view.textFocus.focused);
    // The field shows its hints while it keeps the focus.
    shown = true;
    host.needsRebuild = true;
    ui::ui_rebuild(host);
    ASSERT_TRUE(host.view.textFocus.focused);
    clickAt(350, 280);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(host.view.textFocus.focused);
}

struct FakeShell {
    std::vector<uint8_t> cursors;
    int redraws = 0;
};
constinit FakeShell* gShell = nullptr;

class ShellPointerTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        gShell = &shell;
        ops.requestRedraw = [](ui::NativeWindow*) { gShell->redraws += 1; };
        ops.setCursor = [](ui::NativeWindow*, uint8_t shape) { gShell->cursors.push_back(shape); };
        ui::ui_set_shell(&ops);
    }
    void TearDown() override {
        ui::ui_set_shell(nullptr);
        gShell = nullptr;
        PointerTest::TearDown();
    }
    void attach() { host.native.window = reinterpret_cast<ui::NativeWindow*>(uintptr_t{0x100}); }
    FakeShell shell;
    ui::ShellOps ops;
};

TEST_F(ShellPointerTest, DragViewsShowWhichWayTheyDrag) {
    start([] {
        hstack(10, [] {
            text("Tall"_s).frame(Frame().width(10).height(40)).onDrag([](double, double) {});
            text("Wide"_s).frame(Frame().width(80).height(20)).onDrag([](double, double) {});
            text("Square"_s).frame(Frame().width(30).height(30)).onDrag([](double, double) {});
        });
    });
    attach();
    for (size_t i = 0; i < 3; ++i) {
        ui::Rect r = frameAt({0, i});
        moveTo(midX(r), midY(r));
    }
    EXPECT_EQ(shell.cursors, (std::vector<uint8_t>{ui::kPointerResizeLeftRight, ui::kPointerResizeUpDown,
                                                   ui::kPointerOpenHand}));
}

TEST_F(ShellPointerTest, MovingAcrossEmptySpaceRequestsNoRedraw) {
    start([] { text("Far"_s).padding(300); });
    attach();
    moveTo(5, 5);
    int before = shell.redraws;
    moveTo(9, 9);
    moveTo(15, 12);
    EXPECT_EQ(shell.redraws, before);
}

TEST_F(ShellPointerTest, KeyWithoutANameEndsWithoutRedrawOrFrameStep) {
    start([] { text("x"_s); });
    attach();
    int before = shell.redraws;
    host.needsRebuild = true;
    ui::WindowEvent::Keyboard dead;
    dead.unnamed = true;
    send({dead});
    EXPECT_EQ(shell.redraws, before);
    EXPECT_TRUE(host.needsRebuild); // no frame step ran
}

TEST_F(ShellPointerTest, PixelDeltasAreDividedByTheScaleFactor) {
    ops.scaleFactor = [](ui::NativeWindow*) { return 1.5; };
    start([] {
        scroll([] {
            vstack(0, ui::StackAlignment::start, [] {
                for (int i = 0; i < 10; ++i)
                    text("Row"_s).frame(Frame().height(20));
            });
        }).frame(Frame().height(100));
    });
    attach();
    uint64_t key = root().children.at(0).key;
    host.view.window.maps.verticalScroll[key] = 50;
    ui::Rect r = frameAt({0});
    moveTo(midX(r) * 1.5, midY(r) * 1.5); // physical pixels
    send({ui::WindowEvent::MouseWheel{false, 0, 30}});
    EXPECT_DOUBLE_EQ(host.view.window.maps.verticalScroll[key], 30);
}

// ---- touch ----

TEST_F(PointerTest, ShortTouchIsATapReleasedOnTheNextIdleStep) {
    start([] { button("Go"_s, [] { note("go"); }); });
    ui::Rect r = frameAt({0});
    send({ui::WindowEvent::Touch{0, 7, midX(r), midY(r)}});
    send({ui::WindowEvent::Touch{1, 7, midX(r) + 3, midY(r)}});
    send({ui::WindowEvent::Touch{2, 7, midX(r) + 3, midY(r)}});
    EXPECT_TRUE(state.events.empty());
    ui::ui_touch_release_deferred(host);
    EXPECT_EQ(state.events, std::vector<std::string>{"go"});
}

TEST_F(PointerTest, TouchThatMovesOverEightPixelsScrollsAndPressesNothing) {
    start([] {
        scroll([] {
            vstack(0, ui::StackAlignment::start, [] {
                for (int i = 0; i < 20; ++i)
                    button("Row"_s, [] { note("row"); }).frame(Frame().height(20));
            });
        }).frame(Frame().height(100));
    });
    uint64_t key = root().children.at(0).key;
    ui::Rect r = frameAt({0});
    double x = r.x + 10, y = r.y + 50;
    struct Case {
        double travel;
        bool scrolls;
    };
    for (Case c : {Case{7, false}, Case{9, true}}) {
        state.events.clear();
        host.view.window.maps.verticalScroll[key] = 20;
        host.needsRebuild = true;
        ui::ui_rebuild(host);
        send({ui::WindowEvent::Touch{0, 1, x, y}});
        send({ui::WindowEvent::Touch{1, 1, x, y - c.travel}});
        send({ui::WindowEvent::Touch{2, 1, x, y - c.travel}});
        ui::ui_touch_release_deferred(host);
        if (c.scrolls) {
            EXPECT_TRUE(state.events.empty());
            EXPECT_DOUBLE_EQ(host.view.window.maps.verticalScroll[key], 20 + c.travel);
        } else {
            EXPECT_EQ(state.events, std::vector<std::string>{"row"});
            EXPECT_DOUBLE_EQ(host.view.window.maps.verticalScroll[key], 20);
        }
    }
}

TEST_F(PointerTest, TwoFingersMovingApartPinchAPointerView) {
    static std::vector<std::string> pinches;
    pinches.clear();
    start([] {
        text("Pad"_s).frame(Frame().width(300).height(200)).onPointer([](ui::PointerEvent& e) {
            if (e.phase == ui::kPointerPinch)
                pinches.push_back(std::to_string(e.amountY) + " at " + std::to_string(int(e.windowX)));
        });
    });
    ui::Rect r = frameAt({0});
    double y = midY(r), left = r.x + 50;
    send({ui::WindowEvent::Touch{0, 1, left, y}});
    send({ui::WindowEvent::Touch{0, 2, left + 100, y}});
    send({ui::WindowEvent::Touch{1, 2, left + 150, y}});
    send({ui::WindowEvent::Touch{2, 2, left + 150, y}});
    send({ui::WindowEvent::Touch{2, 1, left, y}});
    EXPECT_EQ(pinches, std::vector<std::string>{"0.500000 at " + std::to_string(int(left + 75))});
}

} // namespace

namespace {

TEST_F(PointerTest, APressHeldHalfASecondOpensTheContextMenuUnlessItMoved) {
    start([] {
        vstack([] {
            text("Hold"_s).frame(Frame().width(100).height(40));
            menuList(0, [] { menuItem("Copy"_s, [] {}); });
        });
    });
    ui::Rect hold = frameAt({0, 0});
    for (double moved : {0.0, 8.0, 9.0}) {
        ui::ui_clock_set_virtual(10);
        moveTo(midX(hold), midY(hold));
        mouse(true);
        moveTo(midX(hold) + moved, midY(hold));
        ui::ui_clock_set_virtual(10.4);
        std::optional<double> due = ui::ui_long_press_step(host);
        if (moved <= 8) {
            EXPECT_EQ(due, 10.5) << moved;
            EXPECT_EQ(ui::ui_open_menu_text(host), "") << moved;
        } else {
            EXPECT_FALSE(due) << "a press that moved 9 points is no long press";
        }
        ui::ui_clock_set_virtual(10.5);
        EXPECT_FALSE(ui::ui_long_press_step(host));
        std::string menu = ui::ui_open_menu_text(host);
        if (moved <= 8) {
            EXPECT_EQ(menu.rfind("ContextMenu", 0), 0u) << moved << ": " << menu;
            mouse(false); // the release of a long press leaves the menu open
            EXPECT_NE(ui::ui_open_menu_text(host), "") << moved;
            ui::ui_key_press(host, "escape", "", 0, false);
        } else {
            EXPECT_EQ(menu, "");
            mouse(false);
        }
        EXPECT_EQ(ui::ui_open_menu_text(host), "") << moved;
    }
}

} // namespace

namespace {

constinit rt::Str* gCode = nullptr;
constinit std::vector<int64_t>* gGutterLines = nullptr;

TEST_F(PointerTest, ACodeEditorShowsItsMarksAndAGutterClickNamesTheLine) {
    rt::Str code = "one\ntwo\nthree"_s;
    std::vector<int64_t> lines;
    gCode = &code;
    gGutterLines = &lines;
    start([] {
        codeEditor(rt::Lens<rt::Str>::of(*gCode))
            .frame(Frame().width(300).height(200))
            .codeMarks({2}, {1, 3}, 3)
            .onGutter([](int64_t line) { gGutterLines->push_back(line); });
    });
    std::string tree;
    ui::ui_describe_tree(root(), 0, tree, false, host.view);
    EXPECT_NE(tree.find("CodeEditor errors [2] breakpoints [1, 3] stopped 3 = \"one\\ntwo\\nthree\""),
              std::string::npos)
        << tree;
    const ui::ViewNode& editor = root().children.at(0);
    double gutterX = editor.layout.frame.x + editor.padding.left + 4;
    double top = editor.layout.frame.y + editor.padding.top + 10;
    ASSERT_GT(editor.layout.extraWidth, 0);
    // Line boxes are 20 high in a code editor: the second line's middle is 30 below the text's top.
    ui::ui_pointer_down(host, gutterX, top + 30);
    ui::ui_pointer_down(host, gutterX, top + 5);
    EXPECT_EQ(lines, (std::vector<int64_t>{2, 1}));
    EXPECT_FALSE(host.view.textFocus.focused) << "a gutter click leaves the focus alone";
    ui::ui_pointer_down(host, gutterX, top + 500); // below the last line: no line
    EXPECT_EQ(lines.size(), 2u);
    gCode = nullptr;
    gGutterLines = nullptr;
}

} // namespace
