// View nodes and the cost of laying them out: a view is measured once per pass even where its
// container measures it again to place it, the compact optional sizes keep every value apart from
// absence, and the side lists stay empty until a view fills them.
#include "ui/host/host.hpp"
#include "ui/view/node.hpp"
#include "ui/view/views.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using namespace rt::literals;
using namespace ui::views;

// The stand-in measurer, counting the texts it is asked to lay out.
struct Counting {
    int64_t calls = 0;
    static ui::svc::TextLayout layout(void* self, const ui::svc::TextLayoutRequest& r) {
        ++static_cast<Counting*>(self)->calls;
        return ui::svc::simpleTextLayout(nullptr, r);
    }
    ui::svc::TextService service() { return {&Counting::layout, this}; }
};

struct Case {
    const char* name;
    void (*frame)();
    int64_t texts; // texts and button titles in the frame
};

void rows() {
    vstack(4, ui::StackAlignment::start, [] {
        for (int i = 0; i < 6; ++i)
            hstack(6, [i] {
                text(rt::interp("Layer ", i));
                spacer();
                button("Edit"_s, [] {});
            });
    });
}

const Case kCases[] = {
    {"stack", [] { rows(); }, 12},
    {"split of a scroll and a stack", [] { split(true, [] { scroll([] { rows(); }); rows(); }); }, 24},
    {"split in a split", [] { split(false, [] { split(true, [] { rows(); rows(); }); rows(); }); }, 36},
};

TEST(LayoutPass, EveryTextIsLaidOutOncePerFrame) {
    for (const Case& c : kCases) {
        Counting counting;
        ui::HostWindow window;
        ui::svc::TextService service = counting.service();
        window.text = &service;
        window.clientWidth = 800;
        window.clientHeight = 600;
        ui::frameStep(window, c.frame);
        EXPECT_EQ(counting.calls, c.texts) << c.name;
        counting.calls = 0;
        ui::frameStep(window, c.frame);
        EXPECT_EQ(counting.calls, c.texts) << c.name;
        ui::ui_reset_ui();
    }
}

// Measuring once must not change where anything lands: the split's panes get what they would get if
// measured again with the pane's size.
TEST(LayoutPass, PanesOfASplitFillTheirSides) {
    ui::HostWindow window;
    window.clientWidth = 801;
    window.clientHeight = 600;
    ui::frameStep(window, [] { split(true, [] { rows(); rows(); }); });
    const ui::ViewNode& s = window.tree.root.children.at(0);
    ASSERT_EQ(s.children.size(), 2u);
    const ui::Rect& a = s.children[0].layout.frame;
    const ui::Rect& b = s.children[1].layout.frame;
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(b.x, a.width + 1);
    EXPECT_EQ(a.width + 1 + b.width, 801);
    // Each row's spacer pushes the button to the right edge of its pane.
    const ui::ViewNode& row = s.children[1].children.at(0);
    const ui::Rect& edit = row.children.at(2).layout.frame;
    EXPECT_NEAR(edit.x + edit.width, b.x + b.width, 1e-9);
    ui::ui_reset_ui();
}

TEST(OptDouble, KeepsEveryValueApartFromAbsence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The one pattern reserved for absence, handed in as a value, must still read as present.
    const double reserved = std::bit_cast<double>(0x7FF4'0000'0000'AB5Eull);
    struct Row {
        double v;
        bool isNan;
    };
    const Row rows[] = {{0.0, false}, {-0.0, false}, {12.5, false}, {-inf, false},
                        {inf, false}, {nan, true},   {reserved, true}};
    for (const Row& r : rows) {
        ui::OptDouble o = r.v;
        EXPECT_TRUE(o.has_value()) << r.v;
        EXPECT_EQ(std::isnan(*o), r.isNan) << r.v;
        if (!r.isNan) {
            EXPECT_EQ(*o, r.v);
            EXPECT_EQ(std::signbit(*o), std::signbit(r.v));
        }
        std::optional<double> back = o;
        EXPECT_TRUE(back.has_value());
        o.reset();
        EXPECT_FALSE(o);
        EXPECT_EQ(o.value_or(3), 3);
    }
    ui::OptDouble none;
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(static_cast<std::optional<double>>(none), std::nullopt);
    none = std::optional<double>(4);
    EXPECT_EQ(*none, 4);
}

TEST(SideVec, EmptyUntilFilledAndCopiedDeeply) {
    ui::SideVec<ui::HitRect> v;
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.begin(), v.end());
    v.push_back({1, 2, 3, 4, 5});
    ui::SideVec<ui::HitRect> copy = v;
    v.clear();
    EXPECT_TRUE(v.empty());
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy, (std::vector<ui::HitRect>{{1, 2, 3, 4, 5}}));
}

} // namespace
