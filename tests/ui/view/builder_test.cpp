// The view builder: identity keys, state slots, the fatal faults, flattening of components inside
// grids and ribbons, overlay layers, windows, menus and status bars.
#include "ui/support/view_test_support.hpp"

#include "ui/view/siphash.hpp"

#include <cstring>

using namespace rt::literals;
using namespace ui::views;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class ViewBuilder : public uitest::UiTest {};

std::vector<uint64_t> childKeys(const ViewNode& n) {
    std::vector<uint64_t> keys;
    for (const ViewNode& c : n.children)
        keys.push_back(c.key);
    return keys;
}

TEST(ViewKeys, SipHashMatchesThePublishedVector) {
    unsigned char key[16], message[15];
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 15; ++i)
        message[i] = static_cast<unsigned char>(i);
    uint64_t k0 = 0, k1 = 0;
    for (int i = 0; i < 8; ++i) {
        k0 |= uint64_t(key[i]) << (8 * i);
        k1 |= uint64_t(key[8 + i]) << (8 * i);
    }
    EXPECT_EQ((ui::sipHash<2, 4>(k0, k1, message, 0)), 0x726fdb47dd0e0e31ULL);
    EXPECT_EQ((ui::sipHash<2, 4>(k0, k1, message, 15)), 0xa129ca6149be45e5ULL);
}

TEST_F(ViewBuilder, KeyHashesParentPositionAndSalt) {
    ui::FrameResult f = ui::buildFrame([] {
        text("a"_s);
        id(5);
        button("b"_s, [] {});
    });
    unsigned char positional[24] = {};
    positional[0] = 1;  // parent key 1 (the Root)
    positional[8] = 0;  // first child
    positional[16] = 3; // the Text salt
    EXPECT_EQ(f.root.children[0].key, ui::sipHash13(positional, 24));
    unsigned char explicitId[27] = {};
    explicitId[0] = 1;
    std::memcpy(explicitId + 8, "id", 2);
    explicitId[10] = 0xFF;
    explicitId[11] = 5; // the id
    explicitId[19] = 4; // the Button salt
    EXPECT_EQ(f.root.children[1].key, ui::sipHash13(explicitId, 27));
    EXPECT_EQ(f.root.children[1].explicitId, std::optional<uint64_t>(5));
    EXPECT_EQ(f.root.key, 1u);
}

TEST_F(ViewBuilder, KeysFollowPlaceOrExplicitId) {
    auto build = [](bool insert, bool withIds) {
        return ui::buildFrame([&] {
            vstack([&] {
                if (insert) text("new"_s);
                if (withIds) id(10);
                text("a"_s);
                if (withIds) id(11);
                text("b"_s);
            });
        });
    };
    auto first = childKeys(build(false, false).root.children[0]);
    auto again = childKeys(build(false, false).root.children[0]);
    EXPECT_EQ(first, again);
    auto shifted = childKeys(build(true, false).root.children[0]);
    EXPECT_NE(shifted[1], first[0]);
    EXPECT_NE(shifted[2], first[1]);

    auto named = childKeys(build(false, true).root.children[0]);
    auto namedShifted = childKeys(build(true, true).root.children[0]);
    EXPECT_EQ(namedShifted[1], named[0]);
    EXPECT_EQ(namedShifted[2], named[1]);
}

TEST_F(ViewBuilder, SameIdOnDifferentKindsGivesDifferentKeys) {
    ui::FrameResult f = ui::buildFrame([] {
        id(5);
        button("b"_s, [] {});
        id(5);
        text("t"_s);
    });
    EXPECT_NE(f.root.children[0].key, f.root.children[1].key);
}

TEST_F(ViewBuilder, ModifierActsOnTheViewAddedLast) {
    ui::FrameResult f = ui::buildFrame([] {
        ui_stack_begin(0, 4, 1);
        ui_padding(7, 7, 7, 7); // no child yet: nothing happens
        text("x"_s);
        ui_end();
        ui_padding(3, 0, 0, 0); // the stack is now the last view
    });
    const ViewNode& stack = f.root.children[0];
    EXPECT_EQ(stack.padding.top, 3);
    EXPECT_EQ(stack.children[0].padding.top, 0);
}

