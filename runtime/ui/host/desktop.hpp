// Desktop helpers: the installed font families and the metrics of a font, the size and pixels of an
// image file, the clipboard's text, the light or dark appearance, and PDF files drawn with the canvas
// operations.
//
// Every entry reports failure by its result only (an empty list, false, none); none writes the last
// error or raises a runtime error.
//
//     rt::List<rt::Str> families = ui::ui_font_families();            // sorted, each once
//     rt::List<double> m = ui::ui_font_metrics(12, 0, false, std::nullopt);
//     // ascent, descent, line gap, cap height, x-height
//     rt::List<int64_t> px = ui::ui_image_pixels("logo.png"_s);          // 0xRRGGBBAA each
//     ui::ui_clipboard_set_text("abc"_s);
//     bool ok = ui::ui_pdf_write("plan.pdf"_s, "Plan"_s, 595, 842, [](double w, double h) {
//         ui::ui_canvas_line(0, 0, w, h, ui::CanvasColor::rgb(0, 0, 0), 1);
//     });
#pragma once

#include "rt/bytes.hpp"
#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/input/edit.hpp"

#include <cstdint>
#include <optional>

namespace ui {

// ---- fonts ----

// The family names of the installed fonts: none empty or starting with ".", sorted bytewise, each
// once.
rt::List<rt::Str> ui_font_families();
// Ascent, descent, line gap, cap height and x-height of the font that renders "H" at that size,
// weight index (0..8) and slant; family none is the default font. Empty for a size that is not
// finite and positive.
rt::List<double> ui_font_metrics(double size, int64_t weightIndex, bool italic,
                                 const std::optional<rt::Str>& family);

// ---- pictures ----

// [width, height] in pixels of the image's first frame; empty when it can't be opened or decoded.
rt::List<int64_t> ui_image_size(const rt::Str& path);
// width x height pixels of the first frame, rows from the top, each 0xRRGGBBAA with straight alpha;
// empty on any failure.
rt::List<int64_t> ui_image_pixels(const rt::Str& path);

// ---- clipboard ----
// Handles are ui::Clipboard (ui/edit.hpp); ui_clipboard_get_text reads one. The scripted clipboard is
// the handle kind ClipboardKind::Shared, and the system clipboard stands for it while ROVIR_SCRIPT
// is set.

// Puts the text on the system clipboard (on the scripted one while ROVIR_SCRIPT is set); false when
// the clipboard can't be written.
bool ui_clipboard_set_text(const rt::Str& text);
// Replaces the thread's scripted clipboard text.
void ui_clipboard_script_store(const rt::Str& text);

// ---- appearance ----

// The calling thread's appearance flag (true for dark).
bool ui_is_dark();
// The desktop's colour-scheme preference: true for dark, false for light or no preference, none
// when the setting can't be read. While ROVIR_SCRIPT is set it is never read (the script sets the
// appearance), and the answer is none.
std::optional<bool> ui_desktop_prefers_dark();

// ---- PDF ----

// The largest page side in points.
inline constexpr double kPdfMaxPageSide = 14400;

// Records the closure on a width x height canvas (in points, each 1..14400) in the light appearance,
// with page breaks (ui_canvas_new_page) allowed, and writes it as a PDF file with the title in the
// document information; texts are real text in embedded font subsets (ui/pdf.hpp). The file is
// written whole beside its final name and renamed over it, so a failed write leaves no damaged file.
// False for a bad size (the closure is then not called) or when the file can't be written.
bool ui_pdf_write(const rt::Str& path, const rt::Str& title, double width, double height,
                  const DrawingClosure& closure);
// The bytes of a PDF document with one page per recorded page (sized by the page, in points).
rt::Bytes ui_pdf_document(const rt::Str& title, const rt::List<CanvasPage>& pages);

} // namespace ui
