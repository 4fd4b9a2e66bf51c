// The Window menu's items: "Start" and every open document, with the current one checked.
#include "shell/app_winmenu.hpp"

#include "shell_support.hpp"

using namespace shelltest;
using namespace zed;

namespace {

class WindowMenu : public ShellTest {
protected:
    // The items as "title" or "title [x]" for a checked one.
    std::vector<std::string> items(std::vector<const ui::ViewNode*>* nodes = nullptr) {
        AppStateBinding b = binding();
        frame = ui::buildFrame([b] {
            using namespace ui::views;
            text("anchor"_s);
            menuList(1, [b] { menu("Window"_s, [b] { shell::windowMenuItems(b); }); });
        });
        const ui::ViewNode& menuNode = frame.root.children[0].extras->menuB->children[0];
        std::vector<std::string> out;
        for (const ui::ViewNode& item : menuNode.children) {
            const ui::MenuItemPayload* p = item.as<ui::MenuItemPayload>();
            out.push_back(p->title.str() + (p->checked ? " [x]" : ""));
            EXPECT_TRUE(p->shortcut.empty());
            if (nodes) nodes->push_back(&item);
        }
        return out;
    }
    ui::FrameResult frame;
};

TEST_F(WindowMenu, ListsStartAndDocumentsWithTheCurrentOneChecked) {
    struct Case {
        const char* what;
        std::vector<const char*> names;
        int64_t current;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing open", {}, -1, {"Start [x]"}},
        {"start page shown", {"A.dwg", "B.dwg"}, -1, {"Start [x]", "A.dwg", "B.dwg"}},
        {"second current", {"A.dwg", "B.dwg"}, 1, {"Start", "A.dwg", "B.dwg [x]"}},
        {"index past the end", {"A.dwg", "B.dwg"}, 2, {"Start", "A.dwg", "B.dwg"}},
        {"same names", {"Same.dwg", "Same.dwg"}, 0, {"Start", "Same.dwg [x]", "Same.dwg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app = AppState{};
        for (const char* n : c.names)
            addDocument(n);
        app.currentDocument = c.current;
        EXPECT_EQ(items(), c.expected);
        ui::ui_reset_ui();
    }
}

TEST_F(WindowMenu, UnsavedDocumentIsListedWithoutStar) {
    addDocument("A.dwg");
    doc(0).undoCount = 3;
    EXPECT_EQ(items(), (std::vector<std::string>{"Start [x]", "A.dwg"}));
}

TEST_F(WindowMenu, ChoosingMovesTheCurrentDocumentAndOnlyDocumentsRetitle) {
    addDocument("A.dwg");
    addDocument("A.dwg");
    std::vector<const ui::ViewNode*> nodes;
    items(&nodes);
    ASSERT_EQ(nodes.size(), 3u);
    nodes[2]->as<ui::MenuItemPayload>()->action.call<void>();
    EXPECT_EQ(app.currentDocument, 1);
    EXPECT_EQ(app.windowTitle, "Zedarez \u2014 A.dwg"_s);
    nodes[0]->as<ui::MenuItemPayload>()->action.call<void>();
    EXPECT_EQ(app.currentDocument, -1);
    EXPECT_EQ(app.windowTitle, "Zedarez \u2014 A.dwg"_s) << "choosing Start leaves the title";
    EXPECT_EQ(app.documents.size(), 2);
}

} // namespace