TEST_F(ViewBuilder, ContainersLeftOpenAreClosedAtFrameEnd) {
    ui::FrameResult f = ui::buildFrame([] {
        ui_stack_begin(0, 0, 0);
        ui_stack_begin(1, 0, 0);
        ui_stack_begin(0, 0, 0);
        ui_end();
        text("inside the second"_s);
    });
    ASSERT_EQ(f.root.children.size(), 1u);
    const ViewNode& a = f.root.children[0];
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_EQ(a.children[0].kind, ViewKind::HStack);
    EXPECT_EQ(a.children[0].children.size(), 2u);
}

TEST_F(ViewBuilder, CallsOutsideAFrameDoNothingAndReleaseTheirClosures) {
    rt::Str held("captured text, counted");
    EXPECT_EQ(held.raw()->header.count, 1);
    {
        rt::Str copy = held;
        button("b"_s, rt::fn(copy, [](const rt::Str&) {}));
        toggle("t"_s, {}, rt::fn(copy, [](const rt::Str&) {}));
    }
    EXPECT_EQ(held.raw()->header.count, 1);
    EXPECT_FALSE(ui::ui_building());
}

TEST_F(ViewBuilder, NodesReleaseTheirClosuresWithTheTree) {
    rt::Str held("captured text, counted");
    {
        ui::FrameResult f = ui::buildFrame([&] {
            rt::Str copy = held;
            button("b"_s, rt::fn(copy, [](const rt::Str&) {}));
        });
        EXPECT_EQ(held.raw()->header.count, 2);
    }
    EXPECT_EQ(held.raw()->header.count, 1);
}

using ViewBuilderDeathTest = ViewBuilder;

TEST_F(ViewBuilderDeathTest, EndWithOnlyTheRootOpenIsFatal) {
    EXPECT_DEATH(ui::buildFrame([] { ui_end(); }), "^no open view\n$");
}

TEST_F(ViewBuilderDeathTest, MenuListEndBeyondTheRootIsFatal) {
    EXPECT_DEATH(ui::buildFrame([] {
                     ui_end();
                     ui_menu_list_end(0);
                 }),
                 "^no open view\n$");
}

// ---- state slots ----

struct Counter {
    int64_t clicks = 0;
    rt::Str note;
    bool operator==(const Counter&) const = default;
};

struct Other {
    double value = 2.5;
    bool operator==(const Other&) const = default;
};

TEST_F(ViewBuilder, StateSlotLivesWhileEveryFrameVisitsItsView) {
    Counter* seen[4] = {};
    uint8_t created[4] = {};
    auto frame = [&](int i, bool visit) {
        ui::buildFrame([&] {
            if (!visit) return;
            created[i] = 9;
            void* p = ui_view_begin(77, rt::type_info<Counter>(), 1, &created[i]);
            if (created[i]) ::new (p) Counter{};
            seen[i] = static_cast<Counter*>(p);
            seen[i]->clicks += 1;
            ui_end();
        });
    };
    frame(0, true);
    frame(1, true);
    EXPECT_EQ(created[0], 1);
    EXPECT_EQ(created[1], 0);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1]->clicks, 2);
    frame(2, false); // not visited: dropped at the end of this frame
    EXPECT_EQ(ui::ui_state_slot_count(), 0u);
    frame(3, true);
    EXPECT_EQ(created[3], 1);
    EXPECT_EQ(seen[3]->clicks, 1);
}

