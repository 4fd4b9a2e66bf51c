// What the files of the GTK shell share among themselves (not for the rest of the toolkit).
//
//     { ui::GtkNestedWait wait; text = gtk_clipboard_wait_for_text(board); }
#pragma once

#include "ui/host/app.hpp"

#include <optional>
#include <string>
#include <string_view>

typedef struct _GtkWidget GtkWidget;

namespace ui {

// Marks a wait that runs a nested GLib main loop (reading the clipboard): while it lasts the host
// is in the middle of an operation, so the shell neither runs the idle step nor hands it events.
struct GtkNestedWait {
    GtkNestedWait();
    ~GtkNestedWait();
    GtkNestedWait(const GtkNestedWait&) = delete;
    GtkNestedWait& operator=(const GtkNestedWait&) = delete;
};

// Makes the desktop's clipboard the system clipboard of the text views (interactive runs only).
void ui_gtk_clipboard_install();
// Hands what this program put on the clipboard to a clipboard manager, so that it outlives the run.
void ui_gtk_clipboard_store();

// The drawing area of a window: a GtkDrawingArea whose accessible shows the window's tree.
GtkWidget* ui_gtk_area_new(WindowKey key);
// Makes the drawing areas' accessibles the accessibility bridge of the windows.
void ui_gtk_access_install();

// The toplevel that a modal dialog belongs to: the window's, or the active window's when it is null;
// null when there is none.
GtkWidget* ui_gtk_dialog_parent(NativeWindow* window);
// The desktop's file chooser and message dialog, modal (see ShellOps).
std::optional<std::string> ui_gtk_file_dialog(NativeWindow* parent, const FileDialogSetup& setup, bool save,
                                              std::string_view name);
std::optional<std::string> ui_gtk_folder_dialog(NativeWindow* parent, std::string_view title);
int ui_gtk_message_box(NativeWindow* parent, const MessageBoxRequest& request, std::string& label);
// The top-level window and the drawing area of an open native window (web views are placed over
// the area); false when the window is gone.
bool ui_gtk_native_widgets(NativeWindow* window, GtkWidget** toplevel, GtkWidget** area);

} // namespace ui
