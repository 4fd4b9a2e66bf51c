// The one entry of the shell's window events: an optional diagnostic line, the window the event
// belongs to made current, the tooltip hidden on key, wheel and button input, the event handed to
// its handler, and the tail that brings the window up to date (input-method permission, then the
// frame step). Touch screens are turned here into scrolling, pinches or emulated mouse input.
#include "ui/input/window_event.hpp"

#include "ui/host/app.hpp"
#include "ui/input/events.hpp"
#include "ui/input/input_keys.hpp"
#include "ui/input/input_pointer.hpp"
#include "ui/host/services.hpp"
#include "ui/view/tree.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

struct Ending {
    bool redraw = false;
    bool tail = true;
};

constexpr Ending kTail{false, true};
constexpr Ending kRedrawTail{true, true};
constexpr Ending kStop{false, false};

std::string number(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string flag(bool v) {
    return v ? "true" : "false";
}

double scaleOf(NativeWindow* window) {
    const ShellOps* shell = ui_shell();
    double scale = window && shell && shell->scaleFactor ? shell->scaleFactor(window) : 1;
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

// Shell positions are physical pixels from the window's corner; views live in logical pixels from
// the content's corner.
std::pair<double, double> toLogical(NativeWindow* window, double x, double y) {
    const ShellOps* shell = ui_shell();
    std::pair<double, double> origin{0, 0};
    if (window && shell && shell->contentOrigin) origin = shell->contentOrigin(window);
    double scale = scaleOf(window);
    return {(x - origin.first) / scale, (y - origin.second) / scale};
}

void redrawCurrent(AppHost& host) {
    const ShellOps* shell = ui_shell();
    if (shell && shell->requestRedraw && host.native.window) shell->requestRedraw(host.native.window);
}

// What the window's redraw request does before the shell paints: the title that the application
// asked for, and one step of a running fling.
void redrawRequested(AppHost& host) {
    if (host.native.key == 0)
        if (std::optional<rt::Str> title = ui_take_requested_title()) {
            const ShellOps* shell = ui_shell();
            if (shell && shell->setTitle && host.native.window)
                shell->setTitle(host.native.window, title->view());
            host.title = *title;
        }
    ui_fling_step(host);
    // A fling still under way asks for the next frame.
    if (host.view.pointer.touch.fling) redrawCurrent(host);
}

void tail(AppHost& host) {
    bool allowed = ui_focus_allows_composition(host);
    PointerState& p = host.view.pointer;
    if (allowed != p.imeAllowed) {
        p.imeAllowed = allowed;
        const ShellOps* shell = ui_shell();
        if (shell && shell->setImeAllowed && host.native.window)
            shell->setImeAllowed(host.native.window, allowed);
        // A composition cannot outlive the permission to compose.
        if (!allowed) host.view.keyboard.composition = Composition();
    }
    ui_frame_step(host);
}

// ---- touch ----

template <class E> void emulate(AppHost& host, E event) {
    WindowEvent e{std::move(event)};
    ui_window_event(host, host.native.window, e);
}

void deliverDeferredRelease(AppHost& host) {
    TouchState& t = host.view.pointer.touch;
    if (!t.deferredRelease) return;
    t.deferredRelease = false;
    emulate(host, WindowEvent::MouseButton{false, 0});
    emulate(host, WindowEvent::CursorLeft{});
}

// One step of a two-finger pinch: the ratio of the fingers' distance to the last one, given to the
// pointer view under their midpoint.
void pinchStep(AppHost& host, double ax, double ay, double bx, double by) {
    TouchState& t = host.view.pointer.touch;
    double d = std::max(std::hypot(ax - bx, ay - by), 1.0);
    double mx = (ax + bx) / 2, my = (ay + by) / 2;
    double previous = t.secondDistance;
    t.secondDistance = d;
    if (std::optional<uint64_t> view = ui_pointer_target_at(host, mx, my))
        ui_pointer_deliver(host, *view, kPointerPinch, mx, my, 0, d / previous - 1, 0, 0,
                           host.view.pointer.modifiers);
    redrawCurrent(host);
}

void secondTouch(AppHost& host, const WindowEvent::Touch& e, double x, double y) {
    TouchState& t = host.view.pointer.touch;
    ActiveDrag& d = host.view.pointer.drag;
    switch (e.phase) {
    case 0:
        if (t.second) return;
        t.mode = 3;
        host.view.pointer.pressTarget = false;
        d.textSelection = false;
        d.pendingSource = false;
        t.second = true;
        t.secondId = e.id;
        t.secondX = x;
        t.secondY = y;
        t.secondDistance = std::max(std::hypot(x - t.lastX, y - t.lastY), 1.0);
        return;
    case 1:
        if (!t.second || t.secondId != e.id) return;
        t.secondX = x;
        t.secondY = y;
        pinchStep(host, t.lastX, t.lastY, x, y);
        return;
    default:
        if (t.second && t.secondId == e.id) t.second = false;
        return;
    }
}

void touchEvent(AppHost& host, const WindowEvent::Touch& e) {
    TouchState& t = host.view.pointer.touch;
    auto [x, y] = toLogical(host.native.window, e.x, e.y);
    double now = ui_app_time();
    bool primary = e.phase == 0 ? !t.primary || t.primaryId == e.id : t.primary && t.primaryId == e.id;
    if (!primary) {
        if (t.primary) secondTouch(host, e, x, y);
        return;
    }
    switch (e.phase) {
    case 0: {
        deliverDeferredRelease(host);
        host.view.pointer.touch.fling.reset();
        emulate(host, WindowEvent::CursorMoved{e.x, e.y});
        bool mouse = ui_touch_wants_mouse(host, x, y);
        TouchState& s = host.view.pointer.touch;
        if (mouse) emulate(host, WindowEvent::MouseButton{true, 0});
        s.primary = true;
        s.startTime = s.lastTime = now;
        s.primaryId = e.id;
        s.startX = s.lastX = x;
        s.startY = s.lastY = y;
        s.vx = s.vy = 0;
        s.mode = mouse ? 2 : 0;
        return;
    }
    case 1:
        if (t.mode == 2) {
            t.lastX = x;
            t.lastY = y;
            emulate(host, WindowEvent::CursorMoved{e.x, e.y});
            return;
        }
        if (t.mode == 3) {
            t.lastX = x;
            t.lastY = y;
            if (t.second) pinchStep(host, x, y, t.secondX, t.secondY);
            return;
        }
        if (t.mode == 0 && std::hypot(x - t.startX, y - t.startY) > 8) t.mode = 1;
        if (t.mode == 1) {
            double dt = std::max(now - t.lastTime, 0.001);
            double stepX = t.lastX - x, stepY = t.lastY - y;
            t.vx = 0.4 * stepX / dt + 0.6 * t.vx;
            t.vy = 0.4 * stepY / dt + 0.6 * t.vy;
            t.lastX = x;
            t.lastY = y;
            t.lastTime = now;
            ui_wheel(host, t.startX, t.startY, stepX, stepY, host.view.pointer.modifiers);
            redrawCurrent(host);
        }
        return;
    default: {
        bool ended = e.phase == 2;
        t.primary = false;
        t.second = false;
        if (t.mode == 1) {
            if (now - t.lastTime < 0.1 && ended && std::hypot(t.vx, t.vy) > 60) {
                t.fling = TouchState::Fling{t.startX, t.startY, t.vx, t.vy, now};
                redrawCurrent(host);
            }
        } else if (t.mode == 0 && ended) {
            // A touch that never moved far is a tap: pressed now, released on the next idle step so
            // that the pressed state shows for a frame.
            emulate(host, WindowEvent::MouseButton{true, 0});
            host.view.pointer.touch.deferredRelease = true;
        } else if (t.mode == 2) {
            t.deferredRelease = true;
        }
        if (!host.view.pointer.touch.deferredRelease) emulate(host, WindowEvent::CursorLeft{});
        return;
    }
    }
}

struct Dispatch {
    AppHost& host;
    NativeWindow* window;

    Ending operator()(const WindowEvent::Resized& e) const {
        // The logical size is what the next layout fills.
        double scale = scaleOf(window);
        HostWindow& w = host.view.window;
        double width = std::max(e.width, 1.0) / scale, height = std::max(e.height, 1.0) / scale;
        if (w.clientWidth != width || w.clientHeight != height) {
            w.clientWidth = width;
            w.clientHeight = height;
            host.needsRebuild = true;
        }
        return kRedrawTail;
    }
    Ending operator()(const WindowEvent::CloseRequested&) const {
        ui_window_close_request(host);
        return kTail;
    }
    Ending operator()(const WindowEvent::DroppedFile& e) const {
        // Bytes that are not UTF-8 become U+FFFD.
        if (ui_file_dropped(host, rt::Str::fromUtf8Lossy(e.path).view())) redrawCurrent(host);
        return kTail;
    }
    Ending operator()(const WindowEvent::Focused& e) const { return e.focused ? kRedrawTail : kTail; }
    Ending operator()(const WindowEvent::Keyboard& e) const {
        return ui_keyboard_event(host, e, host.view.pointer.modifiers) ? kRedrawTail : kStop;
    }
    Ending operator()(const WindowEvent::ModifiersChanged& e) const {
        // The Control key is the command key here, so it sets both; the logo key is not read.
        uint32_t control = e.control ? 1u : 0u;
        host.view.pointer.modifiers =
            (e.shift ? 1u : 0u) | ((e.alt ? 1u : 0u) << 8) | (control << 16) | (control << 24);
        return kTail;
    }
    Ending operator()(const WindowEvent::ImeEnabled&) const { return kTail; }
    Ending operator()(const WindowEvent::ImeDisabled&) const { return kTail; }
    Ending operator()(const WindowEvent::ImePreedit& e) const {
        ui_ime_preedit(host, e.text, e.caret ? std::optional<uint64_t>(e.caret->second) : std::nullopt);
        return kRedrawTail;
    }
    Ending operator()(const WindowEvent::ImeCommit& e) const {
        ui_text_input(host, e.text);
        return kRedrawTail;
    }
    Ending operator()(const WindowEvent::CursorMoved& e) const {
        auto [x, y] = toLogical(window, e.x, e.y);
        PointerEnding end = ui_pointer_moved(host, x, y);
        return Ending{end.redraw, end.tail};
    }
    Ending operator()(const WindowEvent::CursorLeft&) const {
        PointerState& p = host.view.pointer;
        if (!p.capture.held) ui_pointer_leave(host, p.modifiers);
        TooltipState& t = host.view.tooltip;
        t.phase = 2;
        t.shown.reset();
        t.text = rt::Str();
        p.hover = HoverRecord();
        p.inside = false;
        svc::ui_set_highlight_key(0);
        return kRedrawTail;
    }
    Ending operator()(const WindowEvent::MouseWheel& e) const {
        double s = scaleOf(window);
        double dx = e.lines ? -40 * e.x : -e.x / s, dy = e.lines ? -40 * e.y : -e.y / s;
        const PointerState& p = host.view.pointer;
        ui_wheel(host, p.x, p.y, dx, dy, p.modifiers);
        return kRedrawTail;
    }
    Ending operator()(const WindowEvent::MouseButton& e) const {
        PointerEnding end = ui_pointer_button(host, e.button, e.pressed);
        return Ending{end.redraw, end.tail};
    }
    Ending operator()(const WindowEvent::Pinch& e) const {
        const PointerState& p = host.view.pointer;
        std::optional<uint64_t> view = ui_pointer_target_at(host, p.x, p.y);
        if (!view) return kTail;
        ui_pointer_deliver(host, *view, kPointerPinch, p.x, p.y, 0, e.delta, 0, 0, p.modifiers);
        return kRedrawTail;
    }
    Ending operator()(const WindowEvent::Touch&) const { return kStop; }
    Ending operator()(const WindowEvent::ScaleFactorChanged&) const { return kRedrawTail; }
    Ending operator()(const WindowEvent::ThemeChanged& e) const {
        if (host.appearance == 0 && svc::ui_is_dark() != e.dark) {
            svc::ui_set_dark(e.dark);
            host.needsRebuild = true;
        }
        return kRedrawTail;
    }
    Ending operator()(const WindowEvent::RedrawRequested&) const {
        redrawRequested(host);
        return kTail;
    }
    Ending operator()(const WindowEvent::Other&) const { return kTail; }
};

struct Describe {
    std::string operator()(const WindowEvent::Resized& e) const {
        return "Resized { width: " + number(e.width) + ", height: " + number(e.height) + " }";
    }
    std::string operator()(const WindowEvent::CloseRequested&) const { return "CloseRequested"; }
    std::string operator()(const WindowEvent::DroppedFile& e) const {
        return "DroppedFile(" + quoted(e.path) + ")";
    }
    std::string operator()(const WindowEvent::Focused& e) const { return "Focused(" + flag(e.focused) + ")"; }
    std::string operator()(const WindowEvent::Keyboard& e) const {
        return "KeyboardInput { named: " + quoted(e.named) + ", characters: " + quoted(e.characters) +
               ", text: " + quoted(e.text) + ", pressed: " + flag(e.pressed) + ", repeat: " + flag(e.repeat) +
               ", unnamed: " + flag(e.unnamed) + " }";
    }
    std::string operator()(const WindowEvent::ModifiersChanged& e) const {
        return "ModifiersChanged { shift: " + flag(e.shift) + ", alt: " + flag(e.alt) +
               ", control: " + flag(e.control) + ", logo: " + flag(e.logo) + " }";
    }
    std::string operator()(const WindowEvent::ImeEnabled&) const { return "Ime(Enabled)"; }
    std::string operator()(const WindowEvent::ImeDisabled&) const { return "Ime(Disabled)"; }
    std::string operator()(const WindowEvent::ImePreedit& e) const {
        std::string caret =
            e.caret ? "Some(" + std::to_string(e.caret->first) + ", " + std::to_string(e.caret->second) + ")"
                    : "None";
        return "Ime(Preedit(" + quoted(e.text) + ", " + caret + "))";
    }
    std::string operator()(const WindowEvent::ImeCommit& e) const {
        return "Ime(Commit(" + quoted(e.text) + "))";
    }
    std::string operator()(const WindowEvent::CursorMoved& e) const {
        return "CursorMoved { x: " + number(e.x) + ", y: " + number(e.y) + " }";
    }
    std::string operator()(const WindowEvent::CursorLeft&) const { return "CursorLeft"; }
    std::string operator()(const WindowEvent::MouseWheel& e) const {
        return std::string("MouseWheel { ") + (e.lines ? "LineDelta" : "PixelDelta") + "(" + number(e.x) +
               ", " + number(e.y) + ") }";
    }
    std::string operator()(const WindowEvent::MouseButton& e) const {
        static const char* const names[] = {"Left", "Right", "Middle"};
        std::string button = e.button < 3 ? names[e.button] : "Other(" + std::to_string(e.button) + ")";
        return std::string("MouseInput { state: ") + (e.pressed ? "Pressed" : "Released") +
               ", button: " + button + " }";
    }
    std::string operator()(const WindowEvent::Pinch& e) const {
        return "PinchGesture(" + number(e.delta) + ")";
    }
    std::string operator()(const WindowEvent::Touch& e) const {
        static const char* const phases[] = {"Started", "Moved", "Ended", "Cancelled"};
        return std::string("Touch { phase: ") + (e.phase < 4 ? phases[e.phase] : "?") +
               ", id: " + std::to_string(e.id) + ", x: " + number(e.x) + ", y: " + number(e.y) + " }";
    }
    std::string operator()(const WindowEvent::ScaleFactorChanged& e) const {
        return "ScaleFactorChanged(" + number(e.scale) + ")";
    }
    std::string operator()(const WindowEvent::ThemeChanged& e) const {
        return std::string("ThemeChanged(") + (e.dark ? "Dark" : "Light") + ")";
    }
    std::string operator()(const WindowEvent::RedrawRequested&) const { return "RedrawRequested"; }
    std::string operator()(const WindowEvent::Other& e) const { return e.what.empty() ? "Other" : e.what; }
};

} // namespace

std::string ui_window_event_text(const WindowEvent& event) {
    return std::visit(Describe{}, event.kind);
}

void ui_touch_release_deferred(AppHost& host) {
    deliverDeferredRelease(host);
}

void ui_window_event(AppHost& host, NativeWindow* window, const WindowEvent& event) {
    bool redraw = std::holds_alternative<WindowEvent::RedrawRequested>(event.kind);
    // Looked up for every event, so that it can be switched on in a running program's debugger.
    if (!redraw && std::getenv("ROVIR_DEBUG_EVENTS")) {
        std::string line = "event: " + ui_window_event_text(event) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (const auto* touch = std::get_if<WindowEvent::Touch>(&event.kind)) {
        touchEvent(host, *touch);
        return;
    }
    if (host.native.window != window) {
        auto it = std::find_if(host.natives.begin(), host.natives.end(),
                               [&](const NativePart& n) { return n.window == window; });
        if (it == host.natives.end() || !ui_native_window_switch(host, it->key)) return;
    }
    bool input = std::holds_alternative<WindowEvent::Keyboard>(event.kind) ||
                 std::holds_alternative<WindowEvent::MouseWheel>(event.kind) ||
                 std::holds_alternative<WindowEvent::MouseButton>(event.kind);
    if (input && ui_tooltip_hide(host)) redrawCurrent(host);
    Ending end = std::visit(Dispatch{host, window}, event.kind);
    if (end.redraw) redrawCurrent(host);
    if (end.tail) tail(host);
}

} // namespace ui
