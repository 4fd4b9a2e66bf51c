// The GTK 3 shell of the interactive run: windows, the event loop with the host's idle step as a
// GSource, drawing the window frame through the Cairo back end, and GDK events handed to the host
// as window events.
//
// A native window may be closed by the host while one of its own signal handlers is still on the
// stack (a close request ends in a frame step that drops the window). Its record is therefore only
// freed once the outermost handler has returned.
#include "ui/linux/gtk_shell.hpp"

#include "ui/linux/gtk_internal.hpp"

#include "ui/host/access.hpp"
#include "ui/paint/paint.hpp"
#include "ui/linux/render_cairo.hpp"
#include "ui/host/script.hpp"
#include "ui/host/services.hpp"
#include "ui/host/webview.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ui {

struct NativeWindow {
    WindowKey key = 0;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    GtkIMContext* im = nullptr;
    bool imAllowed = false;
    bool closing = false;
    std::unordered_set<uint16_t> keysDown;
    std::optional<WindowEvent::ModifiersChanged> modifiers; // the flags last reported
    bool pointerKnown = false;
    double pointerX = 0; // logical, as GDK gives it
    double pointerY = 0;
    double pinchScale = 1;
    int width = 0; // the drawing area's last allocation, logical
    int height = 0;
    int scale = 1;
    cairo_surface_t* frame = nullptr; // the picture the frame is painted into, physical pixels
    RenderCache cache;

    NativeWindow() = default;
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;
    ~NativeWindow() {
        if (frame) cairo_surface_destroy(frame);
    }
};

namespace {

struct ShellState {
    AppHost* host = nullptr;
    GMainLoop* loop = nullptr;
    GSource* source = nullptr;
    bool created = false;
    bool quit = false;
    bool due = true; // events arrived since the last idle step
    std::optional<double> deadline;
    std::vector<NativeWindow*> windows;
    std::vector<NativeWindow*> closed; // freed when no handler runs any more
    int depth = 0;
    int waiting = 0; // nested waits in progress (GtkNestedWait)
    bool redrawAfterWait = false;
    GSettings* desktop = nullptr; // the desktop's interface settings, when they are installed
    bool dark = false;            // the desktop's theme as last reported
};

ShellState& state() {
    static ShellState s;
    return s;
}

constinit std::atomic<bool> gWoken{false};
constinit std::atomic<uint64_t> gFramesPainted{0};

void freeClosed() {
    ShellState& s = state();
    std::vector<NativeWindow*> closed = std::move(s.closed);
    s.closed.clear();
    for (NativeWindow* w : closed)
        delete w;
}

// Marks the time a GTK callback runs, so that windows closed meanwhile outlive it.
struct InCallback {
    InCallback() { ++state().depth; }
    ~InCallback() {
        if (--state().depth == 0) freeClosed();
    }
    InCallback(const InCallback&) = delete;
    InCallback& operator=(const InCallback&) = delete;
};

// Hands one event to the host. `input` says that the idle step must run afterwards.
void deliver(NativeWindow* w, WindowEvent event, bool input = true) {
    ShellState& s = state();
    // While the host waits inside one of its operations it can take no event; input is dropped.
    if (!s.host || w->closing || s.waiting > 0) return;
    if (input) s.due = true;
    ui_window_event(*s.host, w, event);
}

bool sameModifiers(const WindowEvent::ModifiersChanged& a, const WindowEvent::ModifiersChanged& b) {
    return a.shift == b.shift && a.alt == b.alt && a.control == b.control && a.logo == b.logo;
}

void syncModifiers(NativeWindow* w, const WindowEvent::ModifiersChanged& m) {
    if (state().waiting > 0 || (w->modifiers && sameModifiers(*w->modifiers, m))) return;
    w->modifiers = m;
    deliver(w, WindowEvent{m});
}

// Whether the window's widgets are there to act on.
bool alive(NativeWindow* w) {
    return w && !w->closing && w->window;
}

int scaleOf(NativeWindow* w) {
    return w && w->area ? std::max(1, gtk_widget_get_scale_factor(w->area)) : 1;
}

// A cursor move to a point of the drawing area, unless the host already has it.
void moveTo(NativeWindow* w, double x, double y) {
    if (state().waiting > 0 || (w->pointerKnown && w->pointerX == x && w->pointerY == y)) return;
    w->pointerKnown = true;
    w->pointerX = x;
    w->pointerY = y;
    double s = scaleOf(w);
    deliver(w, WindowEvent{WindowEvent::CursorMoved{x * s, y * s}});
}

std::optional<WindowKey> keyOf(AppHost& host, NativeWindow* w) {
    if (host.native.window == w) return host.native.key;
    for (const NativePart& n : host.natives)
        if (n.window == w) return n.key;
    return std::nullopt;
}

// ---- the desktop's theme ----

std::string desktopColorScheme() {
    ShellState& s = state();
    if (!s.desktop) return {};
    gchar* scheme = g_settings_get_string(s.desktop, "color-scheme");
    std::string out = scheme ? scheme : "";
    g_free(scheme);
    return out;
}

bool systemDark() {
    gchar* theme = nullptr;
    gboolean preferDark = FALSE;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-theme-name", &theme, "gtk-application-prefer-dark-theme", &preferDark,
                     nullptr);
    bool dark = ui_gtk_theme_dark(theme ? theme : "", preferDark, desktopColorScheme());
    g_free(theme);
    return dark;
}

