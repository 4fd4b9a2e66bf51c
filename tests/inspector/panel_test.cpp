// The property inspector panel and its rows, built in a window: the tree and layout they make, and
// what tapping, dragging, typing and picking in them commits.
#include "inspector/inspector.hpp"
#include "inspector/rows.hpp"

#include "ui/view/controls.hpp"
#include "ui/input/events.hpp"
#include "ui/host/host.hpp"
#include "ui/host/services.hpp"
#include "support/closures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace rt::literals;
using inspector::InspectorProperty;
using inspector::PropertyValue;
using ui::ViewKind;
using ui::ViewNode;

namespace {

using Commits = std::vector<std::pair<std::string, PropertyValue>>;

// A window showing the panel for a list of properties, with the commits it hands back.
class Panel : public ::testing::Test {
protected:
    void TearDown() override { ui::ui_reset_ui(); }

    void frame() {
        rt::List<InspectorProperty> list = props;
        ui::frameStep(window, [&] {
            inspector::buildPanel(list, 120,
                                  rt::fn(rt::borrow(support::lensOf(commits)),
                                         [](rt::Lens<Commits> log, rt::Str key, PropertyValue v) {
                                             log().push_back({key.str(), std::move(v)});
                                         }));
        });
    }

    std::vector<std::string> dump() const { return ui::ui_window_layout_lines(window); }
    ViewNode& root() { return window.tree.root; }

    // The view of the property's row.
    ViewNode& rowOf(const char* key) {
        uint64_t id = hashValue(rt::Str(key));
        ViewNode* found =
            find(root(), [&](const ViewNode& n) { return n.kind == ViewKind::View && n.explicitId == id; });
        EXPECT_NE(found, nullptr) << key;
        return found ? *found : root();
    }

    static ViewNode* find(ViewNode& node, const std::function<bool(const ViewNode&)>& match) {
        if (match(node)) return &node;
        for (ViewNode& c : node.children)
            if (ViewNode* f = find(c, match)) return f;
        return nullptr;
    }
    static std::vector<ViewNode*> all(ViewNode& node, const std::function<bool(const ViewNode&)>& match) {
        std::vector<ViewNode*> out;
        std::function<void(ViewNode&)> walk = [&](ViewNode& n) {
            if (match(n)) out.push_back(&n);
            for (ViewNode& c : n.children)
                walk(c);
        };
        walk(node);
        return out;
    }
    static ViewNode* textNode(ViewNode& node, std::string_view text) {
        return find(node, [&](const ViewNode& n) {
            const auto* p = n.as<ui::TextPayload>();
            return n.kind == ViewKind::Text && p && p->text.view() == text;
        });
    }
    // The texts shown, empty ones left out.
    static std::vector<std::string> texts(ViewNode& node) {
        std::vector<std::string> out;
        for (ViewNode* n : all(node, [](const ViewNode& v) { return v.kind == ViewKind::Text; }))
            if (!n->as<ui::TextPayload>()->text.empty()) out.push_back(n->as<ui::TextPayload>()->text.str());
        return out;
    }
    static bool isIcon(const ViewNode& n, uint32_t index) {
        const auto* p = n.as<ui::IconPayload>();
        return n.kind == ViewKind::Icon && p && p->name.view() == ui::svc::ui_builtin_icon(index).name;
    }
    static ViewNode* iconNode(ViewNode& node, uint32_t index) {
        return find(node, [&](const ViewNode& n) { return isIcon(n, index); });
    }
    static ViewNode* field(ViewNode& node) {
        return find(node, [](const ViewNode& n) { return n.kind == ViewKind::TextField; });
    }
    // Types into a text field as the host would: through its binding.
    static void type(ViewNode& textField, const char* text) {
        *static_cast<rt::Str*>(textField.as<ui::FieldPayload>()->binding.address()) = rt::Str(text);
    }
    static std::string fieldText(ViewNode& textField) {
        return static_cast<rt::Str*>(textField.as<ui::FieldPayload>()->binding.address())->str();
    }
    static std::string help(const ViewNode& n) {
        return n.extras && n.extras->helpText ? n.extras->helpText->str() : std::string();
    }

