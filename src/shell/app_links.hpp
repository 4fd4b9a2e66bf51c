// What a clicked link in the help panel or the What's New page does: web addresses open in the
// browser, "run:NAME" runs the command in the current drawing, anything else is a help page key.
//
//     shell::runLinkAction(binding, "run:LINE"_s);
//     shell::runLinkAction(binding, "cmd:CIRCLE"_s);         // the help panel shows that page
#pragma once

#include "shell/app_state.hpp"

namespace zed::shell {

void runLinkAction(AppStateBinding binding, const rt::Str& link);

} // namespace zed::shell