void themeMaybeChanged() {
    InCallback guard;
    ShellState& s = state();
    bool dark = systemDark();
    if (dark == s.dark) return;
    s.dark = dark;
    std::vector<NativeWindow*> windows = s.windows;
    for (NativeWindow* w : windows)
        deliver(w, WindowEvent{WindowEvent::ThemeChanged{dark}});
}

void onSettingsNotify(GObject*, GParamSpec*, gpointer) {
    themeMaybeChanged();
}
void onDesktopChanged(GSettings*, gchar*, gpointer) {
    themeMaybeChanged();
}

void watchDesktop() {
    ShellState& s = state();
    if (GtkSettings* settings = gtk_settings_get_default()) {
        g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(onSettingsNotify), nullptr);
        g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(onSettingsNotify),
                         nullptr);
    }
    // Asking GSettings for a schema that is not installed ends the process, so look first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema) {
        if (g_settings_schema_has_key(schema, "color-scheme")) {
            s.desktop = g_settings_new_full(schema, nullptr, nullptr);
            g_signal_connect(s.desktop, "changed::color-scheme", G_CALLBACK(onDesktopChanged), nullptr);
        }
        g_settings_schema_unref(schema);
    }
    s.dark = systemDark();
}

// ---- painting ----

void applyRequestedTitle(AppHost& host, NativeWindow* w) {
    std::optional<rt::Str> title = ui_take_requested_title();
    if (!title) return;
    gchar* valid = g_utf8_make_valid(std::string(title->view()).c_str(), -1);
    gtk_window_set_title(GTK_WINDOW(w->window), valid);
    g_free(valid);
    host.title = *title;
}

