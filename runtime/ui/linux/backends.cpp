// The one place where the Linux back ends are put behind the host's seams.
#include "ui/linux/backends.hpp"

#include "ui/host/app.hpp"
#include "ui/host/media.hpp"
#include "ui/host/tray.hpp"
#include "ui/host/webview.hpp"
#include "ui/linux/gtk_shell.hpp"
#include "ui/linux/media_gst.hpp"
#include "ui/linux/tray_indicator.hpp"
#include "ui/linux/webview_webkit.hpp"

namespace ui {

void ui_linux_install_backends() {
    if (ui_scripted_run_selected()) return;
    if (!ui_shell()) ui_set_shell(&ui_gtk_shell());
    ui_media_set_engine_factory(&ui_gst_engine_open);
    if (TrayShell* tray = ui_indicator_tray()) ui_tray_set_shell(tray);
    ui_webview_set_engine(&ui_webkit_engine());
}

} // namespace ui
