// The desktop's file, folder and message dialogs, and the toast: a short message at the bottom of the
// window that goes away by itself.
//
// The dialogs are modal and run on the UI thread. Under a script (ROVIR_SCRIPT set) nothing is shown:
// file and folder dialogs and confirmations take the next scripted answer, and message boxes write
// their scripted line to standard output.
//
//     std::optional<rt::Str> path = ui::ui_file_dialog(1, "Save Plan"_s, "plan"_s, {"dxf"_s});
//     if (path) save(*path);                                // "…/plan.dxf": the extension is added
//     if (ui::ui_alert(1, "Delete"_s, "Really?"_s, "Delete"_s, "Keep"_s, 1)) erase();
//     ui::ui_toast("Saved"_s, 2.5);
#pragma once

#include "rt/rt.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct AppHost;

// ---- what the shell is asked to show ----

struct FileDialogFilter {
    std::string name;                    // ".dxf, .dwg"
    std::vector<std::string> extensions; // without dots
};
struct FileDialogSetup {
    std::string title; // empty: the desktop's own
    std::optional<FileDialogFilter> filter;
};
// The settings of a file dialog: the title, and one filter made of every extension (none without).
// The extensions must already be stripped of their leading dots.
FileDialogSetup ui_file_dialog_setup(std::string_view title, const std::vector<std::string>& extensions);

// Level 1 warning, 2 error, anything else information.
struct MessageBoxRequest {
    bool confirmation = false; // two buttons (confirm and cancel) instead of one
    std::string title;
    std::string message;
    std::string confirmText;
    std::string cancelText;
    uint64_t level = 0;
};
// What a message box reports: dismissed (closed, Cancel, No), OK or Yes, or a button of its own whose
// label comes with it.
enum MessageBoxAnswer : int { kBoxDismissed = 0, kBoxOk = 1, kBoxCustom = 2 };

// A chosen path as text: bytes that are not UTF-8 become U+FFFD.
rt::Str ui_dialog_path_text(std::string_view bytes);

// ---- the calls of the application ----

// Kind's low byte 0: open one existing file; anything else: save. Extensions lose their leading dots;
// a save answer without one of them gets the first. None when dismissed or cancelled.
std::optional<rt::Str> ui_file_dialog(int32_t kind, const rt::Str& title, const rt::Str& defaultName,
                                      const rt::List<rt::Str>& extensions);
std::optional<rt::Str> ui_folder_dialog(const rt::Str& title);
// Kind's low byte 0: an alert with one button; anything else: a confirmation with two. True when
// confirmed (an alert under a script is always confirmed).
bool ui_alert(int32_t kind, const rt::Str& title, const rt::Str& message, const rt::Str& confirmText,
              const rt::Str& cancelText, uint64_t level);

// ---- the toast ----

// Puts `message` on screen for `seconds` (not finite: 2.5; negative: 0). An empty message takes the
// toast away. There is only ever one: a new one replaces the old at once.
void ui_toast(const rt::Str& message, double seconds);
struct ToastSlot {
    rt::Str text;
    double deadline = 0; // AppTime seconds
};
// The UI thread's pending toast.
std::optional<ToastSlot>& ui_toast_slot();
// Lays the toast out in the active window, or removes it once due; true when it appeared, changed
// its text or went away.
bool ui_toast_update(AppHost& host);
// When the pending toast is due, for the event loop's wake-up.
std::optional<double> ui_toast_deadline();

} // namespace ui
