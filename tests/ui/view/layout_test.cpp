// Layout of stacks, frames, padding, overlays, scroll views, splits, lazy stacks, tab views, grids and
// the ribbon. Texts are measured by the simple measurer: at size 14 a character is 7 wide and a line
// 17 high; at size 11, 5.5 and 14; at size 12, 6 and 15.
#include "ui/support/view_test_support.hpp"

#include <functional>

using namespace rt::literals;
using namespace ui::views;
using ui::Rect;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class Layout : public uitest::UiTest {};

struct Expect {
    std::vector<size_t> path;
    Rect frame;
};

struct LayoutCase {
    const char* name;
    double width, height;
    std::function<void()> build;
    std::vector<Expect> expect;
};

ViewNode& nodeAt(ViewNode& root, const std::vector<size_t>& path) {
    ViewNode* n = &root;
    for (size_t i : path) {
        if (i >= n->children.size()) {
            ADD_FAILURE() << "no child " << i;
            return root;
        }
        n = &n->children[i];
    }
    return *n;
}

void run(const LayoutCase& c) {
    ui::HostWindow w = uitest::layoutOnce(c.width, c.height, c.build);
    for (const Expect& e : c.expect) {
        std::string where = c.name;
        for (size_t i : e.path)
            where += " " + std::to_string(i);
        EXPECT_EQ(uitest::describe(nodeAt(w.tree.root, e.path).layout.frame), uitest::describe(e.frame))
            << where;
    }
}

TEST_F(Layout, Stacks) {
    const LayoutCase cases[] = {
        {"a vertical stack centres its texts",
         400,
         300,
         [] {
             vstack(8, [] {
                 text("ab"_s);
                 text("abcd"_s);
             });
         },
         {{{0}, {186, 129, 28, 42}}, {{0, 0}, {193, 129, 14, 17}}, {{0, 1}, {186, 154, 28, 17}}}},
        {"a spacer pushes the texts to the ends",
         400,
         300,
         [] {
             vstack(8, [] {
                 text("ab"_s);
                 spacer();
                 text("abcd"_s);
             });
         },
         {{{0}, {186, 0, 28, 300}},
          {{0, 0}, {193, 0, 14, 17}},
          {{0, 1}, {200, 25, 0, 250}},
          {{0, 2}, {186, 283, 28, 17}}}},
        {"stretching children share the main axis",
         208,
         100,
         [] {
             hstack(8, [] {
                 text("a"_s).fillWidth();
                 text("b"_s).fillWidth();
             });
         },
         {{{0}, {0, 41.5, 208, 17}}, {{0, 0}, {0, 41.5, 100, 17}}, {{0, 1}, {108, 41.5, 100, 17}}}},
        {"a divider spans a vertical stack's width",
         400,
         300,
         [] {
             vstack(0, [] {
                 text("abcd"_s);
                 divider();
             });
         },
         {{{0}, {0, 141, 400, 18}}, {{0, 0}, {186, 141, 28, 17}}, {{0, 1}, {0, 158, 400, 1}}}},
        {"a divider spans a horizontal stack's height",
         400,
         300,
         [] {
             hstack(0, [] {
                 text("ab"_s);
                 divider();
             });
         },
         {{{0}, {192.5, 0, 15, 300}}, {{0, 0}, {192.5, 141.5, 14, 17}}, {{0, 1}, {206.5, 0, 1, 300}}}},
        {"cross alignment leading and trailing",
         400,
         300,
         [] {
             vstack(0, ui::StackAlignment::start, [] {
                 text("ab"_s);
                 text("abcd"_s);
             });
             ui_offset(0, 0);
             hstack(0, static_cast<ui::StackAlignment>(4), [] {
                 text("ab"_s).font(28);
                 text("ab"_s);
             });
         },
         {{{0, 0}, {186, 133, 14, 17}}, {{1, 1}, {207, 150, 14, 17}}}},
        {"padding insets the content",
         400,
         300,
         [] { vstack(0, [] { text("ab"_s); }).padding(10, 20, 30, 40); },
         {{{0}, {163, 121.5, 74, 57}}, {{0, 0}, {183, 131.5, 14, 17}}}},
        {"an offset moves the view and its content",
         400,
         300,
         [] { vstack(0, [] { text("ab"_s); }).offset(10, -5); },
         {{{0}, {203, 136.5, 14, 17}}, {{0, 0}, {203, 136.5, 14, 17}}}},
        {"a view offered more than its maximum is centred at its maximum",
         400,
         100,
         [] { text("ab"_s).frame(Frame().maxWidth(100)); },
         {{{0}, {150, 41.5, 100, 17}}}},
        {"a fixed width below the minimum gives the minimum",
         400,
         300,
         [] { text("a"_s).frame(Frame().width(10).minWidth(30)); },
         {{{0}, {185, 141.5, 30, 17}}}},
        {"a frame alignment places the stack's content",
         400,
         300,
         [] {
             vstack(0, [] { text("ab"_s); })
                 .frame(
                     Frame().maxWidth(INFINITY).maxHeight(INFINITY).alignment(ui::Alignment::bottomTrailing));
         },
         {{{0}, {0, 0, 400, 300}}, {{0, 0}, {386, 283, 14, 17}}}},
    };
    for (const LayoutCase& c : cases)
        run(c);
}

