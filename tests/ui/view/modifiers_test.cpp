// View modifiers and the payloads of the container and leaf calls.
#include "ui/support/view_test_support.hpp"

#include <cmath>
#include <cstdio>
#include <functional>

using namespace rt::literals;
using namespace ui::views;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class ViewModifiers : public uitest::UiTest {};

ViewNode only(const std::function<void()>& body) {
    ui::FrameResult f = ui::buildFrame(body);
    EXPECT_FALSE(f.root.children.empty());
    return std::move(f.root.children.back());
}

TEST_F(ViewModifiers, PaddingAccumulatesAndFrameKeepsEarlierParts) {
    ViewNode n = only([] {
        text("x"_s).padding(8, 0, 0, 0).padding(8, 1, 2, 3).width(40).frame(Frame().maxWidth(-5));
        ui_frame(0, 0, 0, 0, 1, NAN, 0, 0, 0, 0, 0, 0, 1, 42);
    });
    EXPECT_EQ(n.padding.top, 16);
    EXPECT_EQ(n.padding.right, 3);
    EXPECT_EQ(n.width, std::optional<double>(40));
    EXPECT_EQ(n.maxWidth, std::optional<double>(0));
    EXPECT_EQ(n.minWidth, std::optional<double>(0));
    EXPECT_EQ(n.frameAlignment, std::optional<uint8_t>(8));
}

TEST_F(ViewModifiers, OffsetReplacesAndDropsNonFiniteParts) {
    ViewNode n = only([] { text("x"_s).offset(4, 4).offset(INFINITY, 3); });
    EXPECT_EQ(n.offsetX, 0);
    EXPECT_EQ(n.offsetY, 3);
}

struct ColourCase {
    int32_t selector;
    int64_t r, g, b;
    double opacity;
    bool dark;
    uint32_t packed;
};

TEST_F(ViewModifiers, ColoursResolveByTheTable) {
    const ColourCase cases[] = {
        {18, 300, -4, 128, 0, false, 0xFF8000FF}, // channels clamped, opaque
        {19, 0, 0, 0, 0.5, false, 0x80000000},    // 127.5 rounds away from zero
        {19, 10, 20, 30, 1.5, false, 0xFF1E140A}, // opacity clamped to 1
        {19, 10, 20, 30, NAN, false, 0x001E140A},
        {25, 0, 0, 0, 0, false, 0xFFFFFFFF}, // clamped to 17, background light
        {25, 0, 0, 0, 0, true, 0xFF1E1C1C},  // background dark #1c1c1e
        {-3, 0, 0, 0, 0, false, 0xFF1F1D1D}, // clamped to 0, primary light
        {12, 0, 0, 0, 0, false, 0x00000000}, // clear
        {7, 0, 0, 0, 0, true, 0xFFFF840A},   // blue dark #0a84ff
    };
    for (const ColourCase& c : cases) {
        ui::svc::ui_set_dark(c.dark);
        ui::UiColor colour = c.selector == 18   ? ui::UiColor::rgb(c.r, c.g, c.b)
                             : c.selector == 19 ? ui::UiColor::rgba(c.r, c.g, c.b, c.opacity)
                                                : ui::UiColor::theme(c.selector);
        ViewNode n = only([&] { text("x"_s).foreground(colour).fill(colour, 3).border(colour, 2, 1); });
        EXPECT_EQ(n.foregroundColor, std::optional<uint32_t>(c.packed)) << "selector " << c.selector;
        EXPECT_EQ(n.fill->colour, c.packed);
        EXPECT_EQ(n.border->colour, c.packed);
        EXPECT_EQ(n.border->width, 2);
    }
    ViewNode none = only([] {
        text("x"_s);
        ui_fill(18, nullptr, 0);
    });
    EXPECT_EQ(none.fill->colour, 0u);
}

TEST_F(ViewModifiers, FontWeightIndexOutsideTheTableIsClamped) {
    const std::pair<int32_t, float> cases[] = {{0, 400}, {3, 700}, {4, 100}, {8, 900}, {12, 900}, {-1, 400}};
    for (auto [index, weight] : cases) {
        ViewNode n = only([&] { text("x"_s).fontWeight(static_cast<ui::FontWeight>(index)); });
        EXPECT_EQ(n.fontWeight, std::optional<float>(weight)) << index;
    }
    ViewNode n = only([] { text("x"_s).font(20).italic().fontFamily("monospaced"_s); });
    EXPECT_EQ(n.fontSize, std::optional<double>(20));
    EXPECT_EQ(n.fontItalic, std::optional<bool>(true));
    EXPECT_EQ(n.fontFamily, std::optional<ui::svc::FontFamily>(ui::svc::FontFamily{1, 0}));
}

