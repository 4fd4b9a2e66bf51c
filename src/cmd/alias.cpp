#include "cmd/alias.hpp"

#include "cmd/catalog.hpp"
#include "cmd/names.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zed::cmd {

using namespace rt::literals;

namespace {

rt::Map<rt::Str, rt::Str> buildAliasMap() {
    rt::Map<rt::Str, rt::Str> map;
    for (const CatalogEntry& e : getCCatalog()) {
        map.set(e.name, e.name);
        for (const rt::Str& a : e.aliases) map.set(a, e.name);
    }
    return map;
}

constinit rt::ModuleConst<rt::Map<rt::Str, rt::Str>> cAliasMap{"cmd.cAliasMap", &buildAliasMap};

constexpr int64_t kMaxCandidates = 8;

void sortBytes(std::vector<rt::Str>& words) {
    std::sort(words.begin(), words.end(),
              [](const rt::Str& a, const rt::Str& b) { return a.view() < b.view(); });
}

} // namespace

const rt::Map<rt::Str, rt::Str>& getCAliasMap() { return cAliasMap(); }

rt::List<rt::Str> completeCommand(const rt::Str& text, const rt::Str& runningCommand, bool hasDocument) {
    if (!hasDocument || text.empty() || !runningCommand.empty()) return {};
    // Coordinates, numbers and transparent prefixes are not commands; the apostrophe passes but
    // matches nothing.
    if (std::string_view("0123456789@<.-+,#*").find(text.view()[0]) != std::string_view::npos) return {};
    rt::Str word = text.trimmed().uppercased();
    if (word.empty()) return {};
    std::string_view w = word.view();

    std::vector<rt::Str> exact, names, aliases, vars;
    for (const CatalogEntry& e : getCCatalog()) {
        if (e.name == word) exact.push_back(e.name);
        else if (e.name.view().starts_with(w)) names.push_back(e.name);
        for (const rt::Str& a : e.aliases) {
            if (a == word) exact.push_back(a);
            else if (a.view().starts_with(w)) aliases.push_back(a);
        }
    }
    auto listed = [&](const rt::Str& v) {
        return std::find(names.begin(), names.end(), v) != names.end() ||
               std::find(exact.begin(), exact.end(), v) != exact.end() ||
               std::find(aliases.begin(), aliases.end(), v) != aliases.end();
    };
    for (const rt::Str& v : getCVarNames()) {
        if (!v.view().starts_with(w) || listed(v)) continue;
        if (v == word) exact.push_back(v);
        else vars.push_back(v);
    }
    // Variables outside the main table are offered once typed in full.
    if (exact.empty() && isVariableName(word)) exact.push_back(word);

    sortBytes(names);
    sortBytes(aliases);
    sortBytes(vars);
    rt::List<rt::Str> out = rt::List<rt::Str>::withCapacity(kMaxCandidates);
    for (const std::vector<rt::Str>* group : {&exact, &names, &aliases, &vars})
        for (const rt::Str& s : *group) {
            if (out.size() == kMaxCandidates) return out;
            out.push(s);
        }
    return out;
}

} // namespace zed::cmd
