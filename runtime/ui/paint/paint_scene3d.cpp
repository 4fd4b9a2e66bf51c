// Painting a Scene3D view: the picture the renderer made, scaled to the content rectangle, and the
// placed labels on top, clipped to it; a placeholder box while there is no picture.
#include "ui/paint/paint.hpp"

#include "ui/paint/render.hpp"
#include "ui/paint/scene3d.hpp"
#include "ui/text/text.hpp"

#include <algorithm>

namespace ui {

void ui_paint_scene3d(PaintContext& context, const ViewNode& node) {
    const auto* p = node.as<CanvasPayload>();
    if (!p || !context.commands) return;
    Rect c = ui_paint_content(node);
    Ref<Scene3DPicture> scene =
        ui_scene3d_render(node.key, p->draw, p->value.has_value(), p->value.value_or(0), c.width, c.height,
                          context.scale, true);
    Affine2D device = ui_paint_device_transform(context);
    if (!scene->picture || !*scene->picture) {
        ui_paint_fill_round_rect(context, c, 0, ui_paint_colour(19));
        ui_paint_stroke_round_rect(context, c, 0, 1, ui_paint_colour(23));
    } else {
        const ImageRef& image = *scene->picture;
        Affine2D place = affineThen(
            Affine2D::scale(c.width / std::max(1.0, image->width), c.height / std::max(1.0, image->height)),
            Affine2D::translation(c.x, c.y));
        CanvasCommand::DrawImage draw;
        draw.image = image;
        draw.transform = affineThen(place, device);
        draw.opacity = 1;
        context.commands->push(CanvasCommand{std::move(draw)});
    }
    ui_paint_push_round_rect_layer(*context.commands, 1, device, c, 0);
    for (const PlacedLabel& label : scene->labels)
        ui_paint_text(context, label.layout, c.x + label.x, c.y + label.y, label.color.packed());
    ui_paint_pop_layer(*context.commands);
}

} // namespace ui
