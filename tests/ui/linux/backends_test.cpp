// The Linux back ends go behind the host's seams only for an interactive run, and never replace a
// shell installed before. Each case runs in a child process: installing changes process-wide seams.
#include "ui/host/app.hpp"
#include "ui/linux/backends.hpp"
#include "ui/linux/gtk_shell.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

enum class Script { Unset, Empty, Set };

struct Case {
    const char* name;
    Script script;
    bool ownShellFirst;
    bool expectGtkShell;
    bool expectOwnShell;
};

const ui::ShellOps kOwnShell{};

int childRun(const Case& c) {
    if (c.script == Script::Unset) unsetenv("ROVIR_SCRIPT");
    else setenv("ROVIR_SCRIPT", c.script == Script::Empty ? "" : "steps.script", 1);
    ui::ui_set_shell(c.ownShellFirst ? &kOwnShell : nullptr);
    ui::ui_linux_install_backends();
    const ui::ShellOps* shell = ui::ui_shell();
    bool ok = (shell == &ui::ui_gtk_shell()) == c.expectGtkShell && (shell == &kOwnShell) == c.expectOwnShell &&
              (c.expectGtkShell || c.expectOwnShell || shell == nullptr);
    return ok ? 0 : 1;
}

TEST(LinuxBackendsDeathTest, InstalledOnlyForAnInteractiveRunAndNeverOverAShellInstalledBefore) {
    const Case cases[] = {
        {"interactive run", Script::Unset, false, true, false},
        {"scripted run", Script::Set, false, false, false},
        {"an empty script still selects the scripted run", Script::Empty, false, false, false},
        {"a test's own shell is kept", Script::Unset, true, false, true},
        {"a scripted run keeps whatever was there", Script::Set, true, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(std::exit(childRun(c)), testing::ExitedWithCode(0), "") << c.name;
}

} // namespace
