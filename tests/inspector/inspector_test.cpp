// The inspector's search, its colour text and the number arithmetic of its rows.
#include "inspector/inspector.hpp"
#include "inspector/rows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace rt::literals;

namespace {

inspector::InspectorProperty row(const char* key, const char* label, const char* group) {
    inspector::InspectorProperty p;
    p.key = rt::Str(key);
    p.label = rt::Str(label);
    p.group = rt::Str(group);
    return p;
}

rt::List<rt::Str> keys(const rt::List<inspector::InspectorProperty>& rows) {
    return rows.map([](const inspector::InspectorProperty& p) { return p.key; });
}

TEST(InspectorProperty, Defaults) {
    inspector::InspectorProperty p;
    EXPECT_TRUE(p.text.empty());
    EXPECT_FALSE(p.flag);
    EXPECT_EQ(p.colorIndex, 11);
    EXPECT_FALSE(p.color.has_value());
    EXPECT_TRUE(p.options.empty());
}

TEST(PropertyValue, TagsFollowTheVariant) {
    EXPECT_EQ(inspector::numberValue(2.5).tag(), 0);
    EXPECT_EQ(inspector::textValue("a"_s).tag(), 1);
    EXPECT_EQ(inspector::flagValue(true).tag(), 2);
    EXPECT_EQ(inspector::colourValue(18, ui::UiColor::rgb(1, 2, 3)).tag(), 3);
    EXPECT_EQ(inspector::pressedValue().tag(), 4);
    EXPECT_EQ(inspector::colourValue(18, ui::UiColor::rgb(1, 2, 3)),
              inspector::colourValue(18, ui::UiColor::rgb(1, 2, 3)));
    EXPECT_NE(inspector::flagValue(true), inspector::flagValue(false));
}

TEST(Matches, TrimsAndIgnoresCase) {
    EXPECT_TRUE(inspector::matches("Layer"_s, ""_s));
    EXPECT_TRUE(inspector::matches("Layer"_s, "   "_s)); // blanks only: trimmed to nothing
    EXPECT_TRUE(inspector::matches("Line weight"_s, " WEIGHT "_s));
    EXPECT_TRUE(inspector::matches("Ärger"_s, "ä"_s));
    EXPECT_FALSE(inspector::matches("Colour"_s, "color"_s));
}

TEST(Groups, InOrderOfFirstAppearance) {
    rt::List<inspector::InspectorProperty> props = {row("a", "A", "General"), row("b", "B", ""),
                                                    row("c", "C", "Geometry"), row("d", "D", "General")};
    EXPECT_EQ(inspector::groupsOf(props), (rt::List<rt::Str>{"General"_s, ""_s, "Geometry"_s}));
    EXPECT_TRUE(inspector::groupsOf({}).empty());
}

TEST(VisibleInGroup, SearchesLabelsAndGroupNames) {
    rt::List<inspector::InspectorProperty> props = {
        row("layer", "Layer", "General"), row("colour", "Colour", "General"),
        row("x", "Start X", "Geometry"),  row("y", "Start Y", "Geometry"),
        row("len", "Length", ""),         row("help", "Elevation", "Geometry"),
    };
    EXPECT_EQ(keys(inspector::visibleInGroup(props, "General"_s, ""_s)),
              (rt::List<rt::Str>{"layer"_s, "colour"_s}));
    EXPECT_EQ(keys(inspector::visibleInGroup(props, "Geometry"_s, "start"_s)),
              (rt::List<rt::Str>{"x"_s, "y"_s}));
    // The group's own name shows all of its rows, even though no label matches.
    EXPECT_EQ(keys(inspector::visibleInGroup(props, "Geometry"_s, "geom"_s)),
              (rt::List<rt::Str>{"x"_s, "y"_s, "help"_s}));
    // Keys are not searched, and an empty group name never matches as a group.
    EXPECT_TRUE(inspector::visibleInGroup(props, "General"_s, "colour x"_s).empty());
    EXPECT_TRUE(inspector::visibleInGroup(props, ""_s, "len "_s).size() == 1);
    EXPECT_TRUE(inspector::visibleInGroup(props, ""_s, "gen"_s).empty());
}

TEST(ColorText, ThemeNamesAndHex) {
    struct Case {
        ui::UiColor colour;
        const char* text;
    };
    const Case cases[] = {
        {ui::UiColor::rgb(255, 128, 0), "#ff8000"},
        {ui::UiColor::rgba(255, 128, 0, 1), "#ff8000ff"},
        {ui::UiColor::rgba(255, 128, 0, 0), "#ff800000"},
        {ui::UiColor::rgba(255, 128, 0, 0.5), "#ff800080"}, // 127.5 rounds away from zero
        {ui::UiColor::rgba(255, 128, 0, 2), "#ff8000fe"},   // 510 keeps its low byte
        {ui::UiColor::rgba(0, 0, 0, std::numeric_limits<double>::quiet_NaN()), "#00000000"},
        {ui::UiColor::rgb(256 + 1, -1, 4096 + 0x2a), "#01ff2a"},
        {ui::UiColor::theme(13), "lightGray"},
        {ui::UiColor::theme(1), "secondary"},
        {ui::UiColor::theme(17), "background"},
        {ui::UiColor::theme(0), "primary"},
        {ui::UiColor::theme(42), "primary"},
        {ui::UiColor::theme(-3), "primary"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inspector::colorText(c.colour).view(), c.text) << c.text;
}

TEST(Scrub, StepFollowsTheValueOrTheRowsStep) {
    EXPECT_EQ(inspector::scrubStep(1234.5, 0, 0), 10);
    EXPECT_EQ(inspector::scrubStep(1234.5, 0, 6), 10);
    EXPECT_EQ(inspector::scrubStep(0, 0, 0), 1);
    EXPECT_EQ(inspector::scrubStep(0, 0, 1), 0.1);
    EXPECT_EQ(inspector::scrubStep(std::nan(""), 0, 3), 0.1);
    EXPECT_EQ(inspector::scrubStep(5, 0.25, 0), 0.25);
    EXPECT_NEAR(inspector::scrubStep(-0.5, 0, 4), 0.001, 1e-15);
}

TEST(Scrub, WholeUnitsOfMovementMakeSteps) {
    inspector::Scrub first = inspector::scrub(0.4, 0, 1234.5, false, 0, 0, -1e9, 1e9);
    EXPECT_FALSE(first.commit);
    inspector::Scrub second = inspector::scrub(0.7, first.remainder, 1234.5, false, 0, 0, -1e9, 1e9);
    ASSERT_TRUE(second.commit);
    EXPECT_EQ(*second.commit, 1244.5);
    EXPECT_NEAR(second.remainder, 0.1, 1e-12);
    // Leftwards, from 0 when mixed, and clamped.
    EXPECT_EQ(*inspector::scrub(-2.5, 0, 10, false, 1, 0, -100, 100).commit, 8);
    EXPECT_EQ(*inspector::scrub(3, 0, 10, true, 1, 0, -100, 100).commit, 3);
    EXPECT_EQ(*inspector::scrub(50, 0, 10, false, 1, 0, 0, 20).commit, 20);
}

TEST(ClampToRange, ClampsNeverRejects) {
    EXPECT_EQ(inspector::clampToRange(5, 0, 10), 5);
    EXPECT_EQ(inspector::clampToRange(-5, 0, 10), 0);
    EXPECT_EQ(inspector::clampToRange(50, 0, 10), 10);
}

} // namespace
