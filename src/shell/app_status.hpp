// The status bar along the bottom of the main window: the cursor's coordinates, the model/paper
// switch, the drafting-aid toggles, the annotation scale, the busy text, the object and layer counts
// with the drawing units, and the drafting settings button.
//
//     ui::views::statusBar([&] { shell::statusBarItems(access); });
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

// The drafting settings in force: the current document's, or the user's with no document open.
cmd::DraftingSettings draftingSettingsInForce(const AppState& st);
// Flips one drafting aid by its status-bar label (GRID, SNAP, ORTHO, POLAR, OSNAP, OTRACK, LWT, DYN,
// GROUP) in the settings in force.
//
// Stand-in for the drafting-aid toggles of the command-entry subsystem, which also echo the change
// and keep the system variables in step.
void toggleDraftingAid(AppStateAccessor access, const rt::Str& name);
// Flips the current drawing's ANNOALLVISIBLE, or ANNOAUTOSCALE (its negation, or 4 from 0).
//
// Stand-in for the annotation subsystem's toggles, which also echo the new value.
void toggleAnnotationSetting(AppStateAccessor access, bool autoScale);
// "Meters", "Unitless", ... or "Units " and the code.
rt::Str insertionUnitsName(int64_t code);
// "12 objects · 3 layers · Meters".
rt::Str countsText(int64_t objects, int64_t layers, int64_t insUnits);

void statusBarItems(AppStateAccessor access);

} // namespace zed::shell
