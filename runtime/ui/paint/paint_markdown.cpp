// The Markdown view: the items of its laid-out document, in order, at the view's content origin.
// Nothing here follows a link; link regions are the host's business.
#include "ui/text/markdown.hpp"
#include "ui/paint/paint.hpp"

#include <algorithm>

namespace ui {

void ui_paint_markdown(PaintContext& context, const ViewNode& node) {
    const MarkdownLayoutData* data = ui_markdown_layout_of(node.layout.markdown);
    if (!data) return;
    Rect c = ui_paint_content(node);
    // Inside a scroll view only the items that meet the visible band are drawn.
    bool cull = context.cullMode == 1;
    double top = context.cull.y - c.y;
    double bottom = context.cull.y + context.cull.height - c.y;
    for (const MarkdownItem& item : data->items) {
        double itemBottom = item.y + (item.kind == MarkdownItemKind::Text && item.text ? item.text->height
                                                                                       : item.height);
        if (cull && (itemBottom < top || item.y > bottom)) continue;
        switch (item.kind) {
        case MarkdownItemKind::Text:
            ui_paint_text(context, item.text, c.x + item.x, c.y + item.y, std::nullopt);
            break;
        case MarkdownItemKind::Box:
            ui_paint_fill_round_rect(context, {c.x + item.x, c.y + item.y, item.width, item.height}, item.radius,
                                     item.colour);
            break;
        case MarkdownItemKind::Picture: {
            if (!item.picture || !context.commands) break;
            double k = item.width / std::max(1.0, item.picture->width);
            CanvasCommand::DrawImage draw;
            draw.image = item.picture;
            draw.transform = affineThen(affineThen(Affine2D::scale(k, k), Affine2D::translation(c.x + item.x,
                                                                                                  c.y + item.y)),
                                        ui_paint_device_transform(context));
            draw.opacity = 1;
            context.commands->push(CanvasCommand{std::move(draw)});
            break;
        }
        }
    }
}

} // namespace ui
