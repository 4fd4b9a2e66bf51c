#include "cmd/catalog.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace zed;
using namespace rt::literals;

namespace {

const cmd::CatalogEntry* row(const char* name) {
    for (const cmd::CatalogEntry& e : cmd::getCCatalog())
        if (e.name.view() == name) return &e;
    return nullptr;
}

std::vector<std::string> aliases(const char* name) {
    std::vector<std::string> out;
    for (const rt::Str& a : row(name)->aliases) out.push_back(a.str());
    return out;
}

} // namespace

TEST(Catalog, RowsWordsAndCategoriesAddUp) {
    const rt::List<cmd::CatalogEntry>& c = cmd::getCCatalog();
    ASSERT_EQ(c.size(), 428);
    EXPECT_EQ(c[0].name, "CIVILUPDATE"_s);
    EXPECT_EQ(c[269].name, "LINE"_s);
    EXPECT_EQ(c[427].name, "HELP"_s);
    std::set<std::string> words;
    int64_t aliasCount = 0, empty = 0, dashed = 0;
    std::map<std::string, int> categories;
    std::vector<std::string> categoryOrder;
    for (const cmd::CatalogEntry& e : c) {
        words.insert(e.name.str());
        dashed += e.name.hasPrefix("-"_s);
        aliasCount += e.aliases.size();
        empty += e.aliases.empty();
        for (const rt::Str& a : e.aliases) {
            words.insert(a.str());
            dashed += a.hasPrefix("-"_s);
            EXPECT_EQ(a, a.uppercased());
        }
        EXPECT_EQ(e.name, e.name.uppercased());
        EXPECT_FALSE(e.title.empty()) << e.name.str();
        EXPECT_FALSE(e.description.empty()) << e.name.str();
        if (categories[e.category.str()]++ == 0) categoryOrder.push_back(e.category.str());
    }
    EXPECT_EQ(aliasCount, 447);
    EXPECT_EQ(words.size(), 875u); // no word twice, no alias equal to a name
    EXPECT_EQ(empty, 141);
    EXPECT_EQ(dashed, 78);
    const std::vector<std::pair<std::string, int>> want = {
        {"Civil", 3},    {"Survey", 16}, {"Surfaces", 6}, {"Roads", 16},    {"Grading", 8},
        {"Drainage", 5}, {"Parcels", 7}, {"Sheets", 11},  {"Pro", 70},      {"View", 19},
        {"Layers", 26},  {"Modify", 54}, {"File", 15},    {"Insert", 13},   {"Tools", 25},
        {"Inquiry", 7},  {"Draw", 26},   {"Settings", 12}, {"Blocks", 23},  {"Annotate", 66}};
    ASSERT_EQ(categoryOrder.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(categoryOrder[i], want[i].first);
        EXPECT_EQ(categories[want[i].first], want[i].second) << want[i].first;
    }
}

TEST(Catalog, TheSubCatalogsComeFirstInTheirOrder) {
    const rt::List<cmd::CatalogEntry>& c = cmd::getCCatalog();
    // First row of each block: civil core, design, site, features, layouts, references, drawing
    // tools, annotation tools, regions, plan and palettes, then the core drafting rows.
    const std::pair<int, const char*> starts[] = {{0, "CIVILUPDATE"},   {3, "CREATEPOINTS"}, {28, "FEATURELINE"},
                                                  {72, "BOQ"},           {142, "LAYOUT"},     {155, "XREF"},
                                                  {183, "MLINE"},        {224, "DIMJOGGED"},  {259, "REGION"},
                                                  {264, "PLAN"},         {269, "LINE"}};
    for (const auto& [index, name] : starts) EXPECT_EQ(c[index].name.view(), name) << index;
    // The core rows' descriptions are sentences without a closing full stop.
    for (int64_t i = 269; i < c.size(); ++i) EXPECT_FALSE(c[i].description.hasSuffix("."_s)) << c[i].name.str();
}

TEST(Catalog, RowsAsTheyStand) {
    const cmd::CatalogEntry* line = row("LINE");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->title, "Line"_s);
    EXPECT_EQ(line->category, "Draw"_s);
    EXPECT_EQ(line->description, "Creates straight line segments"_s);
    EXPECT_EQ(aliases("LINE"), std::vector<std::string>{"L"});
    EXPECT_TRUE(row("RAY")->aliases.empty());
    EXPECT_EQ(aliases("LINETYPE"), (std::vector<std::string>{"LT", "LTYPE", "DDLTYPE", "-LINETYPE", "-LT", "-LTYPE"}));
    EXPECT_EQ(aliases("PROPERTIES"), (std::vector<std::string>{"PR", "PROPS", "CH", "MO", "DDMODIFY"}));
    EXPECT_EQ(aliases("CHANGE"), std::vector<std::string>{"-CH"});
    EXPECT_EQ(aliases("HELP"), std::vector<std::string>{"?"});
    EXPECT_EQ(aliases("SELECTALL"), std::vector<std::string>{"AI_SELALL"});
    EXPECT_EQ(aliases("VIEW3D"), (std::vector<std::string>{"3D", "V3D", "3DVIEW"}));
    EXPECT_EQ(row("XLINE")->title, "Construction Line"_s);
    EXPECT_EQ(row("OOPS")->title, "Oops"_s);
    EXPECT_EQ(row("COPYCLIP")->title, row("COPY")->title);
    EXPECT_EQ(row("-STYLE")->title, "Text Style"_s);
    EXPECT_EQ(row("CREATEPROFILE")->title, "Create Profile from Surface"_s);
    EXPECT_EQ(row("RAISELOWER")->title, "Raise/Lower Feature Line"_s);
    EXPECT_EQ(row("AREACAPACITY")->title, "Area–Capacity"_s);
    EXPECT_EQ(row("GROUPSELECT")->description, "Turns group selection (PICKSTYLE) on or off, as Ctrl+Shift+A does"_s);
    EXPECT_EQ(row("DWGPROPS")->category, "File"_s);
    EXPECT_TRUE(row("PIPEREPORT")->aliases.empty());
    EXPECT_EQ(row("3D"), nullptr); // an alias, not a name
}

TEST(Catalog, BuiltOnceAndSharedWithoutCounting) {
    const rt::List<cmd::CatalogEntry>* first = &cmd::getCCatalog();
    EXPECT_EQ(first, &cmd::getCCatalog());
    EXPECT_EQ(first->raw(), cmd::getCCatalog().raw());
    EXPECT_LT(first->raw()->header.count, 0); // immortal
    EXPECT_EQ(cmd::catalogTitle("LINE"_s), "Line"_s);
    EXPECT_EQ(cmd::catalogTitle("MREDO"_s), "Multiple Redo"_s);
    EXPECT_EQ(cmd::catalogTitle("L"_s), std::nullopt);
    EXPECT_EQ(cmd::catalogTitle("line"_s), std::nullopt);
}
