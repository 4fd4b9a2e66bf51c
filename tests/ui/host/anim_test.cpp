// The animation pass: toggle knobs follow their value on an eased curve over the host clock, every
// shown view's drawn state is recorded per pass, and the records of views that are gone are dropped.
#include "ui/host/anim.hpp"
#include "ui/host/app.hpp"
#include "ui/view/views.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace rt::literals;
using namespace ui::views;

namespace {

// What the frame closures read; reached through a pointer that each test sets.
struct Model {
    bool on = false;
    bool showToggle = true;
    bool showBox = true;
};
constinit Model* gModel = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

const ui::ViewNode* findKind(const ui::ViewNode& n, ui::ViewKind kind) {
    if (n.kind == kind) return &n;
    for (const ui::ViewNode& c : n.children)
        if (const ui::ViewNode* f = findKind(c, kind)) return f;
    return nullptr;
}

class AnimTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gModel = &model;
        ui::ui_clock_set_virtual(0);
    }
    void TearDown() override {
        ui::ui_exit_release_timers();
        gModel = nullptr;
        uitest::UiTest::TearDown();
    }

    void start(bool animations = true) {
        ui::ui_host_init(host, "Anim"_s, 400, 300, 1, closureOf([] {
                             vstack(4, [] {
                                 if (gModel->showToggle) toggle("Grid"_s, rt::Lens<bool>::of(gModel->on));
                                 if (gModel->showBox)
                                     text("Box"_s).fill(ui::UiColor::theme(7), 6).opacity(0.5);
                             });
                         }));
        host.view.animationsOn = animations;
        frameAt(0);
    }
    // A frame of the host at a time of the virtual clock.
    void frameAt(double t) {
        ui::ui_clock_set_virtual(t);
        host.needsRebuild = true;
        ui::ui_rebuild(host);
    }
    uint64_t keyOf(ui::ViewKind kind) {
        const ui::ViewNode* n = findKind(host.view.window.tree.root, kind);
        EXPECT_NE(n, nullptr);
        return n ? n->key : 0;
    }
    std::optional<double> knob() {
        const auto* positions = ui::ui_knob_positions(host.view.key);
        if (!positions) return std::nullopt;
        auto it = positions->find(keyOf(ui::ViewKind::Toggle));
        if (it == positions->end()) return std::nullopt;
        return it->second;
    }

    Model model;
    ui::AppHost host;
};

TEST(KnobEase, IsTheEaseInOutCubic) {
    struct Case {
        double u, w;
    };
    for (Case c : {Case{0, 0}, Case{0.25, 0.0625}, Case{0.5, 0.5}, Case{0.75, 0.9375}, Case{1, 1}})
        EXPECT_DOUBLE_EQ(ui::ui_knob_ease(c.u), c.w) << "u = " << c.u;
}

TEST_F(AnimTest, FlippedToggleMovesItsKnobOverTheDuration) {
    start();
    EXPECT_EQ(knob(), 0.0);
    EXPECT_FALSE(ui::ui_animations_running());

    model.on = true;
    frameAt(1);
    EXPECT_EQ(knob(), 0.0);
    EXPECT_TRUE(ui::ui_animations_running());
    struct Case {
        double t, position;
    };
    // Quarter, half and three quarters of 0.15 s on the eased curve, then the end and after it.
    for (Case c : {Case{1.0375, 0.0625}, Case{1.075, 0.5}, Case{1.1125, 0.9375}, Case{1.15, 1}, Case{2, 1}}) {
        frameAt(c.t);
        ASSERT_TRUE(knob().has_value());
        EXPECT_NEAR(*knob(), c.position, 1e-9) << "at " << c.t;
    }
    EXPECT_FALSE(ui::ui_animations_running());
}

TEST_F(AnimTest, SwitchingBackMidwayStartsFromWhereTheKnobIs) {
    start();
    model.on = true;
    frameAt(1);
    frameAt(1.05);
    double at = ui::ui_knob_ease(0.05 / ui::kKnobDuration);
    EXPECT_NEAR(*knob(), at, 1e-9);
    model.on = false;
    frameAt(1.05);
    EXPECT_NEAR(*knob(), at, 1e-9);
    frameAt(1.125);
    EXPECT_NEAR(*knob(), at / 2, 1e-9);
    frameAt(1.25);
    EXPECT_EQ(knob(), 0.0);
    EXPECT_FALSE(ui::ui_animations_running());
}

