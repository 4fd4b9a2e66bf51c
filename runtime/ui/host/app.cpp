// The run of the application, the windows of the UI thread and how one of them is made active, the
// frame step of the interactive run, the per-thread requests, closing windows, quitting, and
// handing queued files to the application.
#include "ui/host/app.hpp"

#include "rt/env.hpp"
#include "ui/host/anim.hpp"
#include "ui/host/dialogs.hpp"
#include "ui/paint/icons.hpp"
#include "ui/input/input.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/host/media.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/paint/svg.hpp"
#include "ui/text/markdown.hpp"
#include "ui/paint/paint.hpp"
#include "ui/host/script.hpp"
#include "ui/host/services.hpp"
#include "ui/text/text_service.hpp"
#include "ui/host/tray.hpp"
#include "ui/host/webview.hpp"
#include "ui/view/tree.hpp"
#include "ui/view/context.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace ui {

namespace {

constinit const ShellOps* gShell = nullptr;

} // namespace

// What the frame asked of the host, in the thread's context (ui/view/context.hpp).
struct RequestSlots {
    bool dismissPopover = false;
    std::optional<rt::Str> title;
    std::optional<bool> fullscreen;
    bool fullscreenPublished = false;
    Closure pendingFrame;
};

namespace {

RequestSlots& requests() {
    if (!ui_context().requests) ui_context().requests = new RequestSlots();
    return *ui_context().requests;
}

void releaseRequests() {
    delete ui_context().requests;
    ui_context().requests = nullptr;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program's arguments after its path, read from the process itself (the entry does not pass
// them on).
std::vector<std::string> programArguments() {
    std::vector<std::string> out;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    bool first = true;
    while (std::getline(in, arg, '\0')) {
        if (first) {
            first = false;
            continue;
        }
        out.push_back(arg);
    }
    return out;
}

void requestRedraw(NativeWindow* window) {
    if (gShell && gShell->requestRedraw && window) gShell->requestRedraw(window);
}

void redrawAll(AppHost& host) {
    requestRedraw(host.native.window);
    for (NativePart& n : host.natives)
        requestRedraw(n.window);
}

void exitLoop() {
    if (gShell && gShell->exitLoop) gShell->exitLoop();
}

NativeWindow* mainNativeWindow(AppHost& host) {
    if (host.native.key == 0) return host.native.window;
    for (NativePart& n : host.natives)
        if (n.key == 0) return n.window;
    return nullptr;
}

// Releases the per-thread registries and ends the process.
[[noreturn]] void endProcess(int code) {
    ui_exit_release_timers();
    ui_shutdown_clear();
    releaseRequests();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

int runInteractive(AppHost& host) {
    const ShellOps* shell = gShell;
    std::string error;
    if (!shell || !shell->createLoop || !shell->runLoop) {
        std::fprintf(stderr, "error: can't open a window: no window system is available to this program\n");
        return 1;
    }
    if (!shell->createLoop(error)) {
        std::fprintf(stderr, "error: can't open a window: %s\n", error.c_str());
        return 1;
    }
    ui_set_wake_target(shell->wake);
    for (const std::string& arg : programArguments()) {
        if (arg.empty() || arg[0] == '-' || !isRegularFile(arg)) continue;
        if (std::optional<rt::Str> path = rt::Str::fromUtf8(arg)) host.openFileQueue.push_back(*path);
    }
    int status = shell->runLoop(host, error);
    int code = 0;
    if (status != 0) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        code = 1;
    }
    if (host.native.window && shell->closeWindow) shell->closeWindow(host.native.window);
    for (NativePart& n : host.natives)
        if (n.window && shell->closeWindow) shell->closeWindow(n.window);
    host.native.window = nullptr;
    host.natives.clear();
    ui_tray_end();
    ui_video_players_drop();
    ui_webview_reset();
    return code;
}

} // namespace

void ui_set_shell(const ShellOps* shell) {
    gShell = shell;
}
const ShellOps* ui_shell() {
    return gShell;
}

bool ui_scripted_run_selected() {
    // The same test as ui_run_app's: an empty script still selects the scripted run; a value that
    // is not UTF-8 does not.
    return rt::envGet(rt::Str("ROVIR_SCRIPT")).has_value();
}

// ---- host state and windows ----

void ui_host_init(AppHost& host, const rt::Str& title, double width, double height, uint32_t appearance,
                  Closure frame) {
    host.title = title;
    // Snapshots of the window go through the view painter.
    ui_paint_install();
    ui_icons_install();
    ui_input_install();
    svc::ui_set_dark(appearance == 2);
    host.textCache = std::make_unique<TextLayoutCache>(ui_pango_text_service());
    host.textService = &host.textCache->service();
    host.view = WindowView();
    host.view.window.text = host.textService;
    host.view.window.clientWidth = width;
    host.view.window.clientHeight = height;
    host.parked.clear();
    host.menuBar.clear();
    host.hasMenuBar = false;
    host.openFileQueue.clear();
    host.pendingWindowCommands.clear();
    host.tray.reset();
    host.frame = std::move(frame);
    host.appearance = appearance;
    host.quitRequested = false;
    host.needsRebuild = true;
    host.mainWindowHidden = false;
    host.visibilityRequest = 2;
    host.native = NativePart();
    host.natives.clear();
    host.seenViews.clear();
}

WindowView* ui_window_view(AppHost& host, WindowKey key) {
    if (host.view.key == key) return &host.view;
    for (WindowView& w : host.parked)
        if (w.key == key) return &w;
    return nullptr;
}

bool ui_window_switch(AppHost& host, WindowKey key) {
    if (host.view.key == key) return true;
    auto it = std::find_if(host.parked.begin(), host.parked.end(),
                           [&](const WindowView& w) { return w.key == key; });
    if (it == host.parked.end()) return false;
    WindowView entry = std::move(*it);
    host.parked.erase(it);
    std::swap(host.view, entry);
    host.parked.push_back(std::move(entry));
    return true;
}

bool ui_native_window_switch(AppHost& host, WindowKey key) {
    if (host.native.key != key) {
        auto it = std::find_if(host.natives.begin(), host.natives.end(),
                               [&](const NativePart& n) { return n.key == key; });
        if (it == host.natives.end()) return false;
        NativePart entry = std::move(*it);
        host.natives.erase(it);
        std::swap(host.native, entry);
        host.natives.push_back(std::move(entry));
    }
    return ui_window_switch(host, key);
}

std::vector<ViewNode*> ui_popover_list(AppHost& host) {
    std::vector<ViewNode*> out;
    if (!host.view.hasTree) return out;
    for (ViewNode& c : host.view.window.tree.root.children)
        if (c.kind == ViewKind::Popover) out.push_back(&c);
    return out;
}

std::vector<DeclaredWindow> ui_declared_windows(AppHost& host) {
    std::vector<DeclaredWindow> out;
    auto consider = [&](WindowView& w) {
        if (w.key == 0 || !w.hasTree) return;
        const ViewNode& root = w.window.tree.root;
        if (root.kind != ViewKind::Window) return;
        const auto* p = root.as<WindowPayload>();
        out.push_back(
            DeclaredWindow{p ? p->title : rt::Str(), w.key, w.window.clientWidth, w.window.clientHeight});
    };
    consider(host.view);
    for (WindowView& w : host.parked)
        consider(w);
    std::stable_sort(out.begin(), out.end(), [](const DeclaredWindow& a, const DeclaredWindow& b) {
        return static_cast<int64_t>(a.key) < static_cast<int64_t>(b.key);
    });
    return out;
}

// ---- requests ----

void ui_requests_apply(AppHost& host) {
    RequestSlots& r = requests();
    if (r.dismissPopover) {
        r.dismissPopover = false;
        std::vector<ViewNode*> popovers = ui_popover_list(host);
        if (!popovers.empty()) {
            const auto* p = popovers.back()->as<PopoverPayload>();
            if (p)
                if (auto* shown = static_cast<bool*>(p->shown.address())) *shown = false;
            host.needsRebuild = true;
        }
    }
    if (ui_take_quit_request()) host.quitRequested = true;
}

std::optional<rt::Str> ui_take_requested_title() {
    std::optional<rt::Str> t = std::move(requests().title);
    requests().title.reset();
    return t;
}

std::optional<bool> ui_take_requested_fullscreen() {
    std::optional<bool> f = requests().fullscreen;
    requests().fullscreen.reset();
    return f;
}

void ui_window_requests_paint(NativeWindow* window) {
    const ShellOps* shell = ui_shell();
    if (!window || !shell) return;
    if (std::optional<bool> f = ui_take_requested_fullscreen(); f && shell->setFullscreen)
        shell->setFullscreen(window, *f);
    if (shell->isFullscreen) requests().fullscreenPublished = shell->isFullscreen(window);
}

void ui_shutdown_clear() {
    ui_reset_ui();
    // The pictures, images, icons and Markdown layouts the painter kept hold runtime objects of
    // their own; they go with the user interface.
    ui_canvas_caches_clear();
    ui_svg_cache_clear();
    ui_markdown_cache_clear();
}

void ui_set_frame_function(Closure frame) {
    requests().pendingFrame = std::move(frame);
}

Closure ui_take_pending_frame() {
    Closure c = std::move(requests().pendingFrame);
    requests().pendingFrame = Closure();
    return c;
}

// ---- frame step ----

void ui_frame_step(AppHost& host) {
    const ShellOps* shell = gShell;
    std::vector<uint8_t> commands = std::move(host.pendingWindowCommands);
    host.pendingWindowCommands.clear();
    for (uint8_t code : commands) {
        NativeWindow* w = host.native.window;
        if (!w || !shell) continue;
        if (code == static_cast<uint8_t>(MenuRole::Minimize) && shell->minimise) shell->minimise(w);
        if (code == static_cast<uint8_t>(MenuRole::Zoom) && shell->isMaximised && shell->setMaximised)
            shell->setMaximised(w, !shell->isMaximised(w));
        // Hiding the application puts all of its windows away; Show All brings them back. The
        // desktop has no hiding of other applications to ask for, so Hide Others does nothing.
        bool hide = code == static_cast<uint8_t>(MenuRole::Hide);
        bool showAll = code == static_cast<uint8_t>(MenuRole::ShowAll);
        if (hide || showAll) {
            std::vector<NativeWindow*> all = {w};
            for (const NativePart& n : host.natives)
                if (n.window) all.push_back(n.window);
            for (NativeWindow* each : all) {
                if (hide && shell->minimise) shell->minimise(each);
                if (showAll && shell->present) shell->present(each);
            }
        }
    }
    ui_requests_apply(host);
    if (host.quitRequested) {
        exitLoop();
        return;
    }
    if (host.needsRebuild) {
        ui_rebuild(host);
        redrawAll(host);
        if (host.quitRequested) {
            exitLoop();
            return;
        }
    }
    std::vector<DeclaredWindow> declared = ui_declared_windows(host);
    auto isDeclared = [&](WindowKey key) {
        return std::any_of(declared.begin(), declared.end(),
                           [&](const DeclaredWindow& d) { return d.key == key; });
    };
    if (host.native.key != 0 && !isDeclared(host.native.key)) ui_native_window_switch(host, 0);
    std::vector<NativePart> kept;
    for (NativePart& n : host.natives) {
        if (n.key != 0 && !isDeclared(n.key)) {
            if (shell && shell->closeWindow && n.window) shell->closeWindow(n.window);
        } else {
            kept.push_back(std::move(n));
        }
    }
    host.natives = std::move(kept);
    for (const DeclaredWindow& d : declared) {
        NativePart* part = nullptr;
        if (d.key == host.native.key) {
            part = &host.native;
        } else {
            for (NativePart& n : host.natives)
                if (n.key == d.key) part = &n;
        }
        if (!part) {
            NativeWindow* w = shell && shell->openWindow ? shell->openWindow(d.key, d.title.view(), d.width,
                                                                             d.height, host.appearance)
                                                         : nullptr;
            if (!w) continue; // tried again at the next frame step
            NativePart fresh;
            fresh.key = d.key;
            fresh.window = w;
            fresh.titleApplied = d.title;
            requestRedraw(w);
            host.natives.push_back(std::move(fresh));
            continue;
        }
        if (part->titleApplied.view() != d.title.view()) {
            if (shell && shell->setTitle && part->window) shell->setTitle(part->window, d.title.view());
            part->titleApplied = d.title;
        }
    }
    NativeWindow* main = mainNativeWindow(host);
    uint8_t visibility = host.visibilityRequest;
    host.visibilityRequest = 2;
    if (visibility < 2 && main && shell) {
        if (shell->setVisible) shell->setVisible(main, visibility == 1);
        if (visibility == 1 && shell->present) shell->present(main);
    }
    // The icon goes up once the main window is there.
    if (main) ui_tray_apply(host);
}

// ---- event loop handlers ----

void ui_app_resumed(AppHost& host) {
    const ShellOps* shell = gShell;
    if (host.native.window || host.native.key != 0) return;
    NativeWindow* w = shell && shell->openWindow
                          ? shell->openWindow(0, host.title.view(), host.view.window.clientWidth,
                                              host.view.window.clientHeight, host.appearance)
                          : nullptr;
    if (!w) {
        exitLoop();
        return;
    }
    host.native.window = w;
    host.native.titleApplied = host.title;
    requestRedraw(w);
    ui_rebuild(host);
    ui_frame_step(host);
}

std::optional<double> ui_app_idle(AppHost& host) {
    ui_touch_release_deferred(host);
    ui_native_drain(host);
    ui_completion_wake_consumed();
    if (ui_drain_completions()) host.needsRebuild = true;
    if (ui_timers_fire()) host.needsRebuild = true;
    bool videos = false;
    ui_each_window(host, [&](WindowView&) { videos = ui_media_tick(host) || videos; });
    if (videos) redrawAll(host);
    // A knob still on its way needs the next frame: the pass runs with the rebuild.
    if (ui_animations_running()) host.needsRebuild = true;
    // A fading view is drawn again, frame after frame, until its transition ends.
    bool fading = host.view.transitions.animating ||
                  std::any_of(host.parked.begin(), host.parked.end(),
                              [](const WindowView& w) { return w.transitions.animating; });
    if (fading) host.needsRebuild = true;
    bool overlaysChanged = ui_tooltip_update(host);
    if (ui_toast_update(host)) overlaysChanged = true;
    if (overlaysChanged && gShell && gShell->requestRedraw && host.native.window)
        gShell->requestRedraw(host.native.window);
    ui_frame_step(host);
    std::optional<double> deadline = ui_timers_earliest_due();
    if (ui_animations_running() || videos || fading) {
        double next = ui_app_time() + 1.0 / 60;
        if (!deadline || next < *deadline) deadline = next;
    }
    if (host.view.tooltip.phase == 0) {
        double t = host.view.tooltip.since + 0.6;
        if (!deadline || t < *deadline) deadline = t;
    }
    // A toast goes away on time without any input.
    if (std::optional<double> t = ui_toast_deadline(); t && (!deadline || *t < *deadline)) deadline = t;
    // A press still held where it began wakes the loop when it becomes a long press.
    if (std::optional<double> t = ui_long_press_step(host); t && (!deadline || *t < *deadline)) deadline = t;
    return deadline;
}

// ---- closing, quitting and files ----

const Closure* ui_find_close_handler(const ViewNode& node) {
    if (node.hidden || node.disabled) return nullptr;
    if (const Closure* c = node.handler(kOnClose)) return c;
    for (const ViewNode& child : node.children)
        if (const Closure* c = ui_find_close_handler(child)) return c;
    return nullptr;
}

void ui_window_close_request(AppHost& host) {
    WindowView& v = host.view;
    if (v.hasTree) {
        const ViewNode& root = v.window.tree.root;
        if (!root.hidden && !root.disabled) {
            const Closure* handler = root.handler(kOnClose);
            if (!handler) {
                for (const ViewNode& child : root.children)
                    if ((handler = ui_find_close_handler(child))) break;
            }
            if (handler) {
                Closure call = *handler;
                call.call<void>();
                host.needsRebuild = true;
                ui_requests_apply(host);
                return;
            }
        }
    }
    if (v.key != 0) {
        if (v.hasTree && v.window.tree.root.kind == ViewKind::Window) {
            const auto* p = v.window.tree.root.as<WindowPayload>();
            if (p)
                if (auto* open = static_cast<bool*>(p->shown.address())) *open = false;
            host.needsRebuild = true;
        }
    } else if (host.tray && host.tray->keepRunning) {
        host.mainWindowHidden = true;
        host.visibilityRequest = 0;
        if (NativeWindow* main = mainNativeWindow(host); main && gShell && gShell->setVisible)
            gShell->setVisible(main, false);
    } else {
        host.quitRequested = true;
    }
    ui_requests_apply(host);
}

void ui_app_quit(AppHost& host) {
    WindowKey was = host.view.key;
    ui_window_switch(host, 0);
    ui_window_close_request(host);
    if (!ui_window_switch(host, was)) ui_window_switch(host, 0);
}

namespace {

const Closure* findOpenFileHandler(const ViewNode& node) {
    if (node.hidden || node.disabled) return nullptr;
    if (const Closure* c = node.handler(kOnOpenFile)) return c;
    for (const ViewNode& child : node.children)
        if (const Closure* c = findOpenFileHandler(child)) return c;
    return nullptr;
}

} // namespace

bool ui_open_files_deliver(AppHost& host) {
    if (host.openFileQueue.empty()) return false;
    WindowView* main = ui_window_view(host, 0);
    if (!main || !main->hasTree) return false;
    const ViewNode& root = main->window.tree.root;
    if (root.hidden || root.disabled) return false;
    const Closure* found = findOpenFileHandler(root);
    if (!found) return false;
    Closure handler = *found;
    std::vector<rt::Str> paths = std::move(host.openFileQueue);
    host.openFileQueue.clear();
    for (const rt::Str& path : paths)
        handler.call<void>(rt::Str(path.view()).release());
    host.needsRebuild = true;
    ui_requests_apply(host);
    return true;
}

[[noreturn]] void runApp(const rt::Str& title, double width, double height, uint32_t appearance,
                         rt::Fn<void()> frame) {
    ui_run_app(title.raw(), width, height, appearance, reinterpret_cast<UiInvoke>(rt::Fn<void()>::invoker()),
               frame.release());
}

} // namespace ui