// Puts the last painted frame on the window.
void showFrame(NativeWindow* w, cairo_t* cr) {
    if (!w->frame) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, w->frame, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The window's logical size as the host lays it out follows the drawing area's (an allocation that
// came before the host knew the window is caught up here).
void syncSize(AppHost& host, NativeWindow* w, WindowKey key) {
    WindowView* view = ui_window_view(host, key);
    if (!view) return;
    double width = std::max(1, gtk_widget_get_allocated_width(w->area));
    double height = std::max(1, gtk_widget_get_allocated_height(w->area));
    if (view->window.clientWidth == width && view->window.clientHeight == height) return;
    view->window.clientWidth = width;
    view->window.clientHeight = height;
    host.needsRebuild = true;
    state().due = true;
}

void paintFrame(AppHost& host, NativeWindow* w, cairo_t* cr) {
    int s = scaleOf(w);
    int pw = std::max(1, gtk_widget_get_allocated_width(w->area) * s);
    int ph = std::max(1, gtk_widget_get_allocated_height(w->area) * s);
    if (w->frame &&
        (cairo_image_surface_get_width(w->frame) != pw || cairo_image_surface_get_height(w->frame) != ph)) {
        cairo_surface_destroy(w->frame);
        w->frame = nullptr;
    }
    if (!w->frame) {
        w->frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        if (cairo_surface_status(w->frame) != CAIRO_STATUS_SUCCESS) {
            ui_render_diagnostic("a bitmap to draw into",
                                 cairo_status_to_string(cairo_surface_status(w->frame)));
            cairo_surface_destroy(w->frame);
            w->frame = nullptr;
            return;
        }
    }
    cairo_surface_set_device_scale(w->frame, 1, 1);
    cairo_t* fcr = cairo_create(w->frame);
    Rgba8 bg = ui_window_background();
    cairo_set_operator(fcr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(fcr, bg.r / 255.0, bg.g / 255.0, bg.b / 255.0, bg.a / 255.0);
    cairo_paint(fcr);
    cairo_set_operator(fcr, CAIRO_OPERATOR_OVER);
    std::optional<WindowKey> key = keyOf(host, w);
    if (key && ui_native_window_switch(host, *key)) {
        syncSize(host, w, *key);
        if (*key == 0) applyRequestedTitle(host, w);
        ui_window_requests_paint(w);
        WindowFrameComposer compose = ui_window_frame_composer();
        std::optional<rt::List<CanvasCommand>> commands =
            compose ? compose(host, s) : ui_paint_window_frame(host, s);
        // A caret that came close to the bottom edge scrolls into view; the next frame shows it.
        if (ui_window_caret_into_view(host)) gtk_widget_queue_draw(w->area);
        if (commands) ui_paint_commands(*commands, fcr, w->cache);
        // Browsers of WebView views follow their views' places.
        if (host.view.hasTree)
            ui_webview_sync(host.view.window.tree.root, w, host.view.window.clientWidth,
                            host.view.window.clientHeight, s);
        // Assistive technology that follows the window gets the tree of what was just painted.
        rt::Str title = *key == 0 ? host.title : host.native.titleApplied;
        ui_access_paint_update(*key, host.view, title.view(), s);
        // The input method's candidates open next to the caret of what was just painted.
        ui_ime_area_update(host);
    }
    cairo_destroy(fcr);
    cairo_surface_flush(w->frame);
    // The frame is in physical pixels; the window's context counts logical ones.
    cairo_surface_set_device_scale(w->frame, s, s);
    showFrame(w, cr);
    gFramesPainted.fetch_add(1, std::memory_order_relaxed);
}

// ---- signal handlers ----

gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    ShellState& s = state();
    if (!s.host || !alive(w)) return FALSE;
    if (s.waiting > 0) {
        // The host is busy: the last frame stands in, and the window is drawn again afterwards.
        showFrame(w, cr);
        s.redrawAfterWait = true;
        return TRUE;
    }
    deliver(w, WindowEvent{WindowEvent::RedrawRequested{}}, false);
    if (!alive(w) || !s.host) return TRUE;
    paintFrame(*s.host, w, cr);
    return TRUE;
}

void onSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    ShellState& s = state();
    int scale = scaleOf(w);
    if (allocation->width == w->width && allocation->height == w->height && scale == w->scale) return;
    bool rescaled = scale != w->scale;
    w->width = allocation->width;
    w->height = allocation->height;
    w->scale = scale;
    if (!s.host || !alive(w) || s.waiting > 0) return;
    // The layout follows the window's logical size from the next rebuild on.
    if (std::optional<WindowKey> key = keyOf(*s.host, w)) syncSize(*s.host, w, *key);
    if (rescaled) deliver(w, WindowEvent{WindowEvent::ScaleFactorChanged{double(scale)}});
    deliver(w, WindowEvent{WindowEvent::Resized{double(allocation->width) * scale,
                                                double(allocation->height) * scale}});
}

void onScaleChanged(GObject*, GParamSpec*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (!alive(w)) return;
    GtkAllocation allocation;
    gtk_widget_get_allocation(w->area, &allocation);
    onSizeAllocate(w->area, &allocation, data);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    InCallback guard;
    deliver(static_cast<NativeWindow*>(data), WindowEvent{WindowEvent::CloseRequested{}});
    return TRUE; // the host decides whether the window goes
}

gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    // Double and triple clicks come as extra events; the host counts clicks itself.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    syncModifiers(w, ui_gtk_modifiers(e->state, 0, false));
    moveTo(w, e->x, e->y);
    if (std::optional<uint32_t> button = ui_gtk_button(e->button))
        deliver(w, WindowEvent{WindowEvent::MouseButton{e->type == GDK_BUTTON_PRESS, *button}});
    return TRUE;
}

gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    syncModifiers(w, ui_gtk_modifiers(e->state, 0, false));
    moveTo(w, e->x, e->y);
    return TRUE;
}

gboolean onLeave(GtkWidget*, GdkEventCrossing* e, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    // Crossings caused by grabs do not move the pointer out of the window.
    if (e->mode != GDK_CROSSING_NORMAL) return FALSE;
    w->pointerKnown = false;
    deliver(w, WindowEvent{WindowEvent::CursorLeft{}});
    return FALSE;
}

gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    // With smooth scrolling on, the wheel's clicks also arrive as emulated steps: take one of the two.
    if (e->direction != GDK_SCROLL_SMOOTH && gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(e)))
        return TRUE;
    syncModifiers(w, ui_gtk_modifiers(e->state, 0, false));
    moveTo(w, e->x, e->y);
    if (std::optional<WindowEvent::MouseWheel> wheel = ui_gtk_wheel(e->direction, e->delta_x, e->delta_y))
        deliver(w, WindowEvent{*wheel});
    return TRUE;
}

gboolean onTouch(GtkWidget*, GdkEvent* event, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    const GdkEventTouch& e = event->touch;
    uint8_t phase = 0;
    switch (e.type) {
    case GDK_TOUCH_BEGIN:
        phase = 0;
        break;
    case GDK_TOUCH_UPDATE:
        phase = 1;
        break;
    case GDK_TOUCH_END:
        phase = 2;
        break;
    case GDK_TOUCH_CANCEL:
        phase = 3;
        break;
    default:
        return FALSE;
    }
    double s = scaleOf(w);
    auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(e.sequence));
    deliver(w, WindowEvent{WindowEvent::Touch{phase, id, e.x * s, e.y * s}});
    return TRUE;
}

gboolean onEvent(GtkWidget*, GdkEvent* event, gpointer data) {
    if (event->type != GDK_TOUCHPAD_PINCH) return FALSE;
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    const GdkEventTouchpadPinch& e = event->touchpad_pinch;
    if (std::optional<double> delta = ui_gtk_pinch_delta(w->pinchScale, e.phase, e.scale)) {
        moveTo(w, e.x, e.y);
        deliver(w, WindowEvent{WindowEvent::Pinch{*delta}});
    }
    return TRUE;
}

gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    bool pressed = e->type == GDK_KEY_PRESS;
    bool repeat = ui_gtk_key_repeat(w->keysDown, e->hardware_keycode, pressed);
    syncModifiers(w, ui_gtk_modifiers(e->state, e->keyval, pressed));
    if (w->closing) return TRUE;
    // While a text view has the focus, the input method sees the key first; what it composes
    // arrives through its preedit and commit signals instead.
    if (w->imAllowed && w->im) {
        // A commit can run the host synchronously, and the host may close this window, which drops
        // the window's reference on the input context while it is still filtering.
        GtkIMContext* im = GTK_IM_CONTEXT(g_object_ref(w->im));
        bool taken = gtk_im_context_filter_keypress(im, e);
        g_object_unref(im);
        if (taken) {
            state().due = true;
            return TRUE;
        }
    }
    deliver(w, WindowEvent{ui_gtk_keyboard(e->keyval, pressed, repeat)});
    return TRUE; // keys never move GTK's own focus: the host has its own
}

