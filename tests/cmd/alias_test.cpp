#include "cmd/alias.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zed;
using namespace rt::literals;

namespace {

std::vector<std::string> complete(const char* text, const char* running = "", bool hasDocument = true) {
    std::vector<std::string> out;
    for (const rt::Str& s : cmd::completeCommand(rt::Str(text), rt::Str(running), hasDocument)) out.push_back(s.str());
    return out;
}

using Words = std::vector<std::string>;

} // namespace

TEST(AliasMap, EveryWordLeadsToItsCommand) {
    const rt::Map<rt::Str, rt::Str>& m = cmd::getCAliasMap();
    EXPECT_EQ(m.size(), 875);
    const std::pair<const char*, const char*> cases[] = {
        {"L", "LINE"},       {"LINE", "LINE"},         {"?", "HELP"},        {"AI_SELALL", "SELECTALL"},
        {"CH", "PROPERTIES"}, {"-CH", "CHANGE"},       {"3D", "VIEW3D"},     {"R", "REDRAW"},
        {"RA", "REDRAW"},    {"REDRAWALL", "REDRAW"},  {"CLIP", "XCLIP"},    {"DRAWINGRECOVERY", "RECOVER"},
        {"CUP", "CIVILUPDATE"}, {"-IMPORTLANDXML", "IMPORTLANDXML"}, {"LANDXMLIN", "IMPORTLANDXML"},
        {"TEXTTOMTEXT", "TXT2MTXT"}, {"-LA", "-LAYER"}, {"PA", "PASTESPEC"}, {"IN", "INTERSECT"},
    };
    for (const auto& [word, name] : cases) EXPECT_EQ(m.get(rt::Str(word)), rt::Str(name)) << word;
    EXPECT_EQ(m.get("l"_s), std::nullopt); // lower case is never stored
    EXPECT_EQ(m.get(" L"_s), std::nullopt);
    // Keys in catalog order: each row's name, then its aliases.
    rt::List<rt::Str> keys = m.keys();
    EXPECT_EQ(keys[0], "CIVILUPDATE"_s);
    EXPECT_EQ(keys[1], "CUP"_s);
    EXPECT_EQ(keys[874], "?"_s);
    EXPECT_EQ(&m, &cmd::getCAliasMap());
}

TEST(Completion, CandidatesInTheirOrder) {
    const std::pair<const char*, Words> cases[] = {
        {"L", {"L", "LAYCUR", "LAYDEL", "LAYER", "LAYERP", "LAYERPMODE", "LAYERSTATE", "LAYFRZ"}},
        {"LI", {"LI", "LIMITS", "LINE", "LINETYPE", "LIST", "LINEWEIGHT", "LINEWORK", "LIMMAX"}},
        {"LTS", {"LTS", "LTSCALE"}},
        {"ORTHO", {"ORTHO", "ORTHOMODE"}},
        {"DIMS", {"DIMSPACE", "DIMSTYLE", "DIMSTY", "DIMSCALE"}},
        {"cannoscale", {"CANNOSCALE"}},
        {"SNAP", {"SNAP", "SNAPMODE", "SNAPUNIT"}},
        {" co", {"CO", "COLOR", "COMPUTEVOLUMES", "COORDINATESYSTEM", "COPY", "COPYBASE", "COPYCLIP", "COPYTOLAYER"}},
        {"ctablestyle", {"CTABLESTYLE"}},
        {"3D", {}},
        {"-LA", {}},
        {"'ZOOM", {}},
        {"", {}},
        {"   ", {}},
        {"@1,2", {}},
        {"#", {}},
        {"QQQ", {}},
        {"?", {"?"}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(complete(text), want) << "text: " << text;
}

TEST(Completion, OnlyAtTheIdlePromptOfAnOpenDocument) {
    EXPECT_EQ(complete("L", "LINE"), Words{});
    EXPECT_EQ(complete("L", "", false), Words{});
    EXPECT_EQ(complete("LINE").front(), "LINE");
}
