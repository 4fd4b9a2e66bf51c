// The Zedarez program: the runtime starts the application's main on its guarded first thread, and
// the main hands a frame to the host, which opens the main window (or, under ROVIR_SCRIPT, runs the
// script headless). Closing the window ends the program.
#include "cmd/module_constants.hpp"
#include "rt/env.hpp"
#include "rt/rt.hpp"
#include "rt/startup.hpp"
#include "shell/identity.hpp"
#include "ui/host/app.hpp"
#include "ui/linux/backends.hpp"
#include "ui/view/views.hpp"

using namespace rt::literals;

namespace {

// Until the application frame is in place the window shows its name and a short note.
void frame() {
    using namespace ui::views;
    vstack(8, ui::StackAlignment::start, [] {
        // The name and version as the program's identity holds them.
        const rt::List<rt::Str> info = rt::appInfo();
        text(info[0]).font(17);
        text("Version "_s + info[2] + " (build "_s + info[3] + ")"_s);
        text("The drawing workspace is not available in this version yet."_s);
    }).padding(24);
}

void appMain() {
    ui::ui_linux_install_backends();
    zed::shell::setAppIdentity();
    // Every module constant is set once, in its fixed order, before the window loop starts.
    zed::cmd::forceModuleConstants();
    ui::runApp("Zedarez"_s, 1440, 900, 0, [] { frame(); });
}

} // namespace

int main() {
    return rt_main(appMain);
}