TEST_F(ViewBuilder, AnotherTypeTagGivesFreshState) {
    uint8_t created = 0;
    ui::buildFrame([&] { component<Counter>(3, [](Counter& c) { c.clicks = 41; }); });
    ui::buildFrame([&] {
        void* p = ui_view_begin(3, rt::type_info<Other>(), 2, &created);
        if (created) ::new (p) Other{};
        ui_end();
    });
    EXPECT_EQ(created, 1);
    int64_t clicks = -1;
    ui::buildFrame([&] { component<Counter>(3, [&](Counter& c) { clicks = c.clicks; }); });
    EXPECT_EQ(clicks, 0);
}

TEST_F(ViewBuilder, StateOutsideAFrameUsesKeyZero) {
    uint8_t created = 0;
    void* a = ui_view_begin(5, rt::type_info<Other>(), 7, &created);
    EXPECT_EQ(created, 1);
    ::new (a) Other{};
    void* b = ui_view_begin(9, rt::type_info<Other>(), 7, &created);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(a, b);
}

TEST_F(ViewBuilder, ComponentStateFollowsItsPlace) {
    auto frame = [&](bool before) {
        int64_t seen = -1;
        ui::buildFrame([&] {
            vstack([&] {
                if (before) text("inserted"_s);
                component<Counter>(1, [&](Counter& c) {
                    seen = c.clicks;
                    c.clicks += 1;
                });
            });
        });
        return seen;
    };
    EXPECT_EQ(frame(false), 0);
    EXPECT_EQ(frame(false), 1);
    EXPECT_EQ(frame(true), 0); // a new place: a new view and fresh state
}

// ---- flattening ----

TEST_F(ViewBuilder, ComponentOfGridRowsIsSplicedIntoTheGrid) {
    ui::FrameResult f = ui::buildFrame([] {
        grid(8, 8, ui::Alignment::center, [] {
            component(1, [] {
                gridRow([] { text("a"_s); }).padding(1);
                gridRow([] { text("b"_s); });
            });
            ui_padding(2, 0, 0, 0);
            ui_disabled(1);
            component(2, [] { text("not a row"_s); });
        });
    });
    const ViewNode& g = f.root.children[0];
    ASSERT_EQ(g.children.size(), 3u);
    EXPECT_EQ(g.children[0].kind, ViewKind::GridRow);
    EXPECT_EQ(g.children[1].kind, ViewKind::GridRow);
    EXPECT_EQ(g.children[0].padding.top, 3); // paddings add up
    EXPECT_EQ(g.children[1].padding.top, 2);
    EXPECT_TRUE(g.children[0].disabled && g.children[1].disabled);
    EXPECT_EQ(g.children[2].kind, ViewKind::View);
}

TEST_F(ViewBuilder, NestedComponentsInARibbonAreSplicedRecursively) {
    rt::Str selected = "Home"_s;
    ui::FrameResult f = ui::buildFrame([&] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            component(1, [] {
                ribbonTab("Home"_s, [] {
                    component(2, [] {
                        component(3, [] {
                            ribbonGroup("Clipboard"_s, 60, [] { ribbonButton("Paste"_s, 60, true); });
                        });
                        ribbonGroup("Font"_s, 82, [] {});
                    });
                });
            });
            ui_opacity(0.5);
            ribbonTab("Insert"_s, [] {});
        });
    });
    const ViewNode& r = f.root.children[0];
    ASSERT_EQ(r.children.size(), 2u);
    EXPECT_EQ(r.children[0].kind, ViewKind::RibbonTab);
    EXPECT_EQ(r.children[0].opacity, std::optional<double>(0.5));
    ASSERT_EQ(r.children[0].children.size(), 2u);
    EXPECT_EQ(r.children[0].children[0].kind, ViewKind::RibbonGroup);
    EXPECT_EQ(r.children[0].children[0].children[0].kind, ViewKind::RibbonButton);
}