TEST_F(Layout, Overlays) {
    const LayoutCase cases[] = {
        {"the root puts its status bar at the bottom and centres the rest above it",
         400,
         300,
         [] {
             text("ab"_s);
             statusBar([] { text("ready"_s); });
         },
         {{{0}, {193, 129.5, 14, 17}}, {{1}, {0, 276, 400, 24}}, {{1, 0}, {8, 281, 27.5, 14}}}},
        {"a ZStack aligns its children by its code",
         400,
         300,
         [] {
             zstack(ui::Alignment::bottomTrailing, [] {
                 text("abcd"_s);
                 text("ab"_s);
             });
         },
         {{{0}, {186, 141.5, 28, 17}}, {{0, 0}, {186, 141.5, 28, 17}}, {{0, 1}, {200, 141.5, 14, 17}}}},
        {"a spacer in a ZStack has no size",
         400,
         300,
         [] {
             zstack([] {
                 spacer();
                 text("ab"_s);
             });
         },
         {{{0}, {193, 141.5, 14, 17}}, {{0, 0}, {200, 150, 0, 0}}}},
    };
    for (const LayoutCase& c : cases)
        run(c);
}

TEST_F(Layout, MeasureRules) {
    struct Case {
        const char* name;
        std::function<void()> build;
        double pw, ph;
        ui::Size expect;
    };
    double value = 2.5;
    int64_t whole = 12;
    bool flag = false;
    rt::Str empty, hundred("abcdefghijklmnopqrst"); // 20 characters: 100 units at size 10
    const Case cases[] = {
        {"an unlimited maximum takes the offered width",
         [] { text("abcdef"_s).fillWidth(); },
         300,
         INFINITY,
         {300, 17}},
        {"an unlimited maximum offered no limit keeps its content",
         [] { text("abcdef"_s).fillWidth(); },
         INFINITY,
         INFINITY,
         {42, 17}},
        {"padding adds to the content", [] { text("ab"_s).padding(5); }, 300, 300, {24, 27}},
        {"button", [] { button("abcd"_s, [] {}); }, 300, 300, {56, 29}},
        {"toggle with a label", [&] { toggle("ab"_s, rt::Lens<bool>::of(flag)); }, 300, 300, {60, 22}},
        {"toggle without a label", [] { toggle(""_s, {}); }, 300, 300, {38, 22}},
        {"one-line field with a placeholder",
         [&] { textField("abcdefghij"_s, rt::Lens<rt::Str>::of(empty)).font(10); },
         300,
         300,
         {120, 24}},
        {"one-line field narrower than its minimum",
         [&] { textField("p"_s, rt::Lens<rt::Str>::of(empty)); },
         40,
         300,
         {60, 29}},
        {"search field with a 100-unit text",
         [&] { textField(""_s, rt::Lens<rt::Str>::of(hundred), 1, 2).font(10); },
         300,
         300,
         {150, 24}},
        {"three-line field without a width limit",
         [&] { textField(""_s, rt::Lens<rt::Str>::of(empty), 3); },
         INFINITY,
         INFINITY,
         {240, 63}},
        {"icon at size 14", [] { icon(ui::Icon::filePlus); }, 300, 300, {16, 16}},
        {"icon at size 30", [] { icon(ui::Icon::filePlus).font(30); }, 300, 300, {35, 35}},
        {"svg that does not parse", [] { svg("<svg"_s); }, 300, 300, {16, 16}},
        {"picture that failed to load", [] { image("/nonexistent/picture.png"_s); }, 300, 300, {64, 64}},
        {"slider offered 500", [&] { slider(rt::Lens<double>::of(value), 0, 1); }, 500, 300, {160, 22}},
        {"slider offered 30", [&] { slider(rt::Lens<double>::of(value), 0, 1); }, 30, 300, {60, 22}},
        {"stepper with one decimal",
         [&] { stepper(rt::Lens<double>::of(value), 0.5, 0, 10); },
         300,
         300,
         {89, 25}},
        {"integer stepper", [&] { stepper(rt::Lens<int64_t>::of(whole), 1, 0, 99); }, 300, 300, {88, 25}},
        {"divider", [] { divider(); }, 300, 300, {1, 1}},
        {"canvas without limits", [] { canvas([](double, double) {}); }, INFINITY, INFINITY, {300, 150}},
        {"canvas takes what it is offered", [] { canvas([](double, double) {}); }, 120, 80, {120, 80}},
        {"empty markdown takes the width and no height", [] { markdown(""_s); }, INFINITY, INFINITY, {480, 0}},
        {"code editor without limits", [] { codeEditor({}); }, INFINITY, INFINITY, {480, 320}},
        {"web view", [] { ui_web_view("https://example.org"_s.raw()); }, INFINITY, 90, {300, 90}},
        {"video without a known size", [] { ui_video_player("clip.mp4"_s.raw()); }, 200, 200, {200, 112.5}},
        {"colour picker well", [&] { colorPicker({}); }, 300, 300, {44, 24}},
    };
    for (const Case& c : cases) {
        ui::FrameResult f = ui::buildFrame(c.build);
        ASSERT_FALSE(f.root.children.empty()) << c.name;
        ui::Size s = uitest::measure(f.root.children.back(), c.pw, c.ph);
        EXPECT_EQ(s, c.expect) << c.name << ": " << s.width << " x " << s.height;
    }
    ui::FrameResult menus = ui::buildFrame([] {
        ui_menu_begin("File"_s.raw());
        ui_menu_item("Open"_s.raw(), ""_s.raw(), 0, nullptr, nullptr);
        ui_end();
    });
    EXPECT_EQ(uitest::measure(menus.root.children[0], 300, 300), (ui::Size{0, 0}));
}

