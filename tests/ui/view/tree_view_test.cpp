// A real tree in a headless host: the rows its build shows and records for the keys, expanding and
// collapsing by keys and by the disclosure triangle, moving the selection, and activation by Enter.
#include "rt/startup.hpp"
#include "ui/host/app.hpp"
#include "ui/host/describe.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/host/script.hpp"
#include "ui/view/views.hpp"
#include "ui/paint/icons.hpp"
#include "ui/paint/paint.hpp"
#include "ui/support/view_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rt::literals;
using namespace ui::views;

namespace {

struct Outline {
    rt::List<int64_t> selection;
    std::vector<std::string> activated;
    int64_t childCalls = 0;
};
constinit Outline* gOutline = nullptr;

ui::Closure closureOf(rt::Fn<void()> f) {
    return ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()), f.release());
}

std::string pathText(TreePath p) {
    std::string out;
    for (uint64_t i : p)
        out += (out.empty() ? "" : ".") + std::to_string(i);
    return out;
}

// Top level: "0" with children "0.0" and "0.1", and "0.1" has "0.1.0"; "1" has none.
int64_t childCount(TreePath p) {
    gOutline->childCalls += 1;
    if (p.size() == 1) return p[0] == 0 ? 2 : 0;
    return p.size() == 2 && p[1] == 1 ? 1 : 0;
}

class TreeViewTest : public uitest::UiTest {
protected:
    void SetUp() override {
        gOutline = &outline;
        ui::ui_clock_set_virtual(0);
        ui::ui_host_init(host, "Test"_s, 400, 300, 1, closureOf([] {
                             TreeView(2)
                                 .column("Name"_s, [](TreePath p) { text(rt::Str(pathText(p))); })
                                 .children([](TreePath p) { return childCount(p); })
                                 .selection(rt::Lens<rt::List<int64_t>>::of(gOutline->selection))
                                 .onActivate([](TreePath p) { gOutline->activated.push_back(pathText(p)); })
                                 .build();
                         }));
        ui::ui_rebuild(host);
        tree = host.view.window.tree.root.children.at(0).key;
        host.view.controlFocus = tree;
    }
    void TearDown() override {
        ui::ui_tree_expanded_paths().clear();
        ui::ui_tree_visible_rows().clear();
        gOutline = nullptr;
        uitest::UiTest::TearDown();
    }

    void press(std::string_view key) {
        ui::ui_key_press(host, key, "", 0, false);
        ui::ui_rebuild(host);
    }
    // The recorded rows as "path" or "path+" (has children), in display order.
    std::string rows() {
        std::string out;
        for (const ui::TreeRow& r : ui::ui_tree_visible_rows()[tree]) {
            std::vector<uint64_t> p = r.path;
            out += (out.empty() ? "" : " ") + pathText(TreePath(p)) + (r.hasChildren ? "+" : "");
        }
        return out;
    }
    std::vector<int64_t> selected() const { return {outline.selection.begin(), outline.selection.end()}; }
    // The dump lines of the built rows.
    std::string builtRows() {
        std::string out;
        ui::ui_describe_tree(host.view.window.tree.root, 0, out, false, host.view);
        std::string rowsOnly;
        size_t at = 0;
        while ((at = out.find("Row [", at)) != std::string::npos) {
            size_t end = out.find('\n', at);
            rowsOnly += out.substr(at, end - at) + "\n";
            at = end;
        }
        return rowsOnly;
    }

    Outline outline;
    ui::AppHost host;
    uint64_t tree = 0;
};

TEST_F(TreeViewTest, TheBuildRecordsTheRowsItShows) {
    ASSERT_EQ(host.view.window.tree.root.children.at(0).kind, ui::ViewKind::Table);
    EXPECT_EQ(rows(), "0+ 1");
    EXPECT_EQ(builtRows(), "Row [0] collapsed\nRow [1]\n");
}

TEST_F(TreeViewTest, ArrowKeysExpandCollapseAndMoveThroughTheRows) {
    press("down"); // no current row: the first
    EXPECT_EQ(selected(), std::vector<int64_t>{0});
    press("right"); // expands
    EXPECT_EQ(rows(), "0+ 0.0 0.1+ 1");
    EXPECT_EQ(selected(), std::vector<int64_t>{0});
    press("right"); // already expanded: its first child
    EXPECT_EQ(selected(), (std::vector<int64_t>{0, 0}));
    press("down");
    press("right");
    EXPECT_EQ(rows(), "0+ 0.0 0.1+ 0.1.0 1");
    press("end");
    EXPECT_EQ(selected(), std::vector<int64_t>{1});
    press("up");
    EXPECT_EQ(selected(), (std::vector<int64_t>{0, 1, 0}));
    EXPECT_EQ(builtRows(),
              "Row [0] expanded\nRow [0, 0]\nRow [0, 1] expanded\nRow [0, 1, 0] selected\nRow [1]\n");
    press("left"); // a leaf: its parent
    EXPECT_EQ(selected(), (std::vector<int64_t>{0, 1}));
    press("left"); // expanded: collapses
    EXPECT_EQ(rows(), "0+ 0.0 0.1+ 1");
    press("up");
    press("left");
    press("left"); // the top-level parent collapses
    EXPECT_EQ(rows(), "0+ 1");
    press("right");
    EXPECT_EQ(rows(), "0+ 0.0 0.1+ 1");
}

TEST_F(TreeViewTest, EnterActivatesTheCurrentRowWithItsPath) {
    press("down");
    press("right");
    press("down");
    press("down");
    press("enter");
    EXPECT_EQ(outline.activated, std::vector<std::string>{"0.1"});
}

TEST_F(TreeViewTest, TheDisclosureTriangleTogglesTheRow) {
    ui::ScriptInput input = ui::ui_script_input();
    ASSERT_TRUE(input.treeSetExpanded);
    input.treeSetExpanded(host, tree, 0, 2);
    ui::ui_rebuild(host);
    EXPECT_EQ(rows(), "0+ 0.0 0.1+ 1");
    input.treeSetExpanded(host, tree, 3, 2); // a row without children: nothing
    input.treeSetExpanded(host, tree, 0, 2);
    ui::ui_rebuild(host);
    EXPECT_EQ(rows(), "0+ 1");
}

} // namespace

namespace {

TEST_F(TreeViewTest, ARowWithChildrenPaintsItsChevronBesideItsDepth) {
    ui::ui_icons_install();
    rt::List<ui::CanvasCommand> commands;
    ui::PaintWindowState state;
    state.width = 400;
    state.height = 300;
    ui::PaintContext ctx;
    ctx.commands = &commands;
    ctx.window = &state;
    ctx.scale = 1;
    ui::ui_paint_view(ctx, host.view.window.tree.root);
    // Row "0" has children: one chevron picture, 11 wide, 8 in from the row's left (depth 0).
    int pictures = 0;
    const ui::ViewNode& table = host.view.window.tree.root.children.at(0);
    for (const ui::CanvasCommand& c : commands) {
        if (c.kind() != ui::CanvasCommandKind::SizedPicture) continue;
        ++pictures;
        const ui::Affine2D& m = std::get<ui::CanvasCommand::SizedPicture>(c.payload).transform;
        EXPECT_NEAR(m.m11 * 24, 11, 1e-9) << "an 11-point icon";
        EXPECT_NEAR(m.dx, table.layout.frame.x + 8, 1) << "8 in from the row at depth 0";
    }
    EXPECT_EQ(pictures, 1);
}

} // namespace
