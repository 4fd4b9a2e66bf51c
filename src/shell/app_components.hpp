// Small view components the main window builds over and over: the status bar's text and icon
// toggles, the start page's action cards and the fixed-width cell of simple tables. Each keeps the
// arguments it was last built with and chooses its colours from the appearance in force.
//
//     shell::statusToggle("GRID"_s, settings.grid, toggleGrid);
//     shell::startCard("NEW"_s, "New Project"_s, "Start a civil project"_s, newProject);
//     shell::tableCell("LINE"_s, 120, true, false, 0);
#pragma once

#include "rt/rt.hpp"

namespace zed::shell {

// The SVG text of a command's icon (a 24 by 24 view box); a generic icon for names without one.
rt::Str commandIcon(const rt::Str& name);

void statusToggle(const rt::Str& label, bool on, rt::Fn<void()> action);
void statusIconToggle(const rt::Str& iconName, bool on, const rt::Str& helpText, rt::Fn<void()> action);
void startCard(const rt::Str& iconName, const rt::Str& title, const rt::Str& subtitle, rt::Fn<void()> action);
void tableCell(const rt::Str& text, double width, bool bold, bool warning, double indent);

} // namespace zed::shell
