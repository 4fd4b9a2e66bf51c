// A C++ face for the canvas calls a drawing closure makes on every frame: paths (move, line, arc,
// rectangle, circle, close), stroke and fill, transforms and saved states, clips, text and images.
// Every member is an inline call of the flat canvas routine of the same meaning, so drawing through
// it records exactly the commands the flat calls record; it holds no state of its own.
//
//     ui::Draw d;
//     d.save().translate(10, 10).scale(2);
//     d.beginPath().moveTo(0, 0).lineTo(50, 0).arc(50, 20, 20, -1.57, 1.57).closePath();
//     d.fill(ui::CanvasColor::theme(15)).stroke(ui::CanvasColor::rgb(0, 0, 0), 1);
//     d.text("A-1"_s, 0, 60, 12, ui::CanvasColor::theme(0), {.weight = ui::FontWeight::bold});
//     d.restore();
#pragma once

#include "rt/rt.hpp"
#include "ui/paint/canvas.hpp"
#include "ui/view/view_enums.hpp"

#include <optional>

namespace ui {

// How a canvas text is set: weight, anchor (0..8, see ui_canvas_anchor_factors), rotation in radians,
// outline, slant, family (none: the interface family), kerning and extra letter spacing.
struct DrawTextStyle {
    FontWeight weight = FontWeight::regular;
    int32_t anchor = 0;
    double angle = 0;
    CanvasColor outlineColor = CanvasColor::theme(0);
    double outlineWidth = 0;
    bool italic = false;
    std::optional<rt::Str> family;
    bool kerning = true;
    double letterSpacing = 0;
};

class Draw {
public:
    // ---- transforms and saved states ----
    Draw& save() { return ui_canvas_save(), *this; }
    Draw& restore() { return ui_canvas_restore(), *this; }
    Draw& translate(double dx, double dy) { return ui_canvas_translate(dx, dy), *this; }
    Draw& rotate(double angle) { return ui_canvas_rotate(angle), *this; }
    Draw& scale(double s) { return ui_canvas_scale(s), *this; }
    Draw& scale(double sx, double sy) { return ui_canvas_scale_xy(sx, sy), *this; }

    // ---- paths ----
    Draw& beginPath() { return ui_canvas_begin_path(), *this; }
    Draw& moveTo(double x, double y) { return ui_canvas_move_to(x, y), *this; }
    Draw& lineTo(double x, double y) { return ui_canvas_line_to(x, y), *this; }
    Draw& arc(double cx, double cy, double radius, double startAngle, double endAngle) {
        return ui_canvas_add_arc(cx, cy, radius, startAngle, endAngle), *this;
    }
    Draw& rect(double x, double y, double width, double height, double radius = 0) {
        return ui_canvas_add_rect(x, y, width, height, radius), *this;
    }
    Draw& circle(double cx, double cy, double radius) { return ui_canvas_add_circle(cx, cy, radius), *this; }
    Draw& polyline(const rt::List<double>& coordinates, bool closed) {
        return ui_canvas_add_polyline(coordinates, closed), *this;
    }
    Draw& closePath() { return ui_canvas_close_path(), *this; }

    // ---- paints ----
    Draw& stroke(const CanvasColor& color, double width, const rt::List<double>& dashes = {}) {
        return ui_canvas_stroke_path(color, width, dashes), *this;
    }
    Draw& fill(const CanvasColor& color, bool evenOdd = false) {
        return ui_canvas_fill_path(color, evenOdd), *this;
    }
    Draw& fillRect(double x, double y, double width, double height, const CanvasColor& color,
                   double radius = 0) {
        return ui_canvas_fill_rect(x, y, width, height, color, radius), *this;
    }
    Draw& strokeRect(double x, double y, double width, double height, const CanvasColor& color,
                     double lineWidth = 1, double radius = 0) {
        return ui_canvas_stroke_rect(x, y, width, height, color, lineWidth, radius), *this;
    }
    Draw& line(double x1, double y1, double x2, double y2, const CanvasColor& color, double width = 1) {
        return ui_canvas_line(x1, y1, x2, y2, color, width), *this;
    }

    // ---- clips ----
    Draw& clipRect(double x, double y, double width, double height) {
        return ui_canvas_clip_rect(x, y, width, height), *this;
    }
    // Clips to the current path.
    Draw& clip(bool evenOdd = false) { return ui_canvas_clip_path(evenOdd), *this; }

    // ---- text and images ----
    Draw& text(const rt::Str& text, double x, double y, double size, const CanvasColor& color,
               const DrawTextStyle& style = {}) {
        ui_canvas_text(text, x, y, size, color, static_cast<int32_t>(style.weight), style.anchor, style.angle,
                       style.outlineColor, style.outlineWidth, style.italic, style.family, style.kerning,
                       style.letterSpacing);
        return *this;
    }
    double measureText(const rt::Str& text, double size, const DrawTextStyle& style = {}) const {
        return ui_canvas_measure_text(text, size, static_cast<int32_t>(style.weight), style.italic,
                                      style.family, style.kerning, style.letterSpacing);
    }
    // False when the picture cannot be read; nothing is drawn then.
    bool image(const rt::Str& path, double x, double y, double width, double height, double opacity = 1) {
        return ui_canvas_image(path, x, y, width, height, opacity);
    }

    // The drawing area's size, or `fallback` outside a recording.
    double width(double fallback = 0) const { return ui_canvas_width(fallback); }
    double height(double fallback = 0) const { return ui_canvas_height(fallback); }
};

} // namespace ui
