// The accessibility list of a window: which views become nodes, with which roles, names, values,
// states and children; the update sent to the bridge; and the actions that come back.
#include "ui/support/view_test_support.hpp"

#include "ui/host/access.hpp"
#include "ui/host/describe.hpp"
#include "ui/view/table.hpp"
#include "ui/view/tree.hpp"

#include <cmath>

using namespace rt::literals;
using namespace ui::views;
using ui::AccessNode;
using ui::AccessRole;
using ui::Rect;
using ui::ViewKind;
using ui::ViewNode;

namespace {

class Access : public uitest::UiTest {
protected:
    void TearDown() override {
        ui::ui_access_reset_requests();
        uitest::UiTest::TearDown();
    }
};

// A window laid out after one frame of `body` (two when rows or other late views need it).
template <class F>
ui::WindowView windowOf(F&& body, int frames = 1, double width = 600, double height = 400) {
    ui::WindowView w;
    w.window.clientWidth = width;
    w.window.clientHeight = height;
    for (int i = 0; i < frames; ++i)
        ui::frameStep(w.window, body);
    w.hasTree = true;
    return w;
}

// What the scripted driver prints for the window.
std::string described(const ui::WindowView& w) {
    std::string out;
    ui::ui_describe_accessibility(ui::ui_access_records(w, ""), ui::kAccessRootId, 0, out);
    return out;
}

const AccessNode* nodeWithId(const std::vector<AccessNode>& list, uint64_t id) {
    for (const AccessNode& a : list)
        if (a.id == id) return &a;
    return nullptr;
}

// The nodes of a single view added under a bare window node.
std::vector<AccessNode> nodesOf(const ViewNode& view) {
    std::vector<AccessNode> list(1);
    list[0].id = ui::kAccessWindowId;
    ui::ui_access_add_view(view, 0, list);
    return list;
}

TEST_F(Access, RibbonTogglesAreSwitchesWithTheirBoundState) {
    static rt::Str selected = "Home"_s;
    for (bool on : {false, true}) {
        static bool bold;
        bold = on;
        ui::WindowView w = windowOf([] {
            ribbon(rt::Lens<rt::Str>::of(selected), [] {
                ribbonTab("Home"_s, [] {
                    ribbonGroup("Font"_s, 82, [] { ribbonToggle("Bold"_s, 60, false, rt::Lens<bool>::of(bold)); });
                });
            });
        });
        const ViewNode& toggle = w.window.tree.root.children.at(0).children.at(0).children.at(0).children.at(0);
        std::vector<AccessNode> list = nodesOf(toggle);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1].role, ui::AccessRole::Switch);
        EXPECT_EQ(list[1].state, on ? 1 : 0);
    }
    selected = rt::Str();
}