gboolean onFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    if (w->imAllowed && w->im) gtk_im_context_focus_in(w->im);
    deliver(w, WindowEvent{WindowEvent::Focused{true}});
    return FALSE;
}

gboolean onFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    if (w->im) gtk_im_context_focus_out(w->im);
    // Keys released in another window never reach this one.
    w->keysDown.clear();
    syncModifiers(w, WindowEvent::ModifiersChanged{});
    deliver(w, WindowEvent{WindowEvent::Focused{false}});
    return FALSE;
}

void onCommit(GtkIMContext*, gchar* text, gpointer data) {
    InCallback guard;
    deliver(static_cast<NativeWindow*>(data), WindowEvent{WindowEvent::ImeCommit{text ? text : ""}});
}

void onPreeditChanged(GtkIMContext* im, gpointer data) {
    InCallback guard;
    gchar* text = nullptr;
    PangoAttrList* attributes = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(im, &text, &attributes, &cursor);
    WindowEvent::ImePreedit preedit;
    preedit.text = text ? text : "";
    if (!preedit.text.empty()) {
        uint64_t caret = ui_gtk_preedit_caret(preedit.text, cursor);
        preedit.caret = std::make_pair(caret, caret);
    }
    g_free(text);
    if (attributes) pango_attr_list_unref(attributes);
    deliver(static_cast<NativeWindow*>(data), WindowEvent{std::move(preedit)});
}

void onRealize(GtkWidget* area, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (w->im) gtk_im_context_set_client_window(w->im, gtk_widget_get_window(area));
}

void onDrop(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData* selection, guint, guint,
            gpointer data) {
    InCallback guard;
    auto* w = static_cast<NativeWindow*>(data);
    gchar** uris = gtk_selection_data_get_uris(selection);
    if (!uris) return;
    moveTo(w, x, y);
    for (gchar** uri = uris; *uri && !w->closing; ++uri) {
        // Only local files can be opened; other addresses are passed over.
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (!path) continue;
        deliver(w, WindowEvent{WindowEvent::DroppedFile{path}});
        g_free(path);
    }
    g_strfreev(uris);
}

// ---- the loop's source: the host's idle step ----

bool idleDue(gint* timeout) {
    ShellState& s = state();
    if (timeout) *timeout = -1;
    if (!s.host || s.quit || s.waiting > 0) return false;
    if (s.due || gWoken.load()) return true;
    if (!s.deadline) return false;
    double left = *s.deadline - ui_app_time();
    if (!(left > 0)) return true;
    if (timeout) *timeout = static_cast<gint>(std::min(std::ceil(left * 1000), double(INT_MAX)));
    return false;
}

gboolean sourcePrepare(GSource*, gint* timeout) {
    return idleDue(timeout);
}

gboolean sourceCheck(GSource*) {
    return idleDue(nullptr);
}

// ---- what assistive technology asked for ----

const WindowView* accessMakeCurrent(void* context, WindowKey key) {
    AppHost& host = *static_cast<AppHost*>(context);
    return ui_native_window_switch(host, key) ? &host.view : nullptr;
}

// A click of the primary button at a point of the current window, as the pointer would make it.
void accessActivate(void* context, double x, double y) {
    AppHost& host = *static_cast<AppHost*>(context);
    NativeWindow* w = host.native.window;
    if (!alive(w)) return;
    double s = scaleOf(w);
    deliver(w, WindowEvent{WindowEvent::CursorMoved{x * s, y * s}});
    deliver(w, WindowEvent{WindowEvent::MouseButton{true, 0}});
    deliver(w, WindowEvent{WindowEvent::MouseButton{false, 0}});
    // The real pointer is elsewhere: its next move is reported again.
    w->pointerKnown = false;
}

void accessMarkForFrame(void* context) {
    static_cast<AppHost*>(context)->needsRebuild = true;
}

void accessRedrawAll(void*) {
    for (NativeWindow* w : state().windows)
        if (alive(w)) gtk_widget_queue_draw(w->area);
}