ui::svc::Picture fakePicture(std::string_view path) {
    if (path == "wide.png") return {true, 1000, 500, 1};
    if (path == "small.png") return {true, 50, 50, 2};
    return {};
}

TEST_F(Layout, PicturesShrinkToFitButGrowOnlyWithAFixedSize) {
    ui::svc::setPictureLoader(&fakePicture);
    struct Case {
        const char* path;
        std::optional<double> fixedWidth;
        ui::Size expect;
    };
    const Case cases[] = {{"wide.png", std::nullopt, {200, 100}},
                          {"small.png", std::nullopt, {50, 50}},
                          {"small.png", 100.0, {100, 100}}};
    for (const Case& c : cases) {
        ui::FrameResult f = ui::buildFrame([&] {
            image(rt::Str(c.path));
            if (c.fixedWidth) ui::views::Modify().width(*c.fixedWidth);
        });
        EXPECT_EQ(uitest::measure(f.root.children[0], 200, 200), c.expect) << c.path;
    }
    ui::svc::setPictureLoader(nullptr);
}

TEST_F(Layout, InfiniteMainProposalGivesStretchingChildrenNothing) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        scroll([] {
            vstack(0, [] {
                text("a"_s);
                spacer();
                text("b"_s);
            });
        });
    });
    ViewNode& stack = uitest::at(w.tree.root, {0, 0});
    EXPECT_EQ(stack.layout.measuredHeight, 34);
    EXPECT_EQ(uitest::at(w.tree.root, {0, 0, 1}).layout.measuredHeight, 0);
}