using namespace ui;

extern "C" {

void ui_run_app(const rt::StringObject* title, double width, double height, uint32_t appearance,
                UiInvoke frameInvoke, rt::RecordObject* frame) {
    int code = 0;
    {
        AppHost host;
        rt::Str t =
            title ? rt::Str(std::string_view(title->bytes(), static_cast<size_t>(title->length))) : rt::Str();
        ui_host_init(host, t, width, height, appearance, Closure::adopt(frameInvoke, frame));
        // An empty script still selects the scripted run; a value that is not UTF-8 does not.
        if (std::optional<rt::Str> script = rt::envGet(rt::Str("ROVIR_SCRIPT"))) {
            host.scripted = true;
            code = ui_script_run(host, *script);
        } else {
            // The window shell and the other back ends were installed by the program's main
            // (ui_linux_install_backends); without a shell the run ends with a message.
            code = runInteractive(host);
        }
    }
    endProcess(code);
}

void ui_set_window_title(const rt::StringObject* title) {
    requests().title =
        title ? rt::Str(std::string_view(title->bytes(), static_cast<size_t>(title->length))) : rt::Str();
}

void ui_set_fullscreen(bool fullscreen) {
    requests().fullscreen = fullscreen;
}

bool ui_is_fullscreen(void) {
    return requests().fullscreenPublished;
}

void ui_dismiss_popover(void) {
    requests().dismissPopover = true;
}

} // extern "C"
