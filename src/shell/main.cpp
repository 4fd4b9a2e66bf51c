// The Zedarez program: the runtime starts the application's main on its guarded first thread; the
// main registers the identity, works out every module constant, reads the appearance choice and
// hands the frame to the host, which opens the main window (or, under ROVIR_SCRIPT, runs the script
// headless). The process ends inside the host.
#include "cmd/module_constants.hpp"
#include "rt/rt.hpp"
#include "rt/startup.hpp"
#include "shell/identity.hpp"
#include "shell/main_frame.hpp"
#include "shell/main_startup.hpp"
#include "ui/host/app.hpp"
#include "ui/linux/backends.hpp"

using namespace rt::literals;

namespace {

void appMain() {
    ui::ui_linux_install_backends();
    zed::shell::setAppIdentity();
    // Every module constant is set once, in its fixed order, before the window loop starts.
    zed::cmd::forceModuleConstants();
    uint32_t appearance = zed::shell::readAppearance();
    ui::runApp("Zedarez"_s, 1440, 900, appearance, [] { zed::shell::frame(); });
}

} // namespace

int main() {
    return rt_main(appMain);
}