TEST_F(ViewModifiers, SmallModifiers) {
    ViewNode n = only([] {
        text("x"_s)
            .help("Zoom"_s)
            .help(""_s)
            .cursor(static_cast<ui::Cursor>(40))
            .opacity(3)
            .clipped()
            .disabled()
            .tabLabel(""_s)
            .lineLimit(5000000);
        ui_text_alignment(6);
    });
    EXPECT_FALSE(n.extras->helpText.has_value());
    EXPECT_EQ(n.cursor, std::optional<uint8_t>(40));
    EXPECT_EQ(n.opacity, std::optional<double>(1));
    EXPECT_TRUE(n.clipsContent && n.disabled);
    EXPECT_EQ(n.extras->tabLabel, std::optional<rt::Str>(""_s));
    EXPECT_EQ(n.lineLimit, std::optional<int64_t>(1000000));
    EXPECT_EQ(n.textAlignment, std::optional<uint8_t>(2));
}

TEST_F(ViewModifiers, ModifierOnAnEmptyContainerChangesNothing) {
    ui::FrameResult f = ui::buildFrame([] {
        text("before"_s);
        vstack([] { ui_foreground(3, nullptr); });
    });
    EXPECT_FALSE(f.root.children[0].foregroundColor.has_value());
    EXPECT_FALSE(f.root.children[1].foregroundColor.has_value());
}

TEST_F(ViewModifiers, TagKeepsItsOwnCopy) {
    rt::Str value("a tag value that is counted");
    {
        ViewNode n = only([&] { text("x"_s).tag(value).tag(value); });
        EXPECT_EQ(value.raw()->header.count, 2); // the second tag released the first
        EXPECT_TRUE(n.extras->tag.matches(&value));
    }
    EXPECT_EQ(value.raw()->header.count, 1);
}

// ---- payloads of the container and leaf calls ----

struct StackCase {
    int32_t kind;
    double spacing;
    int32_t alignment;
    ViewKind expectKind;
    uint8_t expectAlignment;
};

TEST_F(ViewModifiers, StackBeginMapsKindAndAlignment) {
    const StackCase cases[] = {
        {1, 8, 4, ViewKind::HStack, 2},  {0, 8, 4, ViewKind::VStack, 1},  {0, 0, 6, ViewKind::VStack, 2},
        {1, 0, 6, ViewKind::HStack, 0},  {0, 0, -4, ViewKind::VStack, 0}, {1, 0, 99, ViewKind::HStack, 2},
        {3, 99, 7, ViewKind::Scroll, 2}, {3, 0, 1, ViewKind::Scroll, 1},  {7, 0, 7, ViewKind::ZStack, 7},
        {2, 0, 12, ViewKind::ZStack, 8},
    };
    for (const StackCase& c : cases) {
        ViewNode n = only([&] {
            ui_stack_begin(c.kind, c.spacing, c.alignment);
            ui_end();
        });
        EXPECT_EQ(n.kind, c.expectKind);
        if (const auto* s = n.as<ui::StackPayload>()) {
            EXPECT_EQ(s->alignment, c.expectAlignment);
            EXPECT_EQ(s->spacing, c.spacing);
        } else if (const auto* s = n.as<ui::ScrollPayload>()) {
            EXPECT_EQ(s->axis, c.expectAlignment);
        } else {
            EXPECT_EQ(n.as<ui::ZStackPayload>()->alignment, c.expectAlignment);
        }
    }
}

TEST_F(ViewModifiers, SliderAndStepperBounds) {
    double v = 0;
    ViewNode a = only([&] { slider(rt::Lens<double>::of(v), 10, 2); });
    EXPECT_EQ(a.as<ui::SliderPayload>()->minimum, 2);
    EXPECT_EQ(a.as<ui::SliderPayload>()->maximum, 10);
    ViewNode b = only([&] { slider(rt::Lens<double>::of(v), 10, NAN, -1); });
    EXPECT_EQ(b.as<ui::SliderPayload>()->minimum, 10);
    EXPECT_EQ(b.as<ui::SliderPayload>()->maximum, 11);
    EXPECT_EQ(b.as<ui::SliderPayload>()->step, 0);

    struct Case {
        double step;
        int64_t decimals;
        double expectStep;
        int64_t expectDecimals;
    };
    const Case cases[] = {{0.25, -1, 0.25, 2},       {0.1, -1, 0.1, 1},  {-3, -1, 1, 0},
                          {1.0 / 3, -1, 1.0 / 3, 6}, {0.5, 30, 0.5, 10}, {NAN, 2, 1, 2},
                          {1e-7, -1, 1e-7, 6}};
    for (const Case& c : cases) {
        ViewNode n = only([&] { stepper(rt::Lens<double>::of(v), c.step, 5, -5, c.decimals); });
        const auto* p = n.as<ui::StepperPayload>();
        EXPECT_EQ(p->step, c.expectStep);
        EXPECT_EQ(p->decimals, c.expectDecimals) << c.step;
        EXPECT_EQ(p->lower, -5);
        EXPECT_EQ(p->upper, 5);
    }
    int64_t count = 0;
    ViewNode i = only([&] { stepper(rt::Lens<int64_t>::of(count), 2.6, 0, 10); });
    EXPECT_EQ(i.as<ui::StepperPayload>()->step, 3);
    EXPECT_TRUE(i.as<ui::StepperPayload>()->integer);
}

