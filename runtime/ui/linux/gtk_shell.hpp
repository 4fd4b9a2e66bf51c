// The window and event-loop shell of the interactive run, on GTK 3: one GtkWindow with one
// GtkDrawingArea per host window, the host's idle step as a GSource on the GLib main context, and
// a GtkIMMulticontext per window for input methods. It is installed only for the interactive run;
// under ROVIR_SCRIPT nothing here is touched and no display is needed.
//
//     ui::ui_set_shell(&ui::ui_gtk_shell());   // done by ui_linux_install_backends (backends.hpp)
//
// The GDK-to-WindowEvent translation is kept in pure functions below (no display needed), so that
// key names, modifier bits and scroll deltas can be checked on their own:
//
//     ui::WindowEvent::Keyboard k = ui::ui_gtk_keyboard(GDK_KEY_Return, true, false);   // named "enter"
#pragma once

#include "ui/host/app.hpp"
#include "ui/input/window_event.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

typedef struct _GtkWidget GtkWidget;

namespace ui {

// The GTK shell (the same table every time).
const ShellOps& ui_gtk_shell();

// The toplevel widget of a shell window (for tests that play the window manager).
GtkWidget* ui_gtk_window_widget(NativeWindow* window);
// How many frames the shell has painted into its windows since the start of the process.
uint64_t ui_gtk_frames_painted();

// ---- translation of GDK events (pure) ----

// A key event: the host's name for a named key, the typed characters for a character key, or
// `unnamed` for keys the host has no name for (F13 and above, media keys, Caps Lock, AltGr, dead
// keys). The text is what a press types: the characters of a character key, a blank for Space,
// nothing for other named keys and for releases.
WindowEvent::Keyboard ui_gtk_keyboard(uint32_t keyval, bool pressed, bool repeat);

// The modifier flags after a key event or with a pointer event: GDK reports the state before the
// event, so a modifier key's own press or release is applied on top of it (keyval 0 for none).
WindowEvent::ModifiersChanged ui_gtk_modifiers(uint32_t state, uint32_t keyval, bool pressed);

// Whether a key press is a repeat of a key that is held down (GDK 3 does not say): `down` keeps
// the hardware codes of the keys that are down.
bool ui_gtk_key_repeat(std::unordered_set<uint16_t>& down, uint16_t keycode, bool pressed);

// A wheel event from a GDK scroll direction (0 up, 1 down, 2 left, 3 right, 4 smooth with the
// deltas): line deltas that are positive upwards and to the left, as the host expects. None for
// a smooth event without movement (the end of a touchpad scroll).
std::optional<WindowEvent::MouseWheel> ui_gtk_wheel(int direction, double dx, double dy);

// The host's button number (0 left, 1 right, 2 middle) of a GDK button; none for the others.
std::optional<uint32_t> ui_gtk_button(uint32_t button);

// The change of a touchpad pinch's scale since its last event (phase 0 begin, 1 update, 2 end,
// 3 cancel); `last` carries the scale between events. None when there is nothing to report.
std::optional<double> ui_gtk_pinch_delta(double& last, int phase, double scale);

// The byte offset of a preedit caret that GDK gives in characters (clamped to the text).
uint64_t ui_gtk_preedit_caret(std::string_view text, int64_t characters);

// The cursor name of a pointer shape (0 arrow ... 12 zoom out); null for shapes that select none.
const char* ui_gtk_cursor_name(uint8_t shape);

// Whether the desktop asks for dark windows: the colour-scheme setting ("prefer-dark"; "prefer-light"
// says no whatever the rest says), the
// preference for a dark theme, or a theme whose name marks it dark ("Adwaita-dark", "Name:dark").
bool ui_gtk_theme_dark(std::string_view themeName, bool preferDark, std::string_view colorScheme);

// The text of "text/html" clipboard data as UTF-8: some programs offer it as UTF-16 (with or
// without a byte-order mark); trailing NUL characters are dropped. Not repaired otherwise.
std::string ui_gtk_html_text(std::string_view bytes);

} // namespace ui
