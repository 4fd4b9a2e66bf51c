// Kinetic scrolling as the window's paint pass steps it: the decay of the speed, the movement of each
// step, and a late frame that advances by at most a twentieth of a second.
#include "ui/host/app.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt::literals;
using namespace ui::views;

namespace {

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

class FlingTest : public uitest::UiTest {
protected:
    void SetUp() override {
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 300, 300, 1, closureOf([] {
                             scroll([] {
                                 vstack(0, ui::StackAlignment::start, [] {
                                     for (int i = 0; i < 20; ++i)
                                         text("Row"_s).frame(Frame().height(20));
                                 });
                             }).frame(Frame().height(100));
                         }));
        ui::ui_rebuild(host);
        const ui::ViewNode& s = host.view.window.tree.root.children.at(0);
        key = s.key;
        x = s.layout.frame.x + s.layout.frame.width / 2;
        y = s.layout.frame.y + s.layout.frame.height / 2;
        host.view.window.maps.verticalScroll[key] = 100;
    }
    void fling(double vy, double at) {
        host.view.pointer.touch.fling = ui::TouchState::Fling{x, y, 0, vy, at};
    }
    double moved() { return std::abs(host.view.window.maps.verticalScroll[key] - 100); }

    ui::AppHost host;
    uint64_t key = 0;
    double x = 0, y = 0;
};

TEST_F(FlingTest, AStepMovesByTheSpeedItStartedWithAndTheSpeedDecays) {
    fling(100, 0);
    ui::ui_clock_set_virtual(0.05);
    ui::ui_fling_step(host);
    EXPECT_NEAR(moved(), 5, 1e-9);
    ASSERT_TRUE(host.view.pointer.touch.fling.has_value());
    EXPECT_NEAR(host.view.pointer.touch.fling->vy, 100 * std::exp(-0.2), 1e-9); // about 81.9
}

TEST_F(FlingTest, ALateFrameAdvancesByAtMostATwentiethOfASecond) {
    fling(100, 0);
    ui::ui_clock_set_virtual(1);
    ui::ui_fling_step(host);
    EXPECT_NEAR(moved(), 5, 1e-9);
}

TEST_F(FlingTest, TheStepThatStopsTheFlingStillMoves) {
    fling(20.5, 0);
    ui::ui_clock_set_virtual(0.05);
    ui::ui_fling_step(host);
    EXPECT_FALSE(host.view.pointer.touch.fling.has_value()); // 20.5 x e^-0.2 is below 20
    EXPECT_NEAR(moved(), 20.5 * 0.05, 1e-9);
    ui::ui_clock_set_virtual(0.1);
    ui::ui_fling_step(host); // nothing left to do
    EXPECT_NEAR(moved(), 20.5 * 0.05, 1e-9);
}

} // namespace
