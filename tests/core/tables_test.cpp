#include "core/drawing.hpp"
#include "core/tables.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace zed;
using namespace zed::core;
using namespace rt::literals;

namespace {
Layer layer(const char* name) {
    Layer l;
    l.name = rt::Str(name);
    return l;
}
} // namespace

TEST(Names, SameNameRule) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"defpoints", "Defpoints", true},
        {"Layer1", "LAYER1", true},
        {"Layer1", "Layer2", false},
        {"", "", true},
        {"ÄRGER", "ärger", true},     // non-ASCII letters by full lower-casing
        {"Straße", "STRASSE", false}, // different character counts never match
        {"İ", "i̇", false},            // lower-cased forms of different lengths
        {"ΣΑΣ", "σας", true},         // final sigma lower-cases to ς
        {"ΣΑΣ", "ΣΑΣ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameName(rt::Str(c.a), rt::Str(c.b)), c.same) << c.a << " / " << c.b;
}

TEST(Lookup, FirstRecordByName) {
    Drawing d = emptyDrawing();
    d.layers = {layer("A"), layer("a"), layer("Defpoints")};
    EXPECT_EQ(findLayerIndex(d, "a"_s), 0);
    EXPECT_EQ(findLayerIndex(d, "defpoints"_s), 2);
    EXPECT_EQ(findLayerIndex(d, "missing"_s), std::nullopt);
    EXPECT_EQ(getLayer(d, "DEFPOINTS"_s)->name, "Defpoints"_s);

    d.groups.push(Group{300, "Doors"_s, "windows"_s, true, false, {}});
    EXPECT_EQ(findGroupIndex(d, "DOORS"_s), 0);
    EXPECT_EQ(findGroupIndex(d, "windows"_s), std::nullopt); // not the description
    EXPECT_EQ(findGroupIndex(d, "300"_s), std::nullopt);     // not the handle

    Drawing n = newDrawing(true);
    EXPECT_EQ(findLinetypeIndex(n, "continuous"_s), 2);
    EXPECT_EQ(findDimStyleIndex(n, "iso-25"_s), 1);
    EXPECT_EQ(findTextStyleIndex(n, "STANDARD"_s), 0);
    EXPECT_EQ(findScaleIndex(n, "1:100"_s), 7);
    EXPECT_EQ(findLayoutIndex(n, "layout2"_s), 1);
    EXPECT_EQ(getMLeaderStyle(n, "standard"_s)->handle, 265);
    EXPECT_EQ(getTableStyle(n, "standard"_s)->name, "Standard"_s);
    EXPECT_EQ(getBlock(n, "x"_s), std::nullopt);
}

TEST(Lookup, EnsureLayer) {
    Drawing d = emptyDrawing();
    EXPECT_EQ(ensureLayer(d, "Walls"_s), 0);
    EXPECT_EQ(d.layers[0].handle, 256);
    EXPECT_EQ(d.nextHandle, 257);
    EXPECT_EQ(d.layers[0].color, Color::index(7));
    EXPECT_EQ(d.layers[0].linetype, "Continuous"_s);
    EXPECT_EQ(d.entityRevision, 1);
    EXPECT_EQ(d.tableRevision, 1);

    EXPECT_EQ(ensureLayer(d, "WALLS"_s), 0);
    EXPECT_EQ(d.layers.size(), 1);
    EXPECT_EQ(d.nextHandle, 257);
    EXPECT_EQ(d.entityRevision, 1);
    EXPECT_EQ(d.tableRevision, 1);
}

TEST(LookupDeath, EnsureLayerAtTheLargestHandle) {
    EXPECT_EXIT(
        {
            Drawing d = emptyDrawing();
            d.nextHandle = std::numeric_limits<int64_t>::max();
            ensureLayer(d, "X"_s);
        },
        testing::ExitedWithCode(101), "integer overflow");
}

TEST(Lookup, AnnotationScaleFactor) {
    Drawing d = newDrawing(false);
    struct Case {
        const char* scale;
        double factor;
    } cases[] = {{"1:1", 1}, {"1/4\" = 1'-0\"", 48}, {"no such scale", 1}};
    for (const Case& c : cases) {
        d.header.annoScale = rt::Str(c.scale);
        EXPECT_EQ(annoScaleFactor(d), c.factor) << c.scale;
    }
    Drawing m = newDrawing(true);
    m.header.annoScale = "2:1"_s;
    EXPECT_EQ(annoScaleFactor(m), 0.5);
    m.scales.push(AnnoScale{"odd"_s, 0.0, 5.0, 0});
    m.header.annoScale = "ODD"_s;
    EXPECT_EQ(annoScaleFactor(m), 1.0);
}
