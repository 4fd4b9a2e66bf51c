// The inspector's records, its search and the panel.
#include "inspector/inspector.hpp"

#include "inspector/rows.hpp"
#include "ui/view/views.hpp"

#include <cmath>

using namespace rt::literals;
using namespace ui::views;

namespace inspector {

namespace {

// Component keys of the panel's own views, mixed into their identities.
constexpr uint64_t kPanelComponent = 0x70616e656c; // "panel"
constexpr uint64_t kRowComponent = 0x726f77;       // "row"

ui::UiColor theme(int32_t index) {
    return ui::UiColor::theme(index);
}

// The next view's identity: the text hash of `text`.
void idOf(const rt::Str& text) {
    id(hashValue(text));
}

bool contains(const rt::List<rt::Str>& list, const rt::Str& item) {
    return list.indexOf(item).has_value();
}

void message(const rt::Str& line) {
    text(line).font(13).foreground(theme(ui::kSecondary)).padding(12);
}

void groupHeader(const rt::Str& name, bool expanded, rt::Lens<rt::List<rt::Str>> collapsed) {
    idOf("group|"_s + name);
    hstack(6, ui::StackAlignment::center,
           [&] {
               icon(expanded ? ui::Icon::chevronDown : ui::Icon::chevronRight).font(10).foreground(theme(ui::kSecondary));
               text(name).font(13).fontWeight(ui::FontWeight::semibold);
               spacer();
           })
        .padding(6, 10, 6, 10)
        .fillWidth()
        .fill(theme(ui::kSubtleFill))
        .onTap(rt::fn(rt::borrow(collapsed), name, [](rt::Lens<rt::List<rt::Str>> collapsed, const rt::Str& name) {
            rt::List<rt::Str>& list = collapsed();
            if (std::optional<int64_t> at = list.indexOf(name))
                list.removeAt(*at);
            else
                list.push(name);
        }));
}

void propertyView(const InspectorProperty& p, double labelWidth, const ChangeHandler& onChange) {
    idOf(p.key);
    component<RowState>(kRowComponent, [&](RowState& state) {
        state.property = p;
        state.labelWidth = labelWidth;
        state.onChange = onChange;
        propertyRow(state);
    });
}

} // namespace

PropertyValue numberValue(double v) {
    return PropertyValue{decltype(PropertyValue::value)(std::in_place_index<0>, v)};
}
PropertyValue textValue(rt::Str v) {
    return PropertyValue{decltype(PropertyValue::value)(std::in_place_index<1>, std::move(v))};
}
PropertyValue flagValue(bool v) {
    return PropertyValue{decltype(PropertyValue::value)(std::in_place_index<2>, v)};
}
PropertyValue colourValue(int32_t colorIndex, ui::UiColor color) {
    return PropertyValue{
        decltype(PropertyValue::value)(std::in_place_index<3>, PropertyColour{colorIndex, std::move(color)})};
}
PropertyValue pressedValue() {
    return PropertyValue{decltype(PropertyValue::value)(std::in_place_index<4>)};
}

bool matches(const rt::Str& text, const rt::Str& query) {
    rt::Str q = query.trimmed().lowercased();
    if (q.empty()) return true;
    return text.lowercased().contains(q);
}

rt::List<rt::Str> groupsOf(const rt::List<InspectorProperty>& properties) {
    rt::List<rt::Str> groups;
    rt::Set<rt::Str> seen;
    for (const InspectorProperty& p : properties) {
        if (seen.contains(p.group)) continue;
        seen.insert(p.group);
        groups.push(p.group);
    }
    return groups;
}

rt::List<InspectorProperty> visibleInGroup(const rt::List<InspectorProperty>& properties,
                                           const rt::Str& group, const rt::Str& query) {
    // Searching for a group's name shows the whole group; keys and help texts are never searched.
    bool wholeGroup = !group.empty() && matches(group, query);
    rt::List<InspectorProperty> rows;
    for (const InspectorProperty& p : properties)
        if (p.group == group && (wholeGroup || matches(p.label, query))) rows.push(p);
    return rows;
}

void searchField(rt::Lens<rt::Str> binding) {
    hstack(6, ui::StackAlignment::center, [&] {
        icon(ui::Icon::search).font(13).foreground(theme(ui::kSecondary));
        textField("Search properties"_s, binding).font(13);
        if (!binding().empty())
            icon(ui::Icon::close).font(13).foreground(theme(ui::kSecondary)).help("Clear the search"_s).onTap(rt::fn(rt::borrow(binding), [](rt::Lens<rt::Str> binding) {
                binding() = rt::Str();
            }));
    }).padding(6, 10, 6, 10);
}

void label(const rt::Str& labelText, const rt::Str& help, double labelWidth,
           rt::Fn<void(double, double)> onDrag) {
    bool draggable = static_cast<bool>(onDrag);
    Modify m = text(labelText)
                   .font(13)
                   .foreground(theme(ui::kSecondary))
                   .frame(Frame().width(labelWidth).alignment(ui::Alignment::leading));
    if (!help.empty())
        m.help(help);
    else if (draggable)
        m.help("Drag sideways to change"_s);
    if (draggable) m.cursor(ui::Cursor::resizeLeftRight).onDrag(std::move(onDrag));
}

void row(const rt::Str& labelText, const rt::Str& help, double labelWidth,
         rt::Fn<void(double, double)> onDrag, const std::function<void()>& content) {
    hstack(8, ui::StackAlignment::center,
           [&] {
               label(labelText, help, labelWidth, std::move(onDrag));
               content();
           })
        .padding(3, 10, 3, 10)
        .frame(Frame().maxWidth(INFINITY).minHeight(30).alignment(ui::Alignment::leading));
}

void buildPanel(const rt::List<InspectorProperty>& properties, double labelWidth, ChangeHandler onChange) {
    component<PanelState>(kPanelComponent, [&](PanelState& state) {
        state.properties = properties;
        state.labelWidth = labelWidth;
        state.onChange = onChange;
        rt::Lens<rt::Str> query = rt::Lens<rt::Str>::of(state.query);
        rt::Lens<rt::List<rt::Str>> collapsed = rt::Lens<rt::List<rt::Str>>::of(state.collapsed);
        vstack(0, ui::StackAlignment::start, [&] {
            if (!properties.empty()) {
                searchField(query);
                divider();
            }
            scroll(ui::ScrollAxis::vertical, [&] {
                vstack(0, ui::StackAlignment::start, [&] {
                    rt::Str q = state.query;
                    if (properties.empty()) {
                        message("Nothing to change here"_s);
                        return;
                    }
                    rt::List<rt::Str> groups = groupsOf(properties);
                    bool anyVisible = false;
                    for (const rt::Str& g : groups)
                        if (!visibleInGroup(properties, g, q).empty()) anyVisible = true;
                    if (!anyVisible) message("No property matches \u201c"_s + q + "\u201d"_s);
                    for (const rt::Str& g : groups) {
                        rt::List<InspectorProperty> rows = visibleInGroup(properties, g, q);
                        if (rows.empty()) continue;
                        bool isCollapsed = contains(state.collapsed, g);
                        if (!g.empty()) {
                            groupHeader(g, !isCollapsed || !q.empty(), collapsed);
                            if (isCollapsed && q.empty()) continue;
                        }
                        for (const InspectorProperty& p : rows)
                            propertyView(p, labelWidth, onChange);
                    }
                });
            });
        });
    });
}

} // namespace inspector
