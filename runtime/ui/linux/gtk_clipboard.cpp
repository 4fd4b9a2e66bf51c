// The desktop's clipboard (GtkClipboard, the CLIPBOARD selection) as the system clipboard of the
// text views: plain text, and HTML together with its plain text for rich text.
#include "ui/input/edit.hpp"
#include "ui/linux/gtk_internal.hpp"
#include "ui/linux/gtk_shell.hpp"

#include <gtk/gtk.h>

#include <string>

namespace ui {

namespace {

constexpr guint kHtmlTarget = 1;

GtkClipboard* board() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

GdkAtom htmlAtom() {
    return gdk_atom_intern_static_string("text/html");
}

std::optional<rt::Str> getText() {
    gchar* text = nullptr;
    {
        GtkNestedWait wait;
        text = gtk_clipboard_wait_for_text(board());
    }
    if (!text) return std::nullopt;
    std::optional<rt::Str> out = rt::Str::fromUtf8Lossy(text);
    g_free(text);
    return out;
}

bool setText(const rt::Str& text) {
    std::string bytes(text.view());
    gtk_clipboard_set_text(board(), bytes.data(), static_cast<gint>(bytes.size()));
    gtk_clipboard_set_can_store(board(), nullptr, 0);
    return true;
}

struct RichContent {
    std::string html;
    std::string plain;
};

void provideRich(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
    const auto* content = static_cast<const RichContent*>(data);
    if (info == kHtmlTarget)
        gtk_selection_data_set(selection, htmlAtom(), 8,
                               reinterpret_cast<const guchar*>(content->html.data()),
                               static_cast<gint>(content->html.size()));
    else
        gtk_selection_data_set_text(selection, content->plain.data(),
                                    static_cast<gint>(content->plain.size()));
}

void dropRich(GtkClipboard*, gpointer data) {
    delete static_cast<RichContent*>(data);
}

bool setHtml(const rt::Str& html, const rt::Str& plain) {
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(list, htmlAtom(), 0, kHtmlTarget);
    gtk_target_list_add_text_targets(list, 0);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    auto* content = new RichContent{std::string(html.view()), std::string(plain.view())};
    bool taken = gtk_clipboard_set_with_data(board(), targets, static_cast<guint>(count), provideRich,
                                             dropRich, content);
    if (!taken)
        delete content;
    else
        gtk_clipboard_set_can_store(board(), nullptr, 0);
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
    return taken;
}

std::optional<rt::Str> getHtml() {
    GtkSelectionData* selection = nullptr;
    {
        GtkNestedWait wait;
        selection = gtk_clipboard_wait_for_contents(board(), htmlAtom());
    }
    if (!selection) return std::nullopt;
    const guchar* data = gtk_selection_data_get_data(selection);
    gint length = gtk_selection_data_get_length(selection);
    std::optional<rt::Str> out;
    if (data && length > 0)
        out = rt::Str::fromUtf8Lossy(ui_gtk_html_text(
            std::string_view(reinterpret_cast<const char*>(data), static_cast<size_t>(length))));
    gtk_selection_data_free(selection);
    return out;
}

} // namespace

void ui_gtk_clipboard_install() {
    SystemClipboard system;
    system.getText = getText;
    system.setText = setText;
    system.setHtml = setHtml;
    system.getHtml = getHtml;
    ui_clipboard_install_system(system);
}

void ui_gtk_clipboard_store() {
    GtkNestedWait wait;
    gtk_clipboard_store(board());
}

} // namespace ui
