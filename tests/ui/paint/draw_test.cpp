// The C++ canvas face records exactly what the flat canvas calls record.
#include "ui/paint/draw.hpp"

#include <gtest/gtest.h>

#include <numbers>

using namespace rt::literals;

namespace {

// The drawing routine of the current recording (the closure itself captures nothing).
void (*gDraw)() = nullptr;

ui::CanvasRecording record(void (*draw)()) {
    gDraw = draw;
    return ui::ui_canvas_record(ui::DrawingClosure([](double, double) { gDraw(); }), 300, 200, false);
}

TEST(Draw, RecordsTheSameCommandsAsTheFlatCalls) {
    ui::CanvasRecording through = record([] {
        ui::Draw d;
        d.save().translate(10, 20).rotate(std::numbers::pi / 6).scale(2).scale(1, -1);
        d.beginPath().moveTo(0, 0).lineTo(40, 0).arc(40, 20, 20, -1.5, 1.5).closePath();
        d.fill(ui::CanvasColor::theme(7), true).stroke(ui::CanvasColor::rgb(10, 20, 30), 2);
        d.restore();
        d.clipRect(5, 5, 100, 100).beginPath().circle(50, 50, 30).clip();
        d.fillRect(0, 0, 10, 10, ui::CanvasColor::rgba(1, 2, 3, 0.5), 2);
        d.strokeRect(1, 1, 8, 8, ui::CanvasColor::theme(1), 1.5, 1);
        d.line(0, 0, d.width(), d.height(), ui::CanvasColor::theme(3), 3);
        d.text("A-1"_s, 20, 30, 12, ui::CanvasColor::theme(0), {.weight = ui::FontWeight::bold, .anchor = 4});
    });
    ui::CanvasRecording flat = record([] {
        ui::ui_canvas_save();
        ui::ui_canvas_translate(10, 20);
        ui::ui_canvas_rotate(std::numbers::pi / 6);
        ui::ui_canvas_scale(2);
        ui::ui_canvas_scale_xy(1, -1);
        ui::ui_canvas_begin_path();
        ui::ui_canvas_move_to(0, 0);
        ui::ui_canvas_line_to(40, 0);
        ui::ui_canvas_add_arc(40, 20, 20, -1.5, 1.5);
        ui::ui_canvas_close_path();
        ui::ui_canvas_fill_path(ui::CanvasColor::theme(7), true);
        ui::ui_canvas_stroke_path(ui::CanvasColor::rgb(10, 20, 30), 2, {});
        ui::ui_canvas_restore();
        ui::ui_canvas_clip_rect(5, 5, 100, 100);
        ui::ui_canvas_begin_path();
        ui::ui_canvas_add_circle(50, 50, 30);
        ui::ui_canvas_clip_path(false);
        ui::ui_canvas_fill_rect(0, 0, 10, 10, ui::CanvasColor::rgba(1, 2, 3, 0.5), 2);
        ui::ui_canvas_stroke_rect(1, 1, 8, 8, ui::CanvasColor::theme(1), 1.5, 1);
        ui::ui_canvas_line(0, 0, 300, 200, ui::CanvasColor::theme(3), 3);
        ui::ui_canvas_text("A-1"_s, 20, 30, 12, ui::CanvasColor::theme(0), 3, 4, 0, ui::CanvasColor::theme(0),
                           0, false, std::nullopt, true, 0);
    });
    ASSERT_GE(through.commands.size(), 7);
    EXPECT_EQ(through.commands[0].kind(), ui::CanvasCommandKind::Fill);
    EXPECT_EQ(through.commands[1].kind(), ui::CanvasCommandKind::Stroke);
    EXPECT_EQ(through.commands[through.commands.size() - 1].kind(), ui::CanvasCommandKind::PopLayer);
    // Texts share their laid-out engine object by identity, so they are compared by kind and place.
    ASSERT_EQ(through.commands.size(), flat.commands.size());
    int texts = 0;
    for (int64_t i = 0; i < through.commands.size(); ++i) {
        EXPECT_EQ(through.commands[i].kind(), flat.commands[i].kind()) << i;
        texts += through.commands[i].kind() == ui::CanvasCommandKind::DrawText;
        if (through.commands[i].kind() != ui::CanvasCommandKind::DrawText) {
            EXPECT_EQ(through.commands[i], flat.commands[i]) << i;
        }
    }
    EXPECT_EQ(texts, 1);
}

TEST(Draw, OutsideARecordingNothingHappens) {
    ui::Draw d;
    d.beginPath().moveTo(1, 1).lineTo(2, 2).stroke(ui::CanvasColor::theme(0), 1);
    EXPECT_EQ(d.width(42), 42);
    EXPECT_EQ(ui::ui_canvas_current(), nullptr);
}

} // namespace