TEST_F(Access, ControlsGetTheirRolesNamesValuesAndStates) {
    rt::Str name = "Ada"_s, password = "secret"_s, notes = "line one"_s;
    bool wrap = true;
    ui::UiColor colour = ui::UiColor::rgb(10, 20, 30);
    ui::WindowView w = windowOf([&] {
        vstack([&] {
            text("Title"_s);
            text("Total"_s).accessibilityLabel("Sum"_s);
            text("Hint"_s).help("Not a name for a text"_s);
            divider();
            button("OK"_s, [] {});
            button("X"_s, [] {}).help("Close the panel"_s);
            button("Y"_s, [] {}).help("ignored"_s).accessibilityLabel("Yes"_s);
            spacer();
            toggle("Wrap"_s, rt::Lens<bool>::of(wrap));
            textField("Name"_s, rt::Lens<rt::Str>::of(name));
            textField("Password"_s, rt::Lens<rt::Str>::of(password), 1, 1);
            textField("Notes"_s, rt::Lens<rt::Str>::of(notes), 3);
            textField("Find"_s, rt::Lens<rt::Str>::of(name), 1, 2);
            codeEditor(rt::Lens<rt::Str>::of(notes));
            colorPicker(rt::Lens<ui::UiColor>::of(colour));
        });
    });
    EXPECT_EQ(described(w), "Window\n"
                            "  Text = \"Title\"\n"
                            "  Text \"Sum\" = \"Total\"\n"
                            "  Text = \"Hint\"\n"
                            "  Button \"OK\"\n"
                            "  Button \"Close the panel\"\n"
                            "  Button \"Yes\"\n"
                            "  Switch \"Wrap\" (on)\n"
                            "  TextField \"Name\" = \"Ada\"\n"
                            "  Secret \"Password\"\n"
                            "  Editor \"Notes\" = \"line one\"\n"
                            "  TextField \"Find\" = \"Ada\"\n"
                            "  Editor \"Code\" = \"line one\"\n"
                            "  ColorWell \"Color\"\n");

    ui::AccessWindowNodes nodes = ui::ui_access_window_nodes(w, "Main");
    ASSERT_EQ(nodes.nodes.size(), 14u);
    const AccessNode& window = nodes.nodes[0];
    EXPECT_EQ(window.id, ui::kAccessWindowId);
    EXPECT_EQ(window.name, "Main"_s);
    EXPECT_EQ(window.bounds, (Rect{0, 0, 600, 400}));
    EXPECT_EQ(window.state, 2);
    // Identities and bounds are the views' own; buttons and fields accept clicks, texts do not.
    const ViewNode& stack = w.window.tree.root.children[0];
    const AccessNode* ok = nodeWithId(nodes.nodes, stack.children[4].key);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->role, AccessRole::Button);
    EXPECT_EQ(ok->bounds, stack.children[4].layout.frame);
    EXPECT_TRUE(ok->actionable);
    EXPECT_FALSE(nodeWithId(nodes.nodes, stack.children[0].key)->actionable);
    EXPECT_EQ(window.children.size(), 13u);
}

TEST_F(Access, DisabledAndHiddenViews) {
    ui::WindowView w = windowOf([] {
        vstack([] {
            button("Gone"_s, [] {});
            vstack([] {
                button("Inside"_s, [] {});
                text("Also inside"_s);
            });
            vstack([] { button("Off"_s, [] {}); }).disabled();
        });
    });
    ViewNode& stack = w.window.tree.root.children[0];
    stack.children[0].hidden = true;
    stack.children[1].hidden = true; // a hidden container takes its subtree with it
    EXPECT_EQ(described(w), "Window\n  Button \"Off\" (disabled)\n");
}

TEST_F(Access, TappableContainersReadAsOneButton) {
    ui::WindowView w = windowOf([] {
        vstack([] {
            vstack([] {
                text("Open"_s);
                text("File"_s);
            }).onTap([] {});
            vstack([] {
                text("Open"_s);
                text("File"_s);
            }).onTap([] {
              }).accessibilityLabel("Open a drawing"_s);
            hstack([] { text("Plain"_s); }); // no tap: only its child shows
            text("Link"_s).onTap([] {});
            vstack([] { spacer(); }).onTap([] {}).help("Empty area"_s);
        });
    });
    EXPECT_EQ(described(w), "Window\n"
                            "  Button \"Open File\"\n"
                            "  Button \"Open a drawing\"\n"
                            "  Text = \"Plain\"\n"
                            "  Button \"Link\"\n"
                            "  Button \"Empty area\"\n");
    ui::AccessWindowNodes nodes = ui::ui_access_window_nodes(w, "");
    const AccessNode* open = nodeWithId(nodes.nodes, w.window.tree.root.children[0].children[0].key);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->actionable);
    EXPECT_EQ(open->state, 2);
    EXPECT_TRUE(open->children.empty());
}

