// The ui/input folder holds input: window events, keys, pointer, focus, drag, wheel, text
// editing and the caret area, the completion popup.
//
// Input: the operations that real pointer and keyboard input reach, gathered into the table the
// window-event dispatch and the scripted driver share (ScriptInput in ui/script.hpp).
//
//     ui::ui_input_install();                       // done by ui_host_init
//     ui::ui_script_input().wheel(host, x, y, 0, 40, 0);
//
// Each input area fills the fields it serves; a field left empty means the behaviour is not there
// and the caller answers as for a view that is not there.
#pragma once

#include "ui/host/script.hpp"

namespace ui {

// Fills the shared table once and installs it (idempotent).
void ui_input_install();

} // namespace ui
