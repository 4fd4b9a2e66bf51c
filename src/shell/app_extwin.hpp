// The host of the analysis and production windows that float over the main window (bill of
// quantities, 3D view, turning paths, junctions, hydraulics, water networks, field survey, point
// clouds, sheet sets, export, profile optimisation): for each feature an invisible anchor, its
// window as a popover while its shown flag is set, a trigger that opens the window at a page that
// another part of the application asked for, and the controls of its scripted diagnostic hook.
//
//     binding().requestedPages.set("hydro"_s, "pond"_s);   // the next frame opens the window on that page
//     shell::featureWindows(binding);                      // once per frame, after the document area
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

void featureWindows(AppStateBinding binding);

// The request of a feature's page, taken out of the pending map (none when there was none).
std::optional<rt::Str> takeRequestedPage(AppStateBinding binding, const rt::Str& key);
// What a feature's page handler does with a page in this version (see the .cpp).
void openFeaturePage(AppStateBinding binding, const rt::Str& key);
// The scene key of the current document: its id, ":" and its drawing's revision; empty without one.
rt::Str sceneKey(const AppState& app);

} // namespace zed::shell