    bool tap(ViewNode& n) { return ui::ui_send_tap(window, n.key); }
    bool drag(ViewNode& n, double dx) { return ui::ui_send_drag(window, n.key, dx, 0); }
    bool submit(ViewNode& n) { return ui::ui_send_submit(window, n.key); }

    ui::HostWindow window;
    rt::List<InspectorProperty> props;
    Commits commits;
};

InspectorProperty property(const char* key, const char* label, int32_t kind, const char* group = "") {
    InspectorProperty p;
    p.key = rt::Str(key);
    p.label = rt::Str(label);
    p.kind = kind;
    p.group = rt::Str(group);
    p.min = -1e9;
    p.max = 1e9;
    return p;
}

InspectorProperty number(const char* key, double value, int64_t decimals, const char* unit = "") {
    InspectorProperty p = property(key, key, inspector::kNumberRow, "Geometry");
    p.number = value;
    p.decimals = decimals;
    p.unit = rt::Str(unit);
    return p;
}

PropertyValue num(double v) {
    return inspector::numberValue(v);
}

TEST_F(Panel, AnEmptyListShowsOnlyItsMessage) {
    frame();
    std::vector<std::string> want = {
        R"({"depth":0,"kind":"Root","x":0.0,"y":0.0,"width":800.0,"height":600.0,"source":-1})",
        R"({"depth":1,"kind":"View","x":0.0,"y":0.0,"width":800.0,"height":600.0,"source":-1})",
        R"({"depth":2,"kind":"VStack","x":0.0,"y":0.0,"width":800.0,"height":600.0,"source":-1})",
        R"({"depth":3,"kind":"Scroll","x":0.0,"y":0.0,"width":800.0,"height":600.0,"source":-1})",
        R"({"depth":4,"kind":"VStack","x":0.0,"y":0.0,"width":167.0,"height":40.0,"source":-1})",
        R"({"depth":5,"kind":"Text","x":0.0,"y":0.0,"width":167.0,"height":40.0,"source":-1})",
    };
    EXPECT_EQ(dump(), want);
    EXPECT_EQ(texts(root()), std::vector<std::string>{"Nothing to change here"});
    ViewNode* message = textNode(root(), "Nothing to change here");
    EXPECT_EQ(message->fontSize, std::optional<double>(13));
    EXPECT_EQ(message->padding.top, 12);
    EXPECT_EQ(message->padding.right, 12);
}

TEST_F(Panel, SearchFieldHeadersAndRowsAreLaidOutInColumns) {
    InspectorProperty w = number("width", 1.5, 2, "mm");
    w.step = 0.5;
    InspectorProperty name = property("name", "Name", inspector::kTextRow, "Geometry");
    name.text = "Wall"_s;
    props = {w, name};
    frame();
    std::vector<std::string> want = {
        R"({"depth":0,"kind":"Root","x":0.0,"y":0.0,"width":800.0,"height":600.0,"source":-1})",
        R"({"depth":1,"kind":"View","x":0.0,"y":0.0,"width":800.0,"height":600.0,"source":-1})",
        R"({"depth":2,"kind":"VStack","x":0.0,"y":0.0,"width":800.0,"height":600.0,"source":-1})",
        // The search field: magnifier and field, 6 above and below, 10 at the sides.
        R"({"depth":3,"kind":"HStack","x":0.0,"y":0.0,"width":800.0,"height":40.0,"source":-1})",
        R"({"depth":4,"kind":"Icon","x":10.0,"y":12.5,"width":15.0,"height":15.0,"source":-1})",
        R"({"depth":4,"kind":"TextField","x":31.0,"y":6.0,"width":759.0,"height":28.0,"source":-1})",
        R"({"depth":3,"kind":"Divider","x":0.0,"y":40.0,"width":800.0,"height":1.0,"source":-1})",
        R"({"depth":3,"kind":"Scroll","x":0.0,"y":41.0,"width":800.0,"height":559.0,"source":-1})",
        R"({"depth":4,"kind":"VStack","x":0.0,"y":41.0,"width":800.0,"height":96.0,"source":-1})",
        // The group header across the whole width.
        R"({"depth":5,"kind":"HStack","x":0.0,"y":41.0,"width":800.0,"height":28.0,"source":-1})",
        R"({"depth":6,"kind":"Icon","x":10.0,"y":49.0,"width":12.0,"height":12.0,"source":-1})",
        R"({"depth":6,"kind":"Text","x":28.0,"y":47.0,"width":52.0,"height":16.0,"source":-1})",
        R"({"depth":6,"kind":"Spacer","x":86.0,"y":55.0,"width":704.0,"height":0.0,"source":-1})",
        // The number row: a label column 120 wide, the field with its unit, the two step buttons.
        R"({"depth":5,"kind":"View","x":0.0,"y":69.0,"width":800.0,"height":34.0,"source":-1})",
        R"({"depth":6,"kind":"HStack","x":0.0,"y":69.0,"width":800.0,"height":34.0,"source":-1})",
        R"({"depth":7,"kind":"Text","x":10.0,"y":78.0,"width":120.0,"height":16.0,"source":-1})",
        R"({"depth":7,"kind":"View","x":138.0,"y":72.0,"width":600.0,"height":28.0,"source":-1})",
        R"({"depth":8,"kind":"VStack","x":138.0,"y":72.0,"width":600.0,"height":28.0,"source":-1})",
        R"({"depth":9,"kind":"HStack","x":138.0,"y":72.0,"width":600.0,"height":28.0,"source":-1})",
        R"({"depth":10,"kind":"TextField","x":138.0,"y":72.0,"width":581.0,"height":28.0,"source":-1})",
        R"({"depth":10,"kind":"Text","x":725.0,"y":78.0,"width":13.0,"height":16.0,"source":-1})",
        R"({"depth":7,"kind":"HStack","x":746.0,"y":75.5,"width":44.0,"height":21.0,"source":-1})",
        R"({"depth":8,"kind":"Icon","x":746.0,"y":75.5,"width":21.0,"height":21.0,"source":-1})",
        R"({"depth":8,"kind":"Icon","x":769.0,"y":75.5,"width":21.0,"height":21.0,"source":-1})",
        // The text row: the field takes all the width beside the label.
        R"({"depth":5,"kind":"View","x":0.0,"y":103.0,"width":800.0,"height":34.0,"source":-1})",
        R"({"depth":6,"kind":"HStack","x":0.0,"y":103.0,"width":800.0,"height":34.0,"source":-1})",
        R"({"depth":7,"kind":"Text","x":10.0,"y":112.0,"width":120.0,"height":16.0,"source":-1})",
        R"({"depth":7,"kind":"View","x":138.0,"y":106.0,"width":652.0,"height":28.0,"source":-1})",
        R"({"depth":8,"kind":"HStack","x":138.0,"y":106.0,"width":652.0,"height":28.0,"source":-1})",
        R"({"depth":9,"kind":"TextField","x":138.0,"y":106.0,"width":652.0,"height":28.0,"source":-1})",
    };
    EXPECT_EQ(dump(), want);

    // What the views say: the header in semibold, the value written with its decimals, the tooltips.
    ViewNode* header = textNode(root(), "Geometry");
    EXPECT_EQ(header->fontWeight, std::optional<float>(600));
    ViewNode& width = rowOf("width");
    EXPECT_EQ(fieldText(*field(width)), "1.5");
    ViewNode* label = textNode(width, "width");
    EXPECT_EQ(help(*label), "Drag sideways to change");
    EXPECT_EQ(label->cursor, std::optional<uint8_t>(9));
    EXPECT_NE(label->handler(ui::kOnDrag), nullptr);
    EXPECT_EQ(help(*iconNode(width, 8)), "0.5 less");
    EXPECT_EQ(help(*iconNode(width, 7)), "0.5 more");
    ViewNode& nameRow = rowOf("name");
    EXPECT_EQ(textNode(nameRow, "Name")->handler(ui::kOnDrag), nullptr);
    EXPECT_EQ(fieldText(*field(nameRow)), "Wall");
}

TEST_F(Panel, SearchingFiltersRowsAndShowsGroupsExpanded) {
    props = {property("layer", "Layer", 6, "General"), property("colour", "Colour", 6, "General"),
             property("x", "Start X", 6, "Geometry"), property("len", "Length", 6)};
    frame();
    EXPECT_EQ(texts(root()),
              (std::vector<std::string>{"General", "Layer", "Colour", "Geometry", "Start X", "Length"}));

    // Collapse General by tapping its header: its rows go, its header stays with the closed icon.
    ViewNode* header = textNode(root(), "General");
    ViewNode* headerStack = find(root(), [&](const ViewNode& n) {
        return n.kind == ViewKind::HStack && !n.children.empty() && &n.children[1] == header;
    });
    ASSERT_NE(headerStack, nullptr);
    EXPECT_TRUE(isIcon(headerStack->children[0], 18));
    EXPECT_TRUE(tap(*headerStack));
    frame();
    EXPECT_EQ(texts(root()), (std::vector<std::string>{"General", "Geometry", "Start X", "Length"}));
    headerStack = find(
        root(), [&](const ViewNode& n) { return n.kind == ViewKind::HStack && isIcon(n.children[0], 17); });
    ASSERT_NE(headerStack, nullptr);

    // A search shows every group with hits expanded; the group's name finds all its rows.
    ViewNode* search = field(root());
    type(*search, "  general ");
    frame();
    EXPECT_EQ(texts(root()), (std::vector<std::string>{"General", "Layer", "Colour"}));
    EXPECT_NE(iconNode(root(), 18), nullptr);
    EXPECT_NE(iconNode(root(), 9), nullptr); // the clear button

    type(*field(root()), "zz");
    frame();
    EXPECT_EQ(texts(root()), std::vector<std::string>{"No property matches \u201czz\u201d"});

    // Clearing the search brings back the collapsed state.
    ViewNode* clear = iconNode(root(), 9);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(help(*clear), "Clear the search");
    EXPECT_TRUE(tap(*clear));
    frame();
    EXPECT_EQ(texts(root()), (std::vector<std::string>{"General", "Geometry", "Start X", "Length"}));
    EXPECT_EQ(iconNode(root(), 9), nullptr);
    EXPECT_TRUE(commits.empty());
}

struct TypedCase {
    int32_t kind;
    const char* unit;
    const char* typed;
    bool commits;
    double value;      // committed when commits
    const char* shown; // the field afterwards, or the message under it
};

TEST_F(Panel, TypedNumbersAreReadInTheRowsUnitAndClamped) {
    const TypedCase cases[] = {
        {inspector::kNumberRow, "", "2.345", true, 2.345, "2.35"}, // only the shown text is limited
        {inspector::kNumberRow, "mm", "2 cm + 3 mm", true, 23, "23"},
        {inspector::kNumberRow, "", "500", true, 100, "100"}, // clamped, never refused
        {inspector::kNumberRow, "", "-500", true, -100, "-100"},
        {inspector::kWholeNumberRow, "", "2.5", true, 3, "3"},
        {inspector::kWholeNumberRow, "", "-2.5", true, -3, "-3"},
        {inspector::kNumberRow, "zorkmid", "7.25", true, 7.25, "7.25"},
        {inspector::kNumberRow, "zorkmid", "5 m", false, 0,
         "type a plain number: inspector doesn't know the unit \"zorkmid\""},
        {inspector::kNumberRow, "mm", "5 kg", false, 0, "mm is a length, not a mass"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::ui_reset_ui();
        commits.clear();
        InspectorProperty p = number("v", 1.5, 2, c.unit);
        p.kind = c.kind;
        p.min = -100;
        p.max = 100;
        props = {p};
        frame();
        type(*field(rowOf("v")), c.typed);
        frame();
        // While the draft differs from the value, the return icon offers the way back.
        ViewNode* back = iconNode(rowOf("v"), 56);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(help(*back), c.kind == inspector::kWholeNumberRow
                                   ? "Press Enter to apply, or click to go back to 2"
                                   : "Press Enter to apply, or click to go back to 1.5");
        EXPECT_TRUE(submit(*field(rowOf("v"))));
        frame();
        if (c.commits) {
            ASSERT_EQ(commits.size(), 1u);
            EXPECT_EQ(commits[0].first, "v");
            EXPECT_EQ(commits[0].second, num(c.value));
            // The caller applies the value; the row then shows it with its decimals.
            p.number = std::get<double>(commits[0].second.value);
            props = {p};
            frame();
            EXPECT_EQ(fieldText(*field(rowOf("v"))), c.shown);
            EXPECT_EQ(iconNode(rowOf("v"), 56), nullptr);
        } else {
            EXPECT_TRUE(commits.empty());
            ViewNode* message = textNode(rowOf("v"), c.shown);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->fontSize, std::optional<double>(11));
            EXPECT_EQ(fieldText(*field(rowOf("v"))), c.typed); // the typed text is kept
            EXPECT_EQ(iconNode(rowOf("v"), 56), nullptr);
            // Editing the text hides the message.
            type(*field(rowOf("v")), "5 m + 1");
            frame();
            EXPECT_EQ(textNode(rowOf("v"), c.shown), nullptr);
        }
    }
}

TEST_F(Panel, TheReturnIconPutsTheValueBack) {
    props = {number("v", 1.5, 2)};
    frame();
    EXPECT_EQ(iconNode(rowOf("v"), 56), nullptr);
    type(*field(rowOf("v")), "9");
    frame();
    ViewNode* back = iconNode(rowOf("v"), 56);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(tap(*back));
    frame();
    EXPECT_EQ(fieldText(*field(rowOf("v"))), "1.5");
    EXPECT_EQ(iconNode(rowOf("v"), 56), nullptr);
    EXPECT_TRUE(commits.empty());
}

TEST_F(Panel, ANewValueFromOutsideReplacesTheDraft) {
    props = {number("v", 1.5, 2)};
    frame();
    type(*field(rowOf("v")), "7");
    frame();
    props = {number("v", 4, 2)};
    frame();
    EXPECT_EQ(fieldText(*field(rowOf("v"))), "4");
}

TEST_F(Panel, DraggingTheLabelStepsTheValue) {
    InspectorProperty big = number("big", 1234.5, 0);
    InspectorProperty mixed = number("mixed", 50, 1);
    mixed.mixed = true;
    props = {big, mixed};
    frame();
    ViewNode* label = textNode(rowOf("big"), "big");
    EXPECT_TRUE(drag(*label, 1));
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].second, num(1244.5)); // 10^(3 - 2) per unit
    commits.clear();
    // Fractions carry over: 0.4 then 0.7 makes one step on the second movement.
    EXPECT_TRUE(drag(*label, 0.4));
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(drag(*label, 0.7));
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].second, num(1244.5));
    commits.clear();

    // A mixed row shows an empty field with the placeholder and drags from 0.
    ViewNode* mixedField = field(rowOf("mixed"));
    EXPECT_EQ(fieldText(*mixedField), "");
    EXPECT_EQ(mixedField->as<ui::FieldPayload>()->placeholder.str(), "Mixed");
    EXPECT_TRUE(drag(*textNode(rowOf("mixed"), "mixed"), -3));
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].second, num(-3 * 0.1));
}