TEST_F(ViewBuilder, RibbonIconsAreKeptByName) {
    // The painter looks ribbon icons up by name, so the payload holds the table's name.
    rt::Str selected = "Home"_s;
    ui::FrameResult f = ui::buildFrame([&] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] {
                ribbonGroup("Clipboard"_s, 60, [] { ribbonButton("Paste"_s, 15, true); });
                ribbonGroup("None"_s, -1, [] { ribbonButton("Plain"_s, 107, false); });
            });
        });
    });
    const ViewNode& tab = f.root.children[0].children[0];
    const auto* group = tab.children[0].as<ui::RibbonGroupPayload>();
    const auto* button = tab.children[0].children[0].as<ui::RibbonButtonPayload>();
    ASSERT_TRUE(group && button);
    EXPECT_EQ(group->icon.view(), ui::svc::ui_builtin_icon(60).name);
    EXPECT_EQ(button->icon.view(), "save");
    EXPECT_FALSE(tab.children[1].as<ui::RibbonGroupPayload>()->hasIcon);
    EXPECT_FALSE(tab.children[1].children[0].as<ui::RibbonButtonPayload>()->hasIcon);
}

TEST_F(ViewBuilder, EmptyComponentWithDutiesStaysInPlace) {
    ui::FrameResult f = ui::buildFrame([] {
        grid(8, 8, ui::Alignment::center, [] {
            component(1, [] {});
            component(2, [] {});
            statusBar([] { text("ready"_s); });
            gridRow([] {});
        });
    });
    const ViewNode& g = f.root.children[0];
    // The first empty component vanishes; the one holding a status bar stays (its bar is then
    // hoisted to the end of the root).
    ASSERT_EQ(g.children.size(), 2u);
    EXPECT_EQ(g.children[0].kind, ViewKind::View);
    EXPECT_EQ(g.children[1].kind, ViewKind::GridRow);
}

// ---- shown children, status bars ----

TEST_F(ViewBuilder, TabViewShowsTheTaggedChildOrTheFirst) {
    int64_t selection = 2;
    auto shown = [&] {
        ui::FrameResult f = ui::buildFrame([&] {
            tabView(rt::Lens<int64_t>::of(selection), [] {
                text("one"_s).tag(int64_t(1));
                text("two"_s).tag(int64_t(2));
            });
        });
        return ui::ui_shown_children(f.root.children[0]);
    };
    EXPECT_EQ(shown(), std::make_pair(size_t(1), size_t(2)));
    selection = 7;
    EXPECT_EQ(shown(), std::make_pair(size_t(0), size_t(1)));
    ui::FrameResult empty = ui::buildFrame([&] { tabView(rt::Lens<int64_t>::of(selection), [] {}); });
    EXPECT_EQ(ui::ui_shown_children(empty.root.children[0]), std::make_pair(size_t(0), size_t(0)));
}

TEST_F(ViewBuilder, StatusBarOfTheVisibleContentIsHoisted) {
    int64_t selection = 2;
    ui::FrameResult f = ui::buildFrame([&] {
        vstack([] {
            text("hidden"_s);
            statusBar([] { text("never"_s); });
        });
        ui::ui_last_view()->hidden = true;
        tabView(rt::Lens<int64_t>::of(selection), [] {
            vstack([] {
                text("first tab"_s);
                statusBar([] { text("first"_s); });
            }).tag(int64_t(1));
            vstack([] {
                text("second tab"_s);
                statusBar([] { text("second"_s); });
            }).tag(int64_t(2));
        });
    });
    ASSERT_EQ(f.root.children.size(), 3u);
    const ViewNode& bar = f.root.children.back();
    EXPECT_EQ(bar.kind, ViewKind::StatusBar);
    EXPECT_EQ(bar.children[0].as<ui::TextPayload>()->text, "second"_s);
    EXPECT_EQ(bar.padding.left, 8);
    EXPECT_EQ(bar.minHeight, std::optional<double>(24));
    EXPECT_EQ(bar.fontSize, std::optional<double>(11));
}

// ---- popovers, windows, menus ----

