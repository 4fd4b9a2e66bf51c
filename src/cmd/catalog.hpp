// The command catalog: every command of the system once, with the words that reach it, its display
// title, its category and a one-line description. It runs nothing; the dispatcher decides what a
// name does. Built once, shared by every reader and never freed.
//
//     for (const cmd::CatalogEntry& e : cmd::getCCatalog())
//         if (e.name == "LINE"_s) label = e.title;  // "Line"
//
// Names compare exactly (upper case); words the user types go through the alias map.
#pragma once

#include "rt/rt.hpp"

namespace zed::cmd {

struct CatalogEntry {
    rt::Str name;
    rt::List<rt::Str> aliases;
    rt::Str title;
    rt::Str category;
    rt::Str description;
    bool operator==(const CatalogEntry&) const = default;
};

// The 428 rows: the civil and feature commands, layouts, references and utilities, drawing tools,
// annotation tools, regions, plan and palette commands, then the core drafting commands.
const rt::List<CatalogEntry>& getCCatalog();

// The title of the first row named exactly `name`, or none.
std::optional<rt::Str> catalogTitle(const rt::Str& name);

} // namespace zed::cmd