TEST_F(Panel, StepButtonsClampAndStartFromTheStoredValue) {
    InspectorProperty p = number("v", 9.5, 2);
    p.step = 0.25;
    p.min = 0;
    p.max = 9.6;
    p.mixed = true;
    InspectorProperty whole = number("n", 2, 3);
    whole.kind = inspector::kWholeNumberRow;
    whole.step = 0.4;
    props = {p, whole};
    frame();
    EXPECT_TRUE(tap(*iconNode(rowOf("v"), 7)));
    EXPECT_TRUE(tap(*iconNode(rowOf("v"), 8)));
    EXPECT_TRUE(tap(*iconNode(rowOf("n"), 7)));
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[0].second, num(9.6));
    EXPECT_EQ(commits[1].second, num(9.25));
    EXPECT_EQ(commits[2].second, num(2)); // 2.4 rounded
    EXPECT_EQ(help(*iconNode(rowOf("v"), 8)), "0.25 less");
}

TEST_F(Panel, ReadOnlyRowsShowTheirValueAndCommitNothing) {
    InspectorProperty n = number("n", 1.5, 3, "mm");
    n.readOnly = true;
    n.step = 1;
    InspectorProperty m = number("m", 2, 3);
    m.readOnly = true;
    m.mixed = true;
    InspectorProperty flag = property("flag", "Flag", inspector::kSwitchRow);
    flag.readOnly = true;
    InspectorProperty choice = property("choice", "Choice", inspector::kChoiceRow);
    choice.readOnly = true;
    choice.text = "A"_s;
    props = {n, m, flag, choice};
    frame();
    EXPECT_NE(textNode(rowOf("n"), "1.5 mm"), nullptr);
    EXPECT_NE(textNode(rowOf("m"), "Mixed"), nullptr);
    EXPECT_EQ(field(rowOf("n")), nullptr);
    EXPECT_EQ(iconNode(rowOf("n"), 7), nullptr); // no stepper
    EXPECT_EQ(textNode(rowOf("n"), "n")->handler(ui::kOnDrag), nullptr);
    for (const char* key : {"flag", "choice"}) {
        std::vector<ViewNode*> tappable =
            all(rowOf(key), [](const ViewNode& v) { return v.handler(ui::kOnTap); });
        EXPECT_TRUE(tappable.empty()) << key;
    }
    EXPECT_EQ(iconNode(rowOf("choice"), 18), nullptr);
}