TEST_F(Access, IconsAreNamedPicturesAndUnnamedSvgsAreTransparent) {
    ViewNode icon;
    icon.kind = ViewKind::Icon;
    icon.key = 7;
    icon.payload = ui::IconPayload{rt::Str("<svg/>"), "zoomIn"_s, true};
    std::vector<AccessNode> list = nodesOf(icon);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].role, AccessRole::Image);
    EXPECT_EQ(list[1].name, "zoom in"_s);

    icon.ext().helpText = "Magnify"_s;
    EXPECT_EQ(nodesOf(icon)[1].name, "Magnify"_s);

    ViewNode svg;
    svg.kind = ViewKind::Icon;
    svg.payload = ui::IconPayload{rt::Str("<svg/>"), {}, false};
    EXPECT_EQ(nodesOf(svg).size(), 1u);
    svg.ext().accessibilityLabel = "Logo"_s;
    ASSERT_EQ(nodesOf(svg).size(), 2u);
    EXPECT_EQ(nodesOf(svg)[1].role, AccessRole::Image);

    // Icon names count only when a container holds no text.
    ViewNode both;
    both.kind = ViewKind::HStack;
    both.children.push_back(icon);
    both.children[0].extras.reset();
    EXPECT_EQ(ui::ui_access_joined_text({&both, 1}), "zoom in");
    ViewNode label;
    label.kind = ViewKind::Text;
    label.payload = ui::TextPayload{"Zoom"_s};
    both.children.push_back(label);
    EXPECT_EQ(ui::ui_access_joined_text({&both, 1}), "Zoom");
}

TEST_F(Access, TabViewsGetOneNodePerTabAndShowTheSelectedContent) {
    int64_t selection = 2;
    auto body = [&] {
        tabView(rt::Lens<int64_t>::of(selection), [] {
            text("First page"_s).tabLabel("One"_s).tag(int64_t{1});
            text("Second page"_s).tabLabel("Two"_s).tag(int64_t{2});
            text("Third page"_s).tag(int64_t{3});
        });
    };
    ui::WindowView w = windowOf(body);
    EXPECT_EQ(described(w), "Window\n"
                            "  Tabs\n"
                            "    Tab \"One\"\n"
                            "    Tab \"Two\" (chosen)\n"
                            "    Tab\n"
                            "    Text = \"Second page\"\n");
    const ViewNode& tabs = w.window.tree.root.children[0];
    ui::AccessWindowNodes nodes = ui::ui_access_window_nodes(w, "");
    uint64_t second = (31413 + 1) ^ ((tabs.key << 17) | (tabs.key >> 47));
    EXPECT_EQ(ui::ui_access_tab_id(tabs.key, 1), second);
    const AccessNode* tab = nodeWithId(nodes.nodes, second);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->bounds, tabs.layout.tabs[1].button);
    EXPECT_TRUE(tab->actionable);

    selection = 99; // no tab matches: the first one is selected
    ui::WindowView none = windowOf(body);
    EXPECT_EQ(described(none), "Window\n"
                               "  Tabs\n"
                               "    Tab \"One\" (chosen)\n"
                               "    Tab \"Two\"\n"
                               "    Tab\n"
                               "    Text = \"First page\"\n");
}

TEST_F(Access, PickerOptionsAreNamedByTheirTextsAndMarkTheCurrentValue) {
    int64_t choice = 2;
    ui::WindowView w = windowOf([&] {
        picker(ui::PickerStyle::radioList, rt::Lens<int64_t>::of(choice), [] {
            text("Metres"_s).tag(int64_t{1});
            hstack([] {
                text("Feet"_s);
                text("(US)"_s);
            }).tag(int64_t{2});
        }).help("Units"_s);
    });
    EXPECT_EQ(described(w), "Window\n"
                            "  Options \"Units\"\n"
                            "    Option \"Metres\"\n"
                            "    Option \"Feet (US)\" (chosen)\n");
    const ViewNode& picker = w.window.tree.root.children[0];
    ui::AccessWindowNodes nodes = ui::ui_access_window_nodes(w, "");
    const AccessNode* feet = nodeWithId(nodes.nodes, picker.children[1].key);
    ASSERT_NE(feet, nullptr);
    const ui::HitRect& r = picker.layout.hitRects[1];
    EXPECT_EQ(feet->bounds, (Rect{r.x, r.y, r.width, r.height}));
}

