#include "shx/names.hpp"

#include "rt/files.hpp"
#include "rt/module_const.hpp"

namespace zed::shx {

using namespace rt::literals;

namespace {

rt::List<rt::Str> makeTtfFamilies() {
    return {"arial",   "arial black", "arial narrow", "calibri",     "cambria",         "consolas",
            "courier", "courier new", "georgia",      "helvetica",   "segoe ui",        "tahoma",
            "times",   "times new roman", "trebuchet ms", "verdana", "simsun",          "simhei",
            "mingliu", "ms gothic",   "ms mincho",    "gulim",       "batang",          "isocpeur",
            "isocteur", "swiss",      "dutch",        "romantic",    "system"};
}
rt::List<rt::Str> makeBigFontNames() {
    return {"bigfont", "chineset", "extfont", "extfont2", "gbcbig",    "gbenor",  "gbeitc",   "hztxt",
            "whgdtxt", "whgtxt",   "whtgtxt", "whtmtxt",  "@extfont2", "kanji",   "spec_bar", "spec_sl"};
}
constinit rt::ModuleConst<rt::List<rt::Str>> cTtfFamilies{"shx.shxTtfFamilies", &makeTtfFamilies};
constinit rt::ModuleConst<rt::List<rt::Str>> cBigFontNames{"shx.shxBigFontNames", &makeBigFontNames};

std::string_view afterLast(std::string_view s, char c) {
    size_t p = s.rfind(c);
    return p == std::string_view::npos ? s : s.substr(p + 1);
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The folder as the settings may write it: quoted, with backslashes, with blanks around.
rt::Str cleanFolder(const rt::Str& folder) {
    rt::Str t = folder.trimmed();
    std::string s(t.view());
    if (s.size() > 1 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    for (char& c : s)
        if (c == '\\') c = '/';
    return rt::Str(s);
}

rt::Map<rt::Str, rt::Str> folderIndex(const rt::Str& folder) {
    rt::Map<rt::Str, rt::Str> index;
    std::optional<rt::List<rt::Str>> names = rt::dirList(folder);
    if (!names) return index;
    for (const rt::Str& n : *names) {
        rt::Str lower = n.lowercased();
        if (endsWith(lower.view(), ".shx") && !index.contains(lower)) index.set(lower, n);
    }
    return index;
}

} // namespace

const rt::List<rt::Str>& shxTtfFamilies() {
    return cTtfFamilies();
}
const rt::List<rt::Str>& shxBigFontNames() {
    return cBigFontNames();
}

rt::Str baseName(const rt::Str& path) {
    rt::Str t = path.trimmed();
    return rt::Str(afterLast(afterLast(t.view(), '\\'), '/'));
}

bool isShxFontName(const rt::Str& name) {
    rt::Str base = baseName(name).lowercased();
    std::string_view b = base.view();
    if (b.empty()) return false;
    if (endsWith(b, ".shx")) return base.count() >= 5;
    if (b.find('.') != std::string_view::npos) return false;
    return !shxTtfFamilies().contains(base);
}

rt::Str normalizeFontName(const rt::Str& name) {
    if (!isShxFontName(name)) return {};
    rt::Str base = baseName(name).lowercased();
    std::string_view b = base.view();
    if (endsWith(b, ".shx")) b = b.substr(0, b.size() - 4);
    return rt::Str(b);
}

rt::Str fontFilePath(const rt::Str& key, const rt::List<rt::Str>& folders,
                     const rt::List<rt::Map<rt::Str, rt::Str>>& indexes) {
    rt::Str file = key + ".shx"_s;
    for (int64_t i = 0; i < folders.size() && i < indexes.size(); ++i)
        if (const rt::Str* listed = indexes[i].find(file)) return rt::pathJoin(folders[i], *listed);
    return {};
}

ShxFontMap loadFonts(const rt::List<rt::Str>& names, const rt::Str& documentFolder,
                     const rt::List<rt::Str>& searchFolders, const rt::Str& defaultFont) {
    ShxFontMap out;
    if (names.empty()) return out;
    rt::List<rt::Str> folders;
    auto addFolder = [&](const rt::Str& f) {
        rt::Str c = cleanFolder(f);
        if (!c.empty() && !folders.contains(c)) folders.push(c);
    };
    addFolder(documentFolder);
    for (const rt::Str& f : searchFolders) addFolder(f);
    rt::List<rt::Map<rt::Str, rt::Str>> indexes;
    for (const rt::Str& f : folders) indexes.push(folderIndex(f));

    rt::Str trimmedDefault = defaultFont.trimmed();
    rt::Str defaultKey = normalizeFontName(trimmedDefault.empty() ? "simplex"_s : defaultFont);

    for (const rt::Str& name : names) {
        rt::Str key = normalizeFontName(name);
        if (key.empty() || out.contains(key)) continue;
        rt::Str path = fontFilePath(key, folders, indexes);
        if (!path.empty())
            if (std::optional<ShxFont> f = readShxFont(path, key)) {
                out.set(key, *f);
                continue;
            }
        // Built-in substitutes for well-known stroke fonts are not part of this build: a missing
        // font goes straight to the default font's file.
        if (shxBigFontNames().contains(key)) continue;
        if (defaultKey.empty() || defaultKey == key) continue;
        rt::Str defaultPath = fontFilePath(defaultKey, folders, indexes);
        if (!defaultPath.empty())
            if (std::optional<ShxFont> f = readShxFont(defaultPath, key)) {
                f->standIn = true;
                out.set(key, *f);
            }
    }
    return out;
}

} // namespace zed::shx