TEST_F(Layout, TextInAVerticalStackIsWrappedAtItsPlacedWidth) {
    ui::FrameResult f = ui::buildFrame([] { vstack(0, [] { text("aaaa bbbb cccc dddd"_s).fillWidth(); }); });
    ViewNode& stack = f.root.children[0];
    ViewNode& t = stack.children[0];
    uitest::measure(stack, 200, INFINITY);
    EXPECT_EQ(t.layout.text.lineCount(), 1); // 133 wide fits in 200
    ui::LayoutContext ctx;
    ui::ui_layout_place_stack(ctx, stack, 0, 1, true, Rect{0, 0, 60, 100});
    EXPECT_EQ(t.layout.frame.width, 60);
    EXPECT_EQ(t.layout.text.lineCount(), 4); // laid out again at the placed width
    EXPECT_EQ(t.layout.contentHeight, 68);
    EXPECT_EQ(t.layout.measuredHeight, 17); // the measured size stays
}

// ---- scroll views ----

TEST_F(Layout, ScrollOffsetsAreClampedToTheContent) {
    auto build = [] {
        scroll([] {
            text("a"_s);
            text("b"_s);
            text("c"_s);
        });
    };
    ui::HostWindow w;
    w.clientWidth = 400;
    w.clientHeight = 300;
    ui::frameStep(w, build);
    ViewNode& s = w.tree.root.children[0];
    EXPECT_EQ(s.layout.extraHeight, 67);
    w.maps.verticalScroll[s.key] = 50;
    ui::frameStep(w, build);
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 1}), (Rect{0, 25, 7, 17}));

    auto tall = [] { scroll([] { text("tall"_s).height(700); }); };
    w.clientHeight = 400;
    ui::frameStep(w, tall);
    ViewNode& t = w.tree.root.children[0];
    w.maps.verticalScroll[t.key] = 500;
    ui::frameStep(w, tall);
    EXPECT_EQ(ui::ui_scroll_offset(w.tree.root.children[0], 400, 400, &w.maps), std::make_pair(300.0, 0.0));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 0}).y, -300);
}

TEST_F(Layout, HorizontalScrollStillStacksVertically) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        scroll(ui::ScrollAxis::horizontal, [] {
            text("ab"_s);
            text("abcdefgh"_s);
        });
    });
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 0}), (Rect{0, 0, 14, 17}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 1}), (Rect{0, 25, 56, 17}));
}

// ---- splits ----

TEST_F(Layout, SplitPositions) {
    auto sideBySide = [] {
        split(true, [] {
            text("a"_s);
            text("b"_s);
        });
    };
    ui::HostWindow w = uitest::layoutOnce(101, 50, sideBySide);
    ViewNode& s = w.tree.root.children[0];
    EXPECT_EQ(s.layout.hitRects.at(0), (ui::HitRect{50, 0, 1, 50, 0}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 1}), (Rect{51, 0, 50, 50}));

    ui::HostWindow v = uitest::layoutOnce(100, 40, [] {
        split(false, [] {
            text("a"_s);
            text("b"_s);
        });
    });
    EXPECT_EQ(ui::ui_split_position(v.tree.root.children[0], 40, nullptr), 19.5);
    EXPECT_EQ(uitest::frameOf(v.tree.root, {0, 0}), (Rect{0, 0, 100, 19.5}));

    w.maps.splitPositions[s.key] = 5;
    ui::frameStep(w, sideBySide);
    EXPECT_EQ(ui::ui_split_position(w.tree.root.children[0], 101, &w.maps), 24);
    double bound = 70;
    ui::frameStep(w, [&] {
        split(
            true,
            [] {
                text("a"_s);
                text("b"_s).frame(Frame().minWidth(40));
            },
            rt::Lens<double>::of(bound));
    });
    EXPECT_EQ(ui::ui_split_position(w.tree.root.children[0], 101, &w.maps), 60); // 100 - 40 at most
}

