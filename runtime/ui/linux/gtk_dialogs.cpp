// The desktop's modal dialogs of the interactive run: the file and folder choosers (a native chooser,
// so a portal can stand in for it) and the message box.
#include "ui/host/dialogs.hpp"
#include "ui/linux/gtk_internal.hpp"

#include <gtk/gtk.h>

#include <cctype>

namespace ui {

namespace {

// "*.dxf" that also matches PLAN.DXF: the pattern's letters in both cases.
std::string anyCasePattern(std::string_view extension) {
    std::string pattern = "*.";
    for (char ch : extension) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (std::isalpha(u)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(u));
            pattern += static_cast<char>(std::toupper(u));
            pattern += ']';
        } else if (ch == '*' || ch == '?' || ch == '[' || ch == ']' || ch == '\\') {
            // Glob characters of an extension are matched as themselves.
            pattern += '[';
            pattern += ch;
            pattern += ']';
        } else {
            pattern += ch;
        }
    }
    return pattern;
}

std::optional<std::string> runChooser(GtkFileChooserNative* chooser) {
    std::optional<std::string> chosen;
    gint response;
    {
        GtkNestedWait wait;
        response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser));
    }
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            chosen = std::string(name);
            g_free(name);
        }
    }
    g_object_unref(chooser);
    return chosen;
}

GtkWindow* parentOf(NativeWindow* window) {
    GtkWidget* w = ui_gtk_dialog_parent(window);
    return w ? GTK_WINDOW(w) : nullptr;
}

} // namespace

std::optional<std::string> ui_gtk_file_dialog(NativeWindow* parent, const FileDialogSetup& setup, bool save,
                                              std::string_view name) {
    std::string title = setup.title;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.empty() ? nullptr : title.c_str(), parentOf(parent),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    if (setup.filter) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, setup.filter->name.c_str());
        for (const std::string& e : setup.filter->extensions)
            gtk_file_filter_add_pattern(filter, anyCasePattern(e).c_str());
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter); // the chooser takes it
    }
    if (save) {
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
        if (!name.empty())
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), std::string(name).c_str());
    }
    return runChooser(chooser);
}

std::optional<std::string> ui_gtk_folder_dialog(NativeWindow* parent, std::string_view title) {
    std::string t(title);
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(t.empty() ? nullptr : t.c_str(), parentOf(parent),
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    return runChooser(chooser);
}

int ui_gtk_message_box(NativeWindow* parent, const MessageBoxRequest& request, std::string&) {
    GtkMessageType type = request.level == 1     ? GTK_MESSAGE_WARNING
                          : request.level == 2   ? GTK_MESSAGE_ERROR
                          : request.confirmation ? GTK_MESSAGE_QUESTION
                                                 : GTK_MESSAGE_INFO;
    // The message goes in as an argument, never as a format.
    GtkWidget* dialog = gtk_message_dialog_new(
        parentOf(parent), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        type, GTK_BUTTONS_NONE, "%s", request.message.c_str());
    if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    if (request.confirmation)
        gtk_dialog_add_button(GTK_DIALOG(dialog),
                              request.cancelText.empty() ? "_Cancel" : request.cancelText.c_str(),
                              GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog),
                          request.confirmText.empty() ? "_OK" : request.confirmText.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gint response;
    {
        GtkNestedWait wait;
        response = gtk_dialog_run(GTK_DIALOG(dialog));
    }
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES ? kBoxOk : kBoxDismissed;
}

} // namespace ui
