// The file, folder and message dialogs (the shell's, or scripted answers under ROVIR_SCRIPT) and the
// toast slot with its layout in the active window.
#include "ui/host/dialogs.hpp"

#include "rt/env.hpp"
#include "ui/host/app.hpp"
#include "ui/view/layout.hpp"
#include "ui/host/script.hpp"
#include "ui/host/services.hpp"
#include "ui/text/text_service.hpp"
#include "ui/view/context.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

bool scripted() {
    return std::getenv("ROVIR_SCRIPT") != nullptr;
}

void printLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

std::vector<std::string> strippedExtensions(const rt::List<rt::Str>& extensions) {
    std::vector<std::string> out;
    for (const rt::Str& e : extensions) {
        std::string_view v = e.view();
        while (!v.empty() && v.front() == '.')
            v.remove_prefix(1);
        out.emplace_back(v);
    }
    return out;
}

// The next scripted answer as a text; a cancel or an empty queue gives none.
std::optional<rt::Str> scriptedText() {
    std::optional<ScriptAnswer> a = ui_script_answer_take();
    if (!a || a->cancel) return std::nullopt;
    return a->text;
}

// An answer that ends in one of the extensions stays as it is; a save answer gets the first.
rt::Str withExtension(const rt::Str& answer, const std::vector<std::string>& extensions, bool save) {
    std::string lower(answer.lowercased().view());
    for (const std::string& e : extensions) {
        std::string suffix = "." + std::string(rt::Str(e).lowercased().view());
        if (lower.size() >= suffix.size() &&
            lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
            return answer;
    }
    if (!save || extensions.empty()) return answer;
    return rt::Str(std::string(answer.view()) + "." + extensions.front());
}


} // namespace

FileDialogSetup ui_file_dialog_setup(std::string_view title, const std::vector<std::string>& extensions) {
    FileDialogSetup setup;
    setup.title = std::string(title);
    if (!extensions.empty()) {
        FileDialogFilter filter;
        for (const std::string& e : extensions) {
            if (!filter.name.empty()) filter.name += ", ";
            filter.name += "." + e;
        }
        filter.extensions = extensions;
        setup.filter = std::move(filter);
    }
    return setup;
}

rt::Str ui_dialog_path_text(std::string_view bytes) {
    return rt::Str::fromUtf8Lossy(bytes);
}

std::optional<rt::Str> ui_file_dialog(int32_t kind, const rt::Str& title, const rt::Str& defaultName,
                                      const rt::List<rt::Str>& extensions) {
    bool save = (kind & 0xFF) != 0;
    std::vector<std::string> stripped = strippedExtensions(extensions);
    std::optional<rt::Str> answer;
    if (scripted()) {
        answer = scriptedText();
    } else if (const ShellOps* shell = ui_shell(); shell && shell->fileDialog) {
        FileDialogSetup setup = ui_file_dialog_setup(title.view(), stripped);
        std::optional<std::string> path =
            shell->fileDialog(nullptr, setup, save, save ? defaultName.view() : std::string_view());
        if (path) answer = ui_dialog_path_text(*path);
    }
    if (!answer) return std::nullopt;
    return withExtension(*answer, stripped, save);
}

std::optional<rt::Str> ui_folder_dialog(const rt::Str& title) {
    if (scripted()) return scriptedText();
    const ShellOps* shell = ui_shell();
    if (!shell || !shell->folderDialog) return std::nullopt;
    std::optional<std::string> path = shell->folderDialog(nullptr, title.view());
    if (!path) return std::nullopt;
    return ui_dialog_path_text(*path);
}

bool ui_alert(int32_t kind, const rt::Str& title, const rt::Str& message, const rt::Str& confirmText,
              const rt::Str& cancelText, uint64_t level) {
    bool confirmation = (kind & 0xFF) != 0;
    if (scripted()) {
        std::string line = confirmation ? "Confirm " : "Alert ";
        line += title.view();
        if (!message.empty()) {
            line += " ";
            line += message.view();
        }
        if (confirmation) {
            line += " [";
            line += cancelText.view();
            line += "] [";
            line += confirmText.view();
            line += "]";
        }
        printLine(line + "\n");
        if (!confirmation) return true;
        return scriptedText().has_value();
    }
    const ShellOps* shell = ui_shell();
    if (!shell || !shell->messageBox) return false;
    MessageBoxRequest request;
    request.confirmation = confirmation;
    request.title = std::string(title.view());
    request.message = std::string(message.view());
    request.confirmText = std::string(confirmText.view());
    request.cancelText = std::string(cancelText.view());
    request.level = level;
    std::string label;
    int answer = shell->messageBox(nullptr, request, label);
    return answer == kBoxOk || (answer == kBoxCustom && label == request.confirmText);
}

// ---- the toast ----

std::optional<ToastSlot>& ui_toast_slot() {
    if (!ui_context().toast) ui_context().toast = new std::optional<ToastSlot>();
    return *ui_context().toast;
}

void ui_toast(const rt::Str& message, double seconds) {
    rt::Str text(std::string(message.view()));
    double duration = std::isfinite(seconds) ? std::max(seconds, 0.0) : 2.5;
    std::optional<ToastSlot>& slot = ui_toast_slot();
    if (text.empty()) {
        slot.reset();
        return;
    }
    slot = ToastSlot{std::move(text), ui_app_time() + duration};
}

std::optional<double> ui_toast_deadline() {
    if (!ui_context().toast || !*ui_context().toast) return std::nullopt;
    return (*ui_context().toast)->deadline;
}

bool ui_toast_update(AppHost& host) {
    std::optional<ToastSlot>& slot = ui_toast_slot();
    if (slot && ui_app_time() >= slot->deadline) slot.reset();
    std::optional<ShownTooltip>& shown = host.view.toast;
    if (!slot) {
        bool was = shown.has_value();
        shown.reset();
        return was;
    }
    rt::Str text = slot->text;
    const HostWindow& w = host.view.window;
    ViewTextStyle style;
    style.size = 13;
    style.weight = 500;
    style.colour = 0xFFFFFFFFu;
    const svc::TextService& service = w.text ? *w.text : svc::simpleTextService();
    TextResult laid = ui_layout_text(service, text.view(), style, true, std::max(w.clientWidth - 80, 80.0));
    ShownTooltip toast;
    toast.text = text;
    toast.layout = laid.layout;
    toast.width = laid.layout.width() + 32;
    toast.height = laid.layout.height() + 16;
    toast.x = std::round((w.clientWidth - toast.width) * 0.5);
    toast.y = std::round(std::max(w.clientHeight - toast.height - 24, 4.0));
    bool same = shown && shown->text.view() == text.view();
    shown = std::move(toast);
    return !same;
}

} // namespace ui