TEST_F(Panel, TextRowsCommitTheDraftOnEnter) {
    InspectorProperty p = property("t", "Title", inspector::kTextRow);
    p.text = "Plan"_s;
    props = {p};
    frame();
    EXPECT_TRUE(submit(*field(rowOf("t")))); // unchanged, still committed
    type(*field(rowOf("t")), "Section");
    frame();
    ViewNode* back = iconNode(rowOf("t"), 56);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(help(*back), "Press Enter to apply, or click to go back");
    EXPECT_TRUE(submit(*field(rowOf("t"))));
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[0].second, inspector::textValue("Plan"_s));
    EXPECT_EQ(commits[1].second, inspector::textValue("Section"_s));
}

TEST_F(Panel, SwitchesCommitTheOppositeOrOnWhenMixed) {
    InspectorProperty on = property("on", "On", inspector::kSwitchRow);
    on.flag = true;
    InspectorProperty off = property("off", "Off", inspector::kSwitchRow);
    InspectorProperty mixed = property("mixed", "Mixed", inspector::kSwitchRow);
    mixed.mixed = true;
    props = {on, off, mixed};
    frame();
    auto control = [&](const char* key) {
        return find(rowOf(key),
                    [](const ViewNode& n) { return n.kind == ViewKind::ZStack && n.handler(ui::kOnTap); });
    };
    struct Want {
        const char* key;
        const char* name;
        uint8_t alignment;
        bool commits;
    };
    for (const Want& w :
         {Want{"on", "On", 2, false}, Want{"off", "Off", 0, true}, Want{"mixed", "Mixed", 1, true}}) {
        ViewNode* c = control(w.key);
        ASSERT_NE(c, nullptr) << w.key;
        EXPECT_EQ(c->extras->accessibilityLabel->str(), w.name);
        EXPECT_EQ(c->as<ui::ZStackPayload>()->alignment, w.alignment);
        EXPECT_TRUE(tap(*c));
        EXPECT_EQ(commits.back().second, inspector::flagValue(w.commits)) << w.key;
    }
    EXPECT_NE(textNode(rowOf("mixed"), "Mixed"), nullptr);
}