TEST_F(ViewBuilder, PopoversGoToTheWindowLayerOuterFirst) {
    bool shown = true, hiddenOne = false;
    ui::FrameResult f = ui::buildFrame([&] {
        button("anchor"_s, [] {});
        popover(rt::Lens<bool>::of(shown), 0, [&] {
            text("outer"_s);
            popover(rt::Lens<bool>::of(shown), 4, [] { text("inner"_s); });
        });
        text("after"_s);
        popover(rt::Lens<bool>::of(hiddenOne), 0, [] { text("never"_s); });
    });
    ASSERT_EQ(f.root.children.size(), 4u);
    EXPECT_EQ(f.root.children[2].kind, ViewKind::Popover);
    EXPECT_EQ(f.root.children[2].children[0].as<ui::TextPayload>()->text, "outer"_s);
    EXPECT_EQ(f.root.children[2].as<ui::PopoverPayload>()->anchor, f.root.children[0].key);
    EXPECT_EQ(f.root.children[3].kind, ViewKind::Popover);
    EXPECT_EQ(f.root.children[3].as<ui::PopoverPayload>()->placement, 4);
    EXPECT_EQ(f.root.children[3].children[0].as<ui::TextPayload>()->text, "inner"_s);
}

TEST_F(ViewBuilder, WindowKeysCountEveryWindowCall) {
    bool first = false, second = true;
    auto secondKey = [&] {
        ui::FrameResult f = ui::buildFrame([&] {
            window("One"_s, rt::Lens<bool>::of(first), 300, 200, [] { text("one"_s); });
            window("Two"_s, rt::Lens<bool>::of(second), 0, -5, [&] {
                button("b"_s, [] {});
                popover(rt::Lens<bool>::of(second), 0, [] { text("pop"_s); });
                text("last"_s);
            });
        });
        EXPECT_TRUE(f.root.children.empty());
        EXPECT_EQ(f.windows.size(), first ? 2u : 1u);
        const ViewNode& w = f.windows.back();
        EXPECT_EQ(w.as<ui::WindowPayload>()->width, 1);
        EXPECT_EQ(w.as<ui::WindowPayload>()->height, 1);
        EXPECT_EQ(w.children.back().kind, ViewKind::Popover); // after the window's own children
        return w.key;
    };
    uint64_t a = secondKey();
    first = true;
    uint64_t b = secondKey();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, ui::KeyBytes().word("window").byte(0xFF).u64(2).hash());
}

TEST_F(ViewBuilder, MenuListsAttachToTheirView) {
    ui::FrameResult f = ui::buildFrame([] {
        text("anchor"_s);
        menuList(1, [] { menuItem("Old"_s, [] {}); });
        menuList(1, [] {
            menu("File"_s, [] {
                menuItem(
                    "Open"_s, [] {}, "cmd+o"_s);
                menuDivider();
            });
        });
        menuList(0, [] { menuItem("Copy"_s, [] {}); });
    });
    ASSERT_EQ(f.root.children.size(), 1u);
    const ui::NodeExtras& e = *f.root.children[0].extras;
    ASSERT_TRUE(e.menuB);
    EXPECT_EQ(e.menuB->kind, ViewKind::MenuList);
    EXPECT_EQ(e.menuB->children[0].kind, ViewKind::Menu);
    EXPECT_EQ(e.menuB->children[0].children[0].as<ui::MenuItemPayload>()->shortcut, "cmd+o"_s);
    ASSERT_TRUE(e.menuA);
    EXPECT_EQ(e.menuA->children[0].as<ui::MenuItemPayload>()->title, "Copy"_s);
}

TEST_F(ViewBuilder, RibbonWithoutMatchingTitleShowsItsFirstTab) {
    rt::Str selected = "Nothing"_s;
    ui::FrameResult f = ui::buildFrame([&] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] {});
            ribbonTab("View"_s, [] {});
        });
    });
    EXPECT_EQ(ui::ui_ribbon_selected_tab(f.root.children[0]), 0u);
    selected = "View"_s;
    EXPECT_EQ(ui::ui_ribbon_selected_tab(f.root.children[0]), 1u);
}

} // namespace