TEST_F(Access, TableRowsAreNamedByTheirCellsAndCarryTheSelection) {
    rt::List<int64_t> selection = {1};
    auto body = [&] {
        Table(3)
            .column("Name"_s, [](int64_t r) { text(rt::interp("Pipe ", r)); })
            .column("Size"_s, [](int64_t r) { text(rt::interp(r * 100, " mm")); })
            .selection(rt::Lens<rt::List<int64_t>>::of(selection))
            .build();
    };
    ui::WindowView w = windowOf(body, 2);
    // The table's own scroll view shows, and each row reads as its cells and still holds them.
    EXPECT_EQ(described(w), "Window\n"
                            "  Table\n"
                            "    Scroll\n"
                            "      Row \"Pipe 0 0 mm\"\n"
                            "        Text = \"Pipe 0\"\n"
                            "        Text = \"0 mm\"\n"
                            "      Row \"Pipe 1 100 mm\" (chosen)\n"
                            "        Text = \"Pipe 1\"\n"
                            "        Text = \"100 mm\"\n"
                            "      Row \"Pipe 2 200 mm\"\n"
                            "        Text = \"Pipe 2\"\n"
                            "        Text = \"200 mm\"\n");
}

TEST_F(Access, SlidersAndSteppersReportTheirNumbers) {
    double level = 0.25;
    int64_t count = 4;
    ui::WindowView w = windowOf([&] {
        vstack([&] {
            slider(rt::Lens<double>::of(level), 0, 2, 0.05);
            stepper(rt::Lens<int64_t>::of(count), 1, 0, 10);
        });
    });
    EXPECT_EQ(described(w), "Window\n"
                            "  Slider = 0.25 (0 to 2)\n"
                            "  Stepper = 4 (0 to 10)\n");
    ui::AccessTreeUpdate update = ui::ui_access_tree_update(ui::ui_access_window_nodes(w, ""), 2);
    ASSERT_EQ(update.nodes.size(), 3u);
    const ui::AccessBridgeNode& slider = update.nodes[1];
    EXPECT_EQ(slider.role, "slider");
    EXPECT_EQ(slider.numericValue, 0.25);
    EXPECT_EQ(slider.minValue, 0.0);
    EXPECT_EQ(slider.maxValue, 2.0);
    EXPECT_EQ(slider.step, 0.05);
    EXPECT_EQ(slider.actions, ui::kAccessIncrement | ui::kAccessDecrement);
    EXPECT_EQ(update.nodes[2].role, "spin button");
    EXPECT_EQ(update.nodes[0].scale, 2.0);
    EXPECT_FALSE(update.nodes[1].scale.has_value());

    // A bound that is not finite and a step that is not positive are not sent.
    ui::AccessWindowNodes open = ui::ui_access_window_nodes(w, "");
    open.nodes[1].maxValue = INFINITY;
    open.nodes[1].minValue = NAN;
    open.nodes[1].step = 0;
    const ui::AccessBridgeNode unbounded = ui::ui_access_tree_update(open, 1).nodes[1];
    EXPECT_FALSE(unbounded.maxValue.has_value());
    EXPECT_FALSE(unbounded.minValue.has_value());
    EXPECT_FALSE(unbounded.step.has_value());
    EXPECT_EQ(unbounded.numericValue, 0.25);
}