TEST_F(ViewModifiers, TextFieldLinesAndVariant) {
    rt::Str s;
    ViewNode a = only([&] { textField("p"_s, rt::Lens<rt::Str>::of(s), 5000); });
    EXPECT_EQ(a.as<ui::FieldPayload>()->lines, 1000);
    EXPECT_EQ(ui::kindName(a), "TextField");
    ViewNode b = only([&] { textField("p"_s, rt::Lens<rt::Str>::of(s), 5000, 2); });
    EXPECT_EQ(b.as<ui::FieldPayload>()->lines, 1);
    EXPECT_EQ(ui::kindName(b), "SearchField");
    ViewNode c = only([&] { textField("p"_s, rt::Lens<rt::Str>::of(s), -3); });
    EXPECT_EQ(c.as<ui::FieldPayload>()->lines, 1);
}

TEST_F(ViewModifiers, IconsByIndex) {
    ui::FrameResult f = ui::buildFrame([] {
        icon(107);
        icon(9);
        svg("<svg/>"_s);
    });
    ASSERT_EQ(f.root.children.size(), 2u);
    EXPECT_EQ(f.root.children[0].as<ui::IconPayload>()->name, "close"_s);
    EXPECT_EQ(ui::kindName(f.root.children[0]), "Icon");
    EXPECT_EQ(ui::kindName(f.root.children[1]), "Svg");
}

TEST_F(ViewModifiers, SvgFilesBecomeSvgViews) {
    std::string dir = ::testing::TempDir();
    std::string good = dir + "/shape.SVG", missing = dir + "/missing.svg";
    {
        FILE* f = std::fopen(good.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("<svg width=\"10\" height=\"10\"/>", f);
        std::fclose(f);
    }
    ui::FrameResult fr = ui::buildFrame([&] {
        image(rt::Str(good));
        image(rt::Str(missing));
        image("photo.png"_s);
    });
    ASSERT_EQ(fr.root.children.size(), 3u);
    EXPECT_EQ(ui::kindName(fr.root.children[0]), "Svg");
    EXPECT_EQ(fr.root.children[0].as<ui::IconPayload>()->svg, "<svg width=\"10\" height=\"10\"/>"_s);
    EXPECT_EQ(fr.root.children[1].kind, ViewKind::Image);
    EXPECT_EQ(fr.root.children[1].as<ui::ImagePayload>()->path, rt::Str(missing));
    EXPECT_FALSE(fr.root.children[2].as<ui::ImagePayload>()->picture.ok);
    std::remove(good.c_str());
}

TEST_F(ViewModifiers, CanvasKeepsItsValueOnlyWithTheFlag) {
    ui::FrameResult f = ui::buildFrame([] {
        canvas([](double, double) {}, 7);
        canvas([](double, double) {});
        ui_canvas(nullptr, nullptr, 1, 9);
    });
    EXPECT_EQ(f.root.children[0].as<ui::CanvasPayload>()->value, std::optional<uint64_t>(7));
    EXPECT_FALSE(f.root.children[1].as<ui::CanvasPayload>()->value.has_value());
}

} // namespace

namespace {

// A modifier token belongs to the view it was made for: kept and used later, it still changes
// that view while it is the last one, and ends the program at the modifier's line once another
// view came between or the frame is over.
TEST_F(ViewModifiers, AKeptModifierActsOnItsOwnViewOrFailsLoudly) {
    ui::FrameResult f = ui::buildFrame([] {
        Modify m = text("a"_s);
        m.padding(4);
        m.help("kept"_s);
    });
    ASSERT_EQ(f.root.children.size(), 1u);
    EXPECT_EQ(f.root.children[0].padding.top, 4);

    EXPECT_EXIT(ui::buildFrame([] {
                    Modify m = text("a"_s);
                    text("b"_s);
                    m.padding(4);
                }),
                testing::ExitedWithCode(101),
                "--> ./tests/ui/view/modifiers_test.cpp:[0-9]+");
    EXPECT_EXIT(ui::buildFrame([] {
                    Modify m = vstack([] { text("inside"_s); });
                    hstack([&] {
                        text("x"_s);
                        m.padding(4); // the stack's own children come between
                    });
                }),
                testing::ExitedWithCode(101), "modifier is used after other views were added");
    EXPECT_EXIT(
        {
            Modify kept;
            ui::buildFrame([&] { kept = text("a"_s); });
            ui::buildFrame([&] {
                text("a"_s);
                kept.padding(1);
            });
        },
        testing::ExitedWithCode(101), "used in a later frame");
}

} // namespace
