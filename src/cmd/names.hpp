// Fixed name tables of the command engine: the commands that may run inside another command, the
// commands whose start drops the pick-first selection, the help line of object selection, and the
// test whether a word is a system variable (asked of every variable group in turn).
//
//     cmd::getCTransparentNames().contains("ZOOM"_s);   // true
//     cmd::isVariableName("osmode"_s);                  // true, any case
#pragma once

#include "rt/rt.hpp"

namespace zed::cmd {

// Sets of upper-case names (each name mapped to true), in their fixed insertion order.
const rt::Map<rt::Str, bool>& getCTransparentNames();
const rt::Map<rt::Str, bool>& getCDropsSelection();
const rt::Str& getCSelHelp();

// True when the name, upper-cased, is a system variable of any group. No trimming.
bool isVariableName(const rt::Str& name);

// The group tests, any case.
bool isAnnoScaleVar(const rt::Str& name);
bool isLayoutVar(const rt::Str& name);
bool isRefVar(const rt::Str& name);
bool isAnnotationVar(const rt::Str& name);
bool isDelObjFontAltVar(const rt::Str& name);
bool isViewTwistVar(const rt::Str& name);

// The variable tables: upper-case name to value kind ("int", "bool", "angle", "real", "string",
// "color", "point"; "ro:" in front for read-only ones), in their fixed insertion order.
const rt::Map<rt::Str, rt::Str>& getCVarKinds();     // the main table, 108 names
const rt::List<rt::Str>& getCVarNames();             // its names sorted by bytes
const rt::Map<rt::Str, rt::Str>& getCAnnoVarKinds(); // annotation scale, 6
const rt::Map<rt::Str, rt::Str>& getCLoVarKinds();   // layouts, 9
const rt::Map<rt::Str, rt::Str>& getCRfVarKinds();   // references, hatch options, dates, calculator, 18
const rt::Set<rt::Str>& getCDrVars();                // drawing settings, 22
const rt::Map<rt::Str, rt::Str>& getCAnVarKinds();   // annotation, 13

} // namespace zed::cmd