gboolean sourceDispatch(GSource*, GSourceFunc, gpointer) {
    InCallback guard;
    ShellState& s = state();
    s.due = false;
    // Cleared before the step, so that a wake-up during it runs the step again.
    gWoken.store(false);
    if (s.host && !s.quit) {
        AccessHostOps access;
        access.context = s.host;
        access.makeCurrent = accessMakeCurrent;
        access.activateAt = accessActivate;
        access.markForFrame = accessMarkForFrame;
        access.redrawAll = accessRedrawAll;
        ui_access_process(access);
        s.deadline = ui_app_idle(*s.host);
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs gSourceFuncs = {sourcePrepare, sourceCheck, sourceDispatch, nullptr, nullptr, nullptr};

// ---- the operations ----

void redrawAll() {
    accessRedrawAll(nullptr);
}

bool createLoop(std::string& error) {
    ShellState& s = state();
    if (s.created) {
        error = "the event loop has been created before";
        return false;
    }
    // Numbers are read and written the same way whatever the user's locale.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "no display is available (DISPLAY or WAYLAND_DISPLAY does not name one that can be opened)";
        return false;
    }
    s.created = true;
    s.loop = g_main_loop_new(nullptr, FALSE);
    s.source = g_source_new(&gSourceFuncs, sizeof(GSource));
    // Below GTK's events and redraws: the step runs once they are all handled, before the loop waits.
    g_source_set_priority(s.source, G_PRIORITY_DEFAULT_IDLE);
    g_source_attach(s.source, nullptr);
    watchDesktop();
    ui_gtk_clipboard_install();
    ui_gtk_access_install();
    return true;
}

int runLoop(AppHost& host, std::string&) {
    ShellState& s = state();
    s.host = &host;
    s.quit = false;
    s.due = true;
    {
        InCallback guard;
        ui_app_resumed(host);
    }
    if (!s.quit) g_main_loop_run(s.loop);
    ui_gtk_clipboard_store();
    s.host = nullptr;
    return 0;
}

void exitLoop() {
    ShellState& s = state();
    s.quit = true;
    if (s.loop && g_main_loop_is_running(s.loop)) g_main_loop_quit(s.loop);
}

void wake() {
    gWoken.store(true);
    g_main_context_wakeup(nullptr);
}

void waitUntil(std::optional<double> deadline) {
    state().deadline = deadline;
}

int logicalSize(double v, int fallback) {
    if (!std::isfinite(v)) return fallback;
    return static_cast<int>(std::clamp(std::round(v), 1.0, 32767.0));
}

NativeWindow* openWindow(WindowKey key, std::string_view title, double width, double height,
                         uint32_t appearance) {
    ShellState& s = state();
    // The window decorations follow a forced appearance; with none they follow the desktop.
    if ((appearance == 1 || appearance == 2) && gtk_settings_get_default())
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                     appearance == 2 ? TRUE : FALSE, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window) {
        std::fprintf(stderr, "error: can't open a window: GTK made no window\n");
        return nullptr;
    }
    auto* w = new NativeWindow();
    w->key = key;
    w->window = window;
    gchar* valid = g_utf8_make_valid(std::string(title).c_str(), -1);
    gtk_window_set_title(GTK_WINDOW(window), valid);
    g_free(valid);
    gtk_window_set_default_size(GTK_WINDOW(window), logicalSize(width, 800), logicalSize(height, 600));

    w->area = ui_gtk_area_new(key);
    gtk_widget_set_can_focus(w->area, TRUE);
    gtk_widget_add_events(w->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                       GDK_TOUCH_MASK | GDK_TOUCHPAD_GESTURE_MASK);
    gtk_container_add(GTK_CONTAINER(window), w->area);

    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), w);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), w);
    g_signal_connect(window, "key-release-event", G_CALLBACK(onKey), w);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(onFocusIn), w);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(onFocusOut), w);
    g_signal_connect(w->area, "draw", G_CALLBACK(onDraw), w);
    g_signal_connect(w->area, "size-allocate", G_CALLBACK(onSizeAllocate), w);
    g_signal_connect(w->area, "notify::scale-factor", G_CALLBACK(onScaleChanged), w);
    g_signal_connect(w->area, "button-press-event", G_CALLBACK(onButton), w);
    g_signal_connect(w->area, "button-release-event", G_CALLBACK(onButton), w);
    g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(onMotion), w);
    g_signal_connect(w->area, "leave-notify-event", G_CALLBACK(onLeave), w);
    g_signal_connect(w->area, "scroll-event", G_CALLBACK(onScroll), w);
    g_signal_connect(w->area, "touch-event", G_CALLBACK(onTouch), w);
    g_signal_connect(w->area, "event", G_CALLBACK(onEvent), w);
    g_signal_connect(w->area, "realize", G_CALLBACK(onRealize), w);

    static GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(w->area, GTK_DEST_DEFAULT_ALL, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(w->area, "drag-data-received", G_CALLBACK(onDrop), w);

    w->im = gtk_im_multicontext_new();
    g_signal_connect(w->im, "commit", G_CALLBACK(onCommit), w);
    g_signal_connect(w->im, "preedit-changed", G_CALLBACK(onPreeditChanged), w);

    // The main window of an application that follows the desktop starts in the desktop's theme.
    if (key == 0 && appearance != 1 && appearance != 2 && s.host) {
        bool dark = systemDark();
        s.dark = dark;
        if (svc::ui_is_dark() != dark) {
            svc::ui_set_dark(dark);
            s.host->needsRebuild = true;
        }
    }
    s.windows.push_back(w);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(w->area);
    return w;
}