TEST_F(Access, DisclosureChildrenFollowTheButtonAndWindowsAddNothing) {
    bool open = true, shown = true;
    ui::WindowView w = windowOf([&] {
        vstack([&] {
            disclosure("Details"_s, rt::Lens<bool>::of(open), [] { text("Inside"_s); });
            window("Tools"_s, rt::Lens<bool>::of(shown), 200, 100, [] { button("Tool"_s, [] {}); });
            statusBar([] { text("Ready"_s); });
        });
    });
    std::string text = described(w);
    EXPECT_EQ(text.rfind("Window\n"
                         "  Button \"Details\" (open)\n"
                         "  Text = \"Inside\"\n",
                         0),
              0u)
        << text;
    EXPECT_EQ(text.find("Tool"), std::string::npos);
    EXPECT_NE(text.find("StatusBar\n"), std::string::npos) << text;
}

TEST_F(Access, TheBridgeUpdateCarriesStatesActionsAndFocus) {
    bool wrap = false;
    rt::Str name;
    ui::WindowView w = windowOf([&] {
        vstack([&] {
            toggle("Wrap"_s, rt::Lens<bool>::of(wrap));
            textField("Name"_s, rt::Lens<rt::Str>::of(name));
            text("Label"_s);
        });
    });
    const ViewNode& stack = w.window.tree.root.children[0];
    w.textFocus.focused = true;
    w.textFocus.key = stack.children[1].key;
    ui::AccessTreeUpdate update = ui::ui_access_tree_update(ui::ui_access_window_nodes(w, "Main"), 1);
    ASSERT_EQ(update.nodes.size(), 4u);
    EXPECT_EQ(update.root, ui::kAccessWindowId);
    EXPECT_EQ(update.toolkitName, "Rovir");
    EXPECT_EQ(update.focus, stack.children[1].key);
    EXPECT_EQ(update.nodes[0].label, "Main");
    EXPECT_EQ(update.nodes[0].attribute, ui::AccessStateAttribute::None);
    EXPECT_EQ(update.nodes[1].attribute, ui::AccessStateAttribute::Toggled);
    EXPECT_FALSE(update.nodes[1].attributeOn);
    EXPECT_EQ(update.nodes[1].actions, ui::kAccessClick | ui::kAccessFocus);
    EXPECT_EQ(update.nodes[3].actions, 0);
    EXPECT_EQ(update.nodes[3].value, "Label");
    const Rect& f = stack.children[2].layout.frame;
    EXPECT_EQ(update.nodes[3].x1, f.x + f.width);
    EXPECT_EQ(update.nodes[3].y1, f.y + f.height);

    w.textFocus.focused = false;
    w.controlFocus = 12345; // not in the list: the window has the focus
    EXPECT_EQ(ui::ui_access_tree_update(ui::ui_access_window_nodes(w, ""), 1).focus, ui::kAccessWindowId);
}

TEST_F(Access, ASecondaryWindowIsDescribedFromItsWindowView) {
    ui::WindowView w;
    w.hasTree = true;
    ViewNode& root = w.window.tree.root;
    root.kind = ViewKind::Window;
    root.payload = ui::WindowPayload{"Tools"_s};
    ViewNode done;
    done.kind = ViewKind::Button;
    done.key = 5;
    done.payload = ui::ButtonPayload{"Done"_s};
    root.children.push_back(done);
    EXPECT_EQ(described(w), "Window\n  Button \"Done\"\n");
}

std::vector<std::string> sentTitles;
bool bridgeWanted = true;

TEST_F(Access, ThePaintPassSendsTheTreeOnlyToABridgeThatWantsIt) {
    ui::WindowView w = windowOf([] { button("Go"_s, [] {}); });
    sentTitles.clear();
    ui::ui_access_paint_update(0, w, "Main", 1); // no bridge: nothing happens
    static const ui::AccessBridgeOps bridge{[](ui::WindowKey) { return bridgeWanted; },
                                            [](ui::WindowKey, const ui::AccessTreeUpdate& update) {
                                                sentTitles.push_back(update.nodes[0].label + " " +
                                                                     std::to_string(update.nodes.size()));
                                            }};
    ui::ui_set_access_bridge(&bridge);
    ui::ui_access_paint_update(0, w, "Main", 1);
    bridgeWanted = false;
    ui::ui_access_paint_update(0, w, "Main", 1);
    ui::ui_set_access_bridge(nullptr);
    bridgeWanted = true;
    EXPECT_EQ(sentTitles, std::vector<std::string>{"Main 2"});
}

