// Walks over a laid-out tree: the layout dump, hit tests, focus order, handlers, size reports,
// scrolling to a view and the script driver's queries.
#include "ui/support/view_test_support.hpp"

#include "ui/view/tree.hpp"

using namespace rt::literals;
using namespace ui::views;
using ui::Rect;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class TreeQueries : public uitest::UiTest {};

ui::Closure noop() {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()),
                              rt::Fn<void()>([] {}).release());
}

void giveHandler(ui::HandlerSlot slot) {
    ui::ui_set_handler(slot, noop());
}

TEST_F(TreeQueries, LayoutDumpLines) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        vstack(8, [] {
            text("ab"_s);
            ui::ui_last_view()->sourceLine = 42;
            text("hidden"_s);
            ui::ui_last_view()->hidden = true;
            button("abcd"_s, [] {}).offset(10, 0);
        });
    });
    std::vector<std::string> lines = ui::ui_window_layout_lines(w);
    std::vector<std::string> want = {
        R"({"depth":0,"kind":"Root","x":0.0,"y":0.0,"width":400.0,"height":300.0,"source":-1})",
        R"({"depth":1,"kind":"VStack","x":172.0,"y":123.0,"width":56.0,"height":54.0,"source":-1})",
        R"({"depth":2,"kind":"Text","x":193.0,"y":123.0,"width":14.0,"height":17.0,"source":42})",
        R"({"depth":2,"kind":"Button","x":182.0,"y":148.0,"width":56.0,"height":29.0,"source":-1})",
    };
    EXPECT_EQ(lines, want);
    rt::List<rt::Str> asList = ui::ui_layout_lines(w.tree.root, Rect{0, 0, 400, 300});
    ASSERT_EQ(asList.size(), 4);
    EXPECT_EQ(asList[3].str(), want[3]);
}

TEST_F(TreeQueries, DumpClipsToScrollViewsAndShowsTheSelectedTabOnly) {
    int64_t selection = 2;
    ui::HostWindow w = uitest::layoutOnce(400, 300, [&] {
        tabView(rt::Lens<int64_t>::of(selection), [] {
            text("first"_s).tag(int64_t(1));
            scroll([] { text("tall"_s).height(700); }).tag(int64_t(2));
        });
    });
    std::vector<std::string> lines = ui::ui_window_layout_lines(w);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find("\"kind\":\"TabView\""), std::string::npos);
    EXPECT_EQ(lines[2],
              R"({"depth":2,"kind":"Scroll","x":0.0,"y":34.0,"width":400.0,"height":266.0,"source":-1})");
    EXPECT_EQ(lines[3],
              R"({"depth":3,"kind":"Text","x":0.0,"y":34.0,"width":28.0,"height":266.0,"source":-1})");
}

TEST_F(TreeQueries, RibbonMenuItemsStayOutOfEveryWalk) {
    rt::Str selected = "Home"_s;
    ui::HostWindow w = uitest::layoutOnce(800, 200, [&] {
        ribbon(rt::Lens<rt::Str>::of(selected), [] {
            ribbonTab("Home"_s, [] {
                ribbonGroup("G"_s, 0, [] {
                    ribbonButton("Paste"_s, 60, true, [] {
                        button("inside the menu"_s, [] {});
                        ui::ui_last_view()->ext().shortcuts.push_back({"cmd+v"_s, {1, 0, 0}, noop()});
                    });
                });
            });
        });
    });
    for (const std::string& l : ui::ui_window_layout_lines(w))
        EXPECT_EQ(l.find("\"kind\":\"Button\""), std::string::npos) << l;
    EXPECT_TRUE(ui::ui_focus_order(w.tree.root).empty());
    EXPECT_TRUE(ui::ui_collect_shortcuts(w.tree.root).empty());
    EXPECT_EQ(ui::ui_collect_texts(w.tree.root), (std::vector<rt::Str>{"Paste"_s}));
}

TEST_F(TreeQueries, ShortcutsOfDisabledViewsAreNotCollected) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        button("on"_s, [] {});
        ui::ui_last_view()->ext().shortcuts.push_back({"cmd+s"_s, {1, 0, 0}, noop()});
        button("off"_s, [] {}).disabled();
        ui::ui_last_view()->ext().shortcuts.push_back({"cmd+d"_s, {1, 0, 0}, noop()});
    });
    std::vector<ui::ShortcutInfo> s = ui::ui_collect_shortcuts(w.tree.root);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].key, "cmd+s"_s);
}