void closeWindow(NativeWindow* w) {
    if (!w || w->closing) return;
    ShellState& s = state();
    w->closing = true;
    s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), w), s.windows.end());
    // Browsers inside the window would otherwise keep pointing at its widgets once they are gone.
    ui_webview_window_closed(w);
    if (w->im) {
        g_signal_handlers_disconnect_by_data(w->im, w);
        gtk_im_context_set_client_window(w->im, nullptr);
        g_object_unref(w->im);
        w->im = nullptr;
    }
    if (w->window) {
        g_signal_handlers_disconnect_by_data(w->window, w);
        g_signal_handlers_disconnect_by_data(w->area, w);
        gtk_widget_destroy(w->window);
        w->window = nullptr;
        w->area = nullptr;
    }
    if (s.depth == 0)
        delete w;
    else
        s.closed.push_back(w);
}

void requestRedraw(NativeWindow* w) {
    if (alive(w)) gtk_widget_queue_draw(w->area);
}

void setTitle(NativeWindow* w, std::string_view title) {
    if (!alive(w)) return;
    gchar* valid = g_utf8_make_valid(std::string(title).c_str(), -1);
    gtk_window_set_title(GTK_WINDOW(w->window), valid);
    g_free(valid);
}

void setFullscreen(NativeWindow* w, bool fullscreen) {
    if (!alive(w)) return;
    if (fullscreen)
        gtk_window_fullscreen(GTK_WINDOW(w->window));
    else
        gtk_window_unfullscreen(GTK_WINDOW(w->window));
}