TEST_F(Panel, ChoiceRowsOpenTheirListAndCommitThePick) {
    InspectorProperty p = property("lt", "Linetype", inspector::kChoiceRow);
    p.text = "Dashed"_s;
    p.options = {"Continuous"_s, "Dashed"_s, "Center"_s};
    props = {p};
    frame();
    ViewNode* button = find(rowOf("lt"), [](const ViewNode& n) { return n.handler(ui::kOnTap) != nullptr; });
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->extras->accessibilityLabel->str(), "Linetype");
    EXPECT_EQ(find(root(), [](const ViewNode& n) { return n.kind == ViewKind::Popover; }), nullptr);
    EXPECT_TRUE(tap(*button));
    frame();
    ViewNode* pop = find(root(), [](const ViewNode& n) { return n.kind == ViewKind::Popover; });
    ASSERT_NE(pop, nullptr);
    ViewNode* list = find(*pop, [](const ViewNode& n) { return n.kind == ViewKind::Scroll; });
    EXPECT_EQ(list->width, std::optional<double>(200));
    EXPECT_EQ(list->height, std::optional<double>(26 * 3 + 4));
    std::vector<ViewNode*> marks = all(*pop, [](const ViewNode& n) { return isIcon(n, 10); });
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0]->opacity, std::optional<double>(0));
    EXPECT_EQ(marks[1]->opacity, std::optional<double>(1));

    ViewNode* center = find(*pop, [&](const ViewNode& n) {
        return n.handler(ui::kOnTap) && textNode(const_cast<ViewNode&>(n), "Center");
    });
    ASSERT_NE(center, nullptr);
    EXPECT_TRUE(tap(*center));
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].second, inspector::textValue("Center"_s));
    frame();
    EXPECT_EQ(find(root(), [](const ViewNode& n) { return n.kind == ViewKind::Popover; }), nullptr);
}