TEST_F(TreeQueries, FocusOrderSkipsDisabledViewsAndTheColourPanel) {
    bool on = false;
    rt::Str s;
    ui::UiColor colour;
    ui::HostWindow w = uitest::layoutOnce(400, 300, [&] {
        vstack([&] {
            button("a"_s, [] {});
            vstack([&] { textField("x"_s, rt::Lens<rt::Str>::of(s)); }).disabled();
            toggle("t"_s, rt::Lens<bool>::of(on));
            text("not focusable"_s);
            colorPicker(rt::Lens<ui::UiColor>::of(colour));
        });
    });
    std::vector<const ViewNode*> order = ui::ui_focus_order(w.tree.root);
    std::vector<ViewKind> kinds;
    for (const ViewNode* n : order)
        kinds.push_back(n->kind);
    EXPECT_EQ(kinds, (std::vector<ViewKind>{ViewKind::Button, ViewKind::Toggle, ViewKind::ColorPicker}));
}

TEST_F(TreeQueries, DeepestViewUnderThePointAnswers) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        vstack(0, [] {
            text("inner"_s).help("Text help"_s).cursor(ui::Cursor::crosshair);
            giveHandler(ui::kOnKey);
            text("plain"_s);
        }).help("Stack help"_s);
        giveHandler(ui::kOnPointer);
    });
    const Rect inner = uitest::frameOf(w.tree.root, {0, 0});
    const Rect plain = uitest::frameOf(w.tree.root, {0, 1});
    double ix = inner.x + 1, iy = inner.y + 1, px = plain.x + 1, py = plain.y + 1;
    EXPECT_EQ(ui::ui_tooltip_at(w.tree.root, ix, iy)->text, "Text help"_s);
    EXPECT_EQ(ui::ui_tooltip_at(w.tree.root, px, py)->text, "Stack help"_s);
    EXPECT_FALSE(ui::ui_tooltip_at(w.tree.root, 1, 1).has_value());
    EXPECT_EQ(ui::ui_key_target_at(w.tree.root, ix, iy),
              std::optional<uint64_t>(uitest::at(w.tree.root, {0, 0}).key));
    EXPECT_FALSE(ui::ui_key_target_at(w.tree.root, px, py).has_value());
    EXPECT_EQ(ui::ui_cursor_at(w.tree.root, ix, iy), std::optional<uint8_t>(2));
    EXPECT_FALSE(ui::ui_cursor_at(w.tree.root, px, py).has_value());
    auto menu = ui::ui_menu_target_at(w.tree.root, px, py);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->which, 0);
    EXPECT_EQ(menu->key, w.tree.root.children[0].key);
}

TEST_F(TreeQueries, PointerTargetsAndScrollDirections) {
    rt::Str s;
    ui::HostWindow w = uitest::layoutOnce(400, 300, [&] {
        hstack(0, [&] {
            scroll(ui::ScrollAxis::vertical, [] { text("v"_s); });
            scroll(ui::ScrollAxis::horizontal, [] { text("h"_s); });
            textField("notes"_s, rt::Lens<rt::Str>::of(s), 3);
        });
    });
    const Rect v = uitest::frameOf(w.tree.root, {0, 0});
    const Rect h = uitest::frameOf(w.tree.root, {0, 1});
    const Rect f = uitest::frameOf(w.tree.root, {0, 2});
    auto target = [&](const Rect& r, double dx, double dy) {
        auto t = ui::ui_pointer_target_at(w.tree.root, r.x + 1, r.y + r.height - 1, dx, dy);
        return t ? t->key : 0;
    };
    uint64_t vk = w.tree.root.children[0].children[0].key, hk = w.tree.root.children[0].children[1].key;
    EXPECT_EQ(target(v, 0, 5), vk);
    EXPECT_EQ(target(v, 5, 0), 0u);
    EXPECT_EQ(target(h, 5, 0), hk);
    EXPECT_EQ(target(h, 0, 5), 0u);
    EXPECT_EQ(target(f, 0, 5), w.tree.root.children[0].children[2].key);
    EXPECT_EQ(ui::ui_scroll_target_at(w.tree.root, h.x + 1, h.y + h.height - 1), std::optional<uint64_t>(hk));
    EXPECT_EQ(ui::ui_cursor_at(w.tree.root, f.x + 1, f.y + 1), std::optional<uint8_t>(5));
    EXPECT_EQ(ui::ui_text_input_at(w.tree.root, f.x + 1, f.y + 1),
              std::optional<uint64_t>(w.tree.root.children[0].children[2].key));
}

