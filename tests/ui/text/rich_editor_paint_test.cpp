// The rich text editor with the real text layout: runs change the font the text is laid out in, and
// underlined and struck-through runs are drawn as bars over their part of the text.
#include "ui/paint/paint.hpp"

#include "ui/text/rich.hpp"
#include "ui/text/text_service.hpp"
#include "ui/support/view_test_support.hpp"

#include <cmath>

using namespace rt::literals;
using namespace ui::views;

namespace {

class RichEditorPaintTest : public uitest::UiTest {};

ui::HostWindow laidOut(ui::RichText& doc) {
    ui::HostWindow w;
    w.clientWidth = 300;
    w.clientHeight = 200;
    w.text = &ui::ui_pango_text_service();
    ui::frameStep(w, [&] { richTextEditor(1, rt::Lens<ui::RichText>::of(doc)); });
    return w;
}

ui::Rect bounds(const ui::CanvasPath& path) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const ui::PathElement& e : path) {
        if (e.kind == ui::PathKind::Close) continue;
        x0 = std::min(x0, e.x0), y0 = std::min(y0, e.y0), x1 = std::max(x1, e.x0), y1 = std::max(y1, e.y0);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST_F(RichEditorPaintTest, RunsChangeTheFontOfTheLayout) {
    ui::RichText plain{"mmmmmm"_s, {}};
    ui::RichText bold = plain, large = plain;
    ui::RichStyle b, l;
    b.bold = true;
    l.size = 28;
    ui::ui_rich_overlay(bold, 0, 6, b);
    ui::ui_rich_overlay(large, 0, 6, l);
    auto widthOf = [](ui::RichText& doc) {
        ui::HostWindow w = laidOut(doc);
        const ui::ViewNode* e = uitest::find(w.tree.root, ui::ViewKind::RichTextEditor);
        return e ? e->layout.text.width() : 0.0;
    };
    double p = widthOf(plain);
    EXPECT_GT(p, 0);
    EXPECT_GT(widthOf(bold), p);
    EXPECT_GT(widthOf(large), 1.5 * p);
}

TEST_F(RichEditorPaintTest, UnderlineAndStrikeLinesAreDrawnAfterTheText) {
    ui::RichText doc{"ab cd"_s, {}};
    ui::RichStyle under, strike;
    under.underline = true;
    under.color = rt::Str(R"({"rgb":{"red":255,"green":0,"blue":0}})");
    strike.strikethrough = true;
    ui::ui_rich_overlay(doc, 0, 2, under);
    ui::ui_rich_overlay(doc, 3, 5, strike);
    ui::HostWindow w = laidOut(doc);
    const ui::ViewNode* e = uitest::find(w.tree.root, ui::ViewKind::RichTextEditor);
    ASSERT_NE(e, nullptr);
    rt::List<ui::CanvasCommand> commands;
    ui::PaintWindowState state;
    state.width = w.clientWidth;
    state.height = w.clientHeight;
    ui::PaintContext ctx;
    ctx.commands = &commands;
    ctx.window = &state;
    ctx.scale = 1;
    ui::ui_paint_view(ctx, w.tree.root);
    std::vector<ui::CanvasCommandKind> kinds;
    for (const ui::CanvasCommand& c : commands)
        kinds.push_back(c.kind());
    ASSERT_EQ(kinds, (std::vector{ui::CanvasCommandKind::Fill, ui::CanvasCommandKind::PushLayer,
                                  ui::CanvasCommandKind::DrawText, ui::CanvasCommandKind::Fill,
                                  ui::CanvasCommandKind::Fill, ui::CanvasCommandKind::PopLayer,
                                  ui::CanvasCommandKind::Stroke}));
    const auto& underline = std::get<ui::CanvasCommand::Fill>(commands[3].payload);
    const auto& strikeLine = std::get<ui::CanvasCommand::Fill>(commands[4].payload);
    EXPECT_EQ(underline.color, ui::Rgba8::fromPacked(0xFF0000FFu));
    ui::Rect u = bounds(underline.path), s = bounds(strikeLine.path);
    ui::Rect c = ui::ui_paint_content(*e);
    double size = e->style.size;
    EXPECT_NEAR(u.height, std::max(1.0, size / 14), 1e-9);
    EXPECT_NEAR(u.x, c.x + 8, 0.5); // the first run starts the line
    EXPECT_GT(s.x, u.x + u.width);  // the second run is after the blank
    EXPECT_NEAR(s.y - u.y, (0.16 - 0.55) * size, 1e-6);
}

} // namespace