// ---- lazy stacks ----

TEST_F(Layout, LazyStackBuildsTheVisibleWindowNextFrame) {
    auto build = [] { scroll([] { lazyStack(false, 1000, 24, [](int64_t i) { text(rt::Str::of(i)); }); }); };
    ui::HostWindow w = uitest::layoutOnce(400, 200, build);
    ViewNode& lazy = uitest::at(w.tree.root, {0, 0});
    EXPECT_TRUE(lazy.children.empty());
    EXPECT_EQ(lazy.layout.measuredHeight, 24000);
    EXPECT_TRUE(w.needsFrame);
    ui::frameStep(w, build);
    ViewNode& built = uitest::at(w.tree.root, {0, 0});
    ASSERT_EQ(built.children.size(), 19u); // first 0, last ceil(200 / 24) = 9, margin 10
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 0, 3}), (Rect{0, 72, 400, 24}));
    EXPECT_FALSE(w.needsFrame);
}

TEST_F(Layout, LazyWindowOfAThousandItems) {
    auto build = [] { scroll([] { lazyStack(false, 1000, 20, [](int64_t) { divider(); }); }); };
    ui::HostWindow w = uitest::layoutOnce(300, 200, build);
    // At the top: first 0, last 10, margin max(10, 10).
    ui::LazyWindows t = ui::ui_lazy_windows(w.tree.root, Rect{0, 0, 300, 200});
    ASSERT_EQ(t.requests.size(), 1u);
    EXPECT_EQ(t.requests[0].first, 0);
    EXPECT_EQ(t.requests[0].end, 20);
    EXPECT_EQ(t.keys, std::vector<uint64_t>{uitest::at(w.tree.root, {0, 0}).key});

    // Scrolled down by 1000: items 50 to 60 show.
    w.maps.verticalScroll[w.tree.root.children[0].key] = 1000;
    ui::frameStep(w, build);
    ui::LazyWindows s = ui::ui_lazy_windows(w.tree.root, Rect{0, 0, 300, 200});
    ASSERT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(s.requests[0].first, 40);
    EXPECT_EQ(s.requests[0].end, 70);
    // Once those are built, the stack asks for nothing more.
    ui::frameStep(w, build);
    EXPECT_EQ(uitest::at(w.tree.root, {0, 0}).children.size(), 30u);
    EXPECT_TRUE(ui::ui_lazy_windows(w.tree.root, Rect{0, 0, 300, 200}).requests.empty());
    // A stack that is gone loses its range: shown again, it starts empty.
    uint64_t key = uitest::at(w.tree.root, {0, 0}).key;
    ui::frameStep(w, [] { text("elsewhere"_s); });
    EXPECT_FALSE(ui::ui_visible_range(key).has_value());
}

// ---- tab views ----