TEST_F(TreeQueries, SizeReportsOnlyChangedSizes) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        text("ab"_s).padding(2, 3, 4, 5);
        giveHandler(ui::kOnSize);
    });
    std::vector<ui::SizeReport> first = ui::ui_size_reports(w.tree.root, {});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].width, 14);
    EXPECT_EQ(first[0].height, 17);
    std::unordered_map<uint64_t, std::pair<double, double>> last{{first[0].key, {14, 17}}};
    EXPECT_TRUE(ui::ui_size_reports(w.tree.root, last).empty());
}

TEST_F(TreeQueries, ScrollToAnIdInsideItsScope) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        scroll([] {
            id(100);
            vstack(0, [] {
                text("a"_s);
                id(7);
                text("target"_s);
                lazyStack(false, 50, 20, [](int64_t) {});
            });
        });
    });
    uint64_t scrollKey = w.tree.root.children[0].key;
    auto found = ui::ui_scroll_to_id(w.tree.root, 7, false, true, 100, false);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->rect, uitest::frameOf(w.tree.root, {0, 0, 1}));
    EXPECT_EQ(found->scrolls, std::vector<uint64_t>{scrollKey});
    EXPECT_FALSE(ui::ui_scroll_to_id(w.tree.root, 7, false, true, 555, false).has_value());
    EXPECT_TRUE(ui::ui_scroll_to_id(w.tree.root, 7, false, false, 0, true).has_value());
    auto item = ui::ui_scroll_to_id(w.tree.root, 3, true, true, 100, false);
    ASSERT_TRUE(item.has_value());
    const Rect lazy = uitest::frameOf(w.tree.root, {0, 0, 2});
    EXPECT_EQ(item->rect, (Rect{lazy.x, lazy.y + 60, lazy.width, 20}));

    ui_scroll_to(7, 9, 0.5, 3);
    std::optional<ui::ScrollRequest> r = ui::ui_take_scroll_request();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->anchor, 3);
    EXPECT_EQ(r->flag, 1);
    EXPECT_FALSE(ui::ui_take_scroll_request().has_value());
}

TEST_F(TreeQueries, ScriptQueries) {
    bool on = true;
    ui::HostWindow w = uitest::layoutOnce(400, 300, [&] {
        vstack([&] {
            text("Title"_s);
            button("Save"_s, [] {});
            toggle("Grid"_s, rt::Lens<bool>::of(on));
            icon(ui::Icon::chevronRight);
            hstack([] { text("not read"_s); }).accessibilityLabel("Labelled"_s);
            text("gone"_s);
            ui::ui_last_view()->hidden = true;
        });
    });
    EXPECT_EQ(ui::ui_collect_texts(w.tree.root),
              (std::vector<rt::Str>{"Title"_s, "Save"_s, "Grid"_s, "chevron right"_s, "Labelled"_s}));
    EXPECT_EQ(ui::ui_find_by_role(w.tree.root, "text").size(), 2u);
    EXPECT_EQ(ui::ui_find_by_role(w.tree.root, "toggle").size(), 1u);
    EXPECT_TRUE(ui::ui_find_by_role(w.tree.root, "slider").empty());
    EXPECT_EQ(ui::ui_humanized_icon_name("sortAscending"), "sort ascending");
}

TEST_F(TreeQueries, FirstHandlersSkipDisabledViews) {
    ui::HostWindow w = uitest::layoutOnce(400, 300, [] {
        text("a"_s).disabled();
        giveHandler(ui::kOnKey);
        text("b"_s);
        giveHandler(ui::kOnKey);
        giveHandler(ui::kOnDrop);
    });
    auto key = ui::ui_first_key_handler(w.tree.root);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->closure, w.tree.root.children[1].handler(ui::kOnKey));
    EXPECT_EQ(ui::ui_first_drop_handler(w.tree.root), w.tree.root.children[1].handler(ui::kOnDrop));
    EXPECT_EQ(ui::ui_first_extra_handler(w.tree.root), nullptr);
}

} // namespace