TEST_F(Panel, ColourRowsCommitThePickedColour) {
    InspectorProperty p = property("c", "Colour", inspector::kColourRow);
    p.colorIndex = 18;
    p.color = ui::UiColor::rgb(255, 128, 0);
    InspectorProperty fixed = property("f", "Fixed", inspector::kColourRow);
    fixed.colorIndex = 13;
    fixed.readOnly = true;
    props = {p, fixed};
    frame();
    EXPECT_NE(textNode(rowOf("c"), "#ff8000"), nullptr);
    EXPECT_NE(textNode(rowOf("f"), "lightGray"), nullptr);
    EXPECT_EQ(find(rowOf("f"), [](const ViewNode& n) { return n.kind == ViewKind::ColorPicker; }), nullptr);
    ViewNode* well = find(rowOf("c"), [](const ViewNode& n) { return n.kind == ViewKind::ColorPicker; });
    ASSERT_NE(well, nullptr);
    ui::ui_host_toggle_colour_picker(window, well->key, false);
    ui::ui_apply_picked_colour(window, 0xFF0000FFu); // red, opaque
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].second, inspector::colourValue(18, ui::UiColor::rgb(255, 0, 0)));
}

TEST_F(Panel, OtherKindsAreButtons) {
    InspectorProperty p = property("go", "Action", 42);
    p.text = "Explode"_s;
    InspectorProperty ro = property("ro", "Note", inspector::kReadOnlyRow);
    ro.text = "fixed"_s;
    props = {p, ro};
    frame();
    ViewNode* button = find(rowOf("go"), [](const ViewNode& n) { return n.kind == ViewKind::Button; });
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->as<ui::ButtonPayload>()->title.str(), "Explode");
    button->as<ui::ButtonPayload>()->action.call<void>();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].second, inspector::pressedValue());
    EXPECT_NE(textNode(rowOf("ro"), "fixed"), nullptr);
}

} // namespace
