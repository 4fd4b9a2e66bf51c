// The host of the feature windows: nothing visible by default, page requests that open a window
// once, the hooks' conditions, and the popovers that follow their shown flags.
#include "shell/app_extwin.hpp"

#include "shell_support.hpp"

#include <cstdlib>

using namespace shelltest;
using namespace zed;

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    void set(const char* name, const char* value) {
        remember(name);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    void remember(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

void collectAppear(const ui::ViewNode& n, std::vector<const ui::ViewNode*>& out) {
    if (n.handler(ui::kOnAppear)) out.push_back(&n);
    for (const ui::ViewNode& c : n.children)
        collectAppear(c, out);
}

class FeatureHost : public ShellTest {
protected:
    ui::FrameResult build() {
        AppStateBinding b = binding();
        return ui::buildFrame([b] { shell::featureWindows(b); });
    }
    EnvGuard env;
    void quiet() {
        for (const char* v : {"ROVIR_SCRIPT", "PROHYDRO_PROBE", "WATERNET_PROBE", "SURVEYPRO_PROBE", "JUNCTION_PROBE",
                              "ZEDAREZ_PX_PROBE", "PROOPTIMISE_PROBE"})
            env.set(v, nullptr);
    }
};

TEST_F(FeatureHost, NothingVisibleWithoutFlagsOrHooks) {
    quiet();
    ui::FrameResult f = build();
    EXPECT_TRUE(texts(f.root).empty());
    std::vector<const ui::ViewNode*> buttons;
    collect(f.root, ui::ViewKind::Button, buttons);
    EXPECT_TRUE(buttons.empty());
    // The one action on appearing is the export slot's first showing, which marks the refresh started.
    std::vector<const ui::ViewNode*> appear;
    collectAppear(f.root, appear);
    ASSERT_EQ(appear.size(), 1u);
    appear[0]->handler(ui::kOnAppear)->call<void>();
    EXPECT_TRUE(app.dataShortcutRefresh);
    ui::ui_reset_ui();
    appear.clear();
    collectAppear(build().root, appear);
    EXPECT_TRUE(appear.empty());
}

TEST_F(FeatureHost, APageRequestOpensTheWindowOnceAndStartsAProjectWhereNeeded) {
    quiet();
    app.dataShortcutRefresh = true;
    app.requestedPages.set("hydro"_s, "pond"_s);
    ui::FrameResult f = build();
    std::vector<const ui::ViewNode*> appear;
    collectAppear(f.root, appear);
    ASSERT_EQ(appear.size(), 1u);
    appear[0]->handler(ui::kOnAppear)->call<void>();
    EXPECT_TRUE(app.features.hydroShown);
    EXPECT_TRUE(app.requestedPages.empty());
    EXPECT_EQ(app.documents.size(), 1) << "hydraulics needs a drawing: a project was started";
    EXPECT_EQ(app.currentDocument, 0);
    // The next frame has no trigger, and the window shows.
    ui::FrameResult g = build();
    appear.clear();
    collectAppear(g.root, appear);
    EXPECT_TRUE(appear.empty());
    EXPECT_TRUE(findText(g.root, "Hydraulics and hydrology is not available in this version yet."));
    // Its Close button clears the flag.
    std::vector<const ui::ViewNode*> buttons;
    collect(g.root, ui::ViewKind::Button, buttons);
    ASSERT_EQ(buttons.size(), 1u);
    buttons[0]->as<ui::ButtonPayload>()->action.call<void>();
    EXPECT_FALSE(app.features.hydroShown);
}

TEST_F(FeatureHost, HooksFollowTheirVariables) {
    struct Case {
        std::vector<const char*> variables;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {{"PROHYDRO_PROBE"}, {}, {"Hydro probe"}},
        {{"PROHYDRO_PROBE", "ROVIR_SCRIPT"}, {"Hydro probe"}, {}},
        {{"WATERNET_PROBE"}, {"WN probe new", "WN probe print"}, {"Hydro probe"}},
        {{"SURVEYPRO_PROBE"}, {"Varida revbe"}, {}},
        {{"JUNCTION_PROBE"}, {"Junction sample", "Junction feed", "Junction print"}, {}},
        {{"ZEDAREZ_PX_PROBE"}, {}, {"PX print"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variables[0]);
        quiet();
        for (const char* v : c.variables)
            env.set(v, "");
        ui::FrameResult f = build();
        std::vector<const ui::ViewNode*> buttons;
        collect(f.root, ui::ViewKind::Button, buttons);
        std::vector<std::string> titles;
        for (const ui::ViewNode* b : buttons)
            titles.push_back(b->as<ui::ButtonPayload>()->title.str());
        for (const std::string& p : c.present)
            EXPECT_NE(std::find(titles.begin(), titles.end(), p), titles.end()) << p;
        for (const std::string& a : c.absent)
            EXPECT_EQ(std::find(titles.begin(), titles.end(), a), titles.end()) << a;
        ui::ui_reset_ui();
    }
}

TEST_F(FeatureHost, JunctionHookWaitsWhileItsPageIsPending) {
    quiet();
    env.set("JUNCTION_PROBE", "1");
    app.requestedPages.set("junction"_s, "3"_s);
    ui::FrameResult f = build();
    std::vector<const ui::ViewNode*> buttons;
    collect(f.root, ui::ViewKind::Button, buttons);
    EXPECT_TRUE(buttons.empty());
}

TEST_F(FeatureHost, SceneKeyIsDocumentIdAndRevision) {
    EXPECT_EQ(shell::sceneKey(app), ""_s);
    addDocument("A.dwg");
    app.currentDocument = 0;
    app.documents.mut(0).id = 12;
    app.documents.mut(0).state.drawing.entityRevision = 305;
    EXPECT_EQ(shell::sceneKey(app), "12:305"_s);
}

TEST_F(FeatureHost, TheSceneIsRebuiltOncePerRevision) {
    quiet();
    app.dataShortcutRefresh = true;
    addDocument("A.dwg");
    app.currentDocument = 0;
    app.features.view3dShown = true;
    std::vector<const ui::ViewNode*> appear;
    ui::FrameResult f = build();
    collectAppear(f.root, appear);
    ASSERT_EQ(appear.size(), 1u);
    appear[0]->handler(ui::kOnAppear)->call<void>();
    ui::ui_reset_ui();
    appear.clear();
    ui::FrameResult g = build();
    collectAppear(g.root, appear);
    EXPECT_TRUE(appear.empty()) << "same revision: no rebuild";
    app.documents.mut(0).state.drawing.entityRevision += 1;
    ui::ui_reset_ui();
    ui::FrameResult h = build();
    collectAppear(h.root, appear);
    EXPECT_EQ(appear.size(), 1u);
}

} // namespace
