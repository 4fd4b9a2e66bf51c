// WebKitGTK behind the web view engine interface. The library is opened with dlopen and only the
// entry points below are looked up. A window that gets its first browser has its drawing area moved
// into an overlay whose top layer is a fixed container: browsers sit there at their views' places,
// and the pointer passes through the layer everywhere else.
//
// The page gets no channel to the application: no script message handlers are registered, requests
// for new windows are left unanswered (so none opens), developer tools are off, and pages from files
// may not read other files. Widget changes never happen inside a paint: they wait for GTK's idle.
#include "ui/linux/webview_webkit.hpp"
#include "ui/linux/dl_symbol.hpp"

#include "ui/linux/gtk_internal.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace ui {

namespace {

struct Library {
    bool ok = false;
    GtkWidget* (*create)() = nullptr;
    void (*loadUri)(GtkWidget*, const char*) = nullptr;
    void (*loadHtml)(GtkWidget*, const char*, const char*) = nullptr;
    GObject* (*settings)(GtkWidget*) = nullptr;
};

const Library& library() {
    static const Library lib = [] {
        Library l;
        void* h = dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!h) return l;
        l.ok = ui_dl_find(h, "webkit_web_view_new", l.create) &&
               ui_dl_find(h, "webkit_web_view_load_uri", l.loadUri) &&
               ui_dl_find(h, "webkit_web_view_load_html", l.loadHtml) &&
               ui_dl_find(h, "webkit_web_view_get_settings", l.settings);
        return l;
    }();
    return lib;
}

// The layer of browsers over a window's drawing area, made on first use.
GtkWidget* browserLayer(NativeWindow* window) {
    static std::unordered_map<GtkWidget*, GtkWidget*> layers; // top-level window -> fixed layer
    GtkWidget* top = nullptr;
    GtkWidget* area = nullptr;
    if (!ui_gtk_native_widgets(window, &top, &area)) return nullptr;
    auto it = layers.find(top);
    if (it != layers.end()) return it->second;
    GtkWidget* overlay = gtk_overlay_new();
    g_object_ref(area);
    gtk_container_remove(GTK_CONTAINER(top), area);
    gtk_container_add(GTK_CONTAINER(overlay), area);
    g_object_unref(area);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), fixed);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), fixed, TRUE);
    gtk_container_add(GTK_CONTAINER(top), overlay);
    gtk_widget_show_all(overlay);
    gtk_widget_grab_focus(area);
    // The layer goes with its window.
    g_signal_connect(top, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) { layers.erase(w); }), nullptr);
    layers.emplace(top, fixed);
    return fixed;
}

class WebKitBrowser : public WebBrowser {
public:
    WebKitBrowser(const Library& lib, GtkWidget* layer, GtkWidget* view, int scale)
        : lib_(lib), layer_(layer), view_(view), scale_(scale > 0 ? scale : 1) {}

    void setBounds(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
        x_ = left / scale_;
        y_ = top / scale_;
        w_ = std::max(0, (right - left) / scale_);
        h_ = std::max(0, (bottom - top) / scale_);
        schedule();
    }
    void setVisible(bool visible) override {
        visible_ = visible;
        schedule();
    }
    void navigate(std::string_view address) override {
        uri_ = std::string(address);
        html_.reset();
        schedule();
    }
    void showHtml(std::string_view html) override {
        html_ = std::string(html);
        uri_.reset();
        schedule();
    }
    void close() override {
        closed_ = true;
        schedule();
    }

private:
    void schedule() {
        if (pending_) return;
        pending_ = true;
        g_idle_add(
            +[](gpointer data) -> gboolean {
                static_cast<WebKitBrowser*>(data)->flush();
                return G_SOURCE_REMOVE;
            },
            this);
    }
    // Applies what was asked since the last idle; a closed browser is freed here, after its last use.
    void flush() {
        pending_ = false;
        if (closed_) {
            gtk_widget_destroy(view_);
            g_object_unref(view_);
            delete this;
            return;
        }
        gtk_fixed_move(GTK_FIXED(layer_), view_, x_, y_);
        gtk_widget_set_size_request(view_, std::max(1, w_), std::max(1, h_));
        gtk_widget_set_visible(view_, visible_ && w_ > 0 && h_ > 0);
        // Pages from the application's HTML text get a blank origin: they reach no file and no site.
        if (uri_) lib_.loadUri(view_, uri_->c_str());
        if (html_) lib_.loadHtml(view_, html_->c_str(), nullptr);
        uri_.reset();
        html_.reset();
    }

    const Library& lib_;
    GtkWidget* layer_;
    GtkWidget* view_;
    int scale_;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    bool visible_ = false;
    std::optional<std::string> uri_;
    std::optional<std::string> html_;
    bool pending_ = false;
    bool closed_ = false;
};

// The registry deletes a browser through its close(); the engine's browsers free themselves.
class ClosingBrowser : public WebBrowser {
public:
    explicit ClosingBrowser(WebKitBrowser* inner) : inner_(inner) {}
    ~ClosingBrowser() override = default;
    void setBounds(int32_t l, int32_t t, int32_t r, int32_t b) override { inner_->setBounds(l, t, r, b); }
    void setVisible(bool v) override { inner_->setVisible(v); }
    void navigate(std::string_view a) override { inner_->navigate(a); }
    void showHtml(std::string_view h) override { inner_->showHtml(h); }
    void close() override { inner_->close(); }

private:
    WebKitBrowser* inner_;
};

struct Request {
    NativeWindow* parent;
    uint64_t key;
};

class WebKitEngine : public WebEngine {
public:
    bool installed() override { return library().ok; }
    bool start() override {
        ui_webview_env_completed(true);
        return true;
    }
    void createBrowser(NativeWindow* parent, uint64_t key) override {
        // Made at GTK's next idle, outside the paint that asked.
        g_idle_add(
            +[](gpointer data) -> gboolean {
                Request* r = static_cast<Request*>(data);
                makeBrowser(r->parent, r->key);
                delete r;
                return G_SOURCE_REMOVE;
            },
            new Request{parent, key});
    }

private:
    static void makeBrowser(NativeWindow* parent, uint64_t key) {
        // The window may have closed since the request: its views are then gone from the registry.
        if (!ui_webview_awaits_browser(key, parent)) return;
        const Library& lib = library();
        GtkWidget* layer = browserLayer(parent);
        if (!layer) return;
        GtkWidget* view = lib.create();
        if (!view) return;
        g_object_ref_sink(view);
        if (GObject* settings = lib.settings(view))
            g_object_set(settings, "enable-developer-extras", FALSE, "allow-file-access-from-file-urls",
                         FALSE, "allow-universal-access-from-file-urls", FALSE,
                         "javascript-can-open-windows-automatically", FALSE, nullptr);
        gtk_fixed_put(GTK_FIXED(layer), view, 0, 0);
        int scale = gtk_widget_get_scale_factor(layer);
        auto* browser = new WebKitBrowser(lib, layer, view, scale);
        ui_webview_controller_completed(key, new ClosingBrowser(browser));
    }
};

} // namespace

WebEngine& ui_webkit_engine() {
    static WebKitEngine engine;
    return engine;
}

} // namespace ui