bool isFullscreen(NativeWindow* w) {
    if (!alive(w)) return false;
    GdkWindow* g = gtk_widget_get_window(w->window);
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

void setVisible(NativeWindow* w, bool visible) {
    if (alive(w)) gtk_widget_set_visible(w->window, visible);
}

bool minimised(NativeWindow* w) {
    GdkWindow* g = gtk_widget_get_window(w->window);
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void present(NativeWindow* w) {
    if (!alive(w) || !gtk_widget_get_visible(w->window) || minimised(w)) return;
    if (!gtk_window_is_active(GTK_WINDOW(w->window))) gtk_window_present(GTK_WINDOW(w->window));
}

void minimise(NativeWindow* w) {
    if (alive(w)) gtk_window_iconify(GTK_WINDOW(w->window));
}

bool isMaximised(NativeWindow* w) {
    return alive(w) && gtk_window_is_maximized(GTK_WINDOW(w->window));
}

void setMaximised(NativeWindow* w, bool maximised) {
    if (!alive(w)) return;
    if (maximised)
        gtk_window_maximize(GTK_WINDOW(w->window));
    else
        gtk_window_unmaximize(GTK_WINDOW(w->window));
}

double scaleFactor(NativeWindow* w) {
    return alive(w) ? scaleOf(w) : 1;
}

std::pair<double, double> contentOrigin(NativeWindow*) {
    // Pointer positions are reported relative to the drawing area, which fills the window.
    return {0, 0};
}

void setImeAllowed(NativeWindow* w, bool allowed) {
    if (!alive(w) || !w->im || w->imAllowed == allowed) return;
    w->imAllowed = allowed;
    if (allowed) {
        if (gtk_window_has_toplevel_focus(GTK_WINDOW(w->window))) gtk_im_context_focus_in(w->im);
    } else {
        gtk_im_context_reset(w->im);
        gtk_im_context_focus_out(w->im);
    }
}

void setImeArea(NativeWindow* w, double x, double y, double width, double height) {
    if (!alive(w) || !w->im) return;
    // The area is in the drawing area's coordinates, which count logical pixels as the host does.
    GdkRectangle area{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                      std::max(1, static_cast<int>(std::ceil(width))),
                      std::max(1, static_cast<int>(std::ceil(height)))};
    gtk_im_context_set_cursor_location(w->im, &area);
}

void setCursor(NativeWindow* w, uint8_t shape) {
    if (!alive(w)) return;
    const char* name = ui_gtk_cursor_name(shape);
    GdkWindow* g = gtk_widget_get_window(w->area);
    if (!name || !g) return;
    GdkCursor* cursor = shape == 0 ? nullptr : gdk_cursor_new_from_name(gdk_window_get_display(g), name);
    // A theme without the shape leaves the default arrow.
    gdk_window_set_cursor(g, cursor);
    if (cursor) g_object_unref(cursor);
}

constexpr ShellOps kShell{
    .createLoop = createLoop,
    .runLoop = runLoop,
    .exitLoop = exitLoop,
    .wake = wake,
    .waitUntil = waitUntil,
    .openWindow = openWindow,
    .closeWindow = closeWindow,
    .requestRedraw = requestRedraw,
    .setTitle = setTitle,
    .setVisible = setVisible,
    .present = present,
    .minimise = minimise,
    .isMaximised = isMaximised,
    .setMaximised = setMaximised,
    .setFullscreen = setFullscreen,
    .isFullscreen = isFullscreen,
    .scaleFactor = scaleFactor,
    .contentOrigin = contentOrigin,
    .setImeAllowed = setImeAllowed,
    .setCursor = setCursor,
    .fileDialog = ui_gtk_file_dialog,
    .folderDialog = ui_gtk_folder_dialog,
    .messageBox = ui_gtk_message_box,
    .setImeArea = setImeArea,
};

} // namespace

GtkNestedWait::GtkNestedWait() {
    ++state().waiting;
}

GtkNestedWait::~GtkNestedWait() {
    ShellState& s = state();
    if (--s.waiting == 0 && s.redrawAfterWait) {
        s.redrawAfterWait = false;
        redrawAll();
    }
}

GtkWidget* ui_gtk_dialog_parent(NativeWindow* window) {
    ShellState& s = state();
    if (!window && s.host) window = s.host->native.window;
    return window && alive(window) ? window->window : nullptr;
}

const ShellOps& ui_gtk_shell() {
    return kShell;
}

GtkWidget* ui_gtk_window_widget(NativeWindow* window) {
    return alive(window) ? window->window : nullptr;
}

bool ui_gtk_native_widgets(NativeWindow* window, GtkWidget** toplevel, GtkWidget** area) {
    if (!alive(window)) return false;
    *toplevel = window->window;
    *area = window->area;
    return true;
}

uint64_t ui_gtk_frames_painted() {
    return gFramesPainted.load(std::memory_order_relaxed);
}

} // namespace ui
