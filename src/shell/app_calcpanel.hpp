// The QuickCalc window's content: the expression line with its answer or error, the keys, the
// history of the last answers and the length converter.
//
//     ui::views::window("QuickCalc"_s, shown, 340, 600, [&] { shell::quickCalcPanel(access); });
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

void quickCalcPanel(AppStateAccessor access);

} // namespace zed::shell
