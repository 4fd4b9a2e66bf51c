// Where the caret of the focused text view is in window coordinates, and the input method's cursor
// area that follows it after every painted frame (so that candidate windows open next to the caret).
//
//     if (ui::CaretRect c = ui::ui_caret_rect(host); c.present) showBeside(c.x, c.y + c.height);
//     ui::ui_ime_area_update(host); // after the frame: tells the shell when the area changed
#pragma once

#include <optional>

namespace ui {

struct AppHost;

struct CaretRect {
    bool present = false;
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CaretRect&) const = default;
};

// The caret of the focused text view (during a composition: its cursor inside the composed text);
// not present without a focused view with laid-out text.
CaretRect ui_caret_rect(AppHost& host);
// Sends the caret's area to the shell's input method when it differs from the last one sent (or none
// was sent); a caret that went away is forgotten, so that it is sent again when it comes back.
void ui_ime_area_update(AppHost& host);
// The window's part in keeping the caret visible, once per painted frame after the caret moved:
// when the caret comes within 12 units of the content's bottom edge, the view under it scrolls by
// the difference. True when it scrolled (the window wants another frame).
bool ui_window_caret_into_view(AppHost& host);

} // namespace ui
