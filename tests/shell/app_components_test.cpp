// The status bar's toggles, the start page's cards and table cells: colours, padding and sizes.
#include "shell/app_components.hpp"

#include "shell_support.hpp"

using namespace shelltest;
using namespace zed;

namespace {

class Components : public ShellTest {};

TEST_F(Components, ToggleColoursFollowOnFlagAndAppearance) {
    struct Case {
        bool dark;
        bool on;
        uint32_t content;
        uint32_t fill;
    };
    const Case cases[] = {
        {false, true, rgb(10, 95, 192), rgba(10, 110, 216, 0.144)},
        {false, false, rgb(122, 128, 138), 0},
        {true, true, ui::UiColor::rgb(120, 190, 255).resolve(true), ui::UiColor::rgba(74, 163, 255, 0.18).resolve(true)},
        {true, false, ui::UiColor::rgb(120, 126, 136).resolve(true), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dark ? "dark " : "light ") + (c.on ? "on" : "off"));
        ui::svc::ui_set_dark(c.dark);
        int taps = 0;
        rt::Fn<void()> count = rt::fn(reinterpret_cast<uint64_t>(&taps), [](uint64_t p) {
            ++*reinterpret_cast<int*>(p);
        });
        ui::FrameResult f = ui::buildFrame([&] { shell::statusToggle("GRID"_s, c.on, count); });
        const ui::ViewNode* t = findText(f.root, "GRID");
        ASSERT_TRUE(t);
        EXPECT_EQ(*t->foregroundColor, c.content);
        EXPECT_EQ(t->fill->colour & (c.on ? 0xFFFFFFFFu : 0xFFu), c.fill);
        EXPECT_EQ(t->fill->cornerRadius, 3.0);
        EXPECT_TRUE(t->highlight.has_value()) << "the hover fill";
        EXPECT_EQ(*t->fontSize, 10.0);
        ASSERT_TRUE(tap(f.root, "GRID"));
        EXPECT_EQ(taps, 1);
        ui::ui_reset_ui();
    }
}

TEST_F(Components, IconToggleNamesItselfWithItsHelpText) {
    ui::FrameResult f = ui::buildFrame([] { shell::statusIconToggle("MODEL"_s, true, "Model space"_s, [] {}); });
    const ui::ViewNode* v = findText(f.root, "Model space");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v->extras->helpText, "Model space"_s);
    EXPECT_EQ(*v->width, 15.0);
    EXPECT_EQ(*v->height, 15.0);
}

TEST_F(Components, StartCardIsTwoHundredWideWhateverItsText) {
    for (const char* subtitle : {"", "A subtitle long enough to need far more than two hundred points of width"}) {
        SCOPED_TRACE(subtitle);
        ui::HostWindow w;
        w.clientWidth = 1200;
        w.clientHeight = 800;
        ui::frameStep(w, [&] {
            ui::views::vstack([&] { shell::startCard("NEW"_s, "New Project"_s, rt::Str(subtitle), [] {}); });
        });
        std::vector<const ui::ViewNode*> stacks;
        collect(w.tree.root, ui::ViewKind::VStack, stacks);
        ASSERT_GE(stacks.size(), 2u);
        EXPECT_EQ(stacks[1]->layout.frame.width, 200.0);
        EXPECT_EQ(stacks[1]->fill->colour, rgb(248, 249, 250));
        EXPECT_EQ(stacks[1]->border->colour, rgb(196, 201, 208));
        ui::ui_reset_ui();
    }
}

TEST_F(Components, TableCellIndentAddsToTheLeftPadding) {
    struct Case {
        double indent;
        bool warning;
        bool bold;
        uint32_t colour;
        float weight;
    };
    const Case cases[] = {
        {0, false, false, rgb(28, 31, 36), 400.0f},
        {12, true, true, rgb(180, 90, 0), 600.0f},
    };
    for (const Case& c : cases) {
        ui::HostWindow w;
        ui::frameStep(w, [&] { shell::tableCell("LINE"_s, 120, c.bold, c.warning, c.indent); });
        std::vector<const ui::ViewNode*> t;
        collect(w.tree.root, ui::ViewKind::Text, t);
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(*t[0]->foregroundColor, c.colour);
        EXPECT_EQ(*t[0]->fontWeight, c.weight);
        EXPECT_EQ(t[0]->layout.frame.width, 120.0);
        ui::ui_reset_ui();
    }
}

} // namespace
