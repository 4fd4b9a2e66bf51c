// Installs the Linux back ends into the host's seams: the GTK window shell, the GStreamer media
// engine, the notification-area indicator and the WebKitGTK web view. A program's main calls it
// once, before it runs the application.
//
//     int main() { return rt_main([] {
//         ui::ui_linux_install_backends();
//         ui::runApp("Zedarez"_s, 1440, 900, 0, [] { ... });
//     }); }
//
// Under ROVIR_SCRIPT it installs nothing: the scripted run is headless and keeps the toolkit's own
// stand-ins. A shell installed before (tests bring their own) is kept.
//
// This header names no platform type, so a program's main may include it.
#pragma once

namespace ui {

void ui_linux_install_backends();

} // namespace ui
