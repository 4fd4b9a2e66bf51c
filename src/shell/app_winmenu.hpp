// The items of the menu bar's "Window" menu: "Start" and every open document, the current one
// checked. The caller has the menu open.
//
//     menu("Window"_s, [&] { shell::windowMenuItems(binding); });
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

void windowMenuItems(AppStateBinding binding);

} // namespace zed::shell