TEST_F(Access, AWindowWithoutATreeHasNoNodes) {
    ui::WindowView w;
    EXPECT_TRUE(ui::ui_access_window_nodes(w, "x").nodes.empty());
    EXPECT_EQ(described(w), "");
}

// A host stand-in that records what the requests asked for.
struct FakeHost {
    const ui::WindowView* window = nullptr;
    std::vector<std::string> calls;
    ui::AccessHostOps ops() {
        ui::AccessHostOps o;
        o.context = this;
        o.makeCurrent = [](void* c, ui::WindowKey key) -> const ui::WindowView* {
            auto* h = static_cast<FakeHost*>(c);
            return key == 0 ? h->window : nullptr;
        };
        o.activateAt = [](void* c, double x, double y) {
            static_cast<FakeHost*>(c)->calls.push_back("click " + ui::ui_plain_number(x) + "," +
                                                       ui::ui_plain_number(y));
        };
        o.stepView = [](void* c, uint64_t, int direction) {
            static_cast<FakeHost*>(c)->calls.push_back("step " + std::to_string(direction));
        };
        o.markForFrame = [](void* c) { static_cast<FakeHost*>(c)->calls.push_back("frame"); };
        o.redrawAll = [](void* c) { static_cast<FakeHost*>(c)->calls.push_back("redraw"); };
        return o;
    }
};

TEST_F(Access, RequestsBecomeClicksAndStepsOnTheUiThread) {
    double level = 0.5;
    ui::WindowView w = windowOf([&] {
        vstack([&] {
            button("Go"_s, [] {});
            text("Plain"_s);
            slider(rt::Lens<double>::of(level), 0, 1, 0.1);
        });
    });
    const ViewNode& stack = w.window.tree.root.children[0];
    const Rect& go = stack.children[0].layout.frame;
    FakeHost host;
    host.window = &w;

    ui::ui_access_queue_action(0, stack.children[0].key, ui::kAccessActionClick);
    ui::ui_access_queue_action(0, stack.children[1].key, ui::kAccessActionClick); // not actionable
    ui::ui_access_queue_action(0, stack.children[2].key, ui::kAccessActionIncrement);
    ui::ui_access_queue_action(0, stack.children[2].key, ui::kAccessActionDecrement);
    ui::ui_access_queue_action(0, stack.children[0].key, 3);                      // not an action we know
    ui::ui_access_queue_action(0, 424242, ui::kAccessActionClick);                // no such node: dropped
    ui::ui_access_queue_action(9, stack.children[0].key, ui::kAccessActionClick); // no such window
    ui::ui_access_process(host.ops());
    std::vector<std::string> expected = {"click " + ui::ui_plain_number(go.x + go.width / 2) + "," +
                                             ui::ui_plain_number(go.y + go.height / 2),
                                         "frame",
                                         "frame",
                                         "step 1",
                                         "frame",
                                         "step -1",
                                         "frame",
                                         "frame",
                                         "redraw"};
    EXPECT_EQ(host.calls, expected);

    // Nothing queued and no tree asked for: nothing to do.
    host.calls.clear();
    ui::ui_access_process(host.ops());
    EXPECT_TRUE(host.calls.empty());
    // A tree request alone asks for redraws, once.
    ui::ui_access_note_tree_requested();
    ui::ui_access_process(host.ops());
    ui::ui_access_process(host.ops());
    EXPECT_EQ(host.calls, std::vector<std::string>{"redraw"});
}

} // namespace
