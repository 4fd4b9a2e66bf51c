#include "cmd/catalog.hpp"
#include "cmd/names.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zed;
using namespace rt::literals;

TEST(NameTables, TransparentAndSelectionDroppingCommands) {
    const rt::Map<rt::Str, bool>& t = cmd::getCTransparentNames();
    EXPECT_EQ(t.size(), 30);
    EXPECT_EQ(t.keys()[0], "ZOOM"_s);
    EXPECT_EQ(t.keys()[29], "CAL"_s);
    for (const char* n : {"ZOOM", "'ZOOM", "LTSCALE", "ORTHOMODE", "CLAYER", "HELP"})
        EXPECT_EQ(t.contains(rt::Str(n)), std::string(n) != "'ZOOM") << n;
    EXPECT_FALSE(t.contains("zoom"_s));

    const rt::Map<rt::Str, bool>& d = cmd::getCDropsSelection();
    EXPECT_EQ(d.size(), 47);
    std::set<std::string> names;
    for (const cmd::CatalogEntry& e : cmd::getCCatalog()) names.insert(e.name.str());
    for (const auto& [name, yes] : d) {
        EXPECT_TRUE(yes);
        EXPECT_TRUE(names.count(name.str())) << name.str(); // every one is a catalog command
    }
    for (const char* n : {"DIST", "ID", "AREA", "MEASUREGEOM", "LINE", "PASTESPEC"}) EXPECT_TRUE(d.contains(rt::Str(n))) << n;
    for (const char* n : {"ERASE", "MOVE", "COPY", "ROTATE"}) EXPECT_FALSE(d.contains(rt::Str(n))) << n;
    EXPECT_EQ(cmd::getCSelHelp().view().substr(0, 27), "Expects a point or Window/L");
    EXPECT_TRUE(cmd::getCSelHelp().hasSuffix("/SUbobject/Object"_s));
}

TEST(NameTables, VariableGroups) {
    const std::pair<const char*, bool> cases[] = {
        {"osmode", true},      {"CANNOSCALE", true}, {"CTABLESTYLE", true}, {"ctablestyle", true},
        {"TILEMODE", true},    {"VISRETAIN", true},  {"UCSNAME", true},     {"FIELDEVAL", true},
        {"FONTALT", true},     {"delobj", true},     {"UCSFOLLOW", true},   {"ViewTwist", true},
        {"LINE", false},       {"", false},          {" OSMODE", false},    {"OSMODE ", false},
        {"SNAPSTYL", true},    {"LTSCALE", true},    {"DWGNAME", true},     {"OS*", false},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(cmd::isVariableName(rt::Str(name)), want) << name;
    EXPECT_TRUE(cmd::isAnnoScaleVar("hpannotative"_s));
    EXPECT_FALSE(cmd::isAnnoScaleVar("OSMODE"_s));
    EXPECT_TRUE(cmd::isLayoutVar("ctab"_s));
    EXPECT_TRUE(cmd::isRefVar("calcinput"_s));
    EXPECT_TRUE(cmd::isAnnotationVar("dwgprefix"_s));
    EXPECT_FALSE(cmd::isDelObjFontAltVar("DELOBJX"_s));

    EXPECT_EQ(cmd::getCVarKinds().size(), 108);
    EXPECT_EQ(cmd::getCVarKinds().get("CHAMFERD"_s), "angle"_s);
    EXPECT_EQ(cmd::getCVarKinds().get("chamferd"_s), std::nullopt);
    EXPECT_EQ(cmd::getCVarKinds().get("EXTMIN"_s), "ro:point"_s);
    EXPECT_EQ(cmd::getCRfVarKinds().size(), 18);
    EXPECT_EQ(cmd::getCAnnoVarKinds().size(), 6);
    EXPECT_EQ(cmd::getCLoVarKinds().size(), 9);
    EXPECT_EQ(cmd::getCDrVars().size(), 22);
    EXPECT_EQ(cmd::getCAnVarKinds().size(), 13);

    // 180 distinct names over all groups: only DWGNAME is in two.
    std::set<std::string> all;
    for (const auto& [n, k] : cmd::getCVarKinds()) all.insert(n.str());
    for (const auto& [n, k] : cmd::getCAnnoVarKinds()) all.insert(n.str());
    for (const auto& [n, k] : cmd::getCLoVarKinds()) all.insert(n.str());
    for (const auto& [n, k] : cmd::getCRfVarKinds()) all.insert(n.str());
    for (const rt::Str& n : cmd::getCDrVars()) all.insert(n.str());
    for (const auto& [n, k] : cmd::getCAnVarKinds()) all.insert(n.str());
    for (const char* n : {"CTABLESTYLE", "DELOBJ", "FONTALT", "VIEWTWIST", "UCSFOLLOW"}) all.insert(n);
    EXPECT_EQ(all.size(), 180u);

    // Six command names are also variables.
    std::set<std::string> both;
    for (const cmd::CatalogEntry& e : cmd::getCCatalog())
        if (cmd::isVariableName(e.name)) both.insert(e.name.str());
    EXPECT_EQ(both, (std::set<std::string>{"CELTSCALE", "DIMSTYLE", "IMAGEFRAME", "LAYERPMODE", "LTSCALE", "UCSICON"}));
}

TEST(NameTables, VariableNamesSortedByBytes) {
    const rt::List<rt::Str>& names = cmd::getCVarNames();
    ASSERT_EQ(names.size(), 108);
    EXPECT_EQ(names[0], "ANGBASE"_s);
    for (int64_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1].view(), names[i].view());
    EXPECT_FALSE(names.contains("SNAPSTYL"_s));
}
