// The property inspector: a searchable sheet of labelled rows under collapsible group headers, each
// row showing and editing one value. Its records (InspectorProperty for a row, PropertyValue for a
// committed edit), the search over its rows, and the panel itself.
//
//     inspector::buildPanel(properties, 120, [](rt::Str key, inspector::PropertyValue v) { apply(key, v); });
//
// The panel is rebuilt on every frame and never changes the properties: every edit the user commits
// comes back through the change closure, and the caller hands in the new list on the next frame.
#pragma once

#include "rt/rt.hpp"
#include "ui/paint/uicolor.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <variant>

namespace inspector {

// Row kinds; any other value is drawn as a button.
enum RowKind : int32_t {
    kNumberRow = 0,
    kWholeNumberRow = 1,
    kTextRow = 2,
    kSwitchRow = 3,
    kChoiceRow = 4,
    kColourRow = 5,
    kReadOnlyRow = 6,
};

// One row of the inspector.
struct InspectorProperty {
    rt::Str key;   // identity of the property and of its row state
    rt::Str label; // shown at the left; searched
    int32_t kind = 0;
    rt::Str group; // header the row appears under; "" for none
    double number = 0;
    rt::Str text;
    bool flag = false;
    int32_t colorIndex = 11; // theme index 0..17, 18 RGB, 19 RGB with opacity
    std::optional<ui::UiColor> color;
    rt::Str unit; // unit text of number rows
    int64_t decimals = 0;
    double min = 0;
    double max = 0;
    double step = 0; // 0 or less: automatic
    rt::List<rt::Str> options;
    bool readOnly = false;
    bool mixed = false; // the selection holds differing values
    rt::Str help;
    bool operator==(const InspectorProperty&) const = default;
};

// The colour a colour row commits.
struct PropertyColour {
    int32_t colorIndex = 0;
    ui::UiColor color;
    bool operator==(const PropertyColour&) const = default;
};

// What a committed edit hands back; the variant index is the tag: 0 number, 1 text, 2 flag,
// 3 colour, 4 pressed.
struct PropertyValue {
    std::variant<double, rt::Str, bool, PropertyColour, std::monostate> value;
    int64_t tag() const { return static_cast<int64_t>(value.index()); }
    bool operator==(const PropertyValue&) const = default;
};

PropertyValue numberValue(double v);
PropertyValue textValue(rt::Str v);
PropertyValue flagValue(bool v);
PropertyValue colourValue(int32_t colorIndex, ui::UiColor color);
PropertyValue pressedValue();

// The search test: the query trimmed and lower-cased; empty matches everything, otherwise the
// lower-cased text must contain it.
bool matches(const rt::Str& text, const rt::Str& query);

// The distinct group names in the order of their first appearance.
rt::List<rt::Str> groupsOf(const rt::List<InspectorProperty>& properties);

// The rows of one group that the query leaves visible: all of them when the (non-empty) group name
// matches, otherwise those whose label matches; in list order.
rt::List<InspectorProperty> visibleInGroup(const rt::List<InspectorProperty>& properties,
                                           const rt::Str& group, const rt::Str& query);

// ---- the panel ----

// Called with the property's key and the committed value.
using ChangeHandler = rt::Fn<void(rt::Str, PropertyValue)>;

// What the panel keeps under its key: the search text and the collapsed groups survive rebuilds; the
// rest is refreshed on every rebuild.
struct PanelState {
    rt::Str query;
    rt::List<rt::Str> collapsed; // group names
    rt::List<InspectorProperty> properties;
    double labelWidth = 0;
    ChangeHandler onChange;
};

// Adds the panel to the open view: the search field (when there are properties), then a scroll area
// with the group headers and the rows that the search leaves visible.
void buildPanel(const rt::List<InspectorProperty>& properties, double labelWidth, ChangeHandler onChange);

// The search field bound to a text: a magnifier, the field, and while the text is not empty a button
// that empties it.
void searchField(rt::Lens<rt::Str> text);

// The label column of a row: the text, labelWidth wide, with help as its tooltip. With a drag
// handler it reports sideways drags, shows the resize pointer and, without help, says how to use it.
void label(const rt::Str& text, const rt::Str& help, double labelWidth,
           rt::Fn<void(double, double)> onDrag = {});

// The frame every row shares: the label and the content side by side, full width, at least 30 high.
void row(const rt::Str& labelText, const rt::Str& help, double labelWidth,
         rt::Fn<void(double, double)> onDrag, const std::function<void()>& content);

} // namespace inspector