// The first pass of a window and a pass after a resize take no time: the knob is at its end at once.
TEST_F(AnimTest, OpeningAndResizingDoNotAnimate) {
    model.on = true;
    start();
    EXPECT_EQ(knob(), 1.0);
    EXPECT_FALSE(ui::ui_animations_running());

    model.on = false;
    frameAt(1);
    EXPECT_EQ(knob(), 1.0);
    EXPECT_TRUE(ui::ui_animations_running());
    host.view.window.clientWidth = 500;
    frameAt(1.01);
    EXPECT_EQ(knob(), 0.0);
    EXPECT_FALSE(ui::ui_animations_running());
}

TEST_F(AnimTest, DrawnStateFollowsTheLaidOutViewAndGoneViewsLoseTheirRecords) {
    start();
    const ui::ViewNode* box = findKind(host.view.window.tree.root, ui::ViewKind::Text);
    ASSERT_NE(box, nullptr);
    uint64_t boxKey = box->key, toggleKey = keyOf(ui::ViewKind::Toggle);
    std::optional<ui::ViewDrawState> d = ui::ui_view_draw_state(host.view.key, boxKey);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->hasFill);
    EXPECT_EQ(d->fillColour, box->fill->colour);
    EXPECT_EQ(d->fillCornerRadius, 6);
    EXPECT_EQ(d->opacity, 0.5);
    EXPECT_EQ(d->x, box->layout.frame.x);
    EXPECT_EQ(d->y, box->layout.frame.y);
    EXPECT_EQ(d->width, box->layout.frame.width);
    EXPECT_EQ(d->height, box->layout.frame.height);
    std::optional<ui::ViewDrawState> t = ui::ui_view_draw_state(host.view.key, toggleKey);
    ASSERT_TRUE(t.has_value());
    EXPECT_FALSE(t->hasFill);
    EXPECT_EQ(t->opacity, 1);

    model.showToggle = false;
    frameAt(1);
    EXPECT_FALSE(ui::ui_view_draw_state(host.view.key, toggleKey).has_value());
    EXPECT_EQ(ui::ui_knob_positions(host.view.key), nullptr);
    const ui::AnimationState* s = ui::ui_window_animation(host.view.key);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->knobs.size(), 0);
    for (auto [key, view] : s->views)
        EXPECT_EQ(view.seen, s->generation);

    // A toggle that comes back starts afresh at its value, without moving.
    model.on = true;
    model.showToggle = true;
    frameAt(2);
    EXPECT_EQ(knob(), 1.0);
    EXPECT_FALSE(ui::ui_animations_running());
}

TEST_F(AnimTest, WithAnimationsOffNothingIsKeptAndNothingMoves) {
    start(false);
    model.on = true;
    frameAt(1);
    EXPECT_EQ(ui::ui_window_animation(host.view.key), nullptr);
    EXPECT_EQ(ui::ui_knob_positions(host.view.key), nullptr);
    EXPECT_FALSE(ui::ui_animations_running());
}

TEST_F(AnimTest, ScrollingKeepsTheRecordedFrameAndChangesOnlyTheOffset) {
    ui::ui_host_init(host, "Anim"_s, 200, 100, 1, closureOf([] {
                         scroll([] {
                             vstack(0, [] {
                                 for (int i = 0; i < 20; ++i)
                                     text("Row"_s).height(30);
                             });
                         });
                     }));
    host.view.animationsOn = true;
    frameAt(0);
    const ui::ViewNode* sv = findKind(host.view.window.tree.root, ui::ViewKind::Scroll);
    ASSERT_NE(sv, nullptr);
    uint64_t scrollKey = sv->key;
    uint64_t rowKey = findKind(*sv, ui::ViewKind::Text)->key;
    std::optional<ui::ViewDrawState> before = ui::ui_view_draw_state(host.view.key, rowKey);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->scrollDy, 0);

    host.view.window.maps.verticalScroll[scrollKey] = 45;
    frameAt(1);
    const ui::ViewNode* row = findKind(host.view.window.tree.root, ui::ViewKind::Text);
    std::optional<ui::ViewDrawState> after = ui::ui_view_draw_state(host.view.key, rowKey);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->scrollDy, 45);
    EXPECT_EQ(after->y, before->y);
    EXPECT_EQ(after->x, before->x);
    EXPECT_EQ(after->y - after->scrollDy, row->layout.frame.y);
    // The scroll view itself is outside its own offset.
    EXPECT_EQ(ui::ui_view_draw_state(host.view.key, scrollKey)->scrollDy, 0);
}

} // namespace
