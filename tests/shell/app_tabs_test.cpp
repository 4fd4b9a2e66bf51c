// The document tab strip: which tabs show with which labels, what is selected, what a click does,
// and the colours of the two appearances.
#include "shell/app_tabs.hpp"

#include "shell_support.hpp"

using namespace shelltest;
using namespace zed;

namespace {

class TabStrip : public ShellTest {
protected:
    ui::FrameResult build() {
        AppStateBinding b = binding();
        return ui::buildFrame([b] { shell::documentTabs(b); });
    }
};

TEST_F(TabStrip, ShowsStartDocumentsAndNewButtonInOrder) {
    struct Case {
        const char* what;
        int documents;
        int64_t current;
        bool projectShown;
        std::vector<std::string> texts;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing open", 0, -1, true, {"Start", "+"}},
        {"start page with documents", 2, -1, false, {"Start", "A.dwg", "\u00d7", "B.dwg", "\u00d7", "+"}},
        {"index past the end", 2, 2, false, {"Start", "A.dwg", "\u00d7", "B.dwg", "\u00d7", "+"}},
        {"current with panel hidden", 2, 1, false,
         {"Start", "A.dwg", "\u00d7", "B.dwg", "\u00d7", "+", "Project \u25b8"}},
        {"current with panel shown", 2, 0, true, {"Start", "A.dwg", "\u00d7", "B.dwg", "\u00d7", "+"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app = AppState{};
        const char* names[] = {"A.dwg", "B.dwg"};
        for (int i = 0; i < c.documents; ++i)
            addDocument(names[i]);
        app.currentDocument = c.current;
        app.projectShown = c.projectShown;
        ui::FrameResult f = build();
        EXPECT_EQ(texts(f.root), c.texts);
        ui::ui_reset_ui();
    }
}

TEST_F(TabStrip, SelectedTabIsBoldWithAccentBorderAndOthersTransparent) {
    addDocument("A.dwg");
    addDocument("B.dwg");
    app.currentDocument = 1;
    ui::FrameResult f = build();
    const ui::ViewNode* a = findText(f.root, "A.dwg");
    const ui::ViewNode* b = findText(f.root, "B.dwg");
    const ui::ViewNode* start = findText(f.root, "Start");
    ASSERT_TRUE(a && b && start);
    EXPECT_EQ(*b->fontWeight, 600.0f);
    EXPECT_EQ(*a->fontWeight, 400.0f);
    EXPECT_EQ(*b->foregroundColor, rgb(10, 12, 15));
    EXPECT_EQ(*a->foregroundColor, rgb(92, 99, 110));
    // The boxes: the tappable stacks around the labels.
    const ui::ViewNode* boxA = tapOwner(f.root, a, nullptr);
    const ui::ViewNode* boxB = tapOwner(f.root, b, nullptr);
    ASSERT_TRUE(boxA && boxB);
    EXPECT_EQ(boxB->border->colour, rgb(10, 110, 216));
    EXPECT_EQ(boxB->fill->colour, rgb(236, 238, 241));
    EXPECT_EQ(boxA->border->colour & 0xFF, 0u) << "a transparent border keeps the size";
    EXPECT_EQ(boxA->border->width, 1.0);
}

TEST_F(TabStrip, DarkAppearanceChangesEveryColour) {
    ui::svc::ui_set_dark(true);
    addDocument("A.dwg");
    app.currentDocument = 0;
    ui::FrameResult f = build();
    const ui::ViewNode* a = findText(f.root, "A.dwg");
    const ui::ViewNode* start = findText(f.root, "Start");
    EXPECT_EQ(*a->foregroundColor, ui::UiColor::rgb(255, 255, 255).resolve(true));
    EXPECT_EQ(*start->foregroundColor, ui::UiColor::rgb(150, 158, 170).resolve(true));
    EXPECT_EQ(tapOwner(f.root, a, nullptr)->border->colour, ui::UiColor::rgb(74, 163, 255).resolve(true));
}

TEST_F(TabStrip, UnsavedDocumentShowsAStarAndCloseMarkNamesIt) {
    const int64_t i = addDocument("Site.dwg");
    doc(i).undoCount = 1;
    ui::FrameResult f = build();
    EXPECT_TRUE(findText(f.root, "Site.dwg*"));
    EXPECT_TRUE(findText(f.root, "Close Site.dwg*"));
    EXPECT_FALSE(findText(f.root, "Close Start")) << "the Start tab has no close mark";
}

TEST_F(TabStrip, ClicksSelectCloseAndCreate) {
    addDocument("A.dwg");
    addDocument("A.dwg"); // the same name twice: selection by position, closing by id
    addDocument("C.dwg");
    const int64_t secondId = app.documents[1].id;
    app.currentDocument = -1;
    {
        ui::FrameResult f = build();
        // The second "A.dwg" tab: find the second text of that name.
        std::vector<const ui::ViewNode*> nodes;
        collect(f.root, ui::ViewKind::Text, nodes);
        std::vector<const ui::ViewNode*> named;
        for (const ui::ViewNode* n : nodes)
            if (n->as<ui::TextPayload>()->text == "A.dwg"_s) named.push_back(n);
        ASSERT_EQ(named.size(), 2u);
        tapOwner(f.root, named[1], nullptr)->handler(ui::kOnTap)->call<void>();
        EXPECT_EQ(app.currentDocument, 1);
        EXPECT_EQ(app.windowTitle, "Zedarez \u2014 A.dwg"_s);
    }
    ui::ui_reset_ui();
    {
        ui::FrameResult f = build();
        // Close the second A.dwg; the list changed before the click, the id still finds it.
        std::vector<const ui::ViewNode*> marks;
        collect(f.root, ui::ViewKind::Text, marks);
        const ui::ViewNode* secondClose = nullptr;
        int seen = 0;
        for (const ui::ViewNode* n : marks)
            if (n->as<ui::TextPayload>()->text == "\u00d7"_s && ++seen == 2) secondClose = n;
        ASSERT_TRUE(secondClose);
        app.documents.removeAt(0); // another action removed the first document meanwhile
        app.currentDocument = 0;
        secondClose->handler(ui::kOnTap)->call<void>();
        ASSERT_EQ(app.documents.size(), 1);
        EXPECT_EQ(app.documents[0].displayName, "C.dwg"_s);
        for (const shell::OpenDocument& d : app.documents)
            EXPECT_NE(d.id, secondId);
    }
    ui::ui_reset_ui();
    {
        app.settings.newStandard = "AASHTO"_s;
        ui::FrameResult f = build();
        ASSERT_TRUE(tap(f.root, "+"));
        EXPECT_EQ(app.documents.size(), 2);
        EXPECT_EQ(app.currentDocument, 1);
        EXPECT_EQ(app.documents[1].displayName, "Project1.zedarez"_s);
        ASSERT_TRUE(tap(f.root, "Start"));
        EXPECT_EQ(app.currentDocument, -1);
    }
}

TEST_F(TabStrip, ProjectLinkShowsThePanel) {
    addDocument("A.dwg");
    app.currentDocument = 0;
    app.projectShown = false;
    ui::FrameResult f = build();
    ASSERT_TRUE(tap(f.root, "Project \u25b8"));
    EXPECT_TRUE(app.projectShown);
    ui::ui_reset_ui();
    EXPECT_FALSE(findText(build().root, "Project \u25b8"));
}

TEST_F(TabStrip, ManyTabsStayInTheThirtyPointStrip) {
    for (int i = 0; i < 40; ++i)
        addDocument(("Drawing with a long name " + std::to_string(i) + ".dwg").c_str());
    app.currentDocument = 39;
    AppStateBinding b = binding();
    ui::HostWindow w;
    w.clientWidth = 800;
    w.clientHeight = 600;
    ui::frameStep(w, [b] { shell::documentTabs(b); });
    // All forty tabs are built (no overflow menu), the strip keeps its height and the window's width.
    EXPECT_EQ(texts(w.tree.root).size(), 40u * 2 + 2);
    std::vector<const ui::ViewNode*> stacks;
    collect(w.tree.root, ui::ViewKind::HStack, stacks);
    ASSERT_FALSE(stacks.empty());
    EXPECT_EQ(stacks[0]->layout.frame.height, 30.0);
    EXPECT_LE(stacks[0]->layout.frame.width, 800.0);
}

} // namespace
