// The frame's colours, each with its dark-appearance and light-appearance value, and the command
// icons the frame's own regions show.
//
//     text("Ready"_s).foreground(shell::secondaryText());
#pragma once

#include "rt/str.hpp"
#include "ui/paint/uicolor.hpp"

#include <cstdint>

namespace zed::shell {

bool darkAppearance();
ui::UiColor pick(int64_t dr, int64_t dg, int64_t db, int64_t lr, int64_t lg, int64_t lb);

inline ui::UiColor secondaryText() { return pick(150, 158, 170, 92, 99, 110); }
inline ui::UiColor primaryText() { return pick(255, 255, 255, 10, 12, 15); }
inline ui::UiColor panelText() { return pick(222, 226, 232, 28, 31, 36); }
inline ui::UiColor accent() { return pick(74, 163, 255, 10, 110, 216); }
inline ui::UiColor panelBackground() { return pick(52, 57, 65, 248, 249, 250); }
inline ui::UiColor headerBand() { return pick(43, 47, 54, 236, 238, 241); }
inline ui::UiColor sidebar() { return pick(33, 37, 43, 221, 225, 230); }
inline ui::UiColor outline() { return pick(70, 76, 86, 196, 201, 208); }
inline ui::UiColor warningOrange() { return pick(255, 160, 64, 180, 90, 0); }
inline ui::UiColor startPageBackground() { return pick(36, 40, 47, 244, 245, 247); }

// The built-in icon that stands for a command-icon key of the frame (PROJECT, OPEN, CMDLINE ...).
//
// Stand-in: the command icon table of the command-entry subsystem will map every command name;
// until it lands the frame maps the few keys it draws itself onto the toolkit's built-in set.
uint32_t commandIconIndex(const rt::Str& key);

} // namespace zed::shell