TEST_F(Layout, TabButtonsAndSelectedChild) {
    int64_t selection = 2;
    ui::HostWindow w = uitest::layoutOnce(400, 300, [&] {
        tabView(rt::Lens<int64_t>::of(selection), [] {
            text("one"_s).tag(int64_t(1)).tabLabel("abcdef"_s);
            text("two"_s).tag(int64_t(2)).tabLabel("abcdefghijklmn"_s);
        });
    });
    ViewNode& tv = w.tree.root.children[0];
    ASSERT_EQ(tv.layout.tabs.size(), 2u);
    EXPECT_EQ(tv.layout.tabs[0].button, (Rect{0, 0, 90, 34}));   // 42 + 28 -> at least 90
    EXPECT_EQ(tv.layout.tabs[1].button, (Rect{90, 0, 126, 34})); // 98 + 28
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 1}), (Rect{0, 34, 400, 266}));
    EXPECT_EQ(tv.children[0].layout.measuredWidth, 0); // not the selected tab: never measured

    tv.as<ui::TabViewPayload>()->close = ui::Closure::adopt(
        reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), rt::Fn<void()>([] {}).release());
    ui::LayoutContext ctx;
    ui::ui_layout_measure(ctx, tv, 400, 300, ui::ui_root_text_style());
    Rect r{0, 0, 400, 300};
    ui::ui_layout_place(ctx, tv, r);
    EXPECT_EQ(tv.layout.tabs[0].button.width, 90); // 42 + 28 + 18 = 88
    EXPECT_EQ(tv.layout.tabs[1].closeBox, (Rect{90 + 144 - 24, 9, 16, 16}));
}

// ---- grids ----

TEST_F(Layout, GridColumnsShareTheWidth) {
    auto build = [](int32_t alignment) {
        return [alignment] {
            grid(8, 8, static_cast<ui::Alignment>(alignment), [] {
                gridRow([] {
                    text("a"_s).width(50);
                    text("b"_s).width(70);
                });
                gridRow([] { text("c"_s).fillWidth(); });
                text("full width"_s);
            });
        };
    };
    ui::HostWindow w = uitest::layoutOnce(300, 200, build(1));
    // The first column stretches: max(50, 300 - 8 - 70) = 222.
    ui::Rect grid = uitest::frameOf(w.tree.root, {0});
    EXPECT_EQ(grid, (Rect{0, 66.5, 300, 67}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 0, 0}), (Rect{86, 66.5, 50, 17}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 0, 1}), (Rect{230, 66.5, 70, 17}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 1}), (Rect{0, 91.5, 300, 17}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 1, 0}), (Rect{0, 91.5, 222, 17}));
    EXPECT_EQ(uitest::frameOf(w.tree.root, {0, 2}), (Rect{0, 116.5, 300, 17}));

    ui::HostWindow leading = uitest::layoutOnce(300, 200, build(5));
    EXPECT_EQ(uitest::frameOf(leading.tree.root, {0, 0, 0}).x, 0);
    ui::HostWindow trailing = uitest::layoutOnce(300, 200, build(8));
    EXPECT_EQ(uitest::frameOf(trailing.tree.root, {0, 0, 0}).x, 172);
}

TEST_F(Layout, GridColumnWidthsFromTheRecord) {
    ui::GridColumns columns{{50, 70}, {1, 0}};
    EXPECT_EQ(ui::ui_grid_column_widths(columns, 8, 300), (std::vector<double>{222, 70}));
    EXPECT_EQ(ui::ui_grid_column_widths(columns, 8, 100), (std::vector<double>{50, 70}));
    EXPECT_EQ(ui::ui_grid_column_widths(columns, 8, INFINITY), (std::vector<double>{50, 70}));
}

// ---- ribbon ----

struct RibbonCase {
    double width;
    bool compact[3];
    bool collapsed[3];
};

void buildRibbon(rt::Str& selected) {
    ribbon(rt::Lens<rt::Str>::of(selected), [] {
        ribbonTab("Home"_s, [] {
            for (const char* title : {"G1", "G2", "G3"})
                ribbonGroup(rt::Str(title), 0, [] {
                    for (int i = 0; i < 3; ++i)
                        ribbonButton("ab"_s, 7, true);
                });
        });
        ribbonTab("View"_s, [] {});
    });
}

