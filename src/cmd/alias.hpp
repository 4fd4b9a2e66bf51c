// The alias map and command-line completion: every word of the command catalog (names and aliases)
// leads to its command's name, and what the user has typed at the idle prompt is completed with up
// to eight command names, aliases and system-variable names.
//
//     cmd::getCAliasMap().get("L"_s);                       // "LINE"
//     cmd::completeCommand("li"_s, ""_s, true);             // LI, LIMITS, LINE, LINETYPE, ...
#pragma once

#include "rt/rt.hpp"

namespace zed::cmd {

// 875 upper-case words in catalog order, each mapped to the name of the row that owns it.
const rt::Map<rt::Str, rt::Str>& getCAliasMap();

// The candidates for the command-line text: exact matches first, then names, aliases and variable
// names that begin with it, each group sorted by bytes, at most 8 in all. Nothing while a command
// runs (runningCommand not empty) or without a current document.
rt::List<rt::Str> completeCommand(const rt::Str& text, const rt::Str& runningCommand, bool hasDocument);

} // namespace zed::cmd
