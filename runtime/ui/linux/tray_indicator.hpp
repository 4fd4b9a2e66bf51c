// The tray icon on this platform: a status-notifier item through libayatana-appindicator3, loaded
// at run time. Where the library is missing there is no tray icon; the declaration still works in
// scripts and a close request still hides the window when it asks to keep running.
//
//     if (ui::TrayShell* tray = ui::ui_indicator_tray()) ui::ui_tray_set_shell(tray);
#pragma once

#include "ui/host/tray.hpp"

namespace ui {

// The process's status-icon service, or null when the library is not installed.
TrayShell* ui_indicator_tray();

} // namespace ui
