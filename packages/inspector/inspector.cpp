// The inspector's records and its search.
#include "inspector/inspector.hpp"

namespace inspector {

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

} // namespace inspector
