// The notification-area (tray) icon and the native message queue its clicks arrive through.
// The frame step applies the application's tray declaration through a TrayShell (the desktop's
// status-icon service); the shell posts menu choices and clicks with ui_native_post from its own
// callbacks, and the idle step drains them on the UI thread.
//
//     ui_tray_set_shell(&appIndicatorTray());   // the platform layer, when the service is there
//     ui_tray_apply(host);                      // every frame step
//     ui_native_post({NativeMessage::Kind::TrayCommand, {2, 0}});   // "the first item of the third entry"
//
#pragma once

#include "rt/rt.hpp"
#include "ui/host/app.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// ---- the native message queue ----

struct NativeMessage {
    enum class Kind : uint8_t { TrayCommand = 3, TrayClicked = 4 };
    Kind kind = Kind::TrayClicked;
    std::vector<int64_t> path; // a tray command: entry indexes, one per menu level
};
// Any thread: queues the message and wakes the event loop.
void ui_native_post(NativeMessage message);
// UI thread: handles every queued message; true when there was at least one.
bool ui_native_drain(AppHost& host);

// ---- the tray icon ----

// The description that tells whether the declaration changed: icon name, blank, tooltip, line feed,
// then the menu described from level 0.
std::string ui_tray_signature(const TrayDeclaration& tray);

// What a popup menu is filled into; a submenu's entries go between beginSubmenu and endSubmenu.
struct TrayMenuSink {
    virtual ~TrayMenuSink() = default;
    virtual void item(int64_t id, std::string_view title, bool enabled, bool checked) = 0;
    virtual void separator() = 0;
    // False when the submenu can't be made: its entries are then left out.
    virtual bool beginSubmenu(std::string_view title, bool enabled) = 0;
    virtual void endSubmenu() = 0;
};
// Fills a menu with the entries; each item's identifier is its position in `commands` from 1, and
// `commands` receives its index path.
void ui_tray_fill_menu(TrayMenuSink& sink, const std::vector<MenuEntry>& entries, std::vector<int64_t>& path,
                       std::vector<std::vector<int64_t>>& commands);
// The item with identifier `id` was chosen: posts its path; 0 (dismissed) or an unknown id posts nothing.
void ui_tray_choose(const std::vector<std::vector<int64_t>>& commands, int64_t id);

// The desktop's status-icon service.
struct TrayShell {
    virtual ~TrayShell() = default;
    // Shows the icon or updates the shown one. `rgba` is 32 x 32 straight RGBA pixels.
    virtual void show(const std::vector<uint8_t>& rgba, std::string_view tooltip,
                      const std::vector<MenuEntry>& menu) = 0;
    virtual void remove() = 0;
    // Whether the panel the icon sits on is light (the icon is then drawn black).
    virtual bool lightPanel() { return false; }
};
void ui_tray_set_shell(TrayShell* shell);

// Shows, updates or removes the icon as the host's declaration says; the desktop is touched only
// when the declaration's signature changed.
void ui_tray_apply(AppHost& host);
// Removes the icon at the end of the run.
void ui_tray_end();

// The 32 x 32 picture of a built-in icon in the colour (straight RGBA); transparent when the name
// is unknown or the picture can't be drawn.
std::vector<uint8_t> ui_tray_icon_pixels(std::string_view iconName, bool black);

// Copies a text into a fixed buffer of `capacity` UTF-16 units ending with a zero unit; a text that
// does not fit is cut at a character boundary. Returns the number of units before the zero.
size_t ui_tray_copy_text(std::string_view text, char16_t* buffer, size_t capacity);

// The tray declaration of the main window's tree (the build round stores it in the host).
void ui_tray_assemble(AppHost& host);

} // namespace ui
