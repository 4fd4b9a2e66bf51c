// The script driver: any script text splits into steps, and every step runs as a command against a
// small window (text, a field, a toggle, buttons, a slider, a popover) without crashing or hanging.
// `layout` and `snapshot` are split but not run: they write files at paths the input names; nor is
// `waitfor`, which waits up to a minute of real time for a label that nothing here will bring.
#include "rt/dates.hpp"
#include "rt/env.hpp"
#include "ui/host/app.hpp"
#include "ui/host/script.hpp"
#include "ui/host/services.hpp"
#include "ui/view/mod.hpp"
#include "ui/view/views.hpp"

#include <cstdint>
#include <cstdio>
#include <string_view>

using namespace rt::literals;

namespace {

struct State {
    rt::Str name;
    bool on = false;
    double level = 0.5;
    bool more = false;
    int64_t presses = 0;
};
State gState;

void frame() {
    using namespace ui::views;
    vstack(8, 0, [] {
        text("Fuzz"_s).font(17);
        textField("Name"_s, rt::Lens<rt::Str>::of(gState.name));
        toggle("Lamp"_s, rt::Lens<bool>::of(gState.on));
        button("Press"_s, [] { ++gState.presses; });
        button("More"_s, [] { gState.more = true; });
        slider(rt::Lens<double>::of(gState.level), 0, 1);
        popover(rt::Lens<bool>::of(gState.more), 1, [] { button("Close"_s, [] { gState.more = false; }); });
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The printing commands (dump, tree, menus) would flood the fuzzer's own output.
    static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    std::string_view script(reinterpret_cast<const char*>(data), size);
    const std::vector<ui::ScriptStep> steps = ui::ui_script_split(script);

    gState = State{};
    {
        ui::AppHost host;
        ui::ui_host_init(host, "Fuzz"_s, 800, 600, 1,
                         ui::Closure::adopt(reinterpret_cast<ui::UiInvoke>(rt::Fn<void()>::invoker()),
                                            rt::Fn<void()>([] { frame(); }).release()));
        host.scripted = true;
        rt_set_clock_override(1.7e9, 0);
        ui::ui_clock_set_virtual(0);
        ui::ScriptDriver driver;
        size_t ran = 0;
        for (const ui::ScriptStep& step : steps) {
            std::string_view word = std::string_view(step.command).substr(0, step.command.find(' '));
            if (word == "layout" || word == "snapshot" || word == "waitfor") continue;
            for (uint64_t k = 0; k < step.count && k < 3 && ran < 40; ++k, ++ran) {
                ui::ui_rebuild(host);
                if (host.quitRequested) break;
                (void)ui::ui_script_command(host, driver, step.command);
            }
        }
        ui::ui_exit_release_timers();
        ui::ui_drain_completions();
    }
    (void)ui_take_quit_request();
    rt_set_clock_override(0, 0);
    while (ui::ui_script_answer_take()) {
    }
    ui::ui_reset_ui();
    ui::svc::ui_set_dark(false);
    return 0;
}