TEST_F(Layout, RibbonCompactsThenCollapsesFromTheLastGroup) {
    // A group of three large buttons is 144 wide, 67 when compact (one column of small buttons),
    // 60 when collapsed; each takes one more unit after it.
    const RibbonCase cases[] = {
        {500, {false, false, false}, {false, false, false}},
        {400, {false, false, true}, {false, false, false}},
        {300, {false, true, true}, {false, false, false}},
        {200, {true, true, true}, {false, false, true}},
        {150, {true, true, true}, {true, true, true}},
    };
    rt::Str selected = "Home"_s;
    for (const RibbonCase& c : cases) {
        ui::HostWindow w = uitest::layoutOnce(c.width, 126, [&] { buildRibbon(selected); });
        ViewNode& tab = uitest::at(w.tree.root, {0, 0});
        EXPECT_EQ(uitest::frameOf(w.tree.root, {0}), (Rect{0, 0, c.width, 126}));
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(tab.children[g].layout.compact, c.compact[g]) << c.width << " group " << g;
            EXPECT_EQ(tab.children[g].layout.collapsed, c.collapsed[g]) << c.width << " group " << g;
        }
    }
}

TEST_F(Layout, RibbonGeometry) {
    rt::Str selected = "Home"_s;
    ui::HostWindow wide = uitest::layoutOnce(500, 126, [&] { buildRibbon(selected); });
    ViewNode& ribbon = wide.tree.root.children[0];
    EXPECT_EQ(ribbon.layout.tabs[0].button, (Rect{6, 4, 52, 26})); // "Home" is 28 wide
    EXPECT_EQ(ribbon.layout.tabs[1].button, (Rect{60, 4, 52, 26}));
    EXPECT_EQ(uitest::frameOf(wide.tree.root, {0, 0}), (Rect{0, 30, 500, 96}));
    EXPECT_EQ(uitest::frameOf(wide.tree.root, {0, 0, 1}), (Rect{145, 30, 144, 96}));
    // Large buttons: one column each, 44 wide and 70 high.
    EXPECT_EQ(uitest::frameOf(wide.tree.root, {0, 0, 1, 2}), (Rect{145 + 4 + 92, 34, 44, 70}));

    ui::HostWindow narrow = uitest::layoutOnce(150, 126, [&] { buildRibbon(selected); });
    ViewNode& last = uitest::at(narrow.tree.root, {0, 0, 2});
    EXPECT_EQ(last.layout.frame, (Rect{122, 30, 60, 96}));
    // The pop-up of the last group would pass the window's right edge: it is moved left, but not
    // past 4 units from the left.
    EXPECT_EQ(last.layout.popup, (Rect{4, 128, 144, 96}));

    ui::HostWindow compact = uitest::layoutOnce(400, 126, [&] { buildRibbon(selected); });
    EXPECT_EQ(uitest::frameOf(compact.tree.root, {0, 0, 2, 1}), (Rect{290 + 4, 34 + 23, 59, 22}));
}

TEST_F(Layout, RibbonGroupColumnsAndButtonSizes) {
    rt::Str selected = "Home"_s;
    ui::HostWindow w = uitest::layoutOnce(800, 126, [&] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] {
                ribbonGroup("Small"_s, 0, [] {
                    for (int i = 0; i < 4; ++i)
                        ribbonButton("abcd"_s, 7, false);
                });
                ribbonGroup("Mixed"_s, 0, [] {
                    ribbonButton("a"_s, 7, false);
                    ribbonButton("abcd"_s, 7, true);
                    ribbonButton("b"_s, 7, false);
                });
            });
        });
    });
    ViewNode& small = uitest::at(w.tree.root, {0, 0, 0});
    EXPECT_EQ(ui::ui_ribbon_group_columns(small), (std::vector<std::vector<size_t>>{{0, 1, 2}, {3}}));
    EXPECT_EQ(small.children[0].layout.measuredWidth, 71); // 24 + 25 + 14 + 8
    ViewNode& mixed = uitest::at(w.tree.root, {0, 0, 1});
    EXPECT_EQ(ui::ui_ribbon_group_columns(mixed), (std::vector<std::vector<size_t>>{{0}, {1}, {2}}));
    EXPECT_EQ(mixed.children[1].layout.measuredWidth, 48); // max(24 + 12 + 12, 44)
    EXPECT_EQ(mixed.children[1].layout.measuredHeight, 70);
}

} // namespace
