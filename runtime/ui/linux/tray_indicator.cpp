// The status-icon service on libayatana-appindicator3. The library is opened with dlopen and the few
// entry points used are looked up by name. The indicator shows a picture file, so each new icon is
// written as a PNG into the user's private runtime folder and the previous one is removed. The
// indicator opens its menu on a click; a middle click (its secondary activation) shows the main
// window, as a left click on the icon does elsewhere.
#include "ui/linux/tray_indicator.hpp"
#include "ui/linux/dl_symbol.hpp"

#include "ui/paint/picture.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ui {

namespace {

constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusPassive = 0;
constexpr int kStatusActive = 1;

struct Library {
    void* (*create)(const char*, const char*, int) = nullptr;
    void (*setStatus)(void*, int) = nullptr;
    void (*setMenu)(void*, GtkMenu*) = nullptr;
    void (*setIcon)(void*, const char*, const char*) = nullptr;
    void (*setTitle)(void*, const char*) = nullptr;
    void (*setSecondaryTarget)(void*, GtkWidget*) = nullptr;
};

// Fills a GTK menu; a chosen item posts its path through the native queue.
struct GtkMenuSink : TrayMenuSink {
    std::vector<GtkWidget*> stack;

    static void onActivate(GtkMenuItem*, gpointer data);

    void append(GtkWidget* item) {
        gtk_menu_shell_append(GTK_MENU_SHELL(stack.back()), item);
        gtk_widget_show(item);
    }
    void item(int64_t id, std::string_view title, bool enabled, bool checked) override {
        std::string label(title);
        GtkWidget* w = checked ? gtk_check_menu_item_new_with_label(label.c_str())
                               : gtk_menu_item_new_with_label(label.c_str());
        if (checked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), TRUE);
        gtk_widget_set_sensitive(w, enabled);
        g_signal_connect(w, "activate", G_CALLBACK(onActivate), GINT_TO_POINTER(static_cast<gint>(id)));
        append(w);
    }
    void separator() override { append(gtk_separator_menu_item_new()); }
    bool beginSubmenu(std::string_view title, bool enabled) override {
        std::string label(title);
        GtkWidget* w = gtk_menu_item_new_with_label(label.c_str());
        gtk_widget_set_sensitive(w, enabled);
        GtkWidget* sub = gtk_menu_new();
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sub);
        append(w);
        stack.push_back(sub);
        return true;
    }
    void endSubmenu() override { stack.pop_back(); }
};

class IndicatorTray : public TrayShell {
public:
    explicit IndicatorTray(const Library& lib) : lib_(lib) {}

    void show(const std::vector<uint8_t>& rgba, std::string_view tooltip,
              const std::vector<MenuEntry>& menu) override {
        std::string title(tooltip);
        std::string icon = writeIcon(rgba);
        if (!indicator_) {
            std::string id = "zedarez-" + std::to_string(::getpid());
            indicator_ = lib_.create(id.c_str(), icon.c_str(), kCategoryApplicationStatus);
            if (!indicator_) return;
        }
        if (!icon.empty()) lib_.setIcon(indicator_, icon.c_str(), title.c_str());
        if (lib_.setTitle) lib_.setTitle(indicator_, title.c_str());
        // The menu is rebuilt; the old one goes with its items.
        commands_.clear();
        GtkWidget* root = gtk_menu_new();
        GtkMenuSink sink;
        sink.stack.push_back(root);
        std::vector<int64_t> path;
        ui_tray_fill_menu(sink, menu, path, commands_);
        GtkWidget* show = gtk_menu_item_new_with_label("Show");
        gtk_menu_shell_append(GTK_MENU_SHELL(root), show); // hidden: only the middle click reaches it
        g_signal_connect(show, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer) {
                             ui_native_post({NativeMessage::Kind::TrayClicked, {}});
                         }),
                         nullptr);
        lib_.setMenu(indicator_, GTK_MENU(root));
        if (lib_.setSecondaryTarget) lib_.setSecondaryTarget(indicator_, show);
        lib_.setStatus(indicator_, kStatusActive);
    }

    void remove() override {
        if (indicator_) {
            lib_.setStatus(indicator_, kStatusPassive);
            g_object_unref(indicator_);
            indicator_ = nullptr;
        }
        if (!iconPath_.empty()) std::remove(iconPath_.c_str());
        iconPath_.clear();
    }

    static const std::vector<std::vector<int64_t>>& commands() { return commands_; }

private:
    // Writes the picture as a new file (the indicator reloads only a new name); "" when it can't.
    std::string writeIcon(const std::vector<uint8_t>& rgba) {
        const char* dir = g_get_user_runtime_dir();
        if (!dir || rgba.size() < 32 * 32 * 4) return iconPath_;
        std::string path = std::string(dir) + "/zedarez-tray-" + std::to_string(::getpid()) + "-" +
                           std::to_string(++serial_) + ".png";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return iconPath_;
        bool ok = ui_png_write(f, 32, 32, rgba.data());
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::remove(path.c_str());
            return iconPath_;
        }
        if (!iconPath_.empty()) std::remove(iconPath_.c_str());
        iconPath_ = path;
        return path;
    }

    const Library& lib_;
    void* indicator_ = nullptr;
    std::string iconPath_;
    uint64_t serial_ = 0;
    static inline std::vector<std::vector<int64_t>> commands_;
};

void GtkMenuSink::onActivate(GtkMenuItem*, gpointer data) {
    ui_tray_choose(IndicatorTray::commands(), GPOINTER_TO_INT(data));
}

} // namespace

TrayShell* ui_indicator_tray() {
    static Library lib;
    static IndicatorTray* tray = []() -> IndicatorTray* {
        void* h = dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!h) return nullptr;
        bool all = ui_dl_find(h, "app_indicator_new", lib.create) &&
                   ui_dl_find(h, "app_indicator_set_status", lib.setStatus) &&
                   ui_dl_find(h, "app_indicator_set_menu", lib.setMenu) &&
                   ui_dl_find(h, "app_indicator_set_icon_full", lib.setIcon);
        if (!all) return nullptr;
        ui_dl_find(h, "app_indicator_set_title", lib.setTitle);
        ui_dl_find(h, "app_indicator_set_secondary_activate_target", lib.setSecondaryTarget);
        return new IndicatorTray(lib);
    }();
    return tray;
}

} // namespace ui
